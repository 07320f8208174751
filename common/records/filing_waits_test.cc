// The waits of the programs the tests drive when a test must not sit out a real wait
// (test-waits/ in the build): a test that would otherwise wait out another program's lock,
// the end's minute or the half second between tries asks for shorter ones by these variables
// (milliseconds). Linked only into those programs: the programs clerks get never read them.
#include <cstdlib>

#include "filing.h"

namespace records {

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
          milliseconds_from("STAFF_TEST_END_WAIT_MS", usual_waits.end_ms),
          milliseconds_from("STAFF_TEST_IDLE_WAIT_MS", usual_waits.idle_ms)};
}

}  // namespace records
