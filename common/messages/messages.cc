// What the messages do alike on every system: conversion to the stream's encoding and the
// placeholders.
#include "messages.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "gbk.h"
#include "utf8.h"

namespace messages {
namespace {

// The size of the UTF-8 character that starts the bytes at pos, by the one rule of utf8.h (1
// for a byte no whole character starts with, which then stands alone).
std::size_t utf8_char_size(std::string_view s, std::size_t pos) {
  const std::size_t size = text::utf8::char_size(static_cast<unsigned char>(s[pos]));
  return size != 0 && pos + size <= s.size() ? size : 1;
}

// A translation in GBK. The catalogue's checks hold every translation to characters GBK has;
// one that slipped through shows as a question mark rather than as bytes of another code page.
std::string to_gbk(std::string_view utf8) {
  std::string gbk_text;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const std::size_t size = utf8_char_size(utf8, pos);
    if (size == 1 && static_cast<unsigned char>(utf8[pos]) < 0x80) {
      gbk_text += utf8[pos];
    } else if (!platform::utf8_char_to_gbk(utf8.substr(pos, size), gbk_text)) {
      gbk_text += '?';
    }
    pos += size;
  }
  return gbk_text;
}

// The text with each {name} that a value names replaced by its bytes. Braces inside a GBK
// character (a trail byte may be one) are stepped over with the character.
std::string filled(std::string_view text, platform::encoding in,
                   std::initializer_list<value> values) {
  std::string out;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t size =
        in == platform::encoding::gbk ? text::gbk::char_size(text, pos) : utf8_char_size(text, pos);
    const std::size_t close = text.find('}', pos);
    if (text[pos] == '{' && close != std::string_view::npos) {
      const std::string_view name = text.substr(pos + 1, close - pos - 1);
      const value* v = nullptr;
      for (const value& each : values) {
        if (each.name == name) v = &each;
      }
      if (v != nullptr) {
        out += v->bytes;
        pos = close + 1;
        continue;
      }
    }
    out += text.substr(pos, size);
    pos += size;
  }
  return out;
}

}  // namespace

std::string text(message m, platform::encoding to, std::initializer_list<value> values) {
  // char may alias the bytes of any object, char8_t's too.
  const char* english = reinterpret_cast<const char*>(m.english);
  std::string_view utf8 = translation_utf8(english);
  if (utf8.empty()) utf8 = english;  // the English may hold a Chinese name too (职工.xlsx)
  if (to == platform::encoding::utf8) return filled(utf8, to, values);
  return filled(to_gbk(utf8), to, values);
}

}  // namespace messages
