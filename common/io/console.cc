#include "console.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

#include "gbk.h"
#include "number_text.h"
#include "numeral.h"
#include "platform.h"
#include "signals.h"
#include "terminal.h"

namespace io {

namespace {

// More than any window is wide: a row this long has the editor start a row of its own.
constexpr std::size_t max_row = 512;

std::size_t gbk_columns(std::string_view ch) {
  return platform::char_columns(ch, platform::encoding::gbk);
}
std::size_t utf8_columns(std::string_view ch) {
  return platform::char_columns(ch, platform::encoding::utf8);
}

// A byte that cannot begin a character with the one after it is shown as one mark of its
// own, as the conversion to UTF-8 shows it.
std::size_t utf8_text_columns(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size();) {
    const bool pair = i + 1 < text.size() &&
                      text::gbk::is_lead(static_cast<unsigned char>(text[i])) &&
                      text::gbk::is_trail(static_cast<unsigned char>(text[i + 1]));
    const std::size_t size = pair ? 2 : 1;
    n += utf8_columns(text.substr(i, size));
    i += size;
  }
  return n;
}

terminal_text text_at(platform::encoding e) {
  if (e == platform::encoding::utf8) return {platform::utf8_char_to_gbk, utf8_columns};
  return {nullptr, gbk_columns};
}

// The grammar of the numbers, over any source of their characters: peek() gives the next
// one (-1 when there is none) and skip() passes it. A number is stored only when it is read
// whole; what cannot continue it is left to peek() at.
struct text_source {
  std::string_view text;
  std::size_t pos = 0;
  int peek() const { return pos < text.size() ? static_cast<unsigned char>(text[pos]) : -1; }
  void skip() { ++pos; }
};

template <typename Source>
read_status parse_int(Source& in, std::int32_t& value) {
  int c = in.peek();
  const bool negative = c == '-';
  if (c == '+' || c == '-') {
    in.skip();
    c = in.peek();
  }
  if (!text::is_digit(c)) return read_status::not_a_number;
  // Accumulate in 64 bits and stop counting once past the 32-bit range; the remaining
  // digits are still consumed so the number is taken as one.
  std::int64_t magnitude = 0;
  for (; text::is_digit(c); in.skip(), c = in.peek()) {
    if (magnitude <= std::int64_t{1} << 31) magnitude = magnitude * 10 + (c - '0');
  }
  return text::to_int32(negative, magnitude, value) ? read_status::ok : read_status::out_of_range;
}

template <typename Source>
read_status parse_wage(Source& in, double& value) {
  std::array<char, console::max_numeral> numeral;
  std::size_t n = 0;
  bool overlong = false;
  auto take = [&] {
    const int c = in.peek();
    in.skip();
    if (n < numeral.size()) {
      numeral[n++] = static_cast<char>(c);
    } else {
      overlong = true;
    }
  };
  auto take_digits = [&] {
    std::size_t digits = 0;
    for (; text::is_digit(in.peek()); ++digits) take();
    return digits;
  };

  int c = in.peek();
  if (c == '-') take();
  if (c == '+') in.skip();  // from_chars wants no plus sign
  std::size_t digits = take_digits();
  if (in.peek() == '.') {
    take();
    digits += take_digits();
  }
  if (digits == 0) return read_status::not_a_number;
  const bool exponent = (c = in.peek()) == 'e' || c == 'E';
  if (exponent) {
    take();
    if (c = in.peek(); c == '+' || c == '-') take();
    // "1e" is no number, and saying so beats guessing.
    if (take_digits() == 0) return read_status::not_a_number;
  }
  if (overlong) return read_status::too_long;
  if (!exponent && digits <= text::max_exact_digits) {  // every wage a clerk types
    value = text::short_decimal_value({numeral.data(), n});
    return read_status::ok;
  }
  double parsed = 0;
  const auto result = std::from_chars(numeral.data(), numeral.data() + n, parsed);
  if (result.ec != std::errc{}) return read_status::out_of_range;
  value = parsed;
  return read_status::ok;
}

// A number typed at a terminal is taken only when nothing but spaces follows it on its line.
read_status alone(read_status status, const text_source& in, bool whole) {
  if (status == read_status::ok && (in.peek() >= 0 || !whole)) return read_status::not_alone;
  return status;
}

// Stands for a character of a typed line that no numeral holds.
constexpr char no_numeral = '#';

// The GBK pairs of the full-width forms an input method types in full-width mode: digits,
// plus, minus and point as their ASCII forms, the ideographic space as a space.
char ascii_of_full_width(unsigned char lead, unsigned char trail) {
  if (lead == 0xA1 && trail == 0xA1) return ' ';
  if (lead != 0xA3) return no_numeral;
  if (trail >= 0xB0 && trail <= 0xB9) return static_cast<char>('0' + (trail - 0xB0));
  switch (trail) {
    case 0xAB: return '+';
    case 0xAD: return '-';
    case 0xAE: return '.';
    default: return no_numeral;
  }
}

}  // namespace

console::console(int in_fd, int out_fd) : in_fd_(in_fd), out_fd_(out_fd) {}

// The session took the terminal before anything is shown, so that keys pasted right after
// the first prompt already meet the editor's mode and not the kernel's line editing.
console::console(int in_fd, int out_fd, platform::terminal_session& terminal)
    : in_fd_(in_fd),
      out_fd_(out_fd),
      out_utf8_(terminal.output_encoding() == platform::encoding::utf8),
      terminal_(&terminal) {
  if (terminal.reads_terminal()) read_as_typed();
  if (terminal.edits_lines()) {
    const platform::editing_chars keys = terminal.keys();
    in_utf8_ = terminal.input_encoding() == platform::encoding::utf8;
    editor_.emplace(editing_keys{keys.erase, keys.kill, keys.word_erase, keys.end_of_input},
                    text_at(terminal.input_encoding()));
  }
}

// A lead byte still held has lost its trail: it is shown as what it is, no character.
console::~console() {
  if (!out_lead_.empty() && !platform::signals::hung_up()) {
    out_utf8_bytes_.clear();
    platform::gbk_to_utf8(out_lead_, out_utf8_bytes_);
    [[maybe_unused]] const bool shown = platform::write_all(out_fd_, out_utf8_bytes_);  // last
  }
}

// Flush before blocking: a clerk (or a program driving us through pipes) must see the
// prompt before we wait for the answer, while input that is already here costs no flush.
bool console::flush_and_read() {
  if (in_ended_) return false;
  if (watcher_) {
    if (platform::would_wait(in_fd_)) {
      watcher_->before_waiting();
    } else {
      watcher_->before_reading();
    }
  }
  flush();
  if (ended_by_watcher()) return false;
  if (editor_) return fill_from_terminal();
  for (;;) {
    if (!wait_bounded()) return false;
    const std::ptrdiff_t n = platform::read_some(in_fd_, in_);
    if (n == platform::read_interrupted) {
      if (ended_by_watcher()) return false;
      continue;
    }
    if (n < 0) throw input_failed{};
    if (n == 0) {
      in_ended_ = true;
      return false;
    }
    in_pos_ = 0;
    in_len_ = static_cast<std::size_t>(n);
    return true;
  }
}

bool console::ended_by_watcher() {
  if (watcher_ && watcher_->input_ended()) in_ended_ = true;
  return in_ended_;
}

// Until input comes, the watcher is told again at each bound it sets, for as long as it sets
// one, and what it has to say is shown at once.
bool console::wait_bounded() {
  for (;;) {
    const int bound = watcher_ ? watcher_->wait_bound_ms() : -1;
    if (bound < 0 || platform::wait_for_input(in_fd_, bound)) return true;
    if (ended_by_watcher()) return false;
    watcher_->before_waiting();
    flush();
  }
}

// What the watcher said while the clerk was editing a line goes on a row of its own below
// the line, and the line is drawn again beneath it, as the clerk left it.
// The row is left before the first byte of it is written, however soon that is (a buffer
// that fills while the watcher speaks is flushed at once).
void console::show_during_edit() {
  leave_edited_row();
  const bool left = edit_row_ == edited_row::left;
  edit_row_ = edited_row::kept;
  if (!left) return;
  flush();
  std::string screen;
  editor_->draw(screen);
  echo(screen);
}

void console::leave_edited_row() {
  if (edit_row_ != edited_row::watched || out_len_ == 0) return;
  edit_row_ = edited_row::left;
  if (!row_.empty() || !editor_->line().empty()) echo("\n");  // draw returns the carriage
}

// The keys (one at a time, or many of a paste) go to the editor, and the row is drawn
// again after each batch, on the terminal itself as its own echo would be; only the finished
// line, with its line end, enters the input buffer. Keys after it wait for the next line.
bool console::fill_from_terminal() {
  platform::terminal_session& terminal = *terminal_;
  std::string screen;
  editor_->begin(row_, terminal.width(), screen, question_);
  for (;;) {
    std::size_t used = 0;
    const edit_state state = editor_->feed({keys_.data() + keys_pos_, keys_len_ - keys_pos_}, used);
    keys_pos_ += used;
    if (used > 0) editor_->draw(screen);
    echo(screen);
    screen.clear();
    if (state == edit_state::line_done) break;
    if (state == edit_state::input_ended) {
      in_ended_ = true;
      return false;
    }
    const platform::terminal_session::keys_read got =
        terminal.read_keys(keys_, watcher_ ? watcher_->wait_bound_ms() : -1);
    if ((got.timed_out || got.interrupted) && watcher_) {  // only a watcher bounds the wait
      if (ended_by_watcher()) return false;
      edit_row_ = edited_row::watched;
      watcher_->before_waiting();
      show_during_edit();
      continue;
    }
    if (got.interrupted) continue;
    if (got.failed) throw input_failed{};
    if (got.ended) {
      in_ended_ = true;
      return false;
    }
    keys_pos_ = 0;
    keys_len_ = got.count;
    if (got.redraw) {
      editor_->resize(terminal.width(), screen);
      editor_->draw(screen);
    }
  }
  const std::string_view line = editor_->line();
  std::memcpy(in_.data(), line.data(), line.size());
  in_[line.size()] = '\n';
  in_pos_ = 0;
  in_len_ = line.size() + 1;
  row_.clear();
  return true;
}

int console::peekc() {
  if (in_pos_ == in_len_ && !flush_and_read()) return -1;
  return static_cast<unsigned char>(in_[in_pos_]);
}

int console::nextc() {
  const int c = peekc();
  if (c >= 0) ++in_pos_;
  return c;
}

// The LF of a CR LF whose CR drop_char took is looked for only now, when a read wants what
// follows anyway: a CR that is the last byte to have arrived must not keep the next question
// from being shown while the program waits to see whether an LF follows it.
void console::finish_line_end() {
  if (!after_cr_) return;
  after_cr_ = false;
  if (peekc() == '\n') ++in_pos_;
}

void console::skip_space() {
  int c;
  while (text::is_space(c = peekc())) ++in_pos_;
  if (c < 0) throw end_of_input{};
}

// What follows a number on its line stays pending, through the buffer as it fills.
struct console::buffer_source {
  console& con;
  int peek() { return con.peekc(); }
  void skip() { ++con.in_pos_; }
};

// Typed at a terminal, the number is looked for in the whole rest of its line; elsewhere it is
// read from the buffer, and what follows it stays there.
template <typename T, typename Parse>
read_status console::read_number(T& value, Parse parse) {
  finish_line_end();
  skip_space();
  if (!typed_) {
    buffer_source in{*this};
    const read_status status = parse(in, value);
    if (status == read_status::not_a_number && peekc() < 0) throw end_of_input{};
    return status;
  }
  std::string numeral;
  const bool whole = take_typed_line(numeral);
  text_source in{numeral};
  T parsed{};
  const read_status status = alone(parse(in, parsed), in, whole);
  if (status == read_status::ok) value = parsed;
  return status;
}

read_status console::read_int(std::int32_t& value) {
  return read_number(value, [](auto& in, std::int32_t& v) { return parse_int(in, v); });
}

read_status console::read_wage(double& value) {
  return read_number(value, [](auto& in, double& v) { return parse_wage(in, v); });
}

// The rest of a typed line, up to the LF that ends it (which stays pending), as the numeral
// a number read looks at: full-width digits, signs, point and spaces as their ASCII forms, a
// tab or a CR (that of a CR LF too) as a space, the spaces around it left out, every other
// character a byte no numeral holds. False when the line was longer than a numeral could
// ever be, and only its start was kept. The line as typed is kept too, for the complaint.
bool console::take_typed_line(std::string& numeral) {
  constexpr std::size_t room = 2 * max_numeral;
  typed_line_.clear();
  typed_line_cut_ = false;
  std::size_t spaces = 0;  // spaces seen since the last other character, not yet kept
  bool whole = true;
  auto keep = [&](char c) {
    if (c == ' ') {
      if (!numeral.empty()) ++spaces;
      return;
    }
    if (numeral.size() + spaces + 1 > room) {
      whole = false;
      return;
    }
    numeral.append(spaces, ' ');
    spaces = 0;
    numeral += c;
  };
  auto show = [&](std::string_view bytes) {
    if (bytes == "\r") return;  // the CR of a CR LF, or no character to show
    if (typed_line_cut_ || typed_line_.size() + bytes.size() > typed_line_kept) {
      typed_line_cut_ = true;
      return;
    }
    for (const char b : bytes) {
      const auto u = static_cast<unsigned char>(b);
      typed_line_ += b == '\t' ? ' ' : u < 0x20 || u == 0x7F ? '?' : b;
    }
  };
  for (int c = peekc(); c >= 0 && c != '\n'; c = peekc()) {
    const char lead = static_cast<char>(c);
    ++in_pos_;
    if (!text::gbk::is_lead(static_cast<unsigned char>(c))) {
      show({&lead, 1});
      keep(c == '\t' || c == '\r' ? ' ' : lead);
      continue;
    }
    const int trail = peekc();
    if (trail < 0 || !text::gbk::is_trail(static_cast<unsigned char>(trail))) {
      show("?");  // a lead byte alone would take the quote after it for its trail
      keep(no_numeral);
      continue;
    }
    ++in_pos_;
    const char pair[2] = {lead, static_cast<char>(trail)};
    show({pair, 2});
    keep(ascii_of_full_width(static_cast<unsigned char>(c), static_cast<unsigned char>(trail)));
  }
  return whole;
}

read_status console::read_line(std::span<char> field, std::size_t* stored) {
  finish_line_end();
  if (peekc() < 0) throw end_of_input{};
  const std::size_t room = field.size() - 1;
  std::size_t n = 0;
  bool overlong = false;
  bool nul = false;
  auto keep = [&](const char* bytes, std::size_t len) {
    if (std::memchr(bytes, '\0', len)) nul = true;
    const std::size_t kept = std::min(len, room - n);
    std::memcpy(field.data() + n, bytes, kept);
    n += kept;
    if (kept < len) overlong = true;
  };
  // A CR that ends what has arrived so far is held until the next byte tells whether it
  // begins the line end; until then it takes no room in the field.
  bool held_cr = false;
  // Scan the buffer a chunk at a time: a line of any length costs time linear in its size
  // and no memory beyond the field.
  for (;;) {
    if (in_pos_ == in_len_ && !flush_and_read()) break;  // a last line without its line end
    const char* start = in_.data() + in_pos_;
    const std::size_t avail = in_len_ - in_pos_;
    const void* eol = std::memchr(start, '\n', avail);
    const std::size_t len =
        eol ? static_cast<std::size_t>(static_cast<const char*>(eol) - start) : avail;
    if (held_cr && !(eol && len == 0)) keep("\r", 1);
    held_cr = false;
    std::size_t text = len;
    if (text > 0 && start[text - 1] == '\r') {
      --text;
      held_cr = !eol;
    }
    keep(start, text);
    in_pos_ += len;
    if (eol) {
      ++in_pos_;
      break;
    }
  }
  if (held_cr) keep("\r", 1);  // the input ended after it: no line end
  field[n] = '\0';
  if (stored) *stored = n;
  if (nul) return read_status::has_nul;
  if (overlong) return read_status::too_long;
  return read_status::ok;
}

void console::drop_char() {
  finish_line_end();
  const int c = nextc();
  if (c < 0) throw end_of_input{};
  after_cr_ = c == '\r';
}

void console::discard_line() {
  finish_line_end();
  for (;;) {
    if (in_pos_ == in_len_ && !flush_and_read()) return;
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
  finish_line_end();
  const int c = nextc();
  if (c < 0) throw end_of_input{};
  return static_cast<char>(c);
}

void console::put(std::string_view bytes) {
  if (bytes.size() > out_.size() - out_len_) {
    put_overflowing(bytes);
    return;
  }
  if (bytes.empty()) return;  // an empty view may have no data to copy from
  std::memcpy(out_.data() + out_len_, bytes.data(), bytes.size());
  out_len_ += bytes.size();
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

text::gbk::text_columns console::screen_columns() const {
  return out_utf8_ ? utf8_text_columns : nullptr;
}

void console::put_int(std::int64_t value) {
  constexpr std::size_t int64_room = 20;  // "-9223372036854775808"
  put_written<int64_room>(
      [value](char* first) { return std::to_chars(first, first + int64_room, value).ptr; });
}

void console::put_fixed6(double value) {
  put_written<text::fixed6_room>([value](char* first) { return text::write_fixed6(first, value); });
}

// What the screen shows after the last line end written.
void console::note_row(std::string_view written) {
  if (const auto eol = written.rfind('\n'); eol != std::string_view::npos) {
    row_.clear();
    written.remove_prefix(eol + 1);
  }
  row_.append(written.substr(0, max_row - std::min(max_row, row_.size())));
}

void console::flush() {
  if (editor_) {
    leave_edited_row();
    note_row({out_.data(), out_len_});
  }
  if (watcher_ && out_len_ > 0) watcher_->before_writing();
  // Once the clerk's terminal hung up, nobody reads it: the program goes on to file what
  // waits, and writes nothing more there.
  const bool gone =
      terminal_ != nullptr && platform::signals::hung_up() && platform::is_terminal(out_fd_);
  const bool written = gone || write_out({out_.data(), out_len_});
  out_len_ = 0;  // what could not be shown is gone; don't try it again on the way out
  if (!written) throw output_failed{};
}

// At a UTF-8 screen the bytes go out converted, whole characters only: a lead byte at the
// end waits for the trail byte the next flush begins with.
bool console::write_out(std::string_view bytes) {
  if (!out_utf8_) return platform::write_all(out_fd_, bytes);
  std::string joined;
  if (!out_lead_.empty()) {
    joined = out_lead_;
    joined += bytes;
    bytes = joined;
  }
  const std::size_t whole = text::gbk::size_without_unfinished_lead(bytes);
  out_lead_.assign(bytes.substr(whole));
  out_utf8_bytes_.clear();
  platform::gbk_to_utf8(bytes.substr(0, whole), out_utf8_bytes_);
  return platform::write_all(out_fd_, out_utf8_bytes_);
}

// The editor's row, on the terminal itself as its own echo would be, in the terminal's
// encoding. An echo lost is no failure; with nowhere to echo, the terminal echoes itself.
void console::echo(const std::string& screen) {
  const int fd = terminal_->echo_fd();
  if (screen.empty() || fd < 0 || platform::signals::hung_up()) return;
  if (!in_utf8_) {
    [[maybe_unused]] const bool echoed = platform::write_all(fd, screen);
    return;
  }
  std::string utf8;
  platform::gbk_to_utf8(screen, utf8);
  [[maybe_unused]] const bool echoed = platform::write_all(fd, utf8);
}

}  // namespace io
