// The full edition's record entry, display and the record lines it appends to tarvik.txt.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "editions.h"
#include "harness.h"
#include "staff_v3_screens.h"

namespace {

using namespace v3;

// zhang (from the shared screens) is the record most cases enter; its line is the golden:
// 143 bytes in GBK, every column right-aligned to 16, 16, 10, 10, 30, 15, 30 and 15 bytes.
const std::string zhang_typed = zhang.typed;
// The three zhang strings are one record in three spellings: the answers typed, the block the
// display prints and the line appended to the file. A case that types zhang_typed can therefore
// expect zhang_shown and zhang_line without spelling the values again, and a change to one of the
// three has to be carried into the other two.
const std::string zhang_shown = zhang.shown;
// The padding is counted in GBK bytes, two to a Chinese character, and not in the characters seen
// here: 张三 takes 4 of its 16 bytes and so has 12 spaces before it, 北京东路 takes 8 of 30 and has 22.
// The columns add up to 142 bytes and the line end is the last one. Padding by eye or by UTF-8
// length would make the expected line wrong.
const std::string zhang_line =
    "            1001            张三        男        30                          本科    3000.000000                      北京东路       12345678\n";

// Negative numbers and a wage below one.
const std::string minus_typed = "-5\n李四\n女\n41\n硕士\n0.5\n上海路\n-7\n";
// The labels are not uniform and must match byte for byte: the staff number and the telephone
// number have a full-width colon with no space after it, the six others a plain colon and one
// space. The wage typed as 0.5 comes back with six decimals.
const std::string minus_shown =
    "职工号：-5\n"
    "姓名: 李四\n"
    "性别: 女\n"
    "年龄: 41\n"
    "学历: 硕士\n"
    "工资: 0.500000\n"
    "地址: 上海路\n"
    "号码：-7\n";
// The sign counts towards the column's width: -5 has 14 spaces before it in 16 bytes, and -7 has
// 13 in 15. The wage 0.500000 is 8 characters, so 7 spaces fill its 15.
const std::string minus_line =
    "              -5            李四        女        41                          硕士       0.500000                        上海路             -7\n";

// An empty fixture that only carries the parameter type. Each table below is attached to it by an
// INSTANTIATE_TEST_SUITE_P of its own, so a new group of cases needs a table and an instantiation
// but no new test body.
class StaffV3Entry : public testing::TestWithParam<transcript_case> {};

// A case is a whole program run: the full input is fixed beforehand, and the expected screen must
// hold each prompt in the order in which that input makes it appear. One answer more or less
// shifts the meaning of all the input after it.
TEST_P(StaffV3Entry, Transcript) { check_transcript(STAFF_V3, GetParam()); }

// The number expected after ask_end is the staff number of the first record held, not of the one
// just entered: when minus and then zhang are entered in two goes, both end with -5. It is 0 while
// no record is held. It appears only when entry ends, so an answer of e is followed directly by
// the next batch's prompts or, for a batch of zero, by ask_end again.
const transcript_case entry_cases[] = {
    {.name = "OneRecordIsHeldWrittenAndShown",
     .input = "1\n1\n" + zhang_typed + "o\n2\n0\n",
     .screen = menu + ask_batch + record_prompts + ask_end + "1001" + menu + zhang_shown + menu,
     .file_after = zhang_line},
    {.name = "NegativeNumbersAndSmallWage",
     .input = "1\n1\n" + minus_typed + "o\n0\n",
     .screen = menu + ask_batch + record_prompts + ask_end + "-5" + menu,
     .file_after = minus_line},
    {.name = "AnswerEGoesOnWithAnotherBatchOfTheSameSize",
     .input = "1\n1\n" + zhang_typed + "e\n" + minus_typed + "o\n2\n0\n",
     .screen = menu + ask_batch + record_prompts + ask_end + record_prompts + ask_end + "1001" +
               menu + zhang_shown + minus_shown + menu,
     .file_after = zhang_line + minus_line},
    {.name = "OnlyLowerCaseEGoesOn",
     .input = "1\n1\n" + zhang_typed + "E\n1\n1\n" + minus_typed + "\n\n2\n0\n",
     .screen = menu + ask_batch + record_prompts + ask_end + "1001" + menu + ask_batch +
               record_prompts + ask_end + "1001" + menu + zhang_shown + minus_shown + menu,
     .file_after = zhang_line + minus_line},
    {.name = "OnlyOneByteIsReadAfterTheContinuationPrompt",
     .input = "1\n1\n" + zhang_typed + "oops\n0\n",
     .screen = menu + ask_batch + record_prompts + ask_end + "1001" + menu + need_int + menu,
     .file_after = zhang_line},
    {.name = "TwoEntriesAddAfterTheRecordsHeld",
     .input = "1\n1\n" + minus_typed + "o\n1\n1\n" + zhang_typed + "o\n2\n0\n",
     .screen = menu + ask_batch + record_prompts + ask_end + "-5" + menu + ask_batch +
               record_prompts + ask_end + "-5" + menu + minus_shown + zhang_shown + menu,
     .file_after = minus_line + zhang_line},
    {.name = "BatchOfZeroStillOpensTheFileAndAsks",
     .input = "1\n0\ne\nx\n0\n",
     .screen = menu + ask_batch + ask_end + ask_end + "0" + menu,
     .file_after = ""},
    {.name = "NegativeBatchAsksForNoRecord",
     .input = "1\n-3\no\n2\n0\n",
     .screen = menu + ask_batch + ask_end + "0" + menu + menu,
     .file_after = ""},
    // The file's last line is left as it is, and the record starts a line of its own.
    {.name = "ExistingFileIsKeptAndAppendedTo",
     .input = "1\n1\n" + zhang_typed + "o\n0\n",
     .screen = menu + ask_batch + record_prompts + told_line_started + ask_end + "1001" + menu,
     .file_before = minus_line + "text of another form",
     .file_after = minus_line + "text of another form\n" + zhang_line},
    {.name = "NumberAndNameOnOneLine",
     .input = "1\n1\n1001 张三\n男\n30\n本科\n3000\n北京东路\n12345678\no\n0\n",
     .screen = menu + ask_batch + record_prompts + ask_end + "1001" + menu,
     .file_after = zhang_line},
    {.name = "ByteAfterEachNumberIsDropped",
     .input = "1\n1\n1001x张三\n男\n30y本科\n3000z北京东路\n12345678\no\n0\n",
     .screen = menu + ask_batch + record_prompts + ask_end + "1001" + menu,
     .file_after = zhang_line},
    {.name = "EmptyTextsAndSpacesAreStoredAsTyped",
     .input = "1\n1\n7\n\n \n0\n\n1e3\n 路 1 号 \n0\no\n2\n0\n",
     .screen =
         menu + ask_batch + record_prompts + ask_end + "7" + menu +
         "职工号：7\n姓名: \n性别:  \n年龄: 0\n学历: \n工资: 1000.000000\n地址:  路 1 号 \n号码：0\n" +
         menu,
     // The empty name and education leave their columns all spaces.
     .file_after = std::string(15, ' ') + "7" + std::string(16, ' ') + std::string(10, ' ') +
                   std::string(9, ' ') + "0" + std::string(30, ' ') + "    1000.000000" +
                   std::string(21, ' ') + " 路 1 号 " + std::string(14, ' ') + "0\n"},
    {.name = "LongestTextsAreHeldWhole",
     .input = "1\n1\n1\n欧阳东方明珠小a\n男a\n1\n" + std::string(29, 'e') + "\n1\n" +
              std::string(27, 'a') + "路\n1\no\n0\n",
     .screen = menu + ask_batch + record_prompts + ask_end + "1" + menu,
     .file_after = "               1 欧阳东方明珠小a       男a         1 " + std::string(29, 'e') +
                   "       1.000000 " + std::string(27, 'a') + "路              1\n"},
    {.name = "WideValuesPushTheLineRight",
     .input = "1\n1\n2147483647\n名\n男\n-2147483648\n学\n123456789\n址\n-2147483648\no\n0\n",
     .screen = menu + ask_batch + record_prompts + ask_end + "2147483647" + menu,
     .file_after =
         "      2147483647              名        男-2147483648                            学123456789.000000                            址    -2147483648\n"},
    {.name = "SixDecimalsRounded",
     .input = "1\n1\n1\na\nb\n1\nc\n1234.5678901\nd\n1\no\n0\n",
     .screen = menu + ask_batch + record_prompts + ask_end + "1" + menu,
     .file_after =
         "               1               a         b         1                             c    1234.567890                             d              1\n"},
};

// The lambda turns the case's name into the last part of the test's name. GoogleTest takes only
// letters, digits and underscores there and wants the names within one instantiation to be unique,
// so a new case must follow both rules.
INSTANTIATE_TEST_SUITE_P(Entry, StaffV3Entry, testing::ValuesIn(entry_cases),
                         [](const auto& p) { return p.param.name; });

// Records whose every value is as wide as its field allows: the widest integers, the longest
// texts and wages of every length up to the largest double's 316 characters, as many as make
// the display's screen several times the console's buffer of 64 KiB, so that blocks fall
// across its every end. The display and the record lines show each value whole, as printf
// spells it.
transcript_case widest_values_case() {
  // More than the 310 different exponents the wage formula below yields, so each power of ten from
  // 1e-6 to 1e303 occurs at least once, even though the last record's wage is replaced by
  // -DBL_MAX.
  constexpr int records = 400;
  // The loop grows three texts side by side: what is typed, what the display must print and what
  // the file must hold. All records go into one batch, so the continuation question comes once,
  // after the last of them.
  std::string input = "1\n" + std::to_string(records) + "\n", shown, lines;
  for (int k = 0; k < records; ++k) {
    // Even k counts down from the largest integer and odd k up from the smallest. INT32_MIN itself
    // is never reached, because the first odd k is 1 and gives -2147483647; that matters for the
    // negation that makes the telephone number below.
    const int number = k % 2 ? INT32_MIN + k : INT32_MAX - k;
    const auto u = static_cast<std::size_t>(k);
    // The lengths run from the field's limit down to 1 and start over: 15, 14 and so on for the
    // name, 3, 2, 1 for the sex, 29 down to 1 for the education. No text is empty. All are ASCII,
    // one byte to a character, so the byte widths printf pads to below do not depend on the
    // encoding.
    const std::string name(15 - u % 15, 'n'), sex(3 - u % 3, 's'), education(29 - u % 29, 'e');
    // Addresses stay between 29 and 23 bytes, which keeps the records long while their lengths
    // still vary.
    const std::string address(29 - u % 7, 'a');
    // INT32_MIN takes 11 characters and so overflows the age's column of 10 in two records out of
    // three. Negating the number cannot overflow, since its lowest value is INT32_MIN + 1.
    const int age = k % 3 ? INT32_MIN : INT32_MAX, phone = -number;
    // From 1e-6 to beyond 1e300, negative now and then, and the largest double itself.
    const double wage =
        k == records - 1 ? -DBL_MAX : std::pow(10.0, (k * 7) % 310 - 6) * (k % 4 ? 1.5 : -2);
    // Seventeen significant digits are enough for a double to be read back as exactly the same
    // value, so the program's wage and the one formatted here agree to the last digit. The text
    // has at most 24 characters, far below the 200 that a typed wage may have.
    char typed_wage[64];
    std::snprintf(typed_wage, sizeof typed_wage, "%.17g", wage);
    // The fields must be in the order in which the program asks for them. The line end after a
    // number is the one byte dropped after it, so the text that follows starts clean.
    input += std::to_string(number) + "\n" + name + "\n" + sex + "\n" + std::to_string(age) + "\n" +
             education + "\n" + typed_wage + "\n" + address + "\n" + std::to_string(phone) + "\n";
    // One buffer serves both the display block and the file line. Either stays well below 1024
    // bytes even with a 317-character wage; snprintf would cut a longer one short without a word,
    // and the expected text would then be wrong.
    std::vector<char> buf(1024);
    std::snprintf(
        buf.data(), buf.size(),
        "职工号：%d\n姓名: %s\n性别: %s\n年龄: %d\n学历: %s\n工资: %f\n地址: %s\n号码：%d\n",
        number, name.c_str(), sex.c_str(), age, education.c_str(), wage, address.c_str(), phone);
    shown += buf.data();
    // The widths are minimums: a value wider than its column is written whole and pushes the rest
    // of the line to the right, so these lines differ in length.
    std::snprintf(buf.data(), buf.size(), "%16d%16s%10s%10d%30s%15f%30s%15d\n", number,
                  name.c_str(), sex.c_str(), age, education.c_str(), wage, address.c_str(), phone);
    lines += buf.data();
  }
  // The o ends entry, 2 displays the records and 0 leaves. The number expected at the end of entry
  // is that of record 0, which is INT32_MAX - 0.
  return {.name = "WidestValuesAreShownWhole",
          .input = input + "o\n2\n0\n",
          .screen = enter_screen(records, std::to_string(INT32_MAX)) + menu + shown + menu,
          .file_after = lines};
}

const transcript_case display_cases[] = {widest_values_case()};

INSTANTIATE_TEST_SUITE_P(Display, StaffV3Entry, testing::ValuesIn(display_cases),
                         [](const auto& p) { return p.param.name; });

// Bad answers are refused with a message and asked for again; nothing of them is stored.
const transcript_case bad_input_cases[] = {
    {.name = "MenuChoiceNotANumber",
     .input = "abc\n-\n0\n",
     .screen = menu + need_int + menu + need_int + menu},
    {.name = "MenuChoiceOutOfRange",
     .input = "99999999999\n0\n",
     .screen = menu + int_range + menu},
    {.name = "BatchSizeNotANumber",
     .input = "1\nx\n0\no\n0\n",
     .screen = menu + ask_batch + need_int + ask_batch + ask_end + "0" + menu},
    {.name = "StaffNumberAndPhoneRefused",
     .input =
         "1\n1\nabc 1\n1001\n张三\n男\n30\n本科\n3000\n北京东路\n12345678901\n12345678\no\n0\n",
     .screen = menu + ask_batch + ask_number + need_int + record_prompts + phone_range +
               ask_phone + ask_end + "1001" + menu,
     .file_after = zhang_line},
    {.name = "WageRefused",
     .input = "1\n1\n1001\n张三\n男\n30\n本科\nlots\n1e999\n3000\n北京东路\n12345678\no\n0\n",
     .screen = menu + ask_batch + ask_number + ask_name + ask_sex + ask_age + ask_education +
               ask_wage + need_number + ask_wage + number_range + ask_wage + ask_address +
               ask_phone + ask_end + "1001" + menu,
     .file_after = zhang_line},
    // Its value would fit, but no wage is written with more than 200 characters.
    {.name = "WageLongerThanTwoHundredCharactersRefused",
     .input = "1\n1\n1001\n张三\n男\n30\n本科\n" + std::string(249, '0') + "1\n2." +
              std::string(250, '0') + "\n3000\n北京东路\n12345678\no\n0\n",
     .screen = menu + ask_batch + ask_number + ask_name + ask_sex + ask_age + ask_education +
               ask_wage + number_too_long + ask_wage + number_too_long + ask_wage + ask_address +
               ask_phone + ask_end + "1001" + menu,
     .file_after = zhang_line},
    {.name = "WageOfTwoHundredCharactersTaken",
     .input = "1\n1\n1001\n张三\n男\n30\n本科\n" + std::string(196, '0') +
              "3000\n北京东路\n12345678\no\n0\n",
     .screen = menu + ask_batch + record_prompts + ask_end + "1001" + menu,
     .file_after = zhang_line},
    {.name = "OverlongTextsRefused",
     .input =
         "1\n1\n1001\n欧阳东方明珠小姐\n张三\n男女\n男\n30\n本科\n3000\n北京东路\n12345678\no\n0\n",
     .screen = menu + ask_batch + ask_number + ask_name + too_long_15 + ask_name + ask_sex +
               too_long_3 + ask_sex + ask_age + ask_education + ask_wage + ask_address + ask_phone +
               ask_end + "1001" + menu,
     .file_after = zhang_line},
};

// A refusal discards the whole line: after "abc 1" the 1 is not taken as the staff number, and the
// next line, 1001, is. The wage limit is tried from both sides: 249 zeros and a 1 make 250
// characters and are refused, while 196 zeros before 3000 make exactly 200 and are taken as 3000.
INSTANTIATE_TEST_SUITE_P(BadInput, StaffV3Entry, testing::ValuesIn(bad_input_cases),
                         [](const auto& p) { return p.param.name; });

// Every line end of the answers typed as CR LF, as an answer file made on Windows has them.
std::string crlf(std::string_view lf) {
  std::string s;
  for (const char c : lf) {
    // The CR goes in front of each LF and nothing else changes, so the argument must have plain LF
    // line ends; a CR LF already in it would become CR CR LF. Text without a final LF gets no
    // final CR either, which CrLastInTheInput relies on when it adds its own.
    if (c == '\n') s += '\r';
    s += c;
  }
  return s;
}

// CR LF is one line end: texts keep no CR, and one CR LF is the byte dropped after a number,
// so a text at its field's limit still fits. A CR before anything but LF is a byte as typed.
const transcript_case crlf_cases[] = {
    {.name = "WholeRecordWithCrLf",
     .input = crlf("1\n1\n" + zhang_typed + "e\n" + minus_typed + "o\n2\n0\n"),
     .screen = menu + ask_batch + record_prompts + ask_end + record_prompts + ask_end + "1001" +
               menu + zhang_shown + minus_shown + menu,
     .file_after = zhang_line + minus_line},
    {.name = "LongestTextsWithCrLf",
     .input = crlf("1\n1\n1\n欧阳东方明珠小a\n男a\n1\n" + std::string(29, 'e') + "\n1\n" +
                   std::string(27, 'a') + "路\n1\no\n0\n"),
     .screen = menu + ask_batch + record_prompts + ask_end + "1" + menu,
     .file_after = "               1 欧阳东方明珠小a       男a         1 " + std::string(29, 'e') +
                   "       1.000000 " + std::string(27, 'a') + "路              1\n"},
    {.name = "OverlongTextsWithCrLf",
     .input = crlf("1\n1\n1001\n欧阳东方明珠小姐\n张三\n男女\n男\n30\n本科\n3000\n北京东路\n"
                   "12345678\no\n0\n"),
     .screen = menu + ask_batch + ask_number + ask_name + too_long_15 + ask_name + ask_sex +
               too_long_3 + ask_sex + ask_age + ask_education + ask_wage + ask_address + ask_phone +
               ask_end + "1001" + menu,
     .file_after = zhang_line},
    {.name = "RefusedNumbersWithCrLf",
     .input = crlf("1\n1\nabc 1\n1001\n张三\n男\n30\n本科\nlots\n3000\n北京东路\n12345678901\n"
                   "12345678\n\n0\n"),
     .screen = menu + ask_batch + ask_number + need_int + ask_number + ask_name + ask_sex +
               ask_age + ask_education + ask_wage + need_number + ask_wage + ask_address +
               ask_phone + phone_range + ask_phone + ask_end + "1001" + menu,
     .file_after = zhang_line},
    {.name = "NumberAndNameOnOneLineWithCrLf",
     .input = crlf("1\n1\n1001 张三\n男\n30\n本科\n3000\n北京东路\n12345678\no\n0\n"),
     .screen = menu + ask_batch + record_prompts + ask_end + "1001" + menu,
     .file_after = zhang_line},
    {.name = "LoneCrAfterANumberIsTheByteDropped",
     .input = "1\n1\n1001\r张三\n男\n30\r本科\n3000\r北京东路\n12345678\no\n0\n",
     .screen = menu + ask_batch + record_prompts + ask_end + "1001" + menu,
     .file_after = zhang_line},
    {.name = "CrLastInTheInput",
     .input = crlf("1\n1\n" + zhang_typed + "o\n0") + "\r",
     .screen = menu + ask_batch + record_prompts + ask_end + "1001" + menu,
     .file_after = zhang_line},
};

// The expected screens and files are those of plain LF input; a CR that slipped into a text would
// show up in both. The 15-byte name followed by CR LF is taken, so the CR is not counted against
// the limit. In RefusedNumbersWithCrLf the empty line after the telephone number is the
// continuation answer and ends entry as o does.
INSTANTIATE_TEST_SUITE_P(CrLf, StaffV3Entry, testing::ValuesIn(crlf_cases),
                         [](const auto& p) { return p.param.name; });

// End of input ends the program with status 0 wherever it comes; a record counts only once its
// telephone number is read.
const transcript_case end_of_input_cases[] = {
    {.name = "AtTheBatchSize",
     .input = "1\n",
     .screen = menu + ask_batch,
     .file_absent_after = true},
    {.name = "MidRecordWritesNothing",
     .input = "1\n1\n1001\n张三\n",
     .screen = menu + ask_batch + ask_number + ask_name + ask_sex,
     .file_after = ""},
    {.name = "MidSecondRecordKeepsTheFirst",
     .input = "1\n2\n" + zhang_typed + "-5\n李四\n女\n41",
     .screen = menu + ask_batch + record_prompts + ask_number + ask_name + ask_sex + ask_age,
     .file_after = zhang_line},
    {.name = "AtTheContinuation",
     .input = "1\n1\n" + zhang_typed,
     .screen = menu + ask_batch + record_prompts + ask_end,
     .file_after = zhang_line},
    {.name = "PhoneWithoutLineEnd",
     .input = "1\n1\n1001\n张三\n男\n30\n本科\n3000\n北京东路\n12345678",
     .screen = menu + ask_batch + record_prompts + ask_end,
     .file_after = zhang_line},
};

// The file's state shows when it is opened: after the batch size is read and before the first
// record is complete. Input ending at the batch size leaves no file, while input ending inside the
// first record leaves an empty one. A telephone number cut off by the end of input, with no line
// end, still completes its record, but no staff number follows ask_end because no answer was read.
INSTANTIATE_TEST_SUITE_P(EndOfInput, StaffV3Entry, testing::ValuesIn(end_of_input_cases),
                         [](const auto& p) { return p.param.name; });

}  // namespace
