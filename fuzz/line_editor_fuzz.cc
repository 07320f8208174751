// Fuzzes the line editor with random keys, fed in random batches into windows of random
// widths (resized on the way), as the console feeds it. After every batch the row it drew is
// replayed on a one-row terminal: the row must hold the prompt and a run of whole characters
// of the line, the cursor must stand in the window exactly after the line's characters before
// it, and nothing but text, CR, erase-to-end and cursor-left may be written. Every finished
// line must be whole GBK characters and printable ASCII only, and end of input may only come
// on an empty line. Half the runs are at a UTF-8 terminal: the keys are UTF-8 (characters GBK
// has and lacks, and stray bytes) converted as the console converts them, and no line may
// ever hold a byte pair that is not a GBK character.
#include <fuzzer/FuzzedDataProvider.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "line_editor.h"
#include "platform.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "line editor fuzz: %s\n", what);
  std::abort();
}

void check(bool ok, const char* what) {
  if (!ok) fail(what);
}

bool is_lead(unsigned char c) { return c >= 0x81 && c <= 0xfe; }
bool is_trail(unsigned char c) { return c >= 0x40 && c <= 0xfe && c != 0x7f; }

// Whole characters only; false if a character is split or a byte could never be typed text.
bool whole_characters(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c <= 0x7e) continue;
    if (!is_lead(c) || i + 1 == s.size() || !is_trail(static_cast<unsigned char>(s[i + 1])))
      return false;
    ++i;
  }
  return true;
}

bool boundary(std::string_view s, std::size_t pos) {
  std::size_t i = 0;
  while (i < pos) i += is_lead(static_cast<unsigned char>(s[i])) ? 2 : 1;
  return i == pos;
}

// One row of a terminal that understands only what the editor may send.
struct row {
  std::string cells;
  std::size_t column = 0;
  std::string ended;  // the row, and its cursor, as the last line end left them
  std::size_t ended_column = 0;
  std::size_t column_before_cr = 0;
  bool has_ended = false;

  void apply(std::string_view out) {
    for (std::size_t i = 0; i < out.size(); ++i) {
      const auto c = static_cast<unsigned char>(out[i]);
      if (c == '\r') {
        column_before_cr = column;
        column = 0;
      } else if (c == '\n') {
        check(i > 0 && out[i - 1] == '\r', "a line end without CR");
        ended = cells, ended_column = column_before_cr, has_ended = true;
        cells.clear();
      } else if (c == '\a') {
        // the bell for a refused key: nothing moves
      } else if (c == 0x1b) {
        check(i + 2 < out.size() && out[i + 1] == '[', "an escape sequence of another kind");
        std::size_t n = 0, digits = 0;
        for (i += 2; i < out.size() && out[i] >= '0' && out[i] <= '9'; ++i, ++digits)
          n = n * 10 + static_cast<std::size_t>(out[i] - '0');
        check(i < out.size(), "an escape sequence cut short");
        if (out[i] == 'K') {
          check(digits == 0, "erase with a parameter");
          cells.resize(std::min(cells.size(), column));
        } else {
          check(out[i] == 'D' && n > 0 && n <= column, "a cursor move other than left in the row");
          column -= n;
        }
      } else {
        check(c >= 0x20 && c != 0x7f, "a control byte on the screen");
        if (cells.size() <= column) cells.resize(column + 1, ' ');
        cells[column++] = static_cast<char>(c);
      }
    }
  }
};

// The row shows the prompt, then the line's characters from some boundary on, and the
// cursor right after the characters of the line before it.
void check_row(const row& r, std::string_view prompt, std::string_view line, std::size_t cursor,
               std::size_t width) {
  check(r.cells.size() < width && r.column < width, "the row reaches the window's last column");
  check(r.cells.compare(0, prompt.size(), prompt) == 0, "the prompt is not kept on the row");
  check(r.column >= prompt.size(), "the cursor is on the prompt");
  const std::string_view shown = std::string_view(r.cells).substr(prompt.size());
  const std::size_t before = r.column - prompt.size();
  check(before <= cursor, "more shown before the cursor than the line has");
  const std::size_t start = cursor - before;
  check(boundary(line, start), "the row starts inside a character");
  check(line.substr(start, shown.size()) == shown, "the row shows other than the line");
  check(boundary(line, start + shown.size()), "the row ends inside a character");
  if (prompt.size() + line.size() < width)
    check(start == 0 && shown.size() == line.size(), "a line that fits is not shown whole");
}

std::string key(FuzzedDataProvider& in) {
  static const char* const named[] = {
      "\x1b[D", "\x1b[C", "\x1b[A",  "\x1b[B",  "\x1b[H",    "\x1b[F",    "\x1b[3~",
      "\x1bOD", "\x1bOC", "\x1b[1~", "\x1b[4~", "\x1b[1;5D", "\x1b[200~", "\x1b",
      "\x1b[",  "\x7f",   "\b",      "\x15",    "\x17",      "\x04",      "\n",
      "\r",     "\r\n",   "\t",      " ",       "a",
  };
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0: return named[in.ConsumeIntegralInRange<std::size_t>(0, std::size(named) - 1)];
    case 1: {  // a GBK character
      const char ch[] = {static_cast<char>(in.ConsumeIntegralInRange(0x81, 0xfe)),
                         static_cast<char>(in.ConsumeIntegralInRange(0x40, 0xfe))};
      return std::string(ch, 2);
    }
    case 2: return std::string(1, static_cast<char>(in.ConsumeIntegralInRange(0x20, 0x7e)));
    default: return in.ConsumeBytesAsString(in.ConsumeIntegralInRange<std::size_t>(1, 4));
  }
}

// A key at a UTF-8 terminal: a character in UTF-8 (from anywhere in Unicode, so that many
// have no GBK form), a named key, ASCII, or raw bytes.
std::string utf8_key(FuzzedDataProvider& in) {
  if (in.ConsumeIntegralInRange(0, 2) != 0) return key(in);
  std::uint32_t cp = in.ConsumeIntegralInRange<std::uint32_t>(0x80, 0x10FFFF);
  if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0x4E00 + (cp & 0xFFF);
  if (in.ConsumeBool()) cp = in.ConsumeIntegralInRange<std::uint32_t>(0x4E00, 0x9FFF);
  std::string out;
  if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  }
  out += static_cast<char>(0x80 | (cp & 0x3F));
  return out;
}

// Every pair is one the system's converter knows as GBK.
bool all_gbk(std::string_view s) {
  std::string utf8;
  return platform::gbk_to_utf8(s, utf8) == 0;
}

std::size_t gbk_columns(std::string_view ch) {
  return platform::char_columns(ch, platform::encoding::gbk);
}
std::size_t utf8_columns(std::string_view ch) {
  return platform::char_columns(ch, platform::encoding::utf8);
}

std::string prompt_text(FuzzedDataProvider& in) {
  std::string p;
  const std::size_t n = in.ConsumeIntegralInRange<std::size_t>(0, 40);
  for (std::size_t i = 0; i < n; ++i) {
    if (in.ConsumeBool()) {
      p += static_cast<char>(in.ConsumeIntegralInRange(0x20, 0x7e));
    } else {
      p += static_cast<char>(in.ConsumeIntegralInRange(0x81, 0xfe));
      p += static_cast<char>(in.ConsumeIntegralInRange(0x80, 0xfe));
    }
  }
  return p;
}

std::size_t window(FuzzedDataProvider& in) {
  return in.ConsumeBool() ? in.ConsumeIntegralInRange<std::size_t>(0, 12)
                          : in.ConsumeIntegralInRange<std::size_t>(13, 300);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool locale_set = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
  check(locale_set, "no C.UTF-8 locale");
  FuzzedDataProvider in(data, size);
  io::editing_keys keys;
  if (in.ConsumeBool()) keys = {'#', '@', '\0', '\x1a'};  // unusual settings, one switched off
  // At a UTF-8 terminal the row is drawn in columns that are not bytes: only what it holds
  // is checked there, not where it stands.
  const bool utf8 = in.ConsumeBool();
  io::line_editor editor(keys, utf8 ? io::terminal_text{platform::utf8_char_to_gbk, utf8_columns}
                                    : io::terminal_text{nullptr, gbk_columns});
  row r;
  std::string screen;
  std::string prompt = prompt_text(in);
  std::size_t width = window(in);
  auto begin = [&] {
    screen.clear();
    r.apply(prompt);
    // the prompt's first byte names the question: a few of them, asked again and again
    editor.begin(prompt, width, screen, prompt.substr(0, 1));
    r.apply(screen);
    if (screen.find('\n') != std::string::npos) prompt.clear();  // given a row of its own
    r.has_ended = false;
  };
  begin();
  std::string pending;
  std::size_t current_width = width == 0 ? 80 : width;
  while (in.remaining_bytes() > 0) {
    if (in.ConsumeIntegralInRange(0, 15) == 0) {
      width = window(in);
      current_width = width == 0 ? 80 : width;
      screen.clear();
      editor.resize(width, screen);
      r.apply(screen);
      if (screen.find('\n') != std::string::npos) prompt.clear();
      r.has_ended = false;
      screen.clear();
      editor.draw(screen);
      r.apply(screen);
      if (!utf8) check_row(r, prompt, editor.line(), editor.cursor(), current_width);
      continue;
    }
    const std::size_t batch = in.ConsumeIntegralInRange<std::size_t>(1, 6);
    for (std::size_t i = 0; i < batch; ++i) pending += utf8 ? utf8_key(in) : key(in);
    while (!pending.empty()) {
      std::size_t used = 0;
      const io::edit_state state = editor.feed(pending, used);
      check(used > 0 && used <= pending.size(), "keys not taken");
      pending.erase(0, used);
      check(boundary(editor.line(), editor.cursor()) && editor.cursor() <= editor.line().size(),
            "the cursor is not on a character boundary");
      check(editor.line().size() <= io::line_editor::max_line, "the line outgrew its limit");
      screen.clear();
      editor.draw(screen);
      r.apply(screen);
      if (state == io::edit_state::input_ended) {
        check(editor.line().empty(), "end of input with a line under way");
        return 0;
      }
      if (state == io::edit_state::line_done) {
        check(whole_characters(editor.line()), "a finished line splits a character");
        if (utf8) check(all_gbk(editor.line()), "a line holds what is not GBK");
        check(r.has_ended, "a finished line left its row open");
        row done = r;
        done.cells = r.ended;
        done.column = r.ended_column;
        if (!utf8) check_row(done, prompt, editor.line(), editor.cursor(), current_width);
        r = row{};
        prompt = prompt_text(in);
        begin();
      } else {
        check(!r.has_ended, "a line end on the screen before the line is finished");
        if (!utf8) check_row(r, prompt, editor.line(), editor.cursor(), current_width);
      }
    }
  }
  return 0;
}
