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

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "eventually.h"
#include "harness.h"
#include "launcher.h"
#include "platform.h"
#include "pty_screen.h"
#include "typed_numbers.h"

namespace {

namespace fs = std::filesystem;

bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

// The line editor and the terminal's settings are the POSIX programs' own.
constexpr const char* no_editor_on_windows =
    "a Windows program's console edits its lines itself (under Wine, Wine's console does)";

// Where the program's standard streams go: input and output the terminal; output a pipe
// nobody reads; input the terminal opened read-only, output the terminal or nowhere
// (/dev/null).
enum class screen_kind { terminal, broken_pipe, read_only_input, read_only_input_no_output };

// What the clerk's terminal speaks: GBK with no locale to say so (LC_ALL=C), UTF-8 by its
// locale (LC_ALL=C.UTF-8), or UTF-8 with staff_v3 under luit, which gives the program a GBK
// terminal of its own (and the program is told so by the variable that forces GBK).
enum class speaks { gbk, utf8, utf8_through_luit };

// staff_v3 on a pseudo-terminal of 100 columns, as a shell's job (so that Ctrl-Z stops it),
// or under luit.
class clerk_terminal {
 public:
  explicit clerk_terminal(const fs::path& dir, speaks encoding = speaks::gbk,
                          screen_kind screen = screen_kind::terminal,
                          std::vector<std::string> environment = {})
      : luit_(encoding == speaks::utf8_through_luit), gbk_(encoding == speaks::gbk) {
    const bool luit = luit_;
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 100;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
    tcgetattr(slave_, &before_);
    int in = slave_;
    int out = slave_;
    int pipe_ends[2] = {-1, -1};
    if (screen == screen_kind::broken_pipe) {
      if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return;
      ::close(pipe_ends[0]);
      out = pipe_ends[1];
    }
    const bool read_only =
        screen == screen_kind::read_only_input || screen == screen_kind::read_only_input_no_output;
    int read_only_fd = -1;
    int null_fd = -1;
    if (read_only) {
      read_only_fd = ::open(ttyname(slave_), O_RDONLY | O_NOCTTY | O_CLOEXEC);
      if (read_only_fd < 0) return;
      in = read_only_fd;
    }
    if (screen == screen_kind::read_only_input_no_output) {
      null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
      out = null_fd;
    }
    // The program clerks get, or the one that takes the waits a test asks for.
    const std::string edition = environment.empty() ? STAFF_V3 : staff_v3_test_waits;
    std::string program = edition;
    if (luit) {
      program = (dir.parent_path() / (dir.filename().string() + "-luit")).string();
      std::ofstream(program) << "#!/bin/sh\nexec luit -encoding GBK " << edition << "\n";
      fs::permissions(program, fs::perms::owner_all);
    }
    if (luit) environment.push_back(std::string(platform::force_gbk_variable) + "=1");
    program_.emplace(program, launch_options{.dir = dir,
                                             .streams = {in, out, slave_},
                                             .controlling_terminal = true,
                                             .as_job = !luit,
                                             .locale = gbk_ ? "C" : "C.UTF-8",
                                             .environment = environment});
    for (const int fd : {pipe_ends[1], read_only_fd, null_fd})
      if (fd >= 0) ::close(fd);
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

constexpr std::size_t record_line_size = 143;

// The name column of a record line, without the spaces it is aligned with.
std::string name_in(std::string_view line) {
  const std::string_view name = line.substr(16, 16);
  const std::size_t first = name.find_first_not_of(' ');
  return first == std::string_view::npos ? "" : readable(name.substr(first));
}

// The name column of the data file's only line.
std::string stored_name(const fs::path& dir) {
  const std::string file = slurp(dir / "tarvik.txt");
  if (file.size() != record_line_size) return "<" + std::to_string(file.size()) + " bytes>";
  return name_in(file);
}

struct keys_case {
  const char* name;
  std::string keys;    // typed at the name prompt, UTF-8
  std::string stored;  // the name in tarvik.txt, UTF-8
};
void PrintTo(const keys_case& c, std::ostream* os) { *os << c.name; }

const keys_case keys_cases[] = {
    {"EraseAfterChinese", "张王\x7f三\n", "张三"},
    {"EraseAfterAMiddleDot", "阿·王\x7f李\n", "阿·李"},
    {"LeftOverAMiddleDot", "阿李" + left + "·\n", "阿·李"},
    {"EraseOverAsciiAfterChinese", "张a\x7f三\n", "张三"},
    {"KillClearsTheLine", "李四\x15张三\n", "张三"},
    {"WordEraseTakesTheWordBeforeTheCursor", "李四 \x17张三\n", "张三"},
    {"LeftTwiceThenInsertInChinese", "张李四" + left + left + "三\n", "张三李四"},
    {"HomeAndEnd", "三" + home + "张" + end + "丰\n", "张三丰"},
    {"DeleteUnderTheCursor", "张王三" + home + right + del + "\n", "张三"},
    {"ArrowsNeverEnterTheField", "张三" + right + left + right + "\x1b[5~\n", "张三"},
    {"UpRecallsNothingTypedAtAnotherQuestion", up + "张三\n", "张三"},
    {"EndOfInputKeyInALineDoesNothing", "张\x04三\n", "张三"},
    {"ATitleStringNeverEntersTheField", "张\x1b]0;标题\x07\x1b]2;x\x1b\\三\n", "张三"},
    {"DeviceAndApplicationStringsNeverEnterTheField", "张\x1bPq#0\x1b\\\x1b_a\x07\x1b^b\x07三\n",
     "张三"},
    {"AStringBegunByAccidentEndsAtEnter", "\x1b]张\n", ""},
    {"MouseReportsNeverEnterTheField", "张\x1b[M !!\x1b[M#~~\x1b[<0;12;5M\x1b[<0;12;5m三\n",
     "张三"},
    {"CtrlUpDoesNotRecall", "张三\x1b[1;5A\x1b[1;5B\n", "张三"},
    {"CrEndsTheLine", "张三\r", "张三"},
    {"CrLfEndsOneLine", "张三\r\n", "张三"},
};

const char* encoding_name(speaks s) {
  return s == speaks::gbk ? "AtAGbkTerminal" : s == speaks::utf8 ? "AtAUtf8Terminal" : "UnderLuit";
}

class LineEditorTerminal : public testing::TestWithParam<std::tuple<keys_case, speaks>> {};

// The keys typed in the terminal's own encoding; the field stored in GBK.
TEST_P(LineEditorTerminal, StoresWhatTheScreenShowed) {
  if (windows_programs) GTEST_SKIP() << no_editor_on_windows;
  const auto& [c, encoding] = GetParam();
  work_dir dir("staff-editor");
  {
    clerk_terminal t(dir.path(), encoding);
    ASSERT_TRUE(t.started());
    enter_record(t, c.keys);
    EXPECT_EQ(t.wait_exit(), 0);
  }
  EXPECT_EQ(stored_name(dir.path()), c.stored);
}

INSTANTIATE_TEST_SUITE_P(Keys, LineEditorTerminal,
                         testing::Combine(testing::ValuesIn(keys_cases),
                                          testing::Values(speaks::gbk, speaks::utf8)),
                         [](const auto& p) {
                           return std::string(std::get<0>(p.param).name) +
                                  encoding_name(std::get<1>(p.param));
                         });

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

class NumbersTerminal : public testing::TestWithParam<speaks> {};

// A number question takes its number alone on its line, at a terminal of either encoding and
// under luit: what else the clerk typed there is refused, quoted as it was typed, and asked
// again, and the records are filed as they were meant.
TEST_P(NumbersTerminal, ANumberIsTakenOnlyAloneOnItsLine) {
  if (windows_programs) GTEST_SKIP() << no_editor_on_windows;
  if (GetParam() == speaks::utf8_through_luit && !fs::exists("/usr/bin/luit"))
    GTEST_SKIP() << "luit is not installed (package x11-utils)";
  work_dir dir("staff-numbers");
  {
    clerk_terminal t(dir.path(), GetParam());
    ASSERT_TRUE(t.started());
    for (const typed_step& step : typed_number_dialogue) {
      if (step.typed.empty()) {
        ASSERT_TRUE(t.shows(step.shown)) << "never saw " << step.shown << "; screen:\n"
                                         << t.screen();
      } else {
        ASSERT_TRUE(t.answer(step.shown, step.typed + "\n"))
            << "never saw " << step.shown << "; screen:\n"
            << t.screen();
      }
    }
    EXPECT_EQ(t.wait_exit(), 0);
  }
  EXPECT_EQ(readable(slurp(dir / "tarvik.txt")), readable(typed_number_file));
}

INSTANTIATE_TEST_SUITE_P(Typed, NumbersTerminal,
                         testing::Values(speaks::gbk, speaks::utf8, speaks::utf8_through_luit),
                         [](const auto& p) { return std::string(encoding_name(p.param)); });

// The answers of a one-record batch after its name, to the menu's exit.
const std::pair<std::string, std::string> after_the_name[] = {
    {"请输入性别：", "男\n"},   {"请输入年龄：", "30\n"},   {"请输入学历：", "本科\n"},
    {"请输入工资：", "3000\n"}, {"请输入地址：", "北京\n"}, {"请输入电话：", "12345678\n"},
    {"结束请按：o", "o\n"},     {"1001主菜单:", "0\n"},
};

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
    {"ByAnAbort", "张", "", SIGABRT, 128 + SIGABRT},
    {"ByASegmentationFault", "张", "", SIGSEGV, 128 + SIGSEGV},
    {"WhenTheScreenIsGone", "", "", 0, 1, screen_kind::broken_pipe},
};

class TerminalSettings : public testing::TestWithParam<std::tuple<ending_case, speaks>> {};

TEST_P(TerminalSettings, AreThoseBeforeTheProgramStarted) {
  if (windows_programs) GTEST_SKIP() << no_editor_on_windows;
  const auto& [c, encoding] = GetParam();
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);  // the quit key and the crashes dump core otherwise
  work_dir dir("staff-editor");
  {
    // A sanitizer build's own handlers would take the crashes first and end otherwise.
    clerk_terminal t(dir.path(), encoding, c.screen,
                     {"ASAN_OPTIONS=handle_segv=0:handle_abort=0:handle_sigbus=0"});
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

INSTANTIATE_TEST_SUITE_P(Ending, TerminalSettings,
                         testing::Combine(testing::ValuesIn(ending_cases),
                                          testing::Values(speaks::gbk, speaks::utf8)),
                         [](const auto& p) {
                           return std::string(std::get<0>(p.param).name) +
                                  encoding_name(std::get<1>(p.param));
                         });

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
    for (const auto& [prompt, keys] : after_the_name) {
      ASSERT_TRUE(t.answer(prompt, keys)) << t.screen();
    }
    EXPECT_EQ(t.wait_exit(), 0);
    EXPECT_TRUE(same_settings(t.settings(), t.settings_before()));
  }
  EXPECT_EQ(stored_name(dir.path()), "张三");
}

// ---- At a UTF-8 terminal ----

// A character GBK lacks is refused where it is typed: the bell, and the rest of the field
// as typed.
TEST(Utf8Terminal, RefusesACharacterGbkLacksWithTheBell) {
  if (windows_programs) GTEST_SKIP() << no_editor_on_windows;
  work_dir dir("staff-editor");
  {
    clerk_terminal t(dir.path(), speaks::utf8);
    ASSERT_TRUE(t.answer("退出请按：0", "1\n"));
    ASSERT_TRUE(t.answer("请输入输入职工个数:", "1\n"));
    ASSERT_TRUE(t.answer("请输入职工号：", "1001\n"));
    ASSERT_TRUE(t.answer("请输入姓名：", "张😀"));
    EXPECT_TRUE(t.shows("\a\r张\x1b[K")) << t.screen();
    t.type("三\n");
    for (const auto& [prompt, keys] : after_the_name) {
      ASSERT_TRUE(t.answer(prompt, keys)) << t.screen();
    }
    EXPECT_EQ(t.wait_exit(), 0);
  }
  EXPECT_EQ(stored_name(dir.path()), "张三");
}

// The column the cursor stands in after the screen's last row, as a UTF-8 terminal counts
// them: the text's characters by their widths, CR back to the start, ESC [ n D n to the left.
std::size_t cursor_column(std::string_view screen) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  screen.remove_prefix(screen.rfind('\n') == std::string_view::npos ? 0 : screen.rfind('\n') + 1);
  std::size_t column = 0;
  std::mbstate_t state{};
  for (std::size_t i = 0; i < screen.size();) {
    if (screen[i] == '\r') {
      column = 0;
      ++i;
    } else if (screen[i] == '\a') {
      ++i;
    } else if (screen[i] == '\x1b') {
      std::size_t n = 0, j = i + 2;
      for (; j < screen.size() && std::isdigit(static_cast<unsigned char>(screen[j])); ++j)
        n = n * 10 + static_cast<std::size_t>(screen[j] - '0');
      if (j < screen.size() && screen[j] == 'D') column -= std::min(column, n == 0 ? 1 : n);
      i = j + 1;
    } else {
      wchar_t wc = 0;
      const std::size_t size = std::mbrtowc(&wc, screen.data() + i, screen.size() - i, &state);
      if (size == 0 || size > 4) return 0;
      column += static_cast<std::size_t>(std::max(0, ::wcwidth(wc)));
      i += size;
    }
  }
  return column;
}

// 阿·李 is five columns (two, one, two): the cursor stands five past where the field
// starts, and Left takes it back over the whole 李, two columns.
TEST(Utf8Terminal, CountsTheCursorInColumnsOfTheCharacters) {
  if (windows_programs) GTEST_SKIP() << no_editor_on_windows;
  work_dir dir("staff-editor");
  clerk_terminal t(dir.path(), speaks::utf8);
  ASSERT_TRUE(t.answer("退出请按：0", "1\n"));
  ASSERT_TRUE(t.answer("请输入输入职工个数:", "1\n"));
  ASSERT_TRUE(t.answer("请输入职工号：", "1001\n"));
  ASSERT_TRUE(t.answer("请输入姓名：", ""));
  const std::size_t start = cursor_column(t.screen());  // the prompt ends its own row
  t.type("阿·李");
  ASSERT_TRUE(t.shows("阿·李\x1b[K")) << t.screen();
  EXPECT_EQ(cursor_column(t.screen()), start + 5);
  t.type(left);
  ASSERT_TRUE(t.shows("阿·李\x1b[K\x1b[2D")) << t.screen();
  EXPECT_EQ(cursor_column(t.screen()), start + 3);
}

// ---- Columns on the screen ----

// The columns before each of the row's values (the runs of characters between its spaces),
// as the terminal counts them: a GBK terminal a column for every byte, a UTF-8 terminal each
// character by its width. The row is readable UTF-8.
std::vector<std::size_t> value_columns(std::string_view row, speaks encoding) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  std::vector<std::size_t> starts;
  std::size_t column = 0;
  std::mbstate_t state{};
  for (std::size_t i = 0; i < row.size();) {
    wchar_t wc = 0;
    const std::size_t size = std::mbrtowc(&wc, row.data() + i, row.size() - i, &state);
    if (size == 0 || size > 4) return {};
    if (row[i] != ' ' && (i == 0 || row[i - 1] == ' ')) starts.push_back(column);
    column += encoding == speaks::gbk ? gbk(row.substr(i, size)).size()
                                      : static_cast<std::size_t>(std::max(0, ::wcwidth(wc)));
    i += size;
  }
  return starts;
}

// The line of the screen that begins with the text, without its line end.
std::string screen_line(const std::string& screen, const std::string& head) {
  const auto at = screen.find("\n" + head);
  if (at == std::string::npos) return "<no line begins with " + head + ">";
  const auto eol = screen.find('\n', at + 1);
  std::string line = screen.substr(at + 1, eol == std::string::npos ? eol : eol - at - 1);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// A middle dot is two GBK bytes but one column at a UTF-8 terminal: there the listing fills
// 阿·李 with one space more than 张三, which has as many bytes, so that every value of both rows
// starts in the column the header's dashes mark, at both kinds of terminal. The display block
// shows the names as they are, and through a pipe the rows keep their bytes.
class ColumnsTerminal : public testing::TestWithParam<speaks> {};

TEST_P(ColumnsTerminal, TheListingsRowsLineUpAsTheClerkSeesThem) {
  if (windows_programs) GTEST_SKIP() << no_editor_on_windows;
  const std::string answers =
      "1\n2\n1001\n张三\n男\n30\n本科\n3000\n北京\n12345678\n"
      "1002\n阿·李\n女\n31\n硕士\n3500\n上海\n87654321\no\n5\n2\n0\n";
  work_dir dir("staff-editor");
  std::string screen;
  {
    clerk_terminal t(dir.path(), GetParam());
    ASSERT_TRUE(t.shows("退出请按：0"));
    t.type(answers);
    EXPECT_EQ(t.wait_exit(), 0);
    EXPECT_TRUE(t.shows("姓名: 张三\r\n")) << t.screen();
    EXPECT_TRUE(t.shows("姓名: 阿·李\r\n")) << t.screen();
    screen = t.screen();
  }
  const std::vector<std::size_t> dashes{16, 31, 41, 53, 83, 96, 127};
  const std::string header = screen_line(screen, "职工号 ");
  std::vector<std::size_t> dash_columns;
  for (const std::size_t start : value_columns(header, GetParam()))
    if (start > 0) dash_columns.push_back(start);  // each dash is joined to the head after it
  EXPECT_EQ(dash_columns, dashes) << header;
  const std::vector<std::size_t> starts{0, 16, 32, 42, 52, 82, 97, 127};
  for (const char* number : {"1001 ", "1002 "}) {
    const std::string row = screen_line(screen, number);
    EXPECT_EQ(value_columns(row, GetParam()), starts) << row;
  }

  const run_result piped = run(STAFF_V3, gbk(answers));
  const std::string by_bytes =
      "\n1002" + std::string(12, ' ') + "阿·李" + std::string(10, ' ') + "女" + std::string(8, ' ');
  EXPECT_NE(piped.screen.find(gbk(by_bytes)), std::string::npos) << readable(piped.screen);
}

INSTANTIATE_TEST_SUITE_P(Screen, ColumnsTerminal, testing::Values(speaks::gbk, speaks::utf8),
                         [](const auto& p) { return std::string(encoding_name(p.param)); });

// ---- Keys the program was too busy to read at once ----

// Names in the data file's lines, in order.
std::vector<std::string> stored_names(const fs::path& dir) {
  const std::string file = slurp(dir / "tarvik.txt");
  std::vector<std::string> names;
  for (std::size_t at = 0; at + record_line_size <= file.size(); at += record_line_size)
    names.push_back(name_in(std::string_view(file).substr(at, record_line_size)));
  return names;
}

// An empty tarvik.txt in dir, locked by this process (another program, to the one under
// test) until the descriptor returned is closed; -1 when the lock cannot be had.
int locked_data_file(const fs::path& dir) {
  std::ofstream(dir / "tarvik.txt").flush();
  const int fd = ::open((dir / "tarvik.txt").c_str(), O_RDWR | O_CLOEXEC);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

// From the menu through the first record of a batch of the given size, up to its last field.
std::vector<std::pair<std::string, std::string>> first_record(const std::string& batch) {
  return {
      {"退出请按：0", "1\n"},         {"请输入输入职工个数:", batch}, {"请输入职工号：", "1001\n"},
      {"请输入姓名：", "张三\n"},     {"请输入性别：", "男\n"},       {"请输入年龄：", "30\n"},
      {"请输入学历：", "本科\n"},     {"请输入工资：", "3000\n"},     {"请输入地址：", "北京\n"},
      {"请输入电话：", "12345678\n"},
  };
}

// Another program holds the data file's lock while the first record is filed; the clerk
// types the second one meanwhile. The keys wait, raw, for the editor: the erase takes the
// whole 四.
class BusyTerminal : public testing::TestWithParam<speaks> {};

TEST_P(BusyTerminal, KeysTypedWhileTheFileIsLockedAreEditedByWholeCharacters) {
  if (windows_programs) GTEST_SKIP() << no_editor_on_windows;
  work_dir dir("staff-editor");
  {
    const int lock_fd = locked_data_file(dir.path());
    ASSERT_GE(lock_fd, 0);
    clerk_terminal t(dir.path(), GetParam());
    for (const auto& [prompt, keys] : first_record("2\n"))
      ASSERT_TRUE(t.answer(prompt, keys)) << t.screen();
    // The record cannot be filed before the lock goes: these keys come while it waits.
    t.type(
        "1002\n李四\x7f"
        "a\n女\n31\n本科\n3000\n北京\n12345679\n");
    ::close(lock_fd);
    ASSERT_TRUE(t.answer("结束请按：o", "o\n")) << t.screen();
    ASSERT_TRUE(t.answer("1001主菜单:", "0\n")) << t.screen();
    EXPECT_EQ(t.wait_exit(), 0);
  }
  EXPECT_EQ(stored_names(dir.path()), (std::vector<std::string>{"张三", "李a"}));
}

// Ctrl-C at the menu while a record waits for the locked data file: the program does not die
// with it, but waits for the file, files the record, puts the terminal back and only then
// ends by the interrupt.
TEST_P(BusyTerminal, AnInterruptWhileARecordWaitsFilesItFirst) {
  if (windows_programs) GTEST_SKIP() << no_editor_on_windows;
  work_dir dir("staff-editor");
  {
    const int lock_fd = locked_data_file(dir.path());
    ASSERT_GE(lock_fd, 0);
    clerk_terminal t(dir.path(), GetParam(), screen_kind::terminal, {short_lock_wait});
    for (const auto& [prompt, keys] : first_record("1\n"))
      ASSERT_TRUE(t.answer(prompt, keys)) << t.screen();
    ASSERT_TRUE(t.shows("等那个程序用完后自动写入")) << t.screen();
    ASSERT_TRUE(t.answer("结束请按：o", "o\n")) << t.screen();
    ASSERT_TRUE(t.answer("1001主菜单:", "\x03")) << t.screen();
    ASSERT_TRUE(t.shows("程序最多再等 60 秒")) << t.screen();
    EXPECT_EQ(slurp(dir / "tarvik.txt"), "");
    ::close(lock_fd);
    EXPECT_EQ(t.wait_exit(), 128 + SIGINT);
    EXPECT_TRUE(same_settings(t.settings(), t.settings_before()));
  }
  EXPECT_EQ(stored_names(dir.path()), (std::vector<std::string>{"张三"}));
}

// A record pasted at the first prompt with CR LF line ends, as copied from a Windows file:
// every field is filed, the same bytes as the record answered through a pipe.
TEST_P(BusyTerminal, ARecordPastedWithCrLfFilesEveryField) {
  if (windows_programs) GTEST_SKIP() << no_editor_on_windows;
  const std::string answers = "1\n1\n1001\n张三\n男\n30\n本科\n3000\n北京\n12345678\no\n0\n";
  const run_result piped = run(STAFF_V3, gbk(answers));
  ASSERT_EQ(piped.status, 0);
  std::string pasted;
  for (const char c : answers) pasted += c == '\n' ? std::string("\r\n") : std::string(1, c);
  work_dir dir("staff-editor");
  {
    clerk_terminal t(dir.path(), GetParam());
    ASSERT_TRUE(t.shows("退出请按：0"));
    t.type(pasted);
    EXPECT_EQ(t.wait_exit(), 0);
  }
  ASSERT_TRUE(piped.file.has_value());
  EXPECT_EQ(slurp(dir / "tarvik.txt"), *piped.file);
}

INSTANTIATE_TEST_SUITE_P(Keys, BusyTerminal, testing::Values(speaks::gbk, speaks::utf8),
                         [](const auto& p) { return std::string(encoding_name(p.param)); });

// ---- Up and Down ----

// Up at a question recalls what was typed at that question before: the second record's name
// and address are the first one's, the menu choice is the menu's, and the file holds what the
// same answers typed out in full give through a pipe.
class HistoryTerminal : public testing::TestWithParam<speaks> {};

TEST_P(HistoryTerminal, UpRecallsTheAnswerToTheSameQuestion) {
  if (windows_programs) GTEST_SKIP() << no_editor_on_windows;
  const std::pair<std::string, std::string> second_batch[] = {
      {"1001主菜单:", up + "\n"},  // 1, not the o nor the telephone number typed since
      {"请输入输入职工个数:", up + "\n"}, {"请输入职工号：", "1002\n"},
      {"请输入姓名：", up + "\n"},  // 张三, not the staff number just typed
      {"请输入性别：", up + "\n"},        {"请输入年龄：", "31\n"},
      {"请输入学历：", up + "\n"},        {"请输入工资：", up + "\n"},
      {"请输入地址：", up + "\n"},        {"请输入电话：", "12345679\n"},
      {"结束请按：o", up + "\n"},         {"1001主菜单:", "0\n"},
  };
  const run_result piped =
      run(STAFF_V3, gbk("1\n1\n1001\n张三\n男\n30\n本科\n3000\n北京\n12345678\no\n"
                        "1\n1\n1002\n张三\n男\n31\n本科\n3000\n北京\n12345679\no\n0\n"));
  ASSERT_EQ(piped.status, 0);
  ASSERT_TRUE(piped.file.has_value());
  work_dir dir("staff-editor");
  {
    clerk_terminal t(dir.path(), GetParam());
    for (const auto& [prompt, keys] : first_record("1\n"))
      ASSERT_TRUE(t.answer(prompt, keys)) << t.screen();
    ASSERT_TRUE(t.answer("结束请按：o", "o\n")) << t.screen();
    for (const auto& [prompt, keys] : second_batch)
      ASSERT_TRUE(t.answer(prompt, keys)) << "never saw " << prompt << "; screen:\n" << t.screen();
    EXPECT_EQ(t.wait_exit(), 0);
  }
  EXPECT_EQ(slurp(dir / "tarvik.txt"), *piped.file);
}

INSTANTIATE_TEST_SUITE_P(Keys, HistoryTerminal, testing::Values(speaks::gbk, speaks::utf8),
                         [](const auto& p) { return std::string(encoding_name(p.param)); });

// ---- A terminal that standard input has read-only ----

// The keys are echoed all the same: through standard output when that is the terminal,
// through the controlling terminal when standard output goes elsewhere.
class ReadOnlyInput : public testing::TestWithParam<screen_kind> {};

TEST_P(ReadOnlyInput, ShowsTheKeysTyped) {
  if (windows_programs) GTEST_SKIP() << no_editor_on_windows;
  work_dir dir("staff-editor");
  {
    clerk_terminal t(dir.path(), speaks::utf8, GetParam());
    if (GetParam() == screen_kind::read_only_input) {
      ASSERT_TRUE(t.shows("退出请按：0"));
    }
    ASSERT_TRUE(t.ready());
    t.type("1\n1\n1001\n张王\x7f三");
    ASSERT_TRUE(t.shows("\r张三\x1b[K")) << t.screen();
    t.type("\n男\n30\n本科\n3000\n北京\n12345678\no\n0\n");
    EXPECT_EQ(t.wait_exit(), 0);
    EXPECT_TRUE(same_settings(t.settings(), t.settings_before()));
  }
  EXPECT_EQ(stored_name(dir.path()), "张三");
}

INSTANTIATE_TEST_SUITE_P(Echo, ReadOnlyInput,
                         testing::Values(screen_kind::read_only_input,
                                         screen_kind::read_only_input_no_output),
                         [](const auto& p) {
                           return std::string(p.param == screen_kind::read_only_input
                                                  ? "OutputOnTheTerminal"
                                                  : "OutputElsewhere");
                         });

}  // namespace
