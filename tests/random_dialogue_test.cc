// Seeded random dialogues with every edition: valid answers mixed with numbers past 32 bits,
// signs alone, letters, empty lines, 100 000-byte lines, NUL bytes, invalid GBK, CR/LF
// mixtures and input that ends anywhere. Whatever the clerk types, a session ends by itself
// with no signal and no sanitizer report, the data file keeps its earlier bytes, every
// appended record is well formed, and no field is ever shown longer than it can be.
//
// The sessions are split into shards, each its own test, so that the test runner spreads them
// over processes; every session is reproducible from its shard and index.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"

namespace {

enum class edition { v1, v2, v3 };

constexpr int shards_per_edition = 10;
constexpr int sessions_per_shard = 120;

// What a clerk may type, good and bad. Texts are GBK bytes already.
class session_maker {
 public:
  session_maker(edition e, std::uint64_t seed) : edition_(e), rng_(seed) {}

  std::string make() {
    const int turns = pick(1, 10);
    for (int t = 0; t < turns; ++t) menu_turn();
    switch (pick(0, 2)) {
      case 0: line("0"); break;  // the clerk leaves
      case 1: break;             // input ends at a menu
      default:                   // input ends anywhere, even inside a line
        input_.resize(static_cast<std::size_t>(pick(0, static_cast<int>(input_.size()))));
    }
    return input_;
  }

 private:
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool chance(int percent) { return pick(1, 100) <= percent; }
  template <std::size_t N>
  std::string_view one_of(const std::string_view (&options)[N]) {
    return options[static_cast<std::size_t>(pick(0, N - 1))];
  }

  void line(std::string_view text) {
    input_ += text;
    static constexpr std::string_view ends[] = {"\n", "\r\n", "\r", "\n\r", "\n\n", " \n"};
    if (chance(4)) {
      input_ += ' ';  // the next answer typed on the same line
    } else {
      input_ += chance(85) ? ends[0] : one_of(ends);
    }
  }

  std::string huge_line() {
    switch (pick(0, 4)) {
      case 0: return std::string(100000, 'x');
      case 1: return std::string(100000, '9');  // a numeral of 100 000 digits
      case 2: {
        std::string s;
        for (int i = 0; i < 50000; ++i) s += "\xD5\xC5";  // one GBK character, 50 000 times
        return s;
      }
      case 3: return "-" + std::string(99999, '0') + "1";
      default: {
        std::string s(100000, 'a');
        s[50000] = '\0';
        return s;
      }
    }
  }

  std::string garbage() {
    static constexpr std::string_view junk[] = {
        "",
        "2147483648",
        "-2147483649",
        "99999999999999999999999",
        "4294967297",
        "+",
        "-",
        "+-1",
        "--1",
        "abc",
        "e",
        "o",
        "n",
        "E",
        "\t 7",
        "1 2",
        "1.5",
        "1e",
        "1e+",
        "nan",
        "inf",
        "-0",
        ".",
        "0x10",
        std::string_view("a\0b", 3),
        std::string_view("\0", 1),
        "\xFF\xFE\x80",
        "\x81",
        "\xA3\xB1",  // a full-width digit one
        "\r",
        "\x1B[A",
    };
    if (chance(3)) return huge_line();
    if (chance(5)) return std::string(static_cast<std::size_t>(pick(30, 400)), '7');
    return std::string(one_of(junk));
  }

  void int_answer(int lo, int hi) {
    if (chance(82)) {
      line(std::to_string(pick(lo, hi)));
    } else {
      line(garbage());
    }
  }

  void text_answer(std::size_t capacity) {
    static constexpr std::string_view texts[] = {
        "\xD5\xC5\xC8\xFD",  // two GBK characters
        "\xC4\xD0",          // one
        "Li",
        "M",
        "a b",
        " lead",
        "trail ",
        "\xB1\xBE\xBF\xC6",
        "Road 1",
        "x\ry",
        "\x81\x30\xFF",
        "12",
        "e",
    };
    if (chance(75)) {
      switch (pick(0, 5)) {
        case 0: line(std::string(capacity - 1, 'k')); return;  // just fits
        case 1: line(std::string(capacity, 'k')); return;      // one byte too many
        case 2: line(""); return;
        default: line(one_of(texts)); return;
      }
    }
    line(garbage());
  }

  void wage_answer() {
    if (edition_ == edition::v1) return int_answer(-5, 9000);
    static constexpr std::string_view wages[] = {
        "3000",  "2500.5", "-1.25", "0",  "1e3", "123456789", "1e308",     "4.9e-324",
        "1e309", "-1e400", ".5",    "5.", "+7",  "1E2",       "0.0000005", "99999999.9999995",
    };
    if (chance(80)) {
      line(one_of(wages));
    } else {
      line(garbage());
    }
  }

  void record() {
    const std::size_t wide = edition_ == edition::v1 ? 32 : 30;
    int_answer(-3, 3000);
    text_answer(16);
    text_answer(4);
    int_answer(-1, 99);
    text_answer(wide);
    wage_answer();
    text_answer(wide);
    int_answer(0, 99999999);
  }

  void entry() {
    int n = chance(85) ? pick(0, 3) : pick(-2, 5);
    if (chance(5)) {
      line(garbage());
      n = 1;
    } else {
      line(std::to_string(n));
    }
    for (int batch = 0; batch < 3; ++batch) {
      for (int i = 0; i < n; ++i) record();
      if (edition_ == edition::v1) return;
      static constexpr std::string_view answers[] = {"e", "o", "n", "E", "", "eo", "x"};
      const std::string_view answer = chance(30) ? "e" : one_of(answers);
      line(answer);
      if (answer.empty() || answer[0] != 'e') return;
    }
  }

  void search() {
    const int mode = chance(85) ? pick(1, 3) : pick(-1, 5);
    line(std::to_string(mode));
    if (edition_ == edition::v1) return;
    if (mode == 2) int_answer(-3, 3000);
    if (mode == 1) text_answer(30);
    if (mode == 3) text_answer(16);
  }

  void modify() {
    for (int turns = pick(0, 4); turns > 0; --turns) {
      const int field = pick(0, 10);
      line(std::to_string(field));
      switch (field) {
        case 1:
        case 4:
        case 8: int_answer(-3, 3000); break;
        case 2: text_answer(16); break;
        case 3: text_answer(4); break;
        case 5:
        case 7: text_answer(30); break;
        case 6: wage_answer(); break;
        default: break;
      }
    }
    line("9");
  }

  void delete_or_modify() {
    const int action = chance(85) ? pick(1, 2) : pick(0, 3);
    line(std::to_string(action));
    if (edition_ == edition::v1) return;
    const int query = pick(1, 3);
    int_answer(query, query);
    if (query == 1) int_answer(-3, 3000);
    if (query == 2) text_answer(16);
    int_answer(1, 2);  // the confirmation
    if (edition_ == edition::v3) int_answer(-1, 4);
    if (action == 2) modify();
  }

  void menu_turn() {
    const int roll = pick(1, 100);
    if (roll <= 35) {
      line("1"), entry();
    } else if (roll <= 50) {
      line("2");
    } else if (roll <= 68) {
      line("3"), search();
    } else if (roll <= 86) {
      line("4"), delete_or_modify();
    } else if (roll <= 93) {
      line("5");
    } else if (roll <= 95) {
      line("0");
    } else {
      line(garbage());
    }
  }

  edition edition_;
  std::mt19937_64 rng_;
  std::string input_;
};

// The data file as a session finds it: absent, empty, or holding what earlier runs (of either
// edition, or of none) left.
std::optional<std::string> file_before(std::mt19937_64& rng) {
  const std::string full_line =
      "            1001            \xD5\xC5\xC8\xFD        \xC4\xD0        30             "
      "             \xB1\xBE\xBF\xC6    3000.000000                         Road1       "
      "12345678\n";
  switch (std::uniform_int_distribution<int>(0, 5)(rng)) {
    case 0: return std::nullopt;
    case 1: return "";
    case 2: return full_line + full_line;
    case 3: return "7LiM30BA2.500000Road188";
    case 4: return full_line + "           -5 half a line";
    default: return std::string("\xFF\x00\n\n  zz", 8);
  }
}

// ---- What the data file may gain ----

bool is_int_text(std::string_view t) {
  std::string_view digits = t;
  if (!digits.empty() && digits[0] == '-') digits.remove_prefix(1);
  if (digits.empty() || digits.size() > 10) return false;
  if (digits.size() > 1 && digits[0] == '0') return false;
  if (t == "-0") return false;
  for (char c : digits)
    if (c < '0' || c > '9') return false;
  const long long v = std::stoll(std::string(t));
  return v >= INT32_MIN && v <= INT32_MAX;
}

bool is_fixed6_text(std::string_view t) {
  if (!t.empty() && t[0] == '-') t.remove_prefix(1);
  const std::size_t point = t.find('.');
  if (point == std::string_view::npos || point == 0 || t.size() - point != 7) return false;
  if (point > 1 && t[0] == '0') return false;
  for (std::size_t i = 0; i < t.size(); ++i)
    if (i != point && (t[i] < '0' || t[i] > '9')) return false;
  return true;
}

bool is_text(std::string_view t, std::size_t capacity) {
  return t.size() <= capacity - 1 && t.find('\0') == std::string_view::npos &&
         t.find('\n') == std::string_view::npos;
}

// A record line as the full edition writes a record whose texts fit their fields: each
// column right-aligned in its width, a longer number pushing the rest right.
class line_checker {
 public:
  explicit line_checker(std::string_view line) : rest_(line) {}

  bool well_formed() {
    return number(16) && text(16, 16) && text(10, 4) && number(10) && text(30, 30) && wage(15) &&
           text(30, 30) && number(15) && rest_.empty();
  }

 private:
  // Spaces, then a token without spaces; the column is at least width bytes.
  std::optional<std::string_view> token(std::size_t width) {
    std::size_t spaces = 0;
    while (spaces < rest_.size() && rest_[spaces] == ' ') ++spaces;
    std::size_t end = spaces;
    while (end < rest_.size() && rest_[end] != ' ') ++end;
    const std::size_t len = end - spaces;
    if (len == 0 || spaces != (len < width ? width - len : 0)) return std::nullopt;
    const std::string_view t = rest_.substr(spaces, len);
    rest_.remove_prefix(end);
    return t;
  }
  bool number(std::size_t width) {
    const auto t = token(width);
    return t && is_int_text(*t);
  }
  bool wage(std::size_t width) {
    const auto t = token(width);
    return t && is_fixed6_text(*t);
  }
  // A text never fills its column, so the column is exactly width bytes and starts with
  // at least the spaces the longest text leaves.
  bool text(std::size_t width, std::size_t capacity) {
    if (rest_.size() < width) return false;
    const std::string_view column = rest_.substr(0, width);
    rest_.remove_prefix(width);
    const std::size_t fill = width - (capacity - 1);
    return column.substr(0, fill) == std::string(fill, ' ') &&
           is_text(column.substr(fill), capacity);
  }
  std::string_view rest_;
};

::testing::AssertionResult record_lines(std::string_view appended) {
  std::size_t n = 0;
  while (!appended.empty()) {
    const std::size_t eol = appended.find('\n');
    if (eol == std::string_view::npos)
      return ::testing::AssertionFailure() << "appended bytes end inside a line";
    if (!line_checker(appended.substr(0, eol)).well_formed())
      return ::testing::AssertionFailure()
             << "record line " << n
             << " is not well formed: " << readable(std::string(appended.substr(0, eol)));
    appended.remove_prefix(eol + 1);
    ++n;
  }
  return ::testing::AssertionSuccess();
}

// The second edition's record texts run together: decide whether the bytes split into
// whole records, number, name, sex, age, education, wage, address, phone, over and over.
::testing::AssertionResult record_texts(std::string_view appended) {
  enum kind { integer, text, real };
  struct field {
    kind k;
    std::size_t capacity;
  };
  static constexpr field fields[] = {{integer, 0}, {text, 16}, {text, 4},  {integer, 0},
                                     {text, 30},   {real, 0},  {text, 30}, {integer, 0}};
  const std::size_t size = appended.size();
  // reach[f][p]: the bytes before p are whole records and f more fields of the next one.
  std::vector<std::vector<char>> reach(8, std::vector<char>(size + 1, 0));
  reach[0][0] = 1;
  for (std::size_t p = 0; p <= size; ++p) {
    for (std::size_t f = 0; f < 8; ++f) {
      if (!reach[f][p]) continue;
      const std::size_t next = (f + 1) % 8;
      const std::size_t longest = fields[f].k == text ? fields[f].capacity - 1 : 330;
      for (std::size_t len = 0; len <= longest && p + len <= size; ++len) {
        const std::string_view t = appended.substr(p, len);
        const bool ok = fields[f].k == text      ? is_text(t, fields[f].capacity)
                        : fields[f].k == integer ? is_int_text(t)
                                                 : is_fixed6_text(t);
        if (ok) reach[next][p + len] = 1;
        if (fields[f].k == text && !ok) break;  // a NUL or line end stops every longer text
      }
    }
  }
  if (reach[0][size]) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "the appended bytes are not whole record texts: " << readable(std::string(appended));
}

// ---- What the screen may show ----

std::vector<std::string_view> lines_of(std::string_view screen) {
  std::vector<std::string_view> lines;
  while (!screen.empty()) {
    const std::size_t eol = screen.find('\n');
    lines.push_back(screen.substr(0, eol));
    if (eol == std::string_view::npos) break;
    screen.remove_prefix(eol + 1);
  }
  return lines;
}

// The later editions label every shown text; none may be longer than its field holds.
::testing::AssertionResult labelled_texts_fit(std::string_view screen) {
  const struct {
    std::string label;
    std::size_t capacity;
  } labels[] = {{gbk("姓名: "), 16}, {gbk("性别: "), 4}, {gbk("学历: "), 30}, {gbk("地址: "), 30}};
  for (const std::string_view l : lines_of(screen)) {
    for (const auto& [label, capacity] : labels) {
      if (l.substr(0, label.size()) == label && l.size() - label.size() > capacity - 1)
        return ::testing::AssertionFailure() << "shown too long: " << readable(std::string(l));
    }
  }
  return ::testing::AssertionSuccess();
}

// The first edition shows its records unlabelled: every line that is none of its own texts
// is a field, and the longest field holds 31 bytes.
::testing::AssertionResult v1_lines_fit(std::string_view screen) {
  static const std::set<std::string> own = [] {
    std::set<std::string> s;
    for (const char* t : {"主菜单:",
                          "请选择您需要的功能:",
                          "录入职工信息请按：1",
                          "浏览职工信息请按: 2",
                          "查询职工信息请按：3",
                          "删除、修改职工信息请按： 4",
                          "退出请按：0",
                          "请输入输入职工个数:",
                          "一批最多录入 9000 条记录，这一批没有录入，请输入小一些的数。",
                          "输入职工学历查询请按：1",
                          "输入职工工号查询：2",
                          "输入职工姓名查询请按：3",
                          "输入职工学历:",
                          "删除信息请按：1",
                          "修改信息请按：2",
                          "输入有误：这里需要一个整数（请用半角数字 0 到 9），请重新输入。",
                          "输入有误：这个数太大或太小，这里的整数只能在 -2147483648 到 2147483647 之间，请重新输入。",
                          "输入有误：数字太大。电话只能存不大于 2147483647 的数（最多 10 位），11 位的手机号码存不下；请输入别的号码，或者输入 0。",
                          "输入有误：这一行含有无法保存的控制字符，请重新输入。",
                          "输入过长：最多 7 个汉字（或 15 个字母、数字），请重新输入。",
                          "输入过长：最多 1 个汉字（或 3 个字母、数字），请重新输入。",
                          "输入过长：最多 15 个汉字（或 31 个字母、数字），请重新输入。"})
      s.insert(gbk(t));
    return s;
  }();
  for (const std::string_view l : lines_of(screen)) {
    if (l.size() > 31 && !own.contains(std::string(l)))
      return ::testing::AssertionFailure()
             << "unexpected long line: " << readable(std::string(l.substr(0, 200)));
  }
  return ::testing::AssertionSuccess();
}

struct shard {
  std::string name;
  edition e;
  int index;
};

void PrintTo(const shard& c, std::ostream* os) { *os << c.name; }

std::vector<shard> all_shards() {
  std::vector<shard> shards;
  const std::pair<const char*, edition> editions[] = {
      {"StaffV1", edition::v1}, {"StaffV2", edition::v2}, {"StaffV3", edition::v3}};
  for (const auto& [name, e] : editions) {
    for (int i = 0; i < shards_per_edition; ++i)
      shards.push_back({std::string(name) + "Shard" + std::to_string(i), e, i});
  }
  return shards;
}

std::string program(edition e) {
  switch (e) {
    case edition::v1: return STAFF_V1;
    case edition::v2: return STAFF_V2;
    default: return STAFF_V3;
  }
}

class RandomDialogue : public testing::TestWithParam<shard> {};

TEST_P(RandomDialogue, EndsCleanlyAndKeepsTheFileWellFormed) {
  const shard& s = GetParam();
  const std::string prog = program(s.e);
  for (int i = 0; i < sessions_per_shard; ++i) {
    const std::uint64_t seed =
        (static_cast<std::uint64_t>(s.e) << 32) | static_cast<std::uint64_t>(s.index << 16 | i);
    std::mt19937_64 file_rng(seed ^ 0x9E3779B97F4A7C15u);
    const std::optional<std::string> before = file_before(file_rng);
    const std::string input = session_maker(s.e, seed).make();
    SCOPED_TRACE("session " + std::to_string(i) + " of " + s.name);
    const run_result r = run(prog, input, {.file_before = before});

    bool ok = true;
    auto expect = [&](bool what, const ::testing::AssertionResult& why) {
      EXPECT_TRUE(what) << why.message();
      ok = ok && what;
    };
    expect(!r.hung, ::testing::AssertionFailure() << "did not end within the time bound");
    expect(r.errors.empty(), ::testing::AssertionFailure() << "stderr: " << r.errors);
    // Only the listing, finding no file to read, ends with status 1.
    const bool listing_failed =
        s.e == edition::v3 && r.status == 1 && !before && r.screen.ends_with("Cannot open file");
    expect(r.status == 0 || listing_failed, ::testing::AssertionFailure() << "status " << r.status);
    if (s.e == edition::v1) {
      expect(r.file == before, ::testing::AssertionFailure() << "the first edition wrote a file");
      const auto fit = v1_lines_fit(r.screen);
      expect(fit, fit);
    } else {
      const auto fit = labelled_texts_fit(r.screen);
      expect(fit, fit);
      if (r.file) {
        const std::string old = before.value_or("");
        expect(r.file->starts_with(old), ::testing::AssertionFailure()
                                             << "earlier bytes of the data file changed");
        if (r.file->starts_with(old)) {
          std::string_view appended = std::string_view(*r.file).substr(old.size());
          // A file of lines that ended inside one gets a line end before the first record.
          if (s.e == edition::v3 && !old.empty() && !old.ends_with('\n') && !appended.empty()) {
            expect(appended.starts_with('\n'), ::testing::AssertionFailure()
                                                   << "a record was glued onto the last line");
            if (appended.starts_with('\n')) appended.remove_prefix(1);
          }
          const auto formed = s.e == edition::v3 ? record_lines(appended) : record_texts(appended);
          expect(formed, formed);
        }
      } else {
        expect(!before, ::testing::AssertionFailure() << "the data file disappeared");
      }
    }
    if (!ok) {
      const std::filesystem::path saved =
          std::filesystem::path(STAFF_TEST_OUTPUT_DIR) / (s.name + "-" + std::to_string(i));
      std::ofstream(saved.string() + ".input", std::ios::binary) << input;
      std::ofstream(saved.string() + ".screen", std::ios::binary) << r.screen;
      ADD_FAILURE() << "input and screen saved as " << saved << ".input/.screen";
      return;  // one failing session says enough
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sessions, RandomDialogue, testing::ValuesIn(all_shards()),
                         [](const auto& p) { return p.param.name; });

}  // namespace
