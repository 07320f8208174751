// A text field of a record: a fixed array of bytes holding the text and a terminating zero.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace text {

namespace detail {

// The first zero byte of the word at `at`, or N when it has none. A word's lowest zero byte
// is the lowest byte whose high bit is set in (word - 0x01..01) & ~word & 0x80..80. The word
// is read straight from the field, with no copy between, so the read never waits for smaller
// stores to be put together.
template <class Word, std::size_t N>
std::size_t zero_in_word(const std::array<char, N>& field, std::size_t at) {
  constexpr Word ones = static_cast<Word>(0x0101010101010101), highs = ones << 7;
  Word word = 0;
  std::memcpy(&word, field.data() + at, sizeof word);
  const Word zeros = (word - ones) & ~word & highs;
  return zeros == 0 ? N : at + static_cast<std::size_t>(std::countr_zero(zeros)) / 8;
}

}  // namespace detail

// The length of the text a field holds, up to its first zero byte (N when it has none), as
// strnlen finds it, looked for a word of eight bytes at a time (four for a shorter field):
// the display block and the listing's row take four texts' lengths for every record, and a
// call of the C library for each cost more than the copy (bench/README.md has the measure).
// The last word is the one that ends with the field, which may overlap the word before it:
// the bytes they share hold no zero, or the search would have ended there.
template <std::size_t N>
std::size_t text_size_by_words(const std::array<char, N>& field) {
  static_assert(std::endian::native == std::endian::little, "the bytes' order in a word");
  static_assert(N >= 4, "a field of at least a word of four bytes");
  using word = std::conditional_t<(N >= 8), std::uint64_t, std::uint32_t>;
  constexpr std::size_t size = sizeof(word);
  for (std::size_t at = 0; at + size < N; at += size) {
    if (const std::size_t zero = detail::zero_in_word<word>(field, at); zero != N) return zero;
  }
  return detail::zero_in_word<word>(field, N - size);
}

// The text a field holds, up to its terminating zero byte.
template <std::size_t N>
std::string_view field_text(const std::array<char, N>& field) {
  return {field.data(), text_size_by_words(field)};
}

// Stores text that the caller has already checked to fit (at most N - 1 bytes).
template <std::size_t N>
void set_field(std::array<char, N>& field, std::string_view text) {
  const std::size_t n = std::min(text.size(), N - 1);
  std::memcpy(field.data(), text.data(), n);
  std::fill(field.begin() + static_cast<std::ptrdiff_t>(n), field.end(), '\0');
}

}  // namespace text
