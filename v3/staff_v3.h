// The operations of the full edition's main menu, one per option.
#pragma once

#include <cstdint>

#include "choices.h"
#include "console.h"
#include "filing_dialogue.h"
#include "staff_info.h"

namespace staff_v3 {

// Option 1: batches of n records, each appended to the data file as a record line.
void staff_new(io::console& con, records::staff_register& reg, std::int32_t n,
               records::filing_dialogue& filer);
// Option 3: every held record whose field equals what the clerk types, with its slot index.
void staff_search(io::console& con, const records::staff_register& reg, io::search_mode mode);
// Option 4: find, confirm, then delete or modify by slot index.
void staff_DELandMOD(io::console& con, records::staff_register& reg, io::action act);
// Option 5: the data file as a table, read through the register's slots.
void staff_show(io::console& con, records::staff_register& reg);

}  // namespace staff_v3
