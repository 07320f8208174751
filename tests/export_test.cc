// staff_export: tarvik.txt in, CSV bytes, messages and exit status out. The rows are the
// records the listing of a fresh staff_v3 shows, so several cases use the listing's files.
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
  std::string csv;                       // standard output, raw bytes
  std::string errors = {};
  int status = 0;
};

std::ostream& operator<<(std::ostream& os, const export_case& c) { return os << c.name; }

class StaffExport : public testing::TestWithParam<export_case> {};

TEST_P(StaffExport, Run) {
  const export_case& c = GetParam();
  const run_result r = run(STAFF_EXPORT, "", {.file_before = c.file, .args = c.args});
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

// The line of a record entered with an empty address: the telephone number is read as the
// address and the next line's staff number as the telephone number, and that next line,
// left without its staff number, ends the rows.
const std::string empty_address_line =
    record_line("1003", gbk("王五"), gbk("男"), "25", gbk("大专"), "900.000000", "", "5550000");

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
     .file = gbk("5 张,三 男 22 \"本科\" -1.25 a\"b,c 777\n"),
     .csv = header + "5,\"张,三\",男,22,\"\"\"本科\"\"\",-1.250000,\"a\"\"b,c\",777\r\n"},
    {.name = "CommaAndQuoteKeptAsGbk",
     .args = {"--gbk"},
     .file = gbk("5 张,三 男 22 本科 1 a\"b 777\n"),
     .csv = gbk(header + "5,\"张,三\",男,22,本科,1.000000,\"a\"\"b\",777\r\n")},
    // The wage in six decimals as the listing prints it, however it was written.
    {.name = "WagesAsTheListingPrintsThem",
     .file = "1 a b 2 c 123456789.5 d 3\n2 a b 2 c 1e3 d 3\n3 a b 2 c 0.0000005 d 3\n",
     .csv = header + "1,a,b,2,c,123456789.500000,d,3\r\n2,a,b,2,c,1000.000000,d,3\r\n" +
            "3,a,b,2,c,0.000000,d,3\r\n"},
    {.name = "EmptyTextShiftsTheFields",
     .file = empty_address_line + gbk(v3::li.line),
     .csv = header + "1003,王五,男,25,大专,900.000000,5550000,1002\r\n",
     .errors = "staff_export: tarvik.txt:2: no staff number here: the rows end, as staff_v3's "
               "listing does\n"},
    // The fields the file does not hold stay 0 or empty, as in a fresh slot of the listing.
    {.name = "LineCutShortAtTheEnd",
     .file = gbk(v3::zhang.line) + "9 x y 30 z",
     .csv = header + zhang_row + "9,x,y,30,z,0.000000,,0\r\n"},
    {.name = "AgeZeroEndsTheRows",
     .file = gbk(v3::zhang.line) +
             record_line("9", gbk("王五"), gbk("男"), "0", gbk("大专"), "1.000000", gbk("南京"),
                         "4321") +
             gbk(v3::li.line),
     .csv = header + zhang_row,
     .errors = "staff_export: tarvik.txt:2: age 0 ends the rows here, as it ends staff_v3's "
               "listing\n"},
    // staff_v2's record text runs its fields together: the read stops before the age.
    {.name = "TextOfAnotherFormGivesNoRows",
     .file = "7LiM30BA2.500000Road188",
     .csv = header,
     .errors = "staff_export: tarvik.txt:1: age 0 ends the rows here, as it ends staff_v3's "
               "listing\n"},
    // 0xB0 leads a two-byte character: '1' cannot be its second byte, and at the end of a
    // text it has none. Each lead then stands alone, and the bytes after it are read afresh.
    {.name = "InvalidGbkBecomesReplacementCharacters",
     .file = "1 a\xB0" + gbk("1张 男 20 x 1 北京") + "\xB0 2\n",
     .csv = header + "1,a\uFFFD1张,男,20,x,1.000000,北京\uFFFD,2\r\n",
     .errors = "staff_export: bytes not valid GBK, each written as U+FFFD: 2\n",
     .status = 1},
    {.name = "InvalidGbkKeptAsItIs",
     .args = {"--gbk"},
     .file = "1 a\xFF"
             "b x 20 x 1 y\xB0 2\n",
     .csv = gbk(header) + "1,a\xFF"
                          "b,x,20,x,1.000000,y\xB0,2\r\n"},
    {.name = "MissingFile", .csv = "", .errors = cannot_open_tarvik, .status = 1},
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
  EXPECT_EQ(r.screen.rfind("Usage: staff_export [--bom] [--gbk] [FILE]\n", 0), 0u) << r.screen;
  for (const char* option : {"--bom", "--gbk", "--help", "--version"}) {
    EXPECT_NE(r.screen.find(std::string("  ") + option + " "), std::string::npos) << option;
  }
}

// An independent reader of the CSV: Python's csv module, which knows RFC 4180's quoting,
// against the listing that staff_v3 prints for the same file. The file mixes what shifts
// or quotes a field, on both sides of line 9000, and ends with a line that stops the rows.
TEST(StaffExportSpreadsheet, CsvReaderGetsTheListingsFields) {
  if (std::string(STAFF_PYTHON3).empty()) GTEST_SKIP() << "no python3 on the build machine";
  const std::string tricky =
      gbk(v3::zhang.line) + gbk("5 张,三 男 22 \"本科\" -1.25 a\"b,c 777\r\n") + gbk(v3::li.line);
  std::string file = tricky;
  for (int k = 1; k <= 9000; ++k) {
    const std::string n = std::to_string(k);
    file += record_line(n, "A", "M", "20", "B", "1.000000", "C", n);
  }
  file += tricky + empty_address_line + gbk(v3::zhang.line);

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
