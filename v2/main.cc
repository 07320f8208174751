// staff_v2, the second edition of the staff register.
#include "ask.h"
#include "choices.h"
#include "data_file.h"
#include "display.h"
#include "filing.h"
#include "filing_dialogue.h"
#include "program.h"
#include "staff_v2.h"
#include "v2_texts.h"

namespace staff_v2 {

namespace {

// The register of this run: static, so it starts zero-filled with count 0, and nothing is
// loaded from the data file.
records::staff_register reg;

void dialogue(io::console& con, records::filing_dialogue& filer) {
  for (;;) {
    switch (io::ask_choice<io::main_choice>(con, menu)) {
      case io::main_choice::enter:
        staff_new(con, reg, io::ask_int(con, records::prompt_batch_size), filer);
        break;
      case io::main_choice::display:
        records::staff_look(con, reg.staffs, /*end=*/reg.count, /*start=*/0);
        break;
      case io::main_choice::search:
        staff_search(con, reg, io::ask_choice<io::search_mode>(con, records::menu_search_mode));
        break;  // shown, not used
      case io::main_choice::edit:
        staff_DELandMOD(con, reg, io::ask_choice<io::action>(con, records::menu_action));
        break;
      case io::main_choice::quit: return;
      default: break;  // 5 (no listing here) and every other choice bring the menu back
    }
  }
}

}  // namespace

}  // namespace staff_v2

int main() {
  records::system_data_file file;
  records::filing filer(records::filing::layout::run_together, file, records::system_clock());
  records::filing_dialogue said(filer);
  return io::run_dialogue([&said](io::console& con) { staff_v2::dialogue(con, said); },
                          [&said] { return said.end(); });
}
