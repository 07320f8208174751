// The operating system as the programs use it: start-up, the standard streams and files.
// One source per system implements it (with signals.h and terminal.h beside it, for the
// signals and the clerk's terminal); nothing else in the programs calls the system, so
// everything above these headers reads the same on every system.
//
// Streams and files are named by small integer descriptors, as the C runtime of every system
// we build for has them: 0, 1 and 2 are standard input, output and error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// Called once, first thing, by every program. Afterwards descriptors 0, 1 and 2 are open (a
// stream that was closed reads as ended or refuses writes, so no file the program opens can
// take its place), they carry bytes unchanged (no line-end translation), and neither a reader
// that went away nor a file size limit ends the process: the write that meets it fails.
// Returns false when standard output was closed when the program started.
bool start_up();

// Reads what has arrived on the descriptor, at least one byte, waiting while there is none,
// also on a descriptor the caller left non-blocking. Returns the count, 0 at end of input, or
// -1 when the descriptor cannot be read (a device error, say): an error is never reported as
// the end. A wait that a signal interrupts goes on, unless the signal was an ending one the
// program noted (signals::ending_caught): then, with nothing read, read_interrupted, and the
// caller decides whether the input goes on.
inline constexpr std::ptrdiff_t read_interrupted = -2;
[[nodiscard]] std::ptrdiff_t read_some(int fd, std::span<char> into);

// Waits up to ms milliseconds for a read of the descriptor to have something to say (input,
// its end, an error): true then; false when the time passed with nothing, or an ending
// signal the program noted came meanwhile (the caller looks at it, then waits again). For the
// bounded waits of a program that has work of its own to come back to meanwhile (records that
// wait for the data file).
[[nodiscard]] bool wait_for_input(int fd, int ms);

// True when the descriptor is a terminal (on Windows, the console).
bool is_terminal(int fd);

// On Windows, when standard input and output are the console: shows the question there and
// returns the first byte of the line typed in answer that is not a space (a line end when it
// is empty). Nothing when no answer came (the console's input ended), and nothing on every
// other stream and system: there the program's end asks nobody.
[[nodiscard]] std::optional<char> answer_on_console(std::string_view question);

// A monotonic clock in milliseconds.
std::int64_t milliseconds_now();

// True when a read of the descriptor now would wait for input to arrive; false when it
// would return at once (input is there, it has ended, it failed, or it is a file).
[[nodiscard]] bool would_wait(int fd);

// Writes every byte, however many calls it takes, waiting while a descriptor the caller left
// non-blocking is full. False when not all could be written.
[[nodiscard]] bool write_all(int fd, std::string_view bytes);

// Appends to utf8 the UTF-8 of the text, which is in GBK (code page 936), with U+FFFD in
// place of every byte that does not begin a character (reading goes on with the byte after
// it), and returns how many bytes were replaced so. The system's own converter decides
// what is a character: no table of ours.
std::size_t gbk_to_utf8(std::string_view gbk, std::string& utf8);

// Locks on a file, which programs on this machine and on others sharing the folder take
// turns on (NFS's lock manager and SMB carry them): shared for readers, exclusive for
// appends. Where the file system keeps no locks, unsupported says so, and the caller goes on
// without one. On POSIX systems a lock belongs to the process and the file, not to the
// descriptor: closing ANY descriptor of the file drops every lock the process holds on it.
enum class lock_kind { shared, exclusive };
enum class lock_result { held, unsupported, busy, failed };

// One try for the lock, without waiting: busy when another program holds it. How long to try
// again, and how often, is the caller's to say (the appends' turns, common/records/filing.h;
// a reader's, common/platform/whole_read.h).
[[nodiscard]] lock_result try_lock(int fd, lock_kind kind);
void unlock(int fd);

// A file opened by name, closed when the object goes. What could never serve as one (a
// directory, or what would block the program, such as a named pipe) is refused when it is
// opened, without waiting on it. It offers what the system offers, nothing more: whole
// appends, turns and repairs are the business of whoever appends (common/records/filing.h).
class file {
 public:
  // Why a file could not be opened: in_use when another program has it open in a way that
  // lets nobody write (on Windows, a share mode such as a spreadsheet's; never on POSIX),
  // which passes once that program closes it; cannot for everything else.
  enum class refusal { cannot, in_use };
  // Opens the file for appending, creating it when, and only when, there is none: an existing
  // file is never emptied, and a dangling link is not followed into a new file. While it is
  // open, another program's rename or removal of the file is refused where the system can
  // refuse it (Windows); elsewhere the name may come to lead to another file, or to none,
  // which names_open_file tells. When it cannot be opened, why says why (when given).
  [[nodiscard]] static std::optional<file> open_for_update(const char* name,
                                                           refusal* why = nullptr);
  // Opens an existing file for reading; never creates one.
  [[nodiscard]] static std::optional<file> open_for_reading(const char* name);
  // True for a file of its own bytes on a disk; false for a device, however it is reached
  // (a link to /dev/zero, say), whose reading may never end.
  bool regular() const;

  file(file&& other) noexcept : fd_(other.fd_), created_(other.created_) { other.fd_ = -1; }
  file& operator=(file&&) = delete;
  file(const file&) = delete;
  ~file();

  [[nodiscard]] lock_result try_lock(lock_kind kind) { return platform::try_lock(fd_, kind); }
  void unlock() { platform::unlock(fd_); }
  // One write at the end of the file, wherever the end is now: the count of bytes written,
  // which may be fewer than given (a full disk, a size limit), or -1 when none could be.
  [[nodiscard]] std::ptrdiff_t write_at_end(std::string_view bytes);
  // Reads up to into.size() bytes at the offset, wherever the end is: the count, 0 past the
  // end, -1 when the system refused.
  [[nodiscard]] std::ptrdiff_t read_at(std::int64_t offset, std::span<char> into) const;
  // The file's size; nothing when the system cannot say, or what is open has no size to cut
  // (a device).
  [[nodiscard]] std::optional<std::int64_t> size() const;
  // Cuts the file to the size; false when the system refused.
  [[nodiscard]] bool cut_to(std::int64_t size);
  // Puts everything written so far on the disk, so that it survives a crash or a power
  // loss. False when the system reports it could not.
  [[nodiscard]] bool sync();
  // True when open_for_update made the file rather than finding it: its name is new in the
  // directory, and sync_directory_of makes that name survive a crash too.
  bool created() const { return created_; }
  // Puts the names in the directory holding the named file on the disk. True once done,
  // and on a system that keeps a new name safe with the file's own sync.
  [[nodiscard]] static bool sync_directory_of(const char* name);

  // The descriptor, for read_some and the locks.
  int fd() const { return fd_; }

 private:
  file(int fd, bool created) : fd_(fd), created_(created) {}
  int fd_;
  bool created_;
};

// True when the name is the file open on the descriptor, under this name or another.
[[nodiscard]] bool names_open_file(const char* name, int fd);

// The program's arguments after its name. The names of files the platform opens are in the
// same form: the bytes given on POSIX systems; GBK on Windows, taken from the system's wide
// command line whatever the code page, as the dialogue is GBK there.
std::vector<std::string> arguments(int argc, char** argv);

// For as long as one exists, what is written to standard error goes nowhere: for a library
// that tells its troubles there in words of its own, which the program tells in its own.
class standard_error_muted {
 public:
  standard_error_muted();
  standard_error_muted(const standard_error_muted&) = delete;
  standard_error_muted& operator=(const standard_error_muted&) = delete;
  ~standard_error_muted();

 private:
  int saved_;  // standard error as it was, or -1
};

// A terminal's own editing characters; a zero byte stands for one it has switched off.
struct editing_chars {
  char erase;
  char kill;
  char word_erase;
  char end_of_input;
};

// What the clerk's screen and keyboard speak on a standard stream. The dialogue is GBK; at a
// terminal whose locale's character set is UTF-8 the console given the program's terminal
// session (terminal.h) converts both ways, elsewhere
// (a GBK or any other locale, a pipe, a file, the Windows console) bytes pass as they are.
// Setting the environment variable named here forces GBK at a terminal too, for a GBK
// terminal without a matching locale or a program run under a translator such as luit.
enum class encoding { gbk, utf8 };
inline constexpr const char* force_gbk_variable = "STAFF_GBK_TERMINAL";
encoding stream_encoding(int fd);

// What a text for people in their own language (a tool's help and messages) is written in on
// a stream: at a terminal what stream_encoding says, as for the dialogue; through a pipe or
// into a file the locale's character set, as every program that speaks the locale's language
// writes it: UTF-8 in a UTF-8 locale, GBK in any other (and always on Windows, whose Chinese
// code page it is).
encoding text_encoding(int fd);

// How a clerk converts a text file to GBK here, for the advice the programs give: iconv
// where the system has it (POSIX systems), Notepad's "Save as" with the ANSI encoding on
// Windows, where the ANSI code page of a Chinese system is GBK.
enum class converter { iconv, notepad };
converter text_converter();

// Appends to gbk the GBK form of one whole UTF-8 character (a lead byte and a trail byte) and
// returns true; false, appending nothing, when GBK has no such character or the bytes are not
// one character.
bool utf8_char_to_gbk(std::string_view utf8, std::string& gbk);

// How many columns one GBK character takes on a terminal speaking the encoding: at a GBK
// terminal (and the Windows console) as many as its bytes; at a UTF-8 terminal what the
// locale says of its Unicode form.
std::size_t char_columns(std::string_view gbk_char, encoding at);

}  // namespace platform
