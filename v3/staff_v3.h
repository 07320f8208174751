// The operations of the full edition's main menu, one per option.
#pragma once

#include <cstdint>

#include "choices.h"
#include "console.h"
#include "filing_dialogue.h"
#include "staff_info.h"

// Option 1: batches of n records, each appended to the data file as a record line.
void staff_new(console& con, staff_register& reg, std::int32_t n, filing_dialogue& filer);
// Option 3: every held record whose field equals what the clerk types, with its slot index.
void staff_search(console& con, const staff_register& reg, search_mode mode);
// Option 4: find, confirm, then delete or modify by slot index.
void staff_DELandMOD(console& con, staff_register& reg, action act);
// Option 5: the data file as a table, read through the register's slots.
void staff_show(console& con, staff_register& reg);
