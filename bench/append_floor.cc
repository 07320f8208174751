// The floor for record entry: the system calls that entering records cannot do without, and
// nothing else. It takes the data file's lines and the screen that staff_v3 printed for them,
// already made, opens tarvik.txt for appending once, writes each line with one write (no lock,
// no held signals), syncs the file once (and the folder's entry of a file it made, which a
// power cut would otherwise lose with the records), as staff_v3 must before it waits or ends,
// and puts the screen on standard output in blocks of 64 KiB, as staff_v3's console does:
// read a block, write it, through one buffer, so that the floor pays no more memory for a
// screen of 23 MB than staff_v3 does. Not part of the register. With --no-sync it leaves the
// syncs out, which is the floor as it was first measured.
//   append_floor [--no-sync] LINES SCREEN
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

// The screen file to standard output, a block at a time.
bool copy_blocks(int from) {
  static char block[block_size];
  for (;;) {
    const ssize_t n = ::read(from, block, sizeof block);
    if (n == 0) return true;
    if (n < 0 || !write_all(STDOUT_FILENO, std::string_view(block, static_cast<std::size_t>(n)))) {
      return false;
    }
  }
}

// The working folder's entry of the file, on the disk.
bool sync_folder() {
  const int folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder == -1) return false;
  const bool synced = ::fsync(folder) == 0;
  ::close(folder);
  return synced;
}

}  // namespace

int main(int argc, char** argv) {
  const bool sync = !(argc == 4 && std::string_view(argv[1]) == "--no-sync");
  if (!sync) {
    --argc;
    ++argv;
  }
  std::string lines;
  const int screen = argc == 3 ? ::open(argv[2], O_RDONLY | O_CLOEXEC) : -1;
  if (argc != 3 || !read_file(argv[1], lines) || screen == -1) {
    std::fputs("usage: append_floor [--no-sync] LINES SCREEN (both files readable)\n", stderr);
    return 2;
  }
  const bool made = ::access("tarvik.txt", F_OK) != 0;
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
  if (sync && (::fdatasync(ptr1) != 0 || (made && !sync_folder()))) {
    std::perror("tarvik.txt");
    return 1;
  }
  ::close(ptr1);
  return copy_blocks(screen) ? 0 : 1;
}
