// A program run with pipes for the tests that need more than a file in and a file out: input
// that is produced while the program runs, a standard output that is closed or breaks, a
// process killed halfway, several processes at once, and the memory a child used.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "launcher.h"

// How the child's standard input and output are connected.
enum class stream { pipe, closed, file, broken_pipe };

struct child_options {
  stream in = stream::pipe;
  stream out = stream::pipe;
  std::filesystem::path in_file = {};          // for a file stdin
  std::filesystem::path out_file = {};         // for a file stdout
  std::optional<rlim_t> file_size_limit = {};  // bytes, as a shell's ulimit -f sets it
  bool errors_piped = false;                   // standard error to a pipe the test reads
  bool out_non_blocking = false;               // a stdout pipe left O_NONBLOCK, both ends
  bool in_non_blocking = false;                // a stdin pipe left O_NONBLOCK, both ends
  bool own_group = false;                      // see launch_options
  std::vector<std::string> environment = {};   // see launch_options
  std::vector<std::string> args = {};          // the command line after the program's name
};

class child_process {
 public:
  // Starts the program in dir. A broken pipe is one whose reading end is already closed.
  child_process(const std::string& program, const std::filesystem::path& dir,
                const child_options& o = {}) {
    // A test that writes to a program that has gone must see the error, not die of it.
    ::signal(SIGPIPE, SIG_IGN);
    launch_options l{.dir = dir,
                     .args = o.args,
                     .own_group = o.own_group,
                     .file_size_limit = o.file_size_limit,
                     .environment = o.environment};
    int in_pipe[2] = {-1, -1}, out_pipe[2] = {-1, -1}, err_pipe[2] = {-1, -1};
    if (o.in == stream::pipe &&
        ::pipe2(in_pipe, O_CLOEXEC | (o.in_non_blocking ? O_NONBLOCK : 0)) != 0)
      return;
    if ((o.out == stream::pipe || o.out == stream::broken_pipe) &&
        ::pipe2(out_pipe, O_CLOEXEC | (o.out_non_blocking ? O_NONBLOCK : 0)) != 0)
      return;
    if (o.errors_piped && ::pipe2(err_pipe, O_CLOEXEC) != 0) return;
    if (o.errors_piped) l.streams[2] = err_pipe[1];
    // Broken before the child starts, so that no write of it can ever find a reader.
    if (o.out == stream::broken_pipe) {
      ::close(out_pipe[0]);
      out_pipe[0] = -1;
    }
    const int in_file = o.in == stream::file ? ::open(o.in_file.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    const int out_file =
        o.out == stream::file
            ? ::open(o.out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)
            : -1;
    l.streams[0] = o.in == stream::pipe   ? in_pipe[0]
                   : o.in == stream::file ? in_file
                                          : closed_stream;
    l.streams[1] = o.out == stream::file     ? out_file
                   : o.out == stream::closed ? closed_stream
                                             : out_pipe[1];
    if ((o.in != stream::file || in_file >= 0) && (o.out != stream::file || out_file >= 0))
      process_.emplace(program, l);
    for (const int fd : {in_pipe[0], out_pipe[1], err_pipe[1], in_file, out_file})
      if (fd >= 0) ::close(fd);
    in_ = in_pipe[1];
    out_ = out_pipe[0];
    err_ = err_pipe[0];
  }
  child_process(const child_process&) = delete;
  child_process& operator=(const child_process&) = delete;
  ~child_process() {
    close_input();
    close_output();
    if (err_ >= 0) ::close(err_);
  }

  bool started() const { return process_.has_value(); }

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
    if (in_ < 0) return;
    ::close(in_);
    in_ = -1;
  }
  void close_output() {
    if (out_ < 0) return;
    ::close(out_);
    out_ = -1;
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
  // The same for standard error, when it is piped.
  bool shows_error(std::string_view wanted) {
    for (;;) {
      if (const auto at = errors_.find(wanted, errors_seen_); at != std::string::npos) {
        errors_seen_ = at + wanted.size();
        return true;
      }
      if (!more(err_, errors_)) return false;
    }
  }
  const std::string& errors_to_end() {
    while (more(err_, errors_)) {
    }
    return errors_;
  }
  // The output pipe's end the test reads, for a test that looks at the pipe itself.
  int output_fd() const { return out_; }
  void kill(int signal) { process_->kill(signal); }
  pid_t pid() const { return process_->pid(); }
  long peak_rss_kib() const { return process_->peak_rss_kib(); }

  // Waits for the program to end, killing it after a generous bound so no test hangs.
  process::ending wait() { return process_->wait(); }

 private:
  bool more_screen() { return more(out_, screen_); }
  static bool more(int fd, std::string& into) {
    pollfd p{fd, POLLIN, 0};
    if (fd < 0 || ::poll(&p, 1, 30000) <= 0) return false;
    char buf[4096];
    ssize_t n;
    do {
      n = ::read(fd, buf, sizeof buf);
    } while (n < 0 && errno == EAGAIN && ::poll(&p, 1, 30000) > 0);
    if (n <= 0) return false;
    into.append(buf, static_cast<std::size_t>(n));
    return true;
  }

  std::optional<process> process_;
  int in_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::string screen_;
  std::size_t seen_ = 0;
  std::string errors_;
  std::size_t errors_seen_ = 0;
};
