// What every edition's main does around its menu loop: the one way out of a program.
#pragma once

#include <functional>
#include <string_view>

#include "console.h"

namespace io {

// Thrown where the dialogue cannot go on (the data file cannot be opened, after the clerk was
// told): the program ends with the status, after the end's last word, as it always does.
struct dialogue_ended {
  int status;
};

// Runs the dialogue on standard input and output, on the terminal session it makes for them
// (terminal.h), and returns the exit status: 0 when the dialogue returns or input ends, 1
// when standard output cannot be written (or was closed at the start) or standard input
// cannot be read (said in one line on standard error), the status of dialogue_ended when
// that ends it. Then finish, when given, has the last word, on every way out: its status,
// when not 0, is the program's. A window of the program's own then waits for a key
// (hold_own_window). Then the terminal is put back, and an ending signal that was deferred
// meanwhile ends the program.
int run_dialogue(const std::function<void(console&)>& dialogue,
                 const std::function<int()>& finish = {});

// A message on standard error, in what a terminal there speaks (GBK bytes elsewhere).
void say_on_stderr(std::string_view message);

}  // namespace io
