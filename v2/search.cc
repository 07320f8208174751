#include "display.h"
#include "query.h"
#include "search_index.h"
#include "staff_v2.h"
#include "v2_texts.h"

std::optional<std::int32_t> staff_search(console& con, const staff_register& reg,
                                         search_mode mode) {
  const std::optional<query> q = ask_query(con, mode);
  if (!q) return std::nullopt;  // no prompt, no search, and no "not found" either
  std::optional<std::int32_t> first;
  for_each_match(reg, *q, [&](std::int32_t i) {
    first = i;
    return false;  // the first match only
  });
  if (!first) {
    con.put(msg_not_found);
    return std::nullopt;
  }
  staff_look(con, reg.staffs, /*end=*/*first + 1, /*start=*/*first);
  return first;  // its slot index is never shown
}
