/*
 * Writes a range of register slots to the console, one labelled line per field. staff_look clamps
 * the range to the table and passes each slot to show_record, which prints its fields in a fixed
 * order.
 */
#include "display.h"

#include <algorithm>

#include "shared_texts.h"

namespace {

// One line of the block: its label, the value, the line end.
void show_line(console& con, std::string_view label, std::int32_t value) {
  con.put(label);
  con.put_int(value);
  con.put(line_end);
}

void show_line(console& con, std::string_view label, std::string_view text) {
  con.put(label);
  con.put(text);
  con.put(line_end);
}

// Named apart from show_line, whose integer overload would accept a double and cut 1234.5 to 1234.
void show_wage(console& con, double wage) {
  con.put(label_wage);
  con.put_fixed6(wage);
  con.put(line_end);
}

void show_record(console& con, const staff_info& r) {
  show_line(con, label_number, r.number);
  show_line(con, label_name, field_text(r.name));
  show_line(con, label_sex, field_text(r.sex));
  show_line(con, label_age, r.age);
  show_line(con, label_education, field_text(r.education));
  show_wage(con, r.wage);
  show_line(con, label_address, field_text(r.address));
  show_line(con, label_phone, r.phone);
}

}  // namespace

void staff_look(console& con, std::span<const staff_info> staffs, std::int32_t end,
                std::int32_t start) {
  end = std::min(end, static_cast<std::int32_t>(staffs.size()));  // never past the table
  // A negative start begins at slot 0; an end at or below start shows nothing.
  for (std::int32_t s = std::max(start, 0); s < end; ++s) {
    show_record(con, staffs[static_cast<std::size_t>(s)]);
  }
}
