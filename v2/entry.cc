#include "entry.h"

#include "record_text.h"
#include "staff_v2.h"
#include "v2_texts.h"

void staff_new(console& con, staff_register& reg, std::int32_t n, filing_dialogue& filer) {
  enter_batches(con, reg, n, prompt_continue, record_text, filer);
}
