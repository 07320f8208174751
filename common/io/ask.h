// Prompt, read, complain, ask again: operations only ever receive values that were read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "ask_texts.h"
#include "console.h"

namespace io {

// For as long as it exists, the lines read answer the prompt: at a terminal, Up and Down
// recall what was typed at this prompt before, and nothing typed at the others. Every ask
// below keeps one; a read of its own after a prompt keeps one too.
class asking {
 public:
  asking(console& con, std::string_view prompt) : con_(con) { con_.set_question(prompt); }
  ~asking() { con_.set_question({}); }
  asking(const asking&) = delete;
  asking& operator=(const asking&) = delete;

 private:
  console& con_;
};

// What a number question asks for: a field of the record, or any other number (a choice, a
// count, an i值). The complaints say what the field takes: at a terminal, to an answer with
// more than the number on its line (an age with 岁, a telephone with its area code), and to a
// telephone too large for its field.
enum class int_field { any, staff_number, age, phone, whole_wage };

// Each prints the prompt and reads the value. A bad answer gets a one-line complaint, its
// line is discarded and the prompt is shown again. What follows a good number on its line
// stays pending; at a terminal that is the line end alone (console::read_as_typed).
std::int32_t ask_int(console& con, std::string_view prompt, int_field field = int_field::any);
double ask_wage(console& con, std::string_view prompt);
// Prints a menu and reads the clerk's choice as ask_int does, as the enumeration of the
// menu's choices (choices.h). Any number typed is taken; a switch over it has a default.
template <typename Choice>
Choice ask_choice(console& con, std::string_view menu) {
  return static_cast<Choice>(ask_int(con, menu));
}

// Reads a line into the field; a line that does not fit is refused with the complaint for
// the field's capacity, not cut.
void ask_text(console& con, std::string_view prompt, std::span<char> field,
              std::string_view complaint_too_long);

template <std::size_t N>
void ask_text(console& con, std::string_view prompt, std::array<char, N>& field) {
  static_assert(!msg_text_too_long<N>.empty(), "a field of this capacity needs its complaint");
  ask_text(con, prompt, std::span<char>(field), msg_text_too_long<N>);
}

// Prints the prompt and reads a number where the dialogue treats anything unreadable as a
// "no": the offending line is discarded and `otherwise` is returned, without a complaint. A
// number typed at a terminal with more after it is neither: it is complained of and asked
// again, as ask_int does.
std::int32_t ask_int_or(console& con, std::string_view prompt, std::int32_t otherwise);

}  // namespace io
