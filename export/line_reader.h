// The lines of a file one at a time, through a buffer of fixed size, so that a file of any
// size, and a line of any length, costs the same memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace staff_export {

class line_reader {
 public:
  // Longer than any line the writer of record lines can give (its values at their longest):
  // such a line is passed over rather than held.
  static constexpr std::size_t max_line = 1024;

  // Reads the file in the turns that appends keep out of (whole_read.h) when in_turns is
  // set; standard input (a pipe, a terminal typed at) is read as it comes.
  explicit line_reader(int fd, bool in_turns = true);

  struct line {
    std::string_view bytes;  // before the line end; empty when the line was too long
    bool ended;              // a line end closed it (false: the file ended inside it)
    bool too_long;           // more than max_line bytes before its end
  };
  // The next line, valid until the next call; nothing once the file has ended (or its
  // reading failed) after the last line.
  std::optional<line> next();

  // True once reading the file failed (a device error, say): the lines ended there as at
  // the end of the file, and the line it broke off, if any, is not given.
  bool failed() const { return failed_; }

  // True once a read went ahead without its turn, because a clerk's program kept the file
  // locked too long: a record being written then may show incomplete.
  bool raced() const { return raced_; }

 private:
  bool fill();  // reads more after what is unread; false when nothing more came
  std::optional<line> pass_over_long_line();

  int fd_;
  bool in_turns_;
  std::vector<char> buffer_;
  std::size_t next_ = 0;  // the first unread byte
  std::size_t end_ = 0;   // past the last byte read
  bool ended_ = false;    // the file has ended or failed
  bool failed_ = false;
  bool raced_ = false;
};

}  // namespace staff_export
