// What every edition's main does around its menu loop.
#pragma once

#include <string_view>

#include "console.h"

// Runs the dialogue on standard input and output and returns the exit status: 0 when the
// dialogue returns or input ends, 1 when standard output cannot be written (or was closed at
// the start) or standard input cannot be read (said in one line on standard error). Then
// finish, when given, has the last word, on every way out: its status, when not 0, is the
// program's. An ending signal the platform caught meanwhile ends the program after that.
int run_dialogue(void (&dialogue)(console&), int (*finish)() = nullptr);

// A message on standard error, in what a terminal there speaks (GBK bytes elsewhere).
void say_on_stderr(std::string_view message);
