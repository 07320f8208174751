// What a program has shown on a pseudo-terminal, read from the terminal's master side as the
// terminal tests wait for it.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

class pty_screen {
 public:
  // Waits (ten seconds at most) until the master shows the bytes after what was seen so far;
  // false when they never came or the terminal closed. The bound is on time, not on reads: a
  // screen drawn in many small writes takes as many reads.
  bool shows(int master, std::string_view wanted) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      if (const auto at = bytes_.find(wanted, seen_); at != std::string::npos) {
        seen_ = at + wanted.size();
        return true;
      }
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, 100) > 0) {
        char buf[4096];
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0) return false;
        bytes_.append(buf, static_cast<std::size_t>(n));
      }
    }
    return false;
  }
  // Every byte read so far.
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
  std::size_t seen_ = 0;
};
