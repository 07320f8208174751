// The floor for record entry: the system calls that entering records cannot do without, and
// nothing else. It takes the data file's lines and the screen that staff_v3 printed for them,
// already made, opens tarvik.txt for appending once, writes each line with one write (no lock,
// no held signals), and puts the screen on standard output in blocks of 64 KiB, as staff_v3's
// console does. Not part of the register.
//   append_floor LINES SCREEN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

constexpr std::size_t block_size = std::size_t{64} * 1024;  // 64 KiB

// The whole file in as few reads as it takes, so that reading costs the floor nothing much.
bool read_file(const char* path, std::string& bytes) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd == -1 || ::fstat(fd, &st) != 0) return false;
  bytes.resize(static_cast<std::size_t>(st.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return done == bytes.size();
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string lines;
  std::string screen;
  if (argc != 3 || !read_file(argv[1], lines) || !read_file(argv[2], screen)) {
    std::fputs("usage: append_floor LINES SCREEN (both files readable)\n", stderr);
    return 2;
  }
  const int ptr1 = ::open("tarvik.txt", O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (ptr1 == -1) {
    std::perror("tarvik.txt");
    return 1;
  }
  for (std::string_view rest = lines; !rest.empty();) {
    const std::size_t end = rest.find('\n');
    const std::size_t size = end == std::string_view::npos ? rest.size() : end + 1;
    if (!write_all(ptr1, rest.substr(0, size))) return 1;  // one write per line
    rest.remove_prefix(size);
  }
  ::close(ptr1);
  for (std::string_view rest = screen; !rest.empty();) {
    const std::size_t size = rest.size() < block_size ? rest.size() : block_size;
    if (!write_all(STDOUT_FILENO, rest.substr(0, size))) return 1;
    rest.remove_prefix(size);
  }
  return 0;
}
