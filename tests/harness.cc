#include "harness.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "launcher.h"

namespace fs = std::filesystem;

namespace {

// No dialogue of the tests takes more than a moment; a program still running after this
// has hung, and is killed so that the suite itself never hangs.
constexpr auto time_bound = std::chrono::seconds(60);

std::string convert(const char* to, const char* from, std::string_view in, bool escape) {
  iconv_t cd = iconv_open(to, from);
  // iconv_open reports failure as (iconv_t)-1, so that cast is the only way to test for it.
  if (cd == reinterpret_cast<iconv_t>(-1))  // NOLINT(performance-no-int-to-ptr)
    throw std::runtime_error("iconv_open failed");
  std::string out;
  char* src = const_cast<char*>(in.data());
  std::size_t left = in.size();
  char buf[256];
  while (left > 0) {
    char* dst = buf;
    std::size_t room = sizeof buf;
    const std::size_t r = iconv(cd, &src, &left, &dst, &room);
    out.append(buf, static_cast<std::size_t>(dst - buf));
    if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
      if (!escape) {
        iconv_close(cd);
        throw std::runtime_error("text cannot be converted: " + std::string(in));
      }
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\x%02X", static_cast<unsigned char>(*src));
      out += esc;
      ++src;
      --left;
    }
  }
  iconv_close(cd);
  return out;
}

// Writes the input into a pipe as the program takes it, never blocking the test (which must
// go on watching the program's time), and closes the pipe once all is in or the program has
// stopped reading: the closing is the end of input the program sees.
class input_feeder {
 public:
  input_feeder(int fd, std::string_view bytes) : fd_(fd), rest_(bytes) {
    // A program that ends before it read everything must not take the test along.
    ::signal(SIGPIPE, SIG_IGN);
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    if (rest_.empty()) close();
  }
  input_feeder(const input_feeder&) = delete;
  input_feeder& operator=(const input_feeder&) = delete;
  ~input_feeder() { close(); }

  // Waits up to a millisecond for room in the pipe and fills it.
  void operator()() {
    if (fd_ < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return;
    }
    pollfd room{fd_, POLLOUT, 0};
    if (::poll(&room, 1, 1) <= 0) return;
    const ssize_t n = ::write(fd_, rest_.data(), rest_.size());
    if (n > 0) rest_.remove_prefix(static_cast<std::size_t>(n));
    if (n < 0 && errno != EAGAIN && errno != EINTR) rest_ = {};  // nobody reads any more
    if (rest_.empty()) close();
  }

 private:
  void close() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
  }
  int fd_;
  std::string_view rest_;
};

// The program's standard input: the input file, or the reading end of a pipe and a feeder
// for the other end.
struct standard_input {
  int fd = -1;
  std::optional<input_feeder> feeder;
};

void open_input(standard_input& in, input_kind kind, const fs::path& file, std::string_view bytes) {
  if (kind == input_kind::file) {
    spill(file, bytes);
    in.fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    return;
  }
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return;
  in.fd = ends[0];
  in.feeder.emplace(ends[1], bytes);
}

}  // namespace

std::string_view name_of(input_kind k) { return k == input_kind::file ? "file" : "pipe"; }

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void spill(const fs::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_until_closed(int fd) {
  std::string all;
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
    all.append(buf, static_cast<std::size_t>(n));
  return all;
}

work_dir::work_dir(std::string_view prefix) : path_(fresh_directory(prefix)) {}

work_dir::~work_dir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string gbk(std::string_view utf8) { return convert("GBK", "UTF-8", utf8, false); }

std::string readable(std::string_view gbk_bytes) {
  return convert("UTF-8", "GBK", gbk_bytes, true);
}

run_result run(const std::string& program, std::string_view input, const run_options& opts) {
  const fs::path top = fresh_directory("staff-test");
  const fs::path work = top / "work";
  fs::create_directory(work);
  fs::permissions(work, fs::perms::all);
  const fs::path data = work / "tarvik.txt";
  if (opts.file_before) spill(data, *opts.file_before);
  if (opts.setup) opts.setup(work);

  run_result r;
  {
    standard_input stdin_of;
    open_input(stdin_of, opts.input, top / "input", input);
    const int in = stdin_of.fd;
    const int out =
        ::open((top / "screen").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int err =
        ::open((top / "errors").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (in < 0 || out < 0 || err < 0) throw std::runtime_error("cannot set up the streams");
    process p(program, {.dir = work,
                        .args = opts.args,
                        .streams = {in, out, err},
                        .bound_by_modes = opts.bound_by_modes,
                        .locale = opts.locale,
                        .environment = opts.environment});
    for (const int fd : {in, out, err}) ::close(fd);
    const process::ending e =
        stdin_of.feeder ? p.wait(time_bound, std::ref(*stdin_of.feeder)) : p.wait(time_bound);
    r.status = e.status;
    r.hung = e.hung;
  }
  r.screen = slurp(top / "screen");
  r.errors = slurp(top / "errors");
  std::error_code ec;
  if (fs::is_regular_file(data, ec)) r.file = slurp(data);
  if (opts.inspect) opts.inspect(work);
  fs::remove_all(top, ec);
  return r;
}

testing::AssertionResult same_bytes(std::string_view actual, std::string_view expected) {
  if (actual == expected) return testing::AssertionSuccess();
  const auto [a, e] = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
  const auto at = static_cast<std::size_t>(a - actual.begin());
  auto byte = [](std::string_view s, std::size_t k) {
    if (k >= s.size()) return std::string("the end");
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(s[k]));
    return std::string(hex);
  };
  return testing::AssertionFailure()
         << "the bytes differ first at offset " << at << " (" << byte(actual, at) << " where "
         << byte(expected, at) << " was expected)\nactual:\n"
         << readable(actual) << "\nexpected:\n"
         << readable(expected);
}

namespace {

void check_transcript_once(const std::string& program, const transcript_case& c, input_kind kind) {
  const std::string kind_name(name_of(kind));
  SCOPED_TRACE("standard input from a " + kind_name);
  run_options opts{.input = kind};
  if (c.file_before) opts.file_before = gbk(*c.file_before);
  const run_result r = run(program, gbk(c.input), opts);
  EXPECT_FALSE(r.hung);
  EXPECT_EQ(r.errors, "");
  EXPECT_EQ(r.status, c.status);
  const std::string expected = gbk(c.screen);
  if (r.screen != expected) {
    const std::string actual = c.name + "." + kind_name + ".actual";
    spill(fs::path(STAFF_TEST_OUTPUT_DIR) / actual, readable(r.screen));
    EXPECT_TRUE(same_bytes(r.screen, expected))
        << "screen differs; actual screen in " << STAFF_TEST_OUTPUT_DIR << "/" << actual;
  }
  if (c.file_after) {
    ASSERT_TRUE(r.file.has_value()) << "no tarvik.txt after the run";
    EXPECT_TRUE(same_bytes(*r.file, gbk(*c.file_after))) << "tarvik.txt differs";
  }
  if (c.file_absent_after) {
    EXPECT_FALSE(r.file.has_value()) << "tarvik.txt was created";
  }
}

}  // namespace

void check_transcript(const std::string& program, const transcript_case& c) {
  SCOPED_TRACE(c.name);
  for (const input_kind kind : input_kinds) check_transcript_once(program, c, kind);
}
