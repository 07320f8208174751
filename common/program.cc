#include "program.h"

#include "platform.h"

int run_dialogue(void (&dialogue)(console&)) {
  platform::start_up();
  static console con(0, 1);
  try {
    dialogue(con);
    con.flush();
  } catch (const end_of_input&) {
    try {
      con.flush();
    } catch (const output_failed&) {
      return 1;
    }
  } catch (const output_failed&) {
    return 1;
  }
  return 0;
}
