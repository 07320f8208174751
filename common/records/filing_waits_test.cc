// The waits of the programs of the test build, which the tests drive: a test that would
// otherwise wait out another program's lock or the end's minute asks for shorter ones by
// these variables (milliseconds). Compiled only into the test build (STAFF_TEST_WAITS): the
// programs clerks get never read them.
#include <cstdlib>

#include "filing.h"

namespace {

int milliseconds_from(const char* variable, int otherwise) {
  const char* value = std::getenv(variable);
  if (value == nullptr || *value == '\0') return otherwise;
  char* end = nullptr;
  const long ms = std::strtol(value, &end, 10);
  return *end == '\0' && ms >= 0 && ms <= otherwise ? static_cast<int>(ms) : otherwise;
}

}  // namespace

filing::waits filing::waits_of_this_build() {
  return {milliseconds_from("STAFF_TEST_LOCK_WAIT_MS", usual_waits.lock_ms),
          milliseconds_from("STAFF_TEST_END_WAIT_MS", usual_waits.end_ms)};
}
