#include "edit.h"

#include <algorithm>

#include "ask.h"
#include "choices.h"
#include "display.h"
#include "search_index.h"
#include "shared_texts.h"

void delete_record(console& con, staff_register& reg, std::int32_t k) {
  index_deleting(reg, k);
  auto held = std::span(reg.staffs).first(static_cast<std::size_t>(reg.count));
  std::shift_left(held.begin() + k, held.end(), 1);
  --reg.count;
  staff_look(con, reg.staffs, /*end=*/reg.count, /*start=*/0);
}

namespace {

// The byte dropped first is the field choice's line end, so the text is read from the next
// line (or, typed on the choice's line after one separating byte, from there).
template <std::size_t N>
void ask_text_after_choice(console& con, std::string_view prompt, std::array<char, N>& field) {
  con.drop_char();
  ask_text(con, prompt, field);
}

}  // namespace

void modify_record(console& con, staff_register& reg, std::int32_t k) {
  staff_info& record = reg.staffs[static_cast<std::size_t>(k)];
  for (;;) {
    switch (ask_choice<field_choice>(con, menu_field)) {
      case field_choice::number: {
        const field_change searched(reg, k, search_mode::number);
        record.number = ask_int(con, prompt_number, int_field::staff_number);
        break;
      }
      case field_choice::name: {
        const field_change searched(reg, k, search_mode::name);
        ask_text_after_choice(con, prompt_name, record.name);
        break;
      }
      case field_choice::sex: ask_text_after_choice(con, prompt_sex, record.sex); break;
      case field_choice::age: record.age = ask_int(con, prompt_age, int_field::age); break;
      case field_choice::education: {
        const field_change searched(reg, k, search_mode::education);
        ask_text_after_choice(con, prompt_education, record.education);
        break;
      }
      case field_choice::wage: record.wage = ask_wage(con, prompt_wage); break;
      case field_choice::address: ask_text_after_choice(con, prompt_address, record.address); break;
      case field_choice::phone: record.phone = ask_int(con, prompt_phone, int_field::phone); break;
      case field_choice::finish: return;
      default: break;  // names no field: the menu again
    }
  }
}
