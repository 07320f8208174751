#include "whole_read.h"

#include <cstdint>

#include "platform.h"
#include "signals.h"

namespace platform {

namespace {

// The reader's wait for its turn: a try every millisecond, so that a run of appends (a few
// milliseconds) keeps it waiting no longer than it lasts, and so that clerks appending back
// to back cannot always come first. It gives up once the wait has passed, or once an ending
// signal was noted meanwhile (the program is to end, filing what waits). The pauses let the
// held signals through (signals::pause_ms), so a program stopped meanwhile stops holding
// nothing.
platform::lock_result shared_turn(int fd, int wait_ms) {
  const std::int64_t deadline = platform::milliseconds_now() + wait_ms;
  const int endings = signals::ending_caught();
  for (;;) {
    const platform::lock_result tried = platform::try_lock(fd, platform::lock_kind::shared);
    if (tried != platform::lock_result::busy) return tried;
    const std::int64_t left = deadline - platform::milliseconds_now();
    if (left <= 0 || signals::ending_caught() != endings) return tried;
    signals::pause_ms(1);
  }
}

}  // namespace

std::ptrdiff_t read_whole(int fd, std::span<char> into, bool& raced) {
  const signals::hold held;  // first held, then locked; unlocked, then let go
  const platform::lock_result lock = shared_turn(fd, raced ? 0 : turn_wait_ms);
  if (lock == platform::lock_result::busy || lock == platform::lock_result::failed) raced = true;
  const std::ptrdiff_t n = platform::read_some(fd, into);
  if (lock == platform::lock_result::held) platform::unlock(fd);
  return n;
}

}  // namespace platform
