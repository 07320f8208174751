// The signals that stop or end the program (on Windows, the console's control events), with
// one owner for every handler of them: which handler is in force when is written down once,
// in the table at the top of each system's source (signals_posix.cc, signals_windows.cc), and
// everything else asks this module instead of installing one of its own.
//
// Three things are asked of it: a hold (while one exists, the signals wait and take effect
// once it goes), a switch that defers the ending signals while records wait for the data file
// (so that the program can still file them, then end as the signal would have ended it), and
// a slot the terminal registers with, so that a signal never leaves the clerk's terminal in
// the program's settings.
#pragma once

namespace platform::signals {

// Called once by platform::start_up: from then on neither a reader that went away nor a
// file size limit ends the program (the write that meets it fails), and the console's
// control events reach this module.
void start_up();

// For as long as one exists, the signals that stop or end the program (interrupt, terminate,
// hang-up, quit, the terminal's stop, and those the terminal's slot answers) wait, and one
// that arrived meanwhile takes effect when the outermost hold goes: never between the bytes
// of a record and the cut that would take them back, nor while the program holds the data
// file's lock. Holds nest. On Windows a hold keeps a console event from ending the process
// until it goes.
class hold {
 public:
  hold();
  ~hold();
  hold(const hold&) = delete;
  hold& operator=(const hold&) = delete;
};

// A pause of ms milliseconds, during which the signals a hold keeps back are let through
// (a stop then stops the program, which holds nothing meanwhile); an ending signal that is
// deferred cuts it short.
void pause_ms(int ms);

// Waits until the descriptor has input, or a signal came, or (when ms is not negative) ms
// milliseconds passed: true in the first case. The signals a hold keeps back are let in for
// the wait, and only then, so that one arriving just before it is never noticed too late.
// POSIX only; on Windows it returns true at once.
bool wait_readable(int fd, int ms = -1);

// While on, an ending signal (interrupt, terminate, hang-up, quit; Ctrl-C and Ctrl-Break on
// Windows) that would have ended the program is noted instead: a wait for the data file's
// lock then gives up, and the read of input it interrupts, or the next one, reports the end
// of input, so that the program goes on to its end and files what waits. One that was
// ignored or handled when the program started stays as it was.
void defer_ending(bool on);
// How many ending signals were deferred so far; each one counts.
int ending_caught();
// Of those, how many were interrupts the clerk typed (SIGINT; Ctrl-C and Ctrl-Break on
// Windows): the only ones that cut the program's end wait short. A closing window's hang-up
// and a logout's terminate let it run its bound.
int interrupts_caught();
// True once a hang-up was deferred (SIGHUP; on Windows a closed console): the terminal is
// gone, and nothing more is to be written to it.
bool hung_up();
// After the program filed what it could and put everything back: ends it by the ending
// signal deferred last, as it would have ended at once had nothing waited. Returns only when
// none was deferred.
void end_by_deferred_signal();

// What the terminal needs done when a signal comes while it is in the program's settings.
// The functions run inside signal handlers (POSIX) or on the console's control thread
// (Windows): they may only do what is safe there.
struct terminal_slot {
  void (*put_back)();    // before the program stops or dies by a signal (a crash too)
  void (*take_again)();  // when it goes on after a stop (POSIX)
  void (*resized)();     // the window changed (POSIX)
};
// Registers the terminal's slot, or none (nullptr). Only while one is registered do the
// stop, continue, window and crash signals get handlers of this module.
void watch_terminal(const terminal_slot* slot);

}  // namespace platform::signals
