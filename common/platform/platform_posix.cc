// The platform layer on Linux and other POSIX systems.
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <string>
#include <vector>

#include "gbk.h"
#include "platform.h"
#include "posix_common.h"
#include "signals.h"
#include "utf8.h"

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

// Whole-file record locks, as NFS's lock manager and SMB carry them to other machines.
// Only these errors say the file system keeps no locks; any other is a fault of its own.
// (EOPNOTSUPP and ENOTSUP are one number on Linux, two on other systems.)
bool no_locks_here(int error) {
  constexpr int none[] = {ENOLCK, EOPNOTSUPP, ENOTSUP, ENOSYS, EINVAL};
  return std::find(std::begin(none), std::end(none), error) != std::end(none);
}

}  // namespace

// F_SETLK rather than F_SETLKW, so that the wait stays the caller's to bound.
lock_result try_lock(int fd, lock_kind kind) {
  struct flock lock {};
  lock.l_type = kind == lock_kind::shared ? F_RDLCK : F_WRLCK;
  lock.l_whence = SEEK_SET;  // start 0, length 0: the whole file, however far it grows
  if (::fcntl(fd, F_SETLK, &lock) == 0) return lock_result::held;
  const int error = errno;
  if (no_locks_here(error)) return lock_result::unsupported;
  if (error == EACCES || error == EAGAIN || error == EINTR) return lock_result::busy;
  return lock_result::failed;
}

void unlock(int fd) {
  struct flock lock {};
  lock.l_type = F_UNLCK;
  lock.l_whence = SEEK_SET;
  ::fcntl(fd, F_SETLK, &lock);
}

std::int64_t milliseconds_now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return std::int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1'000'000;
}

using posix::synced;

bool start_up() {
  const bool had_output = ::fcntl(STDOUT_FILENO, F_GETFD) != -1 || errno != EBADF;
  keep_standard_streams_open();
  // A reader that went away must not kill us mid-entry, nor a data file that reached the
  // size limit: the write reports either instead.
  signals::start_up();
  // The character set only, for what the terminal speaks and how wide its characters are:
  // the other categories would change how numbers are read and written.
  std::setlocale(LC_CTYPE, "");
  return had_output;
}

std::ptrdiff_t read_some(int fd, std::span<char> into) {
  const int endings = signals::ending_caught();
  for (;;) {
    const ssize_t n = ::read(fd, into.data(), into.size());
    if (n >= 0) return n;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // Left non-blocking by whoever started us: wait for input as a blocking read would.
      pollfd readable{fd, POLLIN, 0};
      ::poll(&readable, 1, -1);
    } else if (errno != EINTR) {
      return -1;
    }
    if (signals::ending_caught() != endings) return read_interrupted;
  }
}

// poll rather than a blocking read, so that the read itself never waits longer than asked.
// A poll that a signal interrupts counts as the time passing (a stop and a continue, say), so
// that the caller looks again and its bound holds on; an error shows in the read that follows.
bool wait_for_input(int fd, int ms) {
  pollfd readable{fd, POLLIN, 0};
  const int ready = ::poll(&readable, 1, ms);
  return ready > 0 || (ready < 0 && errno != EINTR);
}

bool is_terminal(int fd) { return ::isatty(fd) != 0; }

converter text_converter() { return converter::iconv; }

// A terminal that closes keeps no window to hide what the end says: nobody is asked.
std::optional<char> answer_on_console(std::string_view) { return std::nullopt; }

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
  if (!text::gbk::is_lead(static_cast<unsigned char>(out[0])) ||
      !text::gbk::is_trail(static_cast<unsigned char>(out[1])))
    return false;
  gbk.append(out, 2);
  return true;
}

std::size_t char_columns(std::string_view gbk_char, encoding at) {
  if (gbk_char.size() < 2 || at == encoding::gbk) return gbk_char.size();
  std::string utf8;
  gbk_to_utf8(gbk_char.substr(0, 2), utf8);
  const long cp = text::utf8::first_code_point(utf8);
  const int w = cp < 0 ? -1 : ::wcwidth(static_cast<wchar_t>(cp));
  // A character the locale does not know still takes a cell (a replacement mark, say).
  return w < 0 ? 1 : static_cast<std::size_t>(w);
}

std::optional<file> file::open_for_update(const char* name, refusal* why) {
  if (why) *why = refusal::cannot;  // no share modes here: nothing is ever only in use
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

bool file::regular() const {
  struct stat st;
  return ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
}

file::~file() {
  if (fd_ >= 0) ::close(fd_);
}

std::ptrdiff_t file::write_at_end(std::string_view bytes) {
  ssize_t n;
  do {
    n = ::write(fd_, bytes.data(), bytes.size());
  } while (n < 0 && errno == EINTR);
  return n;
}

std::ptrdiff_t file::read_at(std::int64_t offset, std::span<char> into) const {
  ssize_t n;
  do {
    n = ::pread(fd_, into.data(), into.size(), static_cast<off_t>(offset));
  } while (n < 0 && errno == EINTR);
  return n;
}

std::optional<std::int64_t> file::size() const {
  struct stat st;
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return std::int64_t{st.st_size};
}

bool file::cut_to(std::int64_t size) {
  int cut;
  do {
    cut = ::ftruncate(fd_, static_cast<off_t>(size));
  } while (cut != 0 && errno == EINTR);
  return cut == 0;
}

bool file::sync() {
  int result;
  do {
    result = ::fdatasync(fd_);
  } while (result != 0 && errno == EINTR);
  return synced(result);
}

bool file::sync_directory_of(const char* name) {
  const int fd = ::open(posix::folder_of(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool done = synced(::fsync(fd));
  ::close(fd);
  return done;
}

bool names_open_file(const char* name, int fd) {
  struct stat named, open;
  return ::stat(name, &named) == 0 && ::fstat(fd, &open) == 0 && named.st_dev == open.st_dev &&
         named.st_ino == open.st_ino;
}

std::vector<std::string> arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
}

standard_error_muted::standard_error_muted() : saved_(::fcntl(2, F_DUPFD_CLOEXEC, 3)) {
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved_ >= 0 && null >= 0) ::dup2(null, 2);
  if (null >= 0) ::close(null);
}

standard_error_muted::~standard_error_muted() {
  if (saved_ < 0) return;
  ::dup2(saved_, 2);
  ::close(saved_);
}

}  // namespace platform
