/*
 * Runs batch entry through records::enter_batches, with records::record_line as the formatter and
 * this edition's own continue prompt.
 */
#include "entry.h"

#include "record_line.h"
#include "staff_v3.h"
#include "v3_texts.h"

namespace staff_v3 {

void staff_new(io::console& con, records::staff_register& reg, std::int32_t n,
               records::filing_dialogue& filer) {
  records::enter_batches(con, reg, n, prompt_continue, records::record_line, filer);
}

}  // namespace staff_v3
