// The signals on Linux and other POSIX systems: the one source of the programs that installs
// a handler.
//
// Which handler is in force when. "As found" is the disposition the signal had when this
// module first looked at it; a signal found ignored or handled (by a sanitizer, say, or a
// shell's nohup) is never given one of ours, in any state.
//
//   signal                   nothing registered   records wait          terminal registered
//                                                 (defer_ending(true))  (watch_terminal)
//   INT TERM HUP QUIT        as found             on_ending: noted      on_ending: terminal put
//                                                                       back, then the default
//   TSTP                     as found             as found              on_stop: put back, stop,
//                                                                       take again
//   CONT                     as found             as found              on_continue: take again
//   WINCH                    as found             as found              on_resize: redraw
//   ABRT SEGV BUS FPE ILL    as found             as found              on_crash: put back, then
//                                                                       the default
//   PIPE XFSZ                ignored from start_up on, in every state
//
// With both a terminal and records waiting, on_ending notes the signal (the terminal stays
// in the program's settings until the program ends by itself and its owner puts it back).
// Every handler runs with the held set blocked, so that none runs inside another, and none
// uses SA_RESTART: a read it interrupts returns, and the program notices.
#include <signal.h>
#include <sys/select.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iterator>

#include "signals.h"

namespace platform::signals {
namespace {

enum class role { ending, stop, go_on, resize, crash };

struct handled {
  int sig;
  role does;
};

constexpr handled table[] = {
    {SIGINT, role::ending},   {SIGTERM, role::ending}, {SIGHUP, role::ending},
    {SIGQUIT, role::ending},  {SIGTSTP, role::stop},   {SIGCONT, role::go_on},
    {SIGWINCH, role::resize}, {SIGABRT, role::crash},  {SIGSEGV, role::crash},
    {SIGBUS, role::crash},    {SIGFPE, role::crash},   {SIGILL, role::crash},
};
constexpr std::size_t table_size = std::size(table);

// Each signal's disposition as found, whether it was looked at yet, and whether ours is in
// force now.
struct sigaction found[table_size];
bool seen[table_size] = {};
bool installed[table_size] = {};

volatile std::sig_atomic_t deferring = 0;
volatile std::sig_atomic_t caught = 0;
volatile std::sig_atomic_t last_deferred = 0;
volatile std::sig_atomic_t interrupts = 0;
volatile std::sig_atomic_t hangup = 0;
const terminal_slot* volatile slot = nullptr;

// The signals a hold keeps back: those that end or stop the program, those the terminal's
// slot answers, and SIGTTOU, which stops a program that changes the terminal's settings
// from the background. The crash signals are never held: a fault that is held kills at
// once, with the terminal in the program's settings.
sigset_t held_set() {
  sigset_t set;
  sigemptyset(&set);
  for (const handled& h : table)
    if (h.does != role::crash) sigaddset(&set, h.sig);
  sigaddset(&set, SIGTTOU);
  return set;
}

// The outermost hold and the mask it found.
int depth = 0;
sigset_t before_hold;

void set_disposition(int sig, void (*handler)(int)) {
  struct sigaction act {};
  act.sa_handler = handler;
  act.sa_mask = held_set();  // no handler runs inside another
  ::sigaction(sig, &act, nullptr);
}

void set_default(int sig) {
  struct sigaction act {};
  act.sa_handler = SIG_DFL;
  ::sigaction(sig, &act, nullptr);
}

void put_terminal_back() {
  if (const terminal_slot* s = slot) s->put_back();
}

// The signal is raised again with the default action in place, and ends the program once
// the handler returns (it is blocked until then).
void on_ending(int sig) {
  if (deferring) {
    last_deferred = sig;
    caught = caught + 1;
    if (sig == SIGINT) interrupts = interrupts + 1;
    if (sig == SIGHUP) hangup = 1;
    return;
  }
  put_terminal_back();
  set_default(sig);
  ::raise(sig);
}

// A fault comes again by itself once the handler returns; a signal sent is raised again.
void on_crash(int sig) {
  put_terminal_back();
  set_default(sig);
  ::raise(sig);
}

void on_stop(int) {
  const int saved_errno = errno;
  put_terminal_back();
  set_default(SIGTSTP);
  ::raise(SIGTSTP);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // the program stops here, until continued
  ::sigprocmask(SIG_BLOCK, &stop, nullptr);
  set_disposition(SIGTSTP, on_stop);
  if (const terminal_slot* s = slot) s->take_again();
  errno = saved_errno;
}

void on_continue(int) {
  const int saved_errno = errno;
  if (const terminal_slot* s = slot) s->take_again();  // whoever had it meanwhile may have
  errno = saved_errno;                                 // changed the terminal
}

void on_resize(int) {
  if (const terminal_slot* s = slot) s->resized();
}

void (*handler_of(role r))(int) {
  switch (r) {
    case role::ending: return on_ending;
    case role::stop: return on_stop;
    case role::go_on: return on_continue;
    case role::resize: return on_resize;
    case role::crash: return on_crash;
  }
  return SIG_DFL;
}

bool wanted(role r) { return r == role::ending ? deferring || slot != nullptr : slot != nullptr; }

// Brings every signal's disposition in line with the table, with the held set blocked so
// that no signal comes in between.
void update_handlers() {
  const hold held;
  for (std::size_t i = 0; i < table_size; ++i) {
    const int sig = table[i].sig;
    if (!seen[i]) {
      ::sigaction(sig, nullptr, &found[i]);
      seen[i] = true;
    }
    const bool ours = wanted(table[i].does) && found[i].sa_handler == SIG_DFL;
    if (ours && !installed[i]) set_disposition(sig, handler_of(table[i].does));
    if (!ours && installed[i]) ::sigaction(sig, &found[i], nullptr);
    installed[i] = ours;
  }
}

}  // namespace

void start_up() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

hold::hold() {
  if (depth++ > 0) return;
  const sigset_t set = held_set();
  ::pthread_sigmask(SIG_BLOCK, &set, &before_hold);
}

hold::~hold() {
  if (--depth > 0) return;
  ::pthread_sigmask(SIG_SETMASK, &before_hold, nullptr);
}

void pause_ms(int ms) {
  const timespec pause{ms / 1000, (ms % 1000) * 1'000'000L};
  ::pselect(0, nullptr, nullptr, nullptr, &pause, depth > 0 ? &before_hold : nullptr);
}

bool wait_readable(int fd, int ms) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(fd, &readable);
  const timespec bound{ms / 1000, (ms % 1000) * 1'000'000L};
  const int n = ::pselect(fd + 1, &readable, nullptr, nullptr, ms < 0 ? nullptr : &bound,
                          depth > 0 ? &before_hold : nullptr);
  return n > 0 || (n < 0 && errno != EINTR);  // an error shows in the read that follows
}

void defer_ending(bool on) {
  if ((deferring != 0) == on) return;
  deferring = on ? 1 : 0;
  update_handlers();
}

int ending_caught() { return caught; }

int interrupts_caught() { return interrupts; }

bool hung_up() { return hangup != 0; }

void end_by_deferred_signal() {
  const int sig = last_deferred;
  if (sig == 0) return;
  set_default(sig);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(sig);
}

void watch_terminal(const terminal_slot* s) {
  const hold held;
  slot = s;
  update_handlers();
}

}  // namespace platform::signals
