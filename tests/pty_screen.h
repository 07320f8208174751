// What a program has shown on a pseudo-terminal, read from the terminal's master side as the
// terminal tests wait for it.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "eventually.h"

class pty_screen {
 public:
  // Waits (ten seconds at most) until the master shows the bytes after what was seen so far;
  // false when they never came or the terminal closed. The bound is on time, not on reads: a
  // screen drawn in many small writes takes as many reads.
  bool shows(int master, std::string_view wanted) {
    bool closed = false;
    std::size_t at = std::string::npos;
    const auto there = [&] {
      at = bytes_.find(wanted, seen_);
      return at != std::string::npos || closed;
    };
    const auto read_more = [&] {
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) return;
      char buf[4096];
      const ssize_t n = ::read(master, buf, sizeof buf);
      closed = n <= 0;
      if (n > 0) bytes_.append(buf, static_cast<std::size_t>(n));
    };
    if (!eventually(there, std::chrono::seconds(10), read_more) || at == std::string::npos)
      return false;
    seen_ = at + wanted.size();
    return true;
  }
  // Every byte read so far.
  const std::string& bytes() const { return bytes_; }
  // What the master holds now beyond what was read so far, without waiting: what a program
  // that has ended left on its terminal.
  static std::string rest(int master) {
    std::string rest;
    char buf[4096];
    pollfd p{master, POLLIN, 0};
    while (::poll(&p, 1, 0) > 0) {
      const ssize_t n = ::read(master, buf, sizeof buf);
      if (n <= 0) break;
      rest.append(buf, static_cast<std::size_t>(n));
    }
    return rest;
  }

 private:
  std::string bytes_;
  std::size_t seen_ = 0;
};
