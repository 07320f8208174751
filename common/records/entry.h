// Record entry as the second and full editions share it; they differ only in the
// question after a batch and in the form a record takes in the data file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console.h"
#include "staff_info.h"

// Asks for the eight fields of one record, straight into the slot.
void enter_fields(console& con, staff_info& slot);

using record_form = std::string (*)(const staff_info&);

// Takes batches of n records into the register, appending each one to the data file in the
// given form as soon as it is held, until the clerk answers anything but 'e' after a batch.
// Ends the process with status 0 when the data file can be neither opened nor created.
void enter_batches(console& con, staff_register& reg, std::int32_t n,
                   std::string_view prompt_continue, record_form form);
