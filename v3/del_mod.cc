#include "ask.h"
#include "edit.h"
#include "staff_v3.h"
#include "v3_texts.h"

void staff_DELandMOD(console& con, staff_register& reg, std::int32_t action) {
  const std::int32_t query_choice = ask_int(con, menu_query);
  if (query_choice == 1) staff_search(con, reg, 2);  // by staff number
  if (query_choice == 2) staff_search(con, reg, 3);  // by name
  con.put(prompt_confirm);
  const std::int32_t confirmation = read_int_or(con, 0);   // unreadable counts as no
  const std::int32_t k = ask_int(con, prompt_slot_index);  // asked whatever the answer was
  if (confirmation != 1 || (action != 1 && action != 2)) return;
  if (k < 0 || k >= reg.count) {
    con.put(msg_no_such_slot);
    return;
  }
  if (action == 1) {
    delete_record(con, reg, k);
  } else {
    modify_record(con, reg.staffs[static_cast<std::size_t>(k)]);
  }
}
