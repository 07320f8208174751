#include "console.h"

#include <charconv>
#include <cstring>

#include "number_text.h"
#include "platform.h"

namespace {

// White space as the C library's number conversions skip it.
bool is_space(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(int c) { return c >= '0' && c <= '9'; }

// No wage needs more characters than this; a longer numeral is refused rather than held.
constexpr std::size_t max_numeral = 200;

}  // namespace

// Flush before blocking: a clerk (or a program driving us through pipes) must see the
// prompt before we wait for the answer, while input that is already here costs no flush.
bool console::fill() {
  if (in_ended_) return false;
  if (before_wait_ && platform::would_wait(in_fd_)) before_wait_->run();
  flush();
  const std::ptrdiff_t n = platform::read_some(in_fd_, in_);
  if (n < 0) throw input_failed{};
  if (n == 0) {
    in_ended_ = true;
    return false;
  }
  in_pos_ = 0;
  in_len_ = static_cast<std::size_t>(n);
  return true;
}

int console::peekc() {
  if (in_pos_ == in_len_ && !fill()) return -1;
  return static_cast<unsigned char>(in_[in_pos_]);
}

int console::nextc() {
  const int c = peekc();
  if (c >= 0) ++in_pos_;
  return c;
}

void console::skip_space() {
  int c;
  while (is_space(c = peekc())) ++in_pos_;
  if (c < 0) throw end_of_input{};
}

read_status console::read_int(std::int32_t& value) {
  skip_space();
  int c = peekc();
  const bool negative = c == '-';
  if (c == '+' || c == '-') {
    ++in_pos_;
    c = peekc();
  }
  if (!is_digit(c)) {
    if (c < 0) throw end_of_input{};
    return read_status::not_a_number;
  }
  // Accumulate in 64 bits and stop counting once past the 32-bit range; the remaining
  // digits are still consumed so the number is taken as one.
  constexpr std::int64_t limit = std::int64_t{1} << 31;
  std::int64_t magnitude = 0;
  for (; is_digit(c); ++in_pos_, c = peekc()) {
    if (magnitude <= limit) magnitude = magnitude * 10 + (c - '0');
  }
  if (magnitude > (negative ? limit : limit - 1)) return read_status::out_of_range;
  value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
  return read_status::ok;
}

read_status console::read_wage(double& value) {
  skip_space();
  std::array<char, max_numeral> numeral;
  std::size_t n = 0;
  bool overlong = false;
  auto take = [&] {
    const int c = nextc();
    if (n < numeral.size()) {
      numeral[n++] = static_cast<char>(c);
    } else {
      overlong = true;
    }
  };
  auto take_digits = [&] {
    std::size_t digits = 0;
    for (; is_digit(peekc()); ++digits) take();
    return digits;
  };

  int c = peekc();
  if (c == '-') take();
  if (c == '+') ++in_pos_;  // from_chars wants no plus sign
  std::size_t digits = take_digits();
  if (peekc() == '.') {
    take();
    digits += take_digits();
  }
  if (digits == 0) {
    if (peekc() < 0) throw end_of_input{};
    return read_status::not_a_number;
  }
  if (c = peekc(); c == 'e' || c == 'E') {
    take();
    if (c = peekc(); c == '+' || c == '-') take();
    if (take_digits() == 0) {
      if (peekc() < 0) throw end_of_input{};
      return read_status::not_a_number;  // "1e" is no number, and saying so beats guessing
    }
  }
  if (overlong) return read_status::too_long;
  double parsed = 0;
  const auto result = std::from_chars(numeral.data(), numeral.data() + n, parsed);
  if (result.ec != std::errc{}) return read_status::out_of_range;
  value = parsed;
  return read_status::ok;
}

read_status console::read_line(std::span<char> field) {
  if (peekc() < 0) throw end_of_input{};
  const std::size_t room = field.size() - 1;
  std::size_t n = 0;
  bool overlong = false;
  bool nul = false;
  // Scan the buffer a chunk at a time: a line of any length costs time linear in its size
  // and no memory beyond the field.
  for (;;) {
    if (in_pos_ == in_len_ && !fill()) break;  // a last line without its line end
    const char* start = in_.data() + in_pos_;
    const std::size_t avail = in_len_ - in_pos_;
    const void* eol = std::memchr(start, '\n', avail);
    const std::size_t len =
        eol ? static_cast<std::size_t>(static_cast<const char*>(eol) - start) : avail;
    if (std::memchr(start, '\0', len)) nul = true;
    const std::size_t keep = std::min(len, room - n);
    std::memcpy(field.data() + n, start, keep);
    n += keep;
    if (keep < len) overlong = true;
    in_pos_ += len;
    if (eol) {
      ++in_pos_;
      break;
    }
  }
  field[n] = '\0';
  if (nul) return read_status::has_nul;
  if (overlong) return read_status::too_long;
  return read_status::ok;
}

void console::drop_char() {
  if (nextc() < 0) throw end_of_input{};
}

void console::discard_line() {
  for (;;) {
    if (in_pos_ == in_len_ && !fill()) return;
    const char* start = in_.data() + in_pos_;
    const std::size_t avail = in_len_ - in_pos_;
    if (const void* eol = std::memchr(start, '\n', avail)) {
      in_pos_ += static_cast<std::size_t>(static_cast<const char*>(eol) - start) + 1;
      return;
    }
    in_pos_ = in_len_;
  }
}

char console::read_char() {
  const int c = nextc();
  if (c < 0) throw end_of_input{};
  return static_cast<char>(c);
}

void console::put_overflowing(std::string_view bytes) {
  while (bytes.size() > out_.size() - out_len_) {
    const std::size_t room = out_.size() - out_len_;
    std::memcpy(out_.data() + out_len_, bytes.data(), room);
    out_len_ += room;
    bytes.remove_prefix(room);
    flush();
  }
  std::memcpy(out_.data() + out_len_, bytes.data(), bytes.size());
  out_len_ += bytes.size();
}

// Straight into the buffer: the listing fills about a hundred spaces on every row.
void console::put_spaces(std::size_t n) {
  while (n > 0) {
    if (out_len_ == out_.size()) flush();
    const std::size_t k = std::min(n, out_.size() - out_len_);
    std::memset(out_.data() + out_len_, ' ', k);
    out_len_ += k;
    n -= k;
  }
}

void console::put_int(std::int64_t value) { put(int_text(value).view()); }

void console::put_fixed6(double value) { put(fixed6_text(value).view()); }

void console::put_right(std::size_t width, std::string_view bytes) {
  if (bytes.size() < width) put_spaces(width - bytes.size());
  put(bytes);
}

void console::put_left(std::size_t width, std::string_view bytes) {
  put(bytes);
  if (bytes.size() < width) put_spaces(width - bytes.size());
}

void console::flush() {
  const bool written = platform::write_all(out_fd_, {out_.data(), out_len_});
  out_len_ = 0;  // what could not be shown is gone; don't try it again on the way out
  if (!written) throw output_failed{};
}
