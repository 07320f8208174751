/*
 * Wraps POSIX calls so that their errors come back as plain return values, and converts text
 * through iconv. start_up has to run before other files are opened, or one of them could take a
 * closed standard stream's number. The iconv handle, opened once and kept, is the state that
 * conversions share.
 */
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "export_system.h"

void start_up() {
  // open takes the lowest free number: going up from 0, with only 1 closed, /dev/null lands on 1
  // and needs no dup2.
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
  std::signal(SIGPIPE, SIG_IGN);
}

int open_for_reading(const char* path) {
  // Without O_NONBLOCK, opening a named pipe that has no writer would wait; the flag is cleared
  // once the type is known.
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || S_ISFIFO(st.st_mode) ||
      S_ISSOCK(st.st_mode) || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void close_file(int fd) { ::close(fd); }

std::size_t read_some(int fd, char* bytes, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd, bytes, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return 0;
  }
}

void write_error(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(STDERR_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::size_t gbk_to_utf8(std::string_view gbk, std::string& utf8) {
  static const iconv_t cd = iconv_open("UTF-8", "GBK");
  // iconv_open reports failure as (iconv_t)-1; then every byte is one we cannot convert.
  if (cd == reinterpret_cast<iconv_t>(-1)) {  // NOLINT(performance-no-int-to-ptr)
    for (std::size_t i = 0; i < gbk.size(); ++i) utf8 += "\xEF\xBF\xBD";
    return gbk.size();
  }
  std::size_t bad = 0;
  char* in = const_cast<char*>(gbk.data());
  std::size_t in_left = gbk.size();
  char block[256];
  while (in_left > 0) {
    // A full block stops iconv with E2BIG, and the next round takes the rest: 300 ASCII bytes go
    // as 256, then 44.
    char* out = block;
    std::size_t out_left = sizeof block;
    const std::size_t r = iconv(cd, &in, &in_left, &out, &out_left);
    utf8.append(block, static_cast<std::size_t>(out - block));
    if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
      // A bad byte, or a lead byte with nothing after it: replace it, go on after it.
      utf8 += "\xEF\xBF\xBD";
      ++bad;
      ++in;
      --in_left;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  return bad;
}
