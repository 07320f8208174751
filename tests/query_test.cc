// The search's text comparison against the plain comparison of the texts the fields hold,
// over texts of every length, with stray bytes after the terminating zero of both.
#include "query.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

namespace {

template <std::size_t N>
void fill_text(std::array<char, N>& field, std::string_view text, std::mt19937& rng) {
  for (char& c : field) c = static_cast<char>(rng());  // what an earlier text left behind
  std::copy(text.begin(), text.end(), field.begin());
  field[text.size()] = '\0';
}

std::string some_text(std::size_t most, std::mt19937& rng) {
  static const std::string letters = "ab\xD5\xC5";  // few, so that texts often agree
  std::string s(rng() % (most + 1), ' ');
  for (char& c : s) c = letters[rng() % letters.size()];
  return s;
}

TEST(QueryMatches, AgreesWithComparingTheTexts) {
  std::mt19937 rng(20240612);
  for (int i = 0; i < 200000; ++i) {
    records::staff_info record{};
    const std::string name = some_text(records::name_capacity - 1, rng);
    const std::string education = some_text(records::education_capacity - 1, rng);
    fill_text(record.name, name, rng);
    fill_text(record.education, education, rng);
    // A query text of up to the longest education, often the record's own or a prefix of it.
    const bool by_name = rng() % 2 == 0;
    const std::string& own = by_name ? name : education;
    std::string text = some_text(records::education_capacity - 1, rng);
    if (rng() % 3 == 0) text = own.substr(0, own.size() - rng() % 2 * (own.empty() ? 0 : 1));
    records::query q{
        by_name ? io::search_mode::name : io::search_mode::education, 0, {}, true, text.size()};
    fill_text(q.text, text, rng);
    const bool expected = (by_name ? name : education) == text;
    ASSERT_EQ(records::matches(q, record), expected)
        << (by_name ? "name " : "education ") << text.size() << " bytes against " << own.size();
  }
}

}  // namespace
