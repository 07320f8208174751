// The clerk's terminal, taken for the program that talks to one: made by that program alone
// (program.cc), never by a program that only reads and writes bytes (staff_export), and
// handed to the console, which then converts and edits at the edge as the session says.
// One source per system implements it (terminal_posix.cc, terminal_windows.cc).
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "platform.h"

namespace platform {

// For as long as it exists, the session owns the terminal on the given streams:
//   - what each stream speaks (platform::stream_encoding), judged once, when it is made;
//   - at a terminal that edits typed lines byte by byte (POSIX), the keys one by one as they
//     are typed (a CR as a CR), shown by nobody but the program, while its keys for
//     interrupt, quit and suspend still act, and output shown as the terminal always showed
//     it; keys typed meanwhile wait for read_keys;
//   - on Windows, the console speaking code page 936 for input and output.
// The terminal is put back as it was on every way out: when the session goes; when a signal
// ends the program (a crash too), which then ends by that signal as it would have; and for
// as long as the program is stopped (continued, it takes the keys one by one again). It
// registers with the signals module for that (signals::watch_terminal). One session at a
// time in a process.
class terminal_session {
 public:
  terminal_session(int in_fd, int out_fd);
  terminal_session(const terminal_session&) = delete;
  terminal_session& operator=(const terminal_session&) = delete;
  ~terminal_session();

  platform::encoding input_encoding() const { return in_encoding_; }
  platform::encoding output_encoding() const { return out_encoding_; }

  // True when the input is a terminal (on Windows, the console): what comes in is what the
  // clerk types, one answer a line.
  bool reads_terminal() const { return platform::is_terminal(in_fd_); }
  // True when the program edits typed lines itself (the input is a terminal that would edit
  // them byte by byte): then keys() are its editing characters and read_keys gives the keys.
  bool edits_lines() const { return edits_lines_; }
  platform::editing_chars keys() const { return keys_; }

  struct keys_read {
    std::size_t count = 0;   // keys read
    bool redraw = false;     // the window changed, or the program went on after a stop
    bool ended = false;      // the terminal has no more input for us (it hung up)
    bool failed = false;     // the terminal cannot be read (a device error)
    bool timed_out = false;  // wait_ms passed with no key
    // An ending signal the program noted (signals::ending_caught) came while it waited: the
    // caller looks at it, and reads again or ends.
    bool interrupted = false;
  };
  // Waits for keys and reads what has arrived; returns at once, with no keys, when the line
  // must be drawn again, and after wait_ms milliseconds without a key (when not negative).
  keys_read read_keys(std::span<char> into, int wait_ms = -1);
  // Where the program's own echo goes: the input's descriptor when it can be written, else
  // standard output or the controlling terminal when either is the same terminal; -1 when
  // none is, and the terminal then keeps echoing by itself.
  int echo_fd() const { return echo_fd_; }
  // The width of the terminal's window in columns; 0 when it does not say.
  std::size_t width() const;

 private:
  int in_fd_;
  platform::encoding in_encoding_;
  platform::encoding out_encoding_;
  bool edits_lines_ = false;
  platform::editing_chars keys_{};
  int echo_fd_ = -1;
  bool echo_opened_ = false;  // echo_fd_ is ours to close
};

// The program's last act at its one way out. A window opened for the program alone closes
// with it, and takes its last words along (the end's wait, the records named on standard
// error, a file that could not be opened): on Windows, when the program is the only one on
// its console (as after a double-click or a shortcut) and standard input and output are
// both that console, the prompt (GBK) is shown there, on a line of its own, and a key is
// waited for. Keys typed before the prompt was shown do not count; an ending signal deferred
// meanwhile ends the wait. Nothing happens where someone else keeps the window (a console
// that a shell or a script shares, input or output redirected), and nothing on POSIX
// systems, where the terminal opened for the program belongs to whoever opened it (the
// desktop's launcher keeps it open itself).
void hold_own_window(std::string_view prompt);

}  // namespace platform
