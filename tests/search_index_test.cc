// The register's search index against the plain scan of every held record, over seeded
// random sessions of entries, deletions, modifications, listings read into the slots and
// searches in every mode, through the operations the editions run. Each search's slots are
// compared as the full edition lists them (every match, in slot order) and as the second
// edition takes them (the first match only). Keys come from small sets, two texts among them
// of one hash, so that most searches find several records and some find a text that only
// shares the searched text's hash.
#include "search_index.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "edit.h"
#include "record_line.h"

namespace {

// "abwsw" and "ahwcd" share their key; "\xD5\xC5" is one GBK character.
constexpr std::string_view short_texts[] = {
    "", "a", "ab", "abwsw", "ahwcd", "\xD5\xC5", "\xD5\xC5\xC8\xFD", "Li Si", "fifteen bytes..",
};
constexpr std::string_view long_texts[] = {"sixteen bytes...", "twenty-nine bytes of a degree"};
constexpr std::int32_t numbers[] = {0, 1, 7, -1, INT_MIN, INT_MAX, 1001};

struct session_kind {
  const char* name;
  bool lists;      // the full edition reads its data file into the slots
  int operations;  // after the register was filled with `filled` records
  int filled;
  int most_entered;  // records entered at most in one go
};

const session_kind session_kinds[] = {
    {"SecondEdition", false, 1500, 0, 4},
    {"FullEdition", true, 1500, 0, 4},
    {"FullRegister", true, 300, records::max_staffs - 3, 8},
};

class session {
 public:
  explicit session(std::uint64_t seed)
      : rng_(seed), reg_(std::make_unique<records::staff_register>()) {}
  ~session() { close(null_); }
  session(const session&) = delete;
  session& operator=(const session&) = delete;

  void run(const session_kind& kind) {
    enter(kind.filled);
    records::index_settle(*reg_);
    for (int op = 0; op < kind.operations && !testing::Test::HasFatalFailure(); ++op) {
      switch (pick(0, kind.lists ? 9 : 8)) {
        case 0:
        case 1: enter(pick(1, kind.most_entered)); break;
        case 2: remove(); break;
        case 3:
        case 4: modify(); break;
        case 9: list(); break;
        default: search(); break;
      }
      if (op % 25 == 0) expect_in_step();
    }
    expect_in_step();
  }

  int searches_with_several = 0;
  int searches_without_match = 0;

 private:
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool chance(int percent) { return pick(1, 100) <= percent; }
  template <class T, std::size_t N>
  T one_of(const T (&options)[N]) {
    return options[static_cast<std::size_t>(pick(0, static_cast<int>(N) - 1))];
  }
  std::string_view text_for(std::size_t capacity) {
    return capacity > 16 && chance(20) ? one_of(long_texts) : one_of(short_texts);
  }

  // The text, its zero, then stray bytes that an earlier text may have left behind.
  template <std::size_t N>
  void fill(std::array<char, N>& field, std::string_view text) {
    for (char& c : field) c = static_cast<char>(pick(1, 255));
    const std::size_t n = std::min(text.size(), N - 1);
    std::copy_n(text.begin(), n, field.begin());
    field[n] = '\0';
  }

  records::staff_info some_record() {
    records::staff_info r{};
    r.number = one_of(numbers);
    fill(r.name, text_for(records::name_capacity));
    fill(r.sex, "M");
    r.age = chance(5) ? 0 : pick(18, 65);
    fill(r.education, text_for(records::education_capacity));
    r.wage = 3000;
    fill(r.address, chance(10) ? "" : "Road 1");
    r.phone = pick(0, 99999999);
    return r;
  }

  const records::staff_info& held_record() {
    return reg_->staffs[static_cast<std::size_t>(pick(0, reg_->count - 1))];
  }

  // As record entry holds each record: the slot filled, count raised, the index told; the
  // keys are sorted when the batch ends.
  void enter(int n) {
    for (int i = 0; i < n && reg_->count < records::max_staffs; ++i) {
      reg_->staffs[static_cast<std::size_t>(reg_->count)] = some_record();
      ++reg_->count;
      records::index_entered(*reg_);
    }
    if (chance(70)) records::index_settle(*reg_);
  }

  void remove() {
    if (reg_->count == 0) return;
    io::console con(null_, null_);
    records::delete_record(con, *reg_, pick(0, reg_->count - 1));
  }

  // The field menu as a clerk answers it, ending with 9, fed through a console.
  void modify() {
    if (reg_->count == 0) return;
    std::string answers;
    for (int turns = pick(0, 4); turns > 0; --turns) {
      const int choice = pick(0, 10);
      answers += std::to_string(choice) + "\n";
      switch (choice) {
        case 1: answers += std::to_string(one_of(numbers)) + "\n"; break;
        case 2: answers += std::string(text_for(records::name_capacity)) + "\n"; break;
        case 5: answers += std::string(text_for(records::education_capacity)) + "\n"; break;
        case 3: answers += "F\n"; break;
        case 4:
        case 8: answers += "30\n"; break;
        case 6: answers += "800.5\n"; break;
        case 7: answers += "Road 2\n"; break;
        default: break;
      }
    }
    answers += "9\n";
    const int in = memfd_create("answers", 0);
    ASSERT_EQ(write(in, answers.data(), answers.size()), static_cast<ssize_t>(answers.size()));
    lseek(in, 0, SEEK_SET);
    {
      io::console con(in, null_);
      records::modify_record(con, *reg_, pick(0, reg_->count - 1));
    }
    close(in);
  }

  // Record lines read into slots 0, 1, 2, ... as the listing reads the data file: the held
  // records, other records (some that read back shifted, with an empty text), and an age of
  // 0 that ends it.
  void list() {
    std::string file;
    const int lines = pick(0, std::min(reg_->count + 3, records::max_staffs));
    for (int a = 0; a < lines; ++a) {
      const bool same = a < reg_->count && chance(60);
      file +=
          records::record_line(same ? reg_->staffs[static_cast<std::size_t>(a)] : some_record());
    }
    records::record_reader reader(file);
    records::slots_overwritten slots(*reg_);
    for (std::size_t a = 0; a < reg_->staffs.size(); ++a) {
      const int fields =
          slots.overwrite(a, [&](records::staff_info& slot) { return reader.read(slot); });
      if (fields <= 0 || reg_->staffs[a].age == 0) break;
    }
  }

  records::query some_query() {
    static constexpr io::search_mode modes[] = {
        io::search_mode::education, io::search_mode::number, io::search_mode::name,
        static_cast<io::search_mode>(0), static_cast<io::search_mode>(4)};
    records::query q{
        chance(95) ? one_of(modes) : static_cast<io::search_mode>(pick(-1, 5)), 0, {}, true, 0};
    const bool own = reg_->count > 0 && chance(50);
    q.number = own ? held_record().number : one_of(numbers);
    std::string_view text = text_for(records::education_capacity);
    if (own) {
      const records::staff_info& r = held_record();
      text = q.mode == io::search_mode::education ? text::field_text(r.education)
                                                  : text::field_text(r.name);
    }
    fill(q.text, text);
    q.text_size = text.size();
    q.text_fits = chance(95);
    return q;
  }

  void search() {
    const records::query q = some_query();
    std::vector<std::int32_t> expected;
    for (std::int32_t i = 0; i < reg_->count; ++i) {
      if (records::matches(q, reg_->staffs[static_cast<std::size_t>(i)])) expected.push_back(i);
    }
    std::vector<std::int32_t> all;
    records::for_each_match(*reg_, q, [&](std::int32_t i) {
      all.push_back(i);
      return true;
    });
    std::vector<std::int32_t> first;
    records::for_each_match(*reg_, q, [&](std::int32_t i) {
      first.push_back(i);
      return false;
    });
    const std::string what = "mode " + std::to_string(static_cast<int>(q.mode)) + ", text \"" +
                             std::string(q.text.data(), q.text_size) + "\", number " +
                             std::to_string(q.number) + ", " + std::to_string(reg_->count) +
                             " held";
    ASSERT_EQ(all, expected) << what;
    ASSERT_EQ(first, std::vector<std::int32_t>(expected.begin(),
                                               expected.begin() + (expected.empty() ? 0 : 1)))
        << what;
    searches_with_several += expected.size() > 1;
    searches_without_match += expected.empty();
  }

  // The index as it stands, its new keys sorted in, is the one made afresh from the slots.
  void expect_in_step() {
    auto now = std::make_unique<records::staff_register>(*reg_);
    records::index_settle(*now);
    auto fresh = std::make_unique<records::staff_register>(*reg_);
    records::index_rebuild(*fresh);
    for (std::size_t m = 0; m < now->index.modes.size(); ++m) {
      const records::key_index& a = now->index.modes[m];
      const records::key_index& b = fresh->index.modes[m];
      ASSERT_EQ(a.size, reg_->count) << "mode place " << m;
      ASSERT_EQ(b.size, reg_->count);
      ASSERT_TRUE(std::equal(a.entries.begin(), a.entries.begin() + a.size, b.entries.begin()))
          << "mode place " << m << ", " << reg_->count << " held";
    }
  }

  std::mt19937_64 rng_;
  std::unique_ptr<records::staff_register> reg_;
  int null_ = open("/dev/null", O_RDWR | O_CLOEXEC);
};

void PrintTo(const session_kind& k, std::ostream* os) { *os << k.name; }

class SearchIndex : public testing::TestWithParam<session_kind> {};

TEST_P(SearchIndex, FindsWhatAScanOfEveryRecordFinds) {
  int several = 0;
  int none = 0;
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    session s(seed * 7919 + static_cast<std::uint64_t>(GetParam().filled));
    s.run(GetParam());
    if (HasFatalFailure()) return;
    several += s.searches_with_several;
    none += s.searches_without_match;
  }
  // The sessions did find records several at a time, and missed too.
  EXPECT_GT(several, 0);
  EXPECT_GT(none, 0);
}

INSTANTIATE_TEST_SUITE_P(Sessions, SearchIndex, testing::ValuesIn(session_kinds),
                         [](const auto& p) { return std::string(p.param.name); });

// Two texts of one key are told apart by the whole comparison, whichever was filed first.
TEST(SearchIndex, TextsOfOneKeyAreToldApart) {
  auto reg = std::make_unique<records::staff_register>();
  for (const std::string_view name : {"abwsw", "ahwcd", "abwsw", "ahwcd"}) {
    records::staff_info& r = reg->staffs[static_cast<std::size_t>(reg->count++)];
    text::set_field(r.name, name);
    records::index_entered(*reg);
  }
  const auto& names = reg->index.modes[2].entries;  // the modes' keys: education, number, name
  ASSERT_EQ(names[0] >> 32, names[1] >> 32) << "the two names no longer share a key";
  for (const bool settled : {false, true}) {
    if (settled) records::index_settle(*reg);
    for (const auto& [name, slots] :
         {std::pair{"abwsw", std::vector<std::int32_t>{0, 2}}, {"ahwcd", {1, 3}}}) {
      records::query q{io::search_mode::name, 0, {}, true, std::string_view(name).size()};
      text::set_field(q.text, name);
      std::vector<std::int32_t> found;
      records::for_each_match(*reg, q, [&](std::int32_t i) {
        found.push_back(i);
        return true;
      });
      EXPECT_EQ(found, slots) << name << (settled ? ", sorted" : ", as entered");
    }
  }
}

// The sort of a batch's entries by their keys alone gives the order of the whole entries,
// as std::sort does, for keys that repeat, keys that share bytes (one pass or all passes
// skipped) and keys that differ in every byte.
TEST(SearchIndex, SortByKeysIsTheSortOfTheWholeEntries) {
  std::mt19937_64 rng(20240601);
  const std::function<std::uint32_t(std::uint32_t)> keys[] = {
      [](std::uint32_t) { return 7u; },
      [](std::uint32_t i) { return 100001 + i; },
      [](std::uint32_t i) { return 0xFFFFFFFF - i; },
      [&](std::uint32_t) { return static_cast<std::uint32_t>(rng() % 30); },
      [&](std::uint32_t) { return static_cast<std::uint32_t>(rng()); },
      [&](std::uint32_t) { return static_cast<std::uint32_t>(rng() % 3) << 24; },
      [&](std::uint32_t) { return static_cast<std::uint32_t>(rng() % 5) << 8 | 0xAB0000u; },
  };
  for (std::size_t k = 0; k < std::size(keys); ++k) {
    for (const std::uint32_t n : {1u, 2u, 100u, static_cast<std::uint32_t>(records::max_staffs)}) {
      std::vector<std::uint64_t> entries;
      const std::uint32_t first_slot = static_cast<std::uint32_t>(rng() % 50);
      for (std::uint32_t i = 0; i < n; ++i) {
        entries.push_back(std::uint64_t{keys[k](i)} << 32 | (first_slot + i));
      }
      std::vector<std::uint64_t> expected = entries;
      std::sort(expected.begin(), expected.end());
      std::vector<std::uint64_t> sorted(n);
      records::sort_by_keys(entries, sorted);
      EXPECT_EQ(sorted, expected) << "keys " << k << ", " << n << " entries";
    }
  }
}

// The first entry not below a value is std::lower_bound's, in ranges of every size up to a
// few hundred and in a full one, for values held, between held ones and beyond both ends.
TEST(SearchIndex, FirstNotBelowIsLowerBound) {
  std::mt19937_64 rng(20240601);
  std::vector<std::size_t> sizes;
  for (std::size_t n = 0; n <= 300; ++n) sizes.push_back(n);
  sizes.push_back(static_cast<std::size_t>(records::max_staffs));
  for (const std::size_t n : sizes) {
    std::vector<std::uint64_t> sorted;
    for (std::size_t i = 0; i < n; ++i) sorted.push_back(2 * (rng() % (n / 2 + 3)) + 1);
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::uint64_t> values = {0, 1, 2, UINT64_MAX};
    for (const std::uint64_t v : sorted) values.insert(values.end(), {v - 1, v, v + 1});
    for (const std::uint64_t v : values) {
      ASSERT_EQ(records::first_not_below(sorted, v) - sorted.data(),
                std::lower_bound(sorted.begin(), sorted.end(), v) - sorted.begin())
          << n << " entries, value " << v;
    }
  }
}

}  // namespace
