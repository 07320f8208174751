// A clerk at a real terminal: every prompt must be on the screen before the program waits
// for its answer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "harness.h"
#include "launcher.h"
#include "pty_screen.h"
#include "typed_numbers.h"

namespace {

// A Windows program's console under Wine is drawn on the terminal in the terminal's own
// encoding (UTF-8), converted from the console's code page; a POSIX program's bytes reach
// the terminal as they are.
std::string on_screen(const std::string& utf8) { return windows_programs ? utf8 : gbk(utf8); }
// The Enter key sends a carriage return. For a POSIX program the test types the line feed
// the terminal's line discipline would make of it. Wine's console takes the terminal raw and
// reads the return itself, but only from its first read on: the terminal starts raw, so that
// an answer typed before then is not turned into a line feed.
std::string as_typed(std::string utf8) {
  if (!windows_programs) return gbk(utf8);
  std::replace(utf8.begin(), utf8.end(), '\n', '\r');
  return utf8;
}

class terminal {
 public:
  explicit terminal(const std::filesystem::path& dir) {
    int slave = -1;
    termios raw{};
    ::cfmakeraw(&raw);
    if (openpty(&master_, &slave, nullptr, windows_programs ? &raw : nullptr, nullptr) != 0) return;
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    program_.emplace(STAFF_V3, launch_options{.dir = dir,
                                              .streams = {slave, slave, slave},
                                              .controlling_terminal = true,
                                              .locale = "C"});
    close(slave);
  }
  ~terminal() {
    if (master_ >= 0) close(master_);
  }

  // Waits (a bounded time) until the screen shows the text after what was seen so far.
  bool shows(const std::string& utf8) {
    const std::string wanted = on_screen(utf8);
    return screen_.shows(master_, wanted);
  }
  bool started() const { return program_.has_value(); }
  void type(const std::string& utf8) {
    const std::string bytes = as_typed(utf8);
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  int wait_exit() { return program_->wait().status; }
  std::string screen() const {
    return windows_programs ? screen_.bytes() : readable(screen_.bytes());
  }

 private:
  int master_ = -1;
  std::optional<process> program_;
  pty_screen screen_;
};

TEST(StaffV3Terminal, EachPromptIsShownBeforeTheAnswerIsTyped) {
  work_dir dir("staff-pty");
  {
    terminal t(dir.path());
    ASSERT_TRUE(t.started());
    const std::pair<const char*, const char*> dialogue[] = {
        {"退出请按：0", "1\n"},         {"请输入输入职工个数:", "1\n"},
        {"请输入职工号：", "1001\n"},   {"请输入姓名：", "张三\n"},
        {"请输入性别：", "男\n"},       {"请输入年龄：", "30\n"},
        {"请输入学历：", "本科\n"},     {"请输入工资：", "3000\n"},
        {"请输入地址：", "北京东路\n"}, {"请输入电话：", "12345678\n"},
        {"结束请按：o", "o\n"},         {"1001主菜单:", "2\n"},
        {"号码：12345678", "0\n"},
    };
    for (const auto& [prompt, answer] : dialogue) {
      ASSERT_TRUE(t.shows(prompt)) << "never saw " << prompt << "; screen:\n" << t.screen();
      t.type(answer);
    }
    // Under Wine the program is alone on its console, as after a double-click: the window
    // waits for a key before it closes (own_window_test.cc).
    if (windows_programs) {
      ASSERT_TRUE(t.shows("按任意键关闭窗口……")) << t.screen();
      t.type("x");
    }
    EXPECT_EQ(t.wait_exit(), 0);
  }
  const std::string file = slurp(dir / "tarvik.txt");
  EXPECT_EQ(file.size(), 143u);
  EXPECT_EQ(file.find('\r'), std::string::npos) << "the line end of a typed line was kept";
}

// The clerk's own terminal: a GBK one natively (no locale says otherwise), the console under
// Wine for the Windows programs.
TEST(StaffV3Terminal, ANumberIsTakenOnlyAloneOnItsLine) {
  work_dir dir("staff-pty");
  {
    terminal t(dir.path());
    ASSERT_TRUE(t.started());
    for (const typed_step& step : typed_number_dialogue) {
      ASSERT_TRUE(t.shows(step.shown)) << "never saw " << step.shown << "; screen:\n" << t.screen();
      if (!step.typed.empty()) t.type(step.typed + "\n");
    }
    if (windows_programs) {  // alone on its console, the program holds the window open
      ASSERT_TRUE(t.shows("按任意键关闭窗口……")) << t.screen();
      t.type("x");
    }
    EXPECT_EQ(t.wait_exit(), 0);
  }
  EXPECT_EQ(readable(slurp(dir / "tarvik.txt")), readable(typed_number_file));
}

}  // namespace
