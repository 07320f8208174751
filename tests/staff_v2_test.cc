// The second edition: its menu, entry with the run-together record text, and the search that
// hands the first match straight to deletion or modification.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"
#include "staff_v2_screens.h"

namespace {

using namespace v2;

// Three records; the first two share staff number 7, the first and last share education.
const std::string li_typed = "7\n李明\n男\n30\n本科\n2.5\n北京路1号\n88\n";
// The answers stand in prompt order: number, name, sex, age, education, wage, address, telephone.
// Since li also has number 7 and is entered earlier, a query for 7 reaches this record only once
// li has been deleted.
const std::string wang_typed = "7\n王芳\n女\n25\n硕士\n3000\n上海路\n12345678\n";
// The space inside "Road 1" belongs to the address, so the address has to be read to its line end
// and not word by word.
const std::string zhang_typed = "8\n张三\n男\n40\n本科\n0\nRoad 1\n-1\n";

// The wage typed as 2.5 comes back with six decimals. The first and last labels end in a
// full-width colon with no space, the other six in an ASCII colon and a space.
const std::string li_shown =
    "职工号：7\n"
    "姓名: 李明\n"
    "性别: 男\n"
    "年龄: 30\n"
    "学历: 本科\n"
    "工资: 2.500000\n"
    "地址: 北京路1号\n"
    "号码：88\n";
const std::string wang_shown =
    "职工号：7\n"
    "姓名: 王芳\n"
    "性别: 女\n"
    "年龄: 25\n"
    "学历: 硕士\n"
    "工资: 3000.000000\n"
    "地址: 上海路\n"
    "号码：12345678\n";
// A wage of zero still gets its six decimals, and the telephone number is a signed value, so -1 is
// shown as typed.
const std::string zhang_shown =
    "职工号：8\n"
    "姓名: 张三\n"
    "性别: 男\n"
    "年龄: 40\n"
    "学历: 本科\n"
    "工资: 0.000000\n"
    "地址: Road 1\n"
    "号码：-1\n";

// The file form of a record: the eight values in entry order with no separator and no line end.
// The wage is already in its six-decimal form, so 2.5 adds "2.500000".
const std::string li_text = "7李明男30本科2.500000北京路1号88";
const std::string wang_text = "7王芳女25硕士3000.000000上海路12345678";
// Nothing marks where a field stops: the address "Road 1" and the telephone -1 run into "Road
// 1-1".
const std::string zhang_text = "8张三男40本科0.000000Road 1-1";
// Records touch each other too, so li's telephone and wang's number join as "887". The deletion
// and modification cases expect this same text afterwards, because those actions change the held
// records and not the file.
const std::string three_texts = li_text + wang_text + zhang_text;

// Entering the three records in one batch, up to the next menu.
const std::string three_typed = "1\n3\n" + li_typed + wang_typed + zhang_typed + "n\n";
// After the batch the program prints the staff number of the first record held, here li's 7 and
// not zhang's 8, and then the menu. This text already includes that menu, so a case appends only
// what its next choice prints.
const std::string three_entered =
    menu + ask_batch + ask_fields + ask_fields + ask_fields + ask_go_on + "7" + menu;
// Display follows entry order, with nothing printed between or around the records.
const std::string all_three_shown = li_shown + wang_shown + zhang_shown;

// A record line as the full edition writes it: right-aligned columns, one line end.
const std::string full_edition_line =
    std::string(12, ' ') + "1001" + std::string(12, ' ') + "张三" + std::string(8, ' ') + "男" +
    std::string(8, ' ') + "30" + std::string(26, ' ') + "本科" + std::string(4, ' ') +
    "3000.000000" + std::string(21, ' ') + "北京路1号" + std::string(7, ' ') + "12345678\n";

// The fixture holds no state of its own. Each transcript_case gives the input, the expected screen
// and, where it matters, the file before and after; the four tables below all feed the one test
// body.
class StaffV2 : public testing::TestWithParam<transcript_case> {};

// STAFF_V2 selects the edition to run. A new scenario needs only a new row in a table, not another
// test body.
TEST_P(StaffV2, Transcript) { check_transcript(STAFF_V2, GetParam()); }

// Typed answers are not part of the expected screen, so menus can be counted: 5, 7 and -1 each
// bring one back after the first, which makes four before 0 ends the program. Leaving at once with
// 0 must not create the file.
const transcript_case menu_cases[] = {
    {.name = "ZeroEndsAtOnce", .input = "0\n", .screen = menu, .file_absent_after = true},
    {.name = "FiveAndOtherChoicesBringTheMenuBack",
     .input = "5\n7\n-1\n0\n",
     .screen = menu + menu + menu + menu},
    {.name = "DisplayOfEmptyRegisterPrintsNothing", .input = "2\n0\n", .screen = menu + menu},
    {.name = "EndOfInputAtTheMenuEndsCleanly", .input = "", .screen = menu},
};

// The lambda makes the row's name the last part of the test name, as in
// Menu/StaffV2.Transcript/ZeroEndsAtOnce. Names must therefore be unique within a table and made
// of letters and digits.
INSTANTIATE_TEST_SUITE_P(Menu, StaffV2, testing::ValuesIn(menu_cases),
                         [](const auto& p) { return p.param.name; });

// Only a lower-case e goes on, and it reuses the batch size without asking again. With no record
// held, the number printed at the end is 0. New text goes straight behind whatever the file holds,
// in either edition's form. When input ends after the second record's name, the sex prompt is
// still shown, but only the complete first record is in the file.
const transcript_case entry_cases[] = {
    {.name = "EmptyBatchStillCreatesTheFileAndAsksToGoOn",
     .input = "1\n0\ne\nn\n0\n",
     .screen = menu + ask_batch + ask_go_on + ask_go_on + "0" + menu,
     .file_after = ""},
    {.name = "UpperCaseEEndsTheEntry",
     .input = "1\n0\nE\n0\n",
     .screen = menu + ask_batch + ask_go_on + "0" + menu,
     .file_after = ""},
    {.name = "TwoRecordsBackToBackWithNothingBetween",
     .input = "1\n2\n7\nLi\nM\n30\nBA\n2.5\nRoad1\n88\n-5\n\nF\n0\nMA\n0\n\n1\nn\n2\n0\n",
     .screen = menu + ask_batch + ask_fields + ask_fields + ask_go_on + "7" + menu +
               "职工号：7\n姓名: Li\n性别: M\n年龄: 30\n学历: BA\n工资: 2.500000\n地址: Road1\n"
               "号码：88\n"
               "职工号：-5\n姓名: \n性别: F\n年龄: 0\n学历: MA\n工资: 0.000000\n地址: \n"
               "号码：1\n" +
               menu,
     .file_after = "7LiM30BA2.500000Road188-5F0MA0.0000001"},
    {.name = "AnotherBatchFollowsOnE",
     .input = "1\n1\n" + li_typed + "e\n" + wang_typed + "n\n0\n",
     .screen = menu + ask_batch + ask_fields + ask_go_on + ask_fields + ask_go_on + "7" + menu,
     .file_after = li_text + wang_text},
    {.name = "FileOfTheFullEditionIsKeptAndAppendedTo",
     .input = "1\n1\n" + li_typed + "n\n0\n",
     .screen = menu + ask_batch + ask_fields + ask_go_on + "7" + menu,
     .file_before = full_edition_line,
     .file_after = full_edition_line + li_text},
    {.name = "FileOfThisEditionIsKeptAndAppendedTo",
     .input = "1\n1\n" + wang_typed + "n\n0\n",
     .screen = menu + ask_batch + ask_fields + ask_go_on + "7" + menu,
     .file_before = li_text,
     .file_after = li_text + wang_text},
    {.name = "EndOfInputMidRecordWritesNothingOfIt",
     .input = "1\n2\n" + li_typed + "8\n张三\n",
     .screen = menu + ask_batch + ask_fields + "请输入职工号：\n请输入姓名：\n请输入性别：\n",
     .file_after = li_text},
};

INSTANTIATE_TEST_SUITE_P(Entry, StaffV2, testing::ValuesIn(entry_cases),
                         [](const auto& p) { return p.param.name; });

// Li and zhang both have 本科, yet only li is shown, being first. A number is compared by value and
// read as decimal, so 008 finds 8. A name has to match whole: 王 does not find 王芳. Mode 0 goes back
// to the menu without a prompt.
const transcript_case search_cases[] = {
    {.name = "ShowsOnlyTheFirstMatchAndNoSlotIndex",
     .input = three_typed + "3\n1\n本科\n0\n",
     .screen = three_entered + search_modes + "输入职工学历:\n" + li_shown + menu},
    {.name = "ByStaffNumberAndByName",
     .input = three_typed + "3\n2\n008\n3\n3\n王芳\n0\n",
     .screen = three_entered + search_modes + "输入职工号:\n" + zhang_shown + menu + search_modes +
               "输入职工姓名:\n" + wang_shown + menu},
    {.name = "BeginningOfTheNameFindsNothing",
     .input = three_typed + "3\n3\n王\n0\n",
     .screen = three_entered + search_modes + "输入职工姓名:\n" + not_found + menu},
    {.name = "ModeZeroAsksNothing",
     .input = three_typed + "3\n0\n0\n",
     .screen = three_entered + search_modes + menu},
};

INSTANTIATE_TEST_SUITE_P(Search, StaffV2, testing::ValuesIn(search_cases),
                         [](const auto& p) { return p.param.name; });

// The answers after 4 are action, query kind, search value and confirmation. Deleting 7 twice
// removes li, then wang, as the second search starts from what is left; a deletion prints the
// remaining records before the menu. The confirmation is asked even when nothing was searched or
// found, and then a 1 changes nothing. "yes 1" is a no and its whole line is dropped, so the
// following 2 is a menu choice. In the modify case, fields 2 and 6 are changed and 9 leaves the
// field menu.
const transcript_case del_mod_cases[] = {
    {.name = "DeletingByStaffNumberTwiceTakesTheFirstEachTime",
     .input = three_typed + "4\n1\n1\n7\n1\n4\n1\n1\n7\n1\n2\n0\n",
     .screen = three_entered + actions + queries + "输入职工号:\n" + li_shown + ask_confirm +
               wang_shown + zhang_shown + menu + actions + queries + "输入职工号:\n" + wang_shown +
               ask_confirm + zhang_shown + menu + zhang_shown + menu,
     .file_after = three_texts},
    {.name = "DeletingTheOnlyRecordLeavesNothingToShow",
     .input = "1\n1\n" + li_typed + "n\n4\n1\n2\n李明\n1\n2\n0\n",
     .screen = menu + ask_batch + ask_fields + ask_go_on + "7" + menu + actions + queries +
               "输入职工姓名:\n" + li_shown + ask_confirm + menu + menu},
    {.name = "QueryChoiceThreeSearchesNothingAndChangesNothing",
     .input = three_typed + "4\n1\n3\n1\n2\n0\n",
     .screen = three_entered + actions + queries + ask_confirm + menu + all_three_shown + menu},
    {.name = "ConfirmationTwoChangesNothing",
     .input = three_typed + "4\n1\n1\n8\n2\n2\n0\n",
     .screen = three_entered + actions + queries + "输入职工号:\n" + zhang_shown + ask_confirm +
               menu + all_three_shown + menu},
    {.name = "UnreadableConfirmationCountsAsNo",
     .input = three_typed + "4\n1\n1\n8\nyes 1\n2\n0\n",
     .screen = three_entered + actions + queries + "输入职工号:\n" + zhang_shown + ask_confirm +
               menu + all_three_shown + menu},
    {.name = "NoMatchThenConfirmationChangesNothing",
     .input = three_typed + "4\n1\n1\n99\n1\n2\n0\n",
     .screen = three_entered + actions + queries + "输入职工号:\n" + not_found + ask_confirm +
               menu + all_three_shown + menu},
    {.name = "ActionThreeRunsTheDialogueAndChangesNothing",
     .input = three_typed + "4\n3\n1\n7\n1\n2\n0\n",
     .screen = three_entered + actions + queries + "输入职工号:\n" + li_shown + ask_confirm + menu +
               all_three_shown + menu},
    {.name = "ModifiedRecordIsFoundByItsNewValue",
     .input = three_typed + "4\n2\n2\n张三\n1\n2\n赵六\n6\n800.5\n9\n3\n3\n赵六\n3\n3\n张三\n0\n",
     .screen = three_entered + actions + queries + "输入职工姓名:\n" + zhang_shown + ask_confirm +
               field_menu + "请输入姓名：\n" + field_menu + "请输入工资：\n" + field_menu + menu +
               search_modes + "输入职工姓名:\n" +
               "职工号：8\n姓名: 赵六\n性别: 男\n年龄: 40\n学历: 本科\n工资: 800.500000\n"
               "地址: Road 1\n号码：-1\n" +
               menu + search_modes + "输入职工姓名:\n" + not_found + menu,
     .file_after = three_texts},
};

INSTANTIATE_TEST_SUITE_P(DeleteModify, StaffV2, testing::ValuesIn(del_mod_cases),
                         [](const auto& p) { return p.param.name; });

}  // namespace
