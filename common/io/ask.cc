#include "ask.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "gbk.h"
#include "number_text.h"
#include "platform.h"
#include "program.h"
#include "utf8.h"

namespace io {

// The complaints that tell a limit tell the one the console keeps.
static_assert(text::says_number(msg_number_too_long, console::max_numeral));
static_assert(text::says_number(msg_int_range, std::numeric_limits<std::int32_t>::max()));
static_assert(text::says_number(msg_phone_range, std::numeric_limits<std::int32_t>::max()) &&
              text::says_number(msg_phone_range, std::numeric_limits<std::int32_t>::digits10 + 1));
static_assert(text::says_number(msg_text_too_long<16>, 15) &&
              text::says_number(msg_text_too_long<16>, 7));
static_assert(text::says_number(msg_text_too_long<30>, 29) &&
              text::says_number(msg_text_too_long<30>, 14));
static_assert(text::says_number(msg_text_too_long<32>, 31) &&
              text::says_number(msg_text_too_long<32>, 15));
static_assert(text::says_number(msg_text_too_long<4>, 3) &&
              text::says_number(msg_text_too_long<4>, 1));

namespace {

// How many characters of a refused line the complaint quotes: enough for any number and what
// was typed after it, few enough for one line of the screen.
constexpr std::size_t quoted_bytes = 40;

std::string_view not_alone(int_field field) {
  switch (field) {
    case int_field::staff_number: return msg_not_alone_staff_number;
    case int_field::age: return msg_not_alone_age;
    case int_field::phone: return msg_not_alone_phone;
    case int_field::whole_wage: return msg_not_alone_whole_wage;
    case int_field::any: break;
  }
  return msg_not_alone_any;
}

// The line as the clerk typed it, in quotes, then what the question takes.
void complain_not_alone(console& con, std::string_view what_it_takes) {
  const std::string_view typed = con.typed_line();
  const std::size_t shown = text::gbk::size_cut_to(typed, quoted_bytes);
  con.put(msg_not_alone_head);
  con.put(typed.substr(0, shown));
  if (shown < typed.size() || con.typed_line_cut()) con.put(cut_mark);
  con.put(what_it_takes);
}

// Valid UTF-8 that holds a character of three bytes or more, as Chinese has in UTF-8: GBK
// text is that only by a rare chance, and never in one or two characters.
bool reads_as_utf8(std::string_view text) {
  bool wide = false;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t size = text::utf8::char_size(static_cast<unsigned char>(text[i]));
    if (size == 0 || text::utf8::first_code_point(text.substr(i)) < 0) return false;
    wide = wide || size >= 3;
    i += size;
  }
  return wide;
}

// Said once a run: the first UTF-8 text of an answer file tells it all.
bool utf8_answers_told = false;

void tell_if_utf8(const console& con, std::string_view text) {
  if (utf8_answers_told || con.reads_typed() || !reads_as_utf8(text)) return;
  utf8_answers_told = true;
  say_on_stderr(platform::text_converter() == platform::converter::iconv
                    ? msg_answers_in_utf8_iconv
                    : msg_answers_in_utf8_notepad);
}

}  // namespace

std::int32_t ask_int(console& con, std::string_view prompt, int_field field) {
  const asking asked(con, prompt);
  for (;;) {
    con.put(prompt);
    std::int32_t value = 0;
    const read_status status = con.read_int(value);
    if (status == read_status::ok) return value;
    if (status == read_status::not_alone) {
      complain_not_alone(con, not_alone(field));
    } else if (status == read_status::out_of_range) {
      con.put(field == int_field::phone ? msg_phone_range : msg_int_range);
    } else {
      con.put(msg_need_int);
    }
    con.discard_line();
  }
}

double ask_wage(console& con, std::string_view prompt) {
  const asking asked(con, prompt);
  for (;;) {
    con.put(prompt);
    double value = 0;
    const read_status status = con.read_wage(value);
    if (status == read_status::ok) return value;
    if (status == read_status::not_alone) {
      complain_not_alone(con, msg_not_alone_wage);
    } else {
      con.put(status == read_status::not_a_number ? msg_need_number
              : status == read_status::too_long   ? msg_number_too_long
                                                  : msg_number_range);
    }
    con.discard_line();
  }
}

void ask_text(console& con, std::string_view prompt, std::span<char> field,
              std::string_view complaint_too_long) {
  const asking asked(con, prompt);
  for (;;) {
    con.put(prompt);
    std::size_t size = 0;
    const read_status status = con.read_line(field, &size);
    if (status == read_status::ok) {
      // Only what was read stays in the field; the rest of it is zeros.
      std::fill(field.begin() + static_cast<std::ptrdiff_t>(size), field.end(), '\0');
      tell_if_utf8(con, {field.data(), size});
      return;
    }
    con.put(status == read_status::has_nul ? msg_text_nul : complaint_too_long);
  }
}

std::int32_t ask_int_or(console& con, std::string_view prompt, std::int32_t otherwise) {
  const asking asked(con, prompt);
  for (;;) {
    con.put(prompt);
    std::int32_t value = 0;
    const read_status status = con.read_int(value);
    if (status == read_status::ok) return value;
    if (status == read_status::not_alone) complain_not_alone(con, msg_not_alone_any);
    con.discard_line();
    if (status != read_status::not_alone) return otherwise;
  }
}

}  // namespace io
