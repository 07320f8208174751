// Decimal texts of numbers, as the dialogue and the data file spell them: integers with as
// many digits as they need and a leading '-', wages in fixed point with exactly six decimals.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

struct number_text {
  // The largest double has 309 digits before the point; with sign, point and six decimals
  // the fixed-point text stays well inside this.
  std::array<char, 328> chars;
  std::size_t size;
  std::string_view view() const { return {chars.data(), size}; }
};

number_text int_text(std::int64_t value);
number_text fixed6_text(double value);
