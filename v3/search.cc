#include "display.h"
#include "query.h"
#include "staff_v3.h"
#include "v3_texts.h"

void staff_search(console& con, const staff_register& reg, search_mode mode) {
  const std::optional<query> q = ask_query(con, mode);
  if (!q) return;
  bool found = false;
  for (std::int32_t i = 0; i < reg.count; ++i) {
    if (!matches(*q, reg.staffs[static_cast<std::size_t>(i)])) continue;
    staff_look(con, reg.staffs, /*end=*/i + 1, /*start=*/i);
    found = true;
    con.put(label_slot_index);
    con.put_int(i);
    con.put(line_end);
  }
  if (!found) con.put(msg_not_found);
}
