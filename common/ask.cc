/*
 * Each ask keeps one `asking` alive across its retries, so the question stays set on the console
 * until the answer is returned. The console's `read_status` decides between returning, and
 * complaining and looping; `ask_int_or` alone makes a single attempt.
 */
#include "ask.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "number_text.h"

// The complaints that tell a limit tell the one the console keeps.
static_assert(says_number(msg_number_too_long, console::max_numeral));
static_assert(says_number(msg_int_range, std::numeric_limits<std::int32_t>::max()));

std::int32_t ask_int(console& con, std::string_view prompt) {
  const asking asked(con, prompt);
  for (;;) {
    con.put(prompt);
    std::int32_t value = 0;
    const read_status status = con.read_int(value);
    if (status == read_status::ok) return value;
    con.put(status == read_status::out_of_range ? msg_int_range : msg_need_int);
    // Drops what is left of the bad answer, so the next pass doesn't take it for a new one.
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
    // Any failure other than these two is reported as a range error.
    con.put(status == read_status::not_a_number ? msg_need_number
            : status == read_status::too_long   ? msg_number_too_long
                                                : msg_number_range);
    con.discard_line();
  }
}

void ask_text(console& con, std::string_view prompt, std::span<char> field,
              std::string_view complaint_too_long) {
  const asking asked(con, prompt);
  for (;;) {
    con.put(prompt);
    const read_status status = con.read_line(field);
    // With "Li" read into 16 bytes, `strnlen` gives 2 and bytes 2 to 15 are cleared.
    if (status == read_status::ok) {
      // Only what was read stays in the field; the rest of it is zeros.
      std::fill(field.begin() + static_cast<std::ptrdiff_t>(strnlen(field.data(), field.size())),
                field.end(), '\0');
      return;
    }
    con.put(status == read_status::has_nul ? msg_text_nul : complaint_too_long);
  }
}

std::int32_t ask_int_or(console& con, std::string_view prompt, std::int32_t otherwise) {
  const asking asked(con, prompt);
  con.put(prompt);
  std::int32_t value = 0;
  if (con.read_int(value) == read_status::ok) return value;
  // An out-of-range number ends here too, so callers can't tell a failed read from a typed
  // `otherwise`.
  con.discard_line();
  return otherwise;
}
