// The second edition's record text: the eight fields run together, numbers in decimal and
// the wage with six decimals, with no separator and no line end.
#pragma once

#include <string>

#include "staff_info.h"

std::string record_text(const staff_info& record);
