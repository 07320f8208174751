// The operations of the second edition's main menu, one per option.
#pragma once

#include <cstdint>
#include <optional>

#include "choices.h"
#include "console.h"
#include "filing_dialogue.h"
#include "staff_info.h"

namespace staff_v2 {

// Option 1: batches of n records, each appended to the data file as its record text.
void staff_new(io::console& con, records::staff_register& reg, std::int32_t n,
               records::filing_dialogue& filer);
// Option 3: shows the first held record whose field equals what the clerk types and returns
// its slot; no slot when nothing matches or the mode names no field.
std::optional<std::int32_t> staff_search(io::console& con, const records::staff_register& reg,
                                         io::search_mode mode);
// Option 4: find by staff number or name, confirm, then delete or modify the record
// found. The clerk never handles a slot index.
void staff_DELandMOD(io::console& con, records::staff_register& reg, io::action act);

}  // namespace staff_v2
