// Decimal texts of numbers, as the dialogue and the data file spell them: integers with as
// many digits as they need and a leading '-', wages in fixed point with exactly six decimals;
// and back, for the wages the data file holds.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "numeral.h"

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

// The powers of ten that a 64-bit value's digits can reach, and the pairs of digits "00" to
// "99", for write_digits_by_pairs.
inline constexpr std::array<std::uint64_t, 20> powers_of_ten_64 = [] {
  std::array<std::uint64_t, 20> p{};
  std::uint64_t v = 1;
  for (std::uint64_t& x : p) x = v, v *= 10;
  return p;
}();
inline constexpr std::array<char, 200> digit_pairs = [] {
  std::array<char, 200> p{};
  for (std::size_t k = 0; k < 100; ++k) {
    p[2 * k] = static_cast<char>('0' + k / 10);
    p[2 * k + 1] = static_cast<char>('0' + k % 10);
  }
  return p;
}();

// The digits of an unsigned value as to_chars writes them, from first on where they fit;
// returns their end. The count of digits comes from the value's bits and one comparison, and
// the digits are written from the end two at a time from a table of the pairs "00" to "99":
// each record shown or listed has three integers and a wage, and this costs less than
// to_chars, which counts the digits in a loop of divisions (bench/README.md has the measure).
template <class Unsigned>
constexpr char* write_digits_by_pairs(char* first, Unsigned value) {
  static_assert(std::is_unsigned_v<Unsigned> && sizeof(Unsigned) <= 8);
  const auto& powers = powers_of_ten_64;
  const auto& pairs = digit_pairs;
  // floor(bits * log10(2)) is the count of digits, or one less where the value is below the
  // power of ten of that count.
  const auto guess = static_cast<std::size_t>(std::bit_width(value | 1u)) * 1233 >> 12;
  const std::size_t digits = guess + ((value | 1u) >= powers[guess]);
  char* const end = first + digits;
  char* p = end;
  while (value >= 100) {
    const auto pair = static_cast<std::size_t>(value % 100) * 2;
    value /= 100;
    *--p = pairs[pair + 1];
    *--p = pairs[pair];
  }
  if (value >= 10) {
    *--p = pairs[static_cast<std::size_t>(value) * 2 + 1];
    *--p = pairs[static_cast<std::size_t>(value) * 2];
  } else {
    *--p = static_cast<char>('0' + value);
  }
  return end;
}

// A 32-bit integer's text as to_chars writes it, where int_room bytes are free.
constexpr char* write_int(char* first, std::int32_t value) {
  auto magnitude = static_cast<std::uint32_t>(value);
  if (value < 0) {
    *first++ = '-';
    magnitude = 0u - magnitude;
  }
  return write_digits_by_pairs(first, magnitude);
}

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
