// The six-decimal wage text against the C library's "%f" over the whole range of doubles:
// the common wages take an integer shortcut, and its rounding must agree with printf to the
// last digit, ties included.
#include "number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <random>

namespace {

void expect_like_printf(double w) {
  if (std::isnan(w)) return;  // no wage is ever NaN
  char expected[400];
  std::snprintf(expected, sizeof expected, "%f", w);
  ASSERT_EQ(text::fixed6_text(w).view(), expected) << std::hexfloat << w;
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
    EXPECT_EQ(text::fixed6_text(w).view(), expected) << w;
  }
}

TEST(NumberText, IntegersMatchPrintf) {
  for (const std::int64_t v :
       {std::int64_t{0}, std::int64_t{-5}, std::int64_t{1001}, std::int64_t{INT32_MAX},
        std::int64_t{INT32_MIN}, INT64_MAX, INT64_MIN}) {
    char expected[32];
    std::snprintf(expected, sizeof expected, "%lld", static_cast<long long>(v));
    EXPECT_EQ(text::int_text(v).view(), expected);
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

// Whole parts of every count of digits, at the edges where one more digit begins, and the
// rounding that carries into it.
TEST(NumberText, WagesAtEveryCountOfDigits) {
  for (int digits = 1; digits <= 14; ++digits) {
    const double p = std::pow(10.0, digits - 1);
    SCOPED_TRACE(p);
    for (const double w : {p, p - 1, p - 0.0000004, p - 0.0000006, p + 0.5, p * 9.99999999}) {
      expect_like_printf(w);
      expect_like_printf(-w);
    }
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

}  // namespace
