// The first edition: batches in memory only, display of the last batch, the search prompt
// and the ignored delete-or-modify choice. It never touches a data file.
#include <gtest/gtest.h>

#include <string>

#include "complaints.h"
#include "harness.h"
#include "staff_v1_screens.h"

namespace {

using namespace v1;

// Records as typed, one field a line. Display shows each back as exactly these eight bare
// lines: empty texts as empty lines, negative numbers with their sign.
const std::string zhang = "1001\n张三\n男\n30\n本科\n5000\n北京 海淀区\n13800\n";
const std::string li = "-1002\n李四\n女\n-4\n\n-1\n\n-7\n";
const std::string wang = "1003\n王五\n男\n41\n硕士\n7000\n上海\n555\n";

class StaffV1 : public testing::TestWithParam<transcript_case> {};

// This edition has no data file: no dialogue may leave one behind.
TEST_P(StaffV1, Transcript) {
  transcript_case c = GetParam();
  c.file_absent_after = true;
  check_transcript(STAFF_V1, c);
}

const transcript_case menu_cases[] = {
    {.name = "ZeroEndsAtOnce", .input = "0\n", .screen = menu},
    {.name = "OtherChoicesBringTheMenuBack", .input = "5\n-1\n0\n", .screen = menu + menu + menu},
    {.name = "DisplayBeforeAnyEntryPrintsNothing", .input = "2\n0\n", .screen = menu + menu},
    {.name = "EndOfInputAtTheMenuEndsCleanly", .input = "", .screen = menu},
    {.name = "EndOfInputWithoutLineEnd", .input = "2", .screen = menu + menu},
    {.name = "BadChoiceIsToldAndAskedAgain",
     .input = "x1\n2147483648\n0\n",
     .screen = menu + need_int + menu + int_range + menu},
};

INSTANTIATE_TEST_SUITE_P(Menu, StaffV1, testing::ValuesIn(menu_cases),
                         [](const auto& p) { return p.param.name; });

const transcript_case entry_cases[] = {
    {.name = "BatchIsShownBack",
     .input = "1\n2\n" + zhang + li + "2\n0\n",
     .screen = menu + batch_size + record_questions + record_questions + menu + zhang + li + menu},
    {.name = "BatchOfZeroAsksNothing",
     .input = "1\n0\n2\n0\n",
     .screen = menu + batch_size + menu + menu},
    {.name = "NegativeBatchAsksNothing",
     .input = "1\n-3\n2\n0\n",
     .screen = menu + batch_size + menu + menu},
    {.name = "DisplayShowsOnlyTheLastBatch",
     .input = "1\n3\n" + zhang + li + wang + "1\n2\n" + wang + zhang + "2\n0\n",
     .screen = menu + batch_size + record_questions + record_questions + record_questions + menu +
               batch_size + record_questions + record_questions + menu + wang + zhang + menu},
    {.name = "EmptyBatchAfterABatchShowsNothing",
     .input = "1\n1\n" + zhang + "1\n0\n2\n0\n",
     .screen = menu + batch_size + record_questions + menu + batch_size + menu + menu},
    // The space is the byte dropped after the number, so the name is the empty rest of that
    // line and the next line typed is the sex.
    {.name = "SpaceAfterNumberLeavesNameEmpty",
     .input = "1\n1\n1001 \n男\n30\n本科\n5000\n北京\n1\n2\n0\n",
     .screen = menu + batch_size + record_questions + menu +
               "1001\n\n男\n30\n本科\n5000\n北京\n1\n" + menu},
    // Only one byte goes after a number: the rest of its line is the next text.
    {.name = "TextRightAfterANumberIsTheNextField",
     .input = "1\n1\n1001x张三\n男\n30 本科\n5000.5\n1\n2\n0\n",
     .screen = menu + batch_size + record_questions + menu +
               "1001\n张三\n男\n30\n本科\n5000\n5\n1\n" + menu},
    {.name = "FieldsAtTheirByteLimits",
     .input = "1\n1\n1\n张三李四王五赵x\nabc\n2\n" + std::string(31, 'e') + "\n3\n" +
              std::string(15, 'a') + "地址地址地址地址\n4\n2\n0\n",
     .screen = menu + batch_size + record_questions + menu + "1\n张三李四王五赵x\nabc\n2\n" +
               std::string(31, 'e') + "\n3\n" + std::string(15, 'a') + "地址地址地址地址\n4\n" +
               menu},
    {.name = "BatchAboveTheRegisterIsRefused",
     .input = "1\n1\n" + zhang + "1\n9001\n2\n0\n",
     .screen = menu + batch_size + record_questions + menu + batch_size + batch_too_big + menu +
               zhang + menu},
    {.name = "HugeBatchIsRefused",
     .input = "1\n2147483647\n2\n0\n",
     .screen = menu + batch_size + batch_too_big + menu + menu},
};

INSTANTIATE_TEST_SUITE_P(Entry, StaffV1, testing::ValuesIn(entry_cases),
                         [](const auto& p) { return p.param.name; });

const transcript_case bad_input_cases[] = {
    {.name = "BadBatchSizeIsAskedAgain",
     .input = "1\nzwei\n0\n2\n0\n",
     .screen = menu + batch_size + need_int + batch_size + menu + menu},
    {.name = "BadAgeIsAskedAgain",
     .input = "1\n1\n1001\n张三\n男\n三十\n99999999999\n30\n本科\n5000\n北京\n1\n2\n0\n",
     .screen = menu + batch_size + ask_number + ask_name + ask_sex + ask_age + need_int + ask_age +
               int_range + ask_age + ask_education + ask_wage + ask_address + ask_phone + menu +
               "1001\n张三\n男\n30\n本科\n5000\n北京\n1\n" + menu},
    {.name = "OverlongNameIsRefused",
     .input = "1\n1\n1001\n" + std::string(16, 'a') +
              "\n张三李四王五赵六\n张三\n男\n30\n本科\n5000\n北京\n1\n2\n0\n",
     .screen = menu + batch_size + ask_number + ask_name + too_long_15 + ask_name + too_long_15 +
               ask_name + ask_sex + ask_age + ask_education + ask_wage + ask_address + ask_phone +
               menu + "1001\n张三\n男\n30\n本科\n5000\n北京\n1\n" + menu},
    {.name = "OverlongEducationIsRefused",
     .input = "1\n1\n1001\n张三\n男\n30\n" + std::string(32, 'e') + "\n本科\n5000\n北京\n1\n2\n0\n",
     .screen = menu + batch_size + ask_number + ask_name + ask_sex + ask_age + ask_education +
               too_long_31 + ask_education + ask_wage + ask_address + ask_phone + menu +
               "1001\n张三\n男\n30\n本科\n5000\n北京\n1\n" + menu},
    {.name = "EndOfInputMidRecord",
     .input = "1\n2\n1001\n张三\n",
     .screen = menu + batch_size + ask_number + ask_name + ask_sex},
    {.name = "EndOfInputRightAfterANumber",
     .input = "1\n1\n1001",
     .screen = menu + batch_size + ask_number},
    {.name = "EndOfInputAtANumberPrompt",
     .input = "1\n1\n1001\n张三\n男\n",
     .screen = menu + batch_size + ask_number + ask_name + ask_sex + ask_age},
};

INSTANTIATE_TEST_SUITE_P(BadInput, StaffV1, testing::ValuesIn(bad_input_cases),
                         [](const auto& p) { return p.param.name; });

const transcript_case search_and_action_cases[] = {
    // Mode 1 reads nothing after its prompt: the next number typed is a menu choice.
    {.name = "SearchModeOneOnlyAsksForEducation",
     .input = "3\n1\n3\n0\n0\n",
     .screen = menu + search_modes + "输入职工学历:\n" + menu + search_modes + menu},
    {.name = "OtherSearchModesPrintNothing",
     .input = "3\n2\n3\n3\n3\n5\n0\n",
     .screen = menu + search_modes + menu + search_modes + menu + search_modes + menu},
    {.name = "BadSearchModeIsAskedAgain",
     .input = "3\nx\n2\n0\n",
     .screen = menu + search_modes + need_int + search_modes + menu},
    // The number after choice 4 is read and ignored, so the 0 typed there ends nothing.
    {.name = "OptionFourReadsOneNumberAndIgnoresIt",
     .input = "4\n0\n4\n2\n0\n",
     .screen = menu + actions + menu + actions + menu},
    {.name = "EndOfInputAfterOptionFour", .input = "4\n", .screen = menu + actions},
};

INSTANTIATE_TEST_SUITE_P(SearchAndAction, StaffV1, testing::ValuesIn(search_and_action_cases),
                         [](const auto& p) { return p.param.name; });

// The largest batch the register holds: every slot filled, and display reaches the last.
TEST(StaffV1Register, BatchOfNineThousandFillsEverySlot) {
  std::string input = "1\n9000\n";
  std::string shown;
  for (int i = 1; i <= 9000; ++i) {
    const std::string n = std::to_string(i);
    const std::string record = n + "\nn" + n + "\nm\n" + n + "\ne\n" + n + "\na\n" + n + "\n";
    input += record;
    shown += record;
  }
  input += "2\n0\n";
  std::string questions;
  for (int i = 0; i < 9000; ++i) questions += record_questions;
  const run_result r = run(STAFF_V1, gbk(input));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.errors, "");
  EXPECT_FALSE(r.file.has_value());
  EXPECT_TRUE(r.screen == gbk(menu + batch_size + questions + menu + shown + menu))
      << "screen differs";
}

}  // namespace
