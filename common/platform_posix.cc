// The platform layer on Linux and other POSIX systems.
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <string>

#include "gbk.h"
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

// The signals that end or stop the program, held back for a span, so that one arriving
// meanwhile takes effect when the span ends and never between the bytes of a record and the
// cut that would take them back. SIGKILL and SIGSTOP cannot be held.
class signals_held {
 public:
  explicit signals_held(const sigset_t& held) { ::pthread_sigmask(SIG_BLOCK, &held, &before_); }
  ~signals_held() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  signals_held(const signals_held&) = delete;
  signals_held& operator=(const signals_held&) = delete;
  const sigset_t& before() const { return before_; }

 private:
  sigset_t before_;
};

// The signals that end the program: caught while records wait for the data file, and while
// the terminal is ours, so that its settings are put back first.
constexpr int closing_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

bool is_closing_signal(int sig) {
  return std::find(std::begin(closing_signals), std::end(closing_signals), sig) !=
         std::end(closing_signals);
}

// The signals that would stop or end the program in the middle of a record, or while it
// holds the data file's lock.
sigset_t record_breaking_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int sig : closing_signals) sigaddset(&set, sig);
  sigaddset(&set, SIGTSTP);
  return set;
}

// The mask as it was before a run of appends held the record-breaking signals; one run at a
// time in the process, as one data file is appended to.
sigset_t mask_before_run;

bool holding_signals = false;

void hold_record_breaking_signals() {
  if (holding_signals) return;
  const sigset_t held = record_breaking_signals();
  ::pthread_sigmask(SIG_BLOCK, &held, &mask_before_run);
  holding_signals = true;
}

// What was held meanwhile takes effect here: a stop stops the program, an end ends it.
void let_signals_through() {
  if (!holding_signals) return;
  holding_signals = false;
  ::pthread_sigmask(SIG_SETMASK, &mask_before_run, nullptr);
}

// Ending signals caught while a record waits for the data file, and the last of them.
volatile std::sig_atomic_t closing_caught = 0;
volatile std::sig_atomic_t closing_signal = 0;
volatile std::sig_atomic_t catching_closing_signals = 0;

void on_closing_signal(int sig) {
  closing_signal = sig;
  closing_caught = closing_caught + 1;
}

void set_closing_handler(int sig) {
  struct sigaction act {};
  act.sa_handler = on_closing_signal;
  sigfillset(&act.sa_mask);
  ::sigaction(sig, &act, nullptr);
}

// The terminal's: its handler of the ending signals, and putting its settings back.
void on_ending_signal(int sig);
void put_back_settings();

// From the first wait for the data file on, an ending signal must not take a record that
// waits with it: it is caught and the program ends by itself, after filing what it can. A
// signal that was ignored, or handled, stays as it was. No SA_RESTART: a read it interrupts
// returns, and the program notices.
// The terminal's own handler stays: from now on it does what ours would (and the terminal
// keeps its settings until the program ends by itself).
void catch_closing_signals() {
  if (catching_closing_signals) return;
  catching_closing_signals = 1;
  for (const int sig : closing_signals) {
    struct sigaction before {};
    ::sigaction(sig, nullptr, &before);
    if (before.sa_handler == SIG_DFL) set_closing_handler(sig);
  }
}

// Whole-file record locks, as NFS's lock manager and SMB carry them to other machines.
//
// The trap of POSIX record locks: they belong to the process and the file, not to the
// descriptor, and closing ANY descriptor of the file drops every lock the process holds on
// it. So while a lock is held, nothing in the program may open and close tarvik.txt a second
// time: appends and the retries of waiting records go through the one descriptor that
// record entry holds, and readers take their lock on their own descriptor only around each
// read, when no lock of the writer's is held.
enum class lock_state { held, unsupported, busy, failed };

// Only these say the file system keeps no locks; any other error is a fault of its own.
// (EOPNOTSUPP and ENOTSUP are one number on Linux, two on other systems.)
bool no_locks_here(int error) {
  constexpr int none[] = {ENOLCK, EOPNOTSUPP, ENOTSUP, ENOSYS, EINVAL};
  return std::find(std::begin(none), std::end(none), error) != std::end(none);
}

bool try_lock(int fd, short type, int& error) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;  // start 0, length 0: the whole file, however far it grows
  if (::fcntl(fd, F_SETLK, &lock) == 0) return true;
  error = errno;
  return false;
}

void unlock(int fd) {
  struct flock lock {};
  lock.l_type = F_UNLCK;
  lock.l_whence = SEEK_SET;
  ::fcntl(fd, F_SETLK, &lock);
}

// Takes the lock of the type, with the record-breaking signals held from before it is taken;
// they stay held when it is (or when there are no locks to take). F_SETLK rather than
// F_SETLKW, so that the wait stays ours to bound and is cut into short slices, between which
// the signals go through while no lock is held: a Ctrl-Z stops the program at once, holding
// nothing, and an ending signal (caught from the first slice on) ends the wait. The pause
// grows from a millisecond, so a lock taken for one run costs its waiter little; a reader
// keeps to a millisecond, or clerks appending back to back would always come first.
lock_state take_lock(int fd, short type, int wait_ms) {
  const std::int64_t deadline = milliseconds_now() + wait_ms;
  const int caught_before = closing_caught;
  int pause = 1;
  for (;;) {
    hold_record_breaking_signals();
    int error = 0;
    if (try_lock(fd, type, error)) return lock_state::held;
    if (no_locks_here(error)) return lock_state::unsupported;
    let_signals_through();
    if (error != EACCES && error != EAGAIN && error != EINTR) return lock_state::failed;
    const std::int64_t left = deadline - milliseconds_now();
    if (left <= 0 || closing_caught != caught_before) return lock_state::busy;
    catch_closing_signals();
    pause_ms(static_cast<int>(std::min<std::int64_t>(pause, left)));
    pause = std::min(pause * 2, type == F_RDLCK ? 1 : 50);
  }
}

}  // namespace

int ending_signals_caught() { return closing_caught; }

std::int64_t milliseconds_now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return std::int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1'000'000;
}

void pause_ms(int ms) {
  const timespec pause{ms / 1000, (ms % 1000) * 1'000'000L};
  ::nanosleep(&pause, nullptr);
}

void end_by_caught_signal() {
  const int sig = closing_signal;
  if (sig == 0) return;
  put_back_settings();  // the program dies of it before the terminal is handed back
  std::signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(sig);
}

namespace {

// Where a broken append left its part: the file's size before it (-1 when unknown) and the
// bytes of it.
struct left_part {
  off_t whole = -1;
  off_t size = 0;
};

// One write at the end; a short one is cut back to the size the file had before it. Under
// the lock nobody else can have appended since, so that size is the end less what we wrote
// (and a record costs no call to find it); without the lock, the size is noted first and the
// cut made only when the file still ends where our part ends, so it never takes another
// program's bytes. A device that cannot seek has nothing to cut back. A cut that fails
// leaves the part behind: broken, and where it is.
file::append_result write_or_cut_back(int fd, std::string_view bytes, bool locked,
                                      left_part& left) {
  const off_t noted = locked ? 0 : ::lseek(fd, 0, SEEK_END);
  ssize_t n;
  do {
    n = ::write(fd, bytes.data(), bytes.size());
  } while (n < 0 && errno == EINTR);
  if (n == static_cast<ssize_t>(bytes.size())) return file::append_result::written;
  if (n <= 0) return file::append_result::failed;
  const off_t end = ::lseek(fd, 0, SEEK_END);
  if (end < 0 && errno == ESPIPE) return file::append_result::failed;
  left = {end >= n ? end - n : -1, n};
  if (end < n) return file::append_result::broken;
  if (!locked && (noted < 0 || left.whole != noted)) return file::append_result::failed;
  int cut;
  do {
    cut = ::ftruncate(fd, left.whole);
  } while (cut != 0 && errno == EINTR);
  return cut == 0 ? file::append_result::failed : file::append_result::broken;
}

// A device behind the name (a link to /dev/full, say) has no disk to sync to.
bool synced(int result) { return result == 0 || errno == EINVAL; }

}  // namespace

bool start_up() {
  const bool had_output = ::fcntl(STDOUT_FILENO, F_GETFD) != -1 || errno != EBADF;
  keep_standard_streams_open();
  // A reader that went away must not kill us mid-entry; the write reports it instead.
  std::signal(SIGPIPE, SIG_IGN);
  // Nor must a data file that reached the size limit: the record stays held and the clerk
  // is told, as for a full disk.
  std::signal(SIGXFSZ, SIG_IGN);
  // The character set only, for what the terminal speaks and how wide its characters are:
  // the other categories would change how numbers are read and written.
  std::setlocale(LC_CTYPE, "");
  return had_output;
}

std::ptrdiff_t read_some(int fd, std::span<char> into) {
  for (;;) {
    if (closing_caught != 0) return 0;  // the program ends, filing what waits
    const ssize_t n = ::read(fd, into.data(), into.size());
    if (n >= 0) return n;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // Left non-blocking by whoever started us: wait for input as a blocking read would.
      pollfd readable{fd, POLLIN, 0};
      ::poll(&readable, 1, -1);
    } else if (errno != EINTR) {
      return -1;
    }
  }
}

bool would_wait(int fd) {
  pollfd readable{fd, POLLIN, 0};
  int ready;
  do {
    ready = ::poll(&readable, 1, 0);
  } while (ready < 0 && errno == EINTR);
  return ready == 0;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Left non-blocking by whoever started us, and full: wait for room as a blocking
      // write would.
      pollfd writable{fd, POLLOUT, 0};
      ::poll(&writable, 1, -1);
      continue;
    }
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::size_t gbk_to_utf8(std::string_view gbk, std::string& utf8) {
  constexpr std::string_view replacement = "\xEF\xBF\xBD";  // U+FFFD
  static iconv_t cd = ::iconv_open("UTF-8", "GBK");         // opened once, kept to the end
  // iconv_open reports failure as (iconv_t)-1: a C library without GBK, where no byte
  // converts.
  if (cd == reinterpret_cast<iconv_t>(-1)) {  // NOLINT(performance-no-int-to-ptr)
    for (std::size_t i = 0; i < gbk.size(); ++i) utf8 += replacement;
    return gbk.size();
  }
  std::size_t bad = 0;
  char* in = const_cast<char*>(gbk.data());  // iconv's type; it only reads the input
  std::size_t in_left = gbk.size();
  while (in_left > 0) {
    char block[256];
    char* out = block;
    std::size_t out_left = sizeof block;
    const std::size_t r = ::iconv(cd, &in, &in_left, &out, &out_left);
    utf8.append(block, static_cast<std::size_t>(out - block));
    if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
      // A byte no character begins with, or a lead byte whose trail is missing.
      utf8 += replacement;
      ++bad;
      ++in;
      --in_left;
    }
  }
  return bad;
}

encoding stream_encoding(int fd) {
  if (!::isatty(fd)) return encoding::gbk;
  const char* forced = std::getenv(force_gbk_variable);
  if (forced != nullptr && *forced != '\0') return encoding::gbk;
  return std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0 ? encoding::utf8 : encoding::gbk;
}

encoding text_encoding(int fd) {
  if (::isatty(fd)) return stream_encoding(fd);
  return std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0 ? encoding::utf8 : encoding::gbk;
}

bool utf8_char_to_gbk(std::string_view utf8, std::string& gbk) {
  static iconv_t cd = ::iconv_open("GBK", "UTF-8");       // opened once, kept to the end
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;  // NOLINT(performance-no-int-to-ptr)
  ::iconv(cd, nullptr, nullptr, nullptr, nullptr);        // a failed character leaves no state
  char* in = const_cast<char*>(utf8.data());              // iconv's type; it only reads the input
  std::size_t in_left = utf8.size();
  char out[8];
  char* end = out;
  std::size_t out_left = sizeof out;
  const std::size_t r = ::iconv(cd, &in, &in_left, &end, &out_left);
  // One character in, one double-byte character out: anything else (a byte GBK maps alone,
  // a character iconv only approximated) is not what the clerk typed.
  if (r != 0 || in_left != 0 || end - out != 2) return false;
  if (!gbk::is_lead(static_cast<unsigned char>(out[0])) ||
      !gbk::is_trail(static_cast<unsigned char>(out[1])))
    return false;
  gbk.append(out, 2);
  return true;
}

namespace {

// The code point of the UTF-8 character that starts the bytes; -1 when there is none.
long first_code_point(std::string_view utf8) {
  if (utf8.empty()) return -1;
  const auto c = static_cast<unsigned char>(utf8[0]);
  const std::size_t size = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
  if (size == 0 || size > utf8.size()) return -1;
  long cp = size == 1 ? c : c & (0x3F >> (size - 1));
  for (std::size_t i = 1; i < size; ++i)
    cp = (cp << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
  return cp;
}

}  // namespace

std::size_t char_columns(std::string_view gbk_char, encoding at) {
  if (gbk_char.size() < 2 || at == encoding::gbk) return gbk_char.size();
  std::string utf8;
  gbk_to_utf8(gbk_char.substr(0, 2), utf8);
  const long cp = first_code_point(utf8);
  const int w = cp < 0 ? -1 : ::wcwidth(static_cast<wchar_t>(cp));
  // A character the locale does not know still takes a cell (a replacement mark, say).
  return w < 0 ? 1 : static_cast<std::size_t>(w);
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
  end_run();
  if (fd_ >= 0) ::close(fd_);
}

file::append_result file::append(std::string_view bytes, int wait_ms) {
  if (broken() && !mend()) return append_result::broken;
  if (!in_run_) {
    const lock_state lock = take_lock(fd_, F_WRLCK, wait_ms);
    if (lock == lock_state::busy) return append_result::busy;
    if (lock == lock_state::failed) return append_result::failed;
    in_run_ = true;
    run_locked_ = lock == lock_state::held;
    run_appends_ = 0;
    run_began_ = milliseconds_now();
  }
  left_part left;
  const append_result result = write_or_cut_back(fd_, bytes, run_locked_, left);
  if (result == append_result::broken) {
    catch_closing_signals();  // the record waits from here on
    whole_size_ = left.whole;
    fragment_size_ = left.size;
  }
  if (++run_appends_ >= run_records || result != append_result::written ||
      milliseconds_now() - run_began_ >= run_ms)
    end_run();
  return result;
}

void file::end_run() {
  if (!in_run_) return;
  in_run_ = false;
  if (run_locked_) unlock(fd_);
  let_signals_through();
}

void file::end_run_if_long() {
  if (in_run_ && milliseconds_now() - run_began_ >= run_ms) end_run();
}

// The part is cut only while the file still ends where it ends; once the file has changed
// meanwhile (cut by someone, or grown past it), it no longer ends in it either.
bool file::mend() {
  if (!broken()) return true;
  end_run();
  const lock_state lock = take_lock(fd_, F_WRLCK, 0);
  if (lock == lock_state::busy || lock == lock_state::failed) return false;
  bool mended = false;
  struct stat st;
  if (::fstat(fd_, &st) == 0) {
    if (whole_size_ < 0) whole_size_ = st.st_size - fragment_size_;
    mended = st.st_size != whole_size_ + fragment_size_ ||
             ::ftruncate(fd_, static_cast<off_t>(whole_size_)) == 0;
  }
  if (lock == lock_state::held) unlock(fd_);
  let_signals_through();
  if (mended) fragment_size_ = 0;
  return mended;
}

std::ptrdiff_t read_whole(int fd, std::span<char> into, bool& raced) {
  const lock_state lock = take_lock(fd, F_RDLCK, raced ? 0 : file::append_wait_ms);
  if (lock == lock_state::busy || lock == lock_state::failed) raced = true;
  const std::ptrdiff_t n = read_some(fd, into);
  if (lock == lock_state::held) unlock(fd);
  let_signals_through();
  return n;
}

bool file::sync() {
  int result;
  do {
    result = ::fdatasync(fd_);
  } while (result != 0 && errno == EINTR);
  return synced(result);
}

bool file::sync_directory_of(const char* name) {
  const std::string path = name;
  const std::size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "."
                                : slash == 0               ? "/"
                                                           : path.substr(0, slash);
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool done = synced(::fsync(fd));
  ::close(fd);
  return done;
}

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

constexpr int editing_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH};
struct sigaction before_editing[std::size(editing_signals)];
// A fault or an abort while the terminal is ours: it is put back before the program dies of
// it. These are never held off (a fault that is held kills at once, with the terminal raw).
constexpr int crash_signals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
struct sigaction before_crash[std::size(crash_signals)];

sigset_t editing_signal_set() {
  sigset_t set;
  sigemptyset(&set);
  for (const int sig : editing_signals) sigaddset(&set, sig);
  return set;
}

// The editing signals and SIGTTOU: held off while the terminal's settings change hands, and
// inside every handler of ours.
sigset_t editing_signals_and_ttou() {
  sigset_t set = editing_signal_set();
  sigaddset(&set, SIGTTOU);
  return set;
}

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

void set_handler(int sig, void (*handler)(int)) {
  struct sigaction act {};
  act.sa_handler = handler;
  act.sa_mask = editing_signals_and_ttou();  // no handler runs inside another
  ::sigaction(sig, &act, nullptr);
}

void on_ending_signal(int sig) {
  if (catching_closing_signals) {  // a record waits for the data file: it goes first
    on_closing_signal(sig);
    return;
  }
  put_back_settings();
  set_handler(sig, SIG_DFL);
  ::raise(sig);  // blocked until this handler returns, then it ends the program
}

// The signal is raised again with the default action in place, and ends the program once
// the handler returns (a fault would come again by itself; a signal sent would not).
void on_crash(int sig) {
  put_back_settings();
  struct sigaction act {};
  act.sa_handler = SIG_DFL;
  ::sigaction(sig, &act, nullptr);
  ::raise(sig);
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
    const bool ending = is_closing_signal(sig);
    set_handler(sig, ending           ? on_ending_signal
                     : sig == SIGTSTP ? on_stop
                     : sig == SIGCONT ? on_continue
                                      : on_resize);
  }
  for (std::size_t i = 0; i < std::size(crash_signals); ++i) {
    ::sigaction(crash_signals[i], nullptr, &before_crash[i]);
    if (before_crash[i].sa_handler != SIG_DFL) continue;  // a sanitizer's, say: it stays
    struct sigaction act {};
    act.sa_handler = on_crash;
    act.sa_mask = editing_signals_and_ttou();
    ::sigaction(crash_signals[i], &act, nullptr);
  }
}

// An ending signal that the terminal's handler deferred while records waited stays caught.
void restore_handlers() {
  for (std::size_t i = 0; i < std::size(editing_signals); ++i) {
    const int sig = editing_signals[i];
    const bool deferred = catching_closing_signals && is_closing_signal(sig) &&
                          before_editing[i].sa_handler == SIG_DFL;
    if (deferred) {
      set_closing_handler(sig);
    } else {
      ::sigaction(sig, &before_editing[i], nullptr);
    }
  }
  for (std::size_t i = 0; i < std::size(crash_signals); ++i)
    ::sigaction(crash_signals[i], &before_crash[i], nullptr);
}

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

// Canonical mode, echo and CR-to-LF off, signals and output processing as they were: the
// editor sees CR, LF and CR LF as typed, and the dialogue's bytes reach the screen as ever.
// With nowhere to echo to, the terminal keeps its own echo rather than none. TCSANOW: keys
// typed ahead or pasted must not be thrown away, as TCSAFLUSH would. From the background we
// first stop, as a read would have stopped us, until brought to the foreground; if we are
// not brought there (the shell is gone, or stops are ignored), the settings stay untouched
// and the read reports the end.
raw_terminal::raw_terminal(int fd, int out_fd) : fd_(fd) {
  echo_fd_ = find_echo_fd(fd, out_fd, echo_opened_);
  terminal_fd = fd;
  if (!in_foreground()) ::raise(SIGTTIN);
  const signals_held held(editing_signals_and_ttou());
  if (!in_foreground() || ::tcgetattr(fd, &saved_settings) != 0) return;
  raw_settings = saved_settings;
  raw_settings.c_lflag &= ~static_cast<tcflag_t>(echo_fd_ < 0 ? ICANON : ICANON | ECHO);
  raw_settings.c_iflag &= ~static_cast<tcflag_t>(ICRNL);
  raw_settings.c_cc[VMIN] = 1;
  raw_settings.c_cc[VTIME] = 0;
  install_editing_handlers();
  editing = 1;
  take_raw_settings();
  redraw_due = 0;
}

raw_terminal::~raw_terminal() {
  const signals_held held(
      editing_signals_and_ttou());  // what comes meanwhile acts afterwards, as it always did
  put_back_settings();
  if (editing) restore_handlers();
  editing = 0;
  redraw_due = 0;
  if (echo_opened_) ::close(echo_fd_);
}

// The signals that ask for a redraw can only come in while waiting, so that none of them is
// noticed too late: checked with them held off, waited for with them let in.
raw_terminal::keys raw_terminal::read_keys(std::span<char> into) {
  bool redraw = false;
  {
    const signals_held held(editing_signals_and_ttou());
    bool ready = false;
    while (!redraw_due && !ready && closing_caught == 0) {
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
  if (closing_caught != 0) return {.ended = true};  // the program ends, filing what waits
  const ssize_t n = ::read(fd_, into.data(), into.size());
  if (n > 0) return {.count = static_cast<std::size_t>(n)};
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return {.redraw = true};
  if (n == 0) return {.ended = true};
  return {.failed = true};
}

}  // namespace platform
