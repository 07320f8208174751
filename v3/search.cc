#include "display.h"
#include "query.h"
#include "search_index.h"
#include "staff_v3.h"
#include "v3_texts.h"

static_assert(label_slot_index.size() <= labelled_int_label_room);

void staff_search(console& con, const staff_register& reg, search_mode mode) {
  const std::optional<query> q = ask_query(con, mode);
  if (!q) return;
  bool found = false;
  for_each_match(reg, *q, [&](std::int32_t i) {
    staff_look(con, reg.staffs, /*end=*/i + 1, /*start=*/i);
    found = true;
    put_labelled_int(con, label_slot_index, i);
    return true;  // every match, in slot order
  });
  if (!found) con.put(msg_not_found);
}
