// staff_export writing a file it is named (-o) and writing a workbook (--xlsx): the workbook
// read back by openpyxl against the CSV of the same data file, the CSV written to a file
// against the CSV on standard output, and every way a file cannot be written, after which it
// is as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "harness.h"
#include "launcher.h"
#include "record_lines.h"

namespace {

namespace fs = std::filesystem;

// A record line from texts given in UTF-8: GBK in the line.
std::string utf8_record_line(const std::string& number, const std::string& name,
                             const std::string& sex, const std::string& age,
                             const std::string& education, const std::string& wage,
                             const std::string& address, const std::string& phone) {
  // Every field is converted, numbers too, which changes nothing for ASCII digits. A test that
  // needs bytes which are not valid GBK has to call record_line itself or write the line out by
  // hand, as named_lines does with its "a\xB0".
  return record_line(gbk(number), gbk(name), gbk(sex), gbk(age), gbk(education), gbk(wage),
                     gbk(address), gbk(phone));
}

// Chinese texts, texts a spreadsheet would take for formulas, an empty text, negative
// numbers and wages of every size, and the widest text a field holds.
const std::string typical =
    utf8_record_line("1001", "张三", "男", "30", "本科", "3000.000000", "北京东路", "12345678") +
    utf8_record_line("1002", "=1+2", "女", "41", "@大学", "2500.500000", "-2楼仓库", "87654321") +
    utf8_record_line("-5", "+86", "男", "0", "-本科", "-1.250000", "", "-7") +
    utf8_record_line("2147483647", "王五六七八九十", "女", "120", "博士研究生毕业于上海交通大学",
                     "123456789.123457", "上海市徐汇区华山路一千九百号", "2147483647") +
    utf8_record_line("7", "a,b \"c\"", "x", "25", "=SUM(A1:A9)", "0.000001", "@", "0");

// Lines the export names, and a text that is not GBK: the workbook has the CSV's rows then,
// and the same messages and status.
const std::string named_lines =
    utf8_record_line("1", "张三", "男", "30", "本科", "1.000000", "北京", "2") +
    "\n9 王五 男 30 大专 1 南京 路 4321\n" + "3 Li F 22 BA 1e3 Road 5\n" + "4 a\xB0" +
    "1 b 20 c 1 d 2\n" +
    utf8_record_line("5", "李四", "女", "41", "硕士", "2.500000", "上海", "6") +
    "6 x y 30 z d 1 e 12";

// The record for k = 1 has number 1, name 职工1, sex 男, wage 1.500000, address 路1 and phone 1. Every
// row differs from the others, so a row lost, doubled or moved shows in a comparison. The file
// size limit test uses it too, because its export must outgrow the limit.
std::string many_lines() {
  std::string file;
  for (int k = 1; k <= 3000; ++k) {
    const std::string n = std::to_string(k);
    file += utf8_record_line(n, "职工" + n, k % 2 ? "男" : "女", "20", "本科", n + ".500000",
                             "路" + n, n);
  }
  return file;
}

// What is left in the working directory besides the data file: no temporary file may stay.
std::vector<std::string> names_in(const fs::path& dir) {
  // Looks at one level only. A folder is listed by its name and its contents are not, so tests
  // that put files in a folder must check them with a second call on that folder.
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name != "tarvik.txt") names.push_back(name);
  }
  // A directory iterator gives names in no particular order, and callers compare whole vectors.
  // The sort is by bytes, so ASCII names come before Chinese ones: out.csv, then 职工.xlsx.
  std::sort(names.begin(), names.end());
  return names;
}

// The path is set when the tests are built. It is empty when no such Python was found, and the
// workbook test is then skipped.
std::string debian_python() { return STAFF_DEBIAN_PYTHON3; }

// The Windows programs name a file in GBK, as they speak.
std::string as_named(const std::string& name) { return windows_programs ? gbk(name) : name; }

// ---- The workbook, read back by openpyxl ----

enum class to { named_file, standard_output };

struct workbook_case {
  std::string name;
  std::function<std::string()> file;  // tarvik.txt, raw bytes
  std::vector<std::string> args;      // besides the data file's name
  to where = to::named_file;
  std::string workbook = "职工.xlsx";  // the file it goes to, when named
  bool through_a_pipe = false;         // the file as standard input, through a pipe ("-")
};

// googletest prints the parameter of a failed test through this operator; without it the message
// would show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const workbook_case& c) { return os << c.name; }

class StaffExportWorkbook : public testing::TestWithParam<workbook_case> {};

TEST_P(StaffExportWorkbook, OpenpyxlReadsTheRowsOfTheCsv) {
  const workbook_case& c = GetParam();
  if (debian_python().empty()) GTEST_SKIP() << "no /usr/bin/python3 on the build machine";
  const std::string file = c.file();
  const run_result csv =
      run(STAFF_EXPORT, "", {.file_before = file, .args = {"--no-formula-guard"}});
  std::string workbook;
  std::vector<std::string> left;
  const auto inspect = [&](const fs::path& work) {
    left = names_in(work);
    if (c.where == to::named_file) workbook = slurp(work / c.workbook);
  };
  const run_result r =
      c.through_a_pipe
          ? run(STAFF_EXPORT, file, {.input = input_kind::pipe, .args = c.args, .inspect = inspect})
          : run(STAFF_EXPORT, "", {.file_before = file, .args = c.args, .inspect = inspect});
  EXPECT_FALSE(r.hung);
  EXPECT_EQ(r.status, csv.status);
  EXPECT_EQ(r.errors, csv.errors);
  if (!c.through_a_pipe) {
    EXPECT_EQ(r.file, file) << "the export changed tarvik.txt";
  }
  if (c.where == to::standard_output) {
    workbook = r.screen;
    EXPECT_EQ(left, std::vector<std::string>{});
  } else {
    EXPECT_EQ(r.screen, "");
    EXPECT_EQ(left, std::vector<std::string>{c.workbook}) << "a temporary file stayed";
  }
  ASSERT_EQ(workbook.rfind("PK\x03\x04", 0), 0u) << "not a zip archive";

  work_dir dir("staff-export-xlsx");
  const fs::path xlsx_path = dir / "export.xlsx", csv_path = dir / "export.csv";
  spill(xlsx_path, workbook);
  spill(csv_path, csv.screen);
  const std::string command = debian_python() + " " + STAFF_TEST_SOURCE_DIR +
                              "/export_xlsx_check.py " + xlsx_path.string() + " " +
                              csv_path.string();
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

const workbook_case workbook_cases[] = {
    {.name = "NamedXlsxFile", .file = [] { return typical; }, .args = {"-o", "职工.xlsx"}},
    {.name = "SuffixInCapitals",
     .file = [] { return typical; },
     .args = {"--output", "STAFF.XLSX"},
     .workbook = "STAFF.XLSX"},
    {.name = "XlsxOptionWithAnotherName",
     .file = [] { return typical; },
     .args = {"tarvik.txt", "--xlsx", "--output=workbook"},
     .workbook = "workbook"},
    {.name = "RedirectedStandardOutput",
     .file = [] { return typical; },
     .args = {"--xlsx"},
     .where = to::standard_output},
    {.name = "LinesNamedAsForTheCsv",
     .file = [] { return named_lines; },
     .args = {"-o", "职工.xlsx"}},
    {.name = "LinesNamedOnStandardOutput",
     .file = [] { return named_lines; },
     .args = {"--xlsx", "--no-formula-guard"},
     .where = to::standard_output},
    {.name = "EmptyFileGivesTheHeaderAlone",
     .file = [] { return ""; },
     .args = {"-o", "a.xlsx"},
     .workbook = "a.xlsx"},
    {.name = "ThousandsOfRows", .file = many_lines, .args = {"-o", "职工.xlsx"}},
    // Standard input is read once, as any file is: the widths are known at its end.
    {.name = "ThousandsOfRowsFromAPipe",
     .file = many_lines,
     .args = {"-", "-o", "职工.xlsx"},
     .through_a_pipe = true},
    {.name = "FromAPipeToStandardOutput",
     .file = [] { return typical; },
     .args = {"--xlsx", "-"},
     .where = to::standard_output,
     .through_a_pipe = true},
};

// The case's name becomes part of the test's name, so it must be unique in the table and made of
// letters, digits and underscores only, or googletest refuses it.
INSTANTIATE_TEST_SUITE_P(Export, StaffExportWorkbook, testing::ValuesIn(workbook_cases),
                         [](const auto& p) { return p.param.name; });

// ---- The CSV written to a file ----

struct csv_file_case {
  std::string name;
  std::vector<std::string> args;  // the same for standard output and for the file
  std::vector<std::string> output_args = {"-o", "out.csv"};
  std::string output = "out.csv";
  std::optional<std::string> before = {};   // the file to be replaced
  std::optional<std::string> kept_as = {};  // the name it is kept under, said on standard error
};

std::ostream& operator<<(std::ostream& os, const csv_file_case& c) { return os << c.name; }

class StaffExportCsvFile : public testing::TestWithParam<csv_file_case> {};

TEST_P(StaffExportCsvFile, HoldsTheBytesOfStandardOutput) {
  const csv_file_case& c = GetParam();
  const std::string file = typical + named_lines;
  const run_result out = run(STAFF_EXPORT, "", {.file_before = file, .args = c.args});
  std::vector<std::string> args = c.args;
  args.insert(args.begin(), c.output_args.begin(), c.output_args.end());
  std::string written, kept;
  std::vector<std::string> left;
  const run_result r = run(STAFF_EXPORT, "",
                           {.file_before = file,
                            .args = args,
                            .setup =
                                [&](const fs::path& work) {
                                  if (c.before) spill(work / c.output, *c.before);
                                },
                            .inspect =
                                [&](const fs::path& work) {
                                  left = names_in(work);
                                  written = slurp(work / c.output);
                                  if (c.kept_as) kept = slurp(work / *c.kept_as);
                                }});
  EXPECT_FALSE(r.hung);
  EXPECT_EQ(r.status, out.status);
  std::vector<std::string> names = {c.output};
  if (c.kept_as) {
    EXPECT_EQ(r.errors, out.errors + "staff_export: the earlier " + as_named(c.output) +
                            " was kept as " + as_named(*c.kept_as) + "\n");
    EXPECT_EQ(kept, c.before.value_or(""));
    names.push_back(*c.kept_as);
    std::sort(names.begin(), names.end());
  } else {
    EXPECT_EQ(r.errors, out.errors);
  }
  EXPECT_EQ(r.screen, "");
  EXPECT_TRUE(same_bytes(written, out.screen));
  EXPECT_EQ(left, names) << "a temporary file stayed";
}

const csv_file_case csv_file_cases[] = {
    {.name = "Utf8", .args = {}},
    {.name = "ByteOrderMark", .args = {"--bom"}},
    {.name = "Gbk", .args = {"--gbk"}},
    {.name = "FormulaGuardOff", .args = {"--no-formula-guard"}},
    {.name = "LongOptionAfterTheFile",
     .args = {"tarvik.txt"},
     .output_args = {"--output", "职工.csv"},
     .output = "职工.csv"},
    {.name = "LongOptionWithItsValue",
     .args = {"--bom"},
     .output_args = {"--output=out.txt"},
     .output = "out.txt"},
    // An earlier export, longer than the new one, is replaced whole, and kept under a name
    // that says what it is, unless the command line says not to.
    {.name = "ReplacesALongerFile",
     .args = {},
     .before = std::string(100000, 'x'),
     .kept_as = "out（上次导出）.csv"},
    {.name = "ReplacesALongerFileKeepingNone",
     .args = {"--no-backup"},
     .before = std::string(100000, 'x')},
    {.name = "KeepsTheEarlierUnderAMarkedName",
     .args = {},
     .output_args = {"-o", "职工.csv"},
     .output = "职工.csv",
     .before = "an earlier export\r\n",
     .kept_as = "职工（上次导出）.csv"},
    {.name = "KeepsTheEarlierOfANameWithoutExtension",
     .args = {},
     .output_args = {"-o", "table"},
     .output = "table",
     .before = "an earlier export\r\n",
     .kept_as = "table（上次导出）"},
};

INSTANTIATE_TEST_SUITE_P(Export, StaffExportCsvFile, testing::ValuesIn(csv_file_cases),
                         [](const auto& p) { return p.param.name; });

// ---- A file that cannot be written, and command lines refused ----

const std::string old_export = "an earlier export\r\n";

std::string no_folder_beside(const std::string& name) {
  return "staff_export: " + as_named(name) +
         ": cannot make a temporary folder beside it (is its folder missing, read-only or "
         "full?); it was left as it was\n";
}

std::string not_regular(const std::string& name) {
  return "staff_export: " + as_named(name) +
         ": not a regular file (a folder, a device, a named pipe or a socket), so it is not "
         "replaced; to write to a device or a pipe, use a redirect instead of -o\n";
}

std::string write_failed(const std::string& name) {
  return "staff_export: " + as_named(name) +
         ": writing the export failed (is the disk full?); it was left as it was\n";
}

// Status 1 stands for a file that could not be written, status 2 for a command line refused. The
// errors are compared whole, so each case gives the full text with its line end.
struct refused_case {
  std::string name;
  std::vector<std::string> args;
  std::function<void(const fs::path& work)> setup = {};
  std::string errors;
  int status = 1;
  // Looks at the working directory afterwards: what the setup left there is as it was.
  std::function<void(const fs::path& work)> unchanged = {};
  // Set where the refusal rests on a folder's permissions, which do not hold back a process
  // running as root.
  bool bound_by_modes = false;
};

std::ostream& operator<<(std::ostream& os, const refused_case& c) { return os << c.name; }

class StaffExportRefused : public testing::TestWithParam<refused_case> {};

TEST_P(StaffExportRefused, LeavesEveryFileAsItWas) {
  const refused_case& c = GetParam();
  std::vector<std::string> left, before;
  const run_result r = run(STAFF_EXPORT, "",
                           {.file_before = typical,
                            .args = c.args,
                            .setup =
                                [&](const fs::path& work) {
                                  if (c.setup) c.setup(work);
                                  // Taken after the setup, so that the files and folders it made
                                  // count as there before and only the export's own changes show.
                                  before = names_in(work);
                                },
                            .inspect =
                                [&](const fs::path& work) {
                                  left = names_in(work);
                                  // The case's own check comes after the listing and may change
                                  // the directory, as folder_unchanged does when it gives the
                                  // permissions back.
                                  if (c.unchanged) c.unchanged(work);
                                },
                            .bound_by_modes = c.bound_by_modes});
  EXPECT_FALSE(r.hung);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.errors, c.errors);
  EXPECT_EQ(r.screen, "");
  EXPECT_EQ(r.file, typical) << "the export changed tarvik.txt";
  EXPECT_EQ(left, before) << "a file was left behind or went";
}

// The files must be written before the permissions change, since a folder without write permission
// takes no new names. Only the folder is locked, the files in it keep their own modes: what fails
// is creating, renaming or removing a name there.
void read_only_folder(const fs::path& work) {
  fs::create_directory(work / "folder");
  spill(work / "folder" / "职工.xlsx", old_export);
  spill(work / "folder" / "out.csv", old_export);
  fs::permissions(work / "folder", fs::perms::owner_read | fs::perms::owner_exec |
                                       fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
}

void folder_unchanged(const fs::path& work) {
  EXPECT_EQ(names_in(work / "folder"), (std::vector<std::string>{"out.csv", "职工.xlsx"}));
  EXPECT_EQ(slurp(work / "folder" / "职工.xlsx"), old_export);
  EXPECT_EQ(slurp(work / "folder" / "out.csv"), old_export);
  // This must come last, and the checks above it are EXPECTs, which go on after a failure, so the
  // permissions come back even when one of them fails.
  fs::permissions(work / "folder", fs::perms::owner_all);  // so that it can be removed
}

// The file inside makes the folder a non-empty one, so that a folder removed and made again would
// be noticed by directory_unchanged.
void directory_named(const fs::path& work, const char* name) {
  fs::create_directory(work / name);
  spill(work / name / "inside", old_export);
}

void directory_unchanged(const fs::path& work, const char* name) {
  EXPECT_TRUE(fs::is_directory(work / name));
  EXPECT_EQ(names_in(work / name), std::vector<std::string>{"inside"});
}

// Ends the messages about wrong options, line end included. The refusal to write over the data
// file has status 2 as well but comes without this hint.
const std::string try_help = "; try staff_export --help\n";

const refused_case refused_cases[] = {
    {.name = "ReadOnlyFolderWorkbook",
     .args = {"-o", "folder/职工.xlsx"},
     .setup = read_only_folder,
     .errors = no_folder_beside("folder/职工.xlsx"),
     .unchanged = folder_unchanged,
     .bound_by_modes = true},
    {.name = "ReadOnlyFolderCsv",
     .args = {"--output", "folder/out.csv"},
     .setup = read_only_folder,
     .errors = no_folder_beside("folder/out.csv"),
     .unchanged = folder_unchanged,
     .bound_by_modes = true},
    {.name = "DirectoryNamedWorkbook",
     .args = {"-o", "职工.xlsx"},
     .setup = [](const fs::path& work) { directory_named(work, "职工.xlsx"); },
     .errors = not_regular("职工.xlsx"),
     .unchanged = [](const fs::path& work) { directory_unchanged(work, "职工.xlsx"); }},
    {.name = "DirectoryNamedCsv",
     .args = {"-o", "out.csv"},
     .setup = [](const fs::path& work) { directory_named(work, "out.csv"); },
     .errors = not_regular("out.csv"),
     .unchanged = [](const fs::path& work) { directory_unchanged(work, "out.csv"); }},
    {.name = "MissingFolder",
     .args = {"-o", "nowhere/职工.xlsx"},
     .errors = no_folder_beside("nowhere/职工.xlsx")},
    // The data file itself, by any of its names, would be lost: refused before anything.
    {.name = "TheDataFileItself",
     .args = {"-o", "tarvik.txt"},
     .errors = "staff_export: tarvik.txt: is the file being exported and cannot be written "
               "over; name another file with -o\n",
     .status = 2},
    {.name = "TheDataFileByAnotherName",
     .args = {"./tarvik.txt", "--xlsx", "-o", "../work/tarvik.txt"},
     .errors = "staff_export: ../work/tarvik.txt: is the file being exported and cannot be "
               "written over; name another file with -o\n",
     .status = 2},
    {.name = "OutputWithoutItsName",
     .args = {"-o"},
     .errors = "staff_export: -o needs the name of the file to write" + try_help,
     .status = 2},
    {.name = "EmptyOutputName",
     .args = {"--output="},
     .errors = "staff_export: the name of the file to write is empty" + try_help,
     .status = 2},
    {.name = "ByteOrderMarkWithAWorkbook",
     .args = {"--bom", "-o", "职工.xlsx"},
     .errors = "staff_export: --bom and --gbk are for CSV and cannot go with a workbook" + try_help,
     .status = 2},
    {.name = "GbkWithAWorkbook",
     .args = {"--xlsx", "--gbk"},
     .errors = "staff_export: --bom and --gbk are for CSV and cannot go with a workbook" + try_help,
     .status = 2},
};

INSTANTIATE_TEST_SUITE_P(Export, StaffExportRefused, testing::ValuesIn(refused_cases),
                         [](const auto& p) { return p.param.name; });

// A file that fills up part way (a file size limit): the export says so and the file it was
// to replace keeps its bytes; the partial file is gone.
TEST(StaffExportOutput, FileSizeLimitLeavesTheEarlierExport) {
  for (const char* output : {"out.csv", "职工.xlsx"}) {
    SCOPED_TRACE(output);
    work_dir dir("staff-export-limit");
    spill(dir / "tarvik.txt", many_lines());
    spill(dir / output, old_export);
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int err = ::open((dir / "errors").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_TRUE(in >= 0 && err >= 0);
    process::ending e;
    {
      process p(STAFF_EXPORT, {.dir = dir.path(),
                               .args = {"-o", output},
                               .streams = {in, in, err},
                               .file_size_limit = 4096});
      ::close(in), ::close(err);
      e = p.wait();
    }
    EXPECT_FALSE(e.hung);
    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(slurp(dir / "errors"), write_failed(output));
    EXPECT_EQ(slurp(dir / output), old_export);
    fs::remove(dir / "errors");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{output}) << "a temporary file stayed";
  }
}

// The rows go to the sheet's temporary file as they come, a file many times the workbook's
// size: where that one fills up (here a file size limit that the workbook itself stays well
// under), the export says it could not write, instead of closing a workbook whose rows stop
// part way, and the earlier export stays.
TEST(StaffExportOutput, RowsThatCannotAllBeWrittenFailTheWorkbook) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-o", "职工.xlsx"}, std::vector<std::string>{"--xlsx"}}) {
    SCOPED_TRACE(args[0]);
    work_dir dir("staff-export-rows");
    spill(dir / "tarvik.txt", many_lines());
    spill(dir / "职工.xlsx", old_export);
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int out = ::open((dir / "screen").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const int err = ::open((dir / "errors").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_TRUE(in >= 0 && out >= 0 && err >= 0);
    process::ending e;
    {
      process p(STAFF_EXPORT, {.dir = dir.path(),
                               .args = args,
                               .streams = {in, out, err},
                               .file_size_limit = 400 * 1024,
                               .environment = {"TMPDIR=" + dir.path().string()}});
      ::close(in), ::close(out), ::close(err);
      e = p.wait();
    }
    EXPECT_FALSE(e.hung);
    EXPECT_EQ(e.status, 1);
    // For standard output the workbook is made in the system's folder for temporary files
    // (TMPDIR here; on Windows TMP or TEMP, which Wine sets), and that is where the rows failed.
    const std::string errors = slurp(dir / "errors");
    if (args[0] == "-o") {
      EXPECT_EQ(errors, write_failed("职工.xlsx"));
    } else if (windows_programs) {
      EXPECT_NE(errors.find(": writing the workbook there failed (is it full?); set "),
                std::string::npos)
          << errors;
    } else {
      EXPECT_EQ(errors, "staff_export: " + dir.path().string() +
                            ": writing the workbook there failed (is it full?); set TMPDIR to "
                            "another folder, or use -o\n");
    }
    EXPECT_EQ(slurp(dir / "screen"), "");
    EXPECT_EQ(slurp(dir / "职工.xlsx"), old_export);
  }
}

// A workbook is no text for a terminal: refused before anything is written, with the way to
// get one.
TEST(StaffExportOutput, WorkbookForATerminalIsRefused) {
  work_dir dir("staff-export-terminal");
  spill(dir / "tarvik.txt", typical);
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  // The messages go to a file and not to the terminal, which would turn each line end into a
  // carriage return and a line feed and so change the bytes compared below.
  const int err = ::open((dir / "errors").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_TRUE(in >= 0 && err >= 0);
  process::ending e;
  {
    // Standard output is the slave side of the pseudo-terminal, which is what makes the program
    // see a terminal there.
    process p(STAFF_EXPORT, {.dir = dir.path(), .args = {"--xlsx"}, .streams = {in, slave, err}});
    ::close(in), ::close(slave), ::close(err);
    // The master side stays open until the program has ended, since closing it earlier would hang
    // up the terminal under it. Nothing reads from it meanwhile, which is enough for a program
    // that refuses before it writes.
    e = p.wait();
  }
  ::close(master);
  EXPECT_FALSE(e.hung);
  EXPECT_EQ(e.status, 2);
  EXPECT_EQ(slurp(dir / "errors"),
            "staff_export: --xlsx writes a workbook, not text for a terminal: use -o OUTPUT or a "
            "redirect\n");
}

}  // namespace
