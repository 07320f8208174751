// The platform layer on Linux and other POSIX systems.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <string>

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

// The signals that end or stop the program, held back while it lives, so that one arriving
// meanwhile takes effect when it ends and never between the bytes of a record and the cut
// that would take them back. SIGKILL and SIGSTOP cannot be held.
class signals_held {
 public:
  signals_held() {
    sigset_t ending;
    sigemptyset(&ending);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP}) sigaddset(&ending, sig);
    pthread_sigmask(SIG_BLOCK, &ending, &before_);
  }
  ~signals_held() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  signals_held(const signals_held&) = delete;
  signals_held& operator=(const signals_held&) = delete;

 private:
  sigset_t before_;
};

enum class lock_state { held, unsupported, busy };

double seconds_now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A whole-file record lock, as NFS's lock manager and SMB carry them to other machines.
// F_SETLK rather than F_SETLKW so that the wait stays ours to bound; the pause between tries
// grows from a millisecond, so a lock taken for one record costs its waiter little.
lock_state lock_whole_file(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;  // start 0, length 0: the whole file, however far it grows
  const double deadline = seconds_now() + file::append_wait_seconds;
  long pause_ns = 1'000'000;
  for (;;) {
    if (::fcntl(fd, F_SETLK, &lock) == 0) return lock_state::held;
    if (errno != EACCES && errno != EAGAIN && errno != EINTR) return lock_state::unsupported;
    const double left = deadline - seconds_now();
    if (left <= 0) return lock_state::busy;
    const timespec pause{0, std::min(pause_ns, static_cast<long>(left * 1e9) + 1)};
    ::nanosleep(&pause, nullptr);
    pause_ns = std::min(pause_ns * 2, 50'000'000L);
  }
}

void unlock_whole_file(int fd) {
  struct flock lock {};
  lock.l_type = F_UNLCK;
  lock.l_whence = SEEK_SET;
  ::fcntl(fd, F_SETLK, &lock);
}

// One write at the end; a short one is cut back to the size the file had before it. Under
// the lock nobody else can have appended since, so that size is the end less what we wrote
// (and a record costs no call to find it); without the lock, the size is noted first and the
// cut made only when the file still ends where our part ends, so it never takes another
// program's bytes. A device that cannot seek has nothing to cut back.
file::append_result write_or_cut_back(int fd, std::string_view bytes, bool locked) {
  const off_t noted = locked ? 0 : ::lseek(fd, 0, SEEK_END);
  ssize_t n;
  do {
    n = ::write(fd, bytes.data(), bytes.size());
  } while (n < 0 && errno == EINTR);
  if (n == static_cast<ssize_t>(bytes.size())) return file::append_result::written;
  if (n <= 0) return file::append_result::failed;
  const off_t end = ::lseek(fd, 0, SEEK_END);
  const off_t before = end - n;
  if (end >= n && (locked || (noted >= 0 && before == noted))) {
    while (::ftruncate(fd, before) != 0 && errno == EINTR) {
    }
  }
  return file::append_result::failed;
}

// A device behind the name (a link to /dev/full, say) has no disk to sync to.
bool synced(int result) { return result == 0 || errno == EINVAL; }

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
  const lock_state lock = lock_whole_file(fd_);
  if (lock == lock_state::busy) return append_result::busy;
  append_result result;
  {
    signals_held held;
    result = write_or_cut_back(fd_, bytes, lock == lock_state::held);
  }
  if (lock == lock_state::held) unlock_whole_file(fd_);
  return result;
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

}  // namespace platform
