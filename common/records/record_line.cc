#include "record_line.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "gbk.h"
#include "number_text.h"
#include "numeral.h"
#include "platform.h"

namespace {

column_line columns(const staff_info& r, align a) {
  column_line line;
  line.put(16, a, r.number);
  line.put(16, a, r.name);
  line.put(10, a, r.sex);
  line.put(10, a, r.age);
  line.put(30, a, r.education);
  line.put(15, a, fixed6_text(r.wage));
  line.put(30, a, r.address);
  line.put(15, a, r.phone);
  line.end();
  return line;
}

// A numeral of at most 15 digits and no exponent is its digits, an exact double, divided by a
// power of ten, another: the one division rounds to the nearest double, as strtod does. Every
// wage the data file holds is such a numeral; measured against strtod alone, this takes 40%
// off reading record lines and a quarter off the listing of 200 000 lines.
constexpr std::size_t max_exact_digits = 15;

double short_decimal_value(std::string_view numeral) {
  constexpr double powers_of_ten[max_exact_digits + 1] = {
      1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const bool negative = numeral.front() == '-';
  std::int64_t digits = 0;
  std::size_t decimals = 0;
  bool point = false;
  for (const char c : numeral) {
    if (is_digit(c)) {
      digits = digits * 10 + (c - '0');
      decimals += point;
    } else if (c == '.') {
      point = true;
    }
  }
  const double magnitude = static_cast<double>(digits) / powers_of_ten[decimals];
  return negative ? -magnitude : magnitude;
}

constexpr std::size_t buffer_size = std::size_t{1} << 16;

}  // namespace

std::string record_line(const staff_info& r) {
  return std::string(columns(r, align::right).view());
}

column_line listing_row(const staff_info& r) { return columns(r, align::left); }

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
    const std::ptrdiff_t got = platform::read_whole(fd_, std::span(buffer_).subspan(have), raced_);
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
  set_field(field, token.substr(0, gbk::whole_prefix(token, N - 1)));
}

int record_reader::read(staff_info& r) {
  if (!skip_space()) return -1;
  if (!read_integer(16, r.number)) return 0;
  if (!skip_space()) return 1;
  read_text(16, r.name);
  if (!skip_space()) return 2;
  read_text(10, r.sex);
  if (!skip_space() || !read_integer(10, r.age)) return 3;
  if (!skip_space()) return 4;
  read_text(30, r.education);
  if (!skip_space() || !read_real(15, r.wage)) return 5;
  if (!skip_space()) return 6;
  read_text(30, r.address);
  if (!skip_space() || !read_integer(15, r.phone)) return 7;
  skip_space();  // the line end, and the spaces that pad the next line's first column
  return 8;
}
