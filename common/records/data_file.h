// The data file tarvik.txt in the current directory: opened by the operation that needs
// it and closed (by the destructor) before that operation returns; for record entry, kept
// open after it only while records it could not file yet wait for it (see filing).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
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
  append_result append(std::string_view bytes, int wait_ms = platform::file::append_wait_ms) {
    const append_result result = file_.append(bytes, wait_ms);
    if (result == append_result::written) unsynced_ = true;
    return result;
  }
  platform::file& file() { return file_; }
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

// Record entry's way to the data file, one for the whole run of the program. A record the
// file cannot take yet (another program keeps it locked past the wait, or it ends in a part
// of a record that could not be cut back) waits in memory, in entry order, as it was typed;
// the records after it wait behind it. The waiting ones are tried again before every wait
// for input and before every later record, and for up to end_wait_seconds when the program
// ends.
namespace filing {

inline constexpr int end_wait_seconds = 60;

// Opens the data file for a record entry on this console (or goes on with the one kept open
// for the records that wait). False when it can be neither opened nor created.
bool open(console& con);
// Files a record that has just been entered, in the form the file keeps, telling the clerk
// when it could not be filed at once.
void file(console& con, std::string bytes, std::int32_t number);
// The record entry ends: what was appended is synced, and the file is closed unless records
// still wait for it.
void close(console& con);
// At the program's end: waits for the file on behalf of the records that still wait, saying
// so on standard error, until they are filed, end_wait_seconds have passed or an ending
// signal comes; then names on standard error, by staff number, those that never reached the
// file. Returns the exit status this calls for: 0 when nothing was left unfiled, else 1.
int finish();

}  // namespace filing
