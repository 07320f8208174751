#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "console.h"
#include "staff_info.h"

namespace records {

// Shows slots start .. end - 1 as eight labelled lines each. Note the order: the end slot
// comes before the start slot, as every caller of this register writes it.
void staff_look(io::console& con, std::span<const staff_info> staffs, std::int32_t end,
                std::int32_t start);

// The longest label put_labelled_int writes in place.
inline constexpr std::size_t labelled_int_label_room = 32;

// Shows a line of the label, the integer and a line end, written in place as a block is
// where the label takes at most labelled_int_label_room bytes: a search shows the slot of
// every record it finds this way, hundreds of them for one education (bench/README.md has
// the measure).
void put_labelled_int(io::console& con, std::string_view label, std::int32_t value);

}  // namespace records
