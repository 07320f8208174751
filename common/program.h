// What every edition's main does around its menu loop.
#pragma once

#include "console.h"

// Runs the dialogue on standard input and output and returns the exit status: 0 when the
// dialogue returns or input ends, 1 when standard output cannot be written or standard input
// cannot be read (said in one line on standard error).
int run_dialogue(void (&dialogue)(console&));
