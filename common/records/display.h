#pragma once

#include <cstdint>
#include <span>

#include "console.h"
#include "staff_info.h"

namespace records {

// Shows slots start .. end - 1 as eight labelled lines each. Note the order: the end slot
// comes before the start slot, as every caller of this register writes it.
void staff_look(io::console& con, std::span<const staff_info> staffs, std::int32_t end,
                std::int32_t start);

}  // namespace records
