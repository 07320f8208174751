// The operating system as the programs use it: start-up, the standard streams and the data
// file. One source per system implements it; nothing else in the programs calls the system,
// so everything above this header reads the same on every system.
//
// Streams and files are named by small integer descriptors, as the C runtime of every system
// we build for has them: 0, 1 and 2 are standard input, output and error.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace platform {

// Called once, first thing, by every program. Afterwards descriptors 0, 1 and 2 are open (a
// stream that was closed reads as ended or refuses writes, so no file the program opens can
// take its place), they carry bytes unchanged (no line-end translation), and neither a reader
// that went away nor a file size limit ends the process: the write that meets it fails.
void start_up();

// Reads what has arrived on the descriptor, at least one byte, waiting while there is none.
// Returns the count, 0 at end of input, or -1 when the descriptor cannot be read.
std::ptrdiff_t read_some(int fd, std::span<char> into);

// Writes every byte, however many calls it takes. False when not all could be written.
bool write_all(int fd, std::string_view bytes);

// A file opened by name. What could never serve as one (a directory, or what would block the
// program, such as a named pipe) is refused when it is opened, without waiting on it.
class file {
 public:
  // Opens the file for appending, creating it when, and only when, there is none: an existing
  // file is never emptied, and a dangling link is not followed into a new file.
  static std::optional<file> open_for_update(const char* name);
  // Opens an existing file for reading; never creates one.
  static std::optional<file> open_for_reading(const char* name);

  file(file&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  file& operator=(file&&) = delete;
  file(const file&) = delete;
  ~file();

  // Appends the bytes at the end of the file in one write, so that two programs appending at
  // once never interleave. False when not every byte could be written.
  bool append(std::string_view bytes);
  // The descriptor, for read_some.
  int fd() const { return fd_; }

 private:
  explicit file(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace platform
