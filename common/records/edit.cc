/*
 * Deletes or modifies one held record in the register's table and keeps the search index told.
 * Deletion calls index_deleting before the slots move; modification puts a field_change around
 * each new number, name or education. Both trust the caller that slot k is held and do not check
 * it.
 */
#include "edit.h"

#include <algorithm>

#include "ask.h"
#include "choices.h"
#include "display.h"
#include "search_index.h"
#include "shared_texts.h"

namespace records {

void delete_record(io::console& con, staff_register& reg, std::int32_t k) {
  index_deleting(reg, k);
  auto held = std::span(reg.staffs).first(static_cast<std::size_t>(reg.count));
  // With count 5 and k 1, slots 2 to 4 move to 1 to 3; slot 4 then lies outside the count of 4.
  // Deleting the last record moves nothing.
  std::shift_left(held.begin() + k, held.end(), 1);
  --reg.count;
  staff_look(con, reg.staffs, /*end=*/reg.count, /*start=*/0);
}

namespace {

// The byte dropped first is the field choice's line end, so the text is read from the next
// line (or, typed on the choice's line after one separating byte, from there).
template <std::size_t N>
void ask_text_after_choice(io::console& con, std::string_view prompt, std::array<char, N>& field) {
  con.drop_char();
  io::ask_text(con, prompt, field);
}

}  // namespace

void modify_record(io::console& con, staff_register& reg, std::int32_t k) {
  staff_info& record = reg.staffs[static_cast<std::size_t>(k)];
  for (;;) {
    switch (io::ask_choice<io::field_choice>(con, menu_field)) {
      case io::field_choice::number: {
        // Made before the question and destroyed at the break, so it spans the overwriting of the
        // old number; if the question throws, it is destroyed with the number unchanged.
        const field_change searched(reg, k, io::search_mode::number);
        record.number = io::ask_int(con, prompt_number, io::int_field::staff_number);
        break;
      }
      case io::field_choice::name: {
        // The answer is written straight into the held field, so this must exist before the
        // question starts.
        const field_change searched(reg, k, io::search_mode::name);
        ask_text_after_choice(con, prompt_name, record.name);
        break;
      }
      case io::field_choice::sex: ask_text_after_choice(con, prompt_sex, record.sex); break;
      case io::field_choice::age:
        record.age = io::ask_int(con, prompt_age, io::int_field::age);
        break;
      case io::field_choice::education: {
        const field_change searched(reg, k, io::search_mode::education);
        ask_text_after_choice(con, prompt_education, record.education);
        break;
      }
      case io::field_choice::wage: record.wage = io::ask_wage(con, prompt_wage); break;
      case io::field_choice::address:
        ask_text_after_choice(con, prompt_address, record.address);
        break;
      case io::field_choice::phone:
        record.phone = io::ask_int(con, prompt_phone, io::int_field::phone);
        break;
      case io::field_choice::finish: return;
      default: break;  // names no field: the menu again
    }
  }
}

}  // namespace records
