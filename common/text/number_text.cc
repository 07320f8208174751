#include "number_text.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstring>

namespace text {

namespace {

__extension__ typedef unsigned __int128 uint128;  // GCC and Clang both have it

// The powers of ten that a 64-bit value's digits can reach, and the pairs of digits "00" to
// "99", for the digits of a wage.
constexpr std::array<std::uint64_t, 20> powers_of_ten_64 = [] {
  std::array<std::uint64_t, 20> p{};
  std::uint64_t v = 1;
  for (std::uint64_t& x : p) x = v, v *= 10;
  return p;
}();
constexpr std::array<char, 200> digit_pairs = [] {
  std::array<char, 200> p{};
  for (std::size_t k = 0; k < 100; ++k) {
    p[2 * k] = static_cast<char>('0' + k / 10);
    p[2 * k + 1] = static_cast<char>('0' + k % 10);
  }
  return p;
}();

// The count of decimal digits of a value (one for zero): floor(bits * log10(2)) is the
// count, or one less where the value is below the power of ten of that count.
std::size_t digit_count(std::uint32_t value) {
  const auto guess = static_cast<std::size_t>(std::bit_width(value | 1u)) * 1233 >> 12;
  return guess + ((value | 1u) >= powers_of_ten_64[guess]);
}

// The pair of digits of a value below 100, as the two bytes of a word in the order written.
std::uint64_t pair_bytes(std::uint32_t value) {
  std::uint16_t pair = 0;
  std::memcpy(&pair, digit_pairs.data() + std::size_t{2} * value, 2);
  return pair;
}

// The eight digits of a value below 10^8, zeros in front, as the eight bytes of a word in the
// order written, each pair of digits found by a division of its own, none waiting for another.
std::uint64_t eight_digits(std::uint32_t value) {
  const std::uint32_t high = value / 10000;
  const std::uint32_t low = value % 10000;
  return pair_bytes(high / 100) | pair_bytes(high % 100) << 16 | pair_bytes(low / 100) << 32 |
         pair_bytes(low % 100) << 48;
}

// A wage is mantissa * 2^exponent with a 53-bit mantissa. Up to 2^43 (about 8.8e12) its
// count of millionths fits 64 bits; below 2^-68 it rounds to zero anyway and the shift
// would leave 128 bits.
constexpr int max_fast_exponent = -10;
constexpr int min_fast_exponent = -120;

// The six-decimal text exactly as printf rounds it (to nearest, ties to even), in integers:
// the count of millionths is mantissa * 10^6 shifted right by -exponent, and the bits
// shifted out decide the rounding; returns its end, or null outside the range above. Every
// displayed or listed record has a wage, and this is cheaper than to_chars's general conversion
// (bench/README.md has the measure). Neither the rounding nor a whole part below 10^8 (one
// word of its digits) takes a branch on the wage's value: wages of four
// digits and of five side by side, rounded up and down by turns, would have it guessed wrong
// half the time.
char* fixed6_in_integers(double value, char* first) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  const int exponent = biased - 1075;
  if (biased == 0 || exponent > max_fast_exponent || exponent < min_fast_exponent) return nullptr;
  const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | std::uint64_t{1} << 52;
  const uint128 scaled = uint128{mantissa} * 1000000u;
  const int shift = -exponent;
  std::uint64_t millionths = 0;
  bool up = false;
  if (shift < 64) {  // every wage from about 0.0005 up: the shifts in 64 bits
    const auto low = static_cast<std::uint64_t>(scaled);
    millionths = static_cast<std::uint64_t>(scaled >> 64) << (64 - shift) | low >> shift;
    const std::uint64_t rest = low & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    up = (rest > half) | ((rest == half) & ((millionths & 1) != 0));
  } else {
    millionths = static_cast<std::uint64_t>(scaled >> shift);
    const uint128 rest = scaled & ((uint128{1} << shift) - 1);
    const uint128 half = uint128{1} << (shift - 1);
    up = rest > half || (rest == half && (millionths & 1) != 0);
  }
  millionths += up;

  char* p = first;
  if (bits >> 63) *p++ = '-';  // -0.0 and tiny negatives too, as printf writes them
  const std::uint64_t whole = millionths / 1000000;
  if (whole < 100000000) {
    const std::size_t digits = digit_count(static_cast<std::uint32_t>(whole));
    const std::uint64_t word =
        eight_digits(static_cast<std::uint32_t>(whole)) >> (8 * (8 - digits));
    std::memcpy(p, &word, sizeof word);
    p += digits;
  } else {
    p = std::to_chars(p, p + 20, whole).ptr;
  }
  *p++ = '.';
  // The six decimals, zeros included, as three pairs of digits.
  const auto fraction = static_cast<std::uint32_t>(millionths % 1000000);
  const std::uint32_t low = fraction % 10000;
  std::memcpy(p, digit_pairs.data() + std::size_t{2} * (fraction / 10000), 2);
  std::memcpy(p + 2, digit_pairs.data() + std::size_t{2} * (low / 100), 2);
  std::memcpy(p + 4, digit_pairs.data() + std::size_t{2} * (low % 100), 2);
  return p + 6;
}

}  // namespace

number_text int_text(std::int64_t value) {
  number_text t;
  auto end = std::to_chars(t.chars.data(), t.chars.data() + t.chars.size(), value).ptr;
  t.size = static_cast<std::size_t>(end - t.chars.data());
  return t;
}

// to_chars rounds the exact binary value, as printf's "%f" does, so the six decimals match
// what the C library would print for every wage, infinities included.
char* write_fixed6(char* first, double value) {
  if (char* const end = fixed6_in_integers(value, first)) return end;
  return std::to_chars(first, first + fixed6_room, value, std::chars_format::fixed, 6).ptr;
}

number_text fixed6_text(double value) {
  number_text t;
  t.size = static_cast<std::size_t>(write_fixed6(t.chars.data(), value) - t.chars.data());
  return t;
}

}  // namespace text
