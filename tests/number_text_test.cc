// The six-decimal wage text against the C library's "%f" over the whole range of doubles:
// the common wages take an integer shortcut, and its rounding must agree with printf to the
// last digit, ties included. The integers written by pairs of digits against to_chars.
#include "number_text.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string_view>

namespace {

void expect_like_printf(double w) {
  if (std::isnan(w)) return;  // no wage is ever NaN
  char expected[400];
  std::snprintf(expected, sizeof expected, "%f", w);
  ASSERT_EQ(fixed6_text(w).view(), expected) << std::hexfloat << w;
}

TEST(NumberText, WagesMatchPrintfFixed) {
  const double wages[] = {0.0,
                          -0.0,
                          0.5,
                          12.5,
                          2.5,
                          3000,
                          800.5,
                          1234.5678901,
                          0.0000005,
                          0.0000015,
                          2.0000005,
                          -0.0000004,
                          123456789,
                          1e20,
                          -9999999.999999,
                          99999999.999999,
                          1e300,
                          DBL_MAX,
                          DBL_MIN,
                          -DBL_TRUE_MIN,
                          0.1 + 0.2,
                          1.0 / 3,
                          2.675,
                          1e-7,
                          HUGE_VAL,
                          -HUGE_VAL};
  for (double w : wages) {
    char expected[400];
    std::snprintf(expected, sizeof expected, "%f", w);
    EXPECT_EQ(fixed6_text(w).view(), expected) << w;
  }
}

TEST(NumberText, IntegersMatchPrintf) {
  for (const std::int64_t v :
       {std::int64_t{0}, std::int64_t{-5}, std::int64_t{1001}, std::int64_t{INT32_MAX},
        std::int64_t{INT32_MIN}, INT64_MAX, INT64_MIN}) {
    char expected[32];
    std::snprintf(expected, sizeof expected, "%lld", static_cast<long long>(v));
    EXPECT_EQ(int_text(v).view(), expected);
  }
}

TEST(NumberText, WagesMatchPrintfAcrossTheRange) {
  std::mt19937_64 random(20240601);
  for (int i = 0; i < 100000; ++i) {
    const double cents = static_cast<double>(random() % 10000000000u) / 100;
    expect_like_printf(cents);
    expect_like_printf(-cents);
    expect_like_printf(static_cast<double>(random() % 100000000000u) / 1e6);
    // Multiples of 1/128 end in an exact half at the seventh decimal: ties to even.
    expect_like_printf(
        static_cast<double>(static_cast<std::int64_t>(random() % 2000000) - 1000000) / 128);
    expect_like_printf(
        std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(random() % 130)));
    expect_like_printf(std::bit_cast<double>(random()));  // any bits at all
  }
}

TEST(NumberText, WagesAtTheEdgesOfTheShortcut) {
  for (int e = -125; e <= -5; ++e) {
    SCOPED_TRACE(e);
    const double p = std::ldexp(1.0, e + 52);  // mantissa 2^52, exponent e
    for (double w : {p, std::nextafter(p, 0.0), std::nextafter(p, 1e300), p * 1.5}) {
      expect_like_printf(w);
      expect_like_printf(-w);
    }
  }
}

// The integers written by pairs of digits, as to_chars writes them: every count of digits at
// its edges, the extremes, and values at random.
template <class Unsigned>
void expect_digits_like_to_chars(Unsigned v) {
  std::array<char, 24> expected{}, got{};
  const char* expected_end =
      std::to_chars(expected.data(), expected.data() + expected.size(), v).ptr;
  const char* got_end = write_digits_by_pairs(got.data(), v);
  ASSERT_EQ(std::string_view(got.data(), got_end), std::string_view(expected.data(), expected_end));
}

void expect_int_like_to_chars(std::int32_t v) {
  std::array<char, int_room> expected{}, got{};
  const char* expected_end =
      std::to_chars(expected.data(), expected.data() + expected.size(), v).ptr;
  const char* got_end = write_int(got.data(), v);
  ASSERT_EQ(std::string_view(got.data(), got_end), std::string_view(expected.data(), expected_end));
}

TEST(NumberText, IntegersByPairsMatchToChars) {
  for (std::uint64_t p = 1; p <= UINT64_MAX / 10; p *= 10) {
    for (const std::uint64_t v : {p - 1, p, p + 1, 2 * p - 1, 10 * p - 1}) {
      expect_digits_like_to_chars(v);
      if (v <= UINT32_MAX) {
        expect_digits_like_to_chars(static_cast<std::uint32_t>(v));
        if (v <= INT32_MAX) {
          expect_int_like_to_chars(static_cast<std::int32_t>(v));
          expect_int_like_to_chars(-static_cast<std::int32_t>(v));
        }
      }
    }
  }
  expect_digits_like_to_chars(UINT64_MAX);
  expect_digits_like_to_chars(std::uint32_t{UINT32_MAX});
  expect_int_like_to_chars(INT32_MAX);
  expect_int_like_to_chars(INT32_MIN);
  std::mt19937_64 random(7);
  for (int i = 0; i < 100000; ++i) {
    const std::uint64_t bits = random();
    expect_digits_like_to_chars(bits >> (bits % 64));
    expect_int_like_to_chars(
        static_cast<std::int32_t>(static_cast<std::uint32_t>(bits) >> (bits % 32)));
    expect_int_like_to_chars(static_cast<std::int32_t>(bits));
  }
}

}  // namespace
