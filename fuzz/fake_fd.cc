#include "fake_fd.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Real descriptors of /dev/null stand behind the fake ones, so that their numbers can never
// be those of a file libFuzzer itself reads or writes.
int reserved_fd(int flags) {
  static int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  static int out = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  return flags == O_RDONLY ? in : out;
}

struct {
  std::string bytes;
  std::size_t pos = 0;
  std::vector<std::size_t> chunks;
  std::size_t next_chunk = 0;
} input;

struct {
  std::string bytes;
  std::size_t per_write = 1;
  std::size_t budget = 0;
} output;

}  // namespace

int fake_input(std::string_view bytes, std::vector<std::size_t> chunk_sizes) {
  input.bytes.assign(bytes);
  input.pos = 0;
  input.chunks = std::move(chunk_sizes);
  if (input.chunks.empty()) input.chunks.push_back(1 << 16);
  input.next_chunk = 0;
  return reserved_fd(O_RDONLY);
}

int fake_output(std::size_t per_write, std::size_t budget) {
  output.bytes.clear();
  output.per_write = std::max<std::size_t>(per_write, 1);
  output.budget = budget;
  return reserved_fd(O_WRONLY);
}

const std::string& fake_output_bytes() { return output.bytes; }

void fake_reset() {
  fake_input({}, {});
  fake_output(1, 0);
}

// The fuzz targets' own read and write: the fake descriptors are served here, every other
// one goes to the kernel as usual.
extern "C" ssize_t read(int fd, void* buf, std::size_t n) {
  if (fd != reserved_fd(O_RDONLY)) return ::syscall(SYS_read, fd, buf, n);
  const std::size_t chunk =
      std::max<std::size_t>(input.chunks[input.next_chunk++ % input.chunks.size()], 1);
  const std::size_t give = std::min({n, chunk, input.bytes.size() - input.pos});
  std::memcpy(buf, input.bytes.data() + input.pos, give);
  input.pos += give;
  return static_cast<ssize_t>(give);
}

extern "C" ssize_t write(int fd, const void* buf, std::size_t n) {
  if (fd != reserved_fd(O_WRONLY)) return ::syscall(SYS_write, fd, buf, n);
  if (n == 0) return 0;
  const std::size_t take = std::min({n, output.per_write, output.budget});
  if (take == 0) {
    errno = EPIPE;
    return -1;
  }
  output.bytes.append(static_cast<const char*>(buf), take);
  output.budget -= take;
  return static_cast<ssize_t>(take);
}
