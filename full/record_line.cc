#include "record_line.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <system_error>

#include "number_text.h"

namespace {

void put_right(std::string& line, std::size_t width, std::string_view bytes) {
  if (bytes.size() < width) line.append(width - bytes.size(), ' ');
  line.append(bytes);
}

// White space as the C library's conversions skip it.
bool is_space(int c) {
  return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

bool is_digit(int c) { return c >= '0' && c <= '9'; }

bool is_gbk_lead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// The longest prefix of the token that fits in room bytes without splitting a two-byte
// character: a lead byte whose trail would not fit goes too, rather than leave half a
// character at the end of the field.
std::size_t gbk_prefix(std::string_view token, std::size_t room) {
  if (token.size() <= room) return token.size();
  std::size_t n = 0;
  while (n < room) {
    const std::size_t step = is_gbk_lead(static_cast<unsigned char>(token[n])) ? 2 : 1;
    if (n + step > room) break;
    n += step;
  }
  return n;
}

constexpr std::size_t buffer_size = std::size_t{1} << 16;

}  // namespace

std::string record_line(const staff_info& r) {
  std::string line;
  line.reserve(160);
  put_right(line, 16, int_text(r.number).view());
  put_right(line, 16, field_text(r.name));
  put_right(line, 10, field_text(r.sex));
  put_right(line, 10, int_text(r.age).view());
  put_right(line, 30, field_text(r.education));
  put_right(line, 15, fixed6_text(r.wage).view());
  put_right(line, 30, field_text(r.address));
  put_right(line, 15, int_text(r.phone).view());
  line.push_back('\n');
  return line;
}

record_reader::record_reader(int fd) : fd_(fd), buffer_(buffer_size) {
  begin_ = next_ = end_ = buffer_.data();
}

record_reader::record_reader(std::string_view bytes) {
  begin_ = next_ = bytes.data();
  end_ = bytes.data() + bytes.size();
}

// Only ever called with the buffer used up, so no byte needs to be kept. A read error ends
// the file like its end does: the rows read so far have been shown.
bool record_reader::refill() {
  if (fd_ < 0) return false;
  consumed_before_ += static_cast<std::uint64_t>(end_ - begin_);
  begin_ = next_ = end_ = buffer_.data();
  for (;;) {
    const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
    if (n > 0) {
      end_ = begin_ + n;
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    fd_ = -1;
    return false;
  }
}

// False at the end of the file.
bool record_reader::skip_space() {
  for (;;) {
    while (next_ != end_ && is_space(static_cast<unsigned char>(*next_))) ++next_;
    if (next_ != end_) return true;
    if (!refill()) return false;
  }
}

// An optional sign and digits, at most width characters in all. A number that does not fit
// a 32-bit field ends the read just as a character that cannot begin one does. No column is
// wider than 16, so the digits never overflow 64 bits.
bool record_reader::read_integer(std::size_t width, std::int32_t& value) {
  int c = peekc();
  const bool negative = c == '-';
  if (c == '-' || c == '+') {
    ++next_, --width;
    c = peekc();
  }
  constexpr std::int64_t limit = std::int64_t{1} << 31;
  std::int64_t magnitude = 0;
  bool digits = false;
  for (; width > 0 && is_digit(c); --width, ++next_, c = peekc()) {
    digits = true;
    magnitude = magnitude * 10 + (c - '0');
  }
  if (!digits || magnitude > (negative ? limit : limit - 1)) return false;
  value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
  return true;
}

// An optional sign, digits, an optional point and digits, an optional exponent, at most
// width characters in all. Each character is taken as long as it can still continue a
// number, looking no further ahead: so an 'e' (and its sign) after the digits is taken even
// when no exponent digit follows, and the value is that of what came before it.
bool record_reader::read_real(std::size_t width, double& value) {
  std::array<char, 32> token;
  std::size_t n = 0;
  int c = peekc();
  auto take = [&] {
    token[n++] = static_cast<char>(c);
    ++next_, --width;
    c = peekc();
  };
  if (c == '-' || c == '+') take();
  bool digits = false, point = false, exponent = false;
  while (width > 0 && c >= 0) {
    if (is_digit(c)) {
      take();
      digits = true;
    } else if (exponent && token[n - 1] == 'e' && (c == '-' || c == '+')) {
      take();
    } else if (digits && !exponent && (c == 'e' || c == 'E')) {
      c = 'e';
      take();
      exponent = point = true;
    } else if (!point && c == '.') {
      take();
      point = true;
    } else {
      break;
    }
  }
  const char* first = token.data();
  if (n > 0 && *first == '+') ++first;  // from_chars takes no plus sign
  double parsed = 0;
  const auto result = std::from_chars(first, token.data() + n, parsed);
  // Nothing that makes a number, or one beyond what a double can hold (either way).
  if (result.ec != std::errc{}) return false;
  value = parsed;
  return true;
}

// At most width bytes up to the next white space, cut to what the field can hold.
template <std::size_t N>
void record_reader::read_text(std::size_t width, std::array<char, N>& field) {
  std::array<char, 32> token;
  std::size_t n = 0;
  for (int c = peekc(); n < width && c >= 0 && !is_space(c); c = peekc()) {
    token[n++] = static_cast<char>(c);
    ++next_;
  }
  const std::string_view text(token.data(), n);
  set_field(field, text.substr(0, gbk_prefix(text, N - 1)));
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
  skip_space();  // the line end, and the next line's left fill
  return 8;
}
