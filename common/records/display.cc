#include "display.h"

#include <algorithm>

#include "shared_texts.h"

namespace {

void show_record(console& con, const staff_info& r) {
  con.put(label_number), con.put_int(r.number), con.put(line_end);
  con.put(label_name), con.put(field_text(r.name)), con.put(line_end);
  con.put(label_sex), con.put(field_text(r.sex)), con.put(line_end);
  con.put(label_age), con.put_int(r.age), con.put(line_end);
  con.put(label_education), con.put(field_text(r.education)), con.put(line_end);
  con.put(label_wage), con.put_fixed6(r.wage), con.put(line_end);
  con.put(label_address), con.put(field_text(r.address)), con.put(line_end);
  con.put(label_phone), con.put_int(r.phone), con.put(line_end);
}

}  // namespace

void staff_look(console& con, std::span<const staff_info> staffs, std::int32_t end,
                std::int32_t start) {
  end = std::min(end, static_cast<std::int32_t>(staffs.size()));  // never past the table
  for (std::int32_t s = std::max(start, 0); s < end; ++s) {
    show_record(con, staffs[static_cast<std::size_t>(s)]);
  }
}
