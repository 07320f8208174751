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
#include <string>
#include <string_view>

namespace platform {

// Called once, first thing, by every program. Afterwards descriptors 0, 1 and 2 are open (a
// stream that was closed reads as ended or refuses writes, so no file the program opens can
// take its place), they carry bytes unchanged (no line-end translation), and neither a reader
// that went away nor a file size limit ends the process: the write that meets it fails.
void start_up();

// Reads what has arrived on the descriptor, at least one byte, waiting while there is none,
// also on a descriptor the caller left non-blocking. Returns the count, 0 at end of input
// only, or -1 when the descriptor cannot be read (a device error, say): an error is never
// reported as the end. An interrupted wait is neither; the read goes on.
std::ptrdiff_t read_some(int fd, std::span<char> into);

// True when a read of the descriptor now would wait for input to arrive; false when it
// would return at once (input is there, it has ended, it failed, or it is a file).
bool would_wait(int fd);

// Writes every byte, however many calls it takes. False when not all could be written.
bool write_all(int fd, std::string_view bytes);

// Appends to utf8 the UTF-8 of the text, which is in GBK (code page 936), with U+FFFD in
// place of every byte that does not begin a character (reading goes on with the byte after
// it), and returns how many bytes were replaced so. The system's own converter decides
// what is a character: no table of ours.
std::size_t gbk_to_utf8(std::string_view gbk, std::string& utf8);

// A file opened by name. What could never serve as one (a directory, or what would block the
// program, such as a named pipe) is refused when it is opened, without waiting on it.
class file {
 public:
  // Opens the file for appending, creating it when, and only when, there is none: an existing
  // file is never emptied, and a dangling link is not followed into a new file.
  static std::optional<file> open_for_update(const char* name);
  // Opens an existing file for reading; never creates one.
  static std::optional<file> open_for_reading(const char* name);

  file(file&& other) noexcept : fd_(other.fd_), created_(other.created_) { other.fd_ = -1; }
  file& operator=(file&&) = delete;
  file(const file&) = delete;
  ~file();

  enum class append_result {
    written,  // every byte is at the end of the file
    failed,   // the file could not take them all (full disk, size limit): it is cut back
              // to what it held before, so none of the bytes is in it
    busy,     // another program kept the file locked for the whole wait: nothing written
  };
  // Appends the bytes at the end of the file, whole or not at all. Programs appending through
  // this layer, on this machine or on others sharing the folder, take turns on a lock on the
  // file, so none comes in between another's bytes or is cut back over them; where the file
  // system offers no lock, the append goes ahead without one. A turn another program keeps
  // is waited for up to append_wait_seconds, then given up (busy). A signal that would stop
  // or end the program takes effect before or after the append, never inside it. Readers
  // are not kept out.
  append_result append(std::string_view bytes);
  static constexpr int append_wait_seconds = 3;

  // Puts everything appended so far on the disk, so that it survives a crash or a power
  // loss. False when the system reports it could not.
  bool sync();
  // True when open_for_update made the file rather than finding it: its name is new in the
  // directory, and sync_directory_of makes that name survive a crash too.
  bool created() const { return created_; }
  // Puts the names in the directory holding the named file on the disk. True once done,
  // and on a system that keeps a new name safe with the file's own sync.
  static bool sync_directory_of(const char* name);

  // The descriptor, for read_some.
  int fd() const { return fd_; }

 private:
  file(int fd, bool created) : fd_(fd), created_(created) {}
  int fd_;
  bool created_;
};

// The terminal. Where a terminal edits typed lines byte by byte, the console edits them
// itself (the line editor) and uses what follows; where the system's console edits lines by
// whole characters already, editing_terminal says there is nothing to edit on, and nothing
// else here is called.

// The terminal's own editing characters; a zero byte stands for one it has switched off.
struct editing_chars {
  char erase;
  char kill;
  char word_erase;
  char end_of_input;
};

// Its editing characters, when the descriptor is a terminal whose lines the program must edit
// itself. On a descriptor that is no terminal, this one check is all that is asked of it.
std::optional<editing_chars> editing_terminal(int fd);

// The width of the terminal's window in columns; 0 when it does not say.
std::size_t terminal_width(int fd);

// What the clerk's screen and keyboard speak on a standard stream. The dialogue is GBK; at a
// terminal whose locale's character set is UTF-8 the console converts both ways, elsewhere
// (a GBK or any other locale, a pipe, a file, the Windows console) bytes pass as they are.
// Setting the environment variable named here forces GBK at a terminal too, for a GBK
// terminal without a matching locale or a program run under a translator such as luit.
enum class encoding { gbk, utf8 };
inline constexpr const char* force_gbk_variable = "STAFF_GBK_TERMINAL";
encoding stream_encoding(int fd);

// Appends to gbk the GBK form of one whole UTF-8 character (a lead byte and a trail byte) and
// returns true; false, appending nothing, when GBK has no such character or the bytes are not
// one character.
bool utf8_char_to_gbk(std::string_view utf8, std::string& gbk);

// How many columns one GBK character takes on a terminal speaking the encoding: at a GBK
// terminal (and the Windows console) as many as its bytes; at a UTF-8 terminal what the
// locale says of its Unicode form.
std::size_t char_columns(std::string_view gbk_char, encoding at);

// For as long as one exists, the terminal hands over each key as it is typed (a CR as a CR)
// and shows nothing by itself, while its keys for interrupt, quit and suspend still act, and
// output is shown as the terminal always showed it. Keys typed meanwhile wait for read_keys.
// The terminal is put back as it was on every way out: when the object goes; when a signal
// ends the program (a crash too), which then ends by that signal as it would have; and for
// as long as the program is stopped (continued, it takes the keys one by one again).
// The program's own echo goes to echo_fd: the input's descriptor when it can be written,
// else standard output or the controlling terminal when either is the same terminal. When
// none is, the terminal keeps echoing by itself and echo_fd is -1.
class raw_terminal {
 public:
  raw_terminal(int fd, int out_fd);
  raw_terminal(const raw_terminal&) = delete;
  raw_terminal& operator=(const raw_terminal&) = delete;
  ~raw_terminal();

  struct keys {
    std::size_t count = 0;  // keys read
    bool redraw = false;    // the window changed, or the program went on after a stop
    bool ended = false;     // the terminal has no more input for us (it hung up)
    bool failed = false;    // the terminal cannot be read (a device error)
  };
  // Waits for keys and reads what has arrived; returns at once, with no keys, when the line
  // must be drawn again.
  keys read_keys(std::span<char> into);
  int echo_fd() const { return echo_fd_; }

 private:
  int fd_;
  int echo_fd_ = -1;
  bool echo_opened_ = false;  // echo_fd_ is ours to close
};

}  // namespace platform
