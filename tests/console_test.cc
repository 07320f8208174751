// The console reader: each case states the value read and what is still pending after it.
#include "console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/mman.h>
#include <unistd.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "terminal.h"

namespace {

// A console reading the given bytes from a memory file and writing into another.
class fixture {
 public:
  explicit fixture(std::string_view input)
      : in_(memfd_create("in", 0)), out_(memfd_create("out", 0)), con_(in_, out_) {
    EXPECT_EQ(write(in_, input.data(), input.size()), static_cast<ssize_t>(input.size()));
    lseek(in_, 0, SEEK_SET);
  }
  ~fixture() {
    close(in_);
    close(out_);
  }
  io::console& con() { return con_; }

  // Everything not read yet.
  std::string pending() {
    std::string rest;
    try {
      for (;;) rest += con_.read_char();
    } catch (const io::end_of_input&) {
    }
    return rest;
  }
  std::string screen() {
    con_.flush();
    std::string s(static_cast<std::size_t>(lseek(out_, 0, SEEK_END)), '\0');
    EXPECT_EQ(pread(out_, s.data(), s.size(), 0), static_cast<ssize_t>(s.size()));
    return s;
  }

 private:
  int in_, out_;
  io::console con_;
};

struct int_case {
  const char* name;
  std::string input;
  io::read_status status;
  std::int32_t value;  // when ok
  std::string pending;
};

void PrintTo(const int_case& c, std::ostream* os) { *os << c.name; }

const int_case int_cases[] = {
    {"Plain", "42\n", io::read_status::ok, 42, "\n"},
    {"SkipsWhiteSpaceAndLineEnds", " \n\t\r\n-17 x", io::read_status::ok, -17, " x"},
    {"PlusSign", "+7\n", io::read_status::ok, 7, "\n"},
    {"LeadingZeros", "007", io::read_status::ok, 7, ""},
    {"TextAfterNumberStaysPending", "1001 张三\n", io::read_status::ok, 1001, " 张三\n"},
    {"Largest", "2147483647\n", io::read_status::ok, 2147483647, "\n"},
    {"Smallest", "-2147483648\n", io::read_status::ok, INT32_MIN, "\n"},
    {"OneAboveLargest", "2147483648\n", io::read_status::out_of_range, 0, "\n"},
    {"OneBelowSmallest", "-2147483649 z\n", io::read_status::out_of_range, 0, " z\n"},
    {"TwoHundredDigits", std::string(200, '9') + "\n", io::read_status::out_of_range, 0, "\n"},
    {"ManyLeadingZeros", std::string(200, '0') + "12\n", io::read_status::ok, 12, "\n"},
    {"SignAlone", "-\n", io::read_status::not_a_number, 0, "\n"},
    {"SignThenSpace", "+ 5\n", io::read_status::not_a_number, 0, " 5\n"},
    {"Letters", "abc\n", io::read_status::not_a_number, 0, "abc\n"},
    {"PointIsNotInteger", ".5\n", io::read_status::not_a_number, 0, ".5\n"},
};

class ReadInt : public testing::TestWithParam<int_case> {};

TEST_P(ReadInt, ValueAndPending) {
  const int_case& c = GetParam();
  fixture f(c.input);
  std::int32_t value = -1;
  EXPECT_EQ(f.con().read_int(value), c.status);
  if (c.status == io::read_status::ok) {
    EXPECT_EQ(value, c.value);
  }
  EXPECT_EQ(f.pending(), c.pending);
}

INSTANTIATE_TEST_SUITE_P(Console, ReadInt, testing::ValuesIn(int_cases),
                         [](const auto& p) { return std::string(p.param.name); });

struct wage_case {
  const char* name;
  std::string input;
  io::read_status status;
  double value;
  std::string pending;
};

void PrintTo(const wage_case& c, std::ostream* os) { *os << c.name; }

const wage_case wage_cases[] = {
    {"Whole", "3000\n", io::read_status::ok, 3000, "\n"},
    {"Fraction", "1234.5678901x", io::read_status::ok, 1234.5678901, "x"},
    {"Negative", "-0.5\n", io::read_status::ok, -0.5, "\n"},
    {"PlusSign", "+2.5\n", io::read_status::ok, 2.5, "\n"},
    {"NoIntegerPart", ".5\n", io::read_status::ok, 0.5, "\n"},
    {"NoFraction", "5.\n", io::read_status::ok, 5, "\n"},
    {"NegativeZero", "-0.0\n", io::read_status::ok, -0.0, "\n"},
    {"FifteenDigits", "123456789.012345\n", io::read_status::ok, 123456789.012345, "\n"},
    {"FifteenDecimals", "0.00000000000001\n", io::read_status::ok, 1e-14, "\n"},
    {"SixteenDigits", "1234567890.123456\n", io::read_status::ok, 1234567890.123456, "\n"},
    {"SixteenWithLeadingZeros", "0000000000000012.5\n", io::read_status::ok, 12.5, "\n"},
    {"Exponent", "1e3\n", io::read_status::ok, 1000, "\n"},
    {"SignedExponent", "25E-1 \n", io::read_status::ok, 2.5, " \n"},
    {"ExponentWithoutDigits", "1ex\n", io::read_status::not_a_number, 0, "x\n"},
    {"PointAlone", ".x\n", io::read_status::not_a_number, 0, "x\n"},
    {"SignAlone", "-\n", io::read_status::not_a_number, 0, "\n"},
    {"Letters", "abc\n", io::read_status::not_a_number, 0, "abc\n"},
    {"InfinityIsNoWage", "inf\n", io::read_status::not_a_number, 0, "inf\n"},
    {"NanIsNoWage", "nan\n", io::read_status::not_a_number, 0, "nan\n"},
    {"TooLarge", "1e999\n", io::read_status::out_of_range, 0, "\n"},
    {"TooSmall", "1e-999\n", io::read_status::out_of_range, 0, "\n"},
    {"OverlongNumeral", std::string(300, '1') + "\n", io::read_status::too_long, 0, "\n"},
};

class ReadWage : public testing::TestWithParam<wage_case> {};

TEST_P(ReadWage, ValueAndPending) {
  const wage_case& c = GetParam();
  fixture f(c.input);
  double value = -1;
  EXPECT_EQ(f.con().read_wage(value), c.status);
  if (c.status == io::read_status::ok) {
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(std::signbit(value), std::signbit(c.value));
  }
  EXPECT_EQ(f.pending(), c.pending);
}

INSTANTIATE_TEST_SUITE_P(Console, ReadWage, testing::ValuesIn(wage_cases),
                         [](const auto& p) { return std::string(p.param.name); });

// Typed at a terminal (console::read_as_typed): the number alone on its line, spaces around
// it, full-width forms read as ASCII; anything else after it is not_alone. Either way the
// line is taken up to its line end, which stays pending, and what was typed is kept for the
// complaint.
struct typed_case {
  const char* name;
  std::string input;  // UTF-8, sent as GBK
  bool wage;          // read_wage rather than read_int
  io::read_status status;
  double value;         // when ok
  std::string typed;    // typed_line(), UTF-8
  std::string pending;  // UTF-8
  bool cut = false;     // typed_line_cut(): only the line's start is kept
};

void PrintTo(const typed_case& c, std::ostream* os) { *os << c.name; }

const typed_case typed_cases[] = {
    {"Alone", "35\n", false, io::read_status::ok, 35, "35", "\n"},
    {"SpacesAround", "  35 \t \n", false, io::read_status::ok, 35, "35   ", "\n"},
    {"AfterEmptyLines", "\n\n35\nnext\n", false, io::read_status::ok, 35, "35", "\nnext\n"},
    {"CrLfTakesOnlyItsLf", "35\r\nnext", false, io::read_status::ok, 35, "35", "\nnext"},
    {"FullWidthDigits", "３５\n", false, io::read_status::ok, 35, "３５", "\n"},
    {"FullWidthSignAndSpaces", "　－１２　\n", false, io::read_status::ok, -12, "　－１２　", "\n"},
    {"FullWidthPlus", "＋７\n", false, io::read_status::ok, 7, "＋７", "\n"},
    {"AgeWithSui", "35岁\n", false, io::read_status::not_alone, 0, "35岁", "\n"},
    {"NumberAndName", "1001张三\nnext\n", false, io::read_status::not_alone, 0, "1001张三",
     "\nnext\n"},
    {"NumberSpaceName", "1001 张三\n", false, io::read_status::not_alone, 0, "1001 张三", "\n"},
    {"AreaCodeAndDash", "010-62345678\n", false, io::read_status::not_alone, 0, "010-62345678",
     "\n"},
    {"DashInTheMiddle", "5888-1234\n", false, io::read_status::not_alone, 0, "5888-1234", "\n"},
    {"SpacesInside", "138 1234 5678\n", false, io::read_status::not_alone, 0, "138 1234 5678",
     "\n"},
    {"MobileIsOutOfRange", "13812345678\n", false, io::read_status::out_of_range, 0, "13812345678",
     "\n"},
    {"NoNumber", "abc\n", false, io::read_status::not_a_number, 0, "abc", "\n"},
    {"FullWidthSpaceAlone", "　\n", false, io::read_status::not_a_number, 0, "　", "\n"},
    {"OtherFullWidthCharacterIsNoDigit", "３Ａ\n", false, io::read_status::not_alone, 0, "３Ａ",
     "\n"},
    {"WageWithPoint", "2500.5\n", true, io::read_status::ok, 2500.5, "2500.5", "\n"},
    {"WageWithFullWidthPoint", "２５００．５\n", true, io::read_status::ok, 2500.5, "２５００．５",
     "\n"},
    {"WageWithYuan", "3000元\n", true, io::read_status::not_alone, 0, "3000元", "\n"},
    {"WagePointIsNoInteger", "2500.5\n", false, io::read_status::not_alone, 0, "2500.5", "\n"},
    {"WageOverlong", std::string(300, '1') + "\n", true, io::read_status::too_long, 0,
     std::string(48, '1'), "\n", true},
    {"ControlBytesShownAsQuestionMarks", "1\x1b[A\n", false, io::read_status::not_alone, 0, "1?[A",
     "\n"},
    {"LastLineWithoutLineEnd", "35岁", false, io::read_status::not_alone, 0, "35岁", ""},
};

class ReadTyped : public testing::TestWithParam<typed_case> {};

TEST_P(ReadTyped, ValueAndPending) {
  const typed_case& c = GetParam();
  fixture f(gbk(c.input));
  f.con().read_as_typed();
  std::int32_t number = -1;
  double wage = -1;
  const io::read_status status = c.wage ? f.con().read_wage(wage) : f.con().read_int(number);
  EXPECT_EQ(status, c.status);
  if (c.status == io::read_status::ok) {
    EXPECT_EQ(c.wage ? wage : number, c.value);
  } else {
    EXPECT_EQ(c.wage ? wage : number, -1) << "a value stored from a refused line";
  }
  EXPECT_EQ(readable(std::string(f.con().typed_line())), c.typed);
  EXPECT_EQ(f.con().typed_line_cut(), c.cut);
  EXPECT_EQ(readable(f.pending()), c.pending);
}

INSTANTIATE_TEST_SUITE_P(Console, ReadTyped, testing::ValuesIn(typed_cases),
                         [](const auto& p) { return std::string(p.param.name); });

// A GBK lead byte without its trail would take the closing quote of the complaint for its
// trail: it is quoted as a question mark.
TEST(Console, ATypedLeadByteAloneIsQuotedAsAQuestionMark) {
  fixture f("35\xB0\n");
  f.con().read_as_typed();
  std::int32_t value = -1;
  EXPECT_EQ(f.con().read_int(value), io::read_status::not_alone);
  EXPECT_EQ(f.con().typed_line(), "35?");
  EXPECT_EQ(f.pending(), "\n");
}

// A line longer than any numeral is consumed whole all the same, and its start is what the
// complaint quotes.
TEST(Console, ATypedLineOfAnyLengthIsTakenWhole) {
  fixture f("7" + std::string(100000, ' ') + "x\nnext");
  f.con().read_as_typed();
  std::int32_t value = -1;
  EXPECT_EQ(f.con().read_int(value), io::read_status::not_alone);
  EXPECT_EQ(value, -1);
  EXPECT_TRUE(f.con().typed_line_cut());
  EXPECT_EQ(f.con().typed_line().size(), io::console::typed_line_kept);
  EXPECT_EQ(f.pending(), "\nnext");
}

struct line_case {
  const char* name;
  std::string input;
  io::read_status status;
  std::string text;  // what the field holds when ok
  std::string pending;
};

void PrintTo(const line_case& c, std::ostream* os) { *os << c.name; }

// A field of capacity 4: three bytes of text and the terminating zero.
const line_case line_cases[] = {
    {"Fits", "abc\nrest", io::read_status::ok, "abc", "rest"},
    {"Empty", "\nrest", io::read_status::ok, "", "rest"},
    {"SpacesKept", " a \n", io::read_status::ok, " a ", ""},
    {"OneChineseCharacterAndOneByte", gbk("男a\n"), io::read_status::ok, gbk("男a"), ""},
    {"CrLfIsOneLineEnd", "ab\r\nrest", io::read_status::ok, "ab", "rest"},
    {"EmptyLineWithCrLf", "\r\nrest", io::read_status::ok, "", "rest"},
    {"CrLfTakesNoRoom", "abc\r\nrest", io::read_status::ok, "abc", "rest"},
    {"OneByteTooLongWithCrLf", "abcd\r\nrest", io::read_status::too_long, "", "rest"},
    {"LoneCrIsText", "a\rb\nrest", io::read_status::ok, "a\rb", "rest"},
    {"OnlyTheCrBeforeTheLfIsTheLineEnds", "a\r\r\n", io::read_status::ok, "a\r", ""},
    {"CrThenLfCrIsALineEndThenText", "a\n\rb", io::read_status::ok, "a", "\rb"},
    {"CrAtEndOfInputIsText", "ab\r", io::read_status::ok, "ab\r", ""},
    {"CrAtEndOfInputTakesRoom", "abc\r", io::read_status::too_long, "", ""},
    {"LastLineWithoutLineEnd", "ab", io::read_status::ok, "ab", ""},
    {"OneByteTooLong", "abcd\nrest", io::read_status::too_long, "", "rest"},
    {"HundredThousandBytes", std::string(100000, 'x') + "\nrest", io::read_status::too_long, "",
     "rest"},
    {"ZeroByte", std::string("a\0b\nrest", 8), io::read_status::has_nul, "", "rest"},
};

class ReadLine : public testing::TestWithParam<line_case> {};

TEST_P(ReadLine, TextAndPending) {
  const line_case& c = GetParam();
  fixture f(c.input);
  std::array<char, 4> field;
  field.fill('#');
  std::size_t stored = 99;
  EXPECT_EQ(f.con().read_line(field, &stored), c.status);
  EXPECT_NE(std::find(field.begin(), field.end(), '\0'), field.end()) << "field not terminated";
  if (c.status != io::read_status::has_nul) {
    EXPECT_EQ(stored, std::strlen(field.data())) << "the size told is not the text's";
  }
  if (c.status == io::read_status::ok) {
    EXPECT_EQ(std::string(field.data()), c.text);
  }
  EXPECT_EQ(f.pending(), c.pending);
}

INSTANTIATE_TEST_SUITE_P(Console, ReadLine, testing::ValuesIn(line_cases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Console, EndOfInputIsThrownByEveryReadThatNeedsAByte) {
  for (const char* input : {"", " \n\t", "-", "+"}) {
    SCOPED_TRACE(input);
    std::int32_t i;
    double d;
    EXPECT_THROW(fixture(input).con().read_int(i), io::end_of_input);
    EXPECT_THROW(fixture(input).con().read_wage(d), io::end_of_input);
  }
  std::array<char, 4> field;
  EXPECT_THROW(fixture("").con().read_line(field), io::end_of_input);
  EXPECT_THROW(fixture("").con().read_char(), io::end_of_input);
  EXPECT_THROW(fixture("").con().drop_char(), io::end_of_input);
  EXPECT_NO_THROW(fixture("").con().discard_line());
}

struct drop_case {
  const char* name;
  std::string input;
  std::string pending;  // after one drop_char
};

void PrintTo(const drop_case& c, std::ostream* os) { *os << c.name; }

// The character dropped after a number is normally its line end, in either spelling.
const drop_case drop_cases[] = {
    {"LineEnd", "\nabc\n", "abc\n"},        {"CrLfIsOneCharacter", "\r\nabc\n", "abc\n"},
    {"LoneCr", "\rabc\n", "abc\n"},         {"CrThenCrLf", "\r\r\nabc", "\r\nabc"},
    {"LfThenCrLf", "\n\r\nabc", "\r\nabc"}, {"AnyOtherByte", " abc\n", "abc\n"},
    {"CrLastInTheInput", "\r", ""},         {"CrLfLastInTheInput", "\r\n", ""},
};

class DropChar : public testing::TestWithParam<drop_case> {};

TEST_P(DropChar, Pending) {
  const drop_case& c = GetParam();
  fixture f(c.input);
  f.con().drop_char();
  EXPECT_EQ(f.pending(), c.pending);
}

INSTANTIATE_TEST_SUITE_P(Console, DropChar, testing::ValuesIn(drop_cases),
                         [](const auto& p) { return std::string(p.param.name); });

// After a number and the CR LF dropped after it, every kind of read starts on the next line.
TEST(Console, EveryReadStartsAfterADroppedCrLf) {
  std::int32_t i = 0;
  double d = 0;
  std::array<char, 16> field;
  fixture f("7\r\nWang\r\n8\r\n\r\n9.5\r\nx\r\nskipped\r\n1\r\n");
  ASSERT_EQ(f.con().read_int(i), io::read_status::ok);
  f.con().drop_char();
  ASSERT_EQ(f.con().read_line(field), io::read_status::ok);
  EXPECT_STREQ(field.data(), "Wang");
  ASSERT_EQ(f.con().read_int(i), io::read_status::ok);
  f.con().drop_char();
  ASSERT_EQ(f.con().read_line(field), io::read_status::ok);
  EXPECT_STREQ(field.data(), "") << "the empty line after the number";
  ASSERT_EQ(f.con().read_wage(d), io::read_status::ok);
  f.con().drop_char();
  EXPECT_EQ(f.con().read_char(), 'x');
  f.con().drop_char();  // the CR of "x\r\n": its LF goes with it
  f.con().discard_line();
  ASSERT_EQ(f.con().read_int(i), io::read_status::ok);
  EXPECT_EQ(i, 1);
  f.con().drop_char();
  EXPECT_EQ(f.pending(), "");
}

// The continuation character is one byte: an empty answer in CR LF reads as its CR, which,
// like a bare line end, is no 'e'; its LF is skipped by the number read next.
TEST(Console, ReadCharTakesTheCrOfACrLf) {
  fixture f("\r\n5\n");
  EXPECT_EQ(f.con().read_char(), '\r');
  std::int32_t i = 0;
  ASSERT_EQ(f.con().read_int(i), io::read_status::ok);
  EXPECT_EQ(i, 5);
}

// Input through a pipe, one piece at a time: each piece is written only when the console is
// about to wait for it, so every piece ends a read, as answers typed one by one do.
class pieces final : public io::wait_watcher {
 public:
  explicit pieces(std::vector<std::string> p) : pieces_(std::move(p)) {
    int ends[2];
    EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    read_end_ = ends[0], write_end_ = ends[1];
    before_waiting();  // the first piece is there from the start
  }
  ~pieces() override {
    if (write_end_ >= 0) ::close(write_end_);
    ::close(read_end_);
  }
  int fd() const { return read_end_; }
  int waits() const { return waits_ - 1; }  // not counting the first piece
  void before_waiting() override {
    ++waits_;
    if (next_ == pieces_.size()) {
      if (write_end_ >= 0) ::close(write_end_);
      write_end_ = -1;  // the input ends
      return;
    }
    const std::string& piece = pieces_[next_++];
    EXPECT_EQ(::write(write_end_, piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
  }

 private:
  std::vector<std::string> pieces_;
  std::size_t next_ = 0;
  int read_end_ = -1, write_end_ = -1;
  int waits_ = 0;
};

struct split_line_case {
  const char* name;
  std::vector<std::string> pieces;
  io::read_status status;
  std::string text;
};

void PrintTo(const split_line_case& c, std::ostream* os) { *os << c.name; }

// A field of capacity 4 again, its line split where a CR ends a piece.
const split_line_case split_line_cases[] = {
    {"LfInTheNextPiece", {"ab\r", "\nrest"}, io::read_status::ok, "ab"},
    {"LfInTheNextPieceAtCapacity", {"abc\r", "\n"}, io::read_status::ok, "abc"},
    {"TextInTheNextPiece", {"a\r", "b\n"}, io::read_status::ok, "a\rb"},
    {"TextInTheNextPieceOverCapacity", {"abc\r", "d\n"}, io::read_status::too_long, ""},
    {"CrAloneInAPiece", {"a", "\r", "\n"}, io::read_status::ok, "a"},
    {"TwoCrsInTwoPieces", {"a\r", "\r", "\n"}, io::read_status::ok, "a\r"},
    {"InputEndsAfterTheCr", {"ab\r"}, io::read_status::ok, "ab\r"},
};

class ReadSplitLine : public testing::TestWithParam<split_line_case> {};

TEST_P(ReadSplitLine, Text) {
  const split_line_case& c = GetParam();
  pieces in(c.pieces);
  const int out = memfd_create("out", 0);
  {
    io::console con(in.fd(), out);
    con.watch(&in);
    std::array<char, 4> field;
    EXPECT_EQ(con.read_line(field), c.status);
    if (c.status == io::read_status::ok) {
      EXPECT_EQ(std::string(field.data()), c.text);
    }
  }
  close(out);
}

INSTANTIATE_TEST_SUITE_P(Console, ReadSplitLine, testing::ValuesIn(split_line_cases),
                         [](const auto& p) { return std::string(p.param.name); });

// A number answered "7\r" with nothing after it yet: the drop takes the CR without waiting
// for what follows, so the next question is shown first; the LF that then comes is the rest
// of that line end.
TEST(Console, DropAfterACrDoesNotWaitForTheNextByte) {
  pieces in({"7\r", "\nWang\n"});
  const int out = memfd_create("out", 0);
  {
    io::console con(in.fd(), out);
    con.watch(&in);
    std::int32_t i = 0;
    ASSERT_EQ(con.read_int(i), io::read_status::ok);
    con.drop_char();
    EXPECT_EQ(in.waits(), 0);
    std::array<char, 16> field;
    ASSERT_EQ(con.read_line(field), io::read_status::ok);
    EXPECT_STREQ(field.data(), "Wang");
  }
  close(out);
}

TEST(Console, SingleBytesAndLines) {
  fixture f("\nab\ncd\nef");
  EXPECT_EQ(f.con().read_char(), '\n');  // white space is not skipped
  f.con().drop_char();
  f.con().discard_line();  // "b\n"
  EXPECT_EQ(f.pending(), "cd\nef");

  fixture g("no line end");
  g.con().discard_line();
  EXPECT_EQ(g.pending(), "");
}

TEST(Console, LongLinesAcrossManyBuffersAreReadWhole) {
  const std::string line = std::string(300000, 'y') + "\n";
  fixture f(line + "abc\n" + line + "7\n");
  std::array<char, 16> field;
  EXPECT_EQ(f.con().read_line(field), io::read_status::too_long);
  EXPECT_EQ(f.con().read_line(field), io::read_status::ok);
  EXPECT_STREQ(field.data(), "abc");
  f.con().discard_line();
  std::int32_t v = 0;
  EXPECT_EQ(f.con().read_int(v), io::read_status::ok);
  EXPECT_EQ(v, 7);
}

// The C library is the reference for how numbers are spelled.
TEST(Console, LargeOutput) {
  fixture f("");
  f.con().put("ab");
  const std::string big(200000, 'z');  // larger than the output buffer
  f.con().put(big);
  EXPECT_EQ(f.screen(), "ab" + big);
}

// At a UTF-8 terminal the session says so and the output is converted, and a character whose lead
// byte ends the output buffer and whose trail byte begins the next flush still arrives whole.
TEST(ConsoleAtAUtf8Terminal, KeepsACharacterWholeAcrossTwoFlushes) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const std::string expected = std::string((1 << 16) - 1, 'a') + "张三";
  std::string shown;
  std::thread reader([&] {
    while (shown.size() < expected.size()) {
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, 10000) <= 0) return;
      char buf[4096];
      const ssize_t n = ::read(master, buf, sizeof buf);
      if (n <= 0) return;
      shown.append(buf, static_cast<std::size_t>(n));
    }
  });
  {
    const int in = memfd_create("in", 0);
    platform::terminal_session terminal(in, slave);
    io::console con(in, slave, terminal);
    con.put(std::string((1 << 16) - 1, 'a'));  // the buffer's last byte is 张's lead byte
    con.put(gbk("张三"));
    con.flush();
    close(in);
  }
  reader.join();
  close(slave);
  close(master);
  std::setlocale(LC_CTYPE, "C");
  EXPECT_EQ(shown.size(), expected.size());
  EXPECT_TRUE(shown == expected) << shown.substr(shown.size() > 20 ? shown.size() - 20 : 0);
}

}  // namespace
