#include "number_text.h"

#include <bit>
#include <charconv>
#include <cstring>

namespace {

__extension__ typedef unsigned __int128 uint128;  // GCC and Clang both have it

// A wage is mantissa * 2^exponent with a 53-bit mantissa. Up to 2^43 (about 8.8e12) its
// count of millionths fits 64 bits; below 2^-68 it rounds to zero anyway and the shift
// would leave 128 bits.
constexpr int max_fast_exponent = -10;
constexpr int min_fast_exponent = -120;

// The six-decimal text exactly as printf rounds it (to nearest, ties to even), in integers:
// the count of millionths is mantissa * 10^6 shifted right by -exponent, and the bits
// shifted out decide the rounding; returns its end, or null outside the range above. Every
// displayed or listed record has a wage, and this is cheaper than to_chars's general conversion
// (bench/README.md has the measure).
char* fixed6_in_integers(double value, char* first) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  const int exponent = biased - 1075;
  if (biased == 0 || exponent > max_fast_exponent || exponent < min_fast_exponent) return nullptr;
  const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | std::uint64_t{1} << 52;
  const uint128 scaled = uint128{mantissa} * 1000000u;
  const int shift = -exponent;
  auto millionths = static_cast<std::uint64_t>(scaled >> shift);
  const uint128 rest = scaled & ((uint128{1} << shift) - 1);
  const uint128 half = uint128{1} << (shift - 1);
  if (rest > half || (rest == half && (millionths & 1) != 0)) ++millionths;

  char* p = first;
  if (bits >> 63) *p++ = '-';  // -0.0 and tiny negatives too, as printf writes them
  p = write_digits_by_pairs(p, millionths / 1000000);
  *p++ = '.';
  // The six decimals, with their zeros: the digits of 1000000 + fraction after its 1.
  const auto fraction = static_cast<std::uint32_t>(millionths % 1000000);
  std::array<char, 7> decimals;
  write_digits_by_pairs(decimals.data(), 1000000 + fraction);
  std::memcpy(p, decimals.data() + 1, 6);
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
