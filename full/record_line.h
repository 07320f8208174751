// The data file's record line: eight right-aligned columns of 16, 16, 10, 10, 30, 15, 30 and
// 15 bytes and a line end. Widths are minimums: a longer value is written whole.
#pragma once

#include <string>

#include "staff_info.h"

std::string record_line(const staff_info& record);
