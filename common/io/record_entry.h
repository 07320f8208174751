// The eight questions that enter a record, as every edition asks them, for any edition's
// record: the prompts are the edition's own texts, and the wage is read as the edition reads
// it (a whole number in the first edition, a decimal one in the later ones).
#pragma once

#include <string_view>

#include "ask.h"
#include "console.h"

namespace io {

// The prompts of the eight questions, in the order they are asked.
struct entry_prompts {
  std::string_view number, name, sex, age, education, wage, address, phone;
};

// Asks for the eight fields of one record, straight into the slot; read_wage(con, prompt)
// asks for the wage. The byte dropped after each number is normally its line end, so the text
// that follows starts on a fresh line; anything typed right after the number is dropped
// instead. The telephone's line end stays pending.
template <class Record, class ReadWage>
void enter_fields(console& con, Record& slot, const entry_prompts& prompts, ReadWage read_wage) {
  slot.number = ask_int(con, prompts.number, int_field::staff_number);
  con.drop_char();
  ask_text(con, prompts.name, slot.name);
  ask_text(con, prompts.sex, slot.sex);
  slot.age = ask_int(con, prompts.age, int_field::age);
  con.drop_char();
  ask_text(con, prompts.education, slot.education);
  slot.wage = read_wage(con, prompts.wage);
  con.drop_char();
  ask_text(con, prompts.address, slot.address);
  slot.phone = ask_int(con, prompts.phone, int_field::phone);
}

}  // namespace io
