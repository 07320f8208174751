// The filing of records: the one owner of the open data file for appends, of the turn that
// appends take on it, of the records that wait for it and of the program's end, for the
// editions that append every record entered (docs/filing.md tells the protocol at length).
//
// States. "Deferred" is signals::defer_ending: an ending signal is noted, not acted on.
//
//   state           file open   turn (lock + signals held)   ending signals   left by
//   closed          no          no                           as found         begin_entry
//   open            yes         no                           as found         file, idle,
//                                                                             end_entry, end
//   in a turn       yes         yes                          held             the turn's end
//                                                                             (below)
//   waiting for     yes         signals held, lock not yet;  deferred         the lock, or
//   the lock                    let through in the pauses                     lock_ms passing
//   records wait    yes (kept   no                           deferred         the last one
//                   after the                                                 filed, or end
//                   entry)
//   in use          no (another no                           deferred         the file opened
//   (Windows)       program                                                   at a retry
//                   shares it
//                   for reading
//                   only)
//   ending          yes         while filing                 deferred         end_ms passing,
//                                                                             or an interrupt
//
// While records wait (a busy file, one in use, a failed write, a broken append), every wait
// for input is bounded by idle_retry_ms and the records are tried again at each bound that
// passes; every record filed and every end tries them too. Only an interrupt the clerk types
// cuts the end's wait short: a hang-up or a terminate (a closing window, a logout) lets it
// run its bound.
//
// Before the first append of each turn of a file of lines, the file's last byte is looked
// at: a file that ends inside a line (a torn write, another edition's text, NUL bytes a
// power cut left) gets a line end before the record, in the same write, so that the record
// is a line of its own and the bytes before it stay as they were.
// A turn is taken by the first append of a run and ends, by its destructor, on every path:
// after run_records appends or once it has lasted run_ms (the run rule), when an append does
// not go as written, and before everything that may block: a wait for input (idle), a write
// of the screen, a sync, the end. Nobody but this class ends one. On the way in the signals
// are held first, then the lock is taken; on the way out the lock goes first, then the
// signals.
//
// The one descriptor: every append, every retry of the records that wait and every repair
// goes through the one descriptor opened here. Closing any descriptor of the file drops every
// lock the process holds on it (POSIX), so nothing else in the program opens the file for
// appending while this one is open.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "console.h"
#include "platform.h"
#include "signals.h"
#include "whole_read.h"

class filing {
 public:
  // How long a record waits for another program's turn before it waits in memory instead,
  // and how long the program's end waits for the records that still wait.
  struct waits {
    int lock_ms;
    int end_ms;
  };
  // What a clerk's program waits; the end's wait is told in msg_waiting_at_end.
  static constexpr waits usual_waits{turn_wait_ms, 60'000};
  // The waits of this build's programs: the usual ones, or in the test build those that a
  // test asks for (filing_waits_test.cc).
  static waits waits_of_this_build();

  // The run rule: a turn serves at most this many appends, and lasts at most this long.
  static constexpr int run_records = 100;
  static constexpr int run_ms = 2;

  // While records wait, no wait for input lasts longer than this: the records are tried
  // again each time it passes. Half a second: a record reaches the file at most that long
  // after the other program let go, which no clerk waits on and which leaves a power cut
  // little to take; and a try costs one lock attempt that fails at once, which twice a second
  // costs an idle machine nothing, where a bound of a few milliseconds would keep it awake.
  static constexpr int idle_retry_ms = 500;

  // What the file holds: lines (a line end after each record), or records run together
  // with nothing between them, where no line end may be put.
  enum class layout { lines, run_together };

  explicit filing(layout l, waits w = waits_of_this_build()) : layout_(l), waits_(w) {}
  filing(const filing&) = delete;
  filing& operator=(const filing&) = delete;

  // Record entry begins on this console: the data file is opened for appending (created when
  // there is none), or the one kept open for the records that wait goes on. False when it can
  // be neither opened nor created. The clerk is told on this console from now on.
  bool begin_entry(console& con);
  // Record entry ends: what was appended is synced, and the file is closed unless records
  // still wait for it.
  void end_entry();

  // Files a record that has just been entered, in the form the file keeps, whole or not at
  // all; staff number to name it by should it never reach the file. The clerk is told when
  // it could not be filed at once: it then waits in memory, in entry order, behind those
  // that wait already.
  void file(std::string bytes, std::int32_t number);

  // The program is idle: it is about to wait for input (or a bounded wait for input came to
  // nothing). The records that wait are tried again, the turn is let go and what was
  // appended is synced.
  void idle();
  // How long the program may wait for input before it is idle again: idle_retry_ms while
  // records wait, else without bound (-1).
  int idle_bound_ms() const { return waiting_.empty() ? -1 : idle_retry_ms; }

  // The program ends: waits up to end_ms for the file on behalf of the records that still
  // wait, saying so on standard error, until they are filed (and says that too) or the clerk
  // interrupts; on a Windows console the clerk is then asked whether to wait another end_ms.
  // Then names on standard error, by staff number, those that never reached the file.
  // Returns the exit status this calls for: 0 when nothing was left unfiled, else 1.
  int end();

 private:
  // How an append went: written, or why the record must wait (a write that failed, a lock
  // another program holds, our own part of a record left in the file, a file in use).
  enum class appended { written, failed, busy, broken, in_use };

  // The turn: held signals, then the lock, taken in that order by the constructor and let
  // go in the other by the destructor.
  class turn {
   public:
    turn(platform::file& f, int wait_ms);
    ~turn();
    turn(const turn&) = delete;
    turn& operator=(const turn&) = delete;
    // Held, or there are no locks here and the appends go without: either way a turn.
    bool taken() const {
      return lock_ == platform::lock_result::held || lock_ == platform::lock_result::unsupported;
    }
    bool locked() const { return lock_ == platform::lock_result::held; }
    platform::lock_result lock() const { return lock_; }
    // The run rule: true once the turn has served its appends or lasted its time.
    bool run_over() const;
    void count_append() { ++appends_; }

   private:
    signals::hold held_;  // first: held before the lock is taken, let go after it
    platform::file& file_;
    platform::lock_result lock_;
    int appends_ = 0;
    std::int64_t began_;
  };

  // What the console tells, in this class's terms.
  class watcher final : public wait_watcher {
   public:
    explicit watcher(filing& f) : filing_(f) {}
    void before_waiting() override { filing_.idle(); }
    void before_reading() override { filing_.end_turn_if_long(); }
    void before_writing() override { filing_.turn_.reset(); }
    int wait_bound_ms() override { return filing_.idle_bound_ms(); }

   private:
    filing& filing_;
  };

  struct waiting_record {
    std::string bytes;    // as typed: a later change in the register does not reach them
    std::int32_t number;  // to name it by, should it never reach the file
  };

  bool open_file(platform::file::refusal& why);
  appended append(std::string_view bytes, int wait_ms);
  void take_turn(int wait_ms);
  bool ends_inside_a_line() const;
  appended write_whole(std::string_view bytes);
  bool cut_fragment();
  bool file_waiting(int wait_ms);
  bool sync();
  void end_turn_if_long();
  void close_if_done();
  void defer_while_records_wait();
  void tell(std::string_view message);
  void tell_waiting(appended why);
  static void say_at_end(std::string_view message);
  static bool keep_waiting();

  layout layout_;
  waits waits_;
  watcher watcher_{*this};
  console* con_ = nullptr;
  std::optional<platform::file> file_;
  std::optional<turn> turn_;  // after file_: gone before the file is closed
  bool in_entry_ = false;
  bool waiting_for_lock_ = false;
  // Appended since the last sync, and the name of a file this open created.
  bool unsynced_ = false;
  bool name_unsynced_ = false;
  // Where a broken append left its part: the file's size before it (-1 when unknown) and
  // the bytes of it; none while fragment_size_ is 0.
  std::int64_t whole_size_ = 0;
  std::int64_t fragment_size_ = 0;
  std::deque<waiting_record> waiting_;
  // Why the records wait, as the last try found, and as the clerk was last told in this
  // wait (written: not told yet): told once a wait, and again only when the cause changes.
  appended waits_for_ = appended::written;
  appended told_ = appended::written;
};
