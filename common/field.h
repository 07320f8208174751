// A text field of a record: a fixed array of bytes holding the text and a terminating zero.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// The length of the text a field holds, up to its first zero byte (N when it has none), as
// strnlen finds it, looked for eight bytes at a time within the field: the display block and
// the listing's row take four texts' lengths for every record, and a call of the C library
// for each cost more than the copy (bench/README.md has the measure). A word's lowest zero
// byte is the lowest byte whose high bit is set in (word - 0x01..01) & ~word & 0x80..80;
// bytes past the field in the last word are taken as 0xFF, never zero.
template <std::size_t N>
constexpr std::size_t text_size_by_words(const std::array<char, N>& field) {
  static_assert(std::endian::native == std::endian::little, "the bytes' order in a word");
  constexpr std::uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
  for (std::size_t at = 0; at < N; at += 8) {
    std::array<char, 8> bytes;
    bytes.fill('\xff');
    std::copy_n(field.begin() + static_cast<std::ptrdiff_t>(at), std::min<std::size_t>(8, N - at),
                bytes.begin());
    const auto word = std::bit_cast<std::uint64_t>(bytes);
    const std::uint64_t zeros = (word - ones) & ~word & highs;
    if (zeros != 0) return at + static_cast<std::size_t>(std::countr_zero(zeros)) / 8;
  }
  return N;
}

// The text a field holds, up to its terminating zero byte.
template <std::size_t N>
constexpr std::string_view field_text(const std::array<char, N>& field) {
  return {field.data(), text_size_by_words(field)};
}

// Stores text that the caller has already checked to fit (at most N - 1 bytes).
template <std::size_t N>
void set_field(std::array<char, N>& field, std::string_view text) {
  const std::size_t n = std::min(text.size(), N - 1);
  std::memcpy(field.data(), text.data(), n);
  std::fill(field.begin() + static_cast<std::ptrdiff_t>(n), field.end(), '\0');
}
