// A clerk at a real terminal: every prompt must be on the screen before the program waits
// for its answer.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "harness.h"

namespace {

class terminal {
 public:
  explicit terminal(const std::filesystem::path& dir) {
    pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      if (chdir(dir.c_str()) != 0) _exit(126);
      execl(STAFF_V3, STAFF_V3, static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~terminal() {
    if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0)
      kill(pid_, SIGKILL), waitpid(pid_, nullptr, 0);
    if (master_ >= 0) close(master_);
  }

  // Waits (a bounded time) until the screen shows the text after what was seen so far.
  bool shows(const std::string& utf8) {
    const std::string wanted = gbk(utf8);
    for (int waited = 0; waited < 100; ++waited) {
      if (const auto at = screen_.find(wanted, seen_); at != std::string::npos) {
        seen_ = at + wanted.size();
        return true;
      }
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 100) > 0) {
        char buf[4096];
        const ssize_t n = read(master_, buf, sizeof buf);
        if (n <= 0) return false;
        screen_.append(buf, static_cast<std::size_t>(n));
      }
    }
    return false;
  }
  void type(const std::string& utf8) {
    const std::string bytes = gbk(utf8);
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  int wait_exit() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string screen() const { return readable(screen_); }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  std::string screen_;
  std::size_t seen_ = 0;
};

TEST(StaffV3Terminal, EachPromptIsShownBeforeTheAnswerIsTyped) {
  char tmpl[] = "/tmp/staff-pty-XXXXXX";
  const std::filesystem::path dir = mkdtemp(tmpl);
  {
    terminal t(dir);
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
    EXPECT_EQ(t.wait_exit(), 0);
  }
  std::ifstream in(dir / "tarvik.txt", std::ios::binary);
  std::stringstream file;
  file << in.rdbuf();
  EXPECT_EQ(file.str().size(), 143u);
  std::filesystem::remove_all(dir);
}

}  // namespace
