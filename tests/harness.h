// Drives the real programs: stdin bytes in; screen bytes, exit status and tarvik.txt out.
// Transcripts are written in UTF-8 and converted to GBK here, so tests read like the screen.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// The programs under test are the Windows build, run under Wine: the few tests of what only
// a POSIX program meets (a device that refuses writes, its own system calls) are skipped.
inline constexpr bool windows_programs = STAFF_TEST_WINDOWS_PROGRAMS != 0;

// The filing editions built to take the waits a test asks for (test-waits/ in the build):
// those a test drives when it must not sit out a real wait.
inline const std::string staff_v3_test_waits = STAFF_V3_TEST_WAITS;
inline const std::string staff_v2_test_waits = STAFF_V2_TEST_WAITS;
// Settings for their environment: their waits for the data file, another program's lock
// (usually 3 s), the end's wait for the records that still wait (usually a minute) and the
// wait for input between tries while records wait (usually half a second), cut to a few
// milliseconds. The programs clerks get read no such thing.
inline const std::string short_lock_wait = "STAFF_TEST_LOCK_WAIT_MS=20";
inline const std::string short_end_wait = "STAFF_TEST_END_WAIT_MS=20";
inline const std::string short_idle_wait = "STAFF_TEST_IDLE_WAIT_MS=5";

// A file's bytes, empty when it cannot be read; and a file made to hold exactly these bytes.
std::string slurp(const std::filesystem::path& p);
void spill(const std::filesystem::path& p, std::string_view bytes);
// Everything a pipe's reading end gives until every writer has closed it.
std::string read_until_closed(int fd);

// A fresh directory for one test, removed with everything in it afterwards.
class work_dir {
 public:
  explicit work_dir(std::string_view prefix = "staff-work");
  work_dir(const work_dir&) = delete;
  work_dir& operator=(const work_dir&) = delete;
  ~work_dir();
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const char* name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// How standard input reaches the program: from a file, which ends where its bytes end, or
// through a pipe that the test writes as the program reads and closes once all is written,
// as a script or another program driving the register would.
enum class input_kind { file, pipe };
inline constexpr input_kind input_kinds[] = {input_kind::file, input_kind::pipe};
std::string_view name_of(input_kind k);

struct run_options {
  std::optional<std::string> file_before = {};  // raw bytes of tarvik.txt before the run
  input_kind input = input_kind::file;
  std::vector<std::string> args = {};  // the command line after the program's name
  // Prepares the fresh working directory further (links, directories, modes).
  std::function<void(const std::filesystem::path& work)> setup = {};
  // Looks at the working directory after the run, before it is removed.
  std::function<void(const std::filesystem::path& work)> inspect = {};
  // Runs the program as a user whom file modes bind (see launch_options), for permission cases.
  bool bound_by_modes = false;
  // The locale (LC_ALL, none when empty), as launch_options has it.
  std::string locale = "C.UTF-8";
  // Variables added to the program's environment, as NAME=VALUE (short_end_wait, say).
  std::vector<std::string> environment = {};
};

struct run_result {
  std::string screen;               // every byte written to standard output
  std::string errors;               // standard error: sanitizer reports land here
  int status = -1;                  // exit status, or 128 + signal
  bool hung = false;                // killed after the time bound
  std::optional<std::string> file;  // tarvik.txt afterwards, if it is a readable file
};

run_result run(const std::string& program, std::string_view input, const run_options& opts = {});

// UTF-8 to GBK, and GBK back to readable UTF-8 with undecodable bytes shown as \xNN.
std::string gbk(std::string_view utf8);
std::string readable(std::string_view gbk_bytes);

// Compares bytes exactly; a difference is shown decoded, with the offset and the bytes where
// the two first part, so that screens which differ in bytes but decode alike still fail.
testing::AssertionResult same_bytes(std::string_view actual, std::string_view expected);

// One transcript: what the clerk types and sees, and the data file before and after.
struct transcript_case {
  std::string name;    // the test's name: CamelCase, letters and digits only
  std::string input;   // what the clerk types, UTF-8
  std::string screen;  // every byte the clerk sees, in order, UTF-8
  int status = 0;
  std::optional<std::string> file_before = {}, file_after = {};  // tarvik.txt, UTF-8
  bool file_absent_after = false;  // no tarvik.txt may exist afterwards
};

// Parameterised tests print a case as its name.
inline void PrintTo(const transcript_case& c, std::ostream* os) { *os << c.name; }

// Runs the case once for every input kind and compares every byte; on a mismatch the actual
// screen is also written to <build>/tests/<name>.<kind>.actual for diffing.
void check_transcript(const std::string& program, const transcript_case& c);
