// The data file's record line: the writer against the C library's printf, and the reader
// against the C library's scanf over generated files, plus cases that state what each read
// stores and what it leaves unread.
#include "record_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "data_file.h"
#include "harness.h"

namespace {

constexpr const char* line_format = "%16ld%16s%10s%10ld%30s%15lf%30s%15ld\n";
constexpr const char* row_format = "%-16ld%-16s%-10s%-10ld%-30s%-15lf%-30s%-15ld\n";

records::staff_info record(std::int32_t number, std::string_view name, std::string_view sex,
                           std::int32_t age, std::string_view education, double wage,
                           std::string_view address, std::int32_t phone) {
  records::staff_info r{};
  r.number = number;
  text::set_field(r.name, name);
  text::set_field(r.sex, sex);
  r.age = age;
  text::set_field(r.education, education);
  r.wage = wage;
  text::set_field(r.address, address);
  r.phone = phone;
  return r;
}

// What the listing's slots hold before a read: every field recognisable, so that a field
// the read did not store shows up as unchanged.
records::staff_info before() { return record(-77, "old", "x", -66, "was", -5.25, "here", -99); }

std::string c_library_line(const char* format, const records::staff_info& r) {
  char buf[1024];
  std::snprintf(buf, sizeof buf, format, static_cast<long>(r.number), r.name.data(), r.sex.data(),
                static_cast<long>(r.age), r.education.data(), r.wage, r.address.data(),
                static_cast<long>(r.phone));
  return buf;
}

// ---- The writer ----

std::span<const records::staff_info> awkward_records() {
  const std::string li = gbk("李"), name7 = gbk("欧阳明月清风徐"), male = gbk("男");
  static const records::staff_info records[] = {
      record(1001, gbk("张三"), male, 30, gbk("本科"), 3000, gbk("北京海淀"), 12345678),
      record(INT_MIN, name7 + "x", male + "x", INT_MIN, std::string(29, 'E'), -0.0,
             std::string(29, 'A'), INT_MIN),
      record(INT_MAX, "", "", INT_MAX, "", 0.5, "", INT_MAX),
      record(-5, "a b", " ", -999999999, li, 123456789, "  ", 0),
      record(0, li, li, 0, li, 0.0000005, li, -1),  // a tie that rounds by the binary value
      record(7, "n", "s", 1, "e", 1234.5678901, "a", 7),
      record(7, "n", "s", 1, "e", -9999999.999999, "a", 7),
      record(7, "n", "s", 1, "e", 99999999.9999995, "a", 7),
      record(7, "n", "s", 1, "e", 0.1 + 0.2, "a", 7),
      record(7, "n", "s", 1, "e", 2.5e-7, "a", 7),
      record(7, "n", "s", 1, "e", 0.0078125, "a", 7),  // exact ties: to even
      record(7, "n", "s", 1, "e", -0.0234375, "a", 7),
      record(7, "n", "s", 1, "e", -1e-9, "a", 7),
      record(7, "n", "s", 1, "e", 5e-324, "a", 7),
      record(7, "n", "s", 1, "e", DBL_MAX, "a", 7),
      record(7, "n", "s", 1, "e", -1e15, "a", 7),
      record(7, "n", "s", 1, "e", HUGE_VAL, "a", 7),  // as a wage beyond a double reads back
      record(7, "n", "s", 1, "e", -HUGE_VAL, "a", 7),
  };
  return records;
}

TEST(RecordLineWriter, MatchesTheCLibraryOverAwkwardValues) {
  for (const records::staff_info& r : awkward_records()) {
    SCOPED_TRACE(readable(c_library_line(line_format, r)));
    EXPECT_EQ(records::record_line(r), c_library_line(line_format, r));
  }
}

// The listing's row is the same fields left-aligned, as printf's "%-16ld" and so on pad them.
TEST(ListingRow, MatchesTheCLibraryOverAwkwardValues) {
  for (const records::staff_info& r : awkward_records()) {
    const std::string expected = c_library_line(row_format, r);
    SCOPED_TRACE(readable(expected));
    EXPECT_EQ(records::listing_row(r).view(), expected);
  }
}

// A screen that shows every character in one column, as a UTF-8 terminal shows the middle dot
// and pinyin with tone marks; and one that shows a double-byte character in none.
std::size_t double_byte_characters(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (static_cast<unsigned char>(text[i]) >= 0x81) ++n, ++i;
  return n;
}
std::size_t one_column_a_character(std::string_view text) {
  return text.size() - double_byte_characters(text);
}
std::size_t no_column_a_double_byte_character(std::string_view text) {
  return text.size() - 2 * double_byte_characters(text);
}

// Each text is filled by the columns the screen shows it in, the numbers as always.
TEST(ListingRow, FillsTheTextsToTheirWidthsInTheScreensColumns) {
  const records::staff_info r =
      record(1002, gbk("阿·李"), gbk("女"), 31, gbk("lǚ"), 3500, gbk("上海a"), 87654321);
  EXPECT_EQ(readable(records::listing_row(r, one_column_a_character).view()),
            "1002            阿·李" + std::string(13, ' ') + "女" + std::string(9, ' ') +
                "31        lǚ" + std::string(28, ' ') + "3500.000000    上海a" +
                std::string(27, ' ') + "87654321       \n");
  EXPECT_EQ(records::listing_row(r, nullptr).view(), records::listing_row(r).view());
}

// The longest texts that take no columns at all get their columns' whole widths as fill.
TEST(ListingRow, HoldsTheMostFillAnyScreenAsksFor) {
  const std::string name7 = gbk("欧阳明月清风徐"), edu14 = gbk("欧阳明月清风徐欧阳明月清风徐");
  const records::staff_info r = record(INT_MIN, name7 + "x", gbk("男") + "x", INT_MIN, edu14 + "x",
                                       -DBL_MAX, edu14 + "x", INT_MIN);
  const std::string row(records::listing_row(r, no_column_a_double_byte_character).view());
  EXPECT_EQ(row.size(),
            records::listing_row(r).view().size() + std::size_t{7 * 2 + 2 + 14 * 2 + 14 * 2})
      << readable(row);
  EXPECT_EQ(row.substr(11, 5 + 15 + 15), std::string(5, ' ') + name7 + "x" + std::string(15, ' '));
}

TEST(RecordLineWriter, SpellsAWholeLine) {
  const records::staff_info r =
      record(1001, gbk("张三"), gbk("男"), 30, gbk("本科"), 3000, gbk("北京海淀"), 12345678);
  EXPECT_EQ(readable(records::record_line(r)),
            "            1001            张三        男        30                          本科"
            "    3000.000000                      北京海淀       12345678\n");
  EXPECT_EQ(records::record_line(r).size(), 143u);
}

// ---- The reader: stated cases ----

struct read_case {
  std::string name;
  std::string bytes;             // the file, UTF-8 (converted to GBK) unless raw
  int result;                    // fields stored, or -1 at the end of the file
  records::staff_info expected;  // the record afterwards, starting from before()
  std::string rest;              // what is still unread, UTF-8
};

void PrintTo(const read_case& c, std::ostream* os) { *os << c.name; }

const std::string golden =
    "            1001            张三        男        30                          本科"
    "    3000.000000                      北京海淀       12345678\n";

const read_case read_cases[] = {
    {"WholeLine", golden, 8,
     record(1001, gbk("张三"), gbk("男"), 30, gbk("本科"), 3000, gbk("北京海淀"), 12345678), ""},
    // The closing skip takes the line end and the next line's left fill.
    {"StopsAtTheNextLinesFirstValue", golden + "              -5", 8,
     record(1001, gbk("张三"), gbk("男"), 30, gbk("本科"), 3000, gbk("北京海淀"), 12345678), "-5"},
    {"CarriageReturnIsWhiteSpace", "1 a b 2 c 3.5 d 4\r\n\r\n5", 8,
     record(1, "a", "b", 2, "c", 3.5, "d", 4), "5"},
    {"EmptyFileIsTheEnd", "", -1, before(), ""},
    {"WhiteSpaceAloneIsTheEnd", " \t\r\n\v\f \n", -1, before(), ""},
    {"NoNumberStoresNothing", "  abc 1", 0, before(), "abc 1"},
    {"SignAloneIsTaken", "-x", 0, before(), "x"},
    {"SignAtTheEnd", "7 a b -", 3, record(7, "a", "b", -66, "was", -5.25, "here", -99), ""},
    // An empty name column is all spaces: the name gets the sex, and so on down the line.
    {"EmptyTextShiftsTheRest",
     "               7                         男        30       本科    3000.000000  北京  "
     "5\n",
     3, record(7, gbk("男"), "30", -66, "was", -5.25, "here", -99),
     "本科    3000.000000  北京  5\n"},
    {"TextWithASpaceIsSplit", "7 Li Mi M 30", 3,
     record(7, "Li", "Mi", -66, "was", -5.25, "here", -99), "M 30"},
    {"DigitsRunIntoText", "12ab 3", 3, record(12, "ab", "3", -66, "was", -5.25, "here", -99), ""},
    {"WageTouchingTheEducation", "1 a b 2 BA12345678.123456 c 3", 5,
     record(1, "a", "b", 2, "BA12345678.123456", -5.25, "here", -99), "c 3"},
    {"LeadingZerosAndPlus", "+007 a b +07 c +.5 d 007", 8, record(7, "a", "b", 7, "c", 0.5, "d", 7),
     ""},
    {"SignCountsInTheWidth", "+0000000000000012 a", 3,
     record(1, "2", "a", -66, "was", -5.25, "here", -99), ""},
    {"LargestAndSmallest", "2147483647 a b -999999999 c -1e3 d -2147483648", 8,
     record(INT_MAX, "a", "b", -999999999, "c", -1000, "d", INT_MIN), ""},
    {"NumberBeyondThirtyTwoBitsEndsTheRead", "1 a b 2147483648 c", 3,
     record(1, "a", "b", -66, "was", -5.25, "here", -99), " c"},
    {"SixteenDigitsAreTheWidth", "12345678901234567", 0, before(), "7"},
    {"NameCutToFifteenBytes", "1 ABCDEFGHIJKLMNOPQ b", 3,
     record(1, "ABCDEFGHIJKLMNO", "Q", -66, "was", -5.25, "here", -99), "b"},
    // Sixteen bytes are taken; the lead byte whose trail would be the sixteenth field byte
    // goes, the trail byte it left behind is the next field's.
    {"NameCutWithoutSplittingACharacter", "1 A欧阳明月清风徐来 b", 3,
     record(1, "A" + gbk("欧阳明月清风徐"), gbk("来").substr(1), -66, "was", -5.25, "here", -99),
     "b"},
    {"SexCutWithoutSplittingACharacter", "1 a 男女 2", 4,
     record(1, "a", gbk("男"), 2, "was", -5.25, "here", -99), ""},
    // An 'e' can continue a number, so it is taken before it turns out no digit follows.
    {"ExponentWithoutDigits", "1 a b 2 c 1ex", 7, record(1, "a", "b", 2, "c", 1, "x", -99), ""},
    {"PointAloneIsNoWage", "1 a b 2 c .x", 5, record(1, "a", "b", 2, "c", -5.25, "here", -99), "x"},
    // Beyond what a double holds, the nearest double, as the C library stores it.
    {"WageBeyondTheLargestDoubleIsInfinite", "1 a b 2 c 1e309 d 3", 8,
     record(1, "a", "b", 2, "c", HUGE_VAL, "d", 3), ""},
    {"NegativeWageBeyondTheLargestDoubleIsInfinite", "1 a b 2 c -1e999 d 3", 8,
     record(1, "a", "b", 2, "c", -HUGE_VAL, "d", 3), ""},
    {"WageBelowTheSmallestDoubleIsZero", "1 a b 2 c 1e-400 d 3", 8,
     record(1, "a", "b", 2, "c", 0.0, "d", 3), ""},
    {"WageAmongTheSubnormals", "1 a b 2 c -4.9e-324 d 3", 8,
     record(1, "a", "b", 2, "c", -DBL_TRUE_MIN, "d", 3), ""},
    {"WageWidthIsFifteen", "1 a b 2 c 1234567890123456 d", 7,
     record(1, "a", "b", 2, "c", 123456789012345, "6", -99), "d"},
    {"PhoneWidthIsFifteen", "1 a b 2 c 3 d 0000000000000012", 8,
     record(1, "a", "b", 2, "c", 3, "d", 1), "2"},
    {"SexWidthIsTen", "1 a ABCDEFGHIJKL 2", 3,
     record(1, "a", "ABC", -66, "was", -5.25, "here", -99), "KL 2"},
    {"AddressWidthIsThirty", "1 a b 2 c 3 ABCDEFGHIJKLMNOPQRSTUVWXYZabcdef 4", 7,
     record(1, "a", "b", 2, "c", 3, "ABCDEFGHIJKLMNOPQRSTUVWXYZabc", -99), "ef 4"},
    {"ExponentNeedsDigitsBeforeIt", "1 a b 2 c e5", 5,
     record(1, "a", "b", 2, "c", -5.25, "here", -99), "e5"},
    {"TruncatedLine", "            1001            张三        男        3", 4,
     record(1001, gbk("张三"), gbk("男"), 3, "was", -5.25, "here", -99), ""},
};

class RecordReader : public testing::TestWithParam<read_case> {};

void expect_record_eq(const records::staff_info& actual, const records::staff_info& expected) {
  EXPECT_EQ(actual.number, expected.number);
  EXPECT_EQ(readable(text::field_text(actual.name)), readable(text::field_text(expected.name)));
  EXPECT_EQ(readable(text::field_text(actual.sex)), readable(text::field_text(expected.sex)));
  EXPECT_EQ(actual.age, expected.age);
  EXPECT_EQ(readable(text::field_text(actual.education)),
            readable(text::field_text(expected.education)));
  EXPECT_EQ(std::bit_cast<std::uint64_t>(actual.wage), std::bit_cast<std::uint64_t>(expected.wage))
      << actual.wage << " vs " << expected.wage;
  EXPECT_EQ(readable(text::field_text(actual.address)),
            readable(text::field_text(expected.address)));
  EXPECT_EQ(actual.phone, expected.phone);
}

TEST_P(RecordReader, StoresAndLeaves) {
  const read_case& c = GetParam();
  const std::string bytes = gbk(c.bytes);
  records::record_reader reader(std::string_view{bytes});
  records::staff_info r = before();
  EXPECT_EQ(reader.read(r), c.result);
  expect_record_eq(r, c.expected);
  EXPECT_EQ(readable(bytes.substr(reader.offset())), readable(gbk(c.rest)));
}

INSTANTIATE_TEST_SUITE_P(Read, RecordReader, testing::ValuesIn(read_cases),
                         [](const auto& p) { return p.param.name; });

// ---- The reader against the C library ----

// What the C library's scanf makes of the same bytes, in fields wide enough for any token.
struct oracle_record {
  long number, age, phone;
  char name[64], sex[64], education[64], address[64];
  double wage;
};

oracle_record oracle_before() {
  const records::staff_info b = before();
  oracle_record o{b.number, b.age, b.phone, {}, {}, {}, {}, b.wage};
  std::snprintf(o.name, sizeof o.name, "%s", b.name.data());
  std::snprintf(o.sex, sizeof o.sex, "%s", b.sex.data());
  std::snprintf(o.education, sizeof o.education, "%s", b.education.data());
  std::snprintf(o.address, sizeof o.address, "%s", b.address.data());
  return o;
}

int oracle_read(FILE* f, oracle_record& o) {
  return std::fscanf(f, line_format, &o.number, o.name, o.sex, &o.age, o.education, &o.wage,
                     o.address, &o.phone);
}

bool fits_int32(long v) { return v >= INT_MIN && v <= INT_MAX; }

// The reader cuts over-long texts and refuses numbers a field cannot hold, where scanf would
// store them whole; files that lead there are outside the comparison.
bool fits_fields(const oracle_record& o) {
  return fits_int32(o.number) && fits_int32(o.age) && fits_int32(o.phone) &&
         std::strlen(o.name) < records::name_capacity &&
         std::strlen(o.sex) < records::sex_capacity &&
         std::strlen(o.education) < records::education_capacity &&
         std::strlen(o.address) < records::address_capacity;
}

// Every read of the file by both, until either reports nothing stored. Returns false (and
// compares nothing) when the file is outside the comparison.
struct read_step {
  int result;
  oracle_record fields;
  long offset;
};

bool oracle_reads(FILE* f, std::vector<read_step>& steps) {
  oracle_record o = oracle_before();
  for (;;) {
    const int result = oracle_read(f, o);
    if (!fits_fields(o)) return false;
    steps.push_back({result, o, std::ftell(f)});
    if (result <= 0) return true;
  }
}

void expect_same_reads(records::record_reader& reader, const std::vector<read_step>& steps) {
  records::staff_info r = before();
  for (std::size_t k = 0; k < steps.size(); ++k) {
    SCOPED_TRACE("read " + std::to_string(k));
    const read_step& s = steps[k];
    ASSERT_EQ(reader.read(r), s.result);
    ASSERT_EQ(r.number, s.fields.number);
    ASSERT_EQ(text::field_text(r.name), s.fields.name);
    ASSERT_EQ(text::field_text(r.sex), s.fields.sex);
    ASSERT_EQ(r.age, s.fields.age);
    ASSERT_EQ(text::field_text(r.education), s.fields.education);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(r.wage), std::bit_cast<std::uint64_t>(s.fields.wage));
    ASSERT_EQ(text::field_text(r.address), s.fields.address);
    ASSERT_EQ(r.phone, s.fields.phone);
    ASSERT_EQ(reader.offset(), static_cast<std::uint64_t>(s.offset));
  }
}

// Files of a few lines each: lines as the writer makes them, with empty texts, texts with
// spaces, values as wide as their columns, CRLF line ends, a cut last line and bytes that
// belong to no line. The letters i, n and x never appear: scanf would read "inf", "nan" and
// hexadecimal numbers there, which no line of this file ever holds and the reader does not
// take.
class line_maker {
 public:
  explicit line_maker(std::uint32_t seed) : rng_(seed) {}

  std::string file() {
    std::string bytes;
    const unsigned lines = pick(7);
    for (unsigned k = 0; k < lines; ++k) bytes += chance(10) ? out_of_range_line() : line();
    if (chance(4)) bytes += garbage();
    if (!bytes.empty() && chance(4)) bytes.resize(pick(static_cast<unsigned>(bytes.size())));
    return bytes;
  }

  std::string well_formed_line() {
    char buf[512];
    std::snprintf(buf, sizeof buf, line_format, number(), text(15).c_str(), text(3).c_str(), age(),
                  text(29).c_str(), wage(), text(29).c_str(), number());
    std::string s = buf;
    if (chance(5)) s.replace(s.size() - 1, 1, "\r\n");  // a line end from another system
    return s;
  }

  // A line whose wage column holds a numeral beyond what a double can hold, either way.
  std::string out_of_range_line() {
    static const char* const wages[] = {"1e309",    "-1e309",   "1e-400",     "-1e-400",
                                        "4.9e-324", "2.5e-310", "99e999",     "1.8e308",
                                        "-0e-999",  "1E+400",   "0.0000e-330"};
    char buf[512];
    std::snprintf(buf, sizeof buf, "%16ld%16s%10s%10ld%30s%15s%30s%15ld\n", number(),
                  text(15).c_str(), text(3).c_str(), age(), text(29).c_str(),
                  wages[pick(std::size(wages))], text(29).c_str(), number());
    return buf;
  }

  // A line that reads back as the record it was written from: texts without spaces, and
  // no value touching the text before it.
  std::string faithful_line() {
    faithful_ = true;
    std::string s = well_formed_line();
    faithful_ = false;
    return s;
  }

 private:
  unsigned pick(unsigned n) { return static_cast<unsigned>(rng_() % n); }
  bool chance(unsigned one_in) { return pick(one_in) == 0; }

  std::string line() {
    std::string s = chance(2) ? faithful_line() : well_formed_line();
    if (chance(8)) s.insert(pick(static_cast<unsigned>(s.size())), garbage());
    return s;
  }

  long number() {
    switch (pick(4)) {
      case 0: return static_cast<long>(pick(100));
      case 1: return -static_cast<long>(pick(100000));
      case 2: return chance(2) ? INT_MAX : INT_MIN;
      default: return static_cast<long>(static_cast<std::int32_t>(rng_()));
    }
  }

  long age() {
    if (faithful_) return static_cast<long>(pick(100));
    switch (pick(4)) {
      case 0: return 0;
      case 1: return -static_cast<long>(pick(1000000000));  // as wide as the column
      default: return static_cast<long>(pick(100));
    }
  }

  double wage() {
    if (faithful_) return pick(100000000) / 100.0;
    switch (pick(5)) {
      case 0: return 0;
      case 1: return pick(100000) / 8.0;
      case 2: return -static_cast<double>(pick(10000000)) - pick(1000000) / 1e6;
      case 3: return static_cast<double>(pick(100000000)) + pick(1000000) / 1e6;  // touches
      default: return static_cast<double>(rng_()) / 7.0;
    }
  }

  // Up to most bytes: letters, digits, GBK characters and now and then a space.
  std::string text(std::size_t most) {
    static const std::string letters = "ABCDEFGHJKLMOPQRSTUVWYZabcdefghjklmopqrstuvwyz0123456789";
    static const std::string chinese = gbk("张三李四男女本科硕士北京上海路号");
    if (!faithful_ && chance(8)) return numeral(most);
    std::string s;
    const std::size_t length = !faithful_ && chance(10) ? 0 : 1 + pick(static_cast<unsigned>(most));
    while (s.size() < length) {
      const unsigned kind = pick(10);
      if (kind < 4 && s.size() + 2 <= length) {
        const std::size_t k = std::size_t{2} * pick(static_cast<unsigned>(chinese.size() / 2));
        s += chinese.substr(k, 2);
      } else if (kind == 4 && !faithful_ && chance(4)) {
        s += ' ';
      } else {
        s += letters[pick(static_cast<unsigned>(letters.size()))];
      }
    }
    return s;
  }

  // A text that looks like a number, so that when the fields shift a number field reads it:
  // a sign, leading zeros, up to most characters.
  std::string numeral(std::size_t most) {
    std::string s = chance(3) ? "-" : "";
    const std::size_t length = 1 + pick(static_cast<unsigned>(most));
    while (s.size() < length) s += static_cast<char>('0' + (chance(3) ? 0 : pick(10)));
    return s;
  }

  std::string garbage() {
    static const std::string bytes = "+-.eE0123456789 \t\r\n\v\fABCz";
    std::string s;
    for (unsigned k = 1 + pick(12); k > 0; --k)
      s += bytes[pick(static_cast<unsigned>(bytes.size()))];
    return s;
  }

  std::mt19937 rng_;
  bool faithful_ = false;
};

// Calls check(bytes, steps) on generated files and the C library's reads of them, until it
// has compared `wanted` files that both read alike (the generator stays mostly inside them),
// or check failed.
template <class Check>
void over_generated_files(std::uint32_t seed, int wanted, Check check) {
  line_maker maker(seed);
  int compared = 0;
  for (int attempt = 0; attempt < 2 * wanted && compared < wanted; ++attempt) {
    std::string bytes = maker.file();
    std::vector<read_step> steps;
    FILE* f = fmemopen(bytes.data(), bytes.size(), "r");
    ASSERT_NE(f, nullptr);
    const bool comparable = oracle_reads(f, steps);
    std::fclose(f);
    if (!comparable) continue;
    ++compared;
    SCOPED_TRACE(readable(bytes));
    check(bytes, steps);
    if (testing::Test::HasFatalFailure()) return;
  }
  EXPECT_GE(compared, 2 * wanted / 3);
}

TEST(RecordReaderAgainstScanf, GeneratedFilesInMemory) {
  over_generated_files(20240611, 3000, [](const std::string& bytes, const auto& steps) {
    records::record_reader reader(std::string_view{bytes});
    expect_same_reads(reader, steps);
  });
}

// The bytes handed over a few at a time, as a pipe hands over what has arrived, in the sizes
// given over and over; then the end, or a failure of the source.
struct chunked_source {
  std::string_view bytes;
  std::vector<std::size_t> sizes;
  bool fails_at_end = false;
  std::size_t at = 0;
  std::size_t calls = 0;
  std::ptrdiff_t operator()(std::span<char> into) {
    if (at == bytes.size()) return fails_at_end ? -1 : 0;
    const std::size_t n = std::min({sizes[calls++ % sizes.size()], into.size(), bytes.size() - at});
    std::memcpy(into.data(), bytes.data() + at, n);
    at += n;
    return static_cast<std::ptrdiff_t>(n);
  }
};

// Values and lines split between any two reads of the source read as they do whole.
TEST(RecordReaderAgainstScanf, GeneratedFilesInChunksOfAnySize) {
  std::size_t k = 0;
  over_generated_files(20240612, 1000, [&k](const std::string& bytes, const auto& steps) {
    ++k;
    chunked_source chunks{bytes, {1 + k % 7, 1, 2 + k % 150}};
    records::record_reader reader(std::ref(chunks));
    expect_same_reads(reader, steps);
    EXPECT_FALSE(reader.failed());
  });
}

// A source that fails ends the records as the end of the bytes does, and the reader says so.
TEST(RecordReader, ASourceThatFailsEndsTheRecordsAndIsTold) {
  const std::string line =
      records::record_line(record(1001, "li", "m", 30, "college", 2500.5, "street", 62345678));
  chunked_source chunks{line, {5}, /*fails_at_end=*/true};
  records::record_reader reader(std::ref(chunks));
  records::staff_info r = before();
  EXPECT_EQ(reader.read(r), 8);
  EXPECT_EQ(r.number, 1001);
  EXPECT_EQ(reader.read(r), -1);
  EXPECT_TRUE(reader.failed());
  EXPECT_EQ(reader.offset(), line.size());
}

// The same through a file descriptor, read as the listing reads the data file (in the turns
// that appends keep out of): a file many times the reader's buffer, so that values straddle
// the buffer's edges; every line reads whole, so the comparison runs to the end.
TEST(RecordReaderAgainstScanf, LargeFileThroughADescriptor) {
  line_maker maker(7);
  std::string bytes;
  while (bytes.size() < 600000) bytes += maker.faithful_line();
  const auto path = std::filesystem::path(STAFF_TEST_OUTPUT_DIR) / "record_reader_large.txt";
  {
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  }
  std::vector<read_step> steps;
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  const bool comparable = oracle_reads(f, steps);
  std::fclose(f);
  ASSERT_TRUE(comparable);
  ASSERT_GT(steps.size(), 4000u);
  const int fd = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  records::reads_in_turns reads(fd);
  records::record_reader reader(std::ref(reads));
  expect_same_reads(reader, steps);
  EXPECT_FALSE(reader.failed());
  EXPECT_FALSE(reads.raced());
  ::close(fd);
  std::filesystem::remove(path);
}

// ---- A line in the exact layout, read by its columns ----

// Lines as the writer gives them, their numbers within their columns and their texts without
// spaces, and lines one change away: a byte replaced, added or taken out anywhere, a CR LF
// line end, a value that fills its column or runs past it, spaces or a blank line between
// lines, a file that ends in the middle of one.
class exact_line_maker {
 public:
  explicit exact_line_maker(std::uint32_t seed) : rng_(seed) {}

  std::string exact_line() {
    static const std::string letters = "ABCDEFGHJKLMOPQRSTUVWYZabcdefghjklmopqrstuvwyz0123456789";
    static const std::string chinese = gbk("张三李四男女本科硕士北京上海路号");
    const auto text = [&](std::size_t most) {
      std::string t;
      const std::size_t length = 1 + pick(static_cast<unsigned>(most));
      while (t.size() < length) {
        if (pick(3) == 0 && t.size() + 2 <= length) {
          t += chinese.substr(std::size_t{2} * pick(static_cast<unsigned>(chinese.size() / 2)), 2);
        } else {
          t += letters[pick(static_cast<unsigned>(letters.size()))];
        }
      }
      return t;
    };
    const auto integer = [&](int digits) {
      const auto limit =
          static_cast<std::uint32_t>(std::pow(10.0, 1 + pick(static_cast<unsigned>(digits))));
      const auto v = static_cast<std::int32_t>(rng_() % limit);
      return pick(4) == 0 ? -v : v;
    };
    records::staff_info r{};
    r.number = pick(20) == 0 ? INT_MIN : integer(9);
    text::set_field(r.name, text(15));
    text::set_field(r.sex, text(3));
    r.age = pick(10) == 0 ? INT_MIN + 1 : integer(8);
    text::set_field(r.education, text(29));
    // Wages of up to 14 digits, which the column holds whole.
    const auto cents = static_cast<double>(rng_() % 100000000000u);
    r.wage = (pick(4) == 0 ? -cents : cents) / std::pow(10.0, pick(7));
    text::set_field(r.address, text(29));
    r.phone = pick(20) == 0 ? INT_MAX : integer(9);
    return records::record_line(r);
  }

  std::string near_exact_line() {
    std::string s = exact_line();
    static const std::string bytes = std::string(" \t\r\n\v\f+-.e09Ax\xb0\x01") + '\0';
    switch (pick(8)) {
      case 0:
        s[pick(static_cast<unsigned>(s.size()))] = bytes[pick(static_cast<unsigned>(bytes.size()))];
        break;
      case 1:
        s.insert(pick(static_cast<unsigned>(s.size())), 1,
                 bytes[pick(static_cast<unsigned>(bytes.size()))]);
        break;
      case 2: s.erase(pick(static_cast<unsigned>(s.size() - 1)), 1); break;
      case 3: s.insert(s.size() - 1, "\r"); break;
      case 4: {  // a number that fills its column, or is wider: 10 digits of age, 15 of a wage
        const std::size_t at = pick(2) ? 42 : 82, width = at == 42 ? 10 : 15;
        s.replace(at, width, std::string(width - pick(2), '7'));
        break;
      }
      case 5: s.insert(0, std::string(pick(20), ' ')); break;
      case 6: s.insert(0, pick(2) ? "\n" : " \r\n\t"); break;
      default: s.resize(pick(static_cast<unsigned>(s.size()))); break;
    }
    return s;
  }

  std::string file(std::size_t lines) {
    std::string bytes;
    for (std::size_t k = 0; k < lines; ++k)
      bytes += pick(3) == 0 ? near_exact_line() : exact_line();
    return bytes;
  }

 private:
  unsigned pick(unsigned n) { return static_cast<unsigned>(rng_() % n); }
  std::mt19937 rng_;
};

// Both ways of reading, read by read, store the same bytes in the whole record (the slot
// starts as a listing's does, holding an earlier record) and stop at the same byte.
void expect_read_alike(records::record_reader& fast, records::record_reader& plain) {
  records::staff_info a = before(), b = before();
  for (int k = 0;; ++k) {
    SCOPED_TRACE("read " + std::to_string(k));
    const int got = fast.read(a);
    ASSERT_EQ(got, plain.read_field_by_field(b));
    ASSERT_EQ(a.number, b.number);
    ASSERT_EQ(a.name, b.name);
    ASSERT_EQ(a.sex, b.sex);
    ASSERT_EQ(a.age, b.age);
    ASSERT_EQ(a.education, b.education);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(a.wage), std::bit_cast<std::uint64_t>(b.wage));
    ASSERT_EQ(a.address, b.address);
    ASSERT_EQ(a.phone, b.phone);
    ASSERT_EQ(fast.offset(), plain.offset());
    if (got <= 0) return;
  }
}

TEST(RecordReaderExactLayout, ReadsAsTheGeneralReaderOverRandomFiles) {
  exact_line_maker maker(20240701);
  for (int n = 0; n < 20000; ++n) {
    const std::string bytes = maker.file(1 + static_cast<std::size_t>(n % 4));
    SCOPED_TRACE(readable(bytes));
    records::record_reader fast(std::string_view{bytes}), plain(std::string_view{bytes});
    expect_read_alike(fast, plain);
    if (HasFatalFailure()) return;
  }
}

// Through a descriptor, in a file many times the reader's buffer, so that lines lie across
// its edges wherever they fall.
TEST(RecordReaderExactLayout, ReadsAsTheGeneralReaderThroughADescriptor) {
  exact_line_maker maker(11);
  const std::string bytes = maker.file(8000);
  const auto path = std::filesystem::path(STAFF_TEST_OUTPUT_DIR) / "record_reader_exact.txt";
  {
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  }
  const int a = ::open(path.c_str(), O_RDONLY), b = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  {
    records::reads_in_turns reads_a(a), reads_b(b);
    records::record_reader fast(std::ref(reads_a)), plain(std::ref(reads_b));
    expect_read_alike(fast, plain);
  }
  ::close(a);
  ::close(b);
  std::filesystem::remove(path);
}

// The general reader's every stated case reads alike the fast way, from memory.
TEST(RecordReaderExactLayout, ReadsTheStatedCasesAlike) {
  for (const read_case& c : read_cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = gbk(c.bytes);
    records::record_reader fast(std::string_view{bytes}), plain(std::string_view{bytes});
    expect_read_alike(fast, plain);
  }
}

// ---- Reading by the columns ----

// A line reads back by its columns as the record it was written from, whatever its texts
// hold (spaces, nothing, quotes, a formula) and however wide its numbers; the wage as its six
// decimals stand.
TEST(RecordLineColumns, EveryRecordReadsBack) {
  const std::string male = gbk("男");
  const records::staff_info records[] = {
      record(1001, gbk("张三"), male, 30, gbk("本科"), 3000, gbk("北京海淀"), 12345678),
      record(7, "Wang Wu", male, 25, "", 800, gbk("上海市 徐汇区"), 5550123),
      record(INT_MIN, "", "", -999999999, "", -9999999.999999, "", INT_MIN),
      record(INT_MAX, gbk("欧阳明月清风徐") + "x", "a b", INT_MAX, std::string(29, 'E'),
             99999999.999999, std::string(29, 'A'), INT_MAX),
      record(0, "=HYPERLINK(1)", "+", 0, "-1", -0.0, "@x,\"y\"", 0),
      record(-5, "a  ", "\t", -999999999, "end ", 0.5, "a\tb", -1),
      record(7, "n", "s", 1, "e", -1e-9, "a", 7),  // written -0.000000
      record(1004, gbk("赵六"), male, INT_MIN, gbk("博士"), 123456789, gbk("南京路 3号"), 4321),
      record(7, "n", "s", 1, "e", 123456789012.345678, "a", 7),
      record(7, "n", "s", 1, "e", -DBL_MAX, "a", 7),
  };
  for (const records::staff_info& r : records) {
    const std::string line = records::record_line(r);
    SCOPED_TRACE(readable(line));
    records::staff_info expected = r;
    expected.wage = std::strtod(std::string(text::fixed6_text(r.wage).view()).c_str(), nullptr);
    const std::string_view bytes = std::string_view(line).substr(0, line.size() - 1);
    const std::optional<records::staff_info> back = records::read_columns(bytes);
    ASSERT_TRUE(back.has_value());
    expect_record_eq(*back, expected);
    const std::optional<records::staff_info> from_crlf =
        records::read_columns(std::string(bytes) + "\r");
    ASSERT_TRUE(from_crlf.has_value());
    expect_record_eq(*from_crlf, expected);
  }
}

// A line of any other shape is not taken: the caller reads it another way and says so. Each
// case changes the golden line (142 bytes before its end) in one place.
struct column_refusal {
  std::string name;
  std::size_t at;        // where the change starts
  std::string_view was;  // the bytes it replaces, UTF-8
  std::string now;       // raw bytes
};

void PrintTo(const column_refusal& c, std::ostream* os) { *os << c.name; }

class RecordLineColumnsRefuse : public testing::TestWithParam<column_refusal> {};

const column_refusal column_refusals[] = {
    {"OneByteShort", 0, " ", ""},
    {"OneByteLonger", 0, "", " "},
    {"CarriageReturnAndOneMore", 142, "", "\r\r"},
    {"CarriageReturnInsteadOfTheLastDigit", 141, "8", "\r"},
    {"StaffNumberWithALeadingZero", 11, " ", "0"},
    {"StaffNumberWithAPlus", 11, " ", "+"},
    {"StaffNumberBeyondThirtyTwoBits", 0, "            1001", "      2147483648"},
    {"NegativeZeroAge", 50, "30", "-0"},
    {"AgeWithASpaceInside", 50, "30", "3 "},
    {"NoAgeAtAll", 50, "30", "  "},
    {"WageWithFiveDecimals", 82, "    3000.000000", "     3000.00000"},
    {"WageWithoutItsPoint", 82, "    3000.000000", "    3000,000000"},
    {"WageWithAnExponent", 82, "    3000.000000", "    3.000000e03"},
    {"WageWithALeadingZero", 82, "    3000.000000", "   03000.000000"},
    {"WageWithoutADigitBeforeItsPoint", 82, "    3000.000000", "        .190000"},
    {"NegativeWageWithoutADigitBeforeItsPoint", 82, "    3000.000000", "       -.190000"},
    {"WageWithAPlus", 82, "    3000.000000", "   +3000.000000"},
    // More digits than a double keeps: the writer would give this wage as ...345673.
    {"WideWageTheWriterSpellsOtherwise", 82, "    3000.000000", "123456789012.345678"},
    {"NameFillingItsColumn", 16, "            ", "ABCDEFGHIJKL"},
    {"SexLongerThanItsField", 32, "        ", "     ABC"},
    {"ZeroByteInAText", 52, " ", std::string(1, '\0')},
    {"LetterInThePhoneNumber", 133, " ", "x"},
    {"WideWageWithoutTheSpaceBeforeTheAddress", 82, "    3000.000000                      北京海淀",
     "123456789.000000" + gbk("北京海淀海淀海淀海淀海淀海淀海淀")},
    {"NumberRunningIntoTheName", 16, " ", "7"},
    {"AgeOfTwentyDigitsRunningOver", 42, "        30", "99999999999999999999"},
};

TEST_P(RecordLineColumnsRefuse, AnyOtherShape) {
  const column_refusal& c = GetParam();
  std::string line = gbk(golden);
  line.pop_back();  // the line end
  const std::string was = gbk(c.was);
  ASSERT_EQ(line.substr(c.at, was.size()), was);
  line.replace(c.at, was.size(), c.now);
  EXPECT_FALSE(records::read_columns(line).has_value()) << readable(line);
}

INSTANTIATE_TEST_SUITE_P(Columns, RecordLineColumnsRefuse, testing::ValuesIn(column_refusals),
                         [](const auto& p) { return p.param.name; });

}  // namespace
