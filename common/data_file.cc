#include "data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "shared_texts.h"

namespace {

// Only a file that holds bytes can be the data file. A named pipe (or a socket) would block
// the clerk forever, at the opening or once its buffer fills, and a directory cannot be read:
// those count as not openable. Descriptors are opened without blocking so that the check
// itself never waits, and go back to blocking once they pass it.
int checked(int fd) {
  if (fd < 0) return fd;
  struct stat st;
  const bool usable = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode) && !S_ISFIFO(st.st_mode) &&
                      !S_ISSOCK(st.st_mode) &&
                      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0;
  if (usable) return fd;
  ::close(fd);
  return -1;
}

}  // namespace

std::optional<data_file> data_file::open_for_update() {
  constexpr int flags = O_RDWR | O_APPEND | O_CLOEXEC | O_NONBLOCK;
  int fd = ::open(data_file_name, flags);
  if (fd < 0 && errno == ENOENT) {
    // O_EXCL: if the file appeared meanwhile (or the name is a dangling link) we must not
    // create or empty anything; try the existing file once more instead.
    fd = ::open(data_file_name, flags | O_CREAT | O_EXCL, 0666);
    if (fd < 0 && errno == EEXIST) fd = ::open(data_file_name, flags);
  }
  fd = checked(fd);
  if (fd < 0) return std::nullopt;
  return data_file(fd);
}

std::optional<data_file> data_file::open_for_reading() {
  const int fd = checked(::open(data_file_name, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd < 0) return std::nullopt;
  return data_file(fd);
}

data_file::~data_file() {
  if (fd_ >= 0) ::close(fd_);
}

bool data_file::append(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void cannot_open_file(console& con, int status) {
  try {
    con.put(msg_cannot_open);
    con.flush();
  } catch (const output_failed&) {
  }
  std::exit(status);
}
