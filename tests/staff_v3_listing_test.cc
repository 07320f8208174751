// The full edition's listing of tarvik.txt: a header, then one row per record line, each line
// read into the register's slot of the same number.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"
#include "staff_v3_screens.h"

namespace {

using namespace v3;

class StaffV3Listing : public testing::TestWithParam<transcript_case> {};

TEST_P(StaffV3Listing, Transcript) { check_transcript(STAFF_V3, GetParam()); }

const std::string two_lines = zhang.line + li.line;
const std::string listed_two = listing_header + zhang.row + li.row;

// A record line with age 0, as entry writes it.
const std::string zero_age_line =
    "               9            王五        男         0                          大专       1.000000                          南京           4321\n";
const std::string zero_age_shown =
    "职工号：9\n姓名: 王五\n性别: 男\n年龄: 0\n学历: 大专\n工资: 1.000000\n地址: 南京\n号码：4321\n";

std::string crlf(std::string lines) {
  for (std::size_t at = 0; (at = lines.find('\n', at)) != std::string::npos; at += 2) {
    lines.insert(at, "\r");
  }
  return lines;
}

const transcript_case listing_cases[] = {
    {.name = "MissingFileEndsWithStatusOne",
     .input = "5\n0\n",
     .screen = menu + "Cannot open file",
     .status = 1,
     .file_absent_after = true},
    {.name = "EmptyFileShowsTheHeaderAlone",
     .input = "5\n2\n0\n",
     .screen = menu + listing_header + menu + menu,
     .file_before = "",
     .file_after = ""},
    // The register starts empty; display afterwards shows nothing, as count is still 0.
    {.name = "FileOfAnEarlierRun",
     .input = "5\n2\n0\n",
     .screen = menu + listed_two + menu + menu,
     .file_before = two_lines,
     .file_after = two_lines},
    {.name = "RowsSpelledOut",
     .input = "5\n0\n",
     .screen = menu + listing_header +
               "1001            张三            男        30        本科                          "
               "3000.000000    北京东路                      12345678       \n" +
               menu,
     .file_before = zhang.line},
    {.name = "CarriageReturnsBeforeTheLineEnds",
     .input = "5\n0\n",
     .screen = menu + listed_two + menu,
     .file_before = crlf(two_lines)},
    {.name = "AgeZeroEndsTheListingUnprinted",
     .input = "5\n0\n",
     .screen = menu + listing_header + zhang.row + menu,
     .file_before = zhang.line + zero_age_line + li.line},
    // The file's first count records take the slots display shows: here slot 0 gets the
    // earlier run's record and slot 1 the record with age 0, which was stored unprinted.
    {.name = "DisplayAfterListingShowsTheFilesFirstRecords",
     .input = enter_input({&li, &wang}) + "5\n2\n3\n2\n7\n0\n",
     .screen = enter_screen(2, "1002") + menu + listing_header + zhang.row + menu + zhang.shown +
               zero_age_shown + menu + search_menu + ask_search_number + not_found + menu,
     .file_before = zhang.line + zero_age_line,
     .file_after = zhang.line + zero_age_line + li.line + wang.line},
    // Deletion and modification act on the register only: the file keeps every record as
    // entered. After deleting slot 0 the count is 1, so display then shows the file's first.
    {.name = "ListingShowsRecordsAsEnteredAfterChanges",
     .input = enter_input({&zhang, &li}) + "4\n2\n3\n1\n1\n4\n77\n9\n4\n1\n3\n1\n0\n5\n2\n0\n",
     .screen = enter_screen(2, "1001") + menu + action_menu + query_menu + ask_confirm + ask_slot +
               field_menu + "请输入年龄：\n" + field_menu + menu + action_menu + query_menu +
               ask_confirm + ask_slot +
               "职工号：1002\n姓名: 李四\n性别: 女\n年龄: 77\n学历: 本科\n"
               "工资: 2500.500000\n地址: 上海路\n号码：87654321\n" +
               menu + listed_two + menu + zhang.shown + menu,
     .file_after = two_lines},
    // A wage too wide for its column pushes the rest of its row right.
    {.name = "WideWagePushesTheRow",
     .input = "5\n0\n",
     .screen = menu + listing_header +
               "1               a               b         2         c                             "
               "123456789.500000d                             3              \n" +
               menu,
     .file_before = "1 a b 2 c 123456789.5 d 3\n"},
    // A wage beyond what a double holds is the nearest double, infinity or zero, and the
    // listing goes on past it.
    {.name = "WagesBeyondADoubleAreListedAndTheListingGoesOn",
     .input = "5\n0\n",
     .screen = menu + listing_header +
               "1               a               b         2         c                             "
               "inf            d                             3              \n"
               "4               a               b         5         c                             "
               "-inf           d                             6              \n"
               "7               a               b         8         c                             "
               "0.000000       d                             9              \n" +
               zhang.row + menu,
     .file_before =
         "1 a b 2 c 1e309 d 3\n4 a b 5 c -1e309 d 6\n7 a b 8 c 1e-400 d 9\n" + zhang.line},
    // The second edition's record text: its fields run together, so the read stops before
    // the age, and the age the slot holds (0 in a fresh register) ends the listing.
    {.name = "TextOfAnotherFormListsNothing",
     .input = "5\n0\n",
     .screen = menu + listing_header + menu,
     .file_before = "7LiM30BA2.500000Road188"},
};

INSTANTIATE_TEST_SUITE_P(Listing, StaffV3Listing, testing::ValuesIn(listing_cases),
                         [](const auto& p) { return p.param.name; });

// More record lines than the register has slots: the first 9000 go into the slots, and the
// rest are still listed.
TEST(StaffV3ListingLarge, EveryLineOfALongFileIsListed) {
  constexpr int lines = 9005;
  std::string file, rows;
  for (int k = 1; k <= lines; ++k) {
    const std::string n = std::to_string(k);
    file += std::string(16 - n.size(), ' ') + n + std::string(15, ' ') + "A" + std::string(9, ' ') +
            "M" + std::string(8, ' ') + "20" + std::string(29, ' ') + "B" + "       1.000000" +
            std::string(29, ' ') + "C" + std::string(15 - n.size(), ' ') + n + "\n";
    rows += n + std::string(16 - n.size(), ' ') + "A" + std::string(15, ' ') + "M" +
            std::string(9, ' ') + "20" + std::string(8, ' ') + "B" + std::string(29, ' ') +
            "1.000000       C" + std::string(29, ' ') + n + std::string(15 - n.size(), ' ') + "\n";
  }
  ASSERT_EQ(file.size(), 143u * lines);
  const run_result r = run(STAFF_V3, gbk("5\n0\n"), {.file_before = file});
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(r.hung);
  const std::string expected = gbk(menu + listing_header) + rows + gbk(menu);
  EXPECT_EQ(r.screen.size(), expected.size());
  EXPECT_TRUE(r.screen == expected) << "the listing differs from the file's " << lines << " rows";
}

}  // namespace
