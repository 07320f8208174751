// staff_export: tarvik.txt in, CSV bytes, messages and exit status out. A record line is read
// by its columns; any other line is named on standard error, and makes the status 1.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "launcher.h"
#include "record_lines.h"
#include "staff_v3_screens.h"

namespace {

struct export_case {
  std::string name;
  std::vector<std::string> args = {};
  std::optional<std::string> file = {};  // tarvik.txt, raw bytes
  std::string input = {};                // standard input, raw bytes (from a file)
  std::string csv;                       // standard output, raw bytes
  std::string errors = {};
  int status = 0;
};

std::ostream& operator<<(std::ostream& os, const export_case& c) { return os << c.name; }

class StaffExport : public testing::TestWithParam<export_case> {};

TEST_P(StaffExport, Run) {
  const export_case& c = GetParam();
  const run_result r = run(STAFF_EXPORT, c.input, {.file_before = c.file, .args = c.args});
  EXPECT_FALSE(r.hung);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.errors, c.errors);
  EXPECT_TRUE(same_bytes(r.screen, c.csv));
  EXPECT_EQ(r.file, c.file) << "the export changed tarvik.txt";
}

const std::string header = "职工号,姓名,性别,年龄,学历,工资,地址,号码\r\n";
const std::string zhang_row = "1001,张三,男,30,本科,3000.000000,北京东路,12345678\r\n";
const std::string li_row = "1002,李四,女,41,本科,2500.500000,上海路,87654321\r\n";
const std::string two_lines = gbk(v3::zhang.line + v3::li.line);
const std::string bom = "\xEF\xBB\xBF";

std::string crlf(std::string lines) {
  for (std::size_t at = 0; (at = lines.find('\n', at)) != std::string::npos; at += 2) {
    lines.insert(at, "\r");
  }
  return lines;
}

// The line of a record entered with an empty address: its columns say so.
const std::string empty_address_line =
    record_line("1003", gbk("王五"), gbk("男"), "25", gbk("大专"), "900.000000", "", "5550000");
const std::string empty_address_row = "1003,王五,男,25,大专,900.000000,,5550000\r\n";

std::string named(int line, const std::string& what) {
  return "staff_export: tarvik.txt:" + std::to_string(line) + ": " + what + "\n";
}
const std::string read_by_spaces =
    "not a record line as staff_v3 writes them; read by the spaces between its fields: check its "
    "row";
const std::string unclear =
    "not a record line as staff_v3 writes them, and its fields cannot be told apart: no row";
const std::string cut_short = "the last record is cut short (the file ends inside it): no row";

const std::string cannot_open_tarvik =
    "staff_export: tarvik.txt: cannot open (missing, unreadable or not a regular file)\n";

const export_case export_cases[] = {
    {.name = "WellFormedLines", .file = two_lines, .csv = header + zhang_row + li_row},
    {.name = "GbkKeepsTheBytes",
     .args = {"--gbk"},
     .file = two_lines,
     .csv = gbk(header + zhang_row + li_row)},
    {.name = "ByteOrderMarkFirst",
     .args = {"--bom"},
     .file = two_lines,
     .csv = bom + header + zhang_row + li_row},
    {.name = "FileNamedOnTheCommandLine",
     .args = {"tarvik.txt", "--bom"},
     .file = two_lines,
     .csv = bom + header + zhang_row + li_row},
    {.name = "CarriageReturnsBeforeTheLineEnds",
     .file = crlf(two_lines),
     .csv = header + zhang_row + li_row},
    {.name = "EmptyFileGivesTheHeaderAlone", .file = "", .csv = header},
    {.name = "CommaAndQuoteInTexts",
     .file = record_line("5", gbk("张,三"), gbk("男"), "22", gbk("\"本科\""), "-1.250000", "a\"b,c",
                         "777"),
     .csv = header + "5,\"张,三\",男,22,\"\"\"本科\"\"\",-1.250000,\"a\"\"b,c\",777\r\n"},
    {.name = "CommaAndQuoteKeptAsGbk",
     .args = {"--gbk"},
     .file =
         record_line("5", gbk("张,三"), gbk("男"), "22", gbk("本科"), "1.000000", "a\"b", "777"),
     .csv = gbk(header + "5,\"张,三\",男,22,本科,1.000000,\"a\"\"b\",777\r\n")},
    // Another layout is read as the listing reads it, the wage in six decimals however it was
    // written, and every such line is named.
    {.name = "OtherLinesReadBySpaces",
     .file = "1 a b 2 c 123456789.5 d 3\n2 a b 2 c 1e3 d 3\n" + gbk(v3::zhang.line) +
             "3 a b 2 c 0.0000005 d 3\n",
     .csv = header + "1,a,b,2,c,123456789.500000,d,3\r\n2,a,b,2,c,1000.000000,d,3\r\n" + zhang_row +
            "3,a,b,2,c,0.000000,d,3\r\n",
     .errors = named(1, read_by_spaces) + named(2, read_by_spaces) + named(4, read_by_spaces),
     .status = 1},
    // In every column but the wage, the writer's own line: a wage it never spells so is read
    // as the listing reads it, and named.
    {.name = "WageWithoutADigitBeforeItsPoint",
     .file = record_line("1001", gbk("张三"), gbk("男"), "30", gbk("本科"), ".190000",
                         gbk("北京东路"), "12345678"),
     .csv = header + "1001,张三,男,30,本科,0.190000,北京东路,12345678\r\n",
     .errors = named(1, read_by_spaces),
     .status = 1},
    {.name = "EmptyTextComesOutEmpty",
     .file = empty_address_line + gbk(v3::li.line),
     .csv = header + empty_address_row + li_row},
    // A line that the listing's rule reads short or long gives no row: its fields would be
    // shifted. The rows go on after it.
    {.name = "LineWhoseFieldsCannotBeToldApart",
     .file = gbk(v3::zhang.line) + gbk("9 王五 男 30 大专 1 南京 路 4321\n") +
             gbk("9 王五 男 30 大专 1 南京\n") + gbk(v3::li.line),
     .csv = header + zhang_row + li_row,
     .errors = named(2, unclear) + named(3, unclear),
     .status = 1},
    {.name = "EmptyLinesAreNamed",
     .file = "\n" + gbk(v3::zhang.line) + " \r\n" + gbk(v3::li.line),
     .csv = header + zhang_row + li_row,
     .errors = named(1, "empty line: no row") + named(3, "empty line: no row"),
     .status = 1},
    {.name = "LineLongerThanAnyRecordLine",
     .file = gbk(v3::zhang.line) + std::string(5000, 'x') + "\n" + gbk(v3::li.line),
     .csv = header + zhang_row + li_row,
     .errors = named(2, "longer than any record line: no row"),
     .status = 1},
    // A last line without its end gives no row, unless its columns are all there.
    {.name = "LineCutShortAtTheEnd",
     .file = gbk(v3::zhang.line) + "9 x y 30 z d 1 e 12",
     .csv = header + zhang_row,
     .errors = named(2, cut_short),
     .status = 1},
    {.name = "WholeLastRecordWithoutItsLineEnd",
     .file = gbk(v3::zhang.line + v3::li.line.substr(0, v3::li.line.size() - 1)),
     .csv = header + zhang_row + li_row,
     .errors = named(2, "the last line has no line end, but its record is whole: row written"),
     .status = 1},
    // Age 0 is a value like any other: the record is exported.
    {.name = "AgeZeroIsARecordToo",
     .file = gbk(v3::zhang.line) +
             record_line("9", gbk("王五"), gbk("男"), "0", gbk("大专"), "1.000000", gbk("南京"),
                         "4321") +
             gbk(v3::li.line),
     .csv = header + zhang_row + "9,王五,男,0,大专,1.000000,南京,4321\r\n" + li_row},
    // staff_v2's record text runs its fields together, without a line end.
    {.name = "TextOfAnotherFormGivesNoRows",
     .file = "7LiM30BA2.500000Road188",
     .csv = header,
     .errors = named(1, cut_short),
     .status = 1},
    // 0xB0 leads a two-byte character: '1' cannot be its second byte, and at the end of a
    // text it has none. Each lead then stands alone, and the bytes after it are read afresh.
    // The line is named, with how many of its bytes were replaced.
    {.name = "InvalidGbkBecomesReplacementCharacters",
     .file = gbk(v3::zhang.line) +
             record_line("1", "a\xB0" + gbk("1张"), gbk("男"), "20", "x", "1.000000",
                         gbk("北京") + "\xB0", "2") +
             gbk(v3::li.line),
     .csv = header + zhang_row + "1,a\uFFFD1张,男,20,x,1.000000,北京\uFFFD,2\r\n" + li_row,
     .errors = "staff_export: tarvik.txt:2: 2 bytes not valid GBK, each written as U+FFFD: check "
               "its row\n",
     .status = 1},
    {.name = "InvalidGbkKeptAsItIs",
     .args = {"--gbk"},
     .file = record_line("1",
                         "a\xFF"
                         "b",
                         "x", "20", "x", "1.000000", "y\xB0", "2"),
     .csv = gbk(header) + "1,a\xFF"
                          "b,x,20,x,1.000000,y\xB0,2\r\n"},
    // What a spreadsheet would take for a formula gets an apostrophe, in every text column,
    // inside the quotes where there are quotes; numbers, negative ones too, never do.
    {.name = "FormulaGuard",
     .file = record_line("-5", "=1+1", "+", "20", "-x", "-1.500000", "@SUM(A1)", "-7") +
             record_line("6", "\tTab", "\r", "21", "=a,b", "1.000000", "a=b", "8"),
     .csv = header + "-5,'=1+1,'+,20,'-x,-1.500000,'@SUM(A1),-7\r\n" +
            "6,'\tTab,\"'\r\",21,\"'=a,b\",1.000000,a=b,8\r\n"},
    {.name = "FormulaGuardKeptInGbk",
     .args = {"--gbk"},
     .file = record_line("6", gbk("=张"), "x", "21", "=a,b", "1.000000", "y", "8"),
     .csv = gbk(header + "6,'=张,x,21,\"'=a,b\",1.000000,y,8\r\n")},
    {.name = "FormulaGuardOff",
     .args = {"--no-formula-guard"},
     .file = record_line("-5", "=1+1", "+", "20", "-x", "-1.500000", "@SUM(A1)", "-7") +
             record_line("6", "\tTab", "\r", "21", "=a,b", "1.000000", "a=b", "8"),
     .csv = header + "-5,=1+1,+,20,-x,-1.500000,@SUM(A1),-7\r\n" +
            "6,\tTab,\"\r\",21,\"=a,b\",1.000000,a=b,8\r\n"},
    // A dash is standard input; a file named so is ./-.
    {.name = "DashReadsStandardInput",
     .args = {"-"},
     .input = two_lines + "9 x\n",
     .csv = header + zhang_row + li_row,
     .errors = "staff_export: (standard input):3: " + unclear + "\n",
     .status = 1},
    {.name = "DashAfterDoubleDashToo",
     .args = {"--bom", "--", "-"},
     .input = two_lines,
     .csv = bom + header + zhang_row + li_row},
    {.name = "MissingFile", .csv = "", .errors = cannot_open_tarvik, .status = 1},
    {.name = "FileNamedDash",
     .args = {"./-"},
     .csv = "",
     .errors = "staff_export: ./-: cannot open (missing, unreadable or not a regular file)\n",
     .status = 1},
    {.name = "DirectoryForFile",
     .args = {"."},
     .file = two_lines,
     .csv = "",
     .errors = "staff_export: .: cannot open (missing, unreadable or not a regular file)\n",
     .status = 1},
    // After "--" an argument that looks like an option is the file's name.
    {.name = "DoubleDashEndsTheOptions",
     .args = {"--", "--gbk"},
     .file = two_lines,
     .csv = "",
     .errors = "staff_export: --gbk: cannot open (missing, unreadable or not a regular file)\n",
     .status = 1},
    {.name = "UnknownOption",
     .args = {"--utf16"},
     .file = two_lines,
     .csv = "",
     .errors = "staff_export: unknown option --utf16; try staff_export --help\n",
     .status = 2},
    {.name = "TwoFiles",
     .args = {"tarvik.txt", "other.txt"},
     .file = two_lines,
     .csv = "",
     .errors = "staff_export: one FILE at most; try staff_export --help\n",
     .status = 2},
    {.name = "ByteOrderMarkWithGbk",
     .args = {"--gbk", "--bom"},
     .file = two_lines,
     .csv = "",
     .errors = "staff_export: --bom marks UTF-8 and cannot go with --gbk; try staff_export "
               "--help\n",
     .status = 2},
    {.name = "Version",
     .args = {"--version"},
     .csv = std::string("staff_export (staff-register) ") + STAFF_VERSION + "\n"},
};

INSTANTIATE_TEST_SUITE_P(Export, StaffExport, testing::ValuesIn(export_cases),
                         [](const auto& p) { return p.param.name; });

// ---- What is no file: a device or a named pipe is refused at once, standard input is not ----

struct no_file_case {
  std::string name;
  std::vector<std::string> args;
  std::function<void(const std::filesystem::path& work)> setup;
  std::string file_named = "tarvik.txt";  // in the message
};

void PrintTo(const no_file_case& c, std::ostream* os) { *os << c.name; }

std::function<void(const std::filesystem::path&)> link_to(const char* target) {
  return [target](const std::filesystem::path& work) {
    std::filesystem::create_symlink(target, work / "tarvik.txt");
  };
}

std::function<void(const std::filesystem::path&)> named_pipe(const char* name) {
  return [name](const std::filesystem::path& work) {
    ASSERT_EQ(::mkfifo((work / name).c_str(), 0666), 0);
  };
}

// A device never ends (/dev/zero, /dev/urandom) or holds nothing (/dev/null), and a named
// pipe waits for a writer: none of them is a data file.
const no_file_case no_file_cases[] = {
    {"LinkToDevZero", {}, link_to("/dev/zero")},
    {"LinkToDevUrandom", {}, link_to("/dev/urandom")},
    {"LinkToDevNull", {}, link_to("/dev/null")},
    {"DevZeroNamedAsFile", {"/dev/zero"}, {}, "/dev/zero"},
    {"NamedPipe", {}, named_pipe("tarvik.txt")},
    {"NamedPipeNamedAsFile", {"--bom", "queue"}, named_pipe("queue"), "queue"},
};

class StaffExportNoFile : public testing::TestWithParam<no_file_case> {};

TEST_P(StaffExportNoFile, IsRefused) {
  const no_file_case& c = GetParam();
  const run_result r = run(STAFF_EXPORT, "", {.args = c.args, .setup = c.setup});
  ASSERT_FALSE(r.hung);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(same_bytes(r.screen, ""));
  EXPECT_EQ(r.errors, "staff_export: " + c.file_named +
                          ": cannot open (missing, unreadable or not a regular file)\n");
}

INSTANTIATE_TEST_SUITE_P(Export, StaffExportNoFile, testing::ValuesIn(no_file_cases),
                         [](const auto& p) { return p.param.name; });

// "-" is standard input, and a pipe there is read to its end.
TEST(StaffExportInput, DashReadsAPipe) {
  const run_result r = run(STAFF_EXPORT, two_lines, {.input = input_kind::pipe, .args = {"-"}});
  ASSERT_FALSE(r.hung);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.errors, "");
  EXPECT_TRUE(same_bytes(r.screen, header + zhang_row + li_row));
}

// Standard input a pipe that the test writes while the program reads.
run_result run_with_piped_input(const std::string& input, const std::vector<std::string>& args) {
  std::signal(SIGPIPE, SIG_IGN);  // a program that stops reading must not end the tests
  work_dir dir("staff-export-pipe");
  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
  const int out = ::open((dir / "screen").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  const int err = ::open((dir / "errors").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  run_result r;
  {
    process p(STAFF_EXPORT, {.dir = dir.path(), .args = args, .streams = {pipe_ends[0], out, err}});
    for (const int fd : {pipe_ends[0], out, err}) ::close(fd);
    std::thread writer([&] {
      for (std::string_view rest = input; !rest.empty();) {
        const ssize_t n = ::write(pipe_ends[1], rest.data(), rest.size());
        if (n <= 0) break;
        rest.remove_prefix(static_cast<std::size_t>(n));
      }
      ::close(pipe_ends[1]);
    });
    const process::ending e = p.wait();
    writer.join();
    r.status = e.status;
    r.hung = e.hung;
  }
  r.screen = slurp(dir / "screen");
  r.errors = slurp(dir / "errors");
  return r;
}

// More lines than staff_v3's register has slots: all are exported, from a file and through
// a pipe. (Built here rather than
// in the table, which every test process would build at its start.)
TEST(StaffExportLarge, LinesPastTheRegistersSize) {
  std::string file, csv = header;
  for (int k = 1; k <= 9005; ++k) {
    const std::string n = std::to_string(k);
    file += record_line(n, "A", "M", "20", "B", "1.000000", "C", n);
    csv += n + ",A,M,20,B,1.000000,C," + n + "\r\n";
  }
  const run_result r = run(STAFF_EXPORT, "", {.file_before = file});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.errors, "");
  EXPECT_TRUE(same_bytes(r.screen, csv));
  const run_result piped = run_with_piped_input(file, {"-"});
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.errors, "");
  EXPECT_TRUE(same_bytes(piped.screen, csv));
}

// A file whose reading fails (here the process's own memory, unmapped at offset 0): the
// rows read so far stand, and the failure is told with status 1, not taken for the end.
TEST(StaffExportInput, ReadErrorIsReported) {
  if (!std::string(STAFF_TEST_WRAPPER).empty()) GTEST_SKIP() << "the program runs behind a wrapper";
  const run_result r = run(STAFF_EXPORT, "", {.args = {"/proc/self/mem"}});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(same_bytes(r.screen, header));
  EXPECT_EQ(r.errors,
            "staff_export: /proc/self/mem: reading failed; the rows end where it stopped\n");
}

// A full device takes no row: the export says so and ends with status 1.
TEST(StaffExportOutput, FullDeviceIsReported) {
  work_dir dir("staff-export");
  spill(dir / "tarvik.txt", two_lines);
  const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int out = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  const int err = ::open((dir / "errors").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_TRUE(in >= 0 && out >= 0 && err >= 0);
  process::ending e;
  {
    process p(STAFF_EXPORT, {.dir = dir.path(), .streams = {in, out, err}});
    for (const int fd : {in, out, err}) ::close(fd);
    e = p.wait();
  }
  EXPECT_FALSE(e.hung);
  EXPECT_EQ(e.status, 1);
  EXPECT_EQ(slurp(dir / "errors"), "staff_export: cannot write standard output\n");
}

// ---- staff_export at a terminal ----

// Everything the master side of a pseudo-terminal shows until every writer of the slave
// side has gone.
std::string read_to_end(int master) {
  std::string shown;
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 10000) <= 0) return shown;
    char buf[4096];
    const ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) return shown;  // EIO once the slave side is closed
    shown.append(buf, static_cast<std::size_t>(n));
  }
}

// The bytes staff_export writes to the given standard output, reading tarvik.txt in dir, in a
// UTF-8 locale, and its exit status.
struct exported {
  std::string bytes;
  int status = -1;
};

exported export_through(const std::filesystem::path& dir, const std::vector<std::string>& args,
                        int out, int read_end) {
  const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  process p(STAFF_EXPORT, {.dir = dir, .args = args, .streams = {in, out, 2}});
  ::close(in);
  ::close(out);
  exported e;
  e.bytes = read_to_end(read_end);
  ::close(read_end);
  e.status = p.wait(std::chrono::seconds(10)).status;
  return e;
}

class ExportToATerminal : public testing::TestWithParam<bool> {};

// At a terminal that speaks UTF-8 the CSV, UTF-8 already (or GBK with --gbk, asked for),
// is shown as the very bytes that go through a pipe: nothing converts it a second time.
// The terminal passes output as it comes (no CR added before a line end), so that what the
// master side shows is what the program wrote.
TEST_P(ExportToATerminal, GetsTheBytesAPipeGets) {
  if (windows_programs)
    GTEST_SKIP() << "a Windows program's console output reaches a terminal through Wine's console";
  const std::vector<std::string> args =
      GetParam() ? std::vector<std::string>{"--gbk"} : std::vector<std::string>{};
  work_dir dir("staff-export-tty");
  spill(dir / "tarvik.txt", two_lines);
  int pipe_ends[2];
  ASSERT_EQ(::pipe2(pipe_ends, O_CLOEXEC), 0);
  const exported piped = export_through(dir.path(), args, pipe_ends[1], pipe_ends[0]);
  ASSERT_EQ(piped.status, 0);
  ASSERT_EQ(piped.bytes,
            GetParam() ? gbk(header + zhang_row + li_row) : header + zhang_row + li_row);
  int master = -1, slave = -1;
  termios passes_output{};
  ::cfmakeraw(&passes_output);
  ASSERT_EQ(::openpty(&master, &slave, nullptr, &passes_output, nullptr), 0);
  ::fcntl(master, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave, F_SETFD, FD_CLOEXEC);
  const exported shown = export_through(dir.path(), args, slave, master);
  EXPECT_EQ(shown.status, 0);
  EXPECT_TRUE(same_bytes(shown.bytes, piped.bytes));
}

INSTANTIATE_TEST_SUITE_P(StaffExport, ExportToATerminal, testing::Bool(),
                         [](const auto& p) { return std::string(p.param ? "Gbk" : "Utf8"); });

// FILE - at a terminal: the lines are read as the terminal hands them over, each once Enter
// is pressed, and Ctrl-D on an empty line ends the input; the export then ends as it ends
// for a file, with status 0.
TEST(StaffExportFromATerminal, ReadsTypedLinesUntilCtrlD) {
  if (windows_programs) GTEST_SKIP() << "Wine's console, not the terminal, reads the keys";
  work_dir dir("staff-export-tty");
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  ::fcntl(master, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave, F_SETFD, FD_CLOEXEC);
  int out[2];
  ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
  const std::string typed = record_line("7", "Wu", "M", "33", "BA", "1.500000", "Road", "42");
  process::ending e;
  std::string csv;
  {
    process p(STAFF_EXPORT, {.dir = dir.path(), .args = {"-"}, .streams = {slave, out[1], 2}});
    ::close(slave);
    ::close(out[1]);
    ASSERT_EQ(::write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    ASSERT_EQ(::write(master, "\x04", 1), 1);  // the terminal's end of input, as typed
    csv = read_to_end(out[0]);
    e = p.wait(std::chrono::seconds(10));
  }
  ::close(out[0]);
  ::close(master);
  EXPECT_FALSE(e.hung) << "the typed lines never ended";
  EXPECT_EQ(e.status, 0);
  EXPECT_TRUE(same_bytes(csv, header + "7,Wu,M,33,BA,1.500000,Road,42\r\n"));
}

TEST(StaffExportHelp, ShowsTheCommandLineAndEndsWell) {
  const run_result r = run(STAFF_EXPORT, "", {.args = {"--help"}});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.errors, "");
  EXPECT_EQ(
      r.screen.rfind("Usage: staff_export [--xlsx] [-o OUTPUT [--no-backup]] [--bom] [--gbk]\n"
                     "                    [--no-formula-guard] [FILE]\n",
                     0),
      0u)
      << r.screen;
  // Text for people, in the locale's character set through a pipe (UTF-8 here; GBK on
  // Windows, whose Chinese code page it is).
  const std::string workbook_line = "  staff_export -o 职工.xlsx\n";
  EXPECT_NE(r.screen.find(windows_programs ? gbk(workbook_line) : workbook_line), std::string::npos)
      << r.screen;
  for (const char* option :
       {"--no-backup", "--xlsx", "--bom", "--gbk", "--no-formula-guard", "--help", "--version"}) {
    EXPECT_NE(r.screen.find(std::string("  ") + option + " "), std::string::npos) << option;
  }
}

// An independent reader of the CSV: Python's csv module, which knows RFC 4180's quoting,
// against the listing that staff_v3 prints for the same well-formed file, where the two
// read every line alike. The file mixes what quotes a field and CR LF line ends, on both
// sides of line 9000.
TEST(StaffExportSpreadsheet, CsvReaderGetsTheListingsFields) {
  if (std::string(STAFF_PYTHON3).empty()) GTEST_SKIP() << "no python3 on the build machine";
  std::string quoted = record_line("5", gbk("张,三"), gbk("男"), "22", gbk("\"本科\""), "-1.250000",
                                   "a\"b,c", "777");
  quoted.insert(quoted.size() - 1, "\r");
  const std::string tricky = gbk(v3::zhang.line) + quoted + gbk(v3::li.line);
  std::string file = tricky;
  for (int k = 1; k <= 9000; ++k) {
    const std::string n = std::to_string(k);
    file += record_line(n, "A", "M", "20", "B", "1.000000", "C", n);
  }
  file += tricky;

  const run_result exported = run(STAFF_EXPORT, "", {.file_before = file, .args = {"--bom"}});
  ASSERT_EQ(exported.status, 0) << exported.errors;
  const run_result listed = run(STAFF_V3, gbk("5\n0\n"), {.file_before = file});
  ASSERT_EQ(listed.status, 0);
  const std::string before = gbk(v3::menu + v3::listing_header), after = gbk(v3::menu);
  ASSERT_EQ(listed.screen.rfind(before, 0), 0u);
  ASSERT_TRUE(listed.screen.ends_with(after));
  const std::string rows =
      listed.screen.substr(before.size(), listed.screen.size() - before.size() - after.size());

  work_dir dir("staff-export-csv");
  const std::filesystem::path csv_path = dir / "export.csv", rows_path = dir / "listing.rows";
  spill(csv_path, exported.screen);
  spill(rows_path, rows);
  const std::string command = std::string(STAFF_PYTHON3) + " " + STAFF_TEST_SOURCE_DIR +
                              "/export_csv_check.py " + csv_path.string() + " " +
                              rows_path.string();
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

// ---- Records as a clerk typed them, in a spreadsheet ----

// The answers to staff_v3's eight record prompts, UTF-8; and a CSV row's eight fields.
using fields = std::array<std::string, 8>;

// The data file after staff_v3 has filed the records, line by line, each with its line end.
std::vector<std::string> filed_lines(const std::vector<fields>& records) {
  std::string input = "1\n" + std::to_string(records.size()) + "\n";
  for (const fields& r : records) {
    for (const std::string& answer : r) input += answer + "\n";
  }
  const run_result entered = run(STAFF_V3, gbk(input + "o\n0\n"));
  std::vector<std::string> lines;
  const std::string file = entered.file.value_or("");
  for (std::size_t at = 0, end; (end = file.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(file.substr(at, end + 1 - at));
  }
  return lines;
}

std::string json_string(std::string_view utf8) {
  std::string s = "\"";
  for (const char c : utf8) {
    if (c == '"' || c == '\\') {
      s += '\\', s += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      s += escaped;
    } else {
      s += c;
    }
  }
  return s + "\"";
}

std::string json_rows(const std::vector<fields>& rows) {
  std::string s = "[";
  for (const fields& row : rows) {
    s += s.size() > 1 ? ",\n[" : "[";
    for (std::size_t k = 0; k < row.size(); ++k) s += (k > 0 ? "," : "") + json_string(row[k]);
    s += "]";
  }
  return s + "]\n";
}

enum class feed { named_file, stdin_file, stdin_pipe };

struct spreadsheet_case {
  std::string name;
  std::vector<fields> typed;  // entered through staff_v3, in one batch
  // The data file exported, made of the lines staff_v3 filed.
  std::function<std::string(const std::vector<std::string>&)> file;
  std::vector<fields> rows;  // after the header, as Python's csv module reads them
  std::string errors = {};
  int status = 0;
  std::vector<std::string> args = {};
  feed how = feed::named_file;
};

std::ostream& operator<<(std::ostream& os, const spreadsheet_case& c) { return os << c.name; }

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& line : lines) s += line;
  return s;
}

const fields zhang = {"1001", "张三", "男", "30", "本科", "3000", "北京东路", "12345678"};
const fields zhang_fields = {"1001", "张三",        "男",       "30",
                             "本科", "3000.000000", "北京东路", "12345678"};
const fields spaced = {"1002",   "Wang Wu",       "男",      "41", "硕士",
                       "2500.5", "上海市 徐汇区", "87654321"};
const fields spaced_fields = {"1002",        "Wang Wu",       "男",      "41", "硕士",
                              "2500.500000", "上海市 徐汇区", "87654321"};
const fields empties = {"1003", "王五", "女", "25", "", "900", "", "5550000"};
const fields empties_fields = {"1003", "王五", "女", "25", "", "900.000000", "", "5550000"};
// A wage too wide for its column pushes the rest of its line one byte right.
const fields wide = {"1004", "赵六", "男", "50", "博士", "123456789", "南京路", "4321"};
const fields wide_fields = {"1004",   "赵六", "男", "50", "博士", "123456789.000000",
                            "南京路", "4321"};
const fields wide_spaced = {"1005", "钱七", "男", "50", "博士", "123456789", "南京路 3号", "4321"};
const fields wide_spaced_fields = {"1005",       "钱七", "男", "50", "博士", "123456789.000000",
                                   "南京路 3号", "4321"};
const fields formulas = {"-5", "=HYPERLINK(1)", "+", "20", "-本科", "-1.5", "@上海", "-7"};
const fields formulas_guarded = {"-5",     "'=HYPERLINK(1)", "'+",     "20",
                                 "'-本科", "-1.500000",      "'@上海", "-7"};
const fields formulas_as_typed = {"-5",    "=HYPERLINK(1)", "+",     "20",
                                  "-本科", "-1.500000",     "@上海", "-7"};
const fields tabbed = {"6", "\t北京人", "男", "21", "=1+1", "100", "+86 21 5555", "8"};
const fields tabbed_guarded = {"6",     "'\t北京人",  "男",           "21",
                               "'=1+1", "100.000000", "'+86 21 5555", "8"};
const fields tabbed_as_typed = {"6",    "\t北京人",   "男",          "21",
                                "=1+1", "100.000000", "+86 21 5555", "8"};

std::string line_named(const std::string& file, int line, const std::string& what) {
  return "staff_export: " + file + ":" + std::to_string(line) + ": " + what + "\n";
}

const spreadsheet_case spreadsheet_cases[] = {
    {.name = "TextWithASpace",
     .typed = {zhang, spaced, zhang},
     .file = joined,
     .rows = {zhang_fields, spaced_fields, zhang_fields}},
    {.name = "EmptyTexts",
     .typed = {empties, zhang},
     .file = joined,
     .rows = {empties_fields, zhang_fields}},
    {.name = "FormulaLikeTextsInEveryTextColumn",
     .typed = {formulas, tabbed},
     .file = joined,
     .rows = {formulas_guarded, tabbed_guarded}},
    {.name = "FormulaGuardOff",
     .typed = {formulas, tabbed},
     .file = joined,
     .rows = {formulas_as_typed, tabbed_as_typed},
     .args = {"--no-formula-guard"}},
    // A 144-byte line: the writer put the wage down whole and the rest of the line one byte
    // right, and the columns are read so, a text with a space too. A hand-edited line
    // between them is read by its spaces and named.
    {.name = "WageTooWideBetweenGoodLines",
     .typed = {zhang, wide, spaced, wide_spaced, empties},
     .file =
         [](const std::vector<std::string>& lines) {
           return lines.at(0) + lines.at(1) + lines.at(2) + lines.at(3) + "1006 a b 30 c 1 d 2\n" +
                  lines.at(4);
         },
     .rows = {zhang_fields,
              wide_fields,
              spaced_fields,
              wide_spaced_fields,
              {"1006", "a", "b", "30", "c", "1.000000", "d", "2"},
              empties_fields},
     .errors = line_named("tarvik.txt", 5, read_by_spaces),
     .status = 1},
    {.name = "LastRecordCutInTheMiddle",
     .typed = {zhang, spaced, empties},
     .file =
         [](const std::vector<std::string>& lines) {
           return lines.at(0) + lines.at(1) + lines.at(2).substr(0, 90);
         },
     .rows = {zhang_fields, spaced_fields},
     .errors = line_named("tarvik.txt", 3, cut_short),
     .status = 1},
    {.name = "CrLfLines",
     .typed = {zhang, spaced, empties},
     .file = [](const std::vector<std::string>& lines) { return crlf(joined(lines)); },
     .rows = {zhang_fields, spaced_fields, empties_fields}},
    {.name = "StandardInputFromAFile",
     .typed = {spaced, empties},
     .file = joined,
     .rows = {spaced_fields, empties_fields},
     .args = {"-"},
     .how = feed::stdin_file},
    {.name = "StandardInputThroughAPipe",
     .typed = {spaced, wide, empties},
     .file = [](const std::vector<std::string>& lines) { return joined(lines) + "1006 a b"; },
     .rows = {spaced_fields, wide_fields, empties_fields},
     .errors = line_named("(standard input)", 4, cut_short),
     .status = 1,
     .args = {"-"},
     .how = feed::stdin_pipe},
};

class StaffExportTyped : public testing::TestWithParam<spreadsheet_case> {};

TEST_P(StaffExportTyped, SpreadsheetGetsTheFieldsTyped) {
  if (std::string(STAFF_PYTHON3).empty()) GTEST_SKIP() << "no python3 on the build machine";
  const spreadsheet_case& c = GetParam();
  const std::vector<std::string> lines = filed_lines(c.typed);
  ASSERT_EQ(lines.size(), c.typed.size()) << "staff_v3 did not file every record";
  const std::string file = c.file(lines);
  const run_result r = c.how == feed::stdin_pipe ? run_with_piped_input(file, c.args)
                       : c.how == feed::stdin_file
                           ? run(STAFF_EXPORT, file, {.args = c.args})
                           : run(STAFF_EXPORT, "", {.file_before = file, .args = c.args});
  EXPECT_FALSE(r.hung);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.errors, c.errors);

  work_dir dir("staff-export-typed");
  const std::filesystem::path csv_path = dir / "export.csv", wanted_path = dir / "wanted.json";
  spill(csv_path, r.screen);
  spill(wanted_path, json_rows(c.rows));
  const std::string command = std::string(STAFF_PYTHON3) + " " + STAFF_TEST_SOURCE_DIR +
                              "/export_fields_check.py " + csv_path.string() + " " +
                              wanted_path.string();
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

INSTANTIATE_TEST_SUITE_P(Export, StaffExportTyped, testing::ValuesIn(spreadsheet_cases),
                         [](const auto& p) { return p.param.name; });

}  // namespace
