#pragma once
// What a UTF-8 character is, for every piece that takes one apart: the line editor gathering
// a typed character and the terminal's width of a converted one. The strict rule: a lead
// byte says how many bytes follow (C0, C1 and F5 to FF begin none, as their characters
// would be overlong or past U+10FFFF), and every byte that follows is a continuation byte.

#include <cstddef>
#include <string_view>

namespace text::utf8 {

constexpr bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The size of the character the byte begins: 1 for ASCII, 2 to 4 for a lead byte, 0 for a
// byte no character begins with.
constexpr std::size_t char_size(unsigned char lead) {
  return lead < 0x80                    ? 1
         : lead >= 0xC2 && lead <= 0xDF ? 2
         : lead >= 0xE0 && lead <= 0xEF ? 3
         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                        : 0;
}

// The code point of the character at the head of the bytes; -1 when they do not begin with
// a whole one.
constexpr long first_code_point(std::string_view bytes) {
  if (bytes.empty()) return -1;
  const auto lead = static_cast<unsigned char>(bytes[0]);
  const std::size_t size = char_size(lead);
  if (size == 0 || size > bytes.size()) return -1;
  long cp = size == 1 ? lead : lead & (0x3F >> (size - 1));
  for (std::size_t i = 1; i < size; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (!is_continuation(c)) return -1;
    cp = (cp << 6) | (c & 0x3F);
  }
  return cp;
}

static_assert(first_code_point("\xE5\xBC\xA0") == 0x5F20);  // 张
static_assert(first_code_point("\xC0\x80") == -1);          // an overlong NUL

}  // namespace text::utf8
