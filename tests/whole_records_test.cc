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
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "clerks_at_once.h"
#include "editions.h"
#include "harness.h"
#include "launcher.h"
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

const std::string told_busy = "数据文件 tarvik.txt 正被其他程序占用：这条记录只保存在内存中。\n";
const std::string old_line =
    "               1             Old         F        50                          BA       1.000000                          Road       1\n";

// The full edition: the one whose syncs and listing the tests below look at.
const edition_row full = filing_editions().front();

// Entry of the records as one batch, then the menu's exit.
std::string entry_input(const edition_row& e, const std::vector<record>& records,
                        const std::string& after = "") {
  std::string s = "1\n" + std::to_string(records.size()) + "\n";
  for (const record& r : records) s += r.typed();
  return s + e.stop + "\n" + after + "0\n";
}

// The program's calls as the preloaded call log notes them: R a read of standard input that
// waits, r one that finds input there, W an append, S a data sync, D a directory sync.
class call_log {
 public:
  // What the log makes go wrong in the program.
  enum class fault { none, failing_syncs, no_locks };
  explicit call_log(const fs::path& log, fault f = fault::none) : log_(log), fault_(f) {}

  // Starts the program with the log preloaded into it (and only into it).
  std::unique_ptr<child_process> start(const std::string& program, const fs::path& dir,
                                       const child_options& o = {}) {
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string asan_before = asan ? asan : "";
    // The sanitizers' runtime would otherwise insist on coming first.
    ::setenv("ASAN_OPTIONS", (asan_before + ":verify_asan_link_order=0").c_str(), 1);
    ::setenv("LD_PRELOAD", STAFF_CALL_LOG_LIB, 1);
    ::setenv("STAFF_CALL_LOG", log_.c_str(), 1);
    if (fault_ == fault::failing_syncs) ::setenv("STAFF_CALL_LOG_FAIL_SYNC", "1", 1);
    if (fault_ == fault::no_locks) ::setenv("STAFF_CALL_LOG_NO_LOCKS", "1", 1);
    auto p = std::make_unique<child_process>(program, dir, o);
    ::unsetenv("LD_PRELOAD");
    ::unsetenv("STAFF_CALL_LOG");
    ::unsetenv("STAFF_CALL_LOG_FAIL_SYNC");
    ::unsetenv("STAFF_CALL_LOG_NO_LOCKS");
    if (asan) {
      ::setenv("ASAN_OPTIONS", asan_before.c_str(), 1);
    } else {
      ::unsetenv("ASAN_OPTIONS");
    }
    return p;
  }
  std::string calls() const { return slurp(log_); }

 private:
  fs::path log_;
  fault fault_;
};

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
// behind, every record after it is told and held; once there is room again the next run
// appends cleanly, and the full edition lists it.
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
    auto p = log.start(c.ed.program, at,
                       {.in = stream::file, .in_file = dir / "input", .file_size_limit = limit});
    const std::string screen = readable(p->screen_to_end());
    const auto end = p->wait();
    EXPECT_FALSE(end.hung);
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(count(screen, write_failed), refused);
    EXPECT_NE(screen.find(records.back().shown()), std::string::npos) << "the last is not held";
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

// A whole-file write lock on tarvik.txt, held by this test process (another process than the
// program's) until released. Nothing else here may open the file meanwhile: closing any
// descriptor of it would drop the lock.
class file_lock {
 public:
  explicit file_lock(const fs::path& file) : fd_(::open(file.c_str(), O_RDWR)) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    held_ = fd_ >= 0 && ::fcntl(fd_, F_SETLK, &lock) == 0;
  }
  ~file_lock() { release(); }
  bool held() const { return held_; }
  void release() {
    if (fd_ >= 0) ::close(fd_), fd_ = -1;
  }

 private:
  int fd_;
  bool held_ = false;
};

class LockedByAnother : public testing::TestWithParam<edition_row> {};

// Held past the program's wait: the clerk is told, the record is still held (the display
// shows it), and nothing reached the file.
TEST_P(LockedByAnother, ForLongTellsAndKeepsTheRecordInMemory) {
  const edition_row& e = GetParam();
  work_dir dir;
  spill(dir / "tarvik.txt", old_line);
  const record r = nth_record(6, 1);
  spill(dir / "input", gbk(entry_input(e, {r}, "2\n")));
  file_lock lock(dir / "tarvik.txt");
  ASSERT_TRUE(lock.held());
  child_process p(e.program, dir.path(), {.in = stream::file, .in_file = dir / "input"});
  const std::string screen = readable(p.screen_to_end());
  EXPECT_EQ(p.wait().status, 0);
  lock.release();
  EXPECT_EQ(count(screen, told_busy), 1u);
  EXPECT_EQ(count(screen, write_failed), 0u);
  EXPECT_NE(screen.find(r.shown()), std::string::npos) << "the record is not held";
  EXPECT_EQ(slurp(dir / "tarvik.txt"), old_line);
}

// Released well within the wait: the record waits for it and is written.
TEST_P(LockedByAnother, BrieflyDelaysTheRecord) {
  const edition_row& e = GetParam();
  work_dir dir;
  spill(dir / "tarvik.txt", old_line);
  const record r = nth_record(6, 2);
  file_lock lock(dir / "tarvik.txt");
  ASSERT_TRUE(lock.held());
  child_process p(e.program, dir.path());
  // All but the telephone number: the program shows its question once it waits for it.
  const std::string typed = r.typed();
  const std::size_t phone_at = typed.rfind('\n', typed.size() - 2) + 1;
  ASSERT_TRUE(p.type(gbk("1\n1\n" + typed.substr(0, phone_at))));
  ASSERT_TRUE(p.shows(gbk("请输入电话：\n")));
  ASSERT_TRUE(p.type(typed.substr(phone_at)));  // read, and the record waits for the lock
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  lock.release();
  ASSERT_TRUE(p.shows(gbk(e.ask_go_on)));
  ASSERT_TRUE(p.type(e.stop + "\n0\n"));
  p.close_input();
  const std::string screen = readable(p.screen_to_end());
  EXPECT_EQ(p.wait().status, 0);
  EXPECT_EQ(count(screen, told_busy), 0u);
  EXPECT_EQ(slurp(dir / "tarvik.txt"), old_line + r.filed(e.lines));
}

INSTANTIATE_TEST_SUITE_P(WholeRecords, LockedByAnother, testing::ValuesIn(filing_editions()),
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

// ---- Syncs before every wait ----

// Every append is followed by a sync before the program next waits for input and before it
// ends. Returns where it is not, or npos.
std::size_t unsynced_append(const std::string& calls) {
  bool pending = false;
  std::size_t since = 0;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i] == 'W' && !pending) pending = true, since = i;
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
      count(screen,
            "数据文件 tarvik.txt 未能存到磁盘上：上次保存以来的记录可能会在断电或死机后丢失。\n"),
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
    ::close(in), ::close(out);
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
  char buf[4096];
  for (ssize_t n; (n = ::read(err[0], buf, sizeof buf)) > 0;)
    r.errors.append(buf, static_cast<std::size_t>(n));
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
    EXPECT_EQ(r.errors, gbk("读取标准输入失败，程序结束。\n")) << program;
  }
}

// A pipe left non-blocking by whoever started the program, its input coming only after the
// program first finds it empty: the program waits for it and files the record.
TEST(WholeRecords, NonBlockingInputIsWaitedFor) {
  work_dir dir;
  int in[2];
  ASSERT_EQ(::pipe2(in, O_CLOEXEC | O_NONBLOCK), 0);
  const record r = nth_record(10, 1);
  std::thread late([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::string typed = entry_input(full, {r});
    EXPECT_EQ(::write(in[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    ::close(in[1]);
  });
  const ran ended = run_with_input(full.program, dir.path(), in[0]);
  late.join();
  EXPECT_EQ(ended.status, 0);
  EXPECT_EQ(ended.errors, "");
  EXPECT_EQ(slurp(dir / "tarvik.txt"), r.line());
}

}  // namespace
