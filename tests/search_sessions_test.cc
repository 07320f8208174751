// Seeded random sessions with the second and the full edition that enter, delete, modify,
// list and search, the keys drawn from small sets so that searches find several records (and
// two names of one hash among them). A model of the register in the test says which records
// each search must find; the screen must show exactly those after the search's prompt: every
// one, in slot order and each with its slot index, in the full edition, and the first one in
// the second. Every record has a telephone number of its own, which tells the shown records
// apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"

namespace {

enum class edition { v2, v3 };

struct model_record {
  std::int32_t number;
  std::string name;
  std::string education;
  std::int32_t phone;
};

// One record a search showed: its telephone number, and the slot index shown after it (-1
// where the edition shows none).
struct shown {
  std::int32_t phone;
  std::int32_t slot;
  bool operator==(const shown&) const = default;
};
using search_results = std::vector<std::vector<shown>>;

void PrintTo(const shown& s, std::ostream* os) { *os << s.phone << "@" << s.slot; }

// GBK bytes; texts without spaces and never empty, so that the listing reads them back as
// they were entered. "abwsw" and "ahwcd" share their hash.
const std::string names[] = {"abwsw", "ahwcd", "\xD5\xC5\xC8\xFD", "\xC0\xEE\xCB\xC4", "Li"};
const std::string educations[] = {"\xB1\xBE\xBF\xC6", "\xCB\xB6\xCA\xBF", "abwsw", "ahwcd"};
const std::string missing_texts[] = {"abws", "zz", "\xD5\xC5"};
constexpr std::int32_t numbers[] = {1, 2, 3, -1, 7, INT32_MAX, INT32_MIN};

class session_maker {
 public:
  session_maker(edition e, std::uint64_t seed) : edition_(e), rng_(seed) {}

  // The clerk's input; expected() then holds what each search must show.
  std::string make(int turns) {
    enter();
    for (int t = 0; t < turns; ++t) {
      switch (pick(0, 9)) {
        case 0: enter(); break;
        case 1:
        case 2: remove(); break;
        case 3:
        case 4: modify(); break;
        case 5:
          if (edition_ == edition::v3) list();
          break;
        default: search(); break;
      }
    }
    input_ += "0\n";
    return input_;
  }
  const search_results& expected() const { return expected_; }

 private:
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool chance(int percent) { return pick(1, 100) <= percent; }
  template <class T, std::size_t N>
  const T& one_of(const T (&options)[N]) {
    return options[static_cast<std::size_t>(pick(0, static_cast<int>(N) - 1))];
  }
  void line(std::string_view text) {
    input_ += text;
    input_ += '\n';
  }
  void line(std::int32_t value) { line(std::to_string(value)); }
  std::int32_t some_slot() { return pick(0, static_cast<int>(held_.size()) - 1); }
  const model_record& some_held() { return held_[static_cast<std::size_t>(some_slot())]; }

  std::int32_t some_number() {
    return !held_.empty() && chance(60) ? some_held().number : one_of(numbers);
  }
  std::string some_name() {
    if (chance(10)) return one_of(missing_texts);
    return !held_.empty() && chance(60) ? some_held().name : one_of(names);
  }
  std::string some_education() {
    if (chance(10)) return one_of(missing_texts);
    return !held_.empty() && chance(60) ? some_held().education : one_of(educations);
  }

  // Batches of records; the last answer ends entry ("o" for the full edition, "n" for the
  // second, whose question differs).
  void enter() {
    const int n = pick(1, 4);
    line("1");
    line(n);
    for (int batch = pick(1, 2); batch > 0; --batch) {
      for (int i = 0; i < n; ++i) {
        model_record r{one_of(numbers), one_of(names), one_of(educations), next_phone_++};
        line(r.number);
        line(r.name);
        line("M");
        line(pick(18, 60));
        line(r.education);
        line("3000");
        line("Road");
        line(r.phone);
        held_.push_back(r);
        filed_.push_back(r);
      }
      line(batch > 1 ? "e" : edition_ == edition::v3 ? "o" : "n");
    }
  }

  // The slots whose field equals the value, in slot order; the second edition takes the first.
  std::vector<std::size_t> matching(int mode, std::int32_t number, const std::string& text) {
    std::vector<std::size_t> slots;
    for (std::size_t k = 0; k < held_.size(); ++k) {
      const model_record& r = held_[k];
      if (mode == 1 ? r.education == text : mode == 2 ? r.number == number : r.name == text) {
        slots.push_back(k);
        if (edition_ == edition::v2) break;
      }
    }
    return slots;
  }

  // Types the search's value after its mode was chosen (1 education, 2 staff number, 3 name)
  // and notes what the screen must show; returns the slots found.
  std::vector<std::size_t> search_for(int mode) {
    const std::int32_t number = some_number();
    const std::string text = mode == 1 ? some_education() : some_name();
    if (mode == 2) {
      line(number);
    } else {
      line(text);
    }
    std::vector<std::size_t> slots = matching(mode, number, text);
    std::vector<shown> show;
    show.reserve(slots.size());
    for (const std::size_t k : slots) {
      show.push_back({held_[k].phone, edition_ == edition::v3 ? static_cast<std::int32_t>(k) : -1});
    }
    expected_.push_back(show);
    return slots;
  }

  void search() {
    const int mode = pick(1, 3);
    line("3");
    line(mode);
    search_for(mode);
  }

  // Option 4's query: by staff number or by name; the full edition may also skip it.
  std::vector<std::size_t> query() {
    const int choice = edition_ == edition::v3 ? pick(1, 3) : pick(1, 2);
    line(choice);
    if (choice == 3) return {};
    return search_for(choice == 1 ? 2 : 3);
  }

  // The slot the full edition is told to work on (at times one that holds no record), or the
  // one the second edition's search found; none for no record.
  std::optional<std::size_t> target(const std::vector<std::size_t>& found) {
    line("1");  // confirmed
    if (edition_ == edition::v2) {
      if (found.empty()) return std::nullopt;
      return found.front();
    }
    const std::int32_t k =
        held_.empty() || chance(5) ? static_cast<std::int32_t>(held_.size()) : some_slot();
    line(k);
    if (k >= static_cast<std::int32_t>(held_.size())) return std::nullopt;
    return static_cast<std::size_t>(k);
  }

  void remove() {
    line("4");
    line("1");
    const std::optional<std::size_t> k = target(query());
    if (k) held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(*k));
  }

  // Changes keys (and the age, which is no key) of the record, then 9; a slot that holds no
  // record in the full edition gets no field menu.
  void modify() {
    line("4");
    line("2");
    const std::optional<std::size_t> k = target(query());
    if (!k) return;
    model_record& r = held_[*k];
    for (int turns = pick(0, 3); turns > 0; --turns) {
      switch (pick(1, 4)) {
        case 1:
          r.number = one_of(numbers);
          line("1");
          line(r.number);
          break;
        case 2:
          r.name = one_of(names);
          line("2");
          line(r.name);
          break;
        case 3:
          r.education = one_of(educations);
          line("5");
          line(r.education);
          break;
        default:
          line("4");
          line(pick(18, 60));
          break;
      }
    }
    line("9");
  }

  // The data file read back into the slots: slot k holds the k-th record ever entered again,
  // as it was entered, for every held slot (the file has a line for every record entered).
  void list() {
    line("5");
    for (std::size_t k = 0; k < held_.size(); ++k) held_[k] = filed_[k];
  }

  edition edition_;
  std::mt19937_64 rng_;
  std::string input_;
  std::vector<model_record> held_;
  std::vector<model_record> filed_;
  std::int32_t next_phone_ = 50001;
  search_results expected_;
};

std::int32_t number_after(std::string_view line, std::string_view label) {
  return static_cast<std::int32_t>(std::stoll(std::string(line.substr(label.size()))));
}

// What the screen shows after each search prompt: the records shown (by their telephone
// numbers) and the slot index after each, up to what follows them.
search_results shown_by_searches(std::string_view screen, edition e) {
  const std::string prompts[] = {gbk("输入职工学历:"), gbk("输入职工号:"), gbk("输入职工姓名:")};
  const std::string not_found = gbk("查询失败");
  const std::string number_label = gbk("职工号：");
  const std::string phone_label = gbk("号码：");
  const std::string slot_label = gbk("该对象的i值为：");
  std::vector<std::string_view> lines;
  for (std::size_t at = 0; at < screen.size();) {
    const std::size_t end = std::min(screen.find('\n', at), screen.size());
    lines.push_back(screen.substr(at, end - at));
    at = end + 1;
  }
  search_results results;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (std::find(std::begin(prompts), std::end(prompts), lines[i]) == std::end(prompts)) {
      continue;
    }
    std::vector<shown> show;
    std::size_t j = i + 1;
    const std::size_t block = e == edition::v3 ? 9 : 8;
    while (j + block <= lines.size() && lines[j].starts_with(number_label) &&
           lines[j + 7].starts_with(phone_label)) {
      shown s{number_after(lines[j + 7], phone_label), -1};
      if (e == edition::v3) {
        if (!lines[j + 8].starts_with(slot_label)) break;
        s.slot = number_after(lines[j + 8], slot_label);
      }
      show.push_back(s);
      j += block;
      if (e == edition::v2) break;  // the first match only
    }
    if (show.empty() && (j >= lines.size() || lines[j] != not_found)) {
      show.push_back({0, -2});  // neither records nor the not-found line: never expected
    }
    results.push_back(show);
  }
  return results;
}

struct edition_case {
  const char* name;
  edition e;
  const char* program;
};

void PrintTo(const edition_case& c, std::ostream* os) { *os << c.name; }

class SearchSessions : public testing::TestWithParam<edition_case> {};

TEST_P(SearchSessions, EverySearchShowsWhatTheModelFinds) {
  const edition_case& c = GetParam();
  for (std::uint64_t seed = 1; seed <= 16; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    session_maker maker(c.e, seed);
    const std::string input = maker.make(60);
    const run_result r = run(c.program, input);
    ASSERT_FALSE(r.hung);
    ASSERT_EQ(r.status, 0) << r.errors;
    ASSERT_EQ(r.errors, "");
    ASSERT_EQ(shown_by_searches(r.screen, c.e), maker.expected()) << readable(input);
  }
}

const edition_case edition_cases[] = {
    {"SecondEdition", edition::v2, STAFF_V2},
    {"FullEdition", edition::v3, STAFF_V3},
};

INSTANTIATE_TEST_SUITE_P(Editions, SearchSessions, testing::ValuesIn(edition_cases),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
