// Starting a program with tests/call_log.cc preloaded, which notes the program's calls (and
// can make some of them fail), and reading what it noted.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "child_process.h"
#include "eventually.h"
#include "harness.h"

// The program's calls as the preloaded call log notes them: R a read of standard input that
// waits, r one that finds input there, W an append, S a data sync, D a directory sync, B a
// try for a lock another process holds.
class call_log {
 public:
  // What the log makes go wrong in the program.
  enum class fault { none, failing_syncs, no_locks };
  // A setting of the log's, by its environment variable: a short write, a signal in it...
  using setting = std::pair<std::string, std::string>;
  explicit call_log(const std::filesystem::path& log, fault f = fault::none,
                    std::vector<setting> more = {})
      : log_(log), settings_(std::move(more)) {
    if (f == fault::failing_syncs) settings_.push_back({"STAFF_CALL_LOG_FAIL_SYNC", "1"});
    if (f == fault::no_locks) settings_.push_back({"STAFF_CALL_LOG_NO_LOCKS", "1"});
  }

  // Starts the program with the log preloaded into it (and only into it).
  std::unique_ptr<child_process> start(const std::string& program, const std::filesystem::path& dir,
                                       const child_options& o = {}) {
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string asan_before = asan ? asan : "";
    // The sanitizers' runtime would otherwise insist on coming first.
    ::setenv("ASAN_OPTIONS", (asan_before + ":verify_asan_link_order=0").c_str(), 1);
    ::setenv("LD_PRELOAD", STAFF_CALL_LOG_LIB, 1);
    ::setenv("STAFF_CALL_LOG", log_.c_str(), 1);
    for (const setting& s : settings_) ::setenv(s.first.c_str(), s.second.c_str(), 1);
    auto p = std::make_unique<child_process>(program, dir, o);
    ::unsetenv("LD_PRELOAD");
    ::unsetenv("STAFF_CALL_LOG");
    for (const setting& s : settings_) ::unsetenv(s.first.c_str());
    if (asan) {
      ::setenv("ASAN_OPTIONS", asan_before.c_str(), 1);
    } else {
      ::unsetenv("ASAN_OPTIONS");
    }
    return p;
  }
  std::string calls() const { return slurp(log_); }
  // Waits until the log shows the letter, as the program makes the call; false after a bound.
  bool until(char letter) const {
    return eventually([&] { return calls().find(letter) != std::string::npos; });
  }

 private:
  std::filesystem::path log_;
  std::vector<setting> settings_;
};

// One entry of the log of writes (tests/call_log.cc describes it).
struct logged {
  char what;          // W a write to the data file, S a sync of it, T a cut, O the screen
  std::string bytes;  // of W and O
};

inline std::vector<logged> parse_writes(std::string_view log) {
  std::vector<logged> entries;
  while (!log.empty()) {
    const std::size_t eol = log.find('\n');
    if (eol == std::string_view::npos || eol < 3) {
      ADD_FAILURE() << "the log of writes ends inside an entry";
      break;
    }
    const char what = log[0];
    const auto size =
        static_cast<std::size_t>(std::atoll(std::string(log.substr(2, eol - 2)).c_str()));
    log.remove_prefix(eol + 1);
    const std::size_t carried = what == 'W' || what == 'O' ? size : 0;
    entries.push_back({what, std::string(log.substr(0, carried))});
    log.remove_prefix(std::min(carried, log.size()));
  }
  return entries;
}
