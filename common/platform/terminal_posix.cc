// The clerk's terminal on Linux and other POSIX systems.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>

#include "signals.h"
#include "terminal.h"

namespace platform {

namespace {

// The terminal while the session has it, shared with the signal handlers (through the slot):
// its settings before and with keys one by one, whether the session edits on it, whether our
// settings are the terminal's now, and whether the line must be drawn again.
int terminal_fd = -1;
termios saved_settings;
termios raw_settings;
volatile std::sig_atomic_t editing = 0;
volatile std::sig_atomic_t raw_in_force = 0;
volatile std::sig_atomic_t redraw_due = 0;

// A terminal that is not the program's controlling one (or the master side of a
// pseudo-terminal, whose group reads as 0) has no foreground to be in.
bool in_foreground() {
  const pid_t foreground = ::tcgetpgrp(terminal_fd);
  return foreground <= 0 || foreground == ::getpgrp();
}

// Undoes only what we did, and is let through (SIGTTOU held off) even from the background.
void put_back_settings() {
  if (!raw_in_force) return;
  ::tcsetattr(terminal_fd, TCSANOW, &saved_settings);
  raw_in_force = 0;
}

// Only in the foreground: the terminal is the shell's while we are in the background, and a
// read there stops us until we are brought back, which takes the settings again.
void take_raw_settings() {
  if (!editing || !in_foreground()) return;
  if (::tcsetattr(terminal_fd, TCSANOW, &raw_settings) == 0) raw_in_force = 1;
  redraw_due = 1;
}

void note_resize() { redraw_due = 1; }

constexpr signals::terminal_slot slot{put_back_settings, take_raw_settings, note_resize};

// The same terminal device behind both descriptors.
bool same_terminal(int a, int b) {
  struct stat sa;
  struct stat sb;
  return ::isatty(b) && ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && S_ISCHR(sa.st_mode) &&
         sa.st_rdev == sb.st_rdev;
}

bool writable(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags != -1 && (flags & O_ACCMODE) != O_RDONLY;
}

// Where the program's echo can go, when the input itself cannot be written (a terminal
// opened read-only as standard input): standard output when it is that same terminal, or
// else the terminal opened anew for writing by its name (the controlling terminal's name
// when it is that one: /dev/tty itself would not show which device it is).
int find_echo_fd(int fd, int out_fd, bool& opened) {
  opened = false;
  if (writable(fd)) return fd;
  if (writable(out_fd) && same_terminal(fd, out_fd)) return out_fd;
  const char* name = ::ttyname(fd);
  const int tty = name == nullptr ? -1 : ::open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (tty >= 0 && same_terminal(fd, tty)) {
    opened = true;
    return tty;
  }
  if (tty >= 0) ::close(tty);
  return -1;
}

char key(const termios& t, int index) {
  const cc_t c = t.c_cc[index];
  return c == _POSIX_VDISABLE ? '\0' : static_cast<char>(c);
}

}  // namespace

// Canonical mode, echo and CR-to-LF off, signals and output processing as they were: the
// editor sees CR, LF and CR LF as typed, and the dialogue's bytes reach the screen as ever.
// With nowhere to echo to, the terminal keeps its own echo rather than none. TCSANOW: keys
// typed ahead or pasted must not be thrown away, as TCSAFLUSH would. From the background we
// first stop, as a read would have stopped us, until brought to the foreground; if we are
// not brought there (the shell is gone, or stops are ignored), the settings stay untouched
// and the read reports the end. On a descriptor that is no terminal, the one check of
// isatty is all that is asked of it.
terminal_session::terminal_session(int in_fd, int out_fd)
    : in_fd_(in_fd),
      in_encoding_(platform::stream_encoding(in_fd)),
      out_encoding_(platform::stream_encoding(out_fd)) {
  termios found{};
  if (!::isatty(in_fd) || ::tcgetattr(in_fd, &found) != 0) return;
  edits_lines_ = true;
  keys_ = {key(found, VERASE), key(found, VKILL), key(found, VWERASE), key(found, VEOF)};
  echo_fd_ = find_echo_fd(in_fd, out_fd, echo_opened_);
  terminal_fd = in_fd;
  if (!in_foreground()) ::raise(SIGTTIN);
  const signals::hold held;
  if (!in_foreground() || ::tcgetattr(in_fd, &saved_settings) != 0) return;
  raw_settings = saved_settings;
  raw_settings.c_lflag &= ~static_cast<tcflag_t>(echo_fd_ < 0 ? ICANON : ICANON | ECHO);
  raw_settings.c_iflag &= ~static_cast<tcflag_t>(ICRNL);
  raw_settings.c_cc[VMIN] = 1;
  raw_settings.c_cc[VTIME] = 0;
  editing = 1;
  signals::watch_terminal(&slot);
  take_raw_settings();
  redraw_due = 0;
}

terminal_session::~terminal_session() {
  const signals::hold held;  // what comes meanwhile acts afterwards, as it always did
  put_back_settings();
  if (editing) signals::watch_terminal(nullptr);
  editing = 0;
  redraw_due = 0;
  if (echo_opened_) ::close(echo_fd_);
}

std::size_t terminal_session::width() const {
  winsize w{};
  if (::ioctl(in_fd_, TIOCGWINSZ, &w) != 0) return 0;
  return w.ws_col;
}

// The signals that ask for a redraw can only come in while waiting, so that none of them is
// noticed too late: checked with them held off, waited for with them let in.
terminal_session::keys_read terminal_session::read_keys(std::span<char> into, int wait_ms) {
  bool redraw = false;
  bool ready = false;
  const int endings = signals::ending_caught();
  {
    const signals::hold held;
    const std::int64_t deadline = platform::milliseconds_now() + wait_ms;
    while (!redraw_due && !ready && signals::ending_caught() == endings) {
      const std::int64_t left = wait_ms < 0 ? -1 : deadline - platform::milliseconds_now();
      if (wait_ms >= 0 && left <= 0) break;
      ready = signals::wait_readable(in_fd_, static_cast<int>(left));
    }
    redraw = redraw_due;
    redraw_due = 0;
  }
  if (redraw) return {.redraw = true};
  if (signals::ending_caught() != endings) return {.interrupted = true};
  if (!ready) return {.timed_out = true};
  const ssize_t n = ::read(in_fd_, into.data(), into.size());
  if (n > 0) return {.count = static_cast<std::size_t>(n)};
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return {.redraw = true};
  if (n == 0) return {.ended = true};
  return {.failed = true};
}

// A terminal emulator opened for the program is the launcher's to keep open (the desktop
// entry's launcher waits for Enter itself); every other terminal outlives us.
void hold_own_window(std::string_view) {}

}  // namespace platform
