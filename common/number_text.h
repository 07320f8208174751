// Decimal texts of numbers, as the dialogue and the data file spell them: integers with as
// many digits as they need and a leading '-', wages in fixed point with exactly six decimals;
// and back, for the wages the data file holds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "numeral.h"

struct number_text {
  // The largest double has 309 digits before the point; with sign, point and six decimals
  // the fixed-point text stays well inside this.
  std::array<char, 328> chars;
  std::size_t size;
  std::string_view view() const { return {chars.data(), size}; }
};

number_text int_text(std::int64_t value);
number_text fixed6_text(double value);

// The longest numeral whose digits are exactly a double.
inline constexpr std::size_t max_exact_digits = 15;

// The value of a decimal numeral of at most max_exact_digits digits, an optional leading '-'
// and '.', and no exponent, rounded as strtod rounds it. Its digits are an exact double and
// so is the power of ten below them: the one division rounds to the nearest double, as strtod
// does. Every wage the data file holds is such a numeral, and the listing reads one a line,
// so this spares the C library's general conversion there (bench/README.md has the measure).
inline double short_decimal_value(std::string_view numeral) {
  constexpr double powers_of_ten[max_exact_digits + 1] = {
      1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const bool negative = numeral.front() == '-';
  std::int64_t digits = 0;
  std::size_t decimals = 0;
  bool point = false;
  for (const char c : numeral) {
    if (is_digit(c)) {
      digits = digits * 10 + (c - '0');
      decimals += point;
    } else if (c == '.') {
      point = true;
    }
  }
  const double magnitude = static_cast<double>(digits) / powers_of_ten[decimals];
  return negative ? -magnitude : magnitude;
}
