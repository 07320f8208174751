#include "record_line.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "gbk.h"
#include "number_text.h"
#include "numeral.h"
#include "platform.h"
#include "whole_read.h"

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
column_line columns(const staff_info& r, align a, Measure columns_of) {
  column_line line;
  // Inlined by force, as the eight puts were when written out: otherwise each field can become
  // a call that looks its width up.
  for_each_column(
      r, [&](const record_column& c, const auto& field) __attribute__((always_inline)) {
        using field_type = std::remove_cvref_t<decltype(field)>;
        if constexpr (std::is_same_v<field_type, double>) {
          line.put(c.width, a, fixed6_text(field));
        } else if constexpr (std::is_same_v<field_type, std::int32_t> ||
                             std::is_same_v<Measure, bytes_of_text>) {
          line.put(c.width, a, field);
        } else {
          const std::string_view text = field_text(field);
          line.put(c.width + text.size() - std::min(text.size(), columns_of(text)), a, field);
        }
        return true;
      });
  line.end();
  return line;
}

constexpr std::size_t buffer_size = std::size_t{1} << 16;

}  // namespace

std::string record_line(const staff_info& r) {
  return std::string(columns(r, align::right, bytes_of_text{}).view());
}

column_line listing_row(const staff_info& r, text_columns columns_of) {
  if (columns_of == nullptr) return columns(r, align::left, bytes_of_text{});
  return columns(r, align::left, columns_of);
}

record_reader::record_reader(int fd) : fd_(fd), buffer_(buffer_size) {
  begin_ = next_ = end_ = buffer_.data();
}

record_reader::record_reader(std::string_view bytes) {
  begin_ = next_ = bytes.data();
  end_ = bytes.data() + bytes.size();
}

// Makes at least n bytes available from next_ on, unless the file ends first: what is left
// unread moves to the front of the buffer and more is read after it, each read in a turn
// that appends keep out, so that no record shows as far as another program has written it. A read
// error ends the file like its end does: the rows read so far have been shown.
void record_reader::read_ahead(std::size_t n) {
  std::size_t have = static_cast<std::size_t>(end_ - next_);
  if (fd_ < 0) return;
  consumed_before_ += static_cast<std::uint64_t>(next_ - begin_);
  std::memmove(buffer_.data(), next_, have);
  begin_ = next_ = buffer_.data();
  while (have < n) {
    const std::ptrdiff_t got = read_whole(fd_, std::span(buffer_).subspan(have), raced_);
    if (got <= 0) {
      failed_ = got < 0;
      fd_ = -1;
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
    while (p != end_ && is_space(*p)) ++p;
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
  for (; p != limit && is_digit(*p); ++p) magnitude = magnitude * 10 + (*p - '0');
  next_ = p;
  return p != digits && to_int32(negative, magnitude, value);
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
    if (is_digit(c)) {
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
  if (!exponent && digits <= max_exact_digits) {
    value = short_decimal_value(numeral);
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
  while (p != limit && !is_space(*p)) ++p;
  const std::string_view token(next_, static_cast<std::size_t>(p - next_));
  next_ = p;
  set_field(field, token.substr(0, gbk::size_cut_to(token, N - 1)));
}

int record_reader::read(staff_info& r) {
  if (!skip_space()) return -1;
  int stored = 0;
  const bool whole = for_each_column(r, [&](const record_column& c, auto& field) {
    if (!skip_space() || !read_value(c.width, field)) return false;
    ++stored;
    return true;
  });
  if (whole) skip_space();  // the line end, and the spaces that pad the next line's first column
  return stored;
}

// ---- Reading by the columns ----

namespace {

// Digits without a leading zero (but a lone 0), after an optional '-' that no zero follows:
// how to_chars spells an integer.
std::size_t integer_digits(std::string_view value) {
  const std::size_t sign = !value.empty() && value.front() == '-';
  std::size_t n = sign;
  while (n < value.size() && is_digit(value[n])) ++n;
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
  return to_int32(negative, magnitude, field);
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
                   [](char c) { return is_digit(c); })) {
    return false;
  }
  if (value.size() - (value.front() == '-') - 1 <= max_exact_digits) {
    field = short_decimal_value(value);
    return true;
  }
  field = std::strtod(std::string(value).c_str(), nullptr);  // a wage wider than its column
  return fixed6_text(field).view() == value;
}

// What the writer could have put there: no zero byte, and no more than the field holds.
template <std::size_t N>
bool column_value(std::string_view value, std::array<char, N>& field) {
  if (value.size() > N - 1 || value.find('\0') != std::string_view::npos) return false;
  set_field(field, value);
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
