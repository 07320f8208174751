// Reading a file that other programs append to, so that what is read is whole appends only.
#pragma once

#include <cstddef>
#include <span>

namespace platform {

// How long a reader waits for a turn that an appending program keeps, and as long as an
// appending program waits for a reader's (common/records/filing.h): far longer than any run
// of appends lasts (a few milliseconds), short enough that a clerk does not wonder.
inline constexpr int turn_wait_ms = 3000;

// Reads what has arrived on the file, as platform::read_some does, in a shared turn that
// appends keep out of, with the signals held for the turn (a reader stopped holding it would
// keep every clerk waiting). A turn kept longer than turn_wait_ms is not waited for: the read
// goes ahead and raced is set, and while raced is set later reads wait for no turn.
[[nodiscard]] std::ptrdiff_t read_whole(int fd, std::span<char> into, bool& raced);

}  // namespace platform
