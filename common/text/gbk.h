#pragma once
// What a GBK (code page 936) character is, for every piece that must not cut one in half: the
// line editor, the record line's fixed columns and the Windows console's writes. A double-byte
// character is a lead byte and a trail byte; any other byte stands alone. Which pairs GBK
// actually assigns is the platform's to know (platform::gbk_to_utf8); these rules only tell
// where a character starts and ends.

#include <cstddef>
#include <string_view>

namespace text::gbk {

constexpr bool is_lead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
constexpr bool is_trail(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

// The size of the character that starts at pos: two for a lead byte, one for anything else.
// A lead byte at the very end counts as two too, so a caller stepping by it never stops
// between a lead and the trail that has not come yet.
constexpr std::size_t char_size(std::string_view bytes, std::size_t pos) {
  return is_lead(static_cast<unsigned char>(bytes[pos])) ? 2 : 1;
}

// The whole characters at the head of the bytes, in at most limit bytes (limit no more than
// the bytes' size): a lead byte whose trail would not fit is left out with it.
constexpr std::size_t characters_within(std::string_view bytes, std::size_t limit) {
  std::size_t n = 0;
  while (n < limit && n + char_size(bytes, n) <= limit) n += char_size(bytes, n);
  return n;
}

// Where to cut the bytes so that at most limit of them are left and no character is cut in
// two: all of them when they fit (a lead byte at their end included, whose trail may come
// later), else the whole characters within the limit.
constexpr std::size_t size_cut_to(std::string_view bytes, std::size_t limit) {
  if (bytes.size() <= limit) return bytes.size();
  return characters_within(bytes, limit);
}

// The bytes less a lead byte at their very end, whose trail has not come yet: the part that
// ends where a character ends.
constexpr std::size_t size_without_unfinished_lead(std::string_view bytes) {
  return characters_within(bytes, bytes.size());
}

// How many columns a GBK text takes where it is shown, for what must line up there; null
// where every byte is a column.
using text_columns = std::size_t (*)(std::string_view gbk);

}  // namespace text::gbk
