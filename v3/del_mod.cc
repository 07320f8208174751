#include "ask.h"
#include "choices.h"
#include "edit.h"
#include "staff_v3.h"
#include "v3_texts.h"

void staff_DELandMOD(console& con, staff_register& reg, action act) {
  switch (ask_choice<query_choice>(con, menu_query)) {
    case query_choice::by_number: staff_search(con, reg, search_mode::number); break;
    case query_choice::by_name: staff_search(con, reg, search_mode::name); break;
    default: break;  // quit, or a number the menu does not offer: no search
  }
  const std::int32_t confirmation = ask_int_or(con, prompt_confirm, 0);  // unreadable counts as no
  const std::int32_t k = ask_int(con, prompt_slot_index);  // asked whatever the answer was
  if (confirmation != 1 || (act != action::remove && act != action::modify)) return;
  if (k < 0 || k >= reg.count) {
    con.put(msg_no_such_slot);
    return;
  }
  if (act == action::remove) {
    delete_record(con, reg, k);
  } else {
    modify_record(con, reg, k);
  }
}
