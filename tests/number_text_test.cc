// The six-decimal wage text against the C library's "%f" over the whole range of doubles:
// the common wages take an integer shortcut, and its rounding must agree with printf to the
// last digit, ties included.
#include "number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <random>

namespace {

void expect_like_printf(double w) {
  if (!std::isfinite(w)) return;
  char expected[400];
  std::snprintf(expected, sizeof expected, "%f", w);
  ASSERT_EQ(fixed6_text(w).view(), expected) << std::hexfloat << w;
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

}  // namespace
