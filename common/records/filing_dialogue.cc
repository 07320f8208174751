#include "filing_dialogue.h"

#include "number_text.h"
#include "program.h"
#include "shared_texts.h"
#include "signals.h"

namespace records {

static_assert(filing::usual_waits.end_ms % 1000 == 0 &&
                  text::says_number(msg_waiting_at_end, filing::usual_waits.end_ms / 1000) &&
                  text::says_number(msg_waiting_at_end_busy, filing::usual_waits.end_ms / 1000) &&
                  text::says_number(msg_waiting_at_end_in_use, filing::usual_waits.end_ms / 1000) &&
                  text::says_number(msg_waiting_at_end_failed, filing::usual_waits.end_ms / 1000) &&
                  text::says_number(msg_waiting_at_end_broken, filing::usual_waits.end_ms / 1000),
              "the end's messages tell the end's wait in seconds");

namespace {

// The end's wait, told by what the records wait for, where the last try found out.
std::string_view waiting_at_end(std::optional<filing::notice> cause) {
  if (!cause) return msg_waiting_at_end;
  switch (*cause) {
    case filing::notice::busy: return msg_waiting_at_end_busy;
    case filing::notice::in_use: return msg_waiting_at_end_in_use;
    case filing::notice::cannot_write: return msg_waiting_at_end_failed;
    case filing::notice::broken:
    case filing::notice::still_broken: return msg_waiting_at_end_broken;
    default: return msg_waiting_at_end;
  }
}

std::string_view text_of(filing::notice n) {
  switch (n) {
    case filing::notice::replaced: return msg_file_replaced;
    case filing::notice::line_started: return msg_line_started;
    case filing::notice::cannot_write: return msg_write_failed;
    case filing::notice::busy: return msg_file_busy;
    case filing::notice::in_use: return msg_file_in_use;
    case filing::notice::broken: return msg_file_broken;
    case filing::notice::still_broken: return msg_file_still_broken;
    case filing::notice::waiting_filed: return msg_waiting_filed;
    case filing::notice::sync_failed: return msg_sync_failed;
  }
  return {};
}

// After a hang-up the terminal is gone: nothing more goes there, standard error included
// when it is that terminal.
void say_at_end(std::string_view message) {
  if (platform::signals::hung_up() && platform::is_terminal(2)) return;
  io::say_on_stderr(message);
}

}  // namespace

void cannot_open_file(io::console& con) {
  con.put(msg_cannot_open);
  con.flush();
  throw io::dialogue_ended{1};
}

void filing_dialogue::begin_entry(io::console& con) {
  if (!filing_.begin_entry()) cannot_open_file(con);
  con_ = &con;
  con.watch(this);
}

void filing_dialogue::end_entry() { show(filing_.end_entry()); }

void filing_dialogue::file(std::string bytes, std::int32_t number) {
  show(filing_.file(std::move(bytes), number));
}

void filing_dialogue::before_waiting() { show(filing_.idle()); }

bool filing_dialogue::input_ended() { return platform::signals::ending_caught() != 0; }

int filing_dialogue::end() {
  if (con_) con_->watch(nullptr);
  con_ = nullptr;  // the dialogue is over: what is told now goes to standard error
  const bool waited = filing_.begin_end();
  if (waited) {
    say_at_end(waiting_at_end(filing_.waiting_cause()));
    while (filing_.wait_at_end() == filing::end_wait::bound_passed && keep_waiting()) {
    }
  }
  const filing::ended ended = filing_.finish();
  if (waited && ended.unfiled.empty())
    say_at_end(ended.synced ? msg_waiting_filed : msg_sync_failed);
  if (ended.unfiled.empty()) return 0;
  std::string told(msg_unfiled_numbers);
  for (const std::int32_t number : ended.unfiled)
    told.append(" ").append(text::int_text(number).view());
  told.append(line_end);
  io::say_on_stderr(told);  // even after a hang-up: standard error may be a log that still reads
  return 1;
}

// What a step of filing returned, shown once the step is over: a screen that fails now
// fails between steps.
void filing_dialogue::show(const filing::told& t) {
  if (!con_) return;
  for (const filing::notice n : t.notices()) con_->put(text_of(n));
}

// Asked where somebody can answer (a Windows console; elsewhere nobody is asked, and the
// wait ends): 1 keeps waiting for another end wait, 2 gives up, anything else asks again.
bool filing_dialogue::keep_waiting() {
  for (;;) {
    const std::optional<char> answer = ask_(ask_keep_waiting);
    if (!answer || *answer == '2') return false;
    if (*answer == '1') return true;
  }
}

}  // namespace records
