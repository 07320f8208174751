#include "display.h"
#include "query.h"
#include "search_index.h"
#include "staff_v2.h"
#include "v2_texts.h"

namespace staff_v2 {

std::optional<std::int32_t> staff_search(io::console& con, const records::staff_register& reg,
                                         io::search_mode mode) {
  const std::optional<records::query> q = records::ask_query(con, mode);
  if (!q) return std::nullopt;  // no prompt, no search, and no "not found" either
  std::optional<std::int32_t> first;
  records::for_each_match(reg, *q, [&](std::int32_t i) {
    first = i;
    return false;  // the first match only
  });
  if (!first) {
    con.put(records::msg_not_found);
    return std::nullopt;
  }
  records::staff_look(con, reg.staffs, /*end=*/*first + 1, /*start=*/*first);
  return first;  // its slot index is never shown
}

}  // namespace staff_v2
