#include "staff_v3.h"

// The listing comes with the data file reader.
void staff_show(console&, staff_register&) {}
