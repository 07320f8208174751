// The filing owner under every fault, as a database's tests fail the n-th call of its file
// system for every n. Scripted sessions of the dialogue's side of filing (filing_dialogue) over
// the fake data file, in both editions' forms: records filed at once and after waits, a file
// that ends inside a line, retries while the clerk is idle, the end and the question a Windows
// console asks there, a file in use, the screen's buffer nearly full. Each session runs once
// as it goes; then again with its n-th file call failing, for every n and every way a call can
// fail or another program can act on the name just then; then again with its screen failing
// at every byte. After every run, each record typed is in the file tarvik.txt names, once and
// whole, or named on standard error with status 1: never both, never twice, never lost without
// a word, and filing never wrote outside its turn.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "build_options.h"
#include "console.h"
#include "editions.h"
#include "fake_data_file.h"
#include "filing.h"
#include "filing_dialogue.h"
#include "harness.h"
#include "program.h"
#include "typed_record.h"

namespace {

// The waits as clerks get them, but for the end's: a bound of two seconds runs the same
// paths as one of a minute, in fewer tries.
constexpr records::filing::waits explorer_waits{records::filing::usual_waits.lock_ms, 2'000,
                                                records::filing::usual_waits.idle_ms};

// The screen: a memory file that takes so many bytes, then fails as a screen whose reader
// went away fails.
class screen_file {
 public:
  explicit screen_file(std::size_t room)
      : fd_(::memfd_create("screen", MFD_CLOEXEC | MFD_ALLOW_SEALING)) {
    if (room == std::numeric_limits<std::size_t>::max()) return;
    [[maybe_unused]] const int cut = ::ftruncate(fd_, static_cast<off_t>(room));
    ::fcntl(fd_, F_ADD_SEALS, F_SEAL_GROW | F_SEAL_SHRINK);
  }
  ~screen_file() { ::close(fd_); }
  screen_file(const screen_file&) = delete;
  screen_file& operator=(const screen_file&) = delete;
  int fd() const { return fd_; }
  // How much was written.
  std::size_t written() const { return static_cast<std::size_t>(::lseek(fd_, 0, SEEK_CUR)); }

 private:
  int fd_;
};

// Standard error, into memory for as long as one exists.
class errors_kept {
 public:
  errors_kept() : fd_(::memfd_create("errors", MFD_CLOEXEC)), saved_(::dup(2)) { ::dup2(fd_, 2); }
  ~errors_kept() {
    ::dup2(saved_, 2);
    ::close(saved_);
    ::close(fd_);
  }
  errors_kept(const errors_kept&) = delete;
  errors_kept& operator=(const errors_kept&) = delete;
  std::string bytes() const {
    std::string s;
    char buf[4096];
    for (off_t at = 0;;) {
      const ssize_t n = ::pread(fd_, buf, sizeof buf, at);
      if (n <= 0) return s;
      s.append(buf, static_cast<std::size_t>(n));
      at += n;
    }
  }

 private:
  int fd_;
  int saved_;
};

// How the clerk answers the end's question, one answer a question, as a Windows console
// clerk would; none left, nobody answers.
std::deque<char> answers;

std::optional<char> scripted_answer(std::string_view) {
  if (answers.empty()) return std::nullopt;
  const char a = answers.front();
  answers.pop_front();
  return a;
}

record typed_record(int k) { return nth_record(30, k); }

// The dialogue around filing, as the editions' entry drives it: the prompts it shows, the
// records typed, the moments before a wait for the clerk and before a read of what was typed
// ahead, the clock's going on meanwhile.
class clerk {
 public:
  clerk(records::filing_dialogue& said, io::console& con, fake_data_file& file, bool lines)
      : said_(said), con_(con), file_(file), lines_(lines) {}

  void begin() {
    con_.put("how many records?\n");
    said_.begin_entry(con_);
    in_entry_ = true;
  }
  void type(int k) {
    for (int field = 0; field < 8; ++field) con_.put("the next field, please:\n");
    const record r = typed_record(k);
    typed_.push_back(k);
    said_.file(r.filed(lines_), r.number);
  }
  // The console is about to wait for the clerk: what the watcher shows, then the flush.
  void idle() {
    said_.before_waiting();
    con_.flush();
  }
  void reads() { said_.before_reading(); }
  void shows(std::size_t n) { con_.put(std::string(n, '.')); }
  void end_entry() {
    in_entry_ = false;
    said_.end_entry();
  }
  void waits(int ms) { file_.advance(ms); }

  bool in_entry() const { return in_entry_; }
  const std::vector<int>& typed() const { return typed_; }

 private:
  records::filing_dialogue& said_;
  io::console& con_;
  fake_data_file& file_;
  bool lines_;
  bool in_entry_ = false;
  std::vector<int> typed_;
};

struct session {
  std::string name;
  std::string before;                                // the file's bytes before, or
  bool no_file = false;                              // there is none
  std::function<void(fake_data_file&)> others = {};  // what other programs do meanwhile
  std::vector<char> answers = {};                    // to the end's question
  std::function<void(clerk&)> steps = {};
  std::string foreign = {};  // bytes another program appends, which the file may hold
};

struct ran {
  int status = 0;
  std::string errors;
  std::vector<int> typed;
  std::size_t calls = 0;
  std::size_t screen = 0;
  std::optional<std::string> named;
  std::vector<std::string> lost;
  std::string misuse;
};

// A fault to run a session with: none, one at a file call, or a screen that takes so much.
struct fault_plan {
  std::size_t call = 0;
  fake_data_file::fault kind = fake_data_file::fault::fails;
  std::size_t screen_room = std::numeric_limits<std::size_t>::max();
};

// The session as run_dialogue runs a dialogue: the entry's end on every way out, then the
// program's end, which has the last word on the status.
ran run_session(const session& s, bool lines, const fault_plan& plan) {
  fake_data_file file(s.before, !s.no_file);
  if (s.others) s.others(file);
  if (plan.call > 0) file.fault_at(plan.call, plan.kind);
  answers.assign(s.answers.begin(), s.answers.end());
  screen_file screen(plan.screen_room);
  ran r;
  {
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    io::console con(in, screen.fd());
    records::filing filer(
        lines ? records::filing::layout::lines : records::filing::layout::run_together, file, file,
        explorer_waits);
    records::filing_dialogue said(filer, scripted_answer);
    clerk c(said, con, file, lines);
    try {
      s.steps(c);
      con.flush();
    } catch (const io::output_failed&) {
      r.status = 1;
    } catch (const io::dialogue_ended& ended) {
      r.status = ended.status;
      try {
        con.flush();
      } catch (const io::output_failed&) {
        r.status = 1;
      }
    }
    if (c.in_entry()) {
      try {
        said.end_entry();
      } catch (const io::output_failed&) {
      }
    }
    {
      const errors_kept errors;
      if (said.end() != 0) r.status = 1;
      r.errors = errors.bytes();
    }
    r.typed = c.typed();
    ::close(in);
  }
  r.calls = file.calls();
  r.screen = screen.written();
  r.named = file.named_bytes();
  r.lost = file.lost();
  r.misuse = file.misuse();
  return r;
}

// The staff numbers standard error names as never filed.
std::set<int> named_unfiled(const std::string& errors) {
  std::set<int> numbers;
  const std::string told = gbk(told_unfiled);
  const std::size_t at = errors.find(told);
  if (at == std::string::npos) return numbers;
  std::size_t i = at + told.size();
  while (i < errors.size() && errors[i] != '\n') {
    while (i < errors.size() && errors[i] == ' ') ++i;
    std::size_t end = i;
    while (end < errors.size() && errors[end] >= '0' && errors[end] <= '9') ++end;
    if (end == i) break;
    numbers.insert(std::stoi(errors.substr(i, end - i)));
    i = end;
  }
  return numbers;
}

// How often each record is in a file, which must be the bytes before (or nothing, for a file
// made new), then whole records, a line end before one where the bytes before it end inside
// a line, and another program's bytes; nothing else.
testing::AssertionResult count_records(const std::string& file, const session& s, bool lines,
                                       const std::vector<int>& typed, std::vector<int>& counts) {
  std::size_t at = file.starts_with(s.before) ? s.before.size() : 0;
  bool foreign_seen = false;
  while (at < file.size()) {
    if (!foreign_seen && !s.foreign.empty() && file.compare(at, s.foreign.size(), s.foreign) == 0) {
      at += s.foreign.size();
      foreign_seen = true;
      continue;
    }
    const bool after_a_break = lines && at > 0 && file[at - 1] != '\n' && file[at] == '\n';
    bool found = false;
    for (std::size_t k = 0; k < typed.size() && !found; ++k) {
      const std::string bytes = typed_record(typed[k]).filed(lines);
      for (const std::size_t skip : {std::size_t{0}, std::size_t{after_a_break ? 1U : 0U}}) {
        if (file.compare(at + skip, bytes.size(), bytes) == 0) {
          ++counts[k];
          at += skip + bytes.size();
          found = true;
          break;
        }
      }
    }
    if (!found)
      return testing::AssertionFailure()
             << "no whole record at byte " << at << " of " << readable(file);
  }
  return testing::AssertionSuccess();
}

// A file that lost the name (removed, or renamed away) took the records filed into it before
// with it: those need not be in the file the name leads to now, and may be there too, where
// filing could not tell whether they went in before or after the name moved.
testing::AssertionResult each_once_or_named(const session& s, bool lines, const ran& r) {
  if (!r.misuse.empty()) return testing::AssertionFailure() << "filing did " << r.misuse;
  std::vector<int> counts(r.typed.size(), 0), taken_away(r.typed.size(), 0);
  if (r.named) {
    testing::AssertionResult named = count_records(*r.named, s, lines, r.typed, counts);
    if (!named) return named << " (the file tarvik.txt names)";
  }
  for (const std::string& lost : r.lost) {
    testing::AssertionResult in_lost = count_records(lost, s, lines, r.typed, taken_away);
    if (!in_lost) return in_lost << " (a file that lost the name)";
  }
  const std::set<int> unfiled = named_unfiled(r.errors);
  for (std::size_t k = 0; k < r.typed.size(); ++k) {
    const int number = typed_record(r.typed[k]).number;
    const bool named = unfiled.contains(number);
    if (counts[k] > 1)
      return testing::AssertionFailure() << number << " is in the file " << counts[k] << " times";
    if (counts[k] == 1 && named)
      return testing::AssertionFailure() << number << " is in the file and named as lost too";
    if (counts[k] == 0 && taken_away[k] == 0 && !named)
      return testing::AssertionFailure()
             << number << " is neither in the file nor named: " << readable(r.errors);
    if (named && r.status != 1)
      return testing::AssertionFailure() << number << " is named, the status " << r.status;
  }
  return testing::AssertionSuccess();
}

// ---- The sessions ----

const std::string old_line = nth_record(31, 0).line();

std::vector<session> sessions() {
  constexpr std::int64_t never = std::int64_t{1} << 40;
  return {
      {"AtOnce",
       old_line,
       false,
       {},
       {},
       [](clerk& c) {
         c.begin();
         for (int k = 0; k < 4; ++k) {
           c.type(k);
           c.reads();
         }
         c.end_entry();
         c.idle();
       }},
      {"IntoANewFile",
       "",
       true,
       {},
       {},
       [](clerk& c) {
         c.begin();
         c.type(0);
         c.idle();
         c.type(1);
         c.end_entry();
       }},
      {"AfterAWaitForTheLock",
       old_line,
       false,
       [](fake_data_file& f) { f.locked_by_another_until(1'000); },
       {},
       [](clerk& c) {
         c.begin();
         c.type(0);  // waits for the lock, and gets it
         c.type(1);
         c.end_entry();
       }},
      {"WaitingWhileTheClerkIsIdle",
       old_line,
       false,
       [](fake_data_file& f) { f.locked_by_another_until(4'200); },
       {},
       [](clerk& c) {
         c.begin();
         c.type(0);  // past the lock's wait: it waits in memory
         c.type(1);  // behind it
         for (int k = 0; k < 4; ++k) {
           c.idle();
           c.waits(records::filing::usual_waits.idle_ms);
         }
         c.type(2);
         c.end_entry();
       }},
      {"ABrokenLine",
       old_line + "    1310099        P31R",
       false,
       {},
       {},
       [](clerk& c) {
         c.begin();
         c.type(0);
         c.idle();
         c.type(1);
         c.end_entry();
       }},
      {"ALineBrokenByAnotherProgram",
       old_line,
       false,
       [](fake_data_file& f) { f.appended_by_another_at(1, "    1310098  P3"); },
       {},
       [](clerk& c) {
         c.begin();
         c.type(0);
         c.idle();
         c.waits(5);
         c.type(1);
         c.end_entry();
       },
       "    1310098  P3"},
      {"KeptAfterTheEntry",
       old_line,
       false,
       [](fake_data_file& f) { f.locked_by_another_until(5'000); },
       {},
       [](clerk& c) {
         c.begin();
         c.type(0);
         c.end_entry();
         c.idle();
         c.waits(3'000);
         c.idle();
         c.begin();
         c.type(1);
         c.end_entry();
       }},
      {"FiledAtTheEnd",
       old_line,
       false,
       [](fake_data_file& f) { f.locked_by_another_until(4'000); },
       {},
       [](clerk& c) {
         c.begin();
         c.type(0);
         c.type(1);
         c.end_entry();
       }},
      {"TheEndAsksTwice",
       old_line,
       false,
       [](fake_data_file& f) { f.locked_by_another_until(7'500); },
       {'x', '1', '1'},
       [](clerk& c) {
         c.begin();
         c.type(0);
         c.end_entry();
       }},
      {"TheEndGivenUp",
       old_line,
       false,
       [never](fake_data_file& f) { f.locked_by_another_until(never); },
       {'2'},
       [](clerk& c) {
         c.begin();
         c.type(0);
         c.type(1);
         c.end_entry();
       }},
      {"TheEndInterrupted",
       old_line,
       false,
       [never](fake_data_file& f) {
         f.locked_by_another_until(never);
         f.interrupt_at(3'500);
       },
       {},
       [](clerk& c) {
         c.begin();
         c.type(0);
         c.end_entry();
       }},
      {"InUse",
       old_line,
       false,
       [](fake_data_file& f) { f.shared_by_another_until(1'200); },
       {},
       [](clerk& c) {
         c.begin();
         c.type(0);
         c.idle();
         c.waits(1'500);
         c.idle();
         c.type(1);
         c.end_entry();
       }},
      {"AFullScreenBuffer",
       old_line + "    1310097",
       false,
       [](fake_data_file& f) { f.locked_by_another_until(4'000); },
       {},
       [](clerk& c) {
         c.begin();
         c.type(0);  // waits
         c.end_entry();
         c.idle();
         // A listing that leaves room for the next entry's questions and part of what the
         // clerk is told after them.
         c.shows(build_options::console_screen_buffer > 300
                     ? build_options::console_screen_buffer - 265
                     : 0);
         c.waits(1'500);
         c.begin();
         c.type(1);  // files the one that waited, after the broken line, then itself
         c.end_entry();
       }},
  };
}

struct explorer_case {
  std::string name;
  session s;
  bool lines;
};

void PrintTo(const explorer_case& c, std::ostream* os) { *os << c.name; }

std::vector<explorer_case> explorer_cases() {
  std::vector<explorer_case> cases;
  for (const session& s : sessions()) {
    cases.push_back({"FullEdition" + s.name, s, true});
    cases.push_back({"SecondEdition" + s.name, s, false});
  }
  return cases;
}

const char* fault_name(fake_data_file::fault f) {
  switch (f) {
    case fake_data_file::fault::fails: return "fails";
    case fake_data_file::fault::fails_otherwise: return "fails the other way";
    case fake_data_file::fault::replaced: return "follows a save by rename";
    case fake_data_file::fault::removed: return "follows a removal";
  }
  return "";
}

class FilingFaults : public testing::TestWithParam<explorer_case> {};

TEST_P(FilingFaults, EveryRecordIsFiledOnceOrNamed) {
  const explorer_case& c = GetParam();
  const ran as_it_goes = run_session(c.s, c.lines, {});
  ASSERT_TRUE(each_once_or_named(c.s, c.lines, as_it_goes)) << "without a fault";
  ASSERT_FALSE(as_it_goes.typed.empty());
  std::size_t runs = 1;
  for (std::size_t n = 1; n <= as_it_goes.calls; ++n) {
    for (const fake_data_file::fault f : fake_data_file::faults) {
      const ran r = run_session(c.s, c.lines, {.call = n, .kind = f});
      ++runs;
      ASSERT_TRUE(each_once_or_named(c.s, c.lines, r))
          << "file call " << n << " of " << as_it_goes.calls << " " << fault_name(f) << "\n"
          << readable(r.named.value_or("(none)")) << "\nstandard error: " << readable(r.errors);
    }
  }
  // The screen failing at every byte where it may fall inside a step's message: all of the
  // last 16 KiB, and every 64th byte before.
  const std::size_t shown = as_it_goes.screen;
  for (std::size_t room = 0; room < shown; ++room) {
    if (room + 16384 < shown && room % 64 != 0) continue;
    const ran r = run_session(c.s, c.lines, {.screen_room = room});
    ++runs;
    ASSERT_TRUE(each_once_or_named(c.s, c.lines, r))
        << "the screen failing after " << room << " of " << shown << " bytes";
    ASSERT_EQ(r.status, 1) << "the screen failed after " << room << " bytes unnoticed";
  }
  RecordProperty("runs", std::to_string(runs));
  std::printf("%s: %zu file calls, %zu bytes shown, %zu runs\n", c.name.c_str(), as_it_goes.calls,
              shown, runs);
}

INSTANTIATE_TEST_SUITE_P(Explorer, FilingFaults, testing::ValuesIn(explorer_cases()),
                         [](const auto& p) { return p.param.name; });

}  // namespace
