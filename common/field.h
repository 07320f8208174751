// A text field of a record: a fixed array of bytes holding the text and a terminating zero.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

// The text a field holds, up to its terminating zero byte.
template <std::size_t N>
std::string_view field_text(const std::array<char, N>& field) {
  return {field.data(), strnlen(field.data(), N)};
}

// Stores text that the caller has already checked to fit (at most N - 1 bytes).
template <std::size_t N>
void set_field(std::array<char, N>& field, std::string_view text) {
  const std::size_t n = std::min(text.size(), N - 1);
  std::memcpy(field.data(), text.data(), n);
  std::fill(field.begin() + static_cast<std::ptrdiff_t>(n), field.end(), '\0');
}
