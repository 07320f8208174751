// staff_v1, the first edition of the staff register: batches of records in memory only.
#include <algorithm>
#include <string_view>

#include "ask.h"
#include "choices.h"
#include "field.h"
#include "number_text.h"
#include "program.h"
#include "record_entry.h"
#include "v1_staff_info.h"
#include "v1_texts.h"

namespace staff_v1 {

static_assert(text::says_number(msg_batch_too_big, max_staffs),
              "the text tells the register's size");

namespace {

// The register of this run: static, so every slot starts zero-filled. Nothing is ever
// saved.
staff_register staffs;

// The first edition's wage is a whole number.
std::int32_t ask_whole_wage(io::console& con, std::string_view prompt) {
  return io::ask_int(con, prompt, io::int_field::whole_wage);
}

constexpr io::entry_prompts entry_prompts{prompt_number,  prompt_name,      prompt_sex,
                                          prompt_age,     prompt_education, prompt_wage,
                                          prompt_address, prompt_phone};

// Every batch overwrites slots 0 to n - 1; what earlier batches left above stays there. The
// line end after each record's telephone is skipped by the next number read.
void staff_new(io::console& con, staff_register& reg, std::int32_t n) {
  for (std::int32_t i = 0; i < n; ++i) {
    io::enter_fields(con, reg[static_cast<std::size_t>(i)], entry_prompts, ask_whole_wage);
  }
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
