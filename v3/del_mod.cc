#include "ask.h"
#include "choices.h"
#include "edit.h"
#include "staff_v3.h"
#include "v3_texts.h"

namespace staff_v3 {

void staff_DELandMOD(io::console& con, records::staff_register& reg, io::action act) {
  switch (io::ask_choice<io::query_choice>(con, records::menu_query)) {
    case io::query_choice::by_number: staff_search(con, reg, io::search_mode::number); break;
    case io::query_choice::by_name: staff_search(con, reg, io::search_mode::name); break;
    default: break;  // quit, or a number the menu does not offer: no search
  }
  const std::int32_t confirmation =
      io::ask_int_or(con, records::prompt_confirm, 0);         // unreadable counts as no
  const std::int32_t k = io::ask_int(con, prompt_slot_index);  // asked whatever the answer was
  if (confirmation != 1 || (act != io::action::remove && act != io::action::modify)) return;
  if (k < 0 || k >= reg.count) {
    con.put(msg_no_such_slot);
    return;
  }
  if (act == io::action::remove) {
    records::delete_record(con, reg, k);
  } else {
    records::modify_record(con, reg, k);
  }
}

}  // namespace staff_v3
