// The full edition's search: every held record whose education, staff number or name equals
// what the clerk types, each followed by its slot index.
#include <gtest/gtest.h>

#include "harness.h"
#include "staff_v3_screens.h"

namespace {

using namespace v3;

class StaffV3Search : public testing::TestWithParam<transcript_case> {};

TEST_P(StaffV3Search, Transcript) { check_transcript(STAFF_V3, GetParam()); }

// Zhang and Li share their education; Wang is in slot 2.
const std::string three_input = enter_input({&zhang, &li, &wang});
const std::string three_screen = enter_screen(3, "1001");

const transcript_case search_cases[] = {
    {.name = "EmptyRegisterFindsNothingInEveryMode",
     .input = "3\n1\n本科\n3\n2\n1001\n3\n3\n张三\n0\n",
     .screen = menu + search_menu + ask_search_education + not_found + menu + search_menu +
               ask_search_number + not_found + menu + search_menu + ask_search_name + not_found +
               menu,
     .file_absent_after = true},
    {.name = "TwoMatchesInSlotOrder",
     .input = three_input + "3\n1\n本科\n0\n",
     .screen = three_screen + menu + search_menu + ask_search_education + zhang.shown +
               slot_line(0) + li.shown + slot_line(1) + menu},
    {.name = "NameWithASpaceMatchesWhole",
     .input = three_input + "3\n3\nWang Wu\n0\n",
     .screen =
         three_screen + menu + search_menu + ask_search_name + wang.shown + slot_line(2) + menu},
    {.name = "PrefixCaseAndTrailingSpaceFindNothing",
     .input = three_input + "3\n1\n本\n3\n3\nwang wu\n3\n3\nWang Wu \n3\n3\nWang\n0\n",
     .screen = three_screen + menu + search_menu + ask_search_education + not_found + menu +
               search_menu + ask_search_name + not_found + menu + search_menu + ask_search_name +
               not_found + menu + search_menu + ask_search_name + not_found + menu},
    {.name = "StaffNumberWithLeadingZerosOrPlus",
     .input = three_input + "3\n2\n007\n3\n2\n+7\n3\n2\n-7\n0\n",
     .screen = three_screen + menu + search_menu + ask_search_number + wang.shown + slot_line(2) +
               menu + search_menu + ask_search_number + wang.shown + slot_line(2) + menu +
               search_menu + ask_search_number + not_found + menu},
    // The line end after the number stays pending; the menu's next read skips it.
    {.name = "StaffNumberThatIsNoNumberIsAskedAgain",
     .input = three_input + "3\n2\nabc\n1002\n0\n",
     .screen = three_screen + menu + search_menu + ask_search_number + need_int +
               ask_search_number + li.shown + slot_line(1) + menu},
    // An empty search text matches exactly the records whose field is empty.
    {.name = "EmptySearchText",
     .input = enter_input({&zhang}) + "1\n1\n9\n\n男\n50\n\n100\n\n5\no\n3\n3\n\n3\n1\n\n0\n",
     .screen =
         enter_screen(1, "1001") + enter_screen(1, "1001") + menu + search_menu + ask_search_name +
         "职工号：9\n姓名: \n性别: 男\n年龄: 50\n学历: \n工资: 100.000000\n"
         "地址: \n号码：5\n" +
         slot_line(1) + menu + search_menu + ask_search_education +
         "职工号：9\n姓名: \n性别: 男\n年龄: 50\n学历: \n工资: 100.000000\n地址: \n号码：5\n" +
         slot_line(1) + menu},
    // The one character after the mode is dropped, and the rest of that line is the name.
    {.name = "TextOnTheSameLineAsTheMode",
     .input = three_input + "3\n3 李四\n0\n",
     .screen =
         three_screen + menu + search_menu + ask_search_name + li.shown + slot_line(1) + menu},
    {.name = "OtherModesPrintAndReadNothing",
     .input = three_input + "3\n0\n3\n4\n3\n-1\n0\n",
     .screen = three_screen + menu + search_menu + menu + search_menu + menu + search_menu + menu},
    // Sixteen bytes cannot be a name; the whole line goes, and the menu reads the next one.
    {.name = "SearchTextLongerThanTheFieldFindsNothing",
     .input =
         enter_input({&zhang}) + "3\n3\n张三张三张三张三\n3\n1\n" + std::string(40, 'x') + "\n0\n",
     .screen = enter_screen(1, "1001") + menu + search_menu + ask_search_name + not_found + menu +
               search_menu + ask_search_education + not_found + menu},
    // Seven Chinese characters and one more byte: the longest name a record holds.
    {.name = "LongestNameIsFound",
     .input = "1\n1\n3\n欧阳明月清风徐A\n男\n1\n\n1\n\n1\no\n3\n3\n欧阳明月清风徐A\n0\n",
     .screen = enter_screen(1, "3") + menu + search_menu + ask_search_name +
               "职工号：3\n姓名: 欧阳明月清风徐A\n性别: 男\n年龄: 1\n学历: \n工资: 1.000000\n"
               "地址: \n号码：1\n" +
               slot_line(0) + menu},
    {.name = "EndOfInputAtTheSearchText",
     .input = "3\n1\n",
     .screen = menu + search_menu + ask_search_education},
};

INSTANTIATE_TEST_SUITE_P(Search, StaffV3Search, testing::ValuesIn(search_cases),
                         [](const auto& p) { return p.param.name; });

}  // namespace
