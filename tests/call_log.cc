// Preloaded into a program under test: notes, in order, each read of standard input that
// has to wait for input (R) or finds it there (r), each write to a descriptor other than the
// standard streams, that is the data file (W), each fdatasync (S) and each fsync (D), one
// letter per call, in the file named by STAFF_CALL_LOG, and each try for a lock that another
// process holds (B). The test then checks where the syncs fall, or waits for the program to
// wait, without timing anything. With STAFF_CALL_LOG_FAIL_SYNC set, every sync fails as a
// disk that lost the pages would (EIO); with STAFF_CALL_LOG_NO_LOCKS set, record locks fail
// as on a file system that has none (ENOLCK). STAFF_CALL_LOG_SHORT_WRITE=k makes the k-th
// write to the data file write only half its bytes, as a disk that filled up meanwhile would,
// and STAFF_CALL_LOG_SIGNAL_IN_WRITE=n raises signal n inside that write, after the half is
// written; STAFF_CALL_LOG_FAIL_TRUNCATE makes every ftruncate fail (EIO).
//
// STAFF_CALL_LOG_BUSY_UNTIL_SHARED makes every try for an exclusive lock find it held by
// another process until the program first tries for a shared one (its listing reads the file),
// as a lock another program lets go while the listing waits for it; and
// STAFF_CALL_LOG_SCREEN_FAILS_AT=k makes the k-th write to standard output and every one after
// it fail as a pipe whose reader went away (EPIPE), the screen gone at a known moment.
//
// STAFF_CALL_LOG_WRITES names a second log, of what the disk and the clerk get, in order:
// each write to a regular file (the data file) with the bytes it wrote, each sync of one,
// each cut of one to a size, and each write to standard output with its bytes, so that a
// test can rebuild the file as it stood at any moment and say what the clerk had seen by
// then. An entry is a letter (W, S, T or O), a space, a decimal count (of the bytes that
// follow, or the size cut to), a line end, then those bytes.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

template <typename F>
F real(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

bool failing_syncs() {
  static const bool failing = std::getenv("STAFF_CALL_LOG_FAIL_SYNC") != nullptr;
  return failing;
}

int env_number(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::atoi(value) : 0;
}

bool no_locks() {
  static const bool none = std::getenv("STAFF_CALL_LOG_NO_LOCKS") != nullptr;
  return none;
}

void note(char what) {
  static const int log = [] {
    const char* path = std::getenv("STAFF_CALL_LOG");
    return path ? ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600) : -1;
  }();
  static const auto write_to_log = real<ssize_t (*)(int, const void*, size_t)>("write");
  if (log >= 0) write_to_log(log, &what, 1);
}

bool regular_file(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

void note_write(char what, long long count, const void* bytes = nullptr) {
  static const int log = [] {
    const char* path = std::getenv("STAFF_CALL_LOG_WRITES");
    return path ? ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600) : -1;
  }();
  static const auto write_to_log = real<ssize_t (*)(int, const void*, size_t)>("write");
  if (log < 0) return;
  char head[32];
  const int n = std::snprintf(head, sizeof head, "%c %lld\n", what, count);
  write_to_log(log, head, static_cast<size_t>(n));
  if (bytes && count > 0) write_to_log(log, bytes, static_cast<size_t>(count));
}

}  // namespace

// The C library's own declarations name their parameters in its reserved style.
// NOLINTBEGIN(readability-inconsistent-declaration-parameter-name)
extern "C" {

ssize_t read(int fd, void* buf, size_t count) {
  static const auto next = real<ssize_t (*)(int, void*, size_t)>("read");
  if (fd == 0) {
    pollfd readable{fd, POLLIN, 0};
    note(::poll(&readable, 1, 0) == 0 ? 'R' : 'r');
  }
  return next(fd, buf, count);
}

ssize_t write(int fd, const void* buf, size_t count) {
  static const auto next = real<ssize_t (*)(int, const void*, size_t)>("write");
  static const int short_write = env_number("STAFF_CALL_LOG_SHORT_WRITE");
  static const int signal_in_write = env_number("STAFF_CALL_LOG_SIGNAL_IN_WRITE");
  static const int screen_fails_at = env_number("STAFF_CALL_LOG_SCREEN_FAILS_AT");
  static int data_writes = 0;
  static int screen_writes = 0;
  if (fd == 1 && screen_fails_at > 0 && ++screen_writes >= screen_fails_at) {
    errno = EPIPE;
    return -1;
  }
  if (fd <= 2) {
    const ssize_t n = next(fd, buf, count);
    if (fd == 1 && n > 0) note_write('O', n, buf);
    return n;
  }
  note('W');
  const bool to_file = regular_file(fd);
  if (++data_writes != short_write || count < 2) {
    const ssize_t n = next(fd, buf, count);
    if (to_file && n > 0) note_write('W', n, buf);
    return n;
  }
  const ssize_t n = next(fd, buf, count / 2);
  if (to_file && n > 0) note_write('W', n, buf);
  if (signal_in_write != 0) ::raise(signal_in_write);
  return n;
}

int ftruncate(int fd, off_t length) {
  static const auto next = real<int (*)(int, off_t)>("ftruncate");
  if (std::getenv("STAFF_CALL_LOG_FAIL_TRUNCATE")) return errno = EIO, -1;
  const int r = next(fd, length);
  if (r == 0 && regular_file(fd)) note_write('T', static_cast<long long>(length));
  return r;
}

int fdatasync(int fd) {
  static const auto next = real<int (*)(int)>("fdatasync");
  note('S');
  if (failing_syncs()) return errno = EIO, -1;
  const int r = next(fd);
  if (r == 0 && regular_file(fd)) note_write('S', 0);
  return r;
}

int fsync(int fd) {
  static const auto next = real<int (*)(int)>("fsync");
  note('D');
  if (failing_syncs()) return errno = EIO, -1;
  const int r = next(fd);
  if (r == 0 && regular_file(fd)) note_write('S', 0);
  return r;
}

int fcntl(int fd, int cmd, ...) {
  static const auto next = real<int (*)(int, int, ...)>("fcntl");
  va_list args;
  va_start(args, cmd);
  void* arg = va_arg(args, void*);
  va_end(args);
  if (no_locks() && (cmd == F_SETLK || cmd == F_SETLKW)) return errno = ENOLCK, -1;
  static const bool busy_until_shared = std::getenv("STAFF_CALL_LOG_BUSY_UNTIL_SHARED") != nullptr;
  static bool shared_tried = false;
  if (busy_until_shared && cmd == F_SETLK) {
    const short type = static_cast<struct flock*>(arg)->l_type;
    if (type == F_RDLCK) shared_tried = true;
    if (type == F_WRLCK && !shared_tried) {
      note('B');
      return errno = EAGAIN, -1;
    }
  }
  const int r = next(fd, cmd, arg);
  if (r != 0 && cmd == F_SETLK && (errno == EAGAIN || errno == EACCES)) {
    const int saved = errno;
    note('B');
    errno = saved;
  }
  return r;
}
}
// NOLINTEND(readability-inconsistent-declaration-parameter-name)
