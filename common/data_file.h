// The data file tarvik.txt in the current directory: opened by the operation that needs
// it and closed (by the destructor) before that operation returns.
#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include "console.h"
#include "platform.h"

inline constexpr const char* data_file_name = "tarvik.txt";

class data_file {
 public:
  // Opens the file for appending, creating it when, and only when, there is none: an
  // existing file is never emptied, whatever goes wrong.
  static std::optional<data_file> open_for_update();
  // Opens an existing file for reading; never creates one.
  static std::optional<data_file> open_for_reading();

  // Appends the bytes at the end of the file in one write, so that two clerks entering at
  // once never interleave, and a record is on disk as soon as it is held. False when not
  // every byte could be written.
  bool append(std::string_view bytes) {
    return file_.append(bytes) == platform::file::append_result::written;
  }
  int fd() const { return file_.fd(); }

 private:
  explicit data_file(platform::file f) : file_(std::move(f)) {}
  platform::file file_;
};

// Tells the clerk the data file cannot be opened and ends the process with the status.
[[noreturn]] void cannot_open_file(console& con, int status);
