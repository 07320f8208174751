// What the two filing editions do alike around the data file: a record the file will not
// take stays held, a full register ends the entry, and a file that ends inside a line is
// never glued onto. Each case runs with both editions.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "editions.h"
#include "harness.h"
#include "typed_record.h"

namespace {

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

class Filing : public testing::TestWithParam<edition_row> {};

// The clerk is told and entry goes on; display shows the record afterwards. The record waits
// for the file to take it, and is named at the end, with status 1, when it never does.
TEST_P(Filing, FailedWriteIsToldAndTheRecordStaysHeld) {
  if (windows_programs)
    GTEST_SKIP() << "Windows has no device that refuses writes, and a link to one is refused as "
                    "a device; the file size limit fails the write instead (FileSizeLimit)";
  const edition_row& e = GetParam();
  const run_result r =
      run(e.program_with_test_waits, gbk("1\n1\n" + v3::zhang.typed + e.stop + "\n2\n0\n"),
          {.setup =
               [](const std::filesystem::path& work) {
                 std::filesystem::create_symlink("/dev/full", work / "tarvik.txt");
               },
           .environment = {short_end_wait}});
  EXPECT_FALSE(r.hung);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errors, gbk(told_waits_at_end_failed + told_unfiled + " 1001\n"));
  EXPECT_TRUE(same_bytes(r.screen, gbk(e.menu + v3::ask_batch + e.record_prompts + write_failed +
                                       e.ask_go_on + "1001" + e.menu + v3::zhang.shown + e.menu)));
}

// A batch of 9001: the register takes 9000, then entry ends at once, with no question after
// the batch; all 9000 are filed and shown.
TEST_P(Filing, FullRegisterEndsTheEntryAfterSlot8999) {
  const edition_row& e = GetParam();
  const run_result r =
      run(e.program, gbk("1\n9001\n" + repeat("1\na\nb\n1\nc\n1\nd\n1\n", 9000) + "2\n0\n"));
  EXPECT_FALSE(r.hung);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.errors, "");
  const std::string shown =
      "职工号：1\n姓名: a\n性别: b\n年龄: 1\n学历: c\n工资: 1.000000\n地址: d\n号码：1\n";
  const std::string expected = e.menu + v3::ask_batch + repeat(e.record_prompts, 9000) +
                               "登记表已满（最多 9000 条记录），这次录入到此结束。\n1" + e.menu +
                               repeat(shown, 9000) + e.menu;
  EXPECT_TRUE(r.screen == gbk(expected))  // a whole register is too long to show decoded
      << "screen ends with: " << readable(r.screen.substr(r.screen.size() - 600));
  const std::string line =
      e.lines
          ? "               1               a         b         1                             c       1.000000                             d              1\n"
          : "1ab1c1.000000d1";
  ASSERT_TRUE(r.file.has_value());
  EXPECT_TRUE(*r.file == repeat(line, 9000));
}

INSTANTIATE_TEST_SUITE_P(Editions, Filing, testing::ValuesIn(filing_editions()),
                         [](const auto& p) { return p.param.name; });

// ---- A data file that ends inside a line ----

// What the file held before: whether it ends inside a line, and its bytes.
struct file_end {
  std::string name;
  std::string before;
  bool inside_a_line;
};

struct file_end_case {
  std::string name;
  edition_row ed;
  file_end end;
};

void PrintTo(const file_end_case& c, std::ostream* os) { *os << c.name; }

std::vector<file_end_case> file_end_cases() {
  const std::string line =
      "               1             Old         F        50                            BA       "
      "1.000000                          Road              1\n";
  const file_end ends[] = {
      {"WholeLines", line, false},
      {"Empty", "", false},
      {"TornLine", line + "               2             Ol", true},
      {"NulBytes", line + std::string(40, '\0'), true},
      {"SecondEditionText", "7LiM30BA2.500000Road188", true},
      {"CarriageReturn", line + "x\r", true},
  };
  std::vector<file_end_case> cases;
  for (const edition_row& e : filing_editions())
    for (const file_end& f : ends) cases.push_back({e.name + f.name, e, f});
  return cases;
}

class FileEnd : public testing::TestWithParam<file_end_case> {};

// Two records in two batches. A file of lines that ended inside one gets one line end before
// the first record, in the same write, the bytes before it as they were, and the clerk is told
// once; the export then reads both records back. A file that ends a line, and the second edition's
// run-together records whatever the file ends in, are appended to as ever, without a word.
TEST_P(FileEnd, TheFirstRecordStartsALineOfItsOwn) {
  const file_end_case& c = GetParam();
  const edition_row& e = c.ed;
  const record first = nth_record(7, 1), second = nth_record(7, 2);
  const std::string input =
      "1\n1\n" + first.typed() + e.stop + "\n1\n1\n" + second.typed() + e.stop + "\n0\n";
  const run_result r = run(e.program, gbk(input), {.file_before = c.end.before});
  EXPECT_FALSE(r.hung);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.errors, "");
  const bool line_end_first = e.lines && c.end.inside_a_line;
  ASSERT_TRUE(r.file.has_value());
  EXPECT_EQ(*r.file, c.end.before + (line_end_first ? "\n" : "") + first.filed(e.lines) +
                         second.filed(e.lines));
  const std::string screen = readable(r.screen);
  std::size_t told = 0;
  for (auto at = screen.find(told_line_started); at != std::string::npos;
       at = screen.find(told_line_started, at + 1))
    ++told;
  EXPECT_EQ(told, line_end_first ? 1u : 0u) << screen;
  if (line_end_first) {
    const std::string before_question = told_line_started + e.ask_go_on;
    EXPECT_NE(screen.find(before_question), std::string::npos) << "not told at the first record";
  }
  if (e.lines) {  // the export reads the file line by line: each record is a row of its own
    const run_result exported = run(STAFF_EXPORT, "", {.file_before = *r.file});
    for (const record& rec : {first, second}) {
      const std::string row = std::to_string(rec.number) + "," + rec.name + ",M,30,BA,2.500000," +
                              rec.address + "," + std::to_string(rec.phone) + "\r\n";
      EXPECT_NE(exported.screen.find(row), std::string::npos) << readable(exported.screen);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Filing, FileEnd, testing::ValuesIn(file_end_cases()),
                         [](const auto& p) { return p.param.name; });

}  // namespace

// ---- A listing, then a record after a broken line ----

// A file of whole lines and then part of one, listed (which fills the screen's buffer with
// its rows), then a record entered: the record starts a line of its own and the clerk is told
// so, wherever that message falls in the screen's buffer. Every count of lines up to 700 is
// run, so that the message meets the buffer's end at one of them in a build of any size.
struct listing_range {
  std::string name;
  int first, last;
};

void PrintTo(const listing_range& c, std::ostream* os) { *os << c.name; }

std::vector<listing_range> listing_ranges() {
  std::vector<listing_range> ranges;
  for (int first = 1; first <= 700; first += 100)
    ranges.push_back(
        {"Lines" + std::to_string(first) + "To" + std::to_string(first + 99), first, first + 99});
  return ranges;
}

class ListedThenEntered : public testing::TestWithParam<listing_range> {};

TEST_P(ListedThenEntered, TheRecordFollowsABrokenLineOnALineOfItsOwn) {
  const listing_range& c = GetParam();
  const edition_row e = filing_editions().front();
  const record r = nth_record(8, 1);
  const std::string fragment = "               2             Ol";
  std::string lines;
  for (int n = 1; n <= c.last; ++n) {
    lines += nth_record(8, 100 + n).line();
    if (n < c.first) continue;
    SCOPED_TRACE(std::to_string(n) + " lines");
    const run_result ran = run(e.program, gbk("5\n1\n1\n" + r.typed() + e.stop + "\n0\n"),
                               {.file_before = lines + fragment});
    ASSERT_FALSE(ran.hung);
    ASSERT_EQ(ran.status, 0) << readable(ran.errors);
    ASSERT_EQ(ran.errors, "");
    ASSERT_TRUE(ran.file.has_value());
    ASSERT_TRUE(*ran.file == lines + fragment + "\n" + r.line());
    const std::string told = gbk(told_line_started);
    const std::size_t at = ran.screen.find(told);
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(ran.screen.find(told, at + 1), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Filing, ListedThenEntered, testing::ValuesIn(listing_ranges()),
                         [](const auto& p) { return p.param.name; });
