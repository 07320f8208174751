// The filing owner in process, its waits set short through its interface: records that meet
// another program's lock wait in memory, in order, and are filed once the program is idle
// and the lock is gone; the end waits its wait, then names what never reached the file. No
// turn is left holding the signals, and no handler is left in place once nothing waits. Over
// the scripted data file (fake_data_file.h), whose clock moves only when filing pauses: the
// end's wait as long as it is, the question a Windows console asks when it has passed, and an
// interrupt that cuts it short; and what the clerk is told of a wait, in order, once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "console.h"
#include "data_file.h"
#include "editions.h"
#include "fake_data_file.h"
#include "file_lock.h"
#include "filing.h"
#include "filing_dialogue.h"
#include "harness.h"

namespace {

namespace fs = std::filesystem;

constexpr records::filing::waits short_waits{5, 5, 5};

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

const std::string busy = gbk("正被另一个程序占用");
const std::string all_filed = gbk("等待中的记录已全部写入数据文件 tarvik.txt。\n");

TEST(FilingOwner, RecordsThatMeetALockWaitAndAreFiledInOrderWhenIdle) {
  const in_fresh_directory here;
  spill("tarvik.txt", "old\n");
  const int in = ::memfd_create("in", 0);
  const int out = ::memfd_create("out", 0);
  const signal_state before = signals_now();
  {
    io::console con(in, out);
    records::system_data_file file;
    records::filing filer(records::filing::layout::lines, file, records::system_clock(),
                          short_waits);
    records::filing_dialogue said(filer);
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
    io::console con(in, out);
    records::system_data_file file;
    records::filing filer(records::filing::layout::lines, file, records::system_clock(),
                          short_waits);
    records::filing_dialogue said(filer);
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
  EXPECT_TRUE(bytes_of(errors).ends_with(gbk("请以后重新录入：") + " 7\n"))
      << readable(bytes_of(errors));
  EXPECT_EQ(slurp("tarvik.txt"), "old\n");
  for (const int fd : {in, out, errors, stderr_before}) ::close(fd);
}

// ---- Over the scripted data file ----

// Standard error into memory while the end speaks.
class errors_into_memory {
 public:
  errors_into_memory() : fd_(::memfd_create("errors", 0)), saved_(::dup(2)) { ::dup2(fd_, 2); }
  ~errors_into_memory() {
    ::dup2(saved_, 2);
    ::close(saved_);
    ::close(fd_);
  }
  errors_into_memory(const errors_into_memory&) = delete;
  errors_into_memory& operator=(const errors_into_memory&) = delete;
  std::string bytes() const { return bytes_of(fd_); }

 private:
  int fd_;
  int saved_;
};

// The questions the end asked, and the answers given, one a question.
std::deque<char> answers_left;
int questions_asked = 0;
std::optional<char> answer(std::string_view) {
  ++questions_asked;
  if (answers_left.empty()) return std::nullopt;
  const char a = answers_left.front();
  answers_left.pop_front();
  return a;
}

constexpr records::filing::waits clerks_waits = records::filing::usual_waits;

// One record typed while another program holds the file until `until`, then the end, the
// clerk answering as given: what the end says, its status, the file, the clock.
struct end_seen {
  std::string errors;
  int status;
  std::string file;
  std::int64_t ended_at;
};

end_seen end_after_a_record(std::int64_t until, std::deque<char> answers,
                            std::int64_t interrupt = -1) {
  fake_data_file f("old\n");
  f.locked_by_another_until(until);
  if (interrupt >= 0) f.interrupt_at(interrupt);
  answers_left = std::move(answers);
  questions_asked = 0;
  const int in = ::memfd_create("in", 0);
  const int out = ::memfd_create("out", 0);
  end_seen seen{};
  {
    io::console con(in, out);
    records::filing filer(records::filing::layout::lines, f, f, clerks_waits);
    records::filing_dialogue said(filer, answer);
    said.begin_entry(con);
    said.file("a\n", 7);
    said.end_entry();
    const errors_into_memory errors;
    seen.status = said.end();
    seen.errors = readable(errors.bytes());
  }
  seen.file = f.named_bytes().value_or("");
  seen.ended_at = f.now_ms();
  ::close(in);
  ::close(out);
  return seen;
}

// The record waited the lock's three seconds; the end then waits a minute at a time. Let go
// within the first, the record is filed, and nobody is asked.
TEST(FilingOwnerEnd, WaitsItsMinuteAndFilesWhatTheFileTakesMeanwhile) {
  const end_seen e = end_after_a_record(40'000, {});
  EXPECT_EQ(e.status, 0);
  EXPECT_EQ(e.errors, told_waits_at_end_busy + told_waiting_filed);
  EXPECT_EQ(e.file, "old\na\n");
  EXPECT_EQ(questions_asked, 0);
  EXPECT_GE(e.ended_at, 40'000);
  EXPECT_LT(e.ended_at, 40'100);
}

// Past the minute with the record still waiting, the clerk is asked whether to wait on
// (nothing answers through a pipe, or on a POSIX terminal: the wait ends there): any answer
// but 1 or 2 asks again, 1 waits another minute, 2 gives up and the record is named.
TEST(FilingOwnerEnd, PastItsMinuteAsksAndWaitsAnotherOnlyWhenTold) {
  // Let go in the second minute of the end's wait, or never.
  constexpr std::int64_t second_minute = 3'000 + 60'000 + 20'000, never = 1'000'000'000;
  struct asked {
    const char* name;
    std::int64_t until;
    std::deque<char> answers;
    int questions;
    bool filed;
  };
  const asked cases[] = {
      {"nobody answers", second_minute, {}, 1, false},
      {"given up", second_minute, {'2'}, 1, false},
      {"asked again, then another minute", second_minute, {'x', '1'}, 2, true},
      {"another minute, then given up", never, {'1', '2'}, 2, false},
  };
  for (const asked& c : cases) {
    SCOPED_TRACE(c.name);
    const end_seen e = end_after_a_record(c.until, c.answers);
    EXPECT_EQ(questions_asked, c.questions);
    EXPECT_EQ(e.status, c.filed ? 0 : 1);
    EXPECT_EQ(e.errors,
              told_waits_at_end_busy + (c.filed ? told_waiting_filed : told_unfiled + " 7\n"));
    EXPECT_EQ(e.file, c.filed ? "old\na\n" : "old\n");
  }
}

// The clerk's interrupt ends the wait at once: the record is named, nobody is asked.
TEST(FilingOwnerEnd, AnInterruptCutsItShort) {
  const end_seen e = end_after_a_record(1'000'000, {'1'}, 10'000);
  EXPECT_EQ(e.status, 1);
  EXPECT_EQ(questions_asked, 0);
  EXPECT_EQ(e.errors, told_waits_at_end_busy + told_unfiled + " 7\n");
  EXPECT_LT(e.ended_at, 10'100);
}

// What the clerk sees of a wait: told once, whatever the number of records behind it, and
// again only for a new cause; once the file takes them, told that they are all filed, after
// the line the file broke off in was left as it was.
TEST(FilingOwner, AWaitIsToldOnceAndItsEndOnce) {
  fake_data_file f("old\npart");
  f.locked_by_another_until(5'000);
  const int in = ::memfd_create("in", 0);
  const int out = ::memfd_create("out", 0);
  {
    io::console con(in, out);
    records::filing filer(records::filing::layout::lines, f, f, clerks_waits);
    records::filing_dialogue said(filer);
    said.begin_entry(con);
    said.file("a\n", 1);
    said.file("b\n", 2);
    said.before_waiting();
    EXPECT_EQ(said.wait_bound_ms(), clerks_waits.idle_ms) << "no bound while records wait";
    f.advance(2'500);
    said.before_waiting();
    said.file("c\n", 3);
    EXPECT_EQ(said.wait_bound_ms(), -1);
    said.end_entry();
    con.flush();
    EXPECT_EQ(said.end(), 0);
  }
  EXPECT_EQ(f.named_bytes(), "old\npart\na\nb\nc\n");
  const std::string busy_told =
      "数据文件 tarvik.txt 正被另一个程序占用：这条记录先留在内存中，等那个程序用完后自动写入，您可以继续工作。\n";
  const std::string started =
      "数据文件 tarvik.txt 的最后一行不完整（例如上次停电）：新记录另起一行保存，那一行保持原样。\n";
  EXPECT_EQ(readable(bytes_of(out)), busy_told + started + told_waiting_filed);
  ::close(in);
  ::close(out);
}

}  // namespace
