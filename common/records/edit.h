// Deletion and modification of one held record, shared by the second and full editions.
#pragma once

#include <cstdint>

#include "console.h"
#include "staff_info.h"

namespace records {

// Removes the record in slot k (0 <= k < count), moving every later record down one slot,
// then shows every remaining record.
void delete_record(io::console& con, staff_register& reg, std::int32_t k);

// The field menu for the record in slot k (0 <= k < count), until the clerk chooses 9; each
// value replaces its field at once.
void modify_record(io::console& con, staff_register& reg, std::int32_t k);

}  // namespace records
