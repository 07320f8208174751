// A record as one CSV row (RFC 4180): the eight fields in the listing's order, separated by
// commas and ended by CR LF, a text quoted when it holds a comma, a quote, CR or LF, and its
// quotes doubled. The wage has six decimals, as the listing prints it. A text that a
// spreadsheet would take for a formula can be guarded with a leading apostrophe.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "number_text.h"
#include "staff_info.h"
#include "utf8_from_gbk.h"

namespace staff_export {

class csv_row {
 public:
  // Texts are converted to UTF-8, or copied as they are when gbk is set. With guard, a text
  // that begins with '=', '+', '-', '@', a tab or a carriage return gets an apostrophe before
  // it, which a spreadsheet takes as "this is text" and does not show; numbers never do.
  csv_row(bool gbk, bool guard);

  // The row's bytes, valid until the next call.
  std::string_view of(const records::staff_info& r);
  // A whole line of GBK text, such as the header row, as the texts go out.
  static constexpr std::size_t max_line = 100;
  std::string_view line(std::string_view gbk);
  // How many bytes of the texts were not GBK, each written as U+FFFD.
  std::uint64_t bad_bytes() const { return bad_bytes_; }

 private:
  template <std::size_t N>
  char* put_text(char* p, const std::array<char, N>& field);
  char* put_quoted(char* p, std::string_view gbk, bool guarded);
  char* put_bytes(char* p, std::string_view gbk);

  // The longest row: every text at its full capacity and every byte of it tripled (a quote
  // doubled, or a bad byte as U+FFFD), guarded and in quotes; the numbers at their longest;
  // the seven commas, the line end, and the byte a conversion may change past its end.
  static constexpr std::size_t text_bytes = records::name_capacity + records::sex_capacity +
                                            records::education_capacity + records::address_capacity;
  static constexpr std::size_t quotes = 8 + 4;  // around each of the four texts, and a guard
  static constexpr std::size_t longest = text_bytes * utf8_from_gbk::max_growth + quotes +
                                         3 * text::int_room + text::fixed6_room + 7 + 2 + 1;
  static_assert(max_line * utf8_from_gbk::max_growth + 1 <= longest);

  bool gbk_;
  bool guard_;
  utf8_from_gbk utf8_;
  std::array<char, longest> bytes_;
  std::uint64_t bad_bytes_ = 0;
};

}  // namespace staff_export
