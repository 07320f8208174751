// What the two filing editions do alike around the data file: a record the file will not
// take stays held, and a full register ends the entry. Each case runs with both editions.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "editions.h"
#include "harness.h"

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
  const run_result r = run(e.program, gbk("1\n1\n" + v3::zhang.typed + e.stop + "\n2\n0\n"),
                           {.setup =
                                [](const std::filesystem::path& work) {
                                  std::filesystem::create_symlink("/dev/full", work / "tarvik.txt");
                                },
                            .environment = {short_end_wait}});
  EXPECT_FALSE(r.hung);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errors, gbk(told_waits_at_end + told_unfiled + " 1001\n"));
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
                               "登记表已满（最多 9000 条记录），本次录入结束。\n1" + e.menu +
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

}  // namespace
