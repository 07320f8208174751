// The platform layer on Linux and other POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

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

}  // namespace platform
