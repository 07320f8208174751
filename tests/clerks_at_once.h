// Several clerks appending to one data file at the same time, and the check that the file
// holds each of their records once and whole.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "child_process.h"
#include "harness.h"

// One clerk: the program, everything the clerk types, and each record typed as the file
// keeps it, in the order typed.
struct clerk {
  std::string program;
  std::string input;
  std::vector<std::string> filed;
};

// Starts every clerk's program in dir, each reading its input from a file and its screen
// discarded, one right after the other; expects each to end by itself with status 0.
inline void run_at_once(const std::filesystem::path& dir, const std::vector<clerk>& clerks) {
  std::vector<std::unique_ptr<child_process>> running;
  for (std::size_t k = 0; k < clerks.size(); ++k) {
    const std::filesystem::path in = dir / ("input" + std::to_string(k));
    spill(in, clerks[k].input);
    running.push_back(std::make_unique<child_process>(
        clerks[k].program, dir,
        child_options{
            .in = stream::file, .out = stream::file, .in_file = in, .out_file = "/dev/null"}));
  }
  for (auto& p : running) {
    const auto end = p->wait();
    EXPECT_FALSE(end.hung);
    EXPECT_EQ(end.status, 0);
  }
}

// Whether the file is what it held before, then the clerks' records in some interleaving,
// each clerk's in the order typed: at every point exactly one clerk's next record follows
// whole, and every record is there. A record line that follows bytes ending inside a line
// (another edition's record text) comes after a line end of its own.
inline testing::AssertionResult interleaved(std::string_view file, std::string_view before,
                                            const std::vector<clerk>& clerks) {
  if (!file.starts_with(before))
    return testing::AssertionFailure() << "what the file held before has changed";
  std::vector<std::size_t> next(clerks.size(), 0);
  std::size_t at = before.size();
  std::size_t found = 0;
  while (at < file.size()) {
    std::size_t who = clerks.size();
    for (std::size_t k = 0; k < clerks.size() && who == clerks.size(); ++k) {
      const std::vector<std::string>& filed = clerks[k].filed;
      if (next[k] < filed.size() && file.compare(at, filed[next[k]].size(), filed[next[k]]) == 0)
        who = k;
    }
    const bool inside_a_line = at > 0 && file[at - 1] != '\n' && file[at] == '\n';
    for (std::size_t k = 0; inside_a_line && k < clerks.size() && who == clerks.size(); ++k) {
      const std::vector<std::string>& filed = clerks[k].filed;
      if (next[k] < filed.size() && filed[next[k]].ends_with('\n') &&
          file.compare(at + 1, filed[next[k]].size(), filed[next[k]]) == 0) {
        who = k;
        ++at;
      }
    }
    if (who == clerks.size())
      return testing::AssertionFailure()
             << "no whole record at byte " << at << ": " << readable(file.substr(at, 160));
    at += clerks[who].filed[next[who]++].size();
    ++found;
  }
  std::size_t typed = 0;
  for (const clerk& c : clerks) typed += c.filed.size();
  if (found != typed)
    return testing::AssertionFailure() << found << " records in the file, " << typed << " typed";
  return testing::AssertionSuccess();
}
