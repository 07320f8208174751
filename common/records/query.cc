#include "query.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

#include "ask.h"
#include "shared_texts.h"

namespace {

void read_search_text(console& con, std::string_view prompt, std::size_t capacity, query& q) {
  const asking asked(con, prompt);
  con.put(prompt);
  con.drop_char();  // normally the line end after the mode
  q.text_fits = con.read_line(std::span(q.text).first(capacity)) == read_status::ok;
  q.text_size = strnlen(q.text.data(), q.text.size());
}

// Equal bytes up to and including the query's terminating zero mean equal texts. A search
// runs this over every held record: the first eight bytes (every searched field has at least
// that many) are compared as one word, and only a record that agrees there is compared
// further, so most records of a register cost one load and one comparison, not a memcmp
// call (bench/README.md has the measure).
template <std::size_t N>
bool same_text(const query& q, const std::array<char, N>& field) {
  static_assert(N >= sizeof(std::uint64_t));
  const std::size_t size = q.text_size + 1;
  if (size > N) return false;
  std::uint64_t a, b;
  std::memcpy(&a, field.data(), sizeof a);
  std::memcpy(&b, q.text.data(), sizeof b);
  const std::uint64_t diff = a ^ b;
  if (size < sizeof diff) {  // only the first size bytes count, wherever the word keeps them
    const unsigned bits = 8 * static_cast<unsigned>(size);
    const std::uint64_t mask = std::endian::native == std::endian::little
                                   ? (std::uint64_t{1} << bits) - 1
                                   : ~(~std::uint64_t{0} >> bits);
    return (diff & mask) == 0;
  }
  return diff == 0 && std::memcmp(field.data() + 8, q.text.data() + 8, size - 8) == 0;
}

}  // namespace

std::optional<query> ask_query(console& con, search_mode mode) {
  query q{mode, 0, {}, true, 0};
  switch (mode) {
    case search_mode::education:
      read_search_text(con, prompt_search_education, education_capacity, q);
      break;
    case search_mode::number: q.number = ask_int(con, prompt_search_number); break;
    case search_mode::name: read_search_text(con, prompt_search_name, name_capacity, q); break;
    default: return std::nullopt;
  }
  return q;
}

bool matches(const query& q, const staff_info& record) {
  switch (q.mode) {
    case search_mode::education: return q.text_fits && same_text(q, record.education);
    case search_mode::number: return record.number == q.number;
    case search_mode::name: return q.text_fits && same_text(q, record.name);
    default: return false;
  }
}
