#include "display.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "number_text.h"
#include "shared_texts.h"

namespace records {

namespace {

// The pieces of a block, each written from p on, returning its end. A text is copied as its
// whole field, a copy of known size; the bytes copied past the text are written over by the
// pieces that follow, or lie past the block's end. Inlined by force, so that every label is a
// copy of known size too, and the integers' conversions with them (the block is flattened):
// left to itself, the compiler may call to_chars's general routine for each of the three.
[[gnu::always_inline]] inline char* put(char* p, std::string_view bytes) {
  std::memcpy(p, bytes.data(), bytes.size());
  return p + bytes.size();
}

[[gnu::always_inline]] inline char* put(char* p, std::int32_t value) {
  return std::to_chars(p, p + text::int_room, value).ptr;
}

[[gnu::always_inline]] inline char* put(char* p, double wage) {
  return text::write_fixed6(p, wage);
}

template <std::size_t N>
[[gnu::always_inline]] inline char* put(char* p, const std::array<char, N>& field) {
  std::memcpy(p, field.data(), N);
  return p + text::field_text(field).size();
}

// One line of the block: its label, the value, the line end.
template <class Value>
[[gnu::always_inline]] inline char* put_line(char* p, std::string_view label, const Value& value) {
  return put(put(put(p, label), value), line_end);
}

[[gnu::flatten]] char* put_block(char* p, const staff_info& r) {
  p = put_line(p, label_number, r.number);
  p = put_line(p, label_name, r.name);
  p = put_line(p, label_sex, r.sex);
  p = put_line(p, label_age, r.age);
  p = put_line(p, label_education, r.education);
  p = put_line(p, label_wage, r.wage);
  p = put_line(p, label_address, r.address);
  return put_line(p, label_phone, r.phone);
}

// The most a block can take: its labels and line ends, the three integers and the wage at
// their longest, and the texts' whole fields.
constexpr std::size_t block_room = label_number.size() + label_name.size() + label_sex.size() +
                                   label_age.size() + label_education.size() + label_wage.size() +
                                   label_address.size() + label_phone.size() + 8 * line_end.size() +
                                   3 * text::int_room + text::fixed6_room + name_capacity +
                                   sex_capacity + education_capacity + address_capacity;

}  // namespace

// Each record's block is written straight into the console's buffer, with one check of its
// room: the session shows thousands of blocks, and putting their pieces one by one, each
// through a text of its own, cost most of its time (bench/README.md has the measure).
void staff_look(io::console& con, std::span<const staff_info> staffs, std::int32_t end,
                std::int32_t start) {
  end = std::min(end, static_cast<std::int32_t>(staffs.size()));  // never past the table
  for (std::int32_t s = std::max(start, 0); s < end; ++s) {
    const staff_info& r = staffs[static_cast<std::size_t>(s)];
    con.put_written<block_room>([&r](char* first) { return put_block(first, r); });
  }
}

void put_labelled_int(io::console& con, std::string_view label, std::int32_t value) {
  if (label.size() > labelled_int_label_room) {  // more than its room: put as it comes
    con.put(label);
    con.put_int(value);
    con.put(line_end);
    return;
  }
  constexpr std::size_t room = labelled_int_label_room + text::int_room + line_end.size();
  con.put_written<room>([label, value](char* first) {
    std::memcpy(first, label.data(), label.size());
    return put(put(first + label.size(), value), line_end);
  });
}

}  // namespace records
