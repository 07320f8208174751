#include "entry.h"

#include "ask.h"
#include "data_file.h"
#include "shared_texts.h"

void enter_fields(console& con, staff_info& slot) {
  // The byte dropped after each number is normally its line end, so the text that follows
  // starts on a fresh line; anything typed right after the number is dropped instead.
  slot.number = ask_int(con, prompt_number);
  con.drop_char();
  ask_text(con, prompt_name, slot.name);
  ask_text(con, prompt_sex, slot.sex);
  slot.age = ask_int(con, prompt_age);
  con.drop_char();
  ask_text(con, prompt_education, slot.education);
  slot.wage = ask_wage(con, prompt_wage);
  con.drop_char();
  ask_text(con, prompt_address, slot.address);
  slot.phone = ask_int(con, prompt_phone);  // its line end stays pending
}

namespace {

// One batch; false when the register filled up and entry must end at once.
bool enter_batch(console& con, staff_register& reg, std::int32_t n, data_file& ptr1,
                 record_form form) {
  for (std::int32_t i = 0; i < n; ++i) {
    if (reg.count == max_staffs) {
      con.put(msg_register_full);
      return false;
    }
    staff_info& slot = reg.staffs[static_cast<std::size_t>(reg.count)];
    enter_fields(con, slot);
    ++reg.count;  // held from here on, before it reaches the file
    if (!ptr1.append(form(slot))) con.put(msg_write_failed);
  }
  return true;
}

}  // namespace

void enter_batches(console& con, staff_register& reg, std::int32_t n,
                   std::string_view prompt_continue, record_form form) {
  {  // the data file is open for this block only
    std::optional<data_file> ptr1 = data_file::open_for_update();
    if (!ptr1) cannot_open_file(con, 0);
    char go_on = 'e';
    while (go_on == 'e' && enter_batch(con, reg, n, *ptr1, form)) {
      con.put(prompt_continue);
      con.discard_line();  // the rest of the telephone number's line
      go_on = con.read_char();
    }
  }
  con.put_int(reg.staffs[0].number);  // no line end: the menu follows on the same line
}
