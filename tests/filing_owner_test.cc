// The filing owner in process, its waits set short through its interface: records that meet
// another program's lock wait in memory, in order, and are filed once the program is idle
// and the lock is gone; the end waits its wait, then names what never reached the file. No
// turn is left holding the signals, and no handler is left in place once nothing waits.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "console.h"
#include "data_file.h"
#include "file_lock.h"
#include "filing.h"
#include "filing_dialogue.h"
#include "harness.h"

namespace {

namespace fs = std::filesystem;

constexpr filing::waits short_waits{5, 5, 5};

// The test process in a fresh directory for the test's life: the data file is tarvik.txt
// in the current one.
class in_fresh_directory {
 public:
  in_fresh_directory() : before_(fs::current_path()) { fs::current_path(dir_.path()); }
  ~in_fresh_directory() { fs::current_path(before_); }
  in_fresh_directory(const in_fresh_directory&) = delete;
  in_fresh_directory& operator=(const in_fresh_directory&) = delete;

 private:
  work_dir dir_{"staff-filing"};
  fs::path before_;
};

// A memory file's bytes.
std::string bytes_of(int fd) {
  std::string s;
  char buf[4096];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, buf, sizeof buf, at);
    if (n <= 0) return s;
    s.append(buf, static_cast<std::size_t>(n));
    at += n;
  }
}

std::size_t count(const std::string& haystack, const std::string& needle) {
  std::size_t n = 0;
  for (auto at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1))
    ++n;
  return n;
}

// The signals the process holds back, and whether SIGINT has a handler.
struct signal_state {
  sigset_t mask;
  bool int_handled;
};

signal_state signals_now() {
  signal_state s{};
  ::pthread_sigmask(SIG_SETMASK, nullptr, &s.mask);
  struct sigaction act {};
  ::sigaction(SIGINT, nullptr, &act);
  s.int_handled = act.sa_handler != SIG_DFL;
  return s;
}

testing::AssertionResult same_signals(const signal_state& a, const signal_state& b) {
  for (int sig = 1; sig < 32; ++sig) {
    if (sigismember(&a.mask, sig) != sigismember(&b.mask, sig))
      return testing::AssertionFailure() << "signal " << sig << " is held differently";
  }
  if (a.int_handled != b.int_handled)
    return testing::AssertionFailure() << "SIGINT's handler was left changed";
  return testing::AssertionSuccess();
}

const std::string busy = gbk("正被其他程序占用");
const std::string all_filed = gbk("等待中的记录已全部写入数据文件 tarvik.txt。\n");

TEST(FilingOwner, RecordsThatMeetALockWaitAndAreFiledInOrderWhenIdle) {
  const in_fresh_directory here;
  spill("tarvik.txt", "old\n");
  const int in = ::memfd_create("in", 0);
  const int out = ::memfd_create("out", 0);
  const signal_state before = signals_now();
  {
    console con(in, out);
    system_data_file file;
    filing filer(filing::layout::lines, file, system_clock(), short_waits);
    filing_dialogue said(filer);
    file_lock lock("tarvik.txt");
    ASSERT_TRUE(lock.held());
    said.begin_entry(con);
    said.file("a\n", 1);
    said.file("b\n", 2);
    con.flush();
    EXPECT_EQ(count(bytes_of(out), busy), 1u) << "told once for the wait, not for each record";
    EXPECT_EQ(slurp("tarvik.txt"), "old\n");
    lock.release();
    said.before_waiting();
    con.flush();
    EXPECT_EQ(slurp("tarvik.txt"), "old\na\nb\n");
    EXPECT_EQ(count(bytes_of(out), all_filed), 1u);
    said.file("c\n", 3);
    said.end_entry();
    EXPECT_EQ(slurp("tarvik.txt"), "old\na\nb\nc\n");
    EXPECT_EQ(said.end(), 0);
    EXPECT_TRUE(same_signals(signals_now(), before));
  }
  ::close(in);
  ::close(out);
}

TEST(FilingOwner, TheEndWaitsItsWaitThenNamesWhatNeverReachedTheFile) {
  const in_fresh_directory here;
  spill("tarvik.txt", "old\n");
  const int in = ::memfd_create("in", 0);
  const int out = ::memfd_create("out", 0);
  const int errors = ::memfd_create("errors", 0);
  const int stderr_before = ::dup(2);
  int status = -1;
  {
    console con(in, out);
    system_data_file file;
    filing filer(filing::layout::lines, file, system_clock(), short_waits);
    filing_dialogue said(filer);
    file_lock lock("tarvik.txt");
    ASSERT_TRUE(lock.held());
    said.begin_entry(con);
    said.file("a\n", 7);
    said.end_entry();
    ::dup2(errors, 2);
    status = said.end();
    ::dup2(stderr_before, 2);
  }
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(bytes_of(errors).ends_with(gbk("已随程序结束丢失：") + " 7\n"))
      << readable(bytes_of(errors));
  EXPECT_EQ(slurp("tarvik.txt"), "old\n");
  for (const int fd : {in, out, errors, stderr_before}) ::close(fd);
}

}  // namespace
