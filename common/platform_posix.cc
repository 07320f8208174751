// The platform layer on Linux and other POSIX systems.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <iterator>

#include "platform.h"

namespace platform {
namespace {

// A program started with a standard stream closed would hand that descriptor to the data
// file when it opens it, and then print the dialogue into the file. Fill the gaps with
// /dev/null: a closed input then reads as ended. Output is opened read-only on purpose, so
// that a write to it fails as a write to the closed stream would, and the program ends
// instead of talking to nobody.
void keep_standard_streams_open() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int flags = fd == STDERR_FILENO ? O_WRONLY : O_RDONLY;
    const int opened = ::open("/dev/null", flags);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

// A named pipe (or a socket) would block the clerk forever, at the opening or once its buffer
// fills, and a directory cannot be read: those are refused. A device that takes bytes (a
// link to /dev/full, say) is let through and its writes report what it does. Descriptors
// are opened without blocking so that the check itself never waits, and go back to blocking
// once they pass it. Returns the descriptor, or -1 (closed).
int keep_if_usable(int fd) {
  if (fd < 0) return fd;
  struct stat st;
  bool usable = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode) && !S_ISFIFO(st.st_mode) &&
                !S_ISSOCK(st.st_mode);
  if (usable) {
    const int flags = ::fcntl(fd, F_GETFL);
    usable = flags != -1 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
  }
  if (usable) return fd;
  ::close(fd);
  return -1;
}

}  // namespace

void start_up() {
  keep_standard_streams_open();
  // A reader that went away must not kill us mid-entry; the write reports it instead.
  std::signal(SIGPIPE, SIG_IGN);
  // Nor must a data file that reached the size limit: the record stays held and the clerk
  // is told, as for a full disk.
  std::signal(SIGXFSZ, SIG_IGN);
}

std::ptrdiff_t read_some(int fd, std::span<char> into) {
  for (;;) {
    const ssize_t n = ::read(fd, into.data(), into.size());
    if (n >= 0) return n;
    if (errno != EINTR) return -1;
  }
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::optional<file> file::open_for_update(const char* name) {
  constexpr int flags = O_RDWR | O_APPEND | O_CLOEXEC | O_NONBLOCK;
  int fd = ::open(name, flags);
  bool created = false;
  if (fd < 0 && errno == ENOENT) {
    // O_EXCL: if the file appeared meanwhile (or the name is a dangling link) we must not
    // create or empty anything; try the existing file once more instead.
    fd = ::open(name, flags | O_CREAT | O_EXCL, 0666);
    created = fd >= 0;
    if (fd < 0 && errno == EEXIST) fd = ::open(name, flags);
  }
  fd = keep_if_usable(fd);
  if (fd < 0) return std::nullopt;
  return file(fd, created);
}

std::optional<file> file::open_for_reading(const char* name) {
  const int fd = keep_if_usable(::open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd < 0) return std::nullopt;
  return file(fd, false);
}

file::~file() {
  if (fd_ >= 0) ::close(fd_);
}

file::append_result file::append(std::string_view bytes) {
  return write_all(fd_, bytes) ? append_result::written : append_result::failed;
}

bool file::sync() { return ::fdatasync(fd_) == 0; }

bool file::sync_directory_of(const char*) { return true; }

namespace {

// The terminal while a line is edited, shared with the signal handlers: its settings before
// the line began and with keys one by one, whether a line is being edited, whether our
// settings are the terminal's now, and whether the line must be drawn again.
int terminal_fd = -1;
termios saved_settings;
termios raw_settings;
volatile std::sig_atomic_t editing = 0;
volatile std::sig_atomic_t raw_in_force = 0;
volatile std::sig_atomic_t redraw_due = 0;

constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int editing_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH};
struct sigaction before_editing[std::size(editing_signals)];

sigset_t editing_signal_set() {
  sigset_t set;
  sigemptyset(&set);
  for (const int sig : editing_signals) sigaddset(&set, sig);
  return set;
}

// A terminal that is not the program's controlling one has no foreground to be in.
bool in_foreground() {
  const pid_t foreground = ::tcgetpgrp(terminal_fd);
  return foreground < 0 || foreground == ::getpgrp();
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

void set_handler(int sig, void (*handler)(int)) {
  struct sigaction act {};
  act.sa_handler = handler;
  act.sa_mask = editing_signal_set();  // no handler runs inside another
  sigaddset(&act.sa_mask, SIGTTOU);
  ::sigaction(sig, &act, nullptr);
}

void on_ending_signal(int sig) {
  put_back_settings();
  set_handler(sig, SIG_DFL);
  ::raise(sig);  // blocked until this handler returns, then it ends the program
}

void on_stop(int) {
  const int saved_errno = errno;
  put_back_settings();
  set_handler(SIGTSTP, SIG_DFL);
  ::raise(SIGTSTP);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // the program stops here, until continued
  ::sigprocmask(SIG_BLOCK, &stop, nullptr);
  set_handler(SIGTSTP, on_stop);
  take_raw_settings();
  errno = saved_errno;
}

void on_continue(int) {
  const int saved_errno = errno;
  take_raw_settings();  // whoever had the terminal meanwhile may have changed it
  errno = saved_errno;
}

void on_resize(int) { redraw_due = 1; }

// Each signal gets our handler only if it would have ended (or stopped, or been ignored by
// default) the program anyway: one that was ignored, or handled, stays as it was.
void install_editing_handlers() {
  for (std::size_t i = 0; i < std::size(editing_signals); ++i) {
    const int sig = editing_signals[i];
    ::sigaction(sig, nullptr, &before_editing[i]);
    if (before_editing[i].sa_handler != SIG_DFL) continue;
    const bool ending = std::find(std::begin(ending_signals), std::end(ending_signals), sig) !=
                        std::end(ending_signals);
    set_handler(sig, ending           ? on_ending_signal
                     : sig == SIGTSTP ? on_stop
                     : sig == SIGCONT ? on_continue
                                      : on_resize);
  }
}

void restore_handlers() {
  for (std::size_t i = 0; i < std::size(editing_signals); ++i)
    ::sigaction(editing_signals[i], &before_editing[i], nullptr);
}

// Holds off the editing signals (and SIGTTOU) for the life of the object.
class signals_held {
 public:
  signals_held() {
    sigset_t held = editing_signal_set();
    sigaddset(&held, SIGTTOU);
    ::sigprocmask(SIG_BLOCK, &held, &before_);
  }
  ~signals_held() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }
  signals_held(const signals_held&) = delete;
  signals_held& operator=(const signals_held&) = delete;
  const sigset_t& before() const { return before_; }

 private:
  sigset_t before_;
};

}  // namespace

std::optional<editing_chars> editing_terminal(int fd) {
  if (!::isatty(fd)) return std::nullopt;
  termios t;
  if (::tcgetattr(fd, &t) != 0) return std::nullopt;
  auto key = [&t](int index) {
    const cc_t c = t.c_cc[index];
    return c == _POSIX_VDISABLE ? '\0' : static_cast<char>(c);
  };
  return editing_chars{key(VERASE), key(VKILL), key(VWERASE), key(VEOF)};
}

std::size_t terminal_width(int fd) {
  winsize w{};
  if (::ioctl(fd, TIOCGWINSZ, &w) != 0) return 0;
  return w.ws_col;
}

// Canonical mode and echo off, signals on. TCSANOW: keys typed ahead or pasted must not be
// thrown away, as TCSAFLUSH would. From the background we first stop, as a read would have
// stopped us, until brought to the foreground; if we are not brought there (the shell is
// gone, or stops are ignored), the settings stay untouched and the read reports the end.
raw_terminal::raw_terminal(int fd) : fd_(fd) {
  terminal_fd = fd;
  if (!in_foreground()) ::raise(SIGTTIN);
  const signals_held held;
  if (!in_foreground() || ::tcgetattr(fd, &saved_settings) != 0) return;
  raw_settings = saved_settings;
  raw_settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw_settings.c_cc[VMIN] = 1;
  raw_settings.c_cc[VTIME] = 0;
  install_editing_handlers();
  editing = 1;
  take_raw_settings();
  redraw_due = 0;
}

raw_terminal::~raw_terminal() {
  const signals_held held;  // what comes meanwhile acts afterwards, as it always did
  put_back_settings();
  if (editing) restore_handlers();
  editing = 0;
  redraw_due = 0;
}

// The signals that ask for a redraw can only come in while waiting, so that none of them is
// noticed too late: checked with them held off, waited for with them let in.
raw_terminal::keys raw_terminal::read_keys(std::span<char> into) {
  bool redraw = false;
  {
    const signals_held held;
    bool ready = false;
    while (!redraw_due && !ready) {
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(fd_, &readable);
      const int n = ::pselect(fd_ + 1, &readable, nullptr, nullptr, nullptr, &held.before());
      ready = n > 0 || (n < 0 && errno != EINTR);  // an error shows in the read
    }
    redraw = redraw_due;
    redraw_due = 0;
  }
  if (redraw) return {.redraw = true};
  const ssize_t n = ::read(fd_, into.data(), into.size());
  if (n > 0) return {.count = static_cast<std::size_t>(n)};
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return {.redraw = true};
  return {.ended = true};
}

}  // namespace platform
