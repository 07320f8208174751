// Whole sessions as golden files: tests/testdata/<program>/<session>.txt holds what the clerk
// types, tarvik.txt before the run if there was one, and what the program printed, its exit
// status and tarvik.txt afterwards, in UTF-8 so that a person reads it as the screen shows it.
// The runner converts each section to GBK, runs the program and compares every byte.
//
// A file is a few lines of description, then sections, each under its marker line:
//   -- input --              the bytes on standard input
//   -- tarvik.txt before --  (optional) the data file the run starts with
//   -- screen --             every byte on standard output
//   -- status --             the exit status
//   -- tarvik.txt after --   the data file afterwards; no such section: there is none
// A line that ends in " (no-eol)" has no line end (Cram's mark), so a menu printed straight
// after a staff number, or "Cannot open file" as the last bytes, shows at a glance. A line
// that ends in " (esc)" spells bytes that are no GBK text as \xNN and a backslash as \\.
// Trailing spaces belong to their line (the listing's rows end in spaces).
//
// After an intended change of what the programs print, rewrite the files from the programs'
// own output and read the difference in git before committing it:
//   STAFF_UPDATE_GOLDEN=1 ctest --test-dir build -R Golden
// A new file is picked up when the test program is next built (the tests are listed then).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view no_eol_mark = " (no-eol)";
constexpr std::string_view esc_mark = " (esc)";

// The sections of a golden file, GBK bytes as the program sees them.
struct session {
  std::string description;  // the lines before the first marker, as they are
  std::string input;
  std::optional<std::string> file_before;
  std::string screen;
  int status = 0;
  std::optional<std::string> file_after;
};

bool is_marker(std::string_view line) {
  return line.size() > 6 && line.starts_with("-- ") && line.ends_with(" --");
}

// A line spelled with escapes: \\ is a backslash, \xNN a byte; the text between is UTF-8.
std::string unescape(std::string_view line) {
  std::string bytes;
  std::string text;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\\' || i + 1 == line.size()) {
      text += line[i];
      continue;
    }
    bytes += gbk(text);
    text.clear();
    if (line[i + 1] == 'x' && i + 3 < line.size()) {
      unsigned value = 0;
      std::from_chars(line.data() + i + 2, line.data() + i + 4, value, 16);
      bytes += static_cast<char>(value);
      i += 3;
    } else {
      bytes += line[i + 1];
      ++i;
    }
  }
  return bytes + gbk(text);
}

// The GBK bytes of one section's lines.
std::string section_bytes(const std::vector<std::string_view>& lines) {
  std::string bytes;
  for (std::string_view line : lines) {
    bool eol = true;
    if (line.ends_with(no_eol_mark)) {
      line.remove_suffix(no_eol_mark.size());
      eol = false;
    }
    if (line.ends_with(esc_mark)) {
      line.remove_suffix(esc_mark.size());
      bytes += unescape(line);
    } else {
      bytes += gbk(line);
    }
    if (eol) bytes += '\n';
  }
  return bytes;
}

session parse(std::string_view text) {
  std::map<std::string, std::vector<std::string_view>> sections;
  std::string description;
  std::vector<std::string_view>* current = nullptr;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (is_marker(line)) {
      current = &sections[std::string(line.substr(3, line.size() - 6))];
    } else if (current) {
      current->push_back(line);
    } else {
      description += std::string(line) + "\n";
    }
  }
  session s;
  s.description = description;
  s.input = section_bytes(sections["input"]);
  s.screen = section_bytes(sections["screen"]);
  const std::string status = section_bytes(sections["status"]);
  s.status = std::atoi(status.c_str());
  if (sections.contains("tarvik.txt before")) {
    s.file_before = section_bytes(sections["tarvik.txt before"]);
  }
  if (sections.contains("tarvik.txt after")) {
    s.file_after = section_bytes(sections["tarvik.txt after"]);
  }
  return s;
}

bool printable_ascii(char c) { return (c >= ' ' && c <= '~') || c == '\t'; }

// One line of GBK bytes as a person reads it: plain UTF-8 where it is all printable GBK text,
// otherwise marked, every byte that is not printable ASCII spelled \xNN.
std::string spelled_line(std::string_view line) {
  bool plain = !is_marker(line) && !line.ends_with(no_eol_mark) && !line.ends_with(esc_mark) &&
               std::none_of(line.begin(), line.end(), [](char c) {
                 return static_cast<unsigned char>(c) < 0x80 && !printable_ascii(c);
               });
  std::string utf8;
  if (plain) {
    utf8 = readable(line);
    try {
      plain = gbk(utf8) == line;  // no undecodable byte was spelled \xNN
    } catch (const std::exception&) {
      plain = false;
    }
  }
  if (plain) return utf8;
  std::string escaped;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\\') {
      escaped += "\\\\";
    } else if (printable_ascii(c) && !(i == 0 && is_marker(line))) {
      escaped += c;
    } else {
      static constexpr char hex[] = "0123456789ABCDEF";
      const auto u = static_cast<unsigned char>(c);
      escaped += std::string("\\x") + hex[u >> 4] + hex[u & 15];
    }
  }
  return escaped + std::string(esc_mark);
}

std::string spelled_section(std::string_view name, std::string_view bytes) {
  std::string out = "-- " + std::string(name) + " --\n";
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    if (end == std::string_view::npos) {
      out += spelled_line(bytes) + std::string(no_eol_mark) + "\n";
      break;
    }
    out += spelled_line(bytes.substr(0, end)) + "\n";
    bytes.remove_prefix(end + 1);
  }
  return out;
}

std::string spelled(const session& s) {
  std::string out = s.description;
  out += spelled_section("input", s.input);
  if (s.file_before) out += spelled_section("tarvik.txt before", *s.file_before);
  out += spelled_section("screen", s.screen);
  out += spelled_section("status", std::to_string(s.status) + "\n");
  if (s.file_after) out += spelled_section("tarvik.txt after", *s.file_after);
  return out;
}

struct golden_file {
  std::string name;  // the test's name, from the file's
  std::string program;
  fs::path path;
};

void PrintTo(const golden_file& g, std::ostream* os) { *os << g.path.filename().string(); }

// session_of_one_record.txt is the test SessionOfOneRecord.
std::string camel_case(std::string_view stem) {
  std::string name;
  bool upper = true;
  for (const char c : stem) {
    if (!std::isalnum(static_cast<unsigned char>(c))) {
      upper = true;
      continue;
    }
    name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    upper = false;
  }
  return name;
}

std::vector<golden_file> golden_files(const char* folder, const std::string& program) {
  std::vector<golden_file> files;
  const fs::path dir = fs::path(STAFF_TEST_SOURCE_DIR) / "testdata" / folder;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    if (e.path().extension() != ".txt") continue;
    files.push_back({camel_case(e.path().stem().string()), program, e.path()});
  }
  std::sort(files.begin(), files.end(),
            [](const golden_file& a, const golden_file& b) { return a.name < b.name; });
  return files;
}

// The program built here, or the one of that name in STAFF_GOLDEN_PROGRAM_DIR: the package
// check runs these sessions with the programs its package installs.
std::string program_to_run(const std::string& built) {
  const char* dir = std::getenv("STAFF_GOLDEN_PROGRAM_DIR");
  if (dir == nullptr || *dir == '\0') return built;
  return (fs::path(dir) / fs::path(built).filename()).string();
}

class Golden : public testing::TestWithParam<golden_file> {};

TEST_P(Golden, Session) {
  const golden_file& g = GetParam();
  const session expected = parse(slurp(g.path));
  const run_result r =
      run(program_to_run(g.program), expected.input, {.file_before = expected.file_before});
  ASSERT_FALSE(r.hung);
  EXPECT_EQ(r.errors, "");
  const session actual{
      expected.description, expected.input, expected.file_before, r.screen, r.status, r.file};
  if (std::getenv("STAFF_UPDATE_GOLDEN")) {
    spill(g.path, spelled(actual));
    std::cout << "rewrote " << g.path.string() << "\n";
    return;
  }
  const std::string written = spelled(actual);
  if (written != slurp(g.path)) {
    // Beside the build's other actual screens, in the golden file's own form, for diff.
    const fs::path out =
        fs::path(STAFF_TEST_OUTPUT_DIR) /
        (g.path.parent_path().filename().string() + "_" + g.path.filename().string() + ".actual");
    spill(out, written);
    ADD_FAILURE() << "this run differs from " << g.path.string() << ": diff it with "
                  << out.string();
  }
  EXPECT_TRUE(same_bytes(r.screen, expected.screen)) << "the screen differs";
  EXPECT_EQ(r.status, expected.status);
  EXPECT_EQ(r.file.has_value(), expected.file_after.has_value()) << "tarvik.txt afterwards";
  if (r.file && expected.file_after) {
    EXPECT_TRUE(same_bytes(*r.file, *expected.file_after)) << "tarvik.txt differs";
  }
  // The file must read back as it was written, or an update would not keep what it read.
  EXPECT_TRUE(spelled(expected) == slurp(g.path))
      << g.path.string() << " is not in the form this runner writes";
  // The same session through a pipe, as a script driving the register feeds it.
  const run_result piped = run(program_to_run(g.program), expected.input,
                               {.file_before = expected.file_before, .input = input_kind::pipe});
  ASSERT_FALSE(piped.hung) << "through a pipe";
  EXPECT_TRUE(same_bytes(piped.screen, expected.screen)) << "the screen differs through a pipe";
  EXPECT_EQ(piped.status, expected.status) << "through a pipe";
  EXPECT_EQ(piped.file, r.file) << "tarvik.txt differs through a pipe";
}

// Every line end typed as CR LF, as in an answer file made on Windows.
std::string with_crlf(std::string_view lf) {
  std::string crlf;
  for (std::size_t i = 0; i < lf.size(); ++i) {
    if (lf[i] == '\n' && (i == 0 || lf[i - 1] != '\r')) crlf += '\r';
    crlf += lf[i];
  }
  return crlf;
}

// The same session answered with CR LF line ends gives the same screen, status and data file,
// from a file and through a pipe.
TEST_P(Golden, SessionWithCrLfAnswers) {
  const golden_file& g = GetParam();
  const session expected = parse(slurp(g.path));
  const std::string input = with_crlf(expected.input);
  for (const input_kind kind : input_kinds) {
    SCOPED_TRACE(name_of(kind));
    const run_result r =
        run(program_to_run(g.program), input, {.file_before = expected.file_before, .input = kind});
    ASSERT_FALSE(r.hung);
    EXPECT_EQ(r.errors, "");
    EXPECT_TRUE(same_bytes(r.screen, expected.screen)) << "the screen differs";
    EXPECT_EQ(r.status, expected.status);
    EXPECT_EQ(r.file.has_value(), expected.file_after.has_value()) << "tarvik.txt afterwards";
    if (r.file && expected.file_after) {
      EXPECT_TRUE(same_bytes(*r.file, *expected.file_after)) << "tarvik.txt differs";
    }
  }
}

const auto test_name = [](const auto& p) { return p.param.name; };
INSTANTIATE_TEST_SUITE_P(StaffV3, Golden, testing::ValuesIn(golden_files("staff_v3", STAFF_V3)),
                         test_name);
INSTANTIATE_TEST_SUITE_P(StaffV2, Golden, testing::ValuesIn(golden_files("staff_v2", STAFF_V2)),
                         test_name);
INSTANTIATE_TEST_SUITE_P(StaffV1, Golden, testing::ValuesIn(golden_files("staff_v1", STAFF_V1)),
                         test_name);

// The format itself, on bytes that need every mark.
TEST(GoldenFormat, ReadsBackWhatItWrites) {
  const session cases[] = {
      {"A description.\n", "1\n", std::nullopt, "", 0, std::nullopt},
      {"", "", std::string(""), "Cannot open file", 1, std::nullopt},
      {"", "a\\b\r\n\x81", std::nullopt, gbk("主菜单:\n") + "1001" + gbk("主"), 0, "x\n"},
      {"", "-- input --\nx (esc)\ny (no-eol)", std::nullopt, "\t\x1b[K\n\n", 0, ""},
  };
  for (const session& s : cases) {
    SCOPED_TRACE(readable(spelled(s)));
    const session back = parse(spelled(s));
    EXPECT_EQ(back.description, s.description);
    EXPECT_TRUE(same_bytes(back.input, s.input));
    EXPECT_EQ(back.file_before, s.file_before);
    EXPECT_TRUE(same_bytes(back.screen, s.screen));
    EXPECT_EQ(back.status, s.status);
    EXPECT_EQ(back.file_after, s.file_after);
  }
}

TEST(GoldenFormat, MarksAreSpelledOut) {
  EXPECT_EQ(spelled_section("screen", gbk("主菜单:\n") + "1001"),
            "-- screen --\n主菜单:\n1001 (no-eol)\n");
  EXPECT_EQ(spelled_section("input", "a\\b\r\n"), "-- input --\na\\\\b\\x0D (esc)\n");
}

}  // namespace
