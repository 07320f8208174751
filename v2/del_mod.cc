#include "ask.h"
#include "choices.h"
#include "edit.h"
#include "staff_v2.h"
#include "v2_texts.h"

namespace staff_v2 {

void staff_DELandMOD(io::console& con, records::staff_register& reg, io::action act) {
  std::optional<std::int32_t> target;  // stays empty when no search is made
  switch (io::ask_choice<io::query_choice>(con, records::menu_query)) {
    case io::query_choice::by_number:
      target = staff_search(con, reg, io::search_mode::number);
      break;
    case io::query_choice::by_name: target = staff_search(con, reg, io::search_mode::name); break;
    default: break;  // quit, or a number the menu does not offer
  }
  const bool confirmed =
      io::ask_int_or(con, records::prompt_confirm, 0) == 1;  // unreadable counts as no
  // Asked even when nothing was found; then no answer changes anything.
  if (!confirmed || !target) return;
  if (act == io::action::remove) records::delete_record(con, reg, *target);
  if (act == io::action::modify) records::modify_record(con, reg, *target);
}

}  // namespace staff_v2
