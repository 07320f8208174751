// The main menu of the second and full editions, written once: the loop that shows it and
// does what the clerk chooses, over a table of each edition's own operations, and the program
// around it.
#pragma once

#include <cstdint>
#include <string_view>

#include "choices.h"
#include "console.h"
#include "filing.h"
#include "filing_dialogue.h"
#include "staff_info.h"

namespace records {

// An edition's main menu: its text, and the edition's operation behind each option that is
// the edition's own. Option 2, the display of every held record, is the same in both. An
// option whose operation is null is not in the edition: its number brings the menu back, as
// every number the menu does not offer does.
struct edition_menu {
  std::string_view text;
  // 1: batches of n records, each filed as soon as it is held.
  void (*staff_new)(io::console& con, staff_register& reg, std::int32_t n, filing_dialogue& filer);
  // 3: the held records whose field equals what the clerk types.
  void (*staff_search)(io::console& con, const staff_register& reg, io::search_mode mode);
  // 4: find a record, then delete or modify it.
  void (*staff_DELandMOD)(io::console& con, staff_register& reg, io::action act);
  // 5: the data file as a table.
  void (*staff_show)(io::console& con, staff_register& reg);
};

// An edition's program: the menu over the register until the clerk chooses 0 or the input
// ends, each option's question asked first (the batch's size, the search mode, the action),
// the records entered filed to the data file in the layout given; then the end of the filing
// (filing_dialogue::end). Returns the exit status (io::run_dialogue).
int run_edition(const edition_menu& menu, filing::layout layout, staff_register& reg);

}  // namespace records
