/*
 * Takes a shared lock around one read, and reads all the same when the lock is not had.
 */
#include "whole_read.h"

#include "platform.h"
#include "signals.h"

std::ptrdiff_t read_whole(int fd, std::span<char> into, bool& raced) {
  const signals::hold held;  // first held, then locked; unlocked, then let go
  const platform::lock_result lock =
      platform::lock(fd, platform::lock_kind::shared, raced ? 0 : turn_wait_ms);
  if (lock == platform::lock_result::busy || lock == platform::lock_result::failed) raced = true;
  const std::ptrdiff_t n = platform::read_some(fd, into);
  // Unlocks only after a lock that was really held.
  if (lock == platform::lock_result::held) platform::unlock(fd);
  return n;
}
