#include "ask.h"
#include "choices.h"
#include "edit.h"
#include "staff_v2.h"
#include "v2_texts.h"

void staff_DELandMOD(console& con, staff_register& reg, action act) {
  std::optional<std::int32_t> target;  // stays empty when no search is made
  switch (ask_choice<query_choice>(con, menu_query)) {
    case query_choice::by_number: target = staff_search(con, reg, search_mode::number); break;
    case query_choice::by_name: target = staff_search(con, reg, search_mode::name); break;
    default: break;  // quit, or a number the menu does not offer
  }
  const bool confirmed = ask_int_or(con, prompt_confirm, 0) == 1;  // unreadable counts as no
  // Asked even when nothing was found; then no answer changes anything.
  if (!confirmed || !target) return;
  if (act == action::remove) delete_record(con, reg, *target);
  if (act == action::modify) modify_record(con, reg, *target);
}
