// The waits of the programs as clerks get them.
#include "filing.h"

namespace records {

filing::waits filing::waits_of_this_build() { return usual_waits; }

}  // namespace records
