// staff_v3, the full edition of the staff register.
#include "edition.h"
#include "staff_v3.h"
#include "v3_texts.h"

namespace staff_v3 {
namespace {

// The register of this run: static, so it starts zero-filled with count 0, and nothing is
// loaded from the data file.
records::staff_register reg;

constexpr records::edition_menu main_menu{
    .text = menu,
    .staff_new = staff_new,
    .staff_search = staff_search,
    .staff_DELandMOD = staff_DELandMOD,
    .staff_show = staff_show,
};

}  // namespace
}  // namespace staff_v3

int main() {
  return records::run_edition(staff_v3::main_menu, records::filing::layout::lines, staff_v3::reg);
}
