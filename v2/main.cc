// staff_v2, the second edition of the staff register.
#include "ask.h"
#include "choices.h"
#include "display.h"
#include "filing.h"
#include "program.h"
#include "staff_v2.h"
#include "v2_texts.h"

namespace {

// The register of this run: static, so it starts zero-filled with count 0, and nothing is
// loaded from the data file.
staff_register reg;

void dialogue(console& con, filing& filer) {
  for (;;) {
    switch (ask_choice<main_choice>(con, menu)) {
      case main_choice::enter: staff_new(con, reg, ask_int(con, prompt_batch_size), filer); break;
      case main_choice::display: staff_look(con, reg.staffs, /*end=*/reg.count, /*start=*/0); break;
      case main_choice::search:
        staff_search(con, reg, ask_choice<search_mode>(con, menu_search_mode));
        break;  // shown, not used
      case main_choice::edit:
        staff_DELandMOD(con, reg, ask_choice<action>(con, menu_action));
        break;
      case main_choice::quit: return;
      default: break;  // 5 (no listing here) and every other choice bring the menu back
    }
  }
}

}  // namespace

int main() {
  filing filer(filing::layout::run_together);
  return run_dialogue([&filer](console& con) { dialogue(con, filer); },
                      [&filer] { return filer.end(); });
}
