// The search question shared by the second and full editions: which field, and the value
// that a record's field must equal.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "choices.h"
#include "console.h"
#include "staff_info.h"

namespace records {

struct query {
  io::search_mode mode;
  std::int32_t number;
  std::array<char, education_capacity> text;  // large enough for every searched field
  bool text_fits;         // a text too long for the field (or holding a zero byte) matches nothing
  std::size_t text_size;  // bytes of text before its terminating zero
};

// Prints the mode's prompt and reads what to look for; nothing at all for other modes.
std::optional<query> ask_query(io::console& con, io::search_mode mode);

// Whole-text, byte-for-byte equality, or equal staff numbers.
bool matches(const query& q, const staff_info& record);

}  // namespace records
