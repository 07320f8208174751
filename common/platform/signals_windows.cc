// The console's control events on Windows: the one handler of the programs, installed once
// at start-up.
//
// What the handler does with each event, by state:
//
//   event                         records wait               otherwise
//                                 (defer_ending(true))
//   Ctrl-C, Ctrl-Break            noted: the program files   the terminal's slot puts the
//                                 what waits, then ends as   console back, then the default
//                                 Ctrl-C would have          (the process ends), but never
//                                                            while a hold exists
//   a closed window, a logoff,    as otherwise               the same
//   a shutdown
//
// The handler runs on a thread of its own: before it lets the process end, it takes the
// guard that every hold keeps for its span, so that the end comes before or after an append,
// never inside one.
#include <windows.h>

#include "signals.h"

namespace platform::signals {
namespace {

SRWLOCK hold_guard = SRWLOCK_INIT;
int depth = 0;

volatile LONG deferring = 0;
volatile LONG caught = 0;
volatile LONG interrupts = 0;
const terminal_slot* volatile slot = nullptr;

void put_terminal_back() {
  if (const terminal_slot* s = slot) s->put_back();
}

// FALSE: the default handling (ending the process) goes on.
BOOL WINAPI on_console_event(DWORD event) {
  if (deferring != 0 && (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT)) {
    ::InterlockedIncrement(&interrupts);
    ::InterlockedIncrement(&caught);
    return TRUE;
  }
  ::AcquireSRWLockExclusive(&hold_guard);  // kept: the process ends with it held
  put_terminal_back();
  return FALSE;
}

}  // namespace

void start_up() { ::SetConsoleCtrlHandler(on_console_event, TRUE); }

hold::hold() {
  if (depth++ == 0) ::AcquireSRWLockExclusive(&hold_guard);
}

hold::~hold() {
  if (--depth == 0) ::ReleaseSRWLockExclusive(&hold_guard);
}

void pause_ms(int ms) { ::Sleep(static_cast<DWORD>(ms)); }

bool wait_readable(int, int) { return true; }

void defer_ending(bool on) { ::InterlockedExchange(&deferring, on ? 1 : 0); }

int ending_caught() { return static_cast<int>(caught); }

int interrupts_caught() { return static_cast<int>(interrupts); }

// A closed console window ends the process from the handler (above), after the hold: the
// program never goes on to write to a console that is gone.
bool hung_up() { return false; }

// A Ctrl-C noted while records waited ends the program as Ctrl-C would have.
void end_by_deferred_signal() {
  if (caught == 0) return;
  put_terminal_back();
  ::ExitProcess(STATUS_CONTROL_C_EXIT);
}

void watch_terminal(const terminal_slot* s) { slot = s; }

}  // namespace platform::signals
