// GBK text as UTF-8, for the export. The platform layer does the converting; what it has
// converted once is remembered here, because a call into the C library costs more than the
// rest of a row's work, and a register uses the same few thousand characters over and over.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace staff_export {

class utf8_from_gbk {
 public:
  // The most bytes one byte of GBK text becomes: three for U+FFFD, and a two-byte character
  // takes at most three (GBK has only characters of the Basic Multilingual Plane).
  static constexpr std::size_t max_growth = 3;

  // Converting also tells whether the text holds one of the marked bytes (single-byte
  // characters), so that a caller who must treat those apart needs no pass of its own.
  explicit utf8_from_gbk(std::string_view marked = {});

  struct converted {
    char* end;        // of the UTF-8 written
    bool marked;      // a marked byte was among the GBK bytes
    std::size_t bad;  // bytes written as U+FFFD
  };
  // Writes the UTF-8 of a GBK text that ends at its first zero byte, from out on. A byte that
  // does not begin a character becomes U+FFFD, and the next byte is looked at afresh, as the
  // C library's converter goes on after a bad byte. The caller provides room for max_growth
  // bytes per byte and one more, which may be found changed.
  converted convert(const char* gbk, char* out) {
    const auto* p = reinterpret_cast<const unsigned char*>(gbk);
    char marks = 0;
    std::size_t bad = 0;
    // One look-up per character, by its first byte and the next (at worst the zero byte);
    // how far to move on is decided by branches rather than computed from what the table
    // holds, so that the next look-up need not wait for the last one.
    while (*p != 0) {
      const step& s = starting_at(p);
      marks = static_cast<char>(marks | s[3]);
      out = put(out, s);
      if ((s[3] & (two_bit | bad_bit)) == two_bit) {
        p += 2;
      } else if ((s[3] & bad_bit) == 0) {
        ++p;
      } else {
        ++bad;  // U+FFFD went out
        ++p;
      }
    }
    return {out, (marks & marked_bit) != 0, bad};
  }
  // The same for bytes that need not be followed by a zero byte (and hold none).
  converted convert(std::string_view gbk, char* out) {
    text_.assign(gbk);
    return convert(text_.c_str(), out);
  }

 private:
  // What a byte alone, or a lead byte and its trail, become: the UTF-8 in the first three
  // bytes (U+FFFD when they are no character), then its length in bits 0-1, whether they
  // are no character in bit 2, whether the byte is marked in bit 3 and whether the
  // character took two bytes in bit 4. 0: not asked yet.
  using step = std::array<char, 4>;
  static constexpr char length_bits = 3;
  static constexpr char bad_bit = 4;
  static constexpr char marked_bit = 8;
  static constexpr char two_bit = 16;
  // Always the four bytes: the caller's room allows it, and a copy of fixed size is one move.
  static char* put(char* out, const step& s) {
    std::memcpy(out, s.data(), s.size());
    return out + (s[3] & length_bits);
  }
  static step character(std::string_view utf8);
  step ask(std::string_view gbk) const;
  // The character that starts at p, found by its byte and the next (which can be read: it
  // is at worst the text's zero byte). The first byte picks the row, so that the characters
  // of a text, which share a few lead bytes, sit close together in the cache.
  const step& starting_at(const unsigned char* p) {
    step& s = with_next_[std::size_t{p[0]} * 256 + p[1]];
    if (s[3] == 0) learn(s, p);
    return s;
  }
  void learn(step& s, const unsigned char* p);  // the first time a byte and its next are met

  std::array<step, 256> alone_{};                         // every byte alone, asked at the start
  std::array<step, std::size_t{256} * 256> with_next_{};  // a byte and the next, when met
  mutable std::string answer_;  // the platform's answer, kept for its capacity
  std::string text_;            // a text given by its length, with a zero byte
};

}  // namespace staff_export
