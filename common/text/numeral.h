// What the two readers of numbers share: the console reading the clerk's answers and the
// record reader reading the data file both take numerals as the C library's conversions do.
#pragma once

#include <cstdint>

namespace text {

// White space as the C library skips it before a conversion: space, tab, line end, vertical
// tab, form feed and carriage return.
constexpr bool is_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

constexpr bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Stores the signed value when a 32-bit field can hold it. The magnitude need not be exact
// past 2^31: any larger one is refused alike.
constexpr bool to_int32(bool negative, std::int64_t magnitude, std::int32_t& value) {
  constexpr std::int64_t limit = std::int64_t{1} << 31;
  if (magnitude > (negative ? limit : limit - 1)) return false;
  value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
  return true;
}

}  // namespace text
