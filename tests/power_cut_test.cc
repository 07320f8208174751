// A power cut: the disk then holds what was synced of tarvik.txt, and of what was appended
// after the last sync any part, in order: some of the appends whole, the next one cut short,
// or grown to its length with NUL bytes in place of the bytes that never reached the disk.
// A session is driven one answer at a time, with every write and sync of the data file and
// every write to the screen logged in order; from the log, every file a cut at any moment
// could leave is built. A record whose next question the clerk has seen must be whole in
// every one of them, and a next run on each must file its record so that it reads back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "call_log.h"
#include "child_process.h"
#include "editions.h"
#include "harness.h"
#include "typed_record.h"

namespace fs = std::filesystem;

namespace {

// The data file as a cut could find it at one moment: what was synced last, the appends
// made since, and how many records the clerk had seen the next question of by then.
struct moment {
  std::string synced;
  std::vector<std::string> later;
  std::size_t asked_past = 0;
};

// A file a cut can leave, and how it came about, for the message when it fails.
struct cut_file {
  std::string bytes;
  std::string how;
  bool ends_a_line;  // the cut fell between appends, or before any
};

// Every file a cut at that moment can leave. With every_length false, the last append only
// at a few lengths: none, one byte, the first column, half, all but the line end.
std::vector<cut_file> files_after(const moment& m, bool every_length) {
  std::vector<cut_file> files;
  std::string base = m.synced;
  for (std::size_t j = 0;; ++j) {
    files.push_back({base, std::to_string(j) + " appends after the sync", true});
    if (j == m.later.size()) break;
    const std::string& next = m.later[j];
    std::set<std::size_t> lengths;
    if (every_length) {
      for (std::size_t k = 0; k < next.size(); ++k) lengths.insert(k);
    } else {
      lengths = {0, 1, 16, next.size() / 2, next.size() - 1};
    }
    for (const std::size_t k : lengths) {
      if (k >= next.size()) continue;
      const std::string part = base + next.substr(0, k);
      const std::string at = " of append " + std::to_string(j + 1) + " after the sync";
      if (k > 0) files.push_back({part, std::to_string(k) + " bytes" + at, false});
      files.push_back({part + std::string(next.size() - k, '\0'),
                       std::to_string(k) + " bytes then NUL bytes" + at, false});
    }
    base += next;
  }
  return files;
}

// The session: two batches of two records, then one of one, each answer typed once its
// question shows, over a data file of an earlier run.
struct session {
  std::string before;
  std::vector<record> records;
  std::vector<logged> log;
};

session clerk_session(const edition_row& e, const fs::path& dir) {
  session s;
  const record old = nth_record(40, 0);
  s.before = old.filed(e.lines);
  spill(dir / "tarvik.txt", s.before);
  call_log log(dir / "calls", call_log::fault::none,
               {{"STAFF_CALL_LOG_WRITES", (dir / "writes").string()}});
  auto p = log.start(e.program, dir);
  auto answer = [&](const std::string& text, const std::string& next) {
    const bool ok = p->type(text + "\n") && p->shows(gbk(next));
    if (!ok) ADD_FAILURE() << "after " << text << ": " << readable(p->screen_to_end());
    return ok;
  };
  const std::string prompts[] = {v3::ask_name, v3::ask_sex,     v3::ask_age,  v3::ask_education,
                                 v3::ask_wage, v3::ask_address, v3::ask_phone};
  auto enter = [&](const record& r, const std::string& after) {
    s.records.push_back(r);
    const std::string all = r.typed();
    std::string_view typed = all;
    for (std::size_t field = 0; field < 8; ++field) {
      const std::size_t eol = typed.find('\n');
      if (!answer(std::string(typed.substr(0, eol)), field < 7 ? prompts[field] : after))
        return false;
      typed.remove_prefix(eol + 1);
    }
    return true;
  };
  bool ok = answer("1", v3::ask_batch) && answer("2", v3::ask_number) &&
            enter(nth_record(40, 1), v3::ask_number) && enter(nth_record(40, 2), e.ask_go_on) &&
            answer("e", v3::ask_number) && enter(nth_record(40, 3), v3::ask_number) &&
            enter(nth_record(40, 4), e.ask_go_on) && answer(e.stop, e.menu) &&
            answer("1", v3::ask_batch) && answer("1", v3::ask_number) &&
            enter(nth_record(40, 5), e.ask_go_on) && answer(e.stop, e.menu);
  EXPECT_TRUE(ok) << "the session did not go as typed";
  p->type("0\n");
  p->close_input();
  p->screen_to_end();
  EXPECT_EQ(p->wait().status, 0);
  s.log = parse_writes(slurp(dir / "writes"));
  return s;
}

// Every moment between two logged calls, from the session's start to its end.
std::vector<moment> moments_of(const edition_row& e, const session& s) {
  std::vector<moment> moments;
  moment now{s.before, {}, 0};
  std::size_t written = 0;
  // What the clerk has seen so far, however many writes of the screen it took, and how many
  // of the questions after a record's last answer it held then.
  std::string screen;
  std::size_t questions = 0;
  const auto questions_in = [&](const std::string& seen) {
    std::size_t n = 0;
    for (const std::string& q : {gbk(v3::ask_number), gbk(e.ask_go_on)})
      for (auto at = seen.find(q); at != std::string::npos; at = seen.find(q, at + 1)) ++n;
    return n;
  };
  moments.push_back(now);
  for (const logged& entry : s.log) {
    switch (entry.what) {
      case 'W':
        EXPECT_LT(written, s.records.size()) << "more appends than records";
        if (written < s.records.size()) {
          EXPECT_EQ(entry.bytes, s.records[written].filed(e.lines)) << "not one record a write";
        }
        ++written;
        now.later.push_back(entry.bytes);
        break;
      case 'S':
        for (const std::string& append : now.later) now.synced += append;
        now.later.clear();
        break;
      case 'O':
        // The question after a record's last answer, shown whole: from here the clerk takes
        // the record as filed.
        screen += entry.bytes;
        if (const std::size_t shown = questions_in(screen); shown > questions) {
          questions = shown;
          now.asked_past = written;
        }
        break;
      default: ADD_FAILURE() << "the file was cut back in a session with room to spare";
    }
    moments.push_back(now);
  }
  EXPECT_EQ(written, s.records.size());
  EXPECT_EQ(now.asked_past, s.records.size());
  EXPECT_TRUE(now.later.empty()) << "appends left unsynced at the end";
  return moments;
}

std::string filed(const edition_row& e, const std::vector<record>& records, std::size_t n) {
  std::string bytes;
  for (std::size_t i = 0; i < n; ++i) bytes += records[i].filed(e.lines);
  return bytes;
}

// A record's row in staff_export's CSV.
std::string csv_row(const record& r) {
  return std::to_string(r.number) + "," + r.name + ",M,30,BA,2.500000," + r.address + "," +
         std::to_string(r.phone) + "\r\n";
}
const std::string csv_header = "职工号,姓名,性别,年龄,学历,工资,地址,号码\r\n";

class PowerCut : public testing::TestWithParam<edition_row> {
 protected:
  void SetUp() override {
    if (windows_programs)
      GTEST_SKIP() << "the call log sees a POSIX program's own calls; under Wine they are Wine's";
  }
  work_dir dir_;
};

TEST_P(PowerCut, EveryRecordAskedPastIsWholeInEveryFileACutLeaves) {
  const edition_row& e = GetParam();
  const session s = clerk_session(e, dir_.path());
  std::size_t files = 0;
  for (const moment& m : moments_of(e, s)) {
    const std::string kept = s.before + filed(e, s.records, m.asked_past);
    for (const cut_file& f : files_after(m, true)) {
      ++files;
      ASSERT_TRUE(f.bytes.starts_with(kept))
          << "a cut after " << m.asked_past << " records were asked past, at " << f.how
          << ", leaves a file without them:\n"
          << readable(f.bytes);
    }
  }
  // Each append at least once at each of its lengths.
  EXPECT_GE(files, filed(e, s.records, s.records.size()).size()) << "the cuts were not built";
}

INSTANTIATE_TEST_SUITE_P(PowerCut, PowerCut, testing::ValuesIn(filing_editions()),
                         [](const auto& p) { return p.param.name; });

// A next run of the full edition on a file a cut left: one record entered, then the export.
struct next_run {
  std::string file;  // tarvik.txt after it
  std::string csv;
  int export_status;
};

next_run run_after(const std::string& file, const record& r) {
  const run_result entry = run(STAFF_V3, "1\n1\n" + r.typed() + "o\n0\n", {.file_before = file});
  EXPECT_FALSE(entry.hung);
  EXPECT_EQ(entry.status, 0);
  const std::string after = entry.file.value_or("");
  const run_result exported = run(STAFF_EXPORT, "", {.file_before = after});
  EXPECT_FALSE(exported.hung);
  return {after, exported.screen, exported.status};
}

// The file ends where an append ended: the next record is a line of its own, and the export
// reads back every record in the file and the new one.
TEST(PowerCut, NextRunFilesItsRecordAfterAWholeAppend) {
  if (windows_programs) GTEST_SKIP() << "the call log sees a POSIX program's own calls";
  const edition_row full = filing_editions().front();
  work_dir dir;
  const session s = clerk_session(full, dir.path());
  const record next = nth_record(41, 1);
  std::set<std::string> tried;
  for (const moment& m : moments_of(full, s)) {
    for (const cut_file& f : files_after(m, false)) {
      if (!f.ends_a_line || !tried.insert(f.bytes).second) continue;
      SCOPED_TRACE(f.how);
      const next_run n = run_after(f.bytes, next);
      EXPECT_EQ(n.file, f.bytes + next.line());
      std::string csv = csv_header + csv_row(nth_record(40, 0));
      for (std::size_t i = 0; i < s.records.size(); ++i) {
        if (!f.bytes.starts_with(s.before + filed(full, s.records, i + 1))) break;
        csv += csv_row(s.records[i]);
      }
      EXPECT_TRUE(same_bytes(n.csv, csv + csv_row(next)));
      EXPECT_EQ(n.export_status, 0);
    }
  }
  EXPECT_EQ(tried.size(), s.records.size() + 1) << "not every whole append was cut after";
}

// The file ends inside an append, cut short or in NUL bytes: the next record must still be a
// line of its own, never glued onto the fragment, so that the export reads it and every record
// asked past back.
TEST(PowerCut, NextRunFilesItsRecordAfterAFragment) {
  if (windows_programs) GTEST_SKIP() << "the call log sees a POSIX program's own calls";
  const edition_row full = filing_editions().front();
  work_dir dir;
  const session s = clerk_session(full, dir.path());
  const record next = nth_record(41, 2);
  std::set<std::string> tried;
  for (const moment& m : moments_of(full, s)) {
    for (const cut_file& f : files_after(m, false)) {
      if (f.ends_a_line || !tried.insert(f.bytes).second) continue;
      SCOPED_TRACE(f.how);
      const next_run n = run_after(f.bytes, next);
      EXPECT_EQ(n.file, f.bytes + "\n" + next.line()) << "the fragment was not left as it was";
      std::string rows = csv_row(nth_record(40, 0));
      for (std::size_t i = 0; i < m.asked_past; ++i) rows += csv_row(s.records[i]);
      EXPECT_TRUE(n.csv.starts_with(csv_header + rows)) << readable(n.csv);
      EXPECT_TRUE(n.csv.ends_with(csv_row(next))) << readable(n.csv);
    }
  }
  EXPECT_GT(tried.size(), s.records.size() * 5);
}

}  // namespace
