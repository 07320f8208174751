// The bounded wait for a file's lock, the same on every system, over each system's one try
// (platform_posix.cc, platform_windows.cc).
#include <algorithm>
#include <cstdint>

#include "platform.h"
#include "signals.h"

namespace platform {

// The pause grows from a millisecond, so that a lock taken for one run of appends costs its
// waiter little, and stays at most 50 ms, so that a waiter comes soon after it is free.
lock_result lock(int fd, lock_kind kind, int wait_ms) {
  const std::int64_t deadline = milliseconds_now() + wait_ms;
  const int caught_before = signals::ending_caught();
  int pause = 1;
  for (;;) {
    const lock_result tried = try_lock(fd, kind);
    if (tried != lock_result::busy) return tried;
    const std::int64_t left = deadline - milliseconds_now();
    if (left <= 0 || signals::ending_caught() != caught_before) return lock_result::busy;
    signals::pause_ms(static_cast<int>(std::min<std::int64_t>(pause, left)));
    pause = std::min(pause * 2, kind == lock_kind::shared ? 1 : 50);
  }
}

}  // namespace platform
