#include "ask.h"

#include <algorithm>
#include <cstring>

#include "ask_texts.h"

namespace {

std::string_view too_long_complaint(std::size_t capacity) {
  switch (capacity) {
    case 4: return msg_text_too_long_3;
    case 16: return msg_text_too_long_15;
    case 30: return msg_text_too_long_29;
    case 32: return msg_text_too_long_31;
    default: return msg_text_too_long;
  }
}

}  // namespace

std::int32_t ask_int(console& con, std::string_view prompt) {
  for (;;) {
    con.put(prompt);
    std::int32_t value = 0;
    const read_status status = con.read_int(value);
    if (status == read_status::ok) return value;
    con.put(status == read_status::out_of_range ? msg_int_range : msg_need_int);
    con.discard_line();
  }
}

double ask_wage(console& con, std::string_view prompt) {
  for (;;) {
    con.put(prompt);
    double value = 0;
    const read_status status = con.read_wage(value);
    if (status == read_status::ok) return value;
    con.put(status == read_status::not_a_number ? msg_need_number : msg_number_range);
    con.discard_line();
  }
}

void ask_text(console& con, std::string_view prompt, std::span<char> field) {
  std::array<char, 64> line{};  // every field of every edition is smaller
  const auto room = std::span(line).first(std::min(field.size(), line.size()));
  for (;;) {
    con.put(prompt);
    const read_status status = con.read_line(room);
    if (status == read_status::ok) break;
    con.put(status == read_status::has_nul ? msg_text_nul : too_long_complaint(field.size()));
  }
  // Only what was read goes into the field; the rest of it is zeros.
  const std::size_t n = strnlen(room.data(), room.size());
  std::fill(field.begin(), field.end(), '\0');
  std::copy_n(room.begin(), n, field.begin());
}

std::int32_t read_int_or(console& con, std::int32_t otherwise) {
  std::int32_t value = 0;
  if (con.read_int(value) == read_status::ok) return value;
  con.discard_line();
  return otherwise;
}
