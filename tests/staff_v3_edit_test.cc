// The full edition's delete and modify: the query, the confirmation and the slot index are
// always asked; then one held record is deleted (the gap closed) or changed field by field.
#include <gtest/gtest.h>

#include "harness.h"
#include "staff_v3_screens.h"

namespace {

using namespace v3;

// In this edition the slot index typed last decides which record is changed. The query only shows
// a record and its slot, so a case can search for one record and act on another, or skip the
// search altogether. The fixture itself keeps no state; everything a case needs is in its table
// row.
class StaffV3Edit : public testing::TestWithParam<transcript_case> {};

// STAFF_V3 selects the full edition, and each row of the table below runs through this one body as
// a test of its own.
TEST_P(StaffV3Edit, Transcript) { check_transcript(STAFF_V3, GetParam()); }

// The order of entry fixes the slot indexes the cases type later: zhang is 0, li is 1 and wang is
// 2. Reordering this list would make the delete and modify cases expect the wrong record.
const std::string three_input = enter_input({&zhang, &li, &wang});
// 1001 is zhang's staff number, printed after entry because zhang is the first record held. This
// text stops before the next menu, so whatever is appended to it has to begin with one.
const std::string three_screen = enter_screen(3, "1001");
// The file as entry leaves it. Cases that delete or modify expect exactly these lines afterwards,
// since such changes stay in the held records.
const std::string three_lines = zhang.line + li.line + wang.line;

// Option 4 up to the slot index, with no search: action, query choice 3.
std::string asked_without_search() {
  // Starts with the menu at which 4 is chosen and ends with the slot prompt, so a case adds only
  // the outcome. As typed answers are not in the screen text, the same result serves all three
  // actions, either confirmation, and the query choices 0 and 7.
  return menu + action_menu + query_menu + ask_confirm + ask_slot;
}

// After 4 come action, query, confirmation and slot. "4 1 3 1 2" deletes slot 2 without searching;
// 3 or -1 gets the no-such-slot message when three are held. Action 3 gives no such message even
// for slot 9. Modifying every field shows the field menu nine times, once for each of eight fields
// and once for the closing 9; telephone 0123 is kept as 123. An unreadable field choice adds a
// complaint before the menu, while 0, 10 and -1 just repeat it. The refused name has eight
// characters, 16 bytes in GBK against a limit of 15.
const transcript_case edit_cases[] = {
    {.name = "QueryChoicesThreeZeroSevenSearchNothing",
     .input = three_input + "4\n1\n3\n2\n0\n4\n1\n0\n2\n0\n4\n1\n7\n2\n0\n2\n0\n",
     .screen = three_screen + asked_without_search() + asked_without_search() +
               asked_without_search() + menu + zhang.shown + li.shown + wang.shown + menu,
     .file_after = three_lines},
    {.name = "NumberQueryThatFindsNothingStillAsks",
     .input = three_input + "4\n1\n1\n999\n2\n0\n0\n",
     .screen = three_screen + menu + action_menu + query_menu + ask_search_number + not_found +
               ask_confirm + ask_slot + menu},
    {.name = "NameQueryThenDeleteWhatItFound",
     .input = three_input + "4\n1\n2\n李四\n1\n1\n2\n0\n",
     .screen = three_screen + menu + action_menu + query_menu + ask_search_name + li.shown +
               slot_line(1) + ask_confirm + ask_slot + zhang.shown + wang.shown + menu +
               zhang.shown + wang.shown + menu,
     .file_after = three_lines},
    {.name = "ConfirmationTwoChangesNothing",
     .input = three_input + "4\n1\n3\n2\n0\n2\n0\n",
     .screen =
         three_screen + asked_without_search() + menu + zhang.shown + li.shown + wang.shown + menu},
    // Not a number: a "no", without a complaint; the slot index is still asked.
    {.name = "UnreadableConfirmationCountsAsNo",
     .input = three_input + "4\n1\n3\nja\n0\n2\n0\n",
     .screen =
         three_screen + asked_without_search() + menu + zhang.shown + li.shown + wang.shown + menu},
    {.name = "DeleteTheFirstOfThree",
     .input = three_input + "4\n1\n3\n1\n0\n2\n0\n",
     .screen = three_screen + asked_without_search() + li.shown + wang.shown + menu + li.shown +
               wang.shown + menu},
    {.name = "DeleteTheLast",
     .input = three_input + "4\n1\n3\n1\n2\n3\n2\n1002\n0\n",
     .screen = three_screen + asked_without_search() + zhang.shown + li.shown + menu + search_menu +
               ask_search_number + li.shown + slot_line(1) + menu},
    {.name = "DeleteTheOnlyRecord",
     .input = enter_input({&li}) + "4\n1\n3\n1\n0\n2\n0\n",
     .screen = enter_screen(1, "1002") + asked_without_search() + menu + menu,
     .file_after = li.line},
    {.name = "SlotIndexOutsideTheRegisterChangesNothing",
     .input = three_input + "4\n1\n3\n1\n3\n4\n2\n3\n1\n-1\n2\n0\n",
     .screen = three_screen + asked_without_search() + no_such_slot + asked_without_search() +
               no_such_slot + menu + zhang.shown + li.shown + wang.shown + menu},
    {.name = "EmptyRegisterHasNoSlot",
     .input = "4\n1\n3\n1\n0\n0\n",
     .screen = asked_without_search() + no_such_slot + menu},
    // The whole dialogue runs, and then neither action is taken, whatever the slot index.
    {.name = "ActionThreeChangesNothing",
     .input = three_input + "4\n3\n3\n1\n0\n4\n3\n3\n1\n9\n2\n0\n",
     .screen = three_screen + asked_without_search() + asked_without_search() + menu + zhang.shown +
               li.shown + wang.shown + menu},
    {.name = "ModifyEveryField",
     .input = three_input + "4\n2\n3\n1\n1\n1\n-3\n2\n王小五\n3\n女\n4\n26\n5\n博士\n6\n800.5\n7\n"
                            "南京西路 5号\n8\n0123\n9\n2\n0\n",
     .screen = three_screen + asked_without_search() + field_menu + "请输入职工号：\n" +
               field_menu + "请输入姓名：\n" + field_menu + "请输入性别：\n" + field_menu +
               "请输入年龄：\n" + field_menu + "请输入学历：\n" + field_menu + "请输入工资：\n" +
               field_menu + "请输入地址：\n" + field_menu + "请输入电话：\n" + field_menu + menu +
               zhang.shown +
               "职工号：-3\n姓名: 王小五\n性别: 女\n年龄: 26\n学历: 博士\n工资: 800.500000\n"
               "地址: 南京西路 5号\n号码：123\n" +
               wang.shown + menu,
     .file_after = three_lines},
    {.name = "FieldChoiceNineAtOnceChangesNothing",
     .input = enter_input({&zhang}) + "4\n2\n3\n1\n0\n9\n2\n0\n",
     .screen =
         enter_screen(1, "1001") + asked_without_search() + field_menu + menu + zhang.shown + menu},
    {.name = "FieldChoicesNamingNoFieldShowTheMenuAgain",
     .input = enter_input({&zhang}) + "4\n2\n3\n1\n0\n0\n10\n-1\nzwei\n9\n0\n",
     .screen = enter_screen(1, "1001") + asked_without_search() + field_menu + field_menu +
               field_menu + field_menu + need_int + field_menu + menu},
    // The character after the field choice is dropped before the prompt: Enter alone makes
    // the name empty, and a name typed after a space is taken from that same line.
    {.name = "NameEmptiedThenTypedOnTheChoiceLine",
     .input = enter_input({&zhang}) + "4\n2\n3\n1\n0\n2\n\n9\n2\n4\n2\n3\n1\n0\n2 赵六\n9\n2\n0\n",
     .screen = enter_screen(1, "1001") + asked_without_search() + field_menu + "请输入姓名：\n" +
               field_menu + menu +
               "职工号：1001\n姓名: \n性别: 男\n年龄: 30\n学历: 本科\n工资: 3000.000000\n"
               "地址: 北京东路\n号码：12345678\n" +
               asked_without_search() + field_menu + "请输入姓名：\n" + field_menu + menu +
               "职工号：1001\n姓名: 赵六\n性别: 男\n年龄: 30\n学历: 本科\n工资: 3000.000000\n"
               "地址: 北京东路\n号码：12345678\n" +
               menu},
    {.name = "NameTooLongIsAskedAgain",
     .input = enter_input({&zhang}) + "4\n2\n3\n1\n0\n2\n欧阳明月清风徐来\n欧阳\n9\n2\n0\n",
     .screen = enter_screen(1, "1001") + asked_without_search() + field_menu + "请输入姓名：\n" +
               too_long_15 + "请输入姓名：\n" + field_menu + menu +
               "职工号：1001\n姓名: 欧阳\n性别: 男\n年龄: 30\n学历: 本科\n工资: 3000.000000\n"
               "地址: 北京东路\n号码：12345678\n" +
               menu},
    {.name = "EndOfInputInTheFieldMenu",
     .input = enter_input({&zhang}) + "4\n2\n3\n1\n0\n",
     .screen = enter_screen(1, "1001") + asked_without_search() + field_menu},
};

// Each row becomes a test such as Edit/StaffV3Edit.Transcript/DeleteTheLast, so a row's name has
// to be unique in the table and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Edit, StaffV3Edit, testing::ValuesIn(edit_cases),
                         [](const auto& p) { return p.param.name; });

}  // namespace
