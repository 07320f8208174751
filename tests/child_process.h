// A program run with pipes for the tests that need more than a file in and a file out: input
// that is produced while the program runs, a standard output that is closed or breaks, a
// process killed halfway, several processes at once, and the memory a child used.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "harness.h"

// How the child's standard input and output are connected.
enum class stream { pipe, closed, file, broken_pipe };

struct child_options {
  stream in = stream::pipe;
  stream out = stream::pipe;
  std::filesystem::path in_file = {};          // for a file stdin
  std::filesystem::path out_file = {};         // for a file stdout
  std::optional<rlim_t> file_size_limit = {};  // bytes, as a shell's ulimit -f sets it
};

class child_process {
 public:
  // Starts the program in dir. A broken pipe is one whose reading end is already closed.
  child_process(const std::string& program, const std::filesystem::path& dir,
                const child_options& o = {}) {
    const stream in = o.in, out = o.out;
    // A test that writes to a program that has gone must see the error, not die of it.
    ::signal(SIGPIPE, SIG_IGN);
    int in_pipe[2] = {-1, -1}, out_pipe[2] = {-1, -1};
    if (in == stream::pipe && ::pipe2(in_pipe, O_CLOEXEC) != 0) return;
    if ((out == stream::pipe || out == stream::broken_pipe) && ::pipe2(out_pipe, O_CLOEXEC) != 0)
      return;
    // Broken before the child starts, so that no write of it can ever find a reader.
    if (out == stream::broken_pipe) ::close(out_pipe[0]), out_pipe[0] = -1;
    // Everything the child needs is ready before fork: it only calls what is safe there.
    const std::string dir_s = dir.string(), in_s = o.in_file.string(), out_s = o.out_file.string();
    pid_ = ::fork();
    if (pid_ == 0) {
      if (::chdir(dir_s.c_str()) != 0) _exit(126);
      if (in == stream::pipe) ::dup2(in_pipe[0], 0);
      if (in == stream::file) {
        const int fd = ::open(in_s.c_str(), O_RDONLY);
        if (fd < 0) _exit(126);
        ::dup2(fd, 0), ::close(fd);
      }
      if (in == stream::closed) ::close(0);
      if (out == stream::pipe || out == stream::broken_pipe) ::dup2(out_pipe[1], 1);
      if (out == stream::file) {
        const int fd = ::open(out_s.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0) _exit(126);
        ::dup2(fd, 1), ::close(fd);
      }
      if (out == stream::closed) ::close(1);
      // Ignoring SIGPIPE is the program's own business: do not hand it ours.
      ::signal(SIGPIPE, SIG_DFL);
      const rlimit limit{o.file_size_limit.value_or(0), o.file_size_limit.value_or(0)};
      if (o.file_size_limit && ::setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
      exec_program(program.c_str());
      _exit(127);
    }
    if (in == stream::pipe) ::close(in_pipe[0]), in_ = in_pipe[1];
    if (out_pipe[1] >= 0) ::close(out_pipe[1]);
    if (out == stream::pipe) out_ = out_pipe[0];
  }
  child_process(const child_process&) = delete;
  child_process& operator=(const child_process&) = delete;
  ~child_process() {
    close_input();
    if (out_ >= 0) ::close(out_);
    if (pid_ > 0 && !reaped_) ::kill(pid_, SIGKILL), ::waitpid(pid_, nullptr, 0);
  }

  bool started() const { return pid_ > 0; }

  // Writes all the bytes (the program reads them as it goes); false once it stopped reading.
  bool type(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(in_, bytes.data(), bytes.size());
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }
  void close_input() {
    if (in_ >= 0) ::close(in_), in_ = -1;
  }
  void close_output() {
    if (out_ >= 0) ::close(out_), out_ = -1;
  }

  // Reads the screen until it shows the bytes after what was seen so far; false when the
  // program closed its output or nothing came for a long while (it would have hung).
  bool shows(std::string_view wanted) {
    for (;;) {
      if (const auto at = screen_.find(wanted, seen_); at != std::string::npos) {
        seen_ = at + wanted.size();
        return true;
      }
      if (!more_screen()) return false;
    }
  }
  // Everything the program shows until it closes its output (or shows nothing for long).
  const std::string& screen_to_end() {
    while (more_screen()) {
    }
    return screen_;
  }
  void kill(int signal) { ::kill(pid_, signal); }

  struct ending {
    int status = -1;  // exit status, or 128 + signal
    bool hung = false;
    long max_rss_kib = 0;
  };
  // Waits for the program to end, killing it after a generous bound so no test hangs.
  ending wait() {
    ending e;
    int wstatus = 0;
    rusage usage{};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (::wait4(pid_, &wstatus, WNOHANG, &usage) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid_, SIGKILL);
        ::wait4(pid_, &wstatus, 0, &usage);
        e.hung = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    reaped_ = true;
    e.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    e.max_rss_kib = usage.ru_maxrss;
    return e;
  }

 private:
  bool more_screen() {
    pollfd p{out_, POLLIN, 0};
    if (::poll(&p, 1, 30000) <= 0) return false;
    char buf[4096];
    const ssize_t n = ::read(out_, buf, sizeof buf);
    if (n <= 0) return false;
    screen_.append(buf, static_cast<std::size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  bool reaped_ = false;
  int in_ = -1;
  int out_ = -1;
  std::string screen_;
  std::size_t seen_ = 0;
};
