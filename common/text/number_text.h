// Decimal texts of numbers, as the dialogue and the data file spell them: integers with as
// many digits as they need and a leading '-', wages in fixed point with exactly six decimals;
// and back, for the wages the data file holds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "numeral.h"

namespace text {

// The room a six-decimal text takes at most: the largest double has 309 digits before the
// point; with sign, point and six decimals the fixed-point text stays well inside this.
inline constexpr std::size_t fixed6_room = 328;

struct number_text {
  std::array<char, fixed6_room> chars;
  std::size_t size;
  std::string_view view() const { return {chars.data(), size}; }
};

number_text int_text(std::int64_t value);
number_text fixed6_text(double value);
// The same six-decimal text written from first on, where fixed6_room bytes are free; returns
// its end. For a writer that puts its pieces straight into a buffer of its own.
char* write_fixed6(char* first, double value);

// The longest decimal text of a 32-bit integer: "-2147483648".
inline constexpr std::size_t int_room = 11;

// True when the text spells the number (not negative) in decimal, with no digit right before
// or after it: what holds a text that tells a limit to the constant of that limit, in a
// static_assert beside the text. GBK texts too: no byte of a double-byte character is a digit;
// and UTF-8 ones, for the same reason.
template <class Char>
constexpr bool says_number(std::basic_string_view<Char> text, std::int64_t n) {
  std::array<Char, 20> reversed{};
  std::size_t size = 0;
  for (std::uint64_t m = static_cast<std::uint64_t>(n); size == 0 || m > 0; m /= 10)
    reversed[size++] = static_cast<Char>('0' + m % 10);
  std::array<Char, 20> digits{};
  for (std::size_t i = 0; i < size; ++i) digits[i] = reversed[size - 1 - i];
  const std::basic_string_view<Char> wanted(digits.data(), size);
  for (std::size_t at = text.find(wanted); at != std::basic_string_view<Char>::npos;
       at = text.find(wanted, at + 1)) {
    const bool alone_before = at == 0 || !is_digit(text[at - 1]);
    const bool alone_after = at + size == text.size() || !is_digit(text[at + size]);
    if (alone_before && alone_after) return true;
  }
  return false;
}
constexpr bool says_number(std::string_view text, std::int64_t n) {
  return says_number<char>(text, n);
}
constexpr bool says_number(std::u8string_view text, std::int64_t n) {
  return says_number<char8_t>(text, n);
}

// The longest numeral whose digits are exactly a double.
inline constexpr std::size_t max_exact_digits = 15;

// The value of a decimal numeral of at most max_exact_digits digits, an optional leading '-'
// and '.', and no exponent, rounded as strtod rounds it. Its digits are an exact double and
// so is the power of ten below them: the one division rounds to the nearest double, as strtod
// does. Every wage the data file holds is such a numeral, and the listing reads one a line,
// so this spares the C library's general conversion there (bench/README.md has the measure).
// decimal_value is the value of such a numeral from its digits (at most max_exact_digits of
// them, as one integer) and how many of them follow the point.
inline double decimal_value(bool negative, std::int64_t digits, std::size_t decimals) {
  constexpr double powers_of_ten[max_exact_digits + 1] = {
      1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const double magnitude = static_cast<double>(digits) / powers_of_ten[decimals];
  return negative ? -magnitude : magnitude;
}

inline double short_decimal_value(std::string_view numeral) {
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
  return decimal_value(negative, digits, decimals);
}

}  // namespace text
