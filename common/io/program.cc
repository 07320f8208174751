#include "program.h"

#include <string>
#include <string_view>

#include "platform.h"
#include "program_texts.h"
#include "signals.h"
#include "terminal.h"

namespace io {

namespace {

// Shows what the dialogue still held; false when standard output is gone too.
bool flushed(console& con) {
  try {
    con.flush();
    return true;
  } catch (const output_failed&) {
    return false;
  }
}

int dialogue_status(const std::function<void(console&)>& dialogue, console& con) {
  try {
    dialogue(con);
    con.flush();
  } catch (const end_of_input&) {
    return flushed(con) ? 0 : 1;
  } catch (const input_failed&) {
    flushed(con);
    say_on_stderr(msg_input_failed);
    return 1;
  } catch (const output_failed&) {
    return 1;
  } catch (const dialogue_ended& ended) {
    return flushed(con) ? ended.status : 1;
  }
  return 0;
}

}  // namespace

// Standard error is the last place to tell anything: when it fails, there is none other.
void say_on_stderr(std::string_view message) {
  if (platform::stream_encoding(2) != platform::encoding::utf8) {
    [[maybe_unused]] const bool said = platform::write_all(2, message);
    return;
  }
  std::string utf8;
  platform::gbk_to_utf8(message, utf8);
  [[maybe_unused]] const bool said = platform::write_all(2, utf8);
}

int run_dialogue(const std::function<void(console&)>& dialogue,
                 const std::function<int()>& finish) {
  if (!platform::start_up()) {
    say_on_stderr(msg_output_closed);
    return 1;
  }
  int status = 0;
  {
    platform::terminal_session terminal(0, 1);
    console con(0, 1, terminal);
    status = dialogue_status(dialogue, con);
    if (finish && finish() != 0) status = 1;
    platform::hold_own_window(msg_press_any_key);
  }  // the console shows what it held, then the terminal is put back
  if (status == 0) platform::signals::end_by_deferred_signal();
  return status;
}

}  // namespace io
