#include "line_editor.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <utility>

#include "gbk.h"
#include "utf8.h"

namespace io {

namespace {

bool is_printable(unsigned char c) { return c >= 0x20 && c <= 0x7e; }

// Fewer columns than this after the prompt, and the line gets a row of its own.
constexpr std::size_t min_room = 10;

void put_number(std::string& screen, std::size_t n) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  screen.append(digits, end);
}

}  // namespace

void line_editor::begin(std::string_view prompt, std::size_t width, std::string& screen,
                        std::string_view question) {
  if (question != question_) {
    questions_[question_] = std::move(history_);
    const auto asked = questions_.find(question);
    if (asked == questions_.end()) {
      history_.clear();
    } else {
      history_ = std::move(asked->second);
      questions_.erase(asked);
    }
    question_.assign(question);
  }
  line_.clear();
  cursor_ = 0;
  start_ = 0;
  state_ = edit_state::editing;
  edits_.clear();
  recalled_ = 0;
  prompt_.assign(prompt);
  resize(width, screen);
}

// The last column stays free, so that the cursor after the last character never makes the
// terminal wrap. A prompt that leaves too little room is given up: the line moves below it.
void line_editor::resize(std::size_t width, std::string& screen) {
  width_ = width == 0 ? 80 : width;
  if (!prompt_.empty() && columns(prompt_) + 1 + min_room > width_) {
    prompt_.clear();
    screen += "\r\n";
  }
  room_ = width_ - 1 - columns(prompt_);
}

// The columns of a run of GBK text on this terminal.
std::size_t line_editor::columns(std::string_view text) const {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); i += text::gbk::char_size(text, i))
    n += text_.columns(text.substr(i, text::gbk::char_size(text, i)));
  return n;
}

edit_state line_editor::feed(std::string_view keys, std::size_t& used) {
  used = 0;
  while (used < keys.size() && state_ == edit_state::editing) {
    const auto c = static_cast<unsigned char>(keys[used++]);
    if (after_cr_) {
      after_cr_ = false;
      if (c == '\n') continue;
    }
    press(decode(c));
  }
  return state_;
}

// One byte from the terminal: a key, or key_none while a character or an escape sequence is
// still under way.
int line_editor::decode(unsigned char c) {
  if (escape_ != escape::none) {
    bool consumed = true;
    const int k = decode_sequence(c, consumed);
    if (consumed) return k;
  }
  if (text_.to_gbk != nullptr) {
    bool consumed = false;
    decode_utf8(c, consumed);
    if (consumed) return key_none;
  } else if (lead_ != 0) {
    const char ch[] = {static_cast<char>(lead_), static_cast<char>(c)};
    lead_ = 0;
    if (text::gbk::is_trail(c)) {
      insert(std::string_view(ch, 2));
      return key_none;
    }
    // a lead byte without its trail byte is dropped; the byte after it counts on its own
  }
  if (c == 0x1b) {
    escape_ = escape::started;
    return key_none;
  }
  if (text_.to_gbk == nullptr && text::gbk::is_lead(c)) {
    lead_ = c;
    return key_none;
  }
  return c;
}

// At a UTF-8 terminal: a character's bytes are gathered, then it enters the line in its GBK
// form, or is refused with the bell when GBK has none, so that the line only ever holds GBK.
// A byte that cannot go on with a character drops what was gathered and counts on its own.
void line_editor::decode_utf8(unsigned char c, bool& consumed) {
  if (utf8_size_ != 0) {
    if (text::utf8::is_continuation(c)) {
      consumed = true;
      utf8_ += static_cast<char>(c);
      if (utf8_.size() < utf8_size_) return;
      std::string ch;
      if (text_.to_gbk(utf8_, ch)) {
        insert(ch);
      } else {
        bell_ = true;
      }
      utf8_.clear();
      utf8_size_ = 0;
      return;
    }
    utf8_.clear();
    utf8_size_ = 0;
    bell_ = true;
  }
  if (c < 0x80) return;
  consumed = true;
  utf8_size_ = text::utf8::char_size(c);
  if (utf8_size_ == 0) {
    bell_ = true;  // a byte no UTF-8 character starts with
    return;
  }
  utf8_.assign(1, static_cast<char>(c));
}

// ESC [ parameters final, ESC O final, a control string (ESC ], P, _, ^ or X up to its end),
// a mouse report (ESC [ M and three bytes; ESC [ < ... M as any other sequence), or ESC and
// one more character (Alt with a key): each is taken whole. A byte that cannot continue the
// sequence ends it and counts on its own.
int line_editor::decode_sequence(unsigned char c, bool& consumed) {
  escape was = escape_;
  if (was == escape::string || (was == escape::string_escape && c == '\\')) {
    consumed = decode_string(c);
    return key_none;
  }
  // an ESC in a string that is not its terminator ends it and begins a sequence itself
  if (was == escape::string_escape) was = escape::started;
  if (was == escape::mouse) {
    if (--mouse_left_ == 0) escape_ = escape::none;
    return key_none;
  }
  escape_ = escape::none;
  if (was == escape::started) {
    if (c == '[' || c == 'O') {
      escape_ = c == '[' ? escape::csi : escape::ss3;
      parameter_ = 0;
      parameter_done_ = false;
      any_parameter_ = false;
      modified_ = false;
      return key_none;
    }
    if (c == ']' || c == 'P' || c == '_' || c == '^' || c == 'X') {
      escape_ = escape::string;
      return key_none;
    }
    consumed = is_printable(c);
    return key_none;
  }
  if (c >= 0x20 && c <= 0x3f) {  // parameters and intermediates: the sequence goes on
    escape_ = was;
    any_parameter_ = true;
    if (c >= '0' && c <= '9' && !parameter_done_) {
      if (parameter_ < 1000) parameter_ = parameter_ * 10 + (c - '0');
    } else {
      // a second parameter (a modifier), a private marker or an intermediate byte
      if (parameter_done_ || c != ';') modified_ = true;
      parameter_done_ = true;
    }
    return key_none;
  }
  if (c < 0x40 || c > 0x7e) {
    consumed = false;
    return key_none;
  }
  if (was == escape::csi && c == 'M' && !any_parameter_) {
    escape_ = escape::mouse;
    mouse_left_ = 3;
    return key_none;
  }
  return decode_final(was, c);
}

// A control string ends at BEL or ST (ESC \), or when CAN or SUB cancels it. A CR or LF ends
// it too and is left to count as itself: a string begun by accident (Alt with ] or P) must
// not swallow the Enter that follows. Returns whether the byte was the string's.
bool line_editor::decode_string(unsigned char c) {
  if (escape_ == escape::string_escape) {  // ESC \: the string terminator
    escape_ = escape::none;
    return true;
  }
  if (c == '\r' || c == '\n') {
    escape_ = escape::none;
    return false;
  }
  if (c == 0x07 || c == 0x18 || c == 0x1a) escape_ = escape::none;
  if (c == 0x1b) escape_ = escape::string_escape;
  return true;
}

// The key a finished sequence stands for. A key with a modifier (Ctrl, Alt or Shift with an
// arrow, say) has no meaning here and is ignored rather than taken for the plain key.
int line_editor::decode_final(escape was, unsigned char c) const {
  if (modified_) return key_none;
  if (c != '~' && parameter_ > 1) return key_none;
  switch (c) {
    case 'A': return key_up;
    case 'B': return key_down;
    case 'C': return key_right;
    case 'D': return key_left;
    case 'H': return key_home;
    case 'F': return key_end;
    case '~':
      if (was != escape::csi) return key_none;
      switch (parameter_) {
        case 1:
        case 7: return key_home;
        case 4:
        case 8: return key_end;
        case 3: return key_delete;
        default: return key_none;
      }
    default: return key_none;
  }
}

// The whole key dispatch. The terminal's own keys come first: they may have been set to
// anything, a printable character included.
void line_editor::press(int k) {
  if (k == key_none) return;
  auto is = [k](char setting) { return setting != 0 && k == static_cast<unsigned char>(setting); };
  if (is(keys_.erase) || k == 0x7f || k == '\b') {
    erase(previous(cursor_), cursor_);
  } else if (is(keys_.kill)) {
    erase(0, line_.size());
  } else if (is(keys_.word_erase)) {
    // back over the spaces, then over the word; a space byte is never part of a character
    std::size_t from = 0;
    for (std::size_t i = 0; i < cursor_; i = next(i))
      if (line_[i] != ' ' && (i == 0 || line_[i - 1] == ' ')) from = i;
    erase(from, cursor_);
  } else if (is(keys_.end_of_input)) {
    if (line_.empty()) state_ = edit_state::input_ended;  // in a line it does nothing
  } else if (k == '\r' || k == '\n') {
    after_cr_ = k == '\r';
    finish();
  } else if (k < 0x80 && is_printable(static_cast<unsigned char>(k))) {
    const char ch = static_cast<char>(k);
    insert(std::string_view(&ch, 1));
  } else {
    switch (k) {
      case key_left: cursor_ = previous(cursor_); break;
      case key_right: cursor_ = next(cursor_); break;
      case key_home: cursor_ = 0; break;
      case key_end: cursor_ = line_.size(); break;
      case key_delete: erase(cursor_, next(cursor_)); break;
      case key_up: recall(1); break;
      case key_down: recall(-1); break;
      default: break;  // any other control byte
    }
  }
}

void line_editor::insert(std::string_view ch) {
  if (line_.size() + ch.size() > max_line) return;
  // by hand: GCC 12 at -O3 sees overlapping copies in std::string::insert that are not there
  const std::size_t after = line_.size() - cursor_;
  line_.resize(line_.size() + ch.size());
  std::memmove(line_.data() + cursor_ + ch.size(), line_.data() + cursor_, after);
  std::memcpy(line_.data() + cursor_, ch.data(), ch.size());
  cursor_ += ch.size();
}

void line_editor::erase(std::size_t from, std::size_t to) {
  line_.erase(from, to - from);
  cursor_ = from;
}

// Up (step 1) and Down (step -1) through the lines of earlier in this run; the line as it
// was being edited is kept and comes back at the bottom.
void line_editor::recall(int step) {
  if (edits_.empty()) {
    edits_ = history_;
    edits_.push_back(line_);
  }
  if (step > 0 ? recalled_ + 1 == edits_.size() : recalled_ == 0) return;
  edits_[edits_.size() - 1 - recalled_] = line_;
  recalled_ = step > 0 ? recalled_ + 1 : recalled_ - 1;
  line_ = edits_[edits_.size() - 1 - recalled_];
  cursor_ = line_.size();
}

void line_editor::finish() {
  state_ = edit_state::line_done;
  escape_ = escape::none;
  lead_ = 0;
  utf8_.clear();
  utf8_size_ = 0;
  edits_.clear();
  recalled_ = 0;
  if (line_.empty() || (!history_.empty() && history_.back() == line_)) return;
  if (history_.size() == max_history) history_.erase(history_.begin());
  history_.push_back(line_);
}

// As linenoise does it: back to the start of the row, the prompt, the part of the line that
// fits, erase the rest of the row, then step back to the cursor. The window moves only when
// the cursor would leave it. Everything on the row is counted in columns, as the terminal
// shows the characters.
void line_editor::draw(std::string& screen) {
  // where each character starts, and the columns before it
  std::vector<std::size_t> at{0};
  std::vector<std::size_t> col{0};
  for (std::size_t i = 0; i < line_.size(); i = next(i)) {
    at.push_back(next(i));
    col.push_back(col.back() + text_.columns(std::string_view(line_).substr(i, next(i) - i)));
  }
  const std::size_t chars = at.size() - 1;
  const auto index_of = [&at](std::size_t pos) {
    return static_cast<std::size_t>(std::lower_bound(at.begin(), at.end(), pos) - at.begin());
  };
  const std::size_t cursor = index_of(cursor_);
  std::size_t start = std::min(index_of(start_), cursor);
  while (col[cursor] - col[start] > room_) ++start;
  // show as much as fits once the end of the line is in view
  if (col[chars] - col[start] < room_)
    while (start > 0 && col[chars] - col[start - 1] <= room_) --start;
  std::size_t end = start;
  while (end < chars && col[end + 1] - col[start] <= room_) ++end;
  start_ = at[start];
  if (bell_) screen += '\a';
  bell_ = false;
  screen += '\r';
  screen += prompt_;
  screen.append(line_, at[start], at[end] - at[start]);
  screen += "\x1b[K";
  if (end > cursor && col[end] > col[cursor]) {
    screen += "\x1b[";
    put_number(screen, col[end] - col[cursor]);
    screen += 'D';
  }
  if (state_ == edit_state::line_done) screen += "\r\n";
}

// A double-byte character's lead byte is never a valid ASCII character, so the line can be
// read forwards from its start; backwards it cannot (a trail byte may look like a lead).
std::size_t line_editor::next(std::size_t pos) const {
  if (pos >= line_.size()) return line_.size();
  return pos + text::gbk::char_size(line_, pos);
}

std::size_t line_editor::previous(std::size_t pos) const {
  std::size_t before = 0;
  for (std::size_t i = 0; i < pos; i = next(i)) before = i;
  return before;
}

}  // namespace io
