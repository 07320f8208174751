#include "display.h"
#include "query.h"
#include "staff_v2.h"
#include "v2_texts.h"

std::optional<std::int32_t> staff_search(console& con, const staff_register& reg,
                                         search_mode mode) {
  const std::optional<query> q = ask_query(con, mode);
  if (!q) return std::nullopt;  // no prompt, no search, and no "not found" either
  for (std::int32_t i = 0; i < reg.count; ++i) {
    if (matches(*q, reg.staffs[static_cast<std::size_t>(i)])) {
      staff_look(con, reg.staffs, /*end=*/i + 1, /*start=*/i);
      return i;  // the first match only, and its slot index is never shown
    }
  }
  con.put(msg_not_found);
  return std::nullopt;
}
