#include "launcher.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "eventually.h"

namespace fs = std::filesystem;

namespace {

// The command every program is run behind (an emulator for programs built for another
// system, say): words separated by spaces. Empty runs the program itself.
constexpr const char* wrapper = STAFF_TEST_WRAPPER;

constexpr uid_t nobody = 65534;

std::vector<std::string> command_line(const std::string& program) {
  std::vector<std::string> words;
  for (std::string_view rest = wrapper; !rest.empty();) {
    const std::size_t end = std::min(rest.find(' '), rest.size());
    if (end > 0) words.emplace_back(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  words.push_back(program);
  return words;
}

// The session's leader forks the job and stays behind to wait for it; only the job returns.
void become_job() {
  const pid_t job = ::fork();
  if (job < 0) _exit(126);
  if (job == 0) {
    ::signal(SIGTTOU, SIG_IGN);  // taking the foreground from the background stops otherwise
    if (::setpgid(0, 0) != 0 || ::tcsetpgrp(0, ::getpid()) != 0) _exit(126);
    ::signal(SIGTTOU, SIG_DFL);
    return;
  }
  int status = 0;
  while (::waitpid(job, &status, 0) < 0)
    if (errno != EINTR) _exit(126);
  if (WIFSIGNALED(status)) {
    ::signal(WTERMSIG(status), SIG_DFL);
    ::kill(::getpid(), WTERMSIG(status));
  }
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 126);
}

// In the child, between fork and exec: only calls that are safe there, and any failure ends
// the child with status 126, which no program of ours returns.
[[noreturn]] void become(const std::vector<char*>& argv, const std::vector<char*>& envp,
                         const launch_options& o, const char* dir, bool as_nobody) {
  // Move the chosen descriptors out of the way first, so that placing one cannot close
  // another that is still to be placed.
  std::array<int, 3> moved{};
  for (std::size_t i = 0; i < 3; ++i) {
    moved[i] = o.streams[i] < 0 ? closed_stream : ::fcntl(o.streams[i], F_DUPFD, 3);
    if (moved[i] < 0 && o.streams[i] > 2) _exit(126);  // a standard one of ours may be closed
  }
  for (int i = 0; i < 3; ++i) {
    const int fd = moved[static_cast<std::size_t>(i)];
    if (fd < 0) {
      ::close(i);
    } else if (::dup2(fd, i) < 0) {
      _exit(126);
    }
  }
  // Nothing of the test's own (pipe ends, files) may leak into the program: a pipe end kept
  // open there would keep the other side from ever seeing its end.
  ::close_range(3, ~0U, 0);
  if (o.controlling_terminal && (::setsid() < 0 || ::ioctl(0, TIOCSCTTY, 0) < 0)) _exit(126);
  if (o.controlling_terminal && o.as_job) become_job();
  if (o.own_group && ::setpgid(0, 0) != 0) _exit(126);
  if (::chdir(dir) != 0) _exit(126);
  // Ignoring SIGPIPE is the program's own business: do not hand it the test's.
  ::signal(SIGPIPE, SIG_DFL);
  // The soft limit only, which is the one a write meets: a test may raise it again from
  // outside (prlimit), as room made on a disk.
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = o.file_size_limit.value_or(0);
  if (o.file_size_limit && ::setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
  if (as_nobody && (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0))
    _exit(126);
  ::execve(argv[0], argv.data(), envp.data());
  _exit(127);
}

// The test's environment less whatever chooses a locale or the terminal's encoding, and
// then the locale and variables the options name.
std::vector<std::string> environment_for(const launch_options& o) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view var = *e;
    const std::string_view name = var.substr(0, var.find('='));
    if (name == "LANG" || name == "LANGUAGE" || name.starts_with("LC_") ||
        name == "STAFF_GBK_TERMINAL")
      continue;
    env.emplace_back(var);
  }
  if (!o.locale.empty()) env.push_back("LC_ALL=" + o.locale);
  env.insert(env.end(), o.environment.begin(), o.environment.end());
  return env;
}

}  // namespace

process::process(const std::string& program, const launch_options& o) {
  const bool as_nobody = o.bound_by_modes && ::geteuid() == 0;
  std::vector<std::string> words = command_line(program);
  if (as_nobody) {
    // The program and a wrapper script of the checkout (not a command found on the path)
    // may sit where only root can enter: nobody runs copies of them.
    copy_dir_ = fresh_directory("staff-program");
    auto copy_for_nobody = [this](std::string& file, const char* name) {
      const fs::path copy = copy_dir_ / name;
      fs::copy_file(file, copy);
      fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
      file = copy.string();
    };
    copy_for_nobody(words.back(), "program");
    if (words.size() > 1 && fs::path(words.front()).is_absolute())
      copy_for_nobody(words.front(), "wrapper");
  }
  // Everything the child needs is ready before fork.
  words.insert(words.end(), o.args.begin(), o.args.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = environment_for(o);
  std::vector<char*> envp;
  envp.reserve(env.size() + 1);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string dir = o.dir.string();
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) become(argv, envp, o, dir.c_str(), as_nobody);
}

process::~process() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  std::error_code ec;
  if (!copy_dir_.empty()) fs::remove_all(copy_dir_, ec);
}

process::ending process::wait(std::chrono::seconds bound, const std::function<void()>& meanwhile) {
  ending e;
  if (pid_ < 0) return e;  // waited for already
  int wstatus = 0;
  const auto ended = [this, &wstatus] { return ::waitpid(pid_, &wstatus, WNOHANG) != 0; };
  const bool in_time = meanwhile ? eventually(ended, bound, meanwhile) : eventually(ended, bound);
  if (!in_time) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &wstatus, 0);
    e.hung = true;
  }
  pid_ = -1;
  e.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  return e;
}

long process::peak_rss_kib() const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

void process::kill(int signal) {
  if (pid_ > 0) ::kill(pid_, signal);
}

fs::path fresh_directory(std::string_view prefix) {
  std::string tmpl = "/tmp/" + std::string(prefix) + "-XXXXXX";
  if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed: " + tmpl);
  fs::permissions(tmpl, fs::perms::all);  // the unprivileged user works here too
  return tmpl;
}
