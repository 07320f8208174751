#include "edit.h"

#include <algorithm>

#include "ask.h"
#include "display.h"
#include "shared_texts.h"

void delete_record(console& con, staff_register& reg, std::int32_t k) {
  auto held = std::span(reg.staffs).first(static_cast<std::size_t>(reg.count));
  std::shift_left(held.begin() + k, held.end(), 1);
  --reg.count;
  staff_look(con, reg.staffs, /*end=*/reg.count, /*start=*/0);
}

void modify_record(console& con, staff_info& record) {
  // For a text field the byte dropped first is the field choice's line end.
  for (;;) {
    switch (ask_int(con, menu_field)) {
      case 1: record.number = ask_int(con, prompt_number); break;
      case 2: con.drop_char(), ask_text(con, prompt_name, record.name); break;
      case 3: con.drop_char(), ask_text(con, prompt_sex, record.sex); break;
      case 4: record.age = ask_int(con, prompt_age); break;
      case 5: con.drop_char(), ask_text(con, prompt_education, record.education); break;
      case 6: record.wage = ask_wage(con, prompt_wage); break;
      case 7: con.drop_char(), ask_text(con, prompt_address, record.address); break;
      case 8: record.phone = ask_int(con, prompt_phone); break;
      case 9: return;
      default: break;  // names no field: the menu again
    }
  }
}
