// staff_export: tarvik.txt in, CSV bytes, messages and exit status out. A record line is read
// by its columns; any other line is named on standard error, and makes the status 1.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "harness.h"
#include "launcher.h"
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

// A record line as staff_v3 writes it, its fields right-aligned in their columns.
std::string record_line(const std::string& number, const std::string& name, const std::string& sex,
                        const std::string& age, const std::string& education,
                        const std::string& wage, const std::string& address,
                        const std::string& phone) {
  std::string line;
  auto right = [&line](std::size_t width, const std::string& value) {
    if (value.size() < width) line.append(width - value.size(), ' ');
    line += value;
  };
  right(16, number), right(16, name), right(10, sex), right(10, age), right(30, education);
  right(15, wage), right(30, address), right(15, phone);
  return line + "\n";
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
    {.name = "InvalidGbkBecomesReplacementCharacters",
     .file = record_line("1", "a\xB0" + gbk("1张"), gbk("男"), "20", "x", "1.000000",
                         gbk("北京") + "\xB0", "2"),
     .csv = header + "1,a\uFFFD1张,男,20,x,1.000000,北京\uFFFD,2\r\n",
     .errors = "staff_export: bytes not valid GBK, each written as U+FFFD: 2\n",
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

// More lines than staff_v3's register has slots: all are exported. (Built here rather than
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
    ::close(in), ::close(out), ::close(err);
    e = p.wait();
  }
  EXPECT_FALSE(e.hung);
  EXPECT_EQ(e.status, 1);
  EXPECT_EQ(slurp(dir / "errors"), "staff_export: cannot write standard output\n");
}

TEST(StaffExportHelp, ShowsTheCommandLineAndEndsWell) {
  const run_result r = run(STAFF_EXPORT, "", {.args = {"--help"}});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.errors, "");
  EXPECT_EQ(r.screen.rfind("Usage: staff_export [--bom] [--gbk] [--no-formula-guard] [FILE]\n", 0),
            0u)
      << r.screen;
  for (const char* option : {"--bom", "--gbk", "--no-formula-guard", "--help", "--version"}) {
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

}  // namespace
