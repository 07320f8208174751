// A record is whole in tarvik.txt or not there at all: when the file can grow no further,
// when another program keeps it locked, when sixteen clerks append at once and when a signal
// stops the program. What was appended is on the disk before the program waits for the clerk,
// and a standard input that fails, or was left non-blocking, is not taken for its end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "call_log.h"
#include "child_process.h"
#include "clerks_at_once.h"
#include "editions.h"
#include "eventually.h"
#include "file_lock.h"
#include "harness.h"
#include "launcher.h"
#include "pty_screen.h"
#include "typed_record.h"

namespace fs = std::filesystem;

namespace {

std::size_t count(std::string_view haystack, std::string_view needle) {
  std::size_t n = 0;
  for (auto at = haystack.find(needle); at != std::string_view::npos;
       at = haystack.find(needle, at + 1))
    ++n;
  return n;
}

// The process's state letter as /proc shows it: T when stopped.
char state_of(pid_t pid) {
  const std::string stat = slurp("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t paren = stat.rfind(')');
  return paren == std::string::npos || paren + 2 >= stat.size() ? '?' : stat[paren + 2];
}

const std::string told_busy =
    "数据文件 tarvik.txt 正被另一个程序占用：这条记录先留在内存中，等那个程序用完后自动写入，您可以继续工作。\n";
// A record line of an earlier run, as the full edition writes it.
const std::string old_line =
    "               1             Old         F        50                            BA       "
    "1.000000                          Road              1\n";

// The full edition: the one whose syncs and listing the tests below look at.
const edition_row full = filing_editions().front();

// Entry of the records as one batch, then the menu's exit.
std::string entry_input(const edition_row& e, const std::vector<record>& records,
                        const std::string& after = "") {
  std::string s = "1\n" + std::to_string(records.size()) + "\n";
  for (const record& r : records) s += r.typed();
  return s + e.stop + "\n" + after + "0\n";
}

// ---- A file that can grow no further ----

// The data file gets room for exactly one page, by a file size limit or by a file system that
// is full after it.
constexpr std::size_t room = 4096;

struct wall_case {
  std::string name;
  edition_row ed;
  bool full_disk;
  bool no_locks = false;  // on a file system that offers none, so the append goes unlocked
};

std::ostream& operator<<(std::ostream& os, const wall_case& c) { return os << c.name; }

std::vector<wall_case> wall_cases() {
  std::vector<wall_case> cases;
  for (const edition_row& e : filing_editions()) {
    cases.push_back({e.name + "FileSizeLimit", e, false});
    cases.push_back({e.name + "FullFileSystem", e, true});
    cases.push_back({e.name + "FileSizeLimitWithoutLocks", e, false, true});
  }
  return cases;
}

// A small tmpfs over the directory for the test's life.
class small_disk {
 public:
  explicit small_disk(const fs::path& at) : at_(at) {
    fs::create_directory(at_);
    mounted_ = ::mount("tmpfs", at_.c_str(), "tmpfs", 0, "size=8k,mode=0700") == 0;
    if (!mounted_) error_ = std::strerror(errno);
  }
  ~small_disk() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }

 private:
  fs::path at_;
  bool mounted_ = false;
  std::string error_;
};

class GrowsNoFurther : public testing::TestWithParam<wall_case> {};

// The records that fit are in the file byte for byte, the one that met the wall left nothing
// behind, and it and every record after it are held, wait, and are named at the end; once
// there is room again the next run appends cleanly, and the full edition lists it.
TEST_P(GrowsNoFurther, KeepsWholeRecordsAndALaterRunAppendsCleanly) {
  const wall_case& c = GetParam();
  if (c.full_disk && ::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  work_dir dir;
  const fs::path at = dir / "disk";
  std::optional<small_disk> disk;
  if (c.full_disk) {
    disk.emplace(at);
    if (!disk->mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << disk->error();
    spill(at / "filler", std::string(8192 - room, 'x'));
  } else {
    fs::create_directory(at);
  }
  std::vector<record> records;
  std::string fitted;
  std::size_t refused = 0;
  for (int i = 0; refused < 3; ++i) {
    records.push_back(nth_record(4, i));
    const std::string form = records.back().filed(c.ed.lines);
    if (refused == 0 && fitted.size() + form.size() <= room) {
      fitted += form;
    } else {
      ++refused;
    }
  }
  spill(dir / "input", gbk(entry_input(c.ed, records, "2\n")));
  std::optional<rlim_t> limit;
  if (!c.full_disk) limit = room;
  {
    call_log log(dir / "calls", c.no_locks ? call_log::fault::no_locks : call_log::fault::none);
    auto p = log.start(c.ed.program_with_test_waits, at,
                       {.in = stream::file,
                        .in_file = dir / "input",
                        .file_size_limit = limit,
                        .errors_piped = true,
                        .environment = {short_end_wait}});
    const std::string screen = readable(p->screen_to_end());
    const auto end = p->wait();
    EXPECT_FALSE(end.hung);
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(count(screen, write_failed), 1u) << "told once, at the record that met the wall";
    EXPECT_NE(screen.find(records.back().shown()), std::string::npos) << "the last is not held";
    std::string unfiled;
    for (std::size_t i = records.size() - refused; i < records.size(); ++i)
      unfiled += " " + std::to_string(records[i].number);
    EXPECT_EQ(readable(p->errors_to_end()),
              told_waits_at_end_failed + told_unfiled + unfiled + "\n");
  }
  EXPECT_TRUE(slurp(at / "tarvik.txt") == fitted) << "the file is not the records that fitted";

  if (c.full_disk) fs::remove(at / "filler");
  const record later = nth_record(5, 1);
  spill(dir / "input", gbk(entry_input(c.ed, {later}, c.ed.lines ? "5\n" : "")));
  child_process p(c.ed.program, at, {.in = stream::file, .in_file = dir / "input"});
  const std::string screen = readable(p.screen_to_end());
  EXPECT_EQ(p.wait().status, 0);
  EXPECT_TRUE(slurp(at / "tarvik.txt") == fitted + later.filed(c.ed.lines));
  if (c.ed.lines) {
    EXPECT_NE(screen.find(records.front().row()), std::string::npos);
    EXPECT_NE(screen.find(later.row()), std::string::npos) << "the later record is not listed";
  }
}

INSTANTIATE_TEST_SUITE_P(WholeRecords, GrowsNoFurther, testing::ValuesIn(wall_cases()),
                         [](const auto& p) { return p.param.name; });

// ---- Another program keeps the file locked ----

const std::string told_unfiled =
    "下面这些职工号的记录没能写进数据文件 tarvik.txt，程序结束后就没有了，请以后重新录入：";
// A Windows program alone on its console (under Wine, at a pseudo-terminal) waits for a key
// after its last words before the window closes.
const std::string closing_prompt = "按任意键关闭窗口……";

class LockedByAnother : public testing::TestWithParam<edition_row> {};

// Five records piped in while another program holds the file past the program's wait: the
// clerk is told once that they wait, the records are still held (the display shows them),
// and at the end the program waits for the file, saying so on standard error. Let go then,
// the file gets every record, in the order typed, the program says so and ends with
// status 0.
TEST_P(LockedByAnother, PastTheWaitRecordsWaitAndAreFiledInOrder) {
  const edition_row& e = GetParam();
  work_dir dir;
  spill(dir / "tarvik.txt", old_line);
  std::vector<record> records;
  std::string filed = old_line;
  for (int i = 0; i < 5; ++i) {
    records.push_back(nth_record(6, i));
    filed += records.back().filed(e.lines);
  }
  spill(dir / "input", gbk(entry_input(e, records, "2\n")));
  file_lock lock(dir / "tarvik.txt");
  ASSERT_TRUE(lock.held());
  child_process p(e.program_with_test_waits, dir.path(),
                  {.in = stream::file,
                   .in_file = dir / "input",
                   .errors_piped = true,
                   .environment = {short_lock_wait}});
  ASSERT_TRUE(p.shows_error(gbk(told_waits_at_end_busy)));
  EXPECT_EQ(slurp(dir / "tarvik.txt"), old_line) << "a record went past the lock";
  lock.release();
  const std::string screen = readable(p.screen_to_end());
  EXPECT_EQ(p.wait().status, 0);
  EXPECT_EQ(readable(p.errors_to_end()), told_waits_at_end_busy + told_waiting_filed);
  EXPECT_EQ(count(screen, told_busy), 1u) << "not told once for the wait: " << screen;
  EXPECT_EQ(count(screen, write_failed), 0u);
  EXPECT_NE(screen.find(records.back().shown()), std::string::npos) << "the record is not held";
  EXPECT_EQ(slurp(dir / "tarvik.txt"), filed);
}

// Still held when the clerk gives up the end's wait (a signal the program catches, as Ctrl-C
// at the terminal): the records that never reached the file are named by staff number on
// standard error, the status is 1, and the file is as it was.
TEST_P(LockedByAnother, PastTheEndNamesTheUnfiledRecords) {
  const edition_row& e = GetParam();
  work_dir dir;
  spill(dir / "tarvik.txt", old_line);
  const std::vector<record> records = {nth_record(6, 7), nth_record(6, 8)};
  spill(dir / "input", gbk(entry_input(e, records)));
  file_lock lock(dir / "tarvik.txt");
  ASSERT_TRUE(lock.held());
  child_process p(e.program_with_test_waits, dir.path(),
                  {.in = stream::file,
                   .in_file = dir / "input",
                   .errors_piped = true,
                   .environment = {short_lock_wait}});
  ASSERT_TRUE(p.shows_error(gbk(told_waits_at_end_busy)));
  p.kill(SIGINT);
  p.screen_to_end();
  EXPECT_EQ(p.wait().status, 1);
  EXPECT_EQ(readable(p.errors_to_end()),
            told_waits_at_end_busy + told_unfiled + " 1060007 1060008\n");
  lock.release();
  EXPECT_EQ(slurp(dir / "tarvik.txt"), old_line);
}

// Released well within the wait: the record waits for it and is written.
TEST_P(LockedByAnother, BrieflyDelaysTheRecord) {
  const edition_row& e = GetParam();
  if (windows_programs) GTEST_SKIP() << "the call log sees Wine's own calls, not the program's";
  work_dir dir;
  spill(dir / "tarvik.txt", old_line);
  const record r = nth_record(6, 2);
  file_lock lock(dir / "tarvik.txt");
  ASSERT_TRUE(lock.held());
  call_log log(dir / "calls");
  auto p = log.start(e.program, dir.path());
  ASSERT_TRUE(p->type(gbk("1\n1\n" + r.typed())));
  ASSERT_TRUE(log.until('B'));  // the program tries for the lock and waits
  lock.release();
  ASSERT_TRUE(p->shows(gbk(e.ask_go_on)));
  ASSERT_TRUE(p->type(e.stop + "\n0\n"));
  p->close_input();
  const std::string screen = readable(p->screen_to_end());
  EXPECT_EQ(p->wait().status, 0);
  EXPECT_EQ(count(screen, told_busy), 0u);
  EXPECT_EQ(slurp(dir / "tarvik.txt"), old_line + r.filed(e.lines));
}

// Held by a clerk at a pipe who goes on typing, then walks away: the records wait behind the
// first one (told once), and once the file is free they are all filed, in order, while the
// program still waits for the clerk, who is told so without typing a key.
TEST_P(LockedByAnother, WaitingRecordsAreFiledWhileTheClerkIsIdle) {
  const edition_row& e = GetParam();
  if (windows_programs)
    GTEST_SKIP() << "under Wine the check for input still to come does not see the test's pipe "
                    "empty, so the retry before a wait falls at the end (at a console it shows)";
  work_dir dir;
  spill(dir / "tarvik.txt", old_line);
  const record first = nth_record(6, 3), second = nth_record(6, 4);
  file_lock lock(dir / "tarvik.txt");
  ASSERT_TRUE(lock.held());
  child_process p(e.program_with_test_waits, dir.path(),
                  {.environment = {short_lock_wait, short_idle_wait}});
  ASSERT_TRUE(p.type(gbk("1\n2\n" + first.typed() + second.typed())));
  ASSERT_TRUE(p.shows(gbk(told_busy)));
  ASSERT_TRUE(p.shows(gbk(e.ask_go_on)));
  lock.release();
  ASSERT_TRUE(p.shows(gbk(told_waiting_filed)));
  const std::string both = old_line + first.filed(e.lines) + second.filed(e.lines);
  EXPECT_EQ(slurp(dir / "tarvik.txt"), both);
  ASSERT_TRUE(p.type("2\n0\n"));  // not e: the entry ends, and the menu's exit
  p.close_input();
  const std::string screen = readable(p.screen_to_end());
  EXPECT_EQ(p.wait().status, 0);
  EXPECT_EQ(count(screen, told_busy), 1u) << screen;
  EXPECT_EQ(count(screen, told_waiting_filed), 1u) << screen;
  EXPECT_EQ(slurp(dir / "tarvik.txt"), both);
}

// A record waits for the file another program holds; then the clerk asks for the listing,
// and tarvik.txt is gone meanwhile: "Cannot open file" ends the program as it always did,
// with status 1, but only after the end's wait for the file (given up here, as a clerk
// gives it up with Ctrl-C), which names the record that never reached it on standard error.
TEST(WholeRecords, AListingThatCannotOpenTheFileStillNamesTheRecordThatWaits) {
  work_dir dir;
  spill(dir / "tarvik.txt", old_line);
  const record r = nth_record(6, 9);
  file_lock lock(dir / "tarvik.txt");
  ASSERT_TRUE(lock.held());
  child_process p(full.program_with_test_waits, dir.path(),
                  {.errors_piped = true, .environment = {short_lock_wait, short_end_wait}});
  ASSERT_TRUE(p.type(gbk("1\n1\n" + r.typed())));
  ASSERT_TRUE(p.shows(gbk(told_busy)));
  fs::remove(dir / "tarvik.txt");
  ASSERT_TRUE(p.type(full.stop + "\n5\n0\n"));
  p.close_input();
  // The end's wait is short in the test build; elsewhere the clerk's Ctrl-C gives it up.
  ASSERT_TRUE(p.shows_error(gbk(told_waits_at_end_busy)));
  p.kill(SIGINT);
  const std::string screen = p.screen_to_end();
  EXPECT_EQ(p.wait().status, 1);
  EXPECT_TRUE(screen.ends_with(gbk(full.menu) + "Cannot open file")) << readable(screen);
  EXPECT_EQ(readable(p.errors_to_end()), told_waits_at_end_busy + told_unfiled + " 1060009\n");
}

INSTANTIATE_TEST_SUITE_P(WholeRecords, LockedByAnother, testing::ValuesIn(filing_editions()),
                         [](const auto& p) { return p.param.name; });

// ---- A spreadsheet holds the file (Windows) ----

const std::string told_in_use =
    "数据文件 tarvik.txt 在另一个程序里开着（例如电子表格），不能写入：请在那个程序里关闭它。这条记录先留在内存中，"
    "文件关闭后会自动写入。\n";

// tarvik.txt held open by another program as a spreadsheet holds it (for reading, shared for
// reading only), until let go.
class share_holder {
 public:
  explicit share_holder(const fs::path& dir)
      : p_(STAFF_SHARE_HOLDER, dir, {.args = {"tarvik.txt"}}) {
    held_ = p_.shows("H\n");
  }
  bool held() const { return held_; }
  void release() {
    p_.close_input();
    p_.wait();
  }

 private:
  child_process p_;
  bool held_ = false;
};

class InUseByAnother : public testing::TestWithParam<edition_row> {};

// Two records typed while a spreadsheet holds the file: the clerk is told once that another
// program has it open, entry goes on, the records wait in memory (the full edition's
// listing still reads the file meanwhile), and once the spreadsheet lets go they are filed,
// in order, at the latest at the end: status 0.
TEST_P(InUseByAnother, RecordsWaitAndAreFiledOnceItLetsGo) {
  if (!windows_programs) GTEST_SKIP() << "share modes are Windows's: POSIX files have none";
  const edition_row& e = GetParam();
  work_dir dir;
  spill(dir / "tarvik.txt", old_line);
  const record first = nth_record(6, 10), second = nth_record(6, 11);
  share_holder holder(dir.path());
  ASSERT_TRUE(holder.held());
  child_process p(e.program_with_test_waits, dir.path(),
                  {.errors_piped = true, .environment = {short_lock_wait}});
  ASSERT_TRUE(p.type(gbk("1\n2\n" + first.typed() + second.typed())));
  ASSERT_TRUE(p.shows(gbk(told_in_use)));
  ASSERT_TRUE(p.shows(gbk(e.ask_go_on)));
  ASSERT_TRUE(p.type(e.stop + "\n" + (e.lines ? "5\n" : "")));
  if (e.lines) {
    ASSERT_TRUE(p.shows(gbk("1               Old "))) << "the listing did not read";
  }
  EXPECT_EQ(slurp(dir / "tarvik.txt"), old_line);
  holder.release();
  ASSERT_TRUE(p.type("0\n"));
  p.close_input();
  const std::string screen = readable(p.screen_to_end());
  EXPECT_EQ(p.wait().status, 0);
  EXPECT_EQ(count(screen, told_in_use), 1u) << screen;
  EXPECT_EQ(count(screen, "Cannot open file"), 0u) << screen;
  EXPECT_EQ(slurp(dir / "tarvik.txt"), old_line + first.filed(e.lines) + second.filed(e.lines));
}

// Never let go: the end waits its bound, then names both records, status 1.
TEST_P(InUseByAnother, NeverLetGoTheRecordsAreNamedAtTheEnd) {
  if (!windows_programs) GTEST_SKIP() << "share modes are Windows's: POSIX files have none";
  const edition_row& e = GetParam();
  work_dir dir;
  spill(dir / "tarvik.txt", old_line);
  const std::vector<record> records = {nth_record(6, 12), nth_record(6, 13)};
  spill(dir / "input", gbk(entry_input(e, records)));
  share_holder holder(dir.path());
  ASSERT_TRUE(holder.held());
  child_process p(e.program_with_test_waits, dir.path(),
                  {.in = stream::file,
                   .in_file = dir / "input",
                   .errors_piped = true,
                   .environment = {short_lock_wait, short_end_wait}});
  const std::string screen = readable(p.screen_to_end());
  EXPECT_EQ(p.wait().status, 1);
  EXPECT_EQ(count(screen, told_in_use), 1u) << screen;
  EXPECT_EQ(readable(p.errors_to_end()),
            told_waits_at_end_in_use + told_unfiled + " 1060012 1060013\n");
  holder.release();
  EXPECT_EQ(slurp(dir / "tarvik.txt"), old_line);
}

INSTANTIATE_TEST_SUITE_P(WholeRecords, InUseByAnother, testing::ValuesIn(filing_editions()),
                         [](const auto& p) { return p.param.name; });

// ---- Records that wait while the clerk is away ----

// The full edition at a pseudo-terminal in the C locale (GBK passes as it is), the terminal
// its controlling one, standard error the terminal too or a pipe. A Windows program's
// console under Wine is drawn in UTF-8 and reads the Enter key's CR itself from a raw
// terminal, as the terminal tests (pty_test.cc) have it.
class at_terminal {
 public:
  at_terminal(const fs::path& dir, bool errors_on_terminal, std::vector<std::string> environment) {
    int slave = -1;
    termios raw{};
    ::cfmakeraw(&raw);
    if (::openpty(&master_, &slave, nullptr, windows_programs ? &raw : nullptr, nullptr) != 0)
      return;
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    if (!errors_on_terminal && ::pipe2(errors_, O_CLOEXEC) != 0) return;
    program_.emplace(
        full.program_with_test_waits,
        launch_options{.dir = dir,
                       .streams = {slave, slave, errors_on_terminal ? slave : errors_[1]},
                       .controlling_terminal = true,
                       .locale = "C",
                       .environment = std::move(environment)});
    ::close(slave);
    if (errors_[1] >= 0) ::close(errors_[1]);
  }
  ~at_terminal() {
    program_.reset();
    for (const int fd : {master_, errors_[0]})
      if (fd >= 0) ::close(fd);
  }
  at_terminal(const at_terminal&) = delete;
  at_terminal& operator=(const at_terminal&) = delete;

  bool started() const { return program_.has_value(); }
  // The terminal shows each line end as CR LF.
  bool shows(const std::string& utf8) {
    if (windows_programs) return screen_.shows(master_, utf8);
    std::string wanted;
    for (const char c : gbk(utf8)) wanted += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return screen_.shows(master_, wanted);
  }
  bool type(const std::string& utf8) {
    std::string bytes = windows_programs ? utf8 : gbk(utf8);
    if (windows_programs) std::replace(bytes.begin(), bytes.end(), '\n', '\r');
    return ::write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }
  process& program() { return *program_; }
  const std::string& screen() const { return screen_.bytes(); }
  // What the terminal shows after what was seen so far, once the program has ended and
  // nothing more can come.
  std::string rest_of_screen() { return pty_screen::rest(master_); }
  std::string errors() { return read_until_closed(errors_[0]); }

 private:
  int master_ = -1;
  int errors_[2] = {-1, -1};
  std::optional<process> program_;
  pty_screen screen_;
};

// No signal waits for the process: every one sent has been taken (its handler ran).
bool none_pending(pid_t pid) {
  const std::string status = slurp("/proc/" + std::to_string(pid) + "/status");
  for (const char* field : {"\nSigPnd:\t", "\nShdPnd:\t"}) {
    const std::size_t at = status.find(field);
    if (at == std::string::npos) return false;
    const std::string mask = status.substr(at + std::strlen(field), 16);
    if (mask.find_first_not_of('0') != std::string::npos) return false;
  }
  return true;
}

// A clerk at a terminal types a record while another program holds the file, then a key of
// the next answer, and walks away: once the file is free the record is filed and synced
// while the program waits for the key's line, the clerk is told on a row of its own, and the
// line is drawn again below it as it was left.
TEST(WholeRecords, AtATerminalWaitingRecordsAreFiledWhileTheClerkIsIdle) {
  if (windows_programs)
    GTEST_SKIP() << "the console of a Windows program under Wine draws its own rows";
  work_dir dir;
  spill(dir / "tarvik.txt", old_line);
  const record r = nth_record(6, 5);
  file_lock lock(dir / "tarvik.txt");
  ASSERT_TRUE(lock.held());
  at_terminal t(dir.path(), true, {short_lock_wait, short_idle_wait});
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.shows("退出请按：0"));
  ASSERT_TRUE(t.type("1\n1\n" + r.typed()));
  ASSERT_TRUE(t.shows(told_busy));
  ASSERT_TRUE(t.shows(full.ask_go_on));
  ASSERT_TRUE(t.type("x"));
  ASSERT_TRUE(t.shows("x"));
  lock.release();
  ASSERT_TRUE(t.shows("\n" + told_waiting_filed + "\rx")) << readable(t.screen());
  EXPECT_EQ(slurp(dir / "tarvik.txt"), old_line + r.line());
  ASSERT_TRUE(t.type("\n0\n"));
  EXPECT_EQ(t.program().wait().status, 0);
  EXPECT_EQ(slurp(dir / "tarvik.txt"), old_line + r.line());
}

// A record waits for the file when the clerk's window closes: the shell's hang-up comes
// twice, then a logout's terminate. None of them cuts the end's wait short, so the record
// is filed once the other program lets go; nothing more reaches the terminal after the
// hang-up (the end's messages included, standard error being that terminal), and the
// program then ends by the signal it deferred last.
TEST(WholeRecords, AClosedWindowLetsTheEndWaitRunAndWritesNothingMoreThere) {
  if (windows_programs)
    GTEST_SKIP() << "Windows has no hang-up signal; a closed console ends the process";
  work_dir dir;
  spill(dir / "tarvik.txt", old_line);
  const record r = nth_record(6, 6);
  file_lock lock(dir / "tarvik.txt");
  ASSERT_TRUE(lock.held());
  at_terminal t(dir.path(), true, {short_lock_wait});
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.shows("退出请按：0"));
  ASSERT_TRUE(t.type("1\n1\n" + r.typed()));
  ASSERT_TRUE(t.shows(told_busy));
  ASSERT_TRUE(t.shows(full.ask_go_on));
  for (const int sig : {SIGHUP, SIGHUP, SIGTERM}) {
    t.program().kill(sig);
    ASSERT_TRUE(eventually([&] { return none_pending(t.program().pid()); }));
  }
  lock.release();
  EXPECT_EQ(t.program().wait().status, 128 + SIGTERM);
  EXPECT_EQ(slurp(dir / "tarvik.txt"), old_line + r.line());
  EXPECT_EQ(readable(t.rest_of_screen()), "");
}

// The same with standard error a log: what never reached the file is still named there and
// in the status, after the end's wait has run its whole bound through the hang-up.
TEST(WholeRecords, AfterAHangUpTheUnfiledAreStillNamedOnStandardError) {
  if (windows_programs)
    GTEST_SKIP() << "Windows has no hang-up signal; a closed console ends the process";
  work_dir dir;
  spill(dir / "tarvik.txt", old_line);
  const record r = nth_record(6, 7);
  file_lock lock(dir / "tarvik.txt");
  ASSERT_TRUE(lock.held());
  at_terminal t(dir.path(), false, {short_lock_wait, short_end_wait});
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.shows("退出请按：0"));
  ASSERT_TRUE(t.type("1\n1\n" + r.typed()));
  ASSERT_TRUE(t.shows(told_busy));
  ASSERT_TRUE(t.shows(full.ask_go_on));
  t.program().kill(SIGHUP);
  // The end's wait is shortened through the environment only in the test build; the lock is
  // never let go, so the wait runs to its bound.
  EXPECT_EQ(t.program().wait().status, 1);
  EXPECT_EQ(readable(t.rest_of_screen()), "");
  EXPECT_EQ(readable(t.errors()), told_waits_at_end_busy + told_unfiled + " 1060007\n");
  EXPECT_EQ(slurp(dir / "tarvik.txt"), old_line);
}

// The same on a Windows console, which edits its lines itself: the record is filed while
// the console waits for the next line, and the clerk told without typing a key.
TEST(WholeRecords, OnAConsoleWaitingRecordsAreFiledWhileTheClerkIsIdle) {
  if (!windows_programs) GTEST_SKIP() << "a Windows console only (the terminal's case is above)";
  work_dir dir;
  spill(dir / "tarvik.txt", old_line);
  const record r = nth_record(6, 15);
  file_lock lock(dir / "tarvik.txt");
  ASSERT_TRUE(lock.held());
  at_terminal t(dir.path(), true, {short_lock_wait, short_idle_wait});
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.shows("退出请按：0"));
  ASSERT_TRUE(t.type("1\n1\n" + r.typed()));
  ASSERT_TRUE(t.shows("等那个程序用完后自动写入")) << t.screen();
  ASSERT_TRUE(t.shows("结束请按：o")) << t.screen();
  lock.release();
  ASSERT_TRUE(t.shows("等待中的记录已全部写入数据文件 tarvik.txt。")) << t.screen();
  EXPECT_EQ(slurp(dir / "tarvik.txt"), old_line + r.line());
  ASSERT_TRUE(t.type("o\n0\n"));
  ASSERT_TRUE(t.shows(closing_prompt)) << t.screen();  // alone on its console
  ASSERT_TRUE(t.type("x"));
  EXPECT_EQ(t.program().wait().status, 0);
}

// On a Windows console, a record still waiting when the end's wait has passed (the file open
// in a spreadsheet) has the clerk asked whether to wait again: 1 waits again and asks again,
// and once the spreadsheet lets go the record is filed and the program ends with status 0.
// Answered 2, the record is named and the status is 1.
TEST(WholeRecords, OnAConsoleTheEndAsksWhetherToKeepWaiting) {
  if (!windows_programs)
    GTEST_SKIP() << "a Windows console only: at a POSIX terminal and through pipes nobody is asked";
  const std::string asked = "继续等待请按：1，不再等待（这些记录会丢失）请按：2";
  for (const bool let_go : {true, false}) {
    SCOPED_TRACE(let_go ? "let go" : "given up");
    work_dir dir;
    spill(dir / "tarvik.txt", old_line);
    const record r = nth_record(6, 14);
    share_holder holder(dir.path());
    ASSERT_TRUE(holder.held());
    at_terminal t(dir.path(), true, {short_lock_wait, short_end_wait});
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.shows("退出请按：0"));
    ASSERT_TRUE(t.type("1\n1\n" + r.typed() + "o\n0\n"));
    ASSERT_TRUE(t.shows(asked)) << t.screen();
    ASSERT_TRUE(t.type("1\n"));
    ASSERT_TRUE(t.shows(asked)) << t.screen();
    if (let_go) holder.release();
    ASSERT_TRUE(t.type(let_go ? "1\n" : "2\n"));
    if (let_go) {
      ASSERT_TRUE(t.shows("等待中的记录已全部写入数据文件 tarvik.txt。")) << t.screen();
    } else {
      ASSERT_TRUE(t.shows("请以后重新录入： 1060014")) << t.screen();
    }
    ASSERT_TRUE(t.shows(closing_prompt)) << t.screen();  // alone on its console
    ASSERT_TRUE(t.type("x"));
    EXPECT_EQ(t.program().wait().status, let_go ? 0 : 1);
    if (!let_go) holder.release();
    EXPECT_EQ(slurp(dir / "tarvik.txt"), old_line + (let_go ? r.line() : ""));
  }
}

// A record the file would not take (its size limit reached) waits; once room is made the
// record is filed while the clerk is idle, and the clerk told so.
TEST(WholeRecords, AFailedWriteIsFiledOnceThereIsRoom) {
  if (windows_programs) GTEST_SKIP() << "a file size limit is raised from outside only on POSIX";
  work_dir dir;
  spill(dir / "tarvik.txt", old_line);
  const record r = nth_record(6, 8);
  child_process p(
      full.program_with_test_waits, dir.path(),
      {.file_size_limit = old_line.size() + 10, .environment = {short_lock_wait, short_idle_wait}});
  ASSERT_TRUE(p.type(gbk("1\n1\n" + r.typed())));
  ASSERT_TRUE(p.shows(gbk(write_failed)));
  ASSERT_TRUE(p.shows(gbk(full.ask_go_on)));
  EXPECT_EQ(slurp(dir / "tarvik.txt"), old_line);
  const rlimit no_limit{RLIM_INFINITY, RLIM_INFINITY};
  ASSERT_EQ(::prlimit(p.pid(), RLIMIT_FSIZE, &no_limit, nullptr), 0);
  ASSERT_TRUE(p.shows(gbk(told_waiting_filed)));
  EXPECT_EQ(slurp(dir / "tarvik.txt"), old_line + r.line());
  ASSERT_TRUE(p.type(full.stop + "\n0\n"));
  p.close_input();
  p.screen_to_end();
  EXPECT_EQ(p.wait().status, 0);
}

// ---- Another program moves the file ----

const std::string told_replaced =
    "数据文件 tarvik.txt 已被其他程序替换、改名或删除：以后的记录写入现在名为 tarvik.txt 的"
    "文件（没有时新建一个）。\n";

// What another program does with tarvik.txt while a clerk is in the middle of a batch.
enum class move { replaced_by_rename, removed, renamed_away };

struct move_case {
  std::string name;
  edition_row ed;
  move how;
};

std::ostream& operator<<(std::ostream& os, const move_case& c) { return os << c.name; }

std::vector<move_case> move_cases() {
  std::vector<move_case> cases;
  for (const edition_row& e : filing_editions()) {
    cases.push_back({e.name + "ReplacedByARename", e, move::replaced_by_rename});
    cases.push_back({e.name + "Removed", e, move::removed});
    cases.push_back({e.name + "RenamedAway", e, move::renamed_away});
  }
  return cases;
}

class FileMovedMidBatch : public testing::TestWithParam<move_case> {};

// A batch of three typed at a pipe. Once the first record is filed (the program asks for the
// second), another program saves the file by writing a new one and renaming it over the name
// (as sed -i, an editor or a spreadsheet saving a text file do), or removes it, or renames it
// away (a year's file put aside): the clerk is told once, and the records typed afterwards are
// in the file tarvik.txt names now, once each, the file the other program left alone as it
// left it.
TEST_P(FileMovedMidBatch, TheRecordsTypedAfterwardsAreInTheFileTheNameLeadsTo) {
  const move_case& c = GetParam();
  const edition_row& e = c.ed;
  work_dir dir;
  spill(dir / "tarvik.txt", old_line);
  const record first = nth_record(18, 1), second = nth_record(18, 2), third = nth_record(18, 3);
  child_process p(e.program, dir.path());
  ASSERT_TRUE(p.type(gbk("1\n3\n" + first.typed())));
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(p.shows(gbk(v3::ask_number)));  // the second record's
  const std::string before = old_line + first.filed(e.lines);
  ASSERT_EQ(slurp(dir / "tarvik.txt"), before);
  std::string expected;
  switch (c.how) {
    case move::replaced_by_rename:
      spill(dir / "tarvik.txt.new", before);
      fs::rename(dir / "tarvik.txt.new", dir / "tarvik.txt");
      expected = before;
      break;
    case move::removed: fs::remove(dir / "tarvik.txt"); break;
    case move::renamed_away: fs::rename(dir / "tarvik.txt", dir / "tarvik-2026.txt"); break;
  }
  ASSERT_TRUE(p.type(gbk(second.typed() + third.typed() + e.stop + "\n0\n")));
  p.close_input();
  const std::string screen = readable(p.screen_to_end());
  EXPECT_EQ(p.wait().status, 0);
  EXPECT_EQ(count(screen, told_replaced), 1u) << screen;
  EXPECT_EQ(slurp(dir / "tarvik.txt"), expected + second.filed(e.lines) + third.filed(e.lines));
  if (c.how == move::renamed_away) {
    EXPECT_EQ(slurp(dir / "tarvik-2026.txt"), before);
  }
}

INSTANTIATE_TEST_SUITE_P(WholeRecords, FileMovedMidBatch, testing::ValuesIn(move_cases()),
                         [](const auto& p) { return p.param.name; });

class RewrittenWhileRecordsWait : public testing::TestWithParam<edition_row> {};

// Two records wait for the lock another program holds; that program rewrites the file (a new
// one renamed over the name, with a line of its own added) and lets go: the records are filed
// into the file the name leads to now, after that program's line, once each, while the clerk
// is idle, and the clerk is told so and that the file was replaced.
TEST_P(RewrittenWhileRecordsWait, TheyAreFiledIntoTheNewFile) {
  if (windows_programs)
    GTEST_SKIP() << "under Wine the check for input still to come does not see the test's pipe "
                    "empty, so the retry before a wait falls at the end (at a console it shows)";
  const edition_row& e = GetParam();
  work_dir dir;
  spill(dir / "tarvik.txt", old_line);
  const record first = nth_record(18, 4), second = nth_record(18, 5), theirs = nth_record(18, 6);
  file_lock lock(dir / "tarvik.txt");
  ASSERT_TRUE(lock.held());
  child_process p(e.program_with_test_waits, dir.path(),
                  {.environment = {short_lock_wait, short_idle_wait}});
  ASSERT_TRUE(p.type(gbk("1\n2\n" + first.typed() + second.typed())));
  ASSERT_TRUE(p.shows(gbk(told_busy)));
  ASSERT_TRUE(p.shows(gbk(e.ask_go_on)));
  const std::string rewritten = old_line + theirs.filed(e.lines);
  spill(dir / "tarvik.txt.new", rewritten);
  fs::rename(dir / "tarvik.txt.new", dir / "tarvik.txt");
  lock.release();
  ASSERT_TRUE(p.shows(gbk(told_waiting_filed)));
  EXPECT_EQ(slurp(dir / "tarvik.txt"), rewritten + first.filed(e.lines) + second.filed(e.lines));
  ASSERT_TRUE(p.type(e.stop + "\n0\n"));
  p.close_input();
  const std::string screen = readable(p.screen_to_end());
  EXPECT_EQ(p.wait().status, 0);
  EXPECT_EQ(count(screen, told_replaced), 1u) << screen;
  EXPECT_EQ(count(screen, told_busy), 1u) << screen;
  EXPECT_EQ(slurp(dir / "tarvik.txt"), rewritten + first.filed(e.lines) + second.filed(e.lines));
}

INSTANTIATE_TEST_SUITE_P(WholeRecords, RewrittenWhileRecordsWait,
                         testing::ValuesIn(filing_editions()),
                         [](const auto& p) { return p.param.name; });

// ---- Sixteen clerks at once ----

// Both editions append to one file, 2000 records each: the file is the old line, then the
// clerks' records in some interleaving, each clerk's in the order typed, so at every point
// exactly one clerk's next record follows whole.
TEST(WholeRecords, SixteenClerksAtOnceLoseAndDoubleNothing) {
  constexpr std::size_t clerks = 16, records = 2000;
  const std::vector<edition_row> editions = filing_editions();
  work_dir dir;
  spill(dir / "tarvik.txt", old_line);
  std::vector<clerk> at_once(clerks);
  for (std::size_t k = 0; k < clerks; ++k) {
    const edition_row& e = editions[k % editions.size()];
    std::vector<record> typed;
    for (std::size_t i = 0; i < records; ++i) {
      typed.push_back(nth_record(static_cast<int>(k), static_cast<int>(i)));
      at_once[k].filed.push_back(typed.back().filed(e.lines));
    }
    at_once[k].program = e.program;
    at_once[k].input = entry_input(e, typed);
  }
  run_at_once(dir.path(), at_once);
  EXPECT_TRUE(interleaved(slurp(dir / "tarvik.txt"), old_line, at_once));
}

// Sixteen clerks of the full edition append while staff_export and the listing read the
// file over and over: no reader ever shows a row whose fields were not typed so, however an
// append and a read fall together.
TEST(WholeRecords, ReadersSeeOnlyWholeRecords) {
  constexpr int clerks = 16, records = 9000;
  work_dir dir;
  spill(dir / "tarvik.txt", old_line);
  std::set<std::string> rows, csv;
  char buf[256];
  std::snprintf(buf, sizeof buf, "%-16d%-16s%-10s%-10d%-30s%-15f%-30s%-15d\n", 1, "Old", "F", 50,
                "BA", 1.0, "Road", 1);
  rows.insert(buf);
  csv.insert("1,Old,F,50,BA,1.000000,Road,1\r\n");
  std::vector<std::unique_ptr<child_process>> running;
  for (int k = 0; k < clerks; ++k) {
    std::vector<record> typed;
    for (int i = 0; i < records; ++i) {
      typed.push_back(nth_record(20 + k, i));
      const record& r = typed.back();
      rows.insert(r.row());
      std::snprintf(buf, sizeof buf, "%d,%s,M,30,BA,2.500000,%s,%d\r\n", r.number, r.name.c_str(),
                    r.address.c_str(), r.phone);
      csv.insert(buf);
    }
    const fs::path in = dir.path() / ("input" + std::to_string(k));
    spill(in, entry_input(full, typed));
    running.push_back(std::make_unique<child_process>(
        full.program, dir.path(),
        child_options{
            .in = stream::file, .out = stream::file, .in_file = in, .out_file = "/dev/null"}));
  }
  spill(dir / "list", "5\n0\n");
  const std::string header = gbk("职工号");
  auto appending = [&running] {
    return std::any_of(running.begin(), running.end(),
                       [](const auto& p) { return state_of(p->pid()) != 'Z'; });
  };
  for (int round = 0; round < 500 && appending(); ++round) {
    const run_result exported =
        run(STAFF_EXPORT, "", {.args = {"--gbk", (dir / "tarvik.txt").string()}});
    // Under Wine, whose locks take a trip to its server, sixteen clerks appending back to
    // back can keep a reader out for the whole wait: it then reads anyway and says so.
    const bool raced =
        exported.errors.find("a record being written may show incomplete") != std::string::npos;
    if (!windows_programs || !raced) {
      EXPECT_EQ(exported.status, 0) << readable(exported.errors);
    }
    std::string_view out = exported.screen;
    out.remove_prefix(std::min(out.size(), out.find("\r\n") + 2));  // the header row
    for (std::size_t end; (end = out.find("\r\n")) != std::string_view::npos;) {
      const std::string row(out.substr(0, end + 2));
      ASSERT_TRUE(csv.count(row)) << "round " << round << ": exported " << readable(row);
      out.remove_prefix(end + 2);
    }
    child_process listing(full.program, dir.path(), {.in = stream::file, .in_file = dir / "list"});
    const std::string screen = listing.screen_to_end();
    EXPECT_EQ(listing.wait().status, 0);
    std::string_view table = screen;
    table.remove_prefix(table.find(header));
    table.remove_prefix(table.find('\n') + 1);
    table = table.substr(0, table.find(gbk("主菜单:")));
    const std::string raced_note = gbk(
        "列表时另一个程序一直占用着数据文件 tarvik.txt：那时正在写入的记录可能显示不完整，请再列一次。\n");
    if (windows_programs && table.ends_with(raced_note)) table.remove_suffix(raced_note.size());
    for (std::size_t end; (end = table.find('\n')) != std::string_view::npos;) {
      const std::string row(table.substr(0, end + 1));
      ASSERT_TRUE(rows.count(row)) << "round " << round << ": listed " << readable(row);
      table.remove_prefix(end + 1);
    }
    EXPECT_EQ(table, "") << readable(screen);
  }
  for (auto& p : running) EXPECT_EQ(p->wait().status, 0);
}

// ---- Syncs before every wait ----

// Every append is followed by a sync before the program next waits for input and before it
// ends. Returns where it is not, or npos.
std::size_t unsynced_append(const std::string& calls) {
  bool pending = false;
  std::size_t since = 0;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i] == 'W' && !pending) {
      pending = true;
      since = i;
    }
    if (calls[i] == 'S') pending = false;
    if (calls[i] == 'R' && pending) return since;
  }
  return pending ? since : std::string::npos;
}

struct sync_case {
  std::string name;
  bool file_exists;
};

std::ostream& operator<<(std::ostream& os, const sync_case& c) { return os << c.name; }

// A fresh directory per case, holding the old line as its data file or no data file at all.
class Syncs : public testing::TestWithParam<sync_case> {
 protected:
  void SetUp() override {
    if (windows_programs)
      GTEST_SKIP() << "the call log counts the process's own system calls, and under Wine "
                      "those are Wine's (hundreds of writes of its own, fsync for every flush)";
    if (GetParam().file_exists) spill(dir_ / "tarvik.txt", old_line);
  }
  work_dir dir_;
};

// Three batches typed one after another, each answered when its question shows: a sync per
// batch, none per record, and a new file's directory synced once.
TEST_P(Syncs, FallBeforeEveryWaitAndNotPerRecord) {
  const sync_case& c = GetParam();
  call_log log(dir_ / "calls");
  auto p = log.start(full.program, dir_.path());
  std::string file = c.file_exists ? old_line : "";
  constexpr int batches = 3, batch = 5;
  std::string answer = "1\n" + std::to_string(batch) + "\n";
  for (int b = 0; b < batches; ++b) {
    for (int i = 0; i < batch; ++i) {
      const record r = nth_record(7, b * batch + i);
      answer += r.typed();
      file += r.line();
    }
    ASSERT_TRUE(p->type(answer));  // one write, within what a pipe delivers at once
    ASSERT_TRUE(p->shows(gbk(full.ask_go_on)));
    answer = "e\n";
  }
  ASSERT_TRUE(p->type("o\n0\n"));
  p->close_input();
  p->screen_to_end();
  EXPECT_EQ(p->wait().status, 0);
  EXPECT_EQ(slurp(dir_ / "tarvik.txt"), file);
  const std::string calls = log.calls();
  EXPECT_EQ(count(calls, "W"), static_cast<std::size_t>(batches * batch));
  EXPECT_EQ(unsynced_append(calls), std::string::npos) << calls;
  EXPECT_GE(count(calls, "S"), 1u) << calls;
  EXPECT_LE(count(calls, "S"), static_cast<std::size_t>(batches + 1)) << calls;
  EXPECT_EQ(count(calls, "D"), c.file_exists ? 0u : 1u) << calls;
}

// A register's worth of records read from a file in one batch: the program never waits for
// input, so the one sync is where entry closes the file, not 9000 of them.
TEST_P(Syncs, AreOneForARegisterReadFromAFile) {
  const sync_case& c = GetParam();
  std::vector<record> records;
  records.reserve(9000);
  for (int i = 0; i < 9000; ++i) records.push_back(nth_record(8, i));
  spill(dir_ / "input", entry_input(full, records));
  call_log log(dir_ / "calls");
  auto p = log.start(full.program, dir_.path(),
                     {.in = stream::file,
                      .out = stream::file,
                      .in_file = dir_ / "input",
                      .out_file = "/dev/null"});
  EXPECT_EQ(p->wait().status, 0);
  const std::string calls = log.calls();
  EXPECT_EQ(count(calls, "W"), records.size());
  EXPECT_EQ(unsynced_append(calls), std::string::npos);
  EXPECT_EQ(count(calls, "S"), 1u) << calls;
  EXPECT_EQ(count(calls, "D"), c.file_exists ? 0u : 1u);
}

// A disk that cannot sync: the clerk is told once for each sync that failed (here the one
// before the question after the batch, with the new file's directory, and none at the end,
// as nothing was appended since), the records are in the file, and entry goes on.
TEST(WholeRecords, FailedSyncIsTold) {
  work_dir dir;
  call_log log(dir / "calls", call_log::fault::failing_syncs);
  auto p = log.start(full.program, dir.path());
  const record r = nth_record(11, 1);
  ASSERT_TRUE(p->type("1\n1\n" + r.typed()));
  ASSERT_TRUE(p->shows(gbk(full.ask_go_on)));
  ASSERT_TRUE(p->type("o\n0\n"));
  p->close_input();
  const std::string screen = readable(p->screen_to_end());
  EXPECT_EQ(p->wait().status, 0);
  EXPECT_EQ(
      count(
          screen,
          "电脑没能确认数据文件 tarvik.txt 已经存到磁盘上：如果现在停电或死机，最近录入的记录可能会丢失。请告诉管理电脑的人。\n"),
      1u)
      << screen;
  EXPECT_EQ(slurp(dir / "tarvik.txt"), r.line());
}

INSTANTIATE_TEST_SUITE_P(WholeRecords, Syncs,
                         testing::Values(sync_case{"NewFile", false},
                                         sync_case{"ExistingFile", true}),
                         [](const auto& p) { return p.param.name; });

// ---- Signals at random moments ----

// Wakes the test as the data file is written to, and tells how far it has grown, so that a
// signal can be sent once the program has filed a given number of records.
class file_growth {
 public:
  explicit file_growth(const fs::path& file)
      : file_(file), size_before_(fs::file_size(file)), fd_(::inotify_init1(IN_CLOEXEC)) {
    watching_ = fd_ >= 0 && ::inotify_add_watch(fd_, file.c_str(), IN_MODIFY) >= 0;
  }
  file_growth(const file_growth&) = delete;
  file_growth& operator=(const file_growth&) = delete;
  ~file_growth() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool watching() const { return watching_; }

  // Waits up to a millisecond for a write to the file; returns the bytes added since the
  // start.
  std::uintmax_t grown() {
    pollfd written{fd_, POLLIN, 0};
    if (::poll(&written, 1, 1) > 0) {
      char events[4096];
      [[maybe_unused]] const ssize_t n = ::read(fd_, events, sizeof events);
    }
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file_, ec);
    return ec || size < size_before_ ? 0 : size - size_before_;
  }

 private:
  fs::path file_;
  std::uintmax_t size_before_;
  int fd_;
  bool watching_ = false;
};

// SIGTERM and SIGINT in the middle of a piped entry of a full register, a few hundred times:
// the file is always the old line and then whole record lines, in the order typed. Each
// signal is sent once the program has filed a number of records drawn at random (it goes on
// filing while the signal is on its way), so every one lands inside the entry, however fast
// or busy the machine, and a run costs the records it files, not a stretch of the clock. A
// signal sent by the clock would mostly land before the first record where starting takes
// long (under Wine, whose start-up does not survive a Ctrl-C: it hangs or corrupts its heap).
TEST(WholeRecords, SignalsNeverTearARecord) {
  constexpr std::size_t line_size = 143;
  work_dir dir;
  std::vector<record> records;
  std::string all_lines;
  for (int i = 0; i < 9000; ++i) {
    records.push_back(nth_record(9, i));
    all_lines += records.back().line();
  }
  spill(dir / "input", entry_input(full, records));
  std::mt19937 rng(12);  // fixed, so a failure shows again
  std::uniform_int_distribution<std::uintmax_t> filed_first(1, 300);
  for (int k = 0; k < 300; ++k) {
    spill(dir / "tarvik.txt", old_line);
    file_growth growth(dir / "tarvik.txt");
    ASSERT_TRUE(growth.watching());
    const std::uintmax_t due = filed_first(rng) * line_size;
    const int sig = k % 2 ? SIGTERM : SIGINT;
    const int in = ::open((dir / "input").c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    process p(full.program, {.dir = dir.path(), .streams = {in, out, 2}});
    ::close(in);
    ::close(out);
    bool sent = false;
    const auto end = p.wait(std::chrono::seconds(120), [&] {
      if (growth.grown() < due || sent) return;
      p.kill(sig);
      sent = true;
    });
    ASSERT_TRUE(end.status == 0 || end.status == 128 + sig) << end.status;
    const std::string file = slurp(dir / "tarvik.txt");
    ASSERT_TRUE(file.starts_with(old_line));
    const std::string_view filed = std::string_view(file).substr(old_line.size());
    ASSERT_TRUE(filed.size() % line_size == 0 && all_lines.starts_with(filed))
        << "kill " << k << ": " << filed.size() << " bytes filed, a record torn";
  }
}

// ---- A write cut short ----

class ShortWrite : public testing::TestWithParam<edition_row> {
 protected:
  void SetUp() override {
    if (windows_programs) GTEST_SKIP() << "the call log preloads into POSIX programs only";
    spill(dir_ / "tarvik.txt", old_line);
    for (int i = 0; i < 5; ++i) records_.push_back(nth_record(12, i));
    spill(dir_ / "input", gbk(entry_input(GetParam(), records_)));
  }
  std::string filed(int n) const {
    std::string s = old_line;
    for (int i = 0; i < n; ++i) s += records_[static_cast<std::size_t>(i)].filed(GetParam().lines);
    return s;
  }
  work_dir dir_;
  std::vector<record> records_;
};

// A SIGTERM that arrives inside the third record's write, which the disk cuts short: the
// signal waits until the short write is cut back and the lock let go. By then that record
// waits in memory, so the signal is noted rather than acted on: the record and those after
// it are filed, whole, and then the program ends by the signal.
TEST_P(ShortWrite, WithASignalInsideLeavesWholeRecords) {
  call_log log(dir_ / "calls", call_log::fault::none,
               {{"STAFF_CALL_LOG_SHORT_WRITE", "3"},
                {"STAFF_CALL_LOG_SIGNAL_IN_WRITE", std::to_string(SIGTERM)}});
  auto p =
      log.start(GetParam().program, dir_.path(), {.in = stream::file, .in_file = dir_ / "input"});
  p->screen_to_end();
  EXPECT_EQ(p->wait().status, 128 + SIGTERM);
  EXPECT_EQ(slurp(dir_ / "tarvik.txt"), filed(5));
}

// The third record's write cut short and the cut back failing: the clerk is told once that
// the file now ends in a broken line, nothing more is appended after it (the later records
// wait), the
// file's bytes before the part stay as they were, and at the end the records that never got
// there are named by staff number, with status 1.
TEST_P(ShortWrite, WhoseCutFailsFilesNothingMore) {
  call_log log(dir_ / "calls", call_log::fault::none,
               {{"STAFF_CALL_LOG_SHORT_WRITE", "3"}, {"STAFF_CALL_LOG_FAIL_TRUNCATE", "1"}});
  auto p = log.start(GetParam().program, dir_.path(),
                     {.in = stream::file, .in_file = dir_ / "input", .errors_piped = true});
  ASSERT_TRUE(p->shows_error(gbk(told_waits_at_end_broken)));
  p->kill(SIGINT);  // the clerk's Ctrl-C, rather than wait out the end's minute
  const std::string screen = readable(p->screen_to_end());
  EXPECT_EQ(p->wait().status, 1);
  EXPECT_EQ(
      count(
          screen,
          "这条记录没能完整写进数据文件 tarvik.txt，写进去的部分也没能去掉：文件末尾现在留有半条记录。"
          "这条记录先留在内存中，程序去掉那半条后会自动写入。\n"),
      1u)
      << screen;
  EXPECT_EQ(count(screen,
                  "数据文件 tarvik.txt 末尾仍留有半条记录：这条记录先留在内存中，程序去掉那半条后会"
                  "自动写入。\n"),
            0u)
      << "told again for the records that wait behind it: " << screen;
  EXPECT_EQ(readable(p->errors_to_end()),
            told_waits_at_end_broken + told_unfiled + " 1120002 1120003 1120004\n");
  const std::string file = slurp(dir_ / "tarvik.txt");
  const std::string third = records_[2].filed(GetParam().lines);
  EXPECT_EQ(file, filed(2) + third.substr(0, third.size() / 2));
  EXPECT_EQ(count(log.calls(), "W"), 3u) << "appended after the broken part";
}

INSTANTIATE_TEST_SUITE_P(WholeRecords, ShortWrite, testing::ValuesIn(filing_editions()),
                         [](const auto& p) { return p.param.name; });

// ---- A clerk stopped with the file in hand ----

// False once it has ended instead.
bool until_stopped(pid_t pid) {
  char state = '?';
  eventually([&] {
    state = state_of(pid);
    return state == 'T' || state == 'Z';
  });
  return state == 'T';
}

// A clerk whose fast entry is stopped (Ctrl-Z, SIGTSTP) at random moments: the stop never
// comes while it holds the file's lock, so each time a second clerk files a record at once,
// and never hears that the file is busy. The stopped clerk, continued, files everything too.
TEST(WholeRecords, AStoppedClerkHoldsNoLock) {
  if (windows_programs) GTEST_SKIP() << "Windows has no stop signal";
  work_dir dir;
  spill(dir / "tarvik.txt", old_line);
  std::vector<clerk> clerks(2);
  std::vector<record> fast;
  for (int i = 0; i < 9000; ++i) {
    fast.push_back(nth_record(13, i));
    clerks[0].filed.push_back(fast.back().line());
  }
  spill(dir / "fast", entry_input(full, fast));
  child_process a(full.program, dir.path(),
                  {.in = stream::file,
                   .out = stream::file,
                   .in_file = dir / "fast",
                   .out_file = "/dev/null",
                   .own_group = true});
  // Started, past the launcher's own steps, once its first record is in the file.
  eventually([&] { return fs::file_size(dir / "tarvik.txt") != old_line.size(); });
  std::mt19937 rng(14);  // fixed, so a failure shows again
  std::uniform_int_distribution<int> delay_us(0, 1000);
  int stops = 0;
  for (int k = 0; k < 20; ++k, ++stops) {
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(rng)));
    a.kill(SIGTSTP);
    if (!until_stopped(a.pid())) break;  // the entry has ended meanwhile
    const record r = nth_record(14, k);
    clerks[1].filed.push_back(r.line());
    spill(dir / "second", entry_input(full, {r}));
    child_process b(full.program, dir.path(), {.in = stream::file, .in_file = dir / "second"});
    const std::string screen = readable(b.screen_to_end());
    EXPECT_EQ(b.wait().status, 0);
    ASSERT_EQ(count(screen, told_busy), 0u) << "stop " << k << ": the stopped clerk held the lock";
    a.kill(SIGCONT);
  }
  EXPECT_GE(stops, 3) << "the entry ended before it was stopped often enough";
  EXPECT_EQ(a.wait().status, 0);
  EXPECT_TRUE(interleaved(slurp(dir / "tarvik.txt"), old_line, clerks));
}

// ---- Standard output that is not ready ----

// Standard output a pipe left non-blocking, whose reader lets it fill up before it reads:
// the program waits for room and goes on to the end of the session.
TEST(WholeRecords, FullNonBlockingOutputIsWaitedFor) {
  work_dir dir;
  std::vector<record> records;
  std::string file;
  for (int i = 0; i < 400; ++i) {
    records.push_back(nth_record(15, i));
    file += records.back().line();
  }
  spill(dir / "input", entry_input(full, records, "2\n2\n2\n"));
  child_process p(full.program, dir.path(),
                  {.in = stream::file,
                   .in_file = dir / "input",
                   .errors_piped = true,
                   .out_non_blocking = true});
  const int capacity = ::fcntl(p.output_fd(), F_GETPIPE_SZ);
  ASSERT_GT(capacity, 0);
  // The reader pauses until the pipe is as full as the program can make it: the program
  // then sleeps (in its wait for room), or has ended.
  int queued = 0;
  eventually([&] {
    ::ioctl(p.output_fd(), FIONREAD, &queued);
    const char state = state_of(p.pid());
    return queued > capacity / 2 && (state == 'S' || state == 'Z');
  });
  ASSERT_GT(queued, capacity / 2);
  const std::string screen = p.screen_to_end();
  EXPECT_EQ(p.wait().status, 0);
  EXPECT_EQ(p.errors_to_end(), "");
  EXPECT_TRUE(screen.ends_with(gbk(full.menu))) << "the session did not go on to its end";
  EXPECT_EQ(count(screen, gbk(records.back().shown())), 3u);
  EXPECT_EQ(slurp(dir / "tarvik.txt"), file);
}

// Started with standard output closed: nobody could see the dialogue, which is said in one
// line on standard error, and the program ends with status 1 at once.
TEST(WholeRecords, ClosedOutputIsToldAtStart) {
  for (const edition_row& e : all_editions()) {
    work_dir dir;
    spill(dir / "input", entry_input(full, {nth_record(16, 1)}));
    child_process p(e.program, dir.path(),
                    {.in = stream::file,
                     .out = stream::closed,
                     .in_file = dir / "input",
                     .errors_piped = true});
    EXPECT_EQ(p.wait().status, 1) << e.name;
    // Under Wine the closed stream reaches the program as a handle of Wine's own, whose
    // writes fail: the status shows it, the line at the start cannot.
    if (!windows_programs) {
      EXPECT_EQ(readable(p.errors_to_end()), "程序没有可以显示的窗口，已结束。\n") << e.name;
    }
    EXPECT_FALSE(fs::exists(dir / "tarvik.txt")) << e.name;
  }
}

// ---- Standard input that fails or is not ready ----

// Runs the program with the given descriptor as its standard input; returns the exit status
// and standard error. The descriptor is closed here once the program has it.
struct ran {
  int status = -1;
  std::string errors;
};

ran run_with_input(const std::string& program, const fs::path& dir, int in_fd) {
  int err[2];
  if (::pipe2(err, O_CLOEXEC) != 0) return {};
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  process p(program, {.dir = dir, .streams = {in_fd, null, err[1]}});
  for (const int fd : {in_fd, null, err[1]}) ::close(fd);
  ran r;
  r.errors = read_until_closed(err[0]);
  ::close(err[0]);
  r.status = p.wait().status;
  return r;
}

// The terminal's other end is closed before the program reads: its read fails with EIO,
// which is an error, said on standard error, and not the end of input.
TEST(WholeRecords, InputErrorEndsWithStatusOne) {
  for (const edition_row& e : all_editions()) {
    const std::string& program = e.program;
    work_dir dir;
    int terminal = -1, other_end = -1;
    ASSERT_EQ(::openpty(&terminal, &other_end, nullptr, nullptr, nullptr), 0);
    ::close(other_end);
    const ran r = run_with_input(program, dir.path(), terminal);
    EXPECT_EQ(r.status, 1) << program;
    EXPECT_EQ(r.errors, gbk("无法读取键盘输入（或回答文件），程序结束。\n")) << program;
  }
}

// A pipe left non-blocking by whoever started the program, its input coming only after the
// program first found it empty (the call log notes a read that would wait): the program
// waits for it and files the record.
TEST(WholeRecords, NonBlockingInputIsWaitedFor) {
  work_dir dir;
  const record r = nth_record(10, 1);
  call_log log(dir / "calls");
  auto p = log.start(full.program, dir.path(), {.errors_piped = true, .in_non_blocking = true});
  if (windows_programs) {
    // The call log sees Wine's calls, not the program's: the program is waiting once it
    // sleeps.
    ASSERT_TRUE(eventually([&] { return state_of(p->pid()) == 'S'; }));
  } else {
    ASSERT_TRUE(log.until('R'));
  }
  ASSERT_TRUE(p->type(entry_input(full, {r})));
  p->close_input();
  p->screen_to_end();
  EXPECT_EQ(p->wait().status, 0);
  EXPECT_EQ(p->errors_to_end(), "");
  EXPECT_EQ(slurp(dir / "tarvik.txt"), r.line());
}

}  // namespace
