// A clerk at a real terminal types, erases, moves and pastes: what the file keeps is what the
// screen showed, and the terminal is left as it was found however the program ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "launcher.h"
#include "platform.h"
#include "pty_screen.h"

namespace {

namespace fs = std::filesystem;

bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

// Waits, a bounded while, until the condition holds.
template <typename condition>
bool eventually(condition holds) {
  for (int i = 0; i < 10000; ++i) {
    if (holds()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// The line editor and the terminal's settings are the POSIX programs' own.
constexpr const char* no_editor_on_windows =
    "a Windows program's console edits its lines itself (under Wine, Wine's console does)";

enum class screen_kind { terminal, broken_pipe };

// What the clerk's terminal speaks: GBK with no locale to say so (LC_ALL=C), UTF-8 by its
// locale (LC_ALL=C.UTF-8), or UTF-8 with staff_v3 under luit, which gives the program a GBK
// terminal of its own (and the program is told so by the variable that forces GBK).
enum class speaks { gbk, utf8, utf8_through_luit };

// staff_v3 on a pseudo-terminal of 100 columns, as a shell's job (so that Ctrl-Z stops it),
// or under luit.
class clerk_terminal {
 public:
  explicit clerk_terminal(const fs::path& dir, speaks encoding = speaks::gbk,
                          screen_kind screen = screen_kind::terminal)
      : luit_(encoding == speaks::utf8_through_luit), gbk_(encoding == speaks::gbk) {
    const bool luit = luit_;
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 100;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
    tcgetattr(slave_, &before_);
    int out = slave_;
    int pipe_ends[2] = {-1, -1};
    if (screen == screen_kind::broken_pipe) {
      if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return;
      ::close(pipe_ends[0]);
      out = pipe_ends[1];
    }
    std::string program = STAFF_V3;
    if (luit) {
      program = (dir.parent_path() / (dir.filename().string() + "-luit")).string();
      std::ofstream(program) << "#!/bin/sh\nexec luit -encoding GBK " << STAFF_V3 << "\n";
      fs::permissions(program, fs::perms::owner_all);
    }
    std::vector<std::string> environment;
    if (luit) environment.push_back(std::string(platform::force_gbk_variable) + "=1");
    program_.emplace(program, launch_options{.dir = dir,
                                             .streams = {slave_, out, slave_},
                                             .controlling_terminal = true,
                                             .as_job = !luit,
                                             .locale = gbk_ ? "C" : "C.UTF-8",
                                             .environment = environment});
    if (pipe_ends[1] >= 0) ::close(pipe_ends[1]);
    if (luit) luit_script_ = program;
  }
  ~clerk_terminal() {
    if (!luit_script_.empty()) fs::remove(luit_script_);
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }
  clerk_terminal(const clerk_terminal&) = delete;
  clerk_terminal& operator=(const clerk_terminal&) = delete;

  // Waits until the screen shows the text after what was seen so far.
  bool shows(const std::string& utf8) {
    const std::string wanted = gbk_ ? gbk(utf8) : utf8;
    return screen_.shows(master_, wanted);
  }
  // Waits until the program waits for a line with the terminal taking keys one by one: keys
  // typed before would meet the kernel's own line editing.
  bool ready() {
    return eventually([this] {
      const auto s = program_settings();
      return s && (s->c_lflag & ICANON) == 0;
    });
  }
  void type(const std::string& utf8) {
    const std::string bytes = gbk_ ? gbk(utf8) : utf8;
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // The prompt, then the keys once the program waits for them.
  bool answer(const std::string& prompt, const std::string& keys) {
    if (!shows(prompt) || !ready()) return false;
    type(keys);
    return true;
  }

  // The window takes the new width; the kernel tells the program (SIGWINCH).
  void resize(unsigned short columns) {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = columns;
    ioctl(master_, TIOCSWINSZ, &size);
  }
  bool started() const { return program_.has_value(); }
  const termios& settings_before() const { return before_; }
  termios settings() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
  }
  pid_t job() const { return tcgetpgrp(master_); }
  bool stopped() const {
    const std::string stat = slurp("/proc/" + std::to_string(job()) + "/stat");
    const auto paren = stat.rfind(')');
    return paren != std::string::npos && stat.compare(paren, 3, ") T") == 0;
  }
  int wait_exit() { return program_->wait().status; }
  std::string screen() const { return gbk_ ? readable(screen_.bytes()) : screen_.bytes(); }

 private:
  // The settings of the terminal the program reads: ours, or the one luit made for it.
  std::optional<termios> program_settings() const {
    termios t{};
    if (!luit_) return tcgetattr(slave_, &t) == 0 ? std::optional(t) : std::nullopt;
    for (const auto& entry : fs::directory_iterator("/proc")) {
      const std::string stat = slurp(entry.path() / "stat");
      const auto paren = stat.rfind(')');
      if (paren == std::string::npos) continue;
      std::istringstream fields(stat.substr(paren + 2));
      char state = 0;
      pid_t parent = 0;
      fields >> state >> parent;
      if (parent != job()) continue;
      const int fd = ::open((entry.path() / "fd/0").c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
      if (fd < 0) continue;
      const bool got = tcgetattr(fd, &t) == 0;
      ::close(fd);
      if (got) return t;
    }
    return std::nullopt;
  }

  bool luit_;
  bool gbk_;
  int master_ = -1;
  int slave_ = -1;
  termios before_{};
  std::optional<process> program_;
  std::string luit_script_;
  pty_screen screen_;
};

const std::string left = "\x1b[D", right = "\x1b[C", home = "\x1b[H", end = "\x1b[F";
const std::string del = "\x1b[3~", up = "\x1b[A";

// Enters one record through the whole dialogue, the name typed as the keys given, and ends
// the program with option 0.
void enter_record(clerk_terminal& t, const std::string& name_keys) {
  const std::pair<std::string, std::string> dialogue[] = {
      {"退出请按：0", "1\n"},         {"请输入输入职工个数:", "1\n"}, {"请输入职工号：", "1001\n"},
      {"请输入姓名：", name_keys},    {"请输入性别：", "男\n"},       {"请输入年龄：", "30\n"},
      {"请输入学历：", "本科\n"},     {"请输入工资：", "3000\n"},     {"请输入地址：", "北京\n"},
      {"请输入电话：", "12345678\n"}, {"结束请按：o", "o\n"},         {"1001主菜单:", "0\n"},
  };
  for (const auto& [prompt, keys] : dialogue)
    ASSERT_TRUE(t.answer(prompt, keys)) << "never saw " << prompt << "; screen:\n" << t.screen();
}

// The name column of the data file's only line, without the spaces it is aligned with.
std::string stored_name(const fs::path& dir) {
  const std::string file = slurp(dir / "tarvik.txt");
  if (file.size() != 143) return "<" + std::to_string(file.size()) + " bytes>";
  std::string name = file.substr(16, 16);
  return readable(name.substr(name.find_first_not_of(' ')));
}

struct keys_case {
  const char* name;
  std::string keys;    // typed at the name prompt, UTF-8
  std::string stored;  // the name in tarvik.txt, UTF-8
};
void PrintTo(const keys_case& c, std::ostream* os) { *os << c.name; }

const keys_case keys_cases[] = {
    {"EraseAfterChinese", "张王\x7f三\n", "张三"},
    {"EraseOverAsciiAfterChinese", "张a\x7f三\n", "张三"},
    {"KillClearsTheLine", "李四\x15张三\n", "张三"},
    {"WordEraseTakesTheWordBeforeTheCursor", "李四 \x17张三\n", "张三"},
    {"LeftTwiceThenInsertInChinese", "张李四" + left + left + "三\n", "张三李四"},
    {"HomeAndEnd", "三" + home + "张" + end + "丰\n", "张三丰"},
    {"DeleteUnderTheCursor", "张王三" + home + right + del + "\n", "张三"},
    {"ArrowsNeverEnterTheField", "张三" + right + left + right + "\x1b[5~\n", "张三"},
    {"UpRecallsAnEarlierAnswer", up + "\n", "1001"},
    {"EndOfInputKeyInALineDoesNothing", "张\x04三\n", "张三"},
};

class LineEditorTerminal : public testing::TestWithParam<keys_case> {};

TEST_P(LineEditorTerminal, StoresWhatTheScreenShowed) {
  if (windows_programs) GTEST_SKIP() << no_editor_on_windows;
  work_dir dir("staff-editor");
  {
    clerk_terminal t(dir.path());
    ASSERT_TRUE(t.started());
    enter_record(t, GetParam().keys);
    EXPECT_EQ(t.wait_exit(), 0);
  }
  EXPECT_EQ(stored_name(dir.path()), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Keys, LineEditorTerminal, testing::ValuesIn(keys_cases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(LineEditorTerminal, ARecordPastedInOneWrite) {
  if (windows_programs) GTEST_SKIP() << no_editor_on_windows;
  work_dir dir("staff-editor");
  {
    clerk_terminal t(dir.path());
    ASSERT_TRUE(
        t.answer("退出请按：0", "1\n1\n1001\n张三\n男\n30\n本科\n3000\n北京\n12345678\no\n2\n0\n"));
    EXPECT_EQ(t.wait_exit(), 0);
    EXPECT_TRUE(t.shows("请输入姓名：")) << t.screen();
    EXPECT_TRUE(t.shows("张三")) << t.screen();
    EXPECT_TRUE(t.shows("姓名: 张三")) << t.screen();
  }
  EXPECT_EQ(stored_name(dir.path()), "张三");
}

TEST(LineEditorTerminal, EndOfInputKeyOnAnEmptyLineEndsTheProgram) {
  if (windows_programs) GTEST_SKIP() << no_editor_on_windows;
  work_dir dir("staff-editor");
  {
    clerk_terminal t(dir.path());
    ASSERT_TRUE(t.answer("退出请按：0", "\x04"));
    EXPECT_EQ(t.wait_exit(), 0);
  }
  EXPECT_FALSE(fs::exists(dir / "tarvik.txt"));
}

TEST(LineEditorTerminal, ANarrowedWindowShowsTheLineUpToTheCursor) {
  if (windows_programs) GTEST_SKIP() << no_editor_on_windows;
  work_dir dir("staff-editor");
  {
    clerk_terminal t(dir.path());
    const std::string line = std::string(70, 'x') + "y";
    ASSERT_TRUE(t.answer("退出请按：0", line));
    ASSERT_TRUE(t.shows(line));
    t.resize(20);
    EXPECT_TRUE(t.shows("\r" + std::string(18, 'x') + "y\x1b[K")) << t.screen();
    t.type(
        "\x15"
        "0\n");
    EXPECT_EQ(t.wait_exit(), 0);
  }
}

TEST(LineEditorTerminal, EraseUnderLuitFromAUtf8Terminal) {
  if (windows_programs) GTEST_SKIP() << no_editor_on_windows;
  if (!fs::exists("/usr/bin/luit")) GTEST_SKIP() << "luit is not installed (package x11-utils)";
  ASSERT_TRUE(fs::exists("/usr/share/fonts/X11/encodings/encodings.dir"))
      << "luit needs the font encodings (package xfonts-encodings) to speak GBK";
  work_dir dir("staff-editor");
  {
    clerk_terminal t(dir.path(), speaks::utf8_through_luit);
    enter_record(t, "张王\x7f三\n");
    EXPECT_EQ(t.wait_exit(), 0);
  }
  EXPECT_EQ(stored_name(dir.path()), "张三");
}

// However the program ends, the terminal's settings are those it found.
struct ending_case {
  const char* name;
  std::string keys;  // typed at the menu, and seen on the screen
  std::string then;  // typed after that
  int signal;        // or sent to the program after that
  int status;        // exit status, or 128 + signal
  screen_kind screen = screen_kind::terminal;
};
void PrintTo(const ending_case& c, std::ostream* os) { *os << c.name; }

const ending_case ending_cases[] = {
    {"Normally", "0\n", "", 0, 0},
    {"AtEndOfInput", "\x04", "", 0, 0},
    {"ByTheInterruptKey", "张", "\x03", 0, 128 + SIGINT},
    {"ByTheQuitKey", "张", "\x1c", 0, 128 + SIGQUIT},
    {"BySigterm", "张", "", SIGTERM, 128 + SIGTERM},
    {"BySighup", "张", "", SIGHUP, 128 + SIGHUP},
    {"WhenTheScreenIsGone", "", "", 0, 1, screen_kind::broken_pipe},
};

class TerminalSettings : public testing::TestWithParam<ending_case> {};

TEST_P(TerminalSettings, AreThoseBeforeTheProgramStarted) {
  if (windows_programs) GTEST_SKIP() << no_editor_on_windows;
  const ending_case& c = GetParam();
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);  // the quit key dumps core otherwise
  work_dir dir("staff-editor");
  {
    clerk_terminal t(dir.path(), speaks::gbk, c.screen);
    if (c.screen == screen_kind::terminal) {
      ASSERT_TRUE(t.answer("退出请按：0", c.keys)) << t.screen();
      ASSERT_TRUE(t.shows(c.keys == "张" ? c.keys : ""));
      if (!c.then.empty()) t.type(c.then);
      if (c.signal != 0) ::kill(-t.job(), c.signal);
    }
    EXPECT_EQ(t.wait_exit(), c.status);
    EXPECT_TRUE(same_settings(t.settings(), t.settings_before()));
  }
}

INSTANTIATE_TEST_SUITE_P(Ending, TerminalSettings, testing::ValuesIn(ending_cases),
                         [](const auto& p) { return std::string(p.param.name); });

// Ctrl-Z in the middle of a name: stopped, the terminal is as it was; continued, the line
// comes back on the screen and editing goes on where it was.
TEST(TerminalSettings, AreThoseBeforeWhileStoppedAndAfterContinuing) {
  if (windows_programs) GTEST_SKIP() << no_editor_on_windows;
  work_dir dir("staff-editor");
  {
    clerk_terminal t(dir.path());
    ASSERT_TRUE(t.answer("退出请按：0", "1\n"));
    ASSERT_TRUE(t.answer("请输入输入职工个数:", "1\n"));
    ASSERT_TRUE(t.answer("请输入职工号：", "1001\n"));
    ASSERT_TRUE(t.answer("请输入姓名：", "张王"));
    ASSERT_TRUE(t.shows("张王"));
    t.type("\x1a");
    ASSERT_TRUE(eventually([&] { return t.stopped(); }));
    EXPECT_TRUE(same_settings(t.settings(), t.settings_before()));
    ::kill(-t.job(), SIGCONT);
    ASSERT_TRUE(t.shows("\r张王")) << t.screen();  // drawn again
    ASSERT_TRUE(t.ready());
    t.type("\x7f三\n");
    const std::pair<std::string, std::string> rest[] = {
        {"请输入性别：", "男\n"},   {"请输入年龄：", "30\n"},   {"请输入学历：", "本科\n"},
        {"请输入工资：", "3000\n"}, {"请输入地址：", "北京\n"}, {"请输入电话：", "12345678\n"},
        {"结束请按：o", "o\n"},     {"1001主菜单:", "0\n"},
    };
    for (const auto& [prompt, keys] : rest) ASSERT_TRUE(t.answer(prompt, keys)) << t.screen();
    EXPECT_EQ(t.wait_exit(), 0);
    EXPECT_TRUE(same_settings(t.settings(), t.settings_before()));
  }
  EXPECT_EQ(stored_name(dir.path()), "张三");
}

}  // namespace
