// The second edition's record text: the eight fields run together, numbers in decimal and
// the wage with six decimals, with no separator and no line end.
#pragma once

#include <string>

#include "staff_info.h"

namespace staff_v2 {

std::string record_text(const records::staff_info& record);

}  // namespace staff_v2
