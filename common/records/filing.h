// The filing of records: the one owner of the data file for appends, of the turn that appends
// take on it, of the records that wait for it and of the wait for them at the program's end,
// for the editions that append every record entered. It works over data_file and
// filing_clock (data_file.h), and it never speaks: each of its steps runs to its end, then
// returns what the clerk is to be told, which the dialogue shows (filing_dialogue.h). So a
// screen that fails can never cut a step in two. docs/filing.md tells the protocol at length
// and points here for the table.
//
// States: one member, state_, changed by enter() alone. "Deferred" is signals::defer_ending:
// an ending signal is noted, not acted on. What holds in each (assert_state, assert_rest):
//
//   state      in an   the file             records       ending signals   a turn held
//              entry   open                 wait          (at rest)        between steps
//   closed     no      no                   none          as found         no
//   open       yes     yes                  none          as found         may (a run)
//   unopened   yes     no: another program  none          as found         no
//                      has it in use
//                      (Windows)
//   waiting    yes     yes, or no when it   some          deferred         no
//                      could not be opened
//   kept       no      as in waiting        some          deferred         no
//   ending     -       yes or no            any           deferred while   no
//                                                         some wait
//   ended      -       no                   those never   as left          no
//                                           filed
//
// The transitions, each made by one function:
//
//   closed   -> open      begin_entry     the file opened (or created)
//   closed   -> unopened  begin_entry     another program has it in use
//   unopened -> open      begin_turn      opened at the first record's append
//   open     -> waiting   start_waiting   a record cannot be filed at once, or the name
//                                         moved under a turn's records (end_turn)
//   unopened -> waiting   start_waiting   a record cannot be filed at once
//   waiting  -> open      stop_waiting    the last record that waited is filed
//   kept     -> closed    stop_waiting    the same after the entry: synced, let go
//   open     -> closed    end_entry       synced, let go
//   unopened -> closed    end_entry
//   waiting  -> kept      end_entry       synced; the file kept for the records that wait
//   kept     -> waiting   begin_entry     the file opened again if it was not
//   any      -> ending    begin_end       (but ended)
//   ending   -> ended     finish          synced, let go; the unfiled named
//
// A turn (the object turn_) is held over the states that have the file open: the signals
// held, then the file locked for us (or without a lock where the file system keeps none). It
// is taken by take_turn, at the first append of a run (begin_turn), and ended by end_turn,
// which alone lets it go. Between steps one is held only in open; inside a step, in any state
// with the file open.
//
//   in a turn          the signals held, the lock ours; the records appended in it are
//                      filed once end_turn sees that the name still leads to the file
//   waiting for the    the signals held but let through in the pauses, the lock another
//   lock (take_turn)   program's; ending signals deferred
//
// Each state's invariants are checked by assert_state after every transition, and by
// assert_rest at the end of every step, in the checked builds (build_options.h).
//
// The name and the file agree at every turn: once the lock is taken, and again before a turn
// that appended lets it go, filing asks whether tarvik.txt still leads to the file it holds.
// When another program has put another file in its place, or taken its name away, filing
// lets go of the file it holds, opens (or creates) the one the name leads to now, locks it and
// goes on there; the records of a turn that was appended to a file that lost the name
// meanwhile wait and are appended again, unless the file the name leads to now ends in them
// (the other program took them along). The clerk is told once. No record counts as filed in
// a file no name reaches.
//
// While records wait (a busy file, one in use, a failed write, a broken append, a name that
// led nowhere), every wait for input is bounded by waits::idle_ms and the records are tried
// again at each bound that passes; every record filed and the end try them too. Only an
// interrupt the clerk types cuts the end's wait short: a hang-up or a terminate (a closing
// window, a logout) lets it run its bound.
//
// Before the first append of each turn of a file of lines, the file's last byte is looked at:
// a file that ends inside a line (a torn write, another edition's text, NUL bytes a power cut
// left) gets a line end before the record, in the same write, so that the record is a line of
// its own and the bytes before it stay as they were.
//
// A turn ends after run_records appends or once it has lasted run_ms (the run rule), when an
// append does not go as written, and before everything that may block: a wait for input
// (idle), a write of the screen (let_go), a sync, the end. On the way in the signals are held
// first, then the lock is taken; on the way out the lock goes first, then the signals.
//
// The one descriptor: every append, every retry and every repair goes through the one file
// data_file has open. Closing any descriptor of the file drops every lock the process holds
// on it (POSIX), so nothing else in the program opens the file for appending.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data_file.h"
#include "platform.h"
#include "signals.h"
#include "whole_read.h"

namespace records {

class filing {
 public:
  // How long a record waits for another program's turn before it waits in memory instead;
  // how long the program's end waits for the records that still wait; and, while records
  // wait, how long a wait for input may last before they are tried again. Half a second: a
  // record reaches the file at most that long after the other program let go, which no
  // clerk waits on and which leaves a power cut little to take, and a try costs one lock
  // attempt that fails at once, which twice a second costs an idle machine nothing.
  struct waits {
    int lock_ms;
    int end_ms;
    int idle_ms;
  };
  // What a clerk's program waits; the end's wait is told in msg_waiting_at_end.
  static constexpr waits usual_waits{platform::turn_wait_ms, 60'000, 500};
  // The waits of this program: the usual ones, or in the programs the tests drive with waits
  // of their own, those a test asks for (filing_waits_test.cc).
  static waits waits_of_this_build();

  // The run rule: a turn serves at most this many appends, and lasts at most this long.
  static constexpr int run_records = 100;
  static constexpr int run_ms = 2;
  // At the end, a cause other than a busy file (which is waited for inside the lock's wait)
  // is tried again this often.
  static constexpr int end_retry_ms = 100;

  // What the file holds: lines (a line end after each record), or records run together
  // with nothing between them, where no line end may be put.
  enum class layout { lines, run_together };

  // What the clerk is to be told after a step: each at most once a step, in the order it came
  // about. Why a record waits is told once a wait, and again only when the cause changes.
  enum class notice : std::uint8_t {
    replaced,       // the name led to another file, or to none: filing goes on there
    line_started,   // the file ended inside a line: the record starts one of its own
    cannot_write,   // a record waits: a write failed (no room, a size limit, an I/O error)
    busy,           // a record waits: another program holds the file's lock
    in_use,         // a record waits: another program has the file open (Windows)
    broken,         // a record waits: a write broke off and our part could not be cut back
    still_broken,   // a record waits behind our part of one still in the file
    waiting_filed,  // every record that waited is in the file now
    sync_failed,    // what was appended could not be put on the disk (stays last)
  };
  // Each kind at most once a step, so a step's notices are at most one of each.
  static constexpr std::size_t notice_kinds = static_cast<std::size_t>(notice::sync_failed) + 1;
  class told {
   public:
    void add(notice n);
    std::span<const notice> notices() const { return {items_.data(), count_}; }
    bool empty() const { return count_ == 0; }

   private:
    std::array<notice, notice_kinds> items_{};
    std::size_t count_ = 0;
  };

  filing(layout l, data_file& file, filing_clock& clock, waits w = waits_of_this_build())
      : layout_(l), waits_(w), file_(file), clock_(clock) {}
  filing(const filing&) = delete;
  filing& operator=(const filing&) = delete;
  // Nothing is deferred any more once the owner of what waited is gone.
  ~filing();

  // Record entry begins: the data file is opened for appending (created when there is none),
  // or the one kept for the records that wait goes on. False when it can be neither opened
  // nor created.
  [[nodiscard]] bool begin_entry();
  // Record entry ends: what was appended is synced, and the file is closed unless records
  // still wait for it.
  [[nodiscard]] told end_entry();
  // Files a record that has just been entered, in the form the file keeps, whole or not at
  // all, with the staff number to name it by should it never reach the file. When it cannot
  // be filed at once it waits in memory, in entry order, behind those that wait already.
  [[nodiscard]] told file(std::string bytes, std::int32_t number);
  // The program is idle: it is about to wait for input (or a bounded wait for input came to
  // nothing). The records that wait are tried again, the turn is let go and what was
  // appended is synced.
  [[nodiscard]] told idle();
  // The turn is let go: the program is about to do something that may block (write the
  // screen). A turn that lasted its time is let go too before a read that finds input there.
  void let_go();
  void end_turn_if_long();
  // How long the program may wait for input before it is idle again: waits::idle_ms while
  // records wait, else without bound (-1).
  int idle_bound_ms() const { return waiting_.empty() ? -1 : waits_.idle_ms; }

  // The program ends. begin_end says whether records still wait; wait_at_end then waits up to
  // waits::end_ms for the file on their behalf (as often as the dialogue asks); finish lets
  // everything go and says what never reached the file.
  [[nodiscard]] bool begin_end();
  // Why the records still wait, as the last try found: busy, in_use, cannot_write or broken
  // (still_broken is told as broken); nothing when none waits.
  [[nodiscard]] std::optional<notice> waiting_cause() const;
  enum class end_wait {
    filed,         // none waits any more
    interrupted,   // the clerk's interrupt cut the wait short
    bound_passed,  // end_ms passed with records still waiting
  };
  [[nodiscard]] end_wait wait_at_end();
  struct ended {
    bool synced;                        // what was appended is on the disk
    std::vector<std::int32_t> unfiled;  // the staff numbers of the records never filed
  };
  [[nodiscard]] ended finish();

 private:
  enum class state { closed, open, unopened, waiting, kept, ending, ended };

  // How an append went: written, or why the record must wait.
  enum class appended { written, failed, busy, broken, in_use };

  struct waiting_record {
    std::string bytes;    // as typed: a later change in the register does not reach them
    std::int32_t number;  // to name it by, should it never reach the file
  };

  // The turn: held signals, then the lock, taken in that order by the constructor (which
  // waits up to wait_ms for the lock, as take_turn says) and let go in the other by the
  // destructor.
  class turn {
   public:
    turn(data_file& f, filing_clock& c, int wait_ms);
    ~turn();
    turn(const turn&) = delete;
    turn& operator=(const turn&) = delete;
    // Held, or there are no locks here and the appends go without: either way a turn.
    bool taken() const {
      return lock_ == platform::lock_result::held || lock_ == platform::lock_result::unsupported;
    }
    bool locked() const { return lock_ == platform::lock_result::held; }
    platform::lock_result lock() const { return lock_; }
    // The run rule: true once the turn has served its appends or lasted its time, counted
    // from when its appends could begin (restart: the name was looked at).
    bool run_over() const;
    void restart() { began_ = clock_.now_ms(); }
    void count_append() { ++appends_; }

   private:
    platform::signals::hold held_;  // first: held before the lock is taken, let go after it
    data_file& file_;
    filing_clock& clock_;
    platform::lock_result lock_;
    int appends_ = 0;
    std::int64_t began_;
  };

  // The transitions.
  void enter(state s);
  data_file::opening open_file();
  void close_file();
  platform::lock_result take_turn(int wait_ms);
  void end_turn();
  void start_waiting();
  void stop_waiting(told& t);

  // The steps they are made of.
  appended begin_turn(int wait_ms, told& t);
  void find_records_taken_along();
  appended append(waiting_record& r, int wait_ms, told& t);
  void end_turn_if_due(appended result);
  bool ends_inside_a_line();
  appended write_whole(std::string_view bytes);
  bool cut_fragment();
  bool file_waiting(int wait_ms, told& t);
  void wait(waiting_record r, appended why, told& t);
  bool sync();
  void defer();
  void tell_waiting(appended why, told& t);
  void retry_untold(told& t);
  void assert_state() const;
  void assert_rest() const;
  [[noreturn]] void broken_promise(const char* what) const;

  layout layout_;
  waits waits_;
  data_file& file_;
  filing_clock& clock_;
  state state_ = state::closed;
  bool file_open_ = false;
  std::optional<turn> turn_;
  // The records appended in this turn, filed once the turn ends with the name still leading
  // to the file; oldest first.
  std::vector<waiting_record> in_turn_;
  std::deque<waiting_record> waiting_;
  // Of the records first in line: how many a name that moved put back, which the file it
  // leads to now may hold already (find_records_taken_along); and how many it was found to
  // hold, which the turn takes as filed without writing them again.
  std::size_t unsure_ = 0;
  std::size_t known_in_ = 0;
  bool deferred_ = false;  // what signals::defer_ending was last told
  // Appended since the last sync, and the name of a file this open created.
  bool unsynced_ = false;
  bool name_unsynced_ = false;
  // Where a broken append left its part: the file's size before it (-1 when unknown) and
  // the bytes of it; none while fragment_size_ is 0.
  std::int64_t whole_size_ = 0;
  std::int64_t fragment_size_ = 0;
  // Why the records wait, as the last try found, and as the clerk was last told in this
  // wait (written: not told yet): told once a wait, and again only when the cause changes.
  appended waits_for_ = appended::written;
  appended told_ = appended::written;
  // The clerk's interrupts counted when the end began: another cuts its wait short.
  int interrupts_at_end_ = 0;
};

}  // namespace records
