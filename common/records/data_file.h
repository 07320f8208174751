// The data file tarvik.txt in the current directory: its name, its opening for the readers
// (the listing), and what the clerk is told when it cannot be opened. Appends go through the
// filing owner alone (filing.h).
#pragma once

#include <optional>

#include "console.h"
#include "platform.h"

inline constexpr const char* data_file_name = "tarvik.txt";

// Opens an existing data file for reading; never creates one.
std::optional<platform::file> open_data_file_for_reading();

// Tells the clerk the data file cannot be opened, and ends the dialogue with status 1: the
// program then ends as it always does (program.h), filing what waits.
[[noreturn]] void cannot_open_file(console& con);
