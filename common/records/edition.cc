/*
 * Runs an edition's program: run_edition sets up the filing and hands over the menu loop as the
 * dialogue, with the end of the filing as a second step. menu_loop goes round until the clerk
 * quits or an exception leaves it. Every round works on the same register and filing dialogue.
 */
#include "edition.h"

#include "ask.h"
#include "data_file.h"
#include "display.h"
#include "program.h"
#include "shared_texts.h"

namespace records {
namespace {

void menu_loop(io::console& con, const edition_menu& menu, staff_register& reg,
               filing_dialogue& filer) {
  for (;;) {
    switch (io::ask_choice<io::main_choice>(con, menu.text)) {
      case io::main_choice::enter:
        // The size is asked while the arguments are evaluated, so before staff_new begins.
        menu.staff_new(con, reg, io::ask_int(con, prompt_batch_size), filer);
        break;
      case io::main_choice::display:
        staff_look(con, reg.staffs, /*end=*/reg.count, /*start=*/0);
        break;
      case io::main_choice::search:
        menu.staff_search(con, reg, io::ask_choice<io::search_mode>(con, menu_search_mode));
        break;
      case io::main_choice::edit:
        menu.staff_DELandMOD(con, reg, io::ask_choice<io::action>(con, menu_action));
        break;
      case io::main_choice::list_file:
        if (menu.staff_show != nullptr) menu.staff_show(con, reg);
        break;
      case io::main_choice::quit: return;
      default: break;  // any other choice brings the menu back
    }
  }
}

}  // namespace

int run_edition(const edition_menu& menu, filing::layout layout, staff_register& reg) {
  // Each object is built on the one before it, so this order must stay; they are destroyed in
  // reverse.
  system_data_file file;
  filing filer(layout, file, system_clock());
  filing_dialogue said(filer);
  return io::run_dialogue([&](io::console& con) { menu_loop(con, menu, reg, said); },
                          [&said] { return said.end(); });
}

}  // namespace records
