/*
 * Runs a dialogue between the platform's start-up and the exit status: dialogue_status turns a
 * return or an exception into 0 or 1, and finish can still turn 0 into 1.
 */
#include "program.h"

#include "platform.h"
#include "program_texts.h"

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

}  // namespace

namespace {

int dialogue_status(void (&dialogue)(console&), console& con) {
  try {
    dialogue(con);
    con.flush();
  } catch (const end_of_input&) {
    return flushed(con) ? 0 : 1;
  } catch (const input_failed&) {
    // The result is dropped, as the status is 1 either way.
    flushed(con);
    platform::write_all(2, msg_input_failed);
    return 1;
  } catch (const output_failed&) {
    return 1;
  }
  return 0;
}

}  // namespace

int run_dialogue(void (&dialogue)(console&), int (*finish)()) {
  if (!platform::start_up()) {
    platform::write_all(2, msg_output_closed);
    return 1;
  }
  static console con(0, 1);
  int status = dialogue_status(dialogue, con);
  if (finish && finish() != 0) status = 1;
  // A caught signal ends only a program that would otherwise return 0.
  if (status == 0) platform::end_by_caught_signal();
  return status;
}
