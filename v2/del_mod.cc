#include "ask.h"
#include "edit.h"
#include "staff_v2.h"
#include "v2_texts.h"

void staff_DELandMOD(console& con, staff_register& reg, std::int32_t action) {
  std::optional<std::int32_t> target;  // stays empty for query choice 3 and the like
  switch (ask_int(con, menu_query)) {
    case 1: target = staff_search(con, reg, 2); break;  // by staff number
    case 2: target = staff_search(con, reg, 3); break;  // by name
    default: break;
  }
  con.put(prompt_confirm);
  // Asked even when nothing was found; then no answer changes anything.
  if (read_int_or(con, 0) != 1 || !target) return;  // unreadable counts as no
  if (action == 1) delete_record(con, reg, *target);
  if (action == 2) modify_record(con, reg.staffs[static_cast<std::size_t>(*target)]);
}
