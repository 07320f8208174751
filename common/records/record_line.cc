#include "record_line.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

#include "gbk.h"
#include "number_text.h"
#include "numeral.h"

namespace records {

namespace {

template <class T>
constexpr column_kind kind_of() {
  if constexpr (std::is_same_v<T, std::int32_t>) {
    return column_kind::integer;
  } else if constexpr (std::is_same_v<T, double>) {
    return column_kind::wage;
  } else {
    return column_kind::text;
  }
}

// Each column is of its field's kind, and a text column is wide enough for any text its
// field holds, so only numbers can push a line past its columns.
static_assert([] {
  staff_info r{};
  return for_each_column(r, [](const record_column& c, const auto& field) {
    using field_type = std::remove_cvref_t<decltype(field)>;
    return c.kind == kind_of<field_type>() &&
           (c.kind != column_kind::text || sizeof(field_type) <= c.width);
  });
}());

// A text's columns counted as its bytes: the data file's count, and the screen's at a GBK
// terminal, in a pipe or in a file.
struct bytes_of_text {
  std::size_t operator()(std::string_view text) const { return text.size(); }
};

// A text that takes fewer columns than bytes is given as many more bytes of fill.
template <class Measure>
char* write_columns(char* first, const staff_info& r, align a, Measure columns_of) {
  column_writer line(first);
  // Inlined by force, as the eight puts were when written out: otherwise each field can become
  // a call that looks its width up.
  for_each_column(
      r, [&](const record_column& c, const auto& field) __attribute__((always_inline)) {
        using field_type = std::remove_cvref_t<decltype(field)>;
        if constexpr (std::is_same_v<field_type, double> ||
                      std::is_same_v<field_type, std::int32_t> ||
                      std::is_same_v<Measure, bytes_of_text>) {
          line.put(c.width, a, field);
        } else {
          const std::string_view text = text::field_text(field);
          line.put(c.width + text.size() - std::min(text.size(), columns_of(text)), a, field);
        }
        return true;
      });
  line.end();
  return line.next();
}

constexpr std::size_t buffer_size = std::size_t{1} << 16;

}  // namespace

std::string record_line(const staff_info& r) {
  const column_line line(
      [&r](char* first) { return write_columns(first, r, align::right, bytes_of_text{}); });
  return std::string(line.view());
}

column_line listing_row(const staff_info& r, text::gbk::text_columns columns_of) {
  return column_line([&](char* first) {
    if (columns_of == nullptr) return write_columns(first, r, align::left, bytes_of_text{});
    return write_columns(first, r, align::left, columns_of);
  });
}

record_reader::record_reader(byte_source source)
    : source_(std::move(source)), buffer_(buffer_size) {
  begin_ = next_ = end_ = buffer_.data();
}

record_reader::record_reader(std::string_view bytes) {
  begin_ = next_ = bytes.data();
  end_ = bytes.data() + bytes.size();
}

// Makes at least n bytes available from next_ on, unless the bytes end first: what is left
// unread moves to the front of the buffer and more is taken from the source after it. A
// source that fails ends the bytes as their end does: the records read so far are all there
// are.
void record_reader::read_ahead(std::size_t n) {
  std::size_t have = static_cast<std::size_t>(end_ - next_);
  if (!source_) return;
  consumed_before_ += static_cast<std::uint64_t>(next_ - begin_);
  std::memmove(buffer_.data(), next_, have);
  begin_ = next_ = buffer_.data();
  while (have < n) {
    const std::ptrdiff_t got = source_(std::span(buffer_).subspan(have));
    if (got <= 0) {
      failed_ = got < 0;
      source_ = nullptr;
      break;
    }
    have += static_cast<std::size_t>(got);
  }
  end_ = begin_ + have;
}

// False at the end of the file.
bool record_reader::skip_space() {
  for (;;) {
    // A pointer of its own: a byte read through next_ could be next_ itself, so stepping
    // next_ would store it for every byte.
    const char* p = next_;
    while (p != end_ && text::is_space(*p)) ++p;
    next_ = p;
    if (next_ != end_) return true;
    ensure(1);
    if (next_ == end_) return false;
  }
}

// The bytes a conversion may look at: at most its width, fewer only where the file ends.
const char* record_reader::window(std::size_t width) {
  ensure(max_width);
  return next_ + std::min(width, static_cast<std::size_t>(end_ - next_));
}

// An optional sign and digits, at most width characters in all. A number that does not fit
// a 32-bit field ends the read just as a character that cannot begin one does. No column is
// wider than 16, so the digits never overflow 64 bits.
bool record_reader::read_integer(std::size_t width, std::int32_t& value) {
  const char* const limit = window(width);
  const char* p = next_;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  const char* const digits = p;
  std::int64_t magnitude = 0;
  for (; p != limit && text::is_digit(*p); ++p) magnitude = magnitude * 10 + (*p - '0');
  next_ = p;
  return p != digits && text::to_int32(negative, magnitude, value);
}

// An optional sign, digits, an optional point and digits, an optional exponent, at most
// width characters in all. Each character is taken as long as it can still continue a
// number, looking no further ahead: so an 'e' (and its sign) after the digits is taken even
// when no exponent digit follows, and the value is that of what came before it. The value is
// the nearest double, as the C library's conversion stores it: beyond the largest double it
// is infinity with its sign, below the smallest it is zero or the nearest subnormal.
bool record_reader::read_real(std::size_t width, double& value) {
  const char* const limit = window(width);
  const char* p = next_;
  if (*p == '-' || *p == '+') ++p;
  bool point = false, exponent = false;
  std::size_t digits = 0;
  for (; p != limit; ++p) {
    const char c = *p;
    if (text::is_digit(c)) {
      ++digits;
    } else if (exponent && (p[-1] == 'e' || p[-1] == 'E') && (c == '-' || c == '+')) {
    } else if (digits > 0 && !exponent && (c == 'e' || c == 'E')) {
      exponent = point = true;
    } else if (!point && c == '.') {
      point = true;
    } else {
      break;
    }
  }
  const std::string_view numeral(next_, static_cast<std::size_t>(p - next_));
  next_ = p;
  if (digits == 0) return false;
  if (!exponent && digits <= text::max_exact_digits) {
    value = text::short_decimal_value(numeral);
    return true;
  }
  std::array<char, max_width + 1> terminated{};  // strtod wants its terminating zero
  std::copy(numeral.begin(), numeral.end(), terminated.begin());
  value = std::strtod(terminated.data(), nullptr);
  return true;
}

// At most width bytes up to the next white space, cut to what the field can hold.
template <std::size_t N>
void record_reader::read_text(std::size_t width, std::array<char, N>& field) {
  const char* const limit = window(width);
  const char* p = next_;
  while (p != limit && !text::is_space(*p)) ++p;
  const std::string_view token(next_, static_cast<std::size_t>(p - next_));
  next_ = p;
  text::set_field(field, token.substr(0, text::gbk::size_cut_to(token, N - 1)));
}

int record_reader::read(staff_info& r) {
  if (!skip_space()) return -1;
  if (read_exact_layout(r)) return static_cast<int>(record_columns.size());
  return read_fields(r);
}

int record_reader::read_field_by_field(staff_info& r) {
  if (!skip_space()) return -1;
  return read_fields(r);
}

// After skip_space has found the first field's first byte.
int record_reader::read_fields(staff_info& r) {
  int stored = 0;
  const bool whole = for_each_column(r, [&](const record_column& c, auto& field) {
    if (!skip_space() || !read_value(c.width, field)) return false;
    ++stored;
    return true;
  });
  if (whole) skip_space();  // the line end, and the spaces that pad the next line's first column
  return stored;
}

// ---- A line in the exact layout, read by its columns ----

namespace {

constexpr std::uint64_t eight_spaces = 0x2020202020202020;

// The first byte from p on that is not a space, before end, or end: eight bytes at a time
// where eight can be read before the buffer's end (a word's first byte that differs from a
// space is its lowest byte set in word ^ eight_spaces), one at a time after that.
const char* past_spaces_by_words(const char* p, const char* end, const char* buffer_end) {
  static_assert(std::endian::native == std::endian::little, "the bytes' order in a word");
  while (p < end && buffer_end - p >= 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    if (const std::uint64_t differs = word ^ eight_spaces; differs != 0) {
      return std::min(end, p + std::countr_zero(differs) / 8);
    }
    p += 8;
  }
  while (p < end && *p == ' ') ++p;
  return std::min(p, end);
}

// True when no byte from p to end is below 0x21: no white space, nor any other control byte.
// Eight bytes at a time: a byte b without its high bit has it set in b + 0x5f exactly when b
// is at least 0x21, and no carry leaves it; one with its high bit is no control byte. The
// last word is the eight bytes before end, which lie in the value's column, its bytes before p
// set aside.
bool none_below_0x21(const char* p, const char* end) {
  constexpr std::uint64_t low_bits = 0x7f7f7f7f7f7f7f7f, add = 0x5f5f5f5f5f5f5f5f;
  constexpr std::uint64_t high_bits = 0x8080808080808080;
  const auto below = [](std::uint64_t word) {
    return ~(((word & low_bits) + add) | word) & high_bits;
  };
  std::uint64_t word = 0;
  for (; end - p > 8; p += 8) {
    std::memcpy(&word, p, sizeof word);
    if (below(word) != 0) return false;
  }
  std::memcpy(&word, end - 8, sizeof word);
  return below(word) >> (8 * (8 - (end - p))) == 0;
}

// An optional sign and digits, all of the value: what the general reader takes whole, up to the
// space after it.
bool exact_value(std::string_view value, std::int32_t& field) {
  const bool negative = value.front() == '-';
  const std::size_t sign = value.front() == '-' || value.front() == '+';
  if (value.size() == sign) return false;
  std::int64_t magnitude = 0;
  for (const char c : value.substr(sign)) {
    if (!text::is_digit(c)) return false;
    magnitude = magnitude * 10 + (c - '0');
  }
  return text::to_int32(negative, magnitude, field);
}

// An optional sign, digits, an optional point and digits, no exponent, all of the value: the
// general reader takes it whole and gives it short_decimal_value's value (a column holds
// fewer digits than max_exact_digits), which is worked out here as the digits are checked.
bool exact_value(std::string_view value, double& field) {
  const bool negative = value.front() == '-';
  const std::size_t sign = value.front() == '-' || value.front() == '+';
  std::int64_t digits = 0;
  std::size_t count = 0, decimals = 0;
  bool point = false;
  for (const char c : value.substr(sign)) {
    if (text::is_digit(c)) {
      digits = digits * 10 + (c - '0');
      ++count;
      decimals += point;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (count == 0) return false;
  field = text::decimal_value(negative, digits, decimals);
  return true;
}

// Any bytes but white space (and other control bytes, left to the general reader): the
// general reader takes them up to the space after them. A text column is wider than eight.
template <std::size_t N>
bool exact_value(std::string_view value, std::array<char, N>& field) {
  if (!none_below_0x21(value.data(), value.data() + value.size())) return false;
  text::set_field(field, value.substr(0, text::gbk::size_cut_to(value, N - 1)));
  return true;
}

// The columns' offsets in a line, and the line's length before its line end.
constexpr std::array<std::size_t, record_columns.size() + 1> column_starts = [] {
  std::array<std::size_t, record_columns.size() + 1> starts{};
  for (std::size_t k = 0; k < record_columns.size(); ++k) {
    starts[k + 1] = starts[k] + record_columns[k].width;
  }
  return starts;
}();
constexpr std::size_t exact_line_size = column_starts.back();  // before the line end
static_assert(record_columns[0].kind == column_kind::integer);

}  // namespace

// The writer's line of a record whose numbers fit their columns, from next_ on (the first
// field's first byte, its fill skipped): the line end comes where the columns end, every column
// after the first starts with a space, and each value after its fill is one that the general
// reader takes whole and ends at the column's end. The general reader would then read each
// field from the same bytes and store the same value: skip the fill, take the value, stop at
// the space that starts the next column. So the line is read here by its columns, its fill
// skipped eight bytes at a time, instead of a field at a time through every byte; a line of
// any other shape is left to the general reader, untouched. Every line of a register kept by
// staff_v3 is of this shape, and the listing reads them all (bench/README.md has the measure).
bool record_reader::read_exact_layout(staff_info& r) {
  ensure(exact_line_size + 1);
  const char* const first = next_;
  const auto available = static_cast<std::size_t>(end_ - first);
  // The first column's value ends where the second column starts, exact_line_size -
  // record_columns[0].width bytes before the line end, and takes at most the column.
  const std::size_t shortest = exact_line_size - record_columns[0].width + 1;
  if (available <= shortest) return false;
  const auto* const line_end = static_cast<const char*>(
      std::memchr(first + shortest, '\n', std::min(available, exact_line_size + 1) - shortest));
  if (line_end == nullptr) return false;
  // Each column by how far before the line end it starts and ends (the line's start may lie
  // before the buffer's, where only the first column's fill was).
  const auto before_end = [line_end](std::size_t offset) {
    return line_end - (exact_line_size - offset);
  };
  staff_info got{};
  std::size_t k = 0;
  const bool whole = for_each_column(got, [&](const record_column&, auto& field) {
    const char* const column_end = before_end(column_starts[k + 1]);
    const char* value = first;
    if (k > 0) {
      const char* const column = before_end(column_starts[k]);
      if (*column != ' ') return false;
      value = past_spaces_by_words(column, column_end, end_);
    }
    ++k;
    if (value == column_end) return false;
    return exact_value({value, static_cast<std::size_t>(column_end - value)}, field);
  });
  if (!whole) return false;
  r = got;
  // The line end, and the next line's fill, as the general reader's closing skip takes them.
  next_ = past_spaces_by_words(line_end + 1, end_, end_);
  skip_space();
  return true;
}

// ---- Reading by the columns ----

namespace {

// Digits without a leading zero (but a lone 0), after an optional '-' that no zero follows:
// how to_chars spells an integer.
std::size_t integer_digits(std::string_view value) {
  const std::size_t sign = !value.empty() && value.front() == '-';
  std::size_t n = sign;
  while (n < value.size() && text::is_digit(value[n])) ++n;
  const std::size_t digits = n - sign;
  if (digits == 0 || (value[sign] == '0' && (digits > 1 || sign == 1))) return 0;
  return n;
}

bool column_value(std::string_view value, std::int32_t& field) {
  const std::size_t n = integer_digits(value);
  if (n == 0 || n != value.size()) return false;
  const bool negative = value.front() == '-';
  if (value.size() - negative > 10) return false;  // more digits than 32 bits hold
  std::int64_t magnitude = 0;
  for (const char c : value.substr(negative)) magnitude = magnitude * 10 + (c - '0');
  return text::to_int32(negative, magnitude, field);
}

// Digits as an integer is spelled (a lone 0 before the point, or -0 for a tiny negative, as
// printf writes them; never none), a point and six decimals. A numeral of more digits than a
// double keeps need not be one the writer gives any wage: it is taken only when the value it
// reads as is written back the same.
bool column_value(std::string_view value, double& field) {
  const std::size_t point = value.find('.');
  if (point == std::string_view::npos || value.size() - point != 7) return false;
  const std::string_view whole = value.substr(0, point);
  if (whole != "-0" && (whole.empty() || integer_digits(whole) != whole.size())) return false;
  if (!std::all_of(value.begin() + static_cast<std::ptrdiff_t>(point) + 1, value.end(),
                   [](char c) { return text::is_digit(c); })) {
    return false;
  }
  if (value.size() - (value.front() == '-') - 1 <= text::max_exact_digits) {
    field = text::short_decimal_value(value);
    return true;
  }
  field = std::strtod(std::string(value).c_str(), nullptr);  // a wage wider than its column
  return text::fixed6_text(field).view() == value;
}

// What the writer could have put there: no zero byte, and no more than the field holds.
template <std::size_t N>
bool column_value(std::string_view value, std::array<char, N>& field) {
  if (value.size() > N - 1 || value.find('\0') != std::string_view::npos) return false;
  text::set_field(field, value);
  return true;
}

}  // namespace

// A text never fills its column (each is at least a byte wider than its field holds), so the
// column after a number always starts with a space: a number wider than its column, which
// the writer puts down whole, ends there.
std::optional<staff_info> read_columns(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  staff_info r{};
  std::size_t at = 0;
  const bool whole = for_each_column(r, [&](const record_column& c, auto& field) {
    if (line.size() - at < c.width) return false;
    std::size_t size = c.width;
    if (c.kind != column_kind::text && line[at] != ' ') {
      while (at + size < line.size() && line[at + size] != ' ') ++size;
    }
    std::string_view value = line.substr(at, size);
    at += size;
    value.remove_prefix(std::min(value.find_first_not_of(' '), value.size()));
    return column_value(value, field);
  });
  if (!whole || at != line.size()) return std::nullopt;
  return r;
}

}  // namespace records
