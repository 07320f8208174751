#include "entry.h"

#include "record_line.h"
#include "staff_v3.h"
#include "v3_texts.h"

void staff_new(console& con, staff_register& reg, std::int32_t n, filing_dialogue& filer) {
  enter_batches(con, reg, n, prompt_continue, record_line, filer);
}
