#include "csv_row.h"

#include <array>
#include <charconv>
#include <cstring>

namespace staff_export {

namespace {

char* put_int(char* p, std::int32_t value) {
  return std::to_chars(p, p + text::int_room, value).ptr;
}

// The bytes that make a text need quotes, looked up: every byte of a text kept as GBK.
constexpr std::string_view specials = ",\"\r\n";
constexpr auto special_table = [] {
  std::array<bool, 256> t{};
  for (const char c : specials) t[static_cast<unsigned char>(c)] = true;
  return t;
}();

bool needs_quotes(std::string_view text) {
  for (const char c : text) {
    if (special_table[static_cast<unsigned char>(c)]) return true;
  }
  return false;
}

// What a spreadsheet reads as the start of a formula, or strips before looking for one.
constexpr bool starts_formula(char first) {
  return first == '=' || first == '+' || first == '-' || first == '@' || first == '\t' ||
         first == '\r';
}

char* put(char* p, std::string_view bytes) {
  std::memcpy(p, bytes.data(), bytes.size());
  return p + bytes.size();
}

}  // namespace

csv_row::csv_row(bool gbk, bool guard) : gbk_(gbk), guard_(guard), utf8_(specials) {}

char* csv_row::put_bytes(char* p, std::string_view gbk) {
  if (gbk_) return put(p, gbk);
  const utf8_from_gbk::converted c = utf8_.convert(gbk, p);
  bad_bytes_ += c.bad;
  return c.end;
}

// The quote, comma, CR and LF bytes can never be the second byte of a GBK character, so the
// text can be looked at and cut at its quotes before it is converted.
char* csv_row::put_quoted(char* p, std::string_view gbk, bool guarded) {
  *p++ = '"';
  if (guarded) *p++ = '\'';
  for (std::size_t quote; (quote = gbk.find('"')) != std::string_view::npos;) {
    p = put(put_bytes(p, gbk.substr(0, quote)), "\"\"");
    gbk.remove_prefix(quote + 1);
  }
  p = put_bytes(p, gbk);
  *p++ = '"';
  return p;
}

// A text that needs no quotes, the usual case, costs one pass: converting it tells whether
// it needed them after all, and then the quoted form is written over it. A text kept as GBK
// is copied whole, its zero bytes too, and the row goes on after its text: a copy of known
// size costs less than one of the exact size.
template <std::size_t N>
char* csv_row::put_text(char* p, const std::array<char, N>& field) {
  const bool guarded = guard_ && starts_formula(field[0]);
  char* const start = p;
  if (guarded) *p++ = '\'';
  if (!gbk_) {
    const utf8_from_gbk::converted c = utf8_.convert(field.data(), p);
    if (c.marked) return put_quoted(start, text::field_text(field), guarded);
    bad_bytes_ += c.bad;
    return c.end;
  }
  const std::string_view text = text::field_text(field);
  if (needs_quotes(text)) return put_quoted(start, text, guarded);
  std::memcpy(p, field.data(), N);
  return p + text.size();
}

std::string_view csv_row::line(std::string_view gbk) {
  const char* const end = put_bytes(bytes_.data(), gbk.substr(0, max_line));
  return {bytes_.data(), static_cast<std::size_t>(end - bytes_.data())};
}

std::string_view csv_row::of(const records::staff_info& r) {
  char* p = bytes_.data();
  p = put_int(p, r.number);
  *p++ = ',';
  p = put_text(p, r.name);
  *p++ = ',';
  p = put_text(p, r.sex);
  *p++ = ',';
  p = put_int(p, r.age);
  *p++ = ',';
  p = put_text(p, r.education);
  *p++ = ',';
  p = text::write_fixed6(p, r.wage);
  *p++ = ',';
  p = put_text(p, r.address);
  *p++ = ',';
  p = put_int(p, r.phone);
  p = put(p, "\r\n");
  return {bytes_.data(), static_cast<std::size_t>(p - bytes_.data())};
}

}  // namespace staff_export
