/*
 * Runs batch entry through records::enter_batches, giving it this edition's continue prompt and
 * record_text as the formatter.
 */
#include "entry.h"

#include "record_text.h"
#include "staff_v2.h"
#include "v2_texts.h"

namespace staff_v2 {

void staff_new(io::console& con, records::staff_register& reg, std::int32_t n,
               records::filing_dialogue& filer) {
  records::enter_batches(con, reg, n, prompt_continue, record_text, filer);
}

}  // namespace staff_v2
