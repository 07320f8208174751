// staff_export in its user's language: the help, the warnings and the errors come from the
// message catalogue, chosen by the locale as gettext chooses it, English otherwise. Through a
// pipe or into a file they are in the locale's character set; at a terminal in the
// terminal's, as the dialogue is. The CSV and the exit status are the same in every language.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <locale.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "harness.h"
#include "launcher.h"
#include "pty_screen.h"
#include "record_lines.h"
#include "staff_v3_screens.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* chinese = "zh_CN.UTF-8";

// LOCPATH for the Chinese locales, UTF-8 and GBK, empty when the machine has both of its
// own: gettext translates only in a locale that exists. Else this test process makes them
// with localedef into the build tree, where the next test processes find them (LOCPATH then
// hides the machine's own); two at once each make their own and the first to rename theirs
// into place wins.
constexpr const char* chinese_gbk = "zh_CN.GBK";

bool machine_has(const char* name) {
  locale_t l = ::newlocale(LC_ALL_MASK, name, nullptr);
  if (l != nullptr) ::freelocale(l);
  return l != nullptr;
}

const std::vector<std::string>& chinese_locale_path() {
  static const std::vector<std::string> path = []() -> std::vector<std::string> {
    if (machine_has(chinese) && machine_has(chinese_gbk)) return {};
    const fs::path made = fs::path(STAFF_TEST_OUTPUT_DIR) / "locales";
    const auto whole = [&made] {
      return fs::exists(made / chinese / "LC_CTYPE") && fs::exists(made / chinese_gbk / "LC_CTYPE");
    };
    if (!whole()) {
      const fs::path mine = made.string() + "." + std::to_string(::getpid());
      fs::create_directories(mine);
      for (const auto& [locale, charmap] : {std::pair{chinese, "UTF-8"}, {chinese_gbk, "GBK"}}) {
        const std::string command = std::string("localedef -i zh_CN -f ") + charmap + " '" +
                                    (mine / locale).string() + "' >>'" +
                                    (mine / "localedef.log").string() + "' 2>&1";
        std::system(command.c_str());  // it warns, with status 1, of what zh_CN leaves out
      }
      std::error_code ec;
      fs::rename(mine, made, ec);
      if (ec && !whole()) {  // what an older test program left, without the GBK one
        fs::remove_all(made, ec);
        fs::rename(mine, made, ec);
      }
      fs::remove_all(mine, ec);  // another process was first
    }
    if (!whole())
      ADD_FAILURE() << "localedef made no Chinese locales (is Debian's locales installed?)";
    return {"LOCPATH=" + made.string()};
  }();
  return path;
}

// The environment of a run in the given locale variables: the build's catalogues, and the
// Chinese locale where the machine has none.
std::vector<std::string> environment_with(std::vector<std::string> variables) {
  variables.push_back(std::string("STAFF_TEXTDOMAINDIR=") + STAFF_TEST_CATALOGUES);
  for (const std::string& v : chinese_locale_path()) variables.push_back(v);
  return variables;
}

void skip_without_catalogues() {
  if (std::string(STAFF_TEST_CATALOGUES).empty()) GTEST_SKIP() << "built without catalogues";
}

// The locale as a shell would set it: LC_ALL (none when empty) and the other variables.
struct language_case {
  std::string name;
  std::string lc_all = {};
  std::vector<std::string> variables = {};
  bool in_chinese = false;
  bool posix_only = false;  // what Wine never passes on (it runs in a UTF-8 locale)
  bool in_gbk = false;      // the locale's character set is GBK
};

std::ostream& operator<<(std::ostream& os, const language_case& c) { return os << c.name; }

class StaffExportLanguage : public testing::TestWithParam<language_case> {};

const language_case language_cases[] = {
    {.name = "LcAll", .lc_all = chinese, .in_chinese = true},
    {.name = "Lang", .variables = {"LANG=zh_CN.UTF-8"}, .in_chinese = true},
    {.name = "LcMessagesBeforeLang",
     .variables = {"LANG=C.UTF-8", "LC_MESSAGES=zh_CN.UTF-8"},
     .in_chinese = true},
    // LANGUAGE lists languages in the order wanted: one without a catalogue is passed over.
    {.name = "LanguageList",
     .variables = {"LANG=zh_CN.UTF-8", "LANGUAGE=fr:zh_CN"},
     .in_chinese = true},
    {.name = "LanguageInCUtf8",
     .lc_all = "C.UTF-8",
     .variables = {"LANGUAGE=zh_CN"},
     .in_chinese = true},
    {.name = "GbkLocale",
     .lc_all = chinese_gbk,
     .in_chinese = true,
     .posix_only = true,
     .in_gbk = true},
    {.name = "CUtf8", .lc_all = "C.UTF-8", .in_chinese = false},
    {.name = "LcAllBeforeLang",
     .lc_all = "C.UTF-8",
     .variables = {"LANG=zh_CN.UTF-8"},
     .in_chinese = false},
    // The C locale speaks English whatever LANGUAGE asks.
    {.name = "CIgnoresLanguage",
     .lc_all = "C",
     .variables = {"LANGUAGE=zh_CN"},
     .in_chinese = false,
     .posix_only = true},
};

// Through a pipe the texts are in the locale's character set, UTF-8 here; the Windows
// programs write GBK, Windows' Chinese code page.
std::string in_pipe(const std::string& utf8, bool in_gbk = false) {
  return windows_programs || in_gbk ? gbk(utf8) : utf8;
}

const std::string chinese_synopsis =
    "用法：staff_export [--xlsx] [-o 输出文件 [--no-backup]] [--bom] [--gbk]\n"
    "                    [--no-formula-guard] [文件]\n";
const std::string english_synopsis =
    "Usage: staff_export [--xlsx] [-o OUTPUT [--no-backup]] [--bom] [--gbk]\n"
    "                    [--no-formula-guard] [FILE]\n";
// In either language, for the clerk on Windows.
const std::string workbook_line = "\n  staff_export -o 职工.xlsx\n";

TEST_P(StaffExportLanguage, HelpSpeaksIt) {
  const language_case& c = GetParam();
  skip_without_catalogues();
  if (c.posix_only && windows_programs) GTEST_SKIP() << "Wine runs in a UTF-8 locale";
  const run_result r =
      run(STAFF_EXPORT, "",
          {.args = {"--help"}, .locale = c.lc_all, .environment = environment_with(c.variables)});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.errors, "");
  const std::string synopsis =
      c.in_chinese ? in_pipe(chinese_synopsis, c.in_gbk) : english_synopsis;
  EXPECT_EQ(r.screen.rfind(synopsis, 0), 0u) << readable(r.screen);
  const std::string status_head =
      c.in_chinese ? in_pipe("\n退出状态：0 表示", c.in_gbk) : "\nExit status: 0 ";
  EXPECT_NE(r.screen.find(status_head), std::string::npos) << readable(r.screen);
  // The English help names the workbook 职工.xlsx too, in the locale's character set.
  EXPECT_NE(r.screen.find(in_pipe(workbook_line, c.in_gbk || c.lc_all == "C")), std::string::npos)
      << readable(r.screen);
  for (const char* option : {"-o, --output", "--no-backup", "--xlsx", "--bom", "--gbk",
                             "--no-formula-guard", "--help", "--version"}) {
    EXPECT_NE(r.screen.find(std::string("\n  ") + option + " "), std::string::npos) << option;
  }
}

INSTANTIATE_TEST_SUITE_P(Export, StaffExportLanguage, testing::ValuesIn(language_cases),
                         [](const auto& p) { return p.param.name; });

// A warning or an error in Chinese, against the same run in English: the CSV and the status
// are the same.
struct message_case {
  std::string name;
  std::vector<std::string> args = {};
  std::optional<std::string> file = {};  // tarvik.txt, raw bytes
  std::string input = {};                // standard input, raw bytes
  std::string errors;                    // UTF-8, as the clerk reads it
  int status = 1;
  std::function<void(const fs::path& work)> setup = {};  // the working directory further
  std::vector<std::string> environment = {};
  bool posix_only = false;  // what the Windows programs never meet
};

std::ostream& operator<<(std::ostream& os, const message_case& c) { return os << c.name; }

class StaffExportChinese : public testing::TestWithParam<message_case> {};

TEST_P(StaffExportChinese, Messages) {
  const message_case& c = GetParam();
  skip_without_catalogues();
  if (c.posix_only && windows_programs) GTEST_SKIP() << "a POSIX program's only";
  const run_options options{
      .file_before = c.file, .args = c.args, .setup = c.setup, .environment = c.environment};
  run_options in_chinese = options;
  in_chinese.locale = chinese;
  in_chinese.environment = environment_with(c.environment);
  const run_result r = run(STAFF_EXPORT, c.input, in_chinese);
  const run_result english = run(STAFF_EXPORT, c.input, options);
  EXPECT_FALSE(r.hung);
  EXPECT_EQ(r.status, c.status);
  EXPECT_TRUE(same_bytes(r.errors, in_pipe(c.errors)));
  EXPECT_EQ(english.status, r.status);
  EXPECT_NE(english.errors, r.errors);
  EXPECT_TRUE(same_bytes(r.screen, english.screen)) << "the CSV depends on the language";
}

const std::string zhang_and_li = gbk(v3::zhang.line + v3::li.line);

const message_case message_cases[] = {
    {.name = "CannotOpen",
     .errors = "staff_export：tarvik.txt：无法打开（文件不存在、无法读取或不是普通文件）\n"},
    {.name = "UnknownOption",
     .args = {"--utf16"},
     .file = zhang_and_li,
     .errors = "staff_export：无法识别的选项 --utf16；请运行 staff_export --help 查看用法\n",
     .status = 2},
    {.name = "TwoFiles",
     .args = {"a", "b"},
     .errors = "staff_export：最多只能指定一个文件；请运行 staff_export --help 查看用法\n",
     .status = 2},
    {.name = "BomWithGbk",
     .args = {"--bom", "--gbk"},
     .errors = "staff_export：--bom 标记的是 UTF-8，不能与 --gbk 同时使用；请运行 staff_export "
               "--help 查看用法\n",
     .status = 2},
    {.name = "LinesNamed",
     .file = "1 a b 2 c 3.5 d 3\n" + gbk(v3::zhang.line) + "\n" +
             gbk("9 王五 男 30 大专 1 南京\n") + std::string(2000, 'x') + "\n" + gbk(v3::li.line) +
             "9 x y 30 z d 1 e 12",
     .errors =
         "staff_export：tarvik.txt 第 1 行：不是 staff_v3 所写格式的记录行，已按字段间的空格"
         "读取，请核对该行\n"
         "staff_export：tarvik.txt 第 3 行：空行，未导出\n"
         "staff_export：tarvik.txt 第 4 行：不是 staff_v3 所写格式的记录行，且无法分辨各字段，"
         "未导出\n"
         "staff_export：tarvik.txt 第 5 行：比任何记录行都长，未导出\n"
         "staff_export：tarvik.txt 第 7 行：最后一条记录不完整（文件在记录中间结束），未导出\n"},
    {.name = "WholeLastRecordWithoutItsLineEnd",
     .file = gbk(v3::zhang.line + v3::li.line.substr(0, v3::li.line.size() - 1)),
     .errors = "staff_export：tarvik.txt 第 2 行：最后一行没有换行符，但记录完整，已导出\n"},
    {.name = "StandardInputByItsName",
     .args = {"-"},
     .input = zhang_and_li + "\n",
     .errors = "staff_export：标准输入 第 3 行：空行，未导出\n"},
    // The file's name goes out as it was typed: UTF-8 from a UTF-8 shell here, the Windows
    // code page's (GBK) on Windows, where the system hands it over so.
    {.name = "FileNameAsTyped",
     .args = {"副本.txt"},
     .errors = "staff_export：副本.txt：无法打开（文件不存在、无法读取或不是普通文件）\n"},
    {.name = "OutputWithoutItsName",
     .args = {"-o"},
     .errors = "staff_export：-o 后面要写输出文件的名字；请运行 staff_export --help 查看用法\n",
     .status = 2},
    {.name = "EmptyOutputName",
     .args = {"--output="},
     .errors = "staff_export：输出文件的名字是空的；请运行 staff_export --help 查看用法\n",
     .status = 2},
    {.name = "ByteOrderMarkWithAWorkbook",
     .args = {"--bom", "-o", "职工.xlsx"},
     .errors = "staff_export：--bom 和 --gbk 只用于 CSV，不能与工作簿同时使用；请运行 "
               "staff_export --help 查看用法\n",
     .status = 2},
    {.name = "TheDataFileItself",
     .args = {"-o", "tarvik.txt"},
     .file = zhang_and_li,
     .errors = "staff_export：tarvik.txt：这就是正在导出的文件，不能覆盖；请用 -o 指定另一个文件\n",
     .status = 2},
    {.name = "OutputCannotBeWritten",
     .args = {"-o", "nowhere/职工.xlsx"},
     .file = zhang_and_li,
     .errors = "staff_export：nowhere/职工.xlsx：无法在它所在的文件夹里建立临时文件夹（文件夹是否"
               "不存在、只读，或者磁盘已满？）；该文件保持原样\n"},
    {.name = "OutputNotARegularFile",
     .args = {"-o", "."},
     .file = zhang_and_li,
     .errors = "staff_export：.：不是普通文件（是文件夹、设备、命名管道或套接字），所以不替换它；"
               "要写到设备或管道，请用重定向，不要用 -o\n"},
    {.name = "EarlierExportKept",
     .args = {"-o", "职工.xlsx"},
     .file = zhang_and_li,
     .errors = "staff_export：原来的 职工.xlsx 已改名保留为 职工（上次导出）.xlsx\n",
     .status = 0,
     .setup = [](const fs::path& work) { spill(work / "职工.xlsx", "an earlier export"); }},
    {.name = "EarlierExportCannotBeKept",
     .args = {"-o", "职工.xlsx"},
     .file = zhang_and_li,
     .errors = "staff_export：职工（上次导出）.xlsx：不是普通文件，原来的 职工.xlsx 无法改名保留为"
               "它；两者都保持原样（请用 -o 指定另一个文件，或者加上 --no-backup）\n",
     .setup =
         [](const fs::path& work) {
           spill(work / "职工.xlsx", "an earlier export");
           fs::create_directory(work / "职工（上次导出）.xlsx");
         }},
    {.name = "NoTemporaryFolderForTheWorkbook",
     .args = {"--xlsx"},
     .file = zhang_and_li,
     .errors = "staff_export：/nonexistent：无法在这里为工作簿建立临时文件夹；请把 TMPDIR 设为可以"
               "写入的文件夹，或者用 -o\n",
     .environment = {"TMPDIR=/nonexistent"},
     .posix_only = true},
    // A folder is no data file, as a device or a named pipe is none.
    {.name = "NotARegularFile",
     .args = {"."},
     .errors = "staff_export：.：无法打开（文件不存在、无法读取或不是普通文件）\n"},
    {.name = "InvalidGbk",
     .file = record_line("1001", "a\xB0", "x", "20", "x", "1.000000", "y", "2"),
     .errors =
         "staff_export：tarvik.txt 第 1 行：有 1 个字节不是有效的 GBK 编码，已写成 U+FFFD（在表格里"
         "显示为菱形中的问号），请核对该行\n"},
};

INSTANTIATE_TEST_SUITE_P(Export, StaffExportChinese, testing::ValuesIn(message_cases),
                         [](const auto& p) { return p.param.name; });

// At a terminal the texts follow the terminal's encoding, as the dialogue does: UTF-8 at a
// UTF-8 one, GBK where the clerk says the terminal is GBK. The file name stays as typed.
struct terminal_case {
  std::string name;
  std::vector<std::string> variables;
  bool utf8;
};

std::ostream& operator<<(std::ostream& os, const terminal_case& c) { return os << c.name; }

class StaffExportAtTerminal : public testing::TestWithParam<terminal_case> {};

TEST_P(StaffExportAtTerminal, SpeaksTheTerminalsEncoding) {
  const terminal_case& c = GetParam();
  skip_without_catalogues();
  if (windows_programs) GTEST_SKIP() << "the Windows console speaks code page 936 itself";
  const auto as_shown = [&c](const std::string& utf8) { return c.utf8 ? utf8 : gbk(utf8); };
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, std::vector<std::string>{"副本.txt"},
        std::vector<std::string>{"--xlsx"}}) {
    SCOPED_TRACE(args[0]);
    work_dir dir("staff-export-terminal");
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    process p(STAFF_EXPORT, {.dir = dir.path(),
                             .args = args,
                             .streams = {in, slave, slave},
                             .locale = chinese,
                             .environment = environment_with(c.variables)});
    ::close(in), ::close(slave);
    pty_screen screen;
    // A workbook is refused for a terminal (status 2), before any file is read.
    const std::string wanted =
        args[0] == "--help" ? as_shown("用法：staff_export [--xlsx] [-o 输出文件 [--no-backup]]")
        : args[0] == "--xlsx"
            ? as_shown("staff_export：--xlsx 写出的是工作簿，不是给终端看的文字")
            : "staff_export" + as_shown("：") + "副本.txt" + as_shown("：无法打开");
    EXPECT_TRUE(screen.shows(master, wanted)) << readable(screen.bytes());
    EXPECT_EQ(p.wait().status, args[0] == "--help" ? 0 : args[0] == "--xlsx" ? 2 : 1);
    ::close(master);
  }
}

const terminal_case terminal_cases[] = {
    {.name = "Utf8", .variables = {}, .utf8 = true},
    {.name = "GbkAsTheClerkSays", .variables = {"STAFF_GBK_TERMINAL=1"}, .utf8 = false},
};

INSTANTIATE_TEST_SUITE_P(Export, StaffExportAtTerminal, testing::ValuesIn(terminal_cases),
                         [](const auto& p) { return p.param.name; });

}  // namespace
