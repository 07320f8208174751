// staff_export -o putting its file in place of another as safely as install does: the file it
// replaces keeps its mode and is kept under a marked name, only a regular file is replaced,
// a signal at any moment leaves no temporary file and the file as it was, and another user
// who swaps the names in a folder everybody may write to never gets a byte written through a
// link of theirs.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "eventually.h"
#include "harness.h"
#include "launcher.h"
#include "record_lines.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t nobody = 65534;

// The register of n records, each line as staff_v3 writes it.
std::string register_of(int n) {
  std::string file;
  file.reserve(static_cast<std::size_t>(n) * 143);
  const std::string name = gbk("职工"), sex = gbk("男"), education = gbk("本科"), road = gbk("路");
  for (int k = 1; k <= n; ++k) {
    const std::string number = std::to_string(k);
    file += record_line(number, name + number, sex, "30", education, number + ".500000",
                        road + number, number);
  }
  return file;
}

// The Windows programs name a file in GBK, as they speak.
std::string as_named(const std::string& name) { return windows_programs ? gbk(name) : name; }

std::string kept_note(const std::string& output, const std::string& backup) {
  return "staff_export: the earlier " + as_named(output) + " was kept as " + as_named(backup) +
         "\n";
}

bool temporary_name(const std::string& name) { return name.starts_with(".staff_export-"); }

// Every name in the folder, in order.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The export's temporary folder in dir, once the file is made in it.
std::optional<fs::path> temporary_folder_in(const fs::path& dir) {
  for (const std::string& name : names_in(dir)) {
    std::error_code ec;
    if (temporary_name(name) && fs::exists(dir / name / "export", ec)) return dir / name;
  }
  return std::nullopt;
}

mode_t mode_of(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// A whole workbook ends with the zip's end of central directory; an empty comment puts its
// signature 22 bytes from the end.
bool whole_workbook(const std::string& bytes) {
  return bytes.starts_with("PK\x03\x04") && bytes.size() > 22 &&
         bytes.compare(bytes.size() - 22, 4, "PK\x05\x06") == 0;
}

const std::string old_export = "an earlier export\r\n";
const std::string older_export = "the export before that\r\n";
const std::string small_register = register_of(20);

// ---- Modes and owners ----

struct mode_case {
  std::string name;
  std::string output;
  std::optional<mode_t> before;  // the mode of the file replaced; none: a new name
};

std::ostream& operator<<(std::ostream& os, const mode_case& c) { return os << c.name; }

class StaffExportModes : public testing::TestWithParam<mode_case> {};

// The new file has the mode of the one it replaces, and that one keeps its own under its new
// name: a private export stays private. A new name takes what the umask leaves.
TEST_P(StaffExportModes, AreThoseOfTheFileReplaced) {
  const mode_case& c = GetParam();
  if (windows_programs) GTEST_SKIP() << "Windows keeps no POSIX modes";
  const std::string backup =
      fs::path(c.output).stem().string() + "（上次导出）" + fs::path(c.output).extension().string();
  mode_t mode = 0, kept_mode = 0;
  std::vector<std::string> left;
  const run_result r = run(STAFF_EXPORT, "",
                           {.file_before = small_register,
                            .args = {"-o", c.output},
                            .setup =
                                [&](const fs::path& work) {
                                  if (!c.before) return;
                                  spill(work / c.output, old_export);
                                  ::chmod((work / c.output).c_str(), *c.before);
                                },
                            .inspect =
                                [&](const fs::path& work) {
                                  left = names_in(work);
                                  mode = mode_of(work / c.output);
                                  kept_mode = mode_of(work / backup);
                                }});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(mode, c.before.value_or(new_file_mode()));
  std::vector<std::string> names = {c.output, "tarvik.txt"};
  if (c.before) {
    EXPECT_EQ(kept_mode, *c.before);
    names.push_back(backup);
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(left, names);
}

const mode_case mode_cases[] = {
    {.name = "PrivateWorkbook", .output = "职工.xlsx", .before = 0600},
    {.name = "PrivateCsv", .output = "out.csv", .before = 0600},
    {.name = "ForTheGroupWorkbook", .output = "职工.xlsx", .before = 0640},
    {.name = "ForTheGroupCsv", .output = "out.csv", .before = 0640},
    {.name = "ReadOnlyForAll", .output = "out.csv", .before = 0444},
    {.name = "NewWorkbook", .output = "职工.xlsx", .before = std::nullopt},
    {.name = "NewCsv", .output = "out.csv", .before = std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Export, StaffExportModes, testing::ValuesIn(mode_cases),
                         [](const auto& p) { return p.param.name; });

// Root exporting over another user's file gives the new one that user and group, as
// install -o would: the owner can still read the export that replaced theirs.
TEST(StaffExportOwners, RootKeepsTheOwnerAndGroup) {
  if (windows_programs) GTEST_SKIP() << "Windows keeps no POSIX owners";
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  for (const char* output : {"职工.xlsx", "out.csv"}) {
    SCOPED_TRACE(output);
    struct stat st {};
    const run_result r =
        run(STAFF_EXPORT, "",
            {.file_before = small_register,
             .args = {"-o", output},
             .setup =
                 [&](const fs::path& work) {
                   spill(work / output, old_export);
                   ::chown((work / output).c_str(), nobody, nobody);
                   ::chmod((work / output).c_str(), 0600);
                 },
             .inspect = [&](const fs::path& work) { ::lstat((work / output).c_str(), &st); }});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_uid, nobody);
    EXPECT_EQ(st.st_gid, nobody);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
  }
}

// ---- The earlier export kept ----

// An export in a folder that outlives it: its status and what it said on standard error.
struct export_end {
  int status;
  std::string errors;
};

export_end export_in(const fs::path& dir, const std::vector<std::string>& args) {
  work_dir aside("staff-export-errors");
  const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int err =
      ::open((aside / "errors").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  process::ending e;
  {
    process p(STAFF_EXPORT, {.dir = dir, .args = args, .streams = {in, in, err}});
    ::close(in), ::close(err);
    e = p.wait();
  }
  EXPECT_FALSE(e.hung);
  return {e.status, slurp(aside / "errors")};
}

// A second export keeps the first under a name that says what it is, and a third replaces
// that one: one generation. --no-backup replaces the file alone.
TEST(StaffExportBackup, ASecondExportKeepsTheFirst) {
  for (const auto& [output, backup] :
       {std::pair<std::string, std::string>{"职工.xlsx", "职工（上次导出）.xlsx"},
        {"folder/out.csv", "folder/out（上次导出）.csv"},
        {"a.b.csv", "a.b（上次导出）.csv"},
        {"table", "table（上次导出）"}}) {
    SCOPED_TRACE(output);
    work_dir dir("staff-export-backup");
    fs::create_directory(dir / "folder");
    spill(dir / "tarvik.txt", small_register);
    const export_end first = export_in(dir.path(), {"-o", output});
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.errors, "") << "nothing was there to keep";
    const std::string exported = slurp(dir.path() / output);
    EXPECT_FALSE(fs::exists(dir.path() / backup));

    const export_end second = export_in(dir.path(), {"-o", output});
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.errors, kept_note(output, backup));
    EXPECT_EQ(slurp(dir.path() / backup), exported);

    spill(dir.path() / output, old_export);  // the clerk's corrections in the spreadsheet
    const export_end third = export_in(dir.path(), {"-o", output});
    EXPECT_EQ(third.errors, kept_note(output, backup));
    EXPECT_EQ(slurp(dir.path() / backup), old_export) << "the generation before is gone";

    spill(dir.path() / output, older_export);
    const export_end plain = export_in(dir.path(), {"--no-backup", "-o", output});
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.errors, "");
    EXPECT_EQ(slurp(dir.path() / backup), old_export) << "--no-backup changed the backup";
    EXPECT_NE(slurp(dir.path() / output), older_export);
    for (const fs::path& in : {dir.path(), dir.path() / "folder"})
      for (const std::string& name : names_in(in)) EXPECT_FALSE(temporary_name(name)) << name;
  }
}

// A link named as the output is replaced by the new file, and kept as the earlier export:
// the file it leads to is never written.
TEST(StaffExportBackup, ALinkIsReplacedNotFollowed) {
  if (windows_programs) GTEST_SKIP() << "the link would be Linux's, not one a Windows user makes";
  std::string kept_target, target;
  bool is_link = true, kept_is_link = false;
  const run_result r = run(STAFF_EXPORT, "",
                           {.file_before = small_register,
                            .args = {"-o", "out.csv"},
                            .setup =
                                [](const fs::path& work) {
                                  spill(work / "elsewhere.csv", old_export);
                                  fs::create_symlink("elsewhere.csv", work / "out.csv");
                                },
                            .inspect =
                                [&](const fs::path& work) {
                                  is_link = fs::is_symlink(work / "out.csv");
                                  kept_is_link = fs::is_symlink(work / "out（上次导出）.csv");
                                  target = slurp(work / "elsewhere.csv");
                                }});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_FALSE(is_link);
  EXPECT_TRUE(kept_is_link);
  EXPECT_EQ(target, old_export);
}

// What would take the earlier export's name must be a regular file or nothing, and never the
// data file: else nothing is written and both are as they were.
TEST(StaffExportBackup, WhereItCannotBeKeptNothingChanges) {
  struct refused {
    const char* name;
    std::vector<std::string> args;
    std::function<void(const fs::path&)> setup;
    std::string errors;
    int status;
  };
  const refused cases[] = {
      {"AFolderHasTheName",
       {"-o", "职工.xlsx"},
       [](const fs::path& work) {
         spill(work / "职工.xlsx", old_export);
         fs::create_directory(work / "职工（上次导出）.xlsx");
       },
       "staff_export: " + as_named("职工（上次导出）.xlsx") +
           ": not a regular file, so the earlier " + as_named("职工.xlsx") +
           " cannot be kept there; both were left as they were (name another file with -o, or "
           "add --no-backup)\n",
       1},
      {"TheDataFileHasTheName",
       {"a（上次导出）.txt", "-o", "a.txt"},
       [](const fs::path& work) {
         spill(work / "a.txt", old_export);
         fs::rename(work / "tarvik.txt", work / "a（上次导出）.txt");
       },
       "staff_export: " + as_named("a（上次导出）.txt") +
           ": is the file being exported, and the earlier " + as_named("a.txt") +
           " would be kept under its name; name another file with -o, or add --no-backup\n",
       2},
  };
  for (const refused& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> before, after;
    std::string output_after;
    const run_result r = run(STAFF_EXPORT, "",
                             {.file_before = small_register,
                              .args = c.args,
                              .setup =
                                  [&](const fs::path& work) {
                                    c.setup(work);
                                    before = names_in(work);
                                  },
                              .inspect =
                                  [&](const fs::path& work) {
                                    after = names_in(work);
                                    output_after =
                                        slurp(work / (c.args[0] == "-o" ? c.args[1] : c.args[2]));
                                  }});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.errors, c.errors);
    EXPECT_EQ(after, before);
    EXPECT_EQ(output_after, old_export);
  }
}

// ---- Only a regular file is replaced ----

struct not_regular_case {
  std::string name;
  std::function<bool(const fs::path&)> make;  // false: the system will not make it here
  bool posix_only = false;
};

std::ostream& operator<<(std::ostream& os, const not_regular_case& c) { return os << c.name; }

class StaffExportNotRegular : public testing::TestWithParam<not_regular_case> {};

struct node {
  mode_t type;
  dev_t rdev;
  bool operator==(const node&) const = default;
};

node node_of(const fs::path& p) {
  struct stat st {};
  ::lstat(p.c_str(), &st);
  return {static_cast<mode_t>(st.st_mode & S_IFMT), st.st_rdev};
}

// Refused with its message and status 1 whoever runs the program, root too, which the file's
// modes would not stop: what has the name is left as it was, and nothing else is made.
TEST_P(StaffExportNotRegular, IsRefusedAndLeftAsItWas) {
  const not_regular_case& c = GetParam();
  if (c.posix_only && windows_programs) GTEST_SKIP() << "Wine cannot tell it from a file";
  for (const bool as_unprivileged : {false, true}) {
    for (const char* output : {"out.xlsx", "out.csv"}) {
      SCOPED_TRACE(std::string(output) + (as_unprivileged ? " as a user" : " as root"));
      bool made = true;
      node before{}, after{};
      std::vector<std::string> names_before, names_after;
      const run_result r = run(STAFF_EXPORT, "",
                               {.file_before = small_register,
                                .args = {"-o", output},
                                .setup =
                                    [&](const fs::path& work) {
                                      made = c.make(work / output);
                                      before = node_of(work / output);
                                      names_before = names_in(work);
                                    },
                                .inspect =
                                    [&](const fs::path& work) {
                                      after = node_of(work / output);
                                      names_after = names_in(work);
                                    },
                                .bound_by_modes = as_unprivileged});
      if (!made) GTEST_SKIP() << "the system would not make it";
      EXPECT_FALSE(r.hung);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.errors, "staff_export: " + std::string(output) +
                              ": not a regular file (a folder, a device, a named pipe or a "
                              "socket), so it is not replaced; to write to a device or a pipe, "
                              "use a redirect instead of -o\n");
      EXPECT_TRUE(after == before) << "it was replaced";
      EXPECT_EQ(names_after, names_before);
    }
  }
}

const not_regular_case not_regular_cases[] = {
    // A device of its own in the test's folder: /dev/null's numbers, as mknod would make it.
    {.name = "Device",
     .make =
         [](const fs::path& p) {
           return ::mknod(p.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
         }},
    {.name = "NamedPipe", .make = [](const fs::path& p) { return ::mkfifo(p.c_str(), 0666) == 0; }},
    {.name = "Socket",
     .make =
         [](const fs::path& p) {
           const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
           sockaddr_un at{};
           at.sun_family = AF_UNIX;
           std::strncpy(at.sun_path, p.c_str(), sizeof at.sun_path - 1);
           const bool bound = ::bind(s, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0;
           ::close(s);
           ::chmod(p.c_str(), 0777);
           return bound;
         }},
    {.name = "Folder",
     .make =
         [](const fs::path& p) {
           fs::create_directory(p);
           fs::permissions(p, fs::perms::all);
           return true;
         }},
};

INSTANTIATE_TEST_SUITE_P(Export, StaffExportNotRegular, testing::ValuesIn(not_regular_cases),
                         [](const auto& p) { return p.param.name; });

// ---- The system's folder for temporary files ----

// A workbook for standard output is made in the folder TMPDIR names: when none can be made
// there the message says so and names the variable, not standard output. With -o TMPDIR is
// never used.
TEST(StaffExportTemporaryFolder, AnUnusableTmpdirIsNamed) {
  if (windows_programs) GTEST_SKIP() << "Windows takes its temporary folder from TMP and TEMP";
  for (const std::string tmpdir : {"/nonexistent", "/dev/null"}) {
    SCOPED_TRACE(tmpdir);
    const run_result out = run(
        STAFF_EXPORT, "",
        {.file_before = small_register, .args = {"--xlsx"}, .environment = {"TMPDIR=" + tmpdir}});
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(out.screen, "");
    EXPECT_EQ(out.errors, "staff_export: " + tmpdir +
                              ": cannot make a temporary folder there for the workbook; set "
                              "TMPDIR to a folder you can write to, or use -o\n");
    std::string workbook;
    std::vector<std::string> left;
    const run_result named = run(STAFF_EXPORT, "",
                                 {.file_before = small_register,
                                  .args = {"-o", "职工.xlsx"},
                                  .inspect =
                                      [&](const fs::path& work) {
                                        workbook = slurp(work / "职工.xlsx");
                                        left = names_in(work);
                                      },
                                  .environment = {"TMPDIR=" + tmpdir}});
    EXPECT_EQ(named.status, 0);
    EXPECT_EQ(named.errors, "");
    EXPECT_TRUE(whole_workbook(workbook));
    EXPECT_EQ(left, (std::vector<std::string>{"tarvik.txt", "职工.xlsx"}));
  }
}

// A usable one holds the workbook only while it is made.
TEST(StaffExportTemporaryFolder, IsLeftEmpty) {
  if (windows_programs) GTEST_SKIP() << "Windows takes its temporary folder from TMP and TEMP";
  work_dir tmp("staff-export-tmpdir");
  const run_result out = run(STAFF_EXPORT, "",
                             {.file_before = small_register,
                              .args = {"--xlsx"},
                              .environment = {"TMPDIR=" + tmp.path().string()}});
  EXPECT_EQ(out.status, 0) << out.errors;
  EXPECT_TRUE(whole_workbook(out.screen));
  EXPECT_EQ(names_in(tmp.path()), std::vector<std::string>{});
}

// ---- Signals ----

// How the program ends by the signal: killed by it on POSIX systems; on Windows, at Ctrl-C,
// with STATUS_CONTROL_C_EXIT, as Windows ends a program there, whose low byte Wine hands on.
int ended_by(int sig) { return windows_programs ? int{0xC000013A & 0xFF} : 128 + sig; }

std::vector<int> ending_signals() {
  if (windows_programs) return {SIGINT};  // Ctrl-C; Windows has no terminate or hang-up
  return {SIGINT, SIGTERM, SIGHUP};
}

const char* signal_name(int sig) {
  return sig == SIGINT ? "SIGINT" : sig == SIGTERM ? "SIGTERM" : "SIGHUP";
}

// The moments of an export fed through standard input, each seen before the signal is sent.
enum class moment { started, half_read, all_read, input_ended };

struct interrupt_case {
  std::string name;
  std::string output;
  moment at;
};

std::ostream& operator<<(std::ostream& os, const interrupt_case& c) { return os << c.name; }

class StaffExportInterrupted : public testing::TestWithParam<interrupt_case> {};

const std::string& large_register() {
  static const std::string file = register_of(50000);
  return file;
}

// Its CSV, as standard output has it.
const std::string& large_register_csv() {
  static const std::string csv = run(STAFF_EXPORT, large_register(), {.args = {"-"}}).screen;
  return csv;
}

// Whatever the moment, the temporary folder and file are gone and the program ends as the
// signal would have ended it, saying nothing; the file and the earlier export kept beside it
// are as they were, or, only when the signal came too late to stop it, the export is whole
// and in place, the file it replaced kept.
TEST_P(StaffExportInterrupted, LeavesNoTemporaryFileAndTheOutputAsItWas) {
  const interrupt_case& c = GetParam();
  if (windows_programs && c.at != moment::input_ended)
    GTEST_SKIP() << "a Windows program that waits on a pipe hears of Ctrl-C once the pipe has "
                    "more for it or ends (at a console Ctrl-C ends the program writing it too)";
  const std::string backup =
      fs::path(c.output).stem().string() + "（上次导出）" + fs::path(c.output).extension().string();
  const std::string& input = large_register();
  for (const int sig : ending_signals()) {
    SCOPED_TRACE(signal_name(sig));
    work_dir dir("staff-export-interrupted");
    spill(dir.path() / c.output, old_export);
    spill(dir.path() / backup, older_export);
    if (!windows_programs) ::chmod((dir.path() / c.output).c_str(), 0640);
    child_process p(STAFF_EXPORT, dir.path(),
                    {.errors_piped = true, .args = {"-o", c.output, "-"}});
    std::optional<fs::path> folder;
    ASSERT_TRUE(eventually([&] { return (folder = temporary_folder_in(dir.path())).has_value(); }));
    if (!windows_programs) {
      // Nobody else may enter the folder, nor read the file before it is whole.
      EXPECT_EQ(mode_of(*folder), 0700u);
      EXPECT_EQ(mode_of(*folder / "export"), 0600u);
    }
    if (c.at == moment::half_read) {
      ASSERT_TRUE(p.type(input.substr(0, input.size() / 2)));
    }
    if (c.at == moment::all_read || c.at == moment::input_ended) {
      ASSERT_TRUE(p.type(input));
    }
    if (c.at == moment::input_ended) p.close_input();
    p.kill(sig);
    const int status = p.wait().status;
    const std::string errors = p.errors_to_end();
    const std::string output = slurp(dir.path() / c.output);
    if (output == old_export) {
      EXPECT_EQ(status, ended_by(sig));
      EXPECT_EQ(errors, "");
      EXPECT_EQ(slurp(dir.path() / backup), older_export);
      if (!windows_programs) {
        EXPECT_EQ(mode_of(dir.path() / c.output), 0640u);
      }
    } else {
      EXPECT_EQ(c.at, moment::input_ended) << "the export was put in place before its end";
      EXPECT_TRUE(status == 0 || status == ended_by(sig)) << status;
      EXPECT_TRUE(c.output.ends_with(".xlsx") ? whole_workbook(output)
                                              : output == large_register_csv());
      EXPECT_EQ(slurp(dir.path() / backup), old_export);
    }
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{c.output, backup}))
        << "a temporary file stayed";
  }
}

const interrupt_case interrupt_cases[] = {
    {.name = "StartedWorkbook", .output = "职工.xlsx", .at = moment::started},
    {.name = "StartedCsv", .output = "out.csv", .at = moment::started},
    {.name = "HalfReadWorkbook", .output = "职工.xlsx", .at = moment::half_read},
    {.name = "HalfReadCsv", .output = "out.csv", .at = moment::half_read},
    {.name = "AllReadWorkbook", .output = "职工.xlsx", .at = moment::all_read},
    {.name = "AllReadCsv", .output = "out.csv", .at = moment::all_read},
    {.name = "InputEndedWorkbook", .output = "职工.xlsx", .at = moment::input_ended},
    {.name = "InputEndedCsv", .output = "out.csv", .at = moment::input_ended},
};

INSTANTIATE_TEST_SUITE_P(Export, StaffExportInterrupted, testing::ValuesIn(interrupt_cases),
                         [](const auto& p) { return p.param.name; });

// The same for the workbook of a large data file, interrupted as it is being put together:
// once its temporary folder is there, once the library began to write the workbook, and
// once a part and most of it are written.
TEST(StaffExportInterruptedWhileWriting, LeavesNoTemporaryFileAndTheOutputAsItWas) {
  const std::string file = register_of(200000);
  for (const std::uintmax_t written :
       {std::uintmax_t{0}, std::uintmax_t{1}, std::uintmax_t{1} << 20, std::uintmax_t{6} << 20}) {
    SCOPED_TRACE(std::to_string(written) + " bytes written");
    work_dir dir("staff-export-interrupted");
    spill(dir / "tarvik.txt", file);
    spill(dir / "职工.xlsx", old_export);
    child_process p(STAFF_EXPORT, dir.path(),
                    {.in = stream::closed, .errors_piped = true, .args = {"-o", "职工.xlsx"}});
    std::optional<fs::path> folder;
    ASSERT_TRUE(eventually([&] { return (folder = temporary_folder_in(dir.path())).has_value(); }));
    if (written > 0) {
      eventually([&] {
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(*folder / "export", ec);
        return ec || size >= written;  // gone: put in place already
      });
    }
    p.kill(SIGINT);
    const int status = p.wait().status;
    const std::string output = slurp(dir / "职工.xlsx");
    if (output == old_export) {
      EXPECT_EQ(status, ended_by(SIGINT));
      EXPECT_EQ(p.errors_to_end(), "");
      EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"tarvik.txt", "职工.xlsx"}));
    } else {
      EXPECT_GE(written, std::uintmax_t{1} << 20) << "put in place before it was written";
      EXPECT_TRUE(whole_workbook(output));
      EXPECT_EQ(slurp(dir / "职工（上次导出）.xlsx"), old_export);
    }
    for (const std::string& name : names_in(dir.path()))
      EXPECT_FALSE(temporary_name(name)) << "a temporary file stayed: " << name;
  }
}

// ---- Another user's links ----

// Another user, in a folder every user may write to (without the sticky bit), renames away
// every name the export makes there and puts a link to a folder of theirs in its place, over
// and over. Runs in a process of its own, as that user when the tests run as root, until it
// is killed; counts what it swapped in the file named count.
[[noreturn]] void swap_names(const fs::path& shared, const fs::path& bait, const fs::path& count) {
  if (::geteuid() == 0 && (::setgid(nobody) != 0 || ::setuid(nobody) != 0)) _exit(1);
  long swapped = 0;
  for (;;) {
    DIR* d = ::opendir(shared.c_str());
    if (d == nullptr) _exit(1);
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (!temporary_name(name) || name.find(".moved") != std::string::npos) continue;
      const fs::path at = shared / name;
      struct stat st {};
      if (::lstat(at.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) continue;
      const std::string moved = at.string() + ".moved" + std::to_string(swapped);
      if (::rename(at.c_str(), moved.c_str()) != 0) continue;
      if (::symlink(bait.c_str(), at.c_str()) == 0) ++swapped;
      const int fd = ::open(count.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
      if (fd >= 0) {
        const std::string n = std::to_string(swapped);
        if (::write(fd, n.data(), n.size()) < 0) _exit(1);
        ::close(fd);
      }
    }
    ::closedir(d);
  }
}

std::vector<std::string> every_name_under(const fs::path& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir))
    names.push_back(e.path().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The export of 200 000 records meanwhile never writes a byte through such a link: the
// folder they lead to is as it was, and the file exported is a regular file of the exporting
// user, whole. What the other user renamed away of the export's is theirs to keep.
TEST(StaffExportRace, AnotherUsersLinksAreNeverFollowed) {
  if (windows_programs)
    GTEST_SKIP() << "the other user would be a Linux process, which the share modes that keep "
                    "a Windows program's folder from being renamed do not bind";
  const std::string file = register_of(200000);
  for (const char* output : {"职工.xlsx", "out.csv"}) {
    SCOPED_TRACE(output);
    work_dir shared("staff-export-shared");
    work_dir theirs("staff-export-bait");
    spill(theirs / "precious", old_export);
    fs::permissions(theirs / "precious", fs::perms::all);
    const std::vector<std::string> bait_before = every_name_under(theirs.path());
    spill(shared / "tarvik.txt", file);
    const fs::path count =
        theirs.path().parent_path() / (theirs.path().filename().string() + ".count");
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) swap_names(shared.path(), theirs.path(), count);
    const run_result csv = run(STAFF_EXPORT, "", {.file_before = file});
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int err = ::open((theirs.path().string() + ".errors").c_str(),
                           O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    process::ending e;
    {
      process p(STAFF_EXPORT,
                {.dir = shared.path(), .args = {"-o", output}, .streams = {in, in, err}});
      ::close(in), ::close(err);
      e = p.wait();
    }
    ::kill(other, SIGKILL);
    ::waitpid(other, nullptr, 0);
    EXPECT_FALSE(e.hung);
    EXPECT_EQ(e.status, 0) << slurp(theirs.path().string() + ".errors");
    EXPECT_EQ(every_name_under(theirs.path()), bait_before) << "a file was made through a link";
    EXPECT_EQ(slurp(theirs / "precious"), old_export);
    struct stat st {};
    ASSERT_EQ(::lstat((shared / output).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_uid, ::geteuid());
    const std::string exported = slurp(shared / output);
    if (std::string(output).ends_with(".xlsx")) {
      EXPECT_TRUE(whole_workbook(exported));
    } else {
      EXPECT_TRUE(same_bytes(exported, csv.screen));
    }
    EXPECT_GT(std::stol("0" + slurp(count)), 0) << "the other user never saw the export's folder";
    fs::remove(count);
    fs::remove(theirs.path().string() + ".errors");
  }
}

// ---- A file held open (Windows) ----

// A spreadsheet that has the file open keeps it from being renamed or replaced: the export
// says so, and the file, the earlier export and the folder are as they were.
TEST(StaffExportInUse, TheFileAndItsFolderAreLeftAsTheyWere) {
  if (!windows_programs) GTEST_SKIP() << "share modes are Windows's: POSIX files have none";
  for (const bool backup : {true, false}) {
    SCOPED_TRACE(backup ? "keeping the earlier" : "--no-backup");
    work_dir dir("staff-export-in-use");
    spill(dir / "tarvik.txt", small_register);
    spill(dir / "out.xlsx", old_export);
    child_process holder(STAFF_SHARE_HOLDER, dir.path(), {.args = {"out.xlsx"}});
    ASSERT_TRUE(holder.shows("H\n"));
    std::vector<std::string> args = {"-o", "out.xlsx"};
    if (!backup) args.push_back("--no-backup");
    const export_end r = export_in(dir.path(), args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors,
              backup ? "staff_export: out.xlsx: cannot be kept as " + gbk("out（上次导出）.xlsx") +
                           " (is either open in another program?); both were left as they were\n"
                     : "staff_export: out.xlsx: cannot be replaced (is it open in another "
                       "program?); it was left as it was\n");
    holder.close_input();
    holder.wait();
    EXPECT_EQ(slurp(dir / "out.xlsx"), old_export);
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"out.xlsx", "tarvik.txt"}));
  }
}

}  // namespace
