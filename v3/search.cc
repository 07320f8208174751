/*
 * Asks for a query, then walks the register's matches, showing each record followed by its slot
 * index, the number staff_DELandMOD asks for afterwards.
 */
#include "display.h"
#include "query.h"
#include "search_index.h"
#include "staff_v3.h"
#include "v3_texts.h"

namespace staff_v3 {

static_assert(label_slot_index.size() <= records::labelled_int_label_room);

void staff_search(io::console& con, const records::staff_register& reg, io::search_mode mode) {
  const std::optional<records::query> q = records::ask_query(con, mode);
  if (!q) return;
  bool found = false;
  records::for_each_match(reg, *q, [&](std::int32_t i) {
    // The end is exclusive: for i = 4 the range runs from 4 to 5, slot 4 alone.
    records::staff_look(con, reg.staffs, /*end=*/i + 1, /*start=*/i);
    found = true;
    records::put_labelled_int(con, label_slot_index, i);
    return true;  // every match, in slot order
  });
  if (!found) con.put(records::msg_not_found);
}

}  // namespace staff_v3
