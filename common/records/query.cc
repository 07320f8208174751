/*
 * Turns the clerk's answer to one prompt into a query, whose mode then decides whether a record is
 * tested by its number or by one of its texts.
 */
#include "query.h"

#include <cstring>
#include <span>

#include "ask.h"
#include "shared_texts.h"

namespace records {

namespace {

void read_search_text(io::console& con, std::string_view prompt, std::size_t capacity, query& q) {
  const io::asking asked(con, prompt);
  con.put(prompt);
  con.drop_char();  // normally the line end after the mode
  // The room is the searched field's, not the whole buffer's, so it must not exceed
  // education_capacity, the buffer's size. Any status but ok leaves a query that matches no
  // record.
  q.text_fits =
      con.read_line(std::span(q.text).first(capacity), &q.text_size) == io::read_status::ok;
}

// Equal bytes up to and including the query's terminating zero mean equal texts.
template <std::size_t N>
bool same_text(const query& q, const std::array<char, N>& field) {
  // The size test comes first because it keeps memcmp inside the field. A query of 2 bytes
  // compares 3, so "ab" does not match "abc".
  return q.text_size < N && std::memcmp(field.data(), q.text.data(), q.text_size + 1) == 0;
}

}  // namespace

std::optional<query> ask_query(io::console& con, io::search_mode mode) {
  query q{mode, 0, {}, true, 0};
  switch (mode) {
    case io::search_mode::education:
      read_search_text(con, prompt_search_education, education_capacity, q);
      break;
    case io::search_mode::number:
      q.number = io::ask_int(con, prompt_search_number, io::int_field::staff_number);
      break;
    case io::search_mode::name: read_search_text(con, prompt_search_name, name_capacity, q); break;
    // Returns before anything is printed or read.
    default: return std::nullopt;
  }
  return q;
}

bool matches(const query& q, const staff_info& record) {
  switch (q.mode) {
    case io::search_mode::education: return q.text_fits && same_text(q, record.education);
    case io::search_mode::number: return record.number == q.number;
    case io::search_mode::name: return q.text_fits && same_text(q, record.name);
    default: return false;
  }
}

}  // namespace records
