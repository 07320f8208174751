// Record entry as the second and full editions share it; they differ only in the
// question after a batch and in the form a record takes in the data file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console.h"
#include "filing_dialogue.h"
#include "staff_info.h"

namespace records {

// Asks for the eight fields of one record, straight into the slot (io::enter_fields, with
// these editions' prompts and a wage that may have decimals).
void enter_fields(io::console& con, staff_info& slot);

using record_form = std::string (*)(const staff_info&);

// Takes batches of n records into the register, filing each one in the given form as soon as
// it is held, until the clerk answers anything but 'e' after a batch. When the data file
// can be neither opened nor created, says so and ends the dialogue with status 1.
void enter_batches(io::console& con, staff_register& reg, std::int32_t n,
                   std::string_view prompt_continue, record_form form, filing_dialogue& filer);

}  // namespace records
