// Starting the programs under test: the one place that forks and executes them, for the
// harness's run(), the piped child_process and the terminal test alike.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A descriptor the child gets none in place of: its standard stream is closed.
inline constexpr int closed_stream = -1;

struct launch_options {
  std::filesystem::path dir;           // the working directory
  std::vector<std::string> args = {};  // the command line after the program's name
  // What becomes the child's standard input, output and error; the test's own by default.
  std::array<int, 3> streams = {0, 1, 2};
  // Makes the terminal on streams[0] the child's controlling terminal, in a session of its own.
  bool controlling_terminal = false;
  // With a controlling terminal: runs the program as a shell runs a job, in a process group
  // of its own in the terminal's foreground, below the session's leader, which waits for it
  // and ends as it ended. Only then does a stop signal stop it: the leader's own group is
  // orphaned, and the kernel ignores stops there.
  bool as_job = false;
  // Without a terminal: a process group of its own below the test's, so that a stop signal
  // stops it (the kernel ignores stops in an orphaned group, which the test's may be).
  bool own_group = false;
  // Runs the program as a user whom file modes bind: the unprivileged "nobody" when the tests
  // run as root (root may write anything), the current user otherwise. Nobody runs a copy of
  // the program (and of the wrapper), since the build tree may sit in a directory only root
  // can enter.
  bool bound_by_modes = false;
  std::optional<rlim_t> file_size_limit = {};  // bytes, as a shell's ulimit -f sets it
  // The locale the program runs in (LC_ALL), never the machine's: at a terminal the
  // programs speak what it names. Through pipes and files nothing may depend on it, so the
  // piped runs take a UTF-8 one. Empty: no LC_ALL, for the other variables to choose.
  std::string locale = "C.UTF-8";
  // Variables added to the program's environment, as NAME=VALUE.
  std::vector<std::string> environment = {};
};

class process {
 public:
  // Starts the program (behind the wrapper command the build names, if any). Throws when no
  // process can be started.
  process(const std::string& program, const launch_options& o);
  process(const process&) = delete;
  process& operator=(const process&) = delete;
  ~process();  // kills and reaps a program still running

  struct ending {
    int status = -1;  // exit status, or 128 + signal
    bool hung = false;
  };
  // Waits for the program to end, killing it after the bound so that no test hangs. Between
  // looks at the program, meanwhile runs in place of a pause of a millisecond, and waits
  // about as long itself (for the program to take more input, say).
  ending wait(std::chrono::seconds bound = std::chrono::seconds(120),
              const std::function<void()>& meanwhile = {});
  void kill(int signal);
  pid_t pid() const { return pid_; }
  // The most memory the running program has held since it started (VmHWM), or -1 when that
  // cannot be read. Unlike the peak that wait reports, it leaves out what the child held of
  // the tests' own process between fork and exec, which a sanitizer build makes large.
  long peak_rss_kib() const;

 private:
  pid_t pid_ = -1;
  std::filesystem::path copy_dir_;  // holds the copy run as nobody, if any
};

// A new empty directory under /tmp that every user may work in; throws when none can be made.
std::filesystem::path fresh_directory(std::string_view prefix);
