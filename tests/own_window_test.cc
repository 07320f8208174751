// A window opened for the program alone (a double-click, a shortcut) closes when the program
// ends: on Windows the program's last words then wait there for a key. A window that someone
// else keeps (a shell's, a script's) and redirected streams get no such wait, and neither
// does a POSIX terminal, which the desktop's launcher keeps open itself.
//
// Under Wine, a program started at a pseudo-terminal is the only process on its console, as
// after a double-click; started through cmd, it shares the console with cmd.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"
#include "launcher.h"
#include "pty_screen.h"

namespace {

const std::string closing_prompt = "按任意键关闭窗口……";

// As pty_test.cc has them: Wine's console draws UTF-8 and reads the Enter key's CR itself.
std::string on_screen(const std::string& utf8) { return windows_programs ? utf8 : gbk(utf8); }
std::string as_typed(std::string utf8) {
  if (!windows_programs) return gbk(utf8);
  std::replace(utf8.begin(), utf8.end(), '\n', '\r');
  return utf8;
}

// The program's name as cmd, a Windows program, takes it: Wine's drive Z: is the root.
std::string windows_path(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return "Z:" + path;
}

// How the program is started at the pseudo-terminal, and which of its streams are that
// terminal (the others are pipes: standard input an empty one the test closes).
struct start {
  std::string program;
  std::vector<std::string> args = {};
  bool input_at_terminal = true;
  bool output_at_terminal = true;
};

class window {
 public:
  window(const std::filesystem::path& dir, const start& how) {
    int slave = -1;
    termios raw{};
    ::cfmakeraw(&raw);
    if (::openpty(&master_, &slave, nullptr, windows_programs ? &raw : nullptr, nullptr) != 0)
      return;
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    int in_pipe[2] = {-1, -1};
    int out_pipe[2] = {-1, -1};
    if (!how.input_at_terminal && ::pipe2(in_pipe, O_CLOEXEC) != 0) return;
    if (!how.output_at_terminal && ::pipe2(out_pipe, O_CLOEXEC) != 0) return;
    program_.emplace(
        how.program,
        launch_options{.dir = dir,
                       .args = how.args,
                       .streams = {how.input_at_terminal ? slave : in_pipe[0],
                                   how.output_at_terminal ? slave : out_pipe[1], slave},
                       // the launcher makes the terminal on standard input the controlling one
                       .controlling_terminal = how.input_at_terminal,
                       .locale = "C"});
    ::close(slave);
    for (const int fd : {in_pipe[0], out_pipe[1]})
      if (fd >= 0) ::close(fd);
    input_ = in_pipe[1];
    output_ = out_pipe[0];
  }
  ~window() {
    program_.reset();
    for (const int fd : {master_, input_, output_})
      if (fd >= 0) ::close(fd);
  }
  window(const window&) = delete;
  window& operator=(const window&) = delete;

  bool started() const { return program_.has_value(); }
  bool shows(const std::string& utf8) { return screen_.shows(master_, on_screen(utf8)); }
  bool type(const std::string& utf8) {
    const std::string bytes = as_typed(utf8);
    return ::write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }
  // Standard input when it is a pipe: what it carries, then its end.
  bool feed(const std::string& utf8) {
    const std::string bytes = gbk(utf8);
    const bool written =
        ::write(input_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::close(input_);
    input_ = -1;
    return written;
  }
  // True while the program has not ended.
  bool running() const {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(program_->pid()), &info,
                    WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
  }
  process::ending wait() { return program_->wait(std::chrono::seconds(60)); }
  const std::string& screen() const { return screen_.bytes(); }
  // What the terminal shows once the program has ended and nothing more can come.
  std::string rest_of_screen() { return pty_screen::rest(master_); }
  // Standard output when it is a pipe, to its end.
  std::string piped_output() { return read_until_closed(output_); }

 private:
  int master_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::optional<process> program_;
  pty_screen screen_;
};

// The last words here are "Cannot open file", which has no line end of its own (the
// listing of a folder without tarvik.txt): the prompt comes on the next line, and the
// program ends only once a key is pressed, with the status of its last words.
TEST(OwnWindow, WaitsForAKeyAfterTheLastWords) {
  work_dir dir;
  window w(dir.path(), {.program = STAFF_V3});
  ASSERT_TRUE(w.started());
  ASSERT_TRUE(w.shows("退出请按：0"));
  ASSERT_TRUE(w.type("5\n"));
  const std::string last_words_text = on_screen("Cannot open file");
  ASSERT_TRUE(w.shows("Cannot open file")) << w.screen();
  // Where the last words end, not where the screen read so far ends: the same read may
  // already have brought what comes after them.
  const std::size_t last_words = w.screen().rfind(last_words_text) + last_words_text.size();
  if (!windows_programs) {
    EXPECT_EQ(w.wait().status, 1);
    EXPECT_EQ(w.rest_of_screen().find(on_screen(closing_prompt)), std::string::npos);
    return;
  }
  ASSERT_TRUE(w.shows(closing_prompt)) << w.screen();
  const std::string between = w.screen().substr(last_words);
  EXPECT_NE(between.substr(0, between.find(closing_prompt)).find('\n'), std::string::npos)
      << "the prompt is not on a line of its own: " << w.screen();
  EXPECT_TRUE(w.running()) << "the program ended without waiting for a key";
  ASSERT_TRUE(w.type("x"));
  const process::ending end = w.wait();
  EXPECT_FALSE(end.hung);
  EXPECT_EQ(end.status, 1);
}

// The same after option 0, the dialogue's own end: Enter is a key like any other there.
TEST(OwnWindow, WaitsAfterTheMenusEndToo) {
  if (!windows_programs) GTEST_SKIP() << "a POSIX terminal is kept by whoever opened it";
  work_dir dir;
  window w(dir.path(), {.program = STAFF_V3});
  ASSERT_TRUE(w.started());
  ASSERT_TRUE(w.shows("退出请按：0"));
  ASSERT_TRUE(w.type("0\n"));
  ASSERT_TRUE(w.shows(closing_prompt)) << w.screen();
  ASSERT_TRUE(w.type("\n"));
  const process::ending end = w.wait();
  EXPECT_FALSE(end.hung);
  EXPECT_EQ(end.status, 0);
}

// A window that someone else keeps, or streams that are not the window: the program ends
// with its last words, no prompt after them.
struct no_wait_case {
  std::string name;
  bool windows_only;
  start how;
};

std::vector<no_wait_case> no_wait_cases() {
  return {
      {"StartedFromCmd", true, {.program = "cmd", .args = {"/c", windows_path(STAFF_V3)}}},
      {"OutputRedirected", false, {.program = STAFF_V3, .output_at_terminal = false}},
      {"InputRedirected", false, {.program = STAFF_V3, .input_at_terminal = false}},
  };
}

void PrintTo(const no_wait_case& c, std::ostream* os) { *os << c.name; }

class NoWait : public testing::TestWithParam<no_wait_case> {};

TEST_P(NoWait, TheProgramEndsWithItsLastWords) {
  const no_wait_case& c = GetParam();
  if (c.windows_only && !windows_programs) GTEST_SKIP() << "cmd is a Windows program";
  work_dir dir;
  window w(dir.path(), c.how);
  ASSERT_TRUE(w.started());
  if (c.how.input_at_terminal) {
    if (c.how.output_at_terminal) {
      ASSERT_TRUE(w.shows("退出请按：0"));
    }
    ASSERT_TRUE(w.type("5\n"));
  } else {
    ASSERT_TRUE(w.feed("5\n"));
  }
  const process::ending end = w.wait();
  EXPECT_FALSE(end.hung) << "the program waited: " << w.screen();
  EXPECT_EQ(end.status, 1);
  const std::string output =
      c.how.output_at_terminal ? w.screen() + w.rest_of_screen() : w.piped_output();
  EXPECT_NE(output.find("Cannot open file"), std::string::npos) << output;
  if (c.how.output_at_terminal) {
    EXPECT_EQ(output.find(on_screen(closing_prompt)), std::string::npos) << output;
  } else {
    EXPECT_TRUE(output.ends_with("Cannot open file")) << readable(output);  // GBK, as it is
  }
}

INSTANTIATE_TEST_SUITE_P(OwnWindow, NoWait, testing::ValuesIn(no_wait_cases()),
                         [](const auto& p) { return p.param.name; });

}  // namespace
