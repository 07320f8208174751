// Faults of the surroundings: a data file that is not a file the program may use, several
// clerks appending at once, a program killed in the middle of a batch, a standard output that
// is closed or breaks, and a single input line of 100 MB. No record that was held may be lost
// or damaged, and nothing already in the data file may change.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "build_options.h"
#include "call_log.h"
#include "child_process.h"
#include "clerks_at_once.h"
#include "complaints.h"
#include "editions.h"
#include "harness.h"
#include "typed_record.h"

namespace fs = std::filesystem;

namespace {

using v3::ask_batch, v3::ask_number, v3::ask_sex;

// The records here carry an address with a space in it, as clerks type them: entry keeps the
// whole line, and nothing here reads a listing back.
const std::string address = "Road 9";

// ---- A data file in the way: the program says so and leaves everything as it was ----

struct blocked_case {
  std::string name;
  std::string program;
  std::string input;
  std::string screen;  // UTF-8
  int status;
  std::function<void(const fs::path& dir)> setup;
  std::function<void(const fs::path& dir)> unchanged;  // checks what setup made
  bool bound_by_modes = false;
};

void PrintTo(const blocked_case& c, std::ostream* os) { *os << c.name; }

const std::string old_bytes = "what was there before\n";

void directory_with_a_file(const fs::path& dir) {
  fs::create_directory(dir / "tarvik.txt");
  spill(dir / "tarvik.txt" / "inside", old_bytes);
}
void directory_still_there(const fs::path& dir) {
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(dir / "tarvik.txt")));
  EXPECT_EQ(slurp(dir / "tarvik.txt" / "inside"), old_bytes);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "tarvik.txt"), fs::directory_iterator{}), 1);
}
void dangling_link(const fs::path& dir) { fs::create_symlink("nowhere/file", dir / "tarvik.txt"); }
void link_still_dangling(const fs::path& dir) {
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "tarvik.txt")));
  EXPECT_EQ(fs::read_symlink(dir / "tarvik.txt"), "nowhere/file");
  EXPECT_FALSE(fs::exists(dir / "nowhere"));
}
// A file the unprivileged user may neither write nor read.
void locked_file(const fs::path& dir) {
  spill(dir / "tarvik.txt", old_bytes);
  fs::permissions(dir / "tarvik.txt", fs::perms::none);
}
// One the unprivileged user may read but not write.
void read_only_file(const fs::path& dir) {
  spill(dir / "tarvik.txt", old_bytes);
  fs::permissions(dir / "tarvik.txt",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}
// A named pipe that nobody writes to or reads from.
void named_pipe(const fs::path& dir) { ASSERT_EQ(::mkfifo((dir / "tarvik.txt").c_str(), 0666), 0); }
void pipe_still_there(const fs::path& dir) {
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(dir / "tarvik.txt")));
}
void file_still_there(const fs::path& dir) {
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "tarvik.txt")));
  EXPECT_EQ(slurp(dir / "tarvik.txt"), old_bytes);
}
// The test's own user may not read it either, unless root: it owns the file and lets itself.
void locked_file_still_there(const fs::path& dir) {
  EXPECT_EQ(fs::status(dir / "tarvik.txt").permissions(), fs::perms::none);
  fs::permissions(dir / "tarvik.txt", fs::perms::owner_read);
  file_still_there(dir);
}

// What can stand in the data file's place; the listing meets all but the read-only file.
struct in_the_way {
  std::string name;
  std::function<void(const fs::path& dir)> setup;
  std::function<void(const fs::path& dir)> unchanged;
  bool bound_by_modes = false;  // a file whose modes keep the program out
  bool readable = false;
};

std::vector<blocked_case> blocked_cases() {
  const in_the_way ways[] = {
      {"ADirectory", directory_with_a_file, directory_still_there},
      {"ADanglingLink", dangling_link, link_still_dangling},
      {"AReadOnlyFile", read_only_file, file_still_there, true, true},
      {"AnUnreadableFile", locked_file, locked_file_still_there, true},
      {"ANamedPipe", named_pipe, pipe_still_there},
  };
  std::vector<blocked_case> cases;
  for (const in_the_way& w : ways) {
    for (const edition_row& e : filing_editions()) {
      cases.push_back({e.name + "EntryInto" + w.name, e.program, "1\n1\n",
                       e.menu + ask_batch + "Cannot open file", 1, w.setup, w.unchanged,
                       w.bound_by_modes});
    }
    if (!w.readable) {
      cases.push_back({"ListingOf" + w.name, STAFF_V3, "5\n0\n", v3::menu + "Cannot open file", 1,
                       w.setup, w.unchanged, w.bound_by_modes});
    }
  }
  return cases;
}

class DataFileInTheWay : public testing::TestWithParam<blocked_case> {};

TEST_P(DataFileInTheWay, IsToldAndLeftAsItWas) {
  const blocked_case& c = GetParam();
  const run_options opts{
      .setup = c.setup, .inspect = c.unchanged, .bound_by_modes = c.bound_by_modes};
  const run_result r = run(c.program, c.input, opts);
  EXPECT_FALSE(r.hung);
  EXPECT_EQ(r.status, c.status);
  EXPECT_TRUE(same_bytes(r.screen, gbk(c.screen)));
}

INSTANTIATE_TEST_SUITE_P(Faults, DataFileInTheWay, testing::ValuesIn(blocked_cases()),
                         [](const auto& p) { return p.param.name; });

// ---- Eight clerks entering at once ----

class ConcurrentEntry : public testing::TestWithParam<edition_row> {};

TEST_P(ConcurrentEntry, EveryRecordIsInTheFileOnceAndWhole) {
  const edition_row& c = GetParam();
  constexpr std::size_t clerks = 8, records = 1000;
  work_dir dir;
  spill(dir / "tarvik.txt", old_bytes);
  std::vector<clerk> at_once(clerks);
  for (std::size_t k = 0; k < clerks; ++k) {
    std::string input = "1\n" + std::to_string(records) + "\n";
    for (std::size_t i = 0; i < records; ++i) {
      const record r = nth_record(static_cast<int>(k), static_cast<int>(i), address);
      input += r.typed();
      at_once[k].filed.push_back(r.filed(c.lines));
    }
    at_once[k].program = c.program;
    at_once[k].input = input + c.stop + "\n0\n";
  }
  run_at_once(dir.path(), at_once);
  EXPECT_TRUE(interleaved(slurp(dir / "tarvik.txt"), old_bytes, at_once));
}

INSTANTIATE_TEST_SUITE_P(Faults, ConcurrentEntry, testing::ValuesIn(filing_editions()),
                         [](const auto& p) { return p.param.name; });

// ---- Killed in the middle of a batch ----

struct kill_case {
  std::string name;
  edition_row edition;
  int typed_fields;  // of the fourth record, before the kill
};

void PrintTo(const kill_case& c, std::ostream* os) { *os << c.name; }

std::vector<kill_case> kill_cases() {
  std::vector<kill_case> cases;
  for (const edition_row& e : filing_editions()) {
    cases.push_back({e.name + "AfterATelephoneNumber", e, 0});
    cases.push_back({e.name + "InsideARecord", e, 2});
  }
  return cases;
}

class KilledMidBatch : public testing::TestWithParam<kill_case> {};

TEST_P(KilledMidBatch, KeepsEveryRecordHeld) {
  const kill_case& c = GetParam();
  work_dir dir;
  spill(dir / "tarvik.txt", old_bytes);
  child_process p(c.edition.program, dir.path());
  ASSERT_TRUE(p.started());
  std::string kept = old_bytes;
  std::string input = "1\n6\n";
  for (int i = 0; i < 3; ++i) {
    const record r = nth_record(1, i, address);
    input += r.typed();
    kept += r.filed(c.edition.lines);
  }
  ASSERT_TRUE(p.type(gbk(input)));
  // The prompt after the third telephone number: the record is held and, so, on file.
  ASSERT_TRUE(p.shows(gbk(c.edition.menu + ask_batch)));
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(p.shows(gbk(ask_number)));
  if (c.typed_fields > 0) {
    ASSERT_TRUE(p.type("1000003\nhalf\n"));  // the fourth record's number and name
    ASSERT_TRUE(p.shows(gbk(ask_sex)));
  }
  p.kill(SIGKILL);
  EXPECT_EQ(p.wait().status, 128 + SIGKILL);
  EXPECT_EQ(slurp(dir / "tarvik.txt"), kept);
}

INSTANTIATE_TEST_SUITE_P(Faults, KilledMidBatch, testing::ValuesIn(kill_cases()),
                         [](const auto& p) { return p.param.name; });

// ---- Nobody to show the dialogue to ----

struct output_case {
  std::string name;
  edition_row edition;
  stream out;
};

void PrintTo(const output_case& c, std::ostream* os) { *os << c.name; }

std::vector<output_case> output_cases() {
  std::vector<output_case> cases;
  for (const edition_row& e : all_editions()) {
    cases.push_back({e.name + "StdoutClosed", e, stream::closed});
    cases.push_back({e.name + "StdoutBrokenPipe", e, stream::broken_pipe});
  }
  return cases;
}

class NoScreen : public testing::TestWithParam<output_case> {};

// The program ends at its first attempt to show something, with status 1, and the data
// file, which a closed stdout could otherwise have become, holds none of the dialogue.
TEST_P(NoScreen, EndsWithStatusOneAndLeavesTheFile) {
  const output_case& c = GetParam();
  work_dir dir;
  spill(dir / "tarvik.txt", old_bytes);
  const record r = nth_record(2, 1, address);
  spill(dir / "input", "1\n1\n" + r.typed() + "n\n1\n1\n" + r.typed() + "n\n0\n");
  child_process p(c.edition.program, dir.path(),
                  {.in = stream::file, .out = c.out, .in_file = dir / "input"});
  const auto end = p.wait();
  EXPECT_FALSE(end.hung);
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(slurp(dir / "tarvik.txt"), old_bytes);
}

INSTANTIATE_TEST_SUITE_P(Faults, NoScreen, testing::ValuesIn(output_cases()),
                         [](const auto& p) { return p.param.name; });

class ScreenGoesAway : public testing::TestWithParam<edition_row> {};

// The reader of the screen goes away while the clerk goes on typing: what was typed in full
// is still filed, whole, and the program ends at the next thing it has to show. Where the
// screen's buffer holds all that the rest of the session shows (as clerks get it), that is
// once the program next waits, with the second record held and filed; with the test build's
// few bytes it is the second record's next question, before the record is held.
TEST_P(ScreenGoesAway, FilesWhatWasTypedAndEnds) {
  const edition_row& c = GetParam();
  work_dir dir;
  spill(dir / "tarvik.txt", old_bytes);
  child_process p(c.program, dir.path());
  const record first = nth_record(3, 1, address), second = nth_record(3, 2, address);
  ASSERT_TRUE(p.type("1\n2\n" + first.typed()));
  ASSERT_TRUE(p.shows(gbk(c.menu + ask_batch)));
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(p.shows(gbk(ask_number)));  // the second record's
  p.close_output();
  // One write, shorter than the pipe writes atomically: the program reads it all at once.
  ASSERT_TRUE(p.type(second.typed() + c.stop + "\n0\n"));
  p.close_input();
  const auto end = p.wait();
  EXPECT_FALSE(end.hung);
  EXPECT_EQ(end.status, 1);
  const bool second_held = build_options::console_screen_buffer >= 4096;
  EXPECT_EQ(slurp(dir / "tarvik.txt"),
            old_bytes + first.filed(c.lines) + (second_held ? second.filed(c.lines) : ""));
}

INSTANTIATE_TEST_SUITE_P(Faults, ScreenGoesAway, testing::ValuesIn(filing_editions()),
                         [](const auto& p) { return p.param.name; });

// A record waits for another program's lock; the clerk has it shown (option 2), then lists
// the file (option 5), and the other program lets go while the listing waits for its turn;
// the next record entered files the one that waited first, after the broken line the file
// ends in, and the clerk is told that it starts a line of its own. When the screen goes at
// that very message (its reader gone: the write that would show it fails), both records are
// in the file, once each, and the program ends with status 1. Where in the screen's buffer
// the message falls depends on the length of the listing and of the record shown, so the
// cases are those lengths that put the end of the buffer inside the message, found from one
// run whose screen stays.
TEST(ScreenGoesAway, InsideTheMessageOfARecordThatWaitedFilesEachRecordOnce) {
  if (windows_programs) GTEST_SKIP() << "the call log preloads into POSIX programs only";
  const edition_row full = filing_editions().front();
  const std::string fragment = "               2             Ol";
  const std::string told = gbk(told_line_started);
  constexpr std::size_t row = 143;  // a listing row, as long as its record line
  struct staged {
    std::string before;
    record waited, next;
    std::string input;
  };
  const auto stage = [&](std::size_t lines, std::size_t address_size, std::size_t name_more) {
    staged s{{}, nth_record(17, 1, std::string(address_size, 'a')), nth_record(17, 2), {}};
    s.waited.name += std::string(name_more, 'n');
    for (std::size_t n = 1; n <= lines; ++n)
      s.before += nth_record(17, 100 + static_cast<int>(n)).line();
    s.before += fragment;
    s.input = "1\n1\n" + s.waited.typed() + "o\n2\n5\n1\n1\n" + s.next.typed() + "o\n0\n";
    return s;
  };
  const auto start = [&](const fs::path& dir, const staged& s, call_log::setting extra) {
    spill(dir / "tarvik.txt", s.before);
    spill(dir / "input", s.input);
    call_log log(dir / "calls", call_log::fault::none,
                 {{"STAFF_CALL_LOG_BUSY_UNTIL_SHARED", "1"}, std::move(extra)});
    return log.start(full.program_with_test_waits, dir,
                     {.in = stream::file,
                      .in_file = dir / "input",
                      .errors_piped = true,
                      .environment = {short_lock_wait, short_end_wait}});
  };

  // The screen of a run whose screen stays: where the message starts, and where each write
  // of the screen ends.
  struct screen_writes {
    std::size_t told_at = std::string::npos;
    std::vector<std::size_t> ends;
  };
  const auto screen_of = [&](const staged& s) {
    work_dir dir;
    auto p = start(dir.path(), s, {"STAFF_CALL_LOG_WRITES", (dir / "writes").string()});
    p->screen_to_end();
    EXPECT_EQ(p->wait().status, 0);
    screen_writes w;
    std::string screen;
    for (const logged& l : parse_writes(slurp(dir / "writes")))
      if (l.what == 'O') {
        screen += l.bytes;
        w.ends.push_back(screen.size());
      }
    w.told_at = screen.find(told);
    return w;
  };
  // The write that carries the message's first byte, 1 for the first; 0 when the message is
  // all in one write, which then carries more than it.
  const auto write_inside = [&](const screen_writes& w) -> std::size_t {
    for (std::size_t k = 0; k < w.ends.size(); ++k)
      if (w.ends[k] > w.told_at) return w.ends[k] < w.told_at + told.size() ? k + 1 : 0;
    return 0;
  };
  // Where the writes fall with the longest listing: after the first read of the input, then
  // at every buffer's length. The lengths that put one of those ends inside the message are
  // tried, each seen first with its screen staying. The listing moves the message by whole
  // rows, the record shown before it by a byte for each more of its address and name: with
  // the two buffer ends of the clerks' 64 KiB buffer that the longest listing passes, some
  // length puts one inside the message whatever it says.
  constexpr std::size_t most_lines = 1000, longest_address = 29, most_name = 10;
  const screen_writes longest = screen_of(stage(most_lines, 1, 0));
  ASSERT_NE(longest.told_at, std::string::npos);
  ASSERT_GE(longest.ends.size(), 3u) << "the screen was not written in full buffers";
  const std::size_t first_read = longest.ends[0], buffer = longest.ends[1] - longest.ends[0];
  const std::size_t told_at_1 = longest.told_at - (most_lines - 1) * row;
  struct length {
    std::size_t lines, address_size, name_more;
  };
  std::vector<length> candidates;
  for (std::size_t lines = 1; lines <= most_lines; ++lines)
    for (std::size_t shift = 0; shift < longest_address + most_name; ++shift) {
      const std::size_t at = told_at_1 + (lines - 1) * row + shift - first_read;
      if (at / buffer != (at + told.size() - 1) / buffer) {
        const std::size_t address_more = std::min(shift, longest_address - 1);
        candidates.push_back({lines, address_more + 1, shift - address_more});
        break;
      }
    }
  ASSERT_FALSE(candidates.empty());
  int tried = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    const length& c = candidates[k * (candidates.size() - 1) / 3];
    SCOPED_TRACE(std::to_string(c.lines) + " lines, an address of " +
                 std::to_string(c.address_size) + ", " + std::to_string(c.name_more) +
                 " more of the name");
    const staged s = stage(c.lines, c.address_size, c.name_more);
    const std::size_t write = write_inside(screen_of(s));
    if (write == 0) continue;
    ++tried;
    work_dir dir;
    auto p = start(dir.path(), s, {"STAFF_CALL_LOG_SCREEN_FAILS_AT", std::to_string(write)});
    p->screen_to_end();  // what the screen still took before it went
    EXPECT_EQ(p->wait().status, 1);
    EXPECT_EQ(readable(p->errors_to_end()), "");
    const std::string file = slurp(dir / "tarvik.txt");
    EXPECT_TRUE(file == s.before + "\n" + s.waited.line() + s.next.line())
        << "the file ends in: " << readable(file.substr(s.before.size() - fragment.size()));
  }
  EXPECT_GT(tried, 0) << "no length put a write's end inside the message";
}

// ---- A data file that may grow no further ----

class FileSizeLimit : public testing::TestWithParam<edition_row> {};

// The limit is reached in the eighth record: the program is not killed for it, the clerk is
// told once, at the record that did not reach the file, every record stays held (the ones
// after it wait behind it, in order), the file holds the records that fitted and nothing of
// the one that met the limit, and those that never got in are named at the end, status 1.
TEST_P(FileSizeLimit, IsToldAndEveryRecordStaysHeld) {
  const edition_row& c = GetParam();
  work_dir dir;
  std::string input = "1\n10\n", fitted;
  for (int i = 0; i < 10; ++i) {
    const record r = nth_record(5, i, address);
    input += r.typed();
    if (i < 7) fitted += r.filed(c.lines);
  }
  spill(dir / "input", input + c.stop + "\n2\n0\n");
  // Seven records fit in full, whichever form the file takes.
  const rlim_t limit = c.lines ? 7 * 143 + 23 : fitted.size() + 10;
  // The screen goes to a pipe, which knows no size limit.
  child_process p(c.program_with_test_waits, dir.path(),
                  {.in = stream::file,
                   .in_file = dir / "input",
                   .file_size_limit = limit,
                   .errors_piped = true,
                   .environment = {short_end_wait}});
  const std::string screen = readable(p.screen_to_end());
  const auto end = p.wait();
  EXPECT_FALSE(end.hung);
  EXPECT_EQ(end.status, 1);
  const std::string& told = write_failed;
  std::size_t times = 0;
  for (auto at = screen.find(told); at != std::string::npos; at = screen.find(told, at + 1))
    ++times;
  EXPECT_EQ(times, 1u);
  EXPECT_EQ(readable(p.errors_to_end()),
            told_waits_at_end_failed + told_unfiled + " 1050007 1050008 1050009\n");
  EXPECT_NE(screen.find("职工号：1050009\n姓名: P5R9\n"), std::string::npos)
      << "the last record is not held";
  EXPECT_TRUE(slurp(dir / "tarvik.txt") == fitted) << "the file is not the records that fitted";
}

INSTANTIATE_TEST_SUITE_P(Faults, FileSizeLimit, testing::ValuesIn(filing_editions()),
                         [](const auto& p) { return p.param.name; });

// ---- One line of 100 MB ----

class HugeLine : public testing::TestWithParam<edition_row> {};

// The name line is produced while the program reads it, through a pipe: the program keeps
// no more of it than the field holds, refuses it, and takes the next name.
TEST_P(HugeLine, KeepsMemorySmall) {
  const edition_row& c = GetParam();
  work_dir dir;
  child_process p(c.program, dir.path(),
                  {.in = stream::pipe, .out = stream::file, .out_file = dir / "screen"});
  ASSERT_TRUE(p.type("1\n1\n1001\n"));
  const std::string chunk(1 << 20, 'x');
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(p.type(chunk));
  const record r = nth_record(4, 1, address);
  const std::string rest = r.typed().substr(r.typed().find('\n') + 1);  // from the name on
  ASSERT_TRUE(p.type("\n" + rest + "n\n2\n"));
  // The line has gone through the program by now, all but what the pipe holds; one that
  // held it would have needed at least its 100 MB.
  const long peak = p.peak_rss_kib();
  ASSERT_TRUE(p.type("0\n"));
  p.close_input();
  const auto end = p.wait();
  EXPECT_FALSE(end.hung);
  EXPECT_EQ(end.status, 0);
  EXPECT_LT(peak, 48 * 1024);
  EXPECT_GT(peak, 0) << "the program's peak memory could not be read";
  const std::string screen = readable(slurp(dir / "screen"));
  const std::string& refused = too_long_15;
  EXPECT_NE(screen.find(refused), std::string::npos);
  EXPECT_EQ(screen.find(refused), screen.rfind(refused));
  EXPECT_NE(screen.find(r.name + "\n"), std::string::npos) << "the next name was not taken";
  if (c.stop.empty()) return;  // the first edition keeps no data file
  record stored = r;
  stored.number = 1001;
  EXPECT_EQ(slurp(dir / "tarvik.txt"), stored.filed(c.lines));
}

INSTANTIATE_TEST_SUITE_P(Faults, HugeLine, testing::ValuesIn(all_editions()),
                         [](const auto& p) { return p.param.name; });

}  // namespace
