// The operating system as the programs use it: start-up, the standard streams and the data
// file. One source per system implements it; nothing else in the programs calls the system,
// so everything above this header reads the same on every system.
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

namespace platform {

// Called once, first thing, by every program. Afterwards descriptors 0, 1 and 2 are open (a
// stream that was closed reads as ended or refuses writes, so no file the program opens can
// take its place), they carry bytes unchanged (no line-end translation), and neither a reader
// that went away nor a file size limit ends the process: the write that meets it fails.
// Returns false when standard output was closed when the program started.
bool start_up();

// A signal that would end the program (interrupt, terminate, hang-up, quit) and arrives while
// one of its records waits for the data file is caught instead, so that the record can still
// be filed: the read of input that it interrupts, or the next one, then reports the end of
// input, and a wait for the data file's lock gives up. Each one caught counts.
int ending_signals_caught();
// After the program filed what it could: ends it by the signal caught, as it would have ended
// at once had nothing waited. Returns only when none was caught.
void end_by_caught_signal();

// Reads what has arrived on the descriptor, at least one byte, waiting while there is none,
// also on a descriptor the caller left non-blocking. Returns the count, 0 at end of input
// (or once an ending signal was caught), or -1 when the descriptor cannot be read (a device
// error, say): an error is never reported as the end. An interrupted wait is neither; the
// read goes on.
std::ptrdiff_t read_some(int fd, std::span<char> into);

// Reads a file as read_some does, in a turn that appends through file::append keep out, so
// that what it gives is whole appends only. A turn that appends keep longer than
// file::append_wait_ms is not waited for: the read goes ahead and raced is set, and while
// raced is set later reads wait for no turn.
std::ptrdiff_t read_whole(int fd, std::span<char> into, bool& raced);

// A monotonic clock in milliseconds, and a pause that an ending signal cuts short.
std::int64_t milliseconds_now();
void pause_ms(int ms);

// True when a read of the descriptor now would wait for input to arrive; false when it
// would return at once (input is there, it has ended, it failed, or it is a file).
bool would_wait(int fd);

// Writes every byte, however many calls it takes, waiting while a descriptor the caller left
// non-blocking is full. False when not all could be written.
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

  file(file&& other) noexcept
      : fd_(other.fd_),
        created_(other.created_),
        in_run_(other.in_run_),
        run_locked_(other.run_locked_),
        run_appends_(other.run_appends_),
        run_began_(other.run_began_),
        whole_size_(other.whole_size_),
        fragment_size_(other.fragment_size_) {
    other.fd_ = -1;
    other.in_run_ = false;  // the run, and the lock, go with the descriptor
  }
  file& operator=(file&&) = delete;
  file(const file&) = delete;
  ~file();

  enum class append_result {
    written,  // every byte is at the end of the file
    failed,   // the file could not take them all (full disk, size limit): it is cut back
              // to what it held before, so none of the bytes is in it
    busy,     // another program kept the file locked for the whole wait: nothing written
    broken,   // the file could not take them all and could not be cut back either: it now
              // ends in part of them, and appends are refused until mend() succeeds
  };
  // Appends the bytes at the end of the file, whole or not at all. Programs appending through
  // this layer, on this machine or on others sharing the folder, take turns on a lock on the
  // file, so none comes in between another's bytes or is cut back over them; where the file
  // system offers no lock, the append goes ahead without one. A turn another program keeps
  // is waited for up to wait_ms, then given up (busy); the wait also ends when an ending
  // signal is caught.
  //
  // The turn is kept for a run of appends, so that a record costs one call: it ends with
  // end_run(), which the caller owes before every wait for input, every write that could
  // block and every sync, and by itself after run_records appends or run_ms. For as long as
  // the turn is held, and from before it is taken, the signals that stop or end the program
  // are held back, so that it never stops or dies holding the file, nor inside an append.
  append_result append(std::string_view bytes, int wait_ms = append_wait_ms);
  static constexpr int append_wait_ms = 3000;
  static constexpr int run_records = 100;
  static constexpr int run_ms = 2;
  // Lets the turn go and the held signals through; nothing when no turn is held.
  void end_run();
  // Ends the run once it has lasted run_ms, for a caller that goes on working meanwhile.
  void end_run_if_long();
  // After a broken append: tries the cut again (a turn is taken without waiting for it). True
  // once the file no longer ends in the part left behind, and then appends go on.
  bool mend();
  bool broken() const { return fragment_size_ > 0; }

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
  // The run of appends in progress: whether a turn is held, appends made in it, and when it
  // began (a monotonic count of milliseconds).
  bool in_run_ = false;
  bool run_locked_ = false;  // false: no locks here, the run goes without
  int run_appends_ = 0;
  std::int64_t run_began_ = 0;
  // Where a broken append left its part: the file's size before it (-1 when unknown) and
  // the bytes of it.
  std::int64_t whole_size_ = 0;
  std::int64_t fragment_size_ = 0;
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

// What a text for people in their own language (a tool's help and messages) is written in on
// a stream: at a terminal what stream_encoding says, as for the dialogue; through a pipe or
// into a file the locale's character set, as every program that speaks the locale's language
// writes it: UTF-8 in a UTF-8 locale, GBK in any other (and always on Windows, whose Chinese
// code page it is).
encoding text_encoding(int fd);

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
