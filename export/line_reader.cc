#include "line_reader.h"

#include <cstring>
#include <span>

#include "platform.h"
#include "signals.h"
#include "whole_read.h"

namespace staff_export {

namespace {

constexpr std::size_t buffer_size = std::size_t{1} << 16;
// With at most max_line bytes unread, fill still has room to read into; a read of no bytes could
// pass for the end.
static_assert(buffer_size > line_reader::max_line);

// How soon an ending signal noted while standard input has nothing for us ends the reading.
constexpr int ending_check_ms = 100;

// Standard input may be a pipe kept open with nothing more for a long while. An ending signal
// noted just before a blocking read began would never cut that read short, so the wait goes
// in bounded steps with the signal looked at between them; once one was noted the reading
// ends as if interrupted, and the export stops there.
std::ptrdiff_t read_unless_ending(int fd, std::span<char> into) {
  for (;;) {
    if (platform::signals::ending_caught() != 0) return platform::read_interrupted;
    if (platform::wait_for_input(fd, ending_check_ms)) return platform::read_some(fd, into);
  }
}

}  // namespace

line_reader::line_reader(int fd, bool in_turns)
    : fd_(fd), in_turns_(in_turns), buffer_(buffer_size) {}

// What is unread moves to the front of the buffer and more is read after it.
bool line_reader::fill() {
  if (ended_) return false;
  const std::size_t have = end_ - next_;
  std::memmove(buffer_.data(), buffer_.data() + next_, have);
  next_ = 0;
  end_ = have;
  const std::span<char> into = std::span(buffer_).subspan(end_);
  const std::ptrdiff_t got =
      in_turns_ ? platform::read_whole(fd_, into, raced_) : read_unless_ending(fd_, into);
  if (got <= 0) {
    failed_ = got < 0;
    ended_ = true;
    return false;
  }
  end_ += static_cast<std::size_t>(got);
  return true;
}

// Past the line end of a line too long to hold, or to the end of the file.
std::optional<line_reader::line> line_reader::pass_over_long_line() {
  for (;;) {
    const void* const at = std::memchr(buffer_.data() + next_, '\n', end_ - next_);
    if (at != nullptr) {
      next_ = static_cast<std::size_t>(static_cast<const char*>(at) - buffer_.data()) + 1;
      return line{{}, true, true};
    }
    next_ = end_;
    if (!fill()) return failed_ ? std::nullopt : std::optional(line{{}, false, true});
  }
}

std::optional<line_reader::line> line_reader::next() {
  for (std::size_t looked = 0;;) {
    const char* const start = buffer_.data() + next_;
    const std::size_t have = end_ - next_;
    if (const void* at = std::memchr(start + looked, '\n', have - looked)) {
      const auto size = static_cast<std::size_t>(static_cast<const char*>(at) - start);
      next_ += size + 1;
      if (size > max_line) return line{{}, true, true};
      return line{{start, size}, true, false};
    }
    // A line of exactly 1024 bytes may still be waiting for its line feed, so 1025 is the first
    // size given up.
    if (have > max_line) return pass_over_long_line();
    looked = have;
    if (!fill()) {
      if (failed_ || have == 0) return std::nullopt;
      // fill may have moved the bytes, so start no longer points at them.
      const char* const rest = buffer_.data() + next_;
      next_ = end_;
      return line{{rest, have}, false, false};
    }
  }
}

}  // namespace staff_export
