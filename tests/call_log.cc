// Preloaded into a program under test: notes, in order, each read of standard input that
// has to wait for input (R) or finds it there (r), each write to a descriptor other than the
// standard streams, that is the data file (W), each fdatasync (S) and each fsync (D), one
// letter per call, in the file named by STAFF_CALL_LOG. The test then checks where the syncs
// fall without timing anything. With STAFF_CALL_LOG_FAIL_SYNC set, every sync fails as a
// disk that lost the pages would (EIO); with STAFF_CALL_LOG_NO_LOCKS set, record locks fail
// as on a file system that has none (ENOLCK).
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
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
  if (fd > 2) note('W');
  return next(fd, buf, count);
}

int fdatasync(int fd) {
  static const auto next = real<int (*)(int)>("fdatasync");
  note('S');
  if (failing_syncs()) return errno = EIO, -1;
  return next(fd);
}

int fsync(int fd) {
  static const auto next = real<int (*)(int)>("fsync");
  note('D');
  if (failing_syncs()) return errno = EIO, -1;
  return next(fd);
}

int fcntl(int fd, int cmd, ...) {
  static const auto next = real<int (*)(int, int, ...)>("fcntl");
  va_list args;
  va_start(args, cmd);
  void* arg = va_arg(args, void*);
  va_end(args);
  if (no_locks() && (cmd == F_SETLK || cmd == F_SETLKW)) return errno = ENOLCK, -1;
  return next(fd, cmd, arg);
}
}
// NOLINTEND(readability-inconsistent-declaration-parameter-name)
