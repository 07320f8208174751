// staff_v2, the second edition of the staff register.
#include <cstdint>

#include "edition.h"
#include "staff_v2.h"
#include "v2_texts.h"

namespace staff_v2 {
namespace {

// The register of this run: static, so it starts zero-filled with count 0, and nothing is
// loaded from the data file.
records::staff_register reg;

// Option 3 shows the record it finds; the slot found is option 4's.
void search_from_menu(io::console& con, const records::staff_register& r, io::search_mode mode) {
  staff_search(con, r, mode);
}

// No listing of the data file here: 5 brings the menu back, as any other number does.
constexpr records::edition_menu main_menu{
    .text = menu,
    .staff_new = staff_new,
    .staff_search = search_from_menu,
    .staff_DELandMOD = staff_DELandMOD,
    .staff_show = nullptr,
};

}  // namespace
}  // namespace staff_v2

int main() {
  return records::run_edition(staff_v2::main_menu, records::filing::layout::run_together,
                              staff_v2::reg);
}
