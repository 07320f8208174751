// What a program started from the clerk's desktop needs of the system: another program of
// ours started and waited for, when a file was last written, and a file opened in the program
// the clerk's system has for files of its kind. For the export shortcut's staff_workbook,
// which exists on Windows only (desktop_windows.cc): on Linux the desktop entries' launcher,
// a shell script, does the same with xdg-open.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::desktop {

// Runs the program of ours of that name from the folder this program is in, with the
// arguments (GBK), in the current folder and on the same console and standard streams, and
// waits for it to end: its exit status, or nothing when it could not be started.
std::optional<int> run_beside(std::string_view name, const std::vector<std::string>& args);

// Where the next character shown on this program's console goes, as a count of the cells of
// its buffer before it: anything written to the console since moved it. Nothing when
// standard error is not a console.
std::optional<std::int64_t> console_cursor();

// When the named file (GBK) was last written, as the system counts time; nothing when there
// is no such file.
std::optional<std::uint64_t> last_written(const char* name);

// Opens the named file (GBK) in the program the clerk's system has for files of its kind (a
// spreadsheet for a workbook), without waiting for that program to end. False when there is
// none, or it could not be started.
bool open_with_users_program(const char* name);

}  // namespace platform::desktop
