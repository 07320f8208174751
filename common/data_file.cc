#include "data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "texts.h"

std::optional<data_file> data_file::open_for_update() {
  constexpr int flags = O_RDWR | O_APPEND | O_CLOEXEC;
  int fd = ::open(data_file_name, flags);
  if (fd < 0 && errno == ENOENT) {
    // O_EXCL: if the file appeared meanwhile (or the name is a dangling link) we must not
    // create or empty anything; try the existing file once more instead.
    fd = ::open(data_file_name, flags | O_CREAT | O_EXCL, 0666);
    if (fd < 0 && errno == EEXIST) fd = ::open(data_file_name, flags);
  }
  if (fd < 0) return std::nullopt;
  return data_file(fd);
}

std::optional<data_file> data_file::open_for_reading() {
  const int fd = ::open(data_file_name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {  // a directory opens, but cannot be read
    ::close(fd);
    return std::nullopt;
  }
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
