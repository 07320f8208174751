// The console: the only code that reads standard input or writes standard output.
// It holds no dialogue text, so it can be fuzzed on its own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "build_options.h"
#include "gbk.h"
#include "line_editor.h"
#include "platform.h"

namespace platform {
class terminal_session;
}  // namespace platform

namespace io {

enum class read_status {
  ok,
  not_a_number,  // no digits where the number should be: a sign or point before them is
                 // consumed, the first byte that cannot continue the number stays pending
  out_of_range,  // a number, but not one the field can hold
  too_long,      // a text longer than its field (the whole line is consumed), or a numeral
                 // longer than any wage needs
  has_nul,       // a text holding a zero byte, which a field cannot keep
  not_alone,     // typed at a terminal: a number with more than spaces after it on its line
};

// Thrown by any read that needs a byte after standard input has ended; each program's main
// catches it and ends cleanly.
struct end_of_input {};
// Thrown when standard output can no longer be written (closed, broken pipe, full device):
// nobody can see the dialogue any more, so the program ends.
struct output_failed {};

// Thrown when standard input cannot be read (a device error): not the end of input, so the
// program ends with an error.
struct input_failed {};

// Told by the console of the moments that matter to the dialogue around it, which keeps
// something that must not be kept while the program blocks and has work of its own between
// the clerk's answers (the records that wait for the data file,
// common/records/filing_dialogue.h): before the console waits for input (input that is
// already there is read without waiting), and before it shows what is pending, so that output
// put then is shown with the rest; before a read of input that finds it there; and before
// standard output is written, which may wait for its reader. The console owns bytes in and
// out, and nothing more: what the watcher does at those moments is its own.
// A watcher with work that cannot wait for the clerk bounds the wait: while wait_bound_ms is
// not negative, no wait for input lasts longer, and before_waiting is told again at each
// bound that passes with no input (or that a signal cuts short), its output shown. And once
// input_ended says so, the console takes its input as ended, whatever it still holds: it asks
// before every read and after every wait cut short.
class wait_watcher {
 public:
  virtual ~wait_watcher() = default;
  virtual void before_waiting() = 0;
  virtual void before_reading() {}
  virtual void before_writing() {}
  virtual int wait_bound_ms() { return -1; }
  virtual bool input_ended() { return false; }
};

class console {
 public:
  // A plain buffer: every byte is taken as it comes and shown as it is put.
  console(int in_fd, int out_fd);
  // The console of a program that talks to a clerk, on the streams of the terminal session
  // (which outlives it). When the session edits the input's lines itself, they are read
  // through the line editor, so that they are made of whole characters. At a terminal that
  // speaks UTF-8, what is shown there is converted from GBK and what is typed there to GBK;
  // input and output are judged each on its own.
  console(int in_fd, int out_fd, platform::terminal_session& terminal);
  console(const console&) = delete;
  console& operator=(const console&) = delete;
  ~console();

  // Number input: skips white space (line ends included), then an optional sign and
  // digits. What follows the number stays pending.
  read_status read_int(std::int32_t& value);
  // The same for a wage: optional sign, digits, optional point and digits, optional
  // exponent. Only finite values are accepted. No wage needs more characters than
  // max_numeral: a longer numeral is refused (too_long) rather than held.
  read_status read_wage(double& value);
  static constexpr std::size_t max_numeral = 200;

  // From now on the input is what a clerk types at a terminal, one answer a line, and a
  // number read takes the whole rest of its line: the number alone, spaces (full-width ones
  // too) around it, is read, and everything up to its LF is consumed, the LF staying pending
  // as the line end after any number; anything more on the line is not_alone, with the line
  // consumed up to its LF just the same. Full-width digits, signs and point, as
  // an input method in full-width mode types them, are read as the ASCII ones. Elsewhere
  // (a pipe, a file) what follows a number stays pending for the next read, as scripts
  // expect.
  void read_as_typed() { typed_ = true; }
  bool reads_typed() const { return typed_; }
  // The line the last number read took as typed, for a complaint that quotes it: its first
  // typed_line_kept bytes, a tab as a space, a CR left out, any other control byte and a
  // GBK lead byte without its trail shown as '?'; cut when it was longer.
  std::string_view typed_line() const { return typed_line_; }
  bool typed_line_cut() const { return typed_line_cut_; }
  static constexpr std::size_t typed_line_kept = 48;
  // Line input: the rest of the current line, its line end consumed and not stored. Stores
  // at most field.size() - 1 bytes and a terminating zero, and how many bytes it stored before
  // the zero in *stored where that is given; a longer line is consumed whole and reported as
  // too_long.
  //
  // A line end is LF or CR LF, the one an answer file made on Windows has; a CR anywhere
  // else, the last byte of the input included, is a byte like any other.
  read_status read_line(std::span<char> field, std::size_t* stored = nullptr);
  // Reads and discards exactly one character, whatever it is: one byte, or a whole CR LF.
  void drop_char();
  // Discards the rest of the current line, its line end included, and nothing more. Stops
  // quietly at end of input: the next read reports it.
  void discard_line();
  // Reads one byte, white space included.
  char read_char();

  void put(std::string_view bytes);
  // Puts the bytes that write(first) writes from first on, returning their end: at most most
  // of them. Where the buffer has room for most bytes they are written straight into it, so
  // that a block of many pieces costs one check of the room and no copy; where it has not,
  // they are written aside and put as any bytes are, so the output goes out in the same
  // blocks either way.
  // A buffer shrunk below most (the test build's) never has the room.
  template <std::size_t most, class Write>
  void put_written(Write&& write) {
    if constexpr (most <= build_options::console_screen_buffer) {
      if (out_.size() - out_len_ >= most) {
        char* const first = out_.data() + out_len_;
        out_len_ += static_cast<std::size_t>(write(first) - first);
        return;
      }
    }
    std::array<char, most> aside;
    put({aside.data(), static_cast<std::size_t>(write(aside.data()) - aside.data())});
  }
  // How the screen counts the columns of a GBK text, for what must line up there: null where
  // every byte is a column (a GBK terminal, the Windows console, a pipe, a file), and at a
  // UTF-8 terminal what counts them as the terminal shows the characters.
  text::gbk::text_columns screen_columns() const;
  void put_int(std::int64_t value);
  void put_fixed6(double value);
  void flush();
  // Tells the watcher of every wait, read and write from now on, until another is set or
  // nullptr.
  void watch(wait_watcher* watcher) { watcher_ = watcher; }
  // The question the lines read from here on answer, until another is set: at a terminal, Up
  // and Down recall only what was typed at the same question before. Any text that tells the
  // questions apart serves (the ask layer gives the prompt); the empty one stands for lines
  // read at no question in particular. Nothing is kept where there is no terminal.
  void set_question(std::string_view question) {
    if (editor_) question_.assign(question);
  }

 private:
  struct buffer_source;  // the input buffer as the number grammar reads it
  int peekc();           // the next byte, or -1 at end of input; may wait for input
  int nextc();
  void skip_space();
  void finish_line_end();
  template <typename T, typename Parse>
  read_status read_number(T& value, Parse parse);
  bool take_typed_line(std::string& numeral);
  bool flush_and_read();  // false at end of input
  bool fill_from_terminal();
  bool wait_bounded();  // false once the watcher ended the input
  bool ended_by_watcher();
  void show_during_edit();
  void leave_edited_row();
  void note_row(std::string_view written);
  void put_overflowing(std::string_view bytes);  // fills the buffer, flushes, goes on
  bool write_out(std::string_view bytes);
  void echo(const std::string& screen);

  int in_fd_;
  int out_fd_;
  bool out_utf8_ = false;
  // At a UTF-8 screen: the lead byte of a character whose trail byte is still in the buffer,
  // and the converted bytes of the last flush.
  std::string out_lead_;
  std::string out_utf8_bytes_;
  std::array<char, 1 << 16> in_{};
  std::size_t in_pos_ = 0;
  std::size_t in_len_ = 0;
  bool in_ended_ = false;
  // drop_char took a CR: an LF right after it is the rest of that line end, and the next
  // read takes it first.
  bool after_cr_ = false;
  std::array<char, build_options::console_screen_buffer> out_{};
  std::size_t out_len_ = 0;
  wait_watcher* watcher_ = nullptr;
  // At a terminal: the editor, the keys read but not yet taken by it, and what the screen
  // shows on the cursor's row, which the editor keeps in place as the prompt.
  platform::terminal_session* terminal_ = nullptr;
  std::optional<line_editor> editor_;
  bool in_utf8_ = false;
  std::array<char, 4096> keys_{};
  std::size_t keys_pos_ = 0;
  std::size_t keys_len_ = 0;
  std::string row_;
  // While the watcher speaks in the middle of a line being edited: whether what it said has
  // begun to be written, on a row of its own below the line.
  enum class edited_row { kept, watched, left };
  edited_row edit_row_ = edited_row::kept;
  std::string question_;
  // Numbers are read as typed at a terminal, and the line the last one took.
  bool typed_ = false;
  std::string typed_line_;
  bool typed_line_cut_ = false;
};

}  // namespace io
