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

  using append_result = platform::file::append_result;
  // Appends the bytes at the end of the file, whole or not at all (see platform::file).
  append_result append(std::string_view bytes) {
    const append_result result = file_.append(bytes);
    if (result == append_result::written) unsynced_ = true;
    return result;
  }
  // Puts what was appended since the last sync on the disk, and the name of a file this
  // open created. Costs nothing when there is nothing new. False when the system could not
  // confirm it: what was appended since the last success may not be on the disk.
  bool sync();
  int fd() const { return file_.fd(); }

 private:
  explicit data_file(platform::file f) : file_(std::move(f)), name_unsynced_(file_.created()) {}
  platform::file file_;
  bool unsynced_ = false;
  bool name_unsynced_;
};

// Tells the clerk the data file cannot be opened and ends the process with the status.
[[noreturn]] void cannot_open_file(console& con, int status);
