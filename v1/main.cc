// staff_v1, the first edition of the staff register: batches of records in memory only.
#include <algorithm>
#include <string_view>

#include "ask.h"
#include "choices.h"
#include "field.h"
#include "number_text.h"
#include "program.h"
#include "v1_staff_info.h"
#include "v1_texts.h"

namespace staff_v1 {

static_assert(text::says_number(msg_batch_too_big, max_staffs),
              "the text tells the register's size");

namespace {

// The register of this run: static, so every slot starts zero-filled. Nothing is ever
// saved.
staff_register staffs;

// The byte dropped after the staff number, the age and the wage is normally its line end,
// so the text that follows starts on a fresh line; anything typed right after the number
// is dropped instead.
void enter_record(io::console& con, staff_info& slot) {
  slot.number = io::ask_int(con, prompt_number, io::int_field::staff_number);
  con.drop_char();
  io::ask_text(con, prompt_name, slot.name);
  io::ask_text(con, prompt_sex, slot.sex);
  slot.age = io::ask_int(con, prompt_age, io::int_field::age);
  con.drop_char();
  io::ask_text(con, prompt_education, slot.education);
  slot.wage = io::ask_int(con, prompt_wage, io::int_field::whole_wage);
  con.drop_char();
  io::ask_text(con, prompt_address, slot.address);
  slot.phone = io::ask_int(con, prompt_phone,
                           io::int_field::phone);  // its line end is skipped by the next number
}

// Every batch overwrites slots 0 to n - 1; what earlier batches left above stays there.
void staff_new(io::console& con, staff_register& reg, std::int32_t n) {
  for (std::int32_t i = 0; i < n; ++i) enter_record(con, reg[static_cast<std::size_t>(i)]);
}

void put_line(io::console& con, std::int32_t value) {
  con.put_int(value);
  con.put(line_end);
}

void put_line(io::console& con, std::string_view text) {
  con.put(text);
  con.put(line_end);
}

// Eight unlabelled lines per record, nothing between records.
void staff_look(io::console& con, const staff_register& reg, std::int32_t n) {
  n = std::min(n, max_staffs);  // never past the table
  for (std::int32_t i = 0; i < n; ++i) {
    const staff_info& r = reg[static_cast<std::size_t>(i)];
    put_line(con, r.number);
    put_line(con, text::field_text(r.name));
    put_line(con, text::field_text(r.sex));
    put_line(con, r.age);
    put_line(con, text::field_text(r.education));
    put_line(con, r.wage);
    put_line(con, text::field_text(r.address));
    put_line(con, r.phone);
  }
}

// This edition only asks the first question of a search; no record is examined, and
// nothing is read after it.
void staff_search(io::console& con, const staff_register& /*reg*/, io::search_mode mode) {
  if (mode == io::search_mode::education) con.put(prompt_search_education);
}

// A batch larger than the register is refused whole, so the last batch size never claims
// more slots than exist.
void take_batch(io::console& con, staff_register& reg, std::int32_t& last_batch) {
  const std::int32_t n = io::ask_int(con, prompt_batch_size);
  if (n > max_staffs) {
    con.put(msg_batch_too_big);
    return;
  }
  last_batch = n;
  staff_new(con, reg, n);
}

void dialogue(io::console& con) {
  std::int32_t last_batch = 0;  // the size typed for the most recent batch
  for (;;) {
    switch (io::ask_choice<io::main_choice>(con, menu)) {
      case io::main_choice::enter: take_batch(con, staffs, last_batch); break;
      case io::main_choice::display: staff_look(con, staffs, last_batch); break;
      case io::main_choice::search:
        staff_search(con, staffs, io::ask_choice<io::search_mode>(con, menu_search_mode));
        break;
      case io::main_choice::edit:
        io::ask_int(con, menu_action);
        break;  // read, but nothing changes
      case io::main_choice::quit: return;
      default: break;  // any other choice brings the menu back
    }
  }
}

}  // namespace

}  // namespace staff_v1

int main() { return io::run_dialogue(staff_v1::dialogue); }
