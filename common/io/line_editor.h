// The line editor the console uses at a terminal that would otherwise edit lines byte by
// byte: one Backspace there leaves half a GBK character in the line. It takes the keys as the
// terminal sends them (in GBK, or in UTF-8 converted to GBK one character at a time), shows
// the line as it is edited, and hands on finished lines, always made of whole GBK characters.
// No system calls and no dialogue text: the console reads the keys, writes the screen bytes
// (in GBK; the console converts them for a UTF-8 terminal) and gives the editor the
// terminal's settings and what it knows of the terminal's characters.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace io {

// The terminal's own editing characters; a zero byte is a key the terminal has switched off.
struct editing_keys {
  char erase = '\x7f';         // deletes the character before the cursor (as DEL and Ctrl-H do)
  char kill = '\x15';          // clears the line
  char word_erase = '\x17';    // erases the word before the cursor
  char end_of_input = '\x04';  // on an empty line: the input has ended
};

// What the terminal speaks, as the platform knows it.
struct terminal_text {
  // Appends the GBK form of one typed UTF-8 character; false when GBK has none. Null at a
  // terminal that sends GBK itself.
  bool (*to_gbk)(std::string_view utf8, std::string& gbk) = nullptr;
  // The columns one GBK character takes on the screen.
  std::size_t (*columns)(std::string_view gbk_char) = nullptr;
};

enum class edit_state { editing, line_done, input_ended };

class line_editor {
 public:
  line_editor(editing_keys keys, terminal_text text) : keys_(keys), text_(text) {}

  // Starts a new line. The prompt is what the screen already shows on the cursor's row, the
  // width the window's columns (0 when the terminal does not say). The question names what
  // the line answers: Up and Down recall the lines finished at the same question only, so
  // that the name typed before is one key away, not behind the menu choices and the numbers
  // typed since. What tells questions apart is the caller's to choose.
  void begin(std::string_view prompt, std::size_t width, std::string& screen,
             std::string_view question = {});
  void resize(std::size_t width, std::string& screen);
  // Takes keys until the line is finished or the input has ended; `used` says how many. What
  // follows the end of a line is left for the next one.
  edit_state feed(std::string_view keys, std::size_t& used);
  // Appends what rewrites the row from the line and the cursor; once the line is finished,
  // it ends the row too.
  void draw(std::string& screen);

  std::string_view line() const { return line_; }  // the line being edited, or finished
  std::size_t cursor() const { return cursor_; }   // a byte offset, on a character boundary

  // A line holds at most this many bytes, as much as the kernel's own line editing takes;
  // characters typed beyond it are dropped.
  static constexpr std::size_t max_line = 4095;
  static constexpr std::size_t max_history = 100;

 private:
  enum key : int {  // above the byte values: keys that arrive as escape sequences
    key_none = 256,
    key_up,
    key_down,
    key_right,
    key_left,
    key_home,
    key_end,
    key_delete,
  };
  enum class escape { none, started, csi, ss3, string, string_escape, mouse };

  int decode(unsigned char c);
  int decode_sequence(unsigned char c, bool& consumed);
  int decode_final(escape was, unsigned char c) const;
  bool decode_string(unsigned char c);
  void decode_utf8(unsigned char c, bool& consumed);
  std::size_t columns(std::string_view text) const;
  void press(int k);
  void insert(std::string_view ch);
  void erase(std::size_t from, std::size_t to);
  void recall(int step);
  void finish();
  std::size_t next(std::size_t pos) const;
  std::size_t previous(std::size_t pos) const;

  editing_keys keys_;
  terminal_text text_;
  std::string line_;
  std::size_t cursor_ = 0;
  edit_state state_ = edit_state::editing;
  // The screen: the prompt left in place on the row, the window's width, how many columns
  // the line may use, the byte offset of the line's first character shown, and whether a
  // refused key is owed a bell.
  std::string prompt_;
  std::size_t width_ = 80;
  std::size_t room_ = 79;
  std::size_t start_ = 0;
  bool bell_ = false;
  // Keys in the making: an escape sequence under way (with its first parameter, whether any
  // other parameter or a private marker came, and how many bytes of a mouse report are
  // still to come), the lead byte of a GBK character or the bytes so far of a UTF-8 one, and
  // whether a CR ended the last line (so that the LF of a CR LF pair does not end an empty
  // one).
  escape escape_ = escape::none;
  unsigned parameter_ = 0;
  bool parameter_done_ = false;
  bool any_parameter_ = false;
  bool modified_ = false;
  unsigned mouse_left_ = 0;
  unsigned char lead_ = 0;
  std::string utf8_;
  std::size_t utf8_size_ = 0;
  bool after_cr_ = false;
  // Lines finished earlier in this run at the question of the line begun, oldest first; while
  // Up and Down walk them, `edits_` holds the lines as edited here (the newest being the line
  // begun) and `recalled_` how far back the walk is. The lines of the other questions wait in
  // `questions_` until one of them is asked again.
  std::vector<std::string> history_;
  std::string question_;
  std::map<std::string, std::vector<std::string>, std::less<>> questions_;
  std::vector<std::string> edits_;
  std::size_t recalled_ = 0;
};

}  // namespace io
