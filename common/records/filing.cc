#include "filing.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "build_options.h"

namespace records {

namespace {

// The data file's line end: the one byte 0x0A, the file being kept in binary mode.
constexpr std::string_view line_end = "\n";

// The wait for another program's turn, above the one try the file offers: a try, and while
// another program holds the lock another after a pause that grows from a millisecond (a lock
// kept for one run of appends costs its waiter little) to 50 ms (a waiter comes soon after the
// file is free), for up to wait_ms; it gives up once an ending signal was noted meanwhile. The
// pauses let the held signals through, so a program stopped meanwhile stops holding nothing.
constexpr int longest_pause_ms = 50;

platform::lock_result lock_within(data_file& f, filing_clock& c, int wait_ms) {
  const std::int64_t deadline = c.now_ms() + wait_ms;
  const int endings = c.endings();
  int pause = 1;
  for (;;) {
    const platform::lock_result tried = f.try_lock();
    if (tried != platform::lock_result::busy) return tried;
    const std::int64_t left = deadline - c.now_ms();
    if (left <= 0 || c.endings() != endings) return tried;
    c.pause_ms(static_cast<int>(std::min<std::int64_t>(pause, left)));
    pause = std::min(pause * 2, longest_pause_ms);
  }
}

// A name that leads elsewhere again each time it is followed is followed this often; then
// the record waits, as for a file that cannot be written.
constexpr int names_followed = 3;

}  // namespace

void filing::told::add(notice n) {
  const auto end = items_.begin() + static_cast<std::ptrdiff_t>(count_);
  if (std::find(items_.begin(), end, n) == end) items_[count_++] = n;
}

filing::turn::turn(data_file& f, filing_clock& c, int wait_ms)
    : file_(f), clock_(c), lock_(lock_within(f, c, wait_ms)), began_(c.now_ms()) {}

filing::turn::~turn() {
  if (locked()) file_.unlock();
}  // then held_ goes, and what was held meanwhile takes effect: a stop stops, an end ends

bool filing::turn::run_over() const {
  return appends_ >= run_records || clock_.now_ms() - began_ >= run_ms;
}

filing::~filing() {
  if (deferred_) platform::signals::defer_ending(false);
}

// ---- The steps the dialogue asks for ----

// A file another program has open for reading only is no reason to refuse entry: the
// records typed meanwhile wait for it as for a lock.
bool filing::begin_entry() {
  switch (state_) {
    case state::closed: {
      const data_file::opening opened = open_file();
      if (opened == data_file::opening::refused) return false;
      enter(opened == data_file::opening::in_use ? state::unopened : state::open);
      break;
    }
    case state::kept:
      if (!file_open_ && open_file() == data_file::opening::refused) return false;
      enter(state::waiting);
      break;
    default: broken_promise("an entry began inside another, or after the end");
  }
  assert_rest();
  return true;
}

filing::told filing::end_entry() {
  told t;
  end_turn();
  retry_untold(t);
  switch (state_) {
    case state::open:
      if (!sync()) t.add(notice::sync_failed);
      close_file();
      enter(state::closed);
      break;
    case state::unopened: enter(state::closed); break;
    case state::waiting:
      if (!sync()) t.add(notice::sync_failed);
      enter(state::kept);
      break;
    default: broken_promise("an entry ended that had not begun");
  }
  assert_rest();
  return t;
}

filing::told filing::file(std::string bytes, std::int32_t number) {
  if (state_ != state::open && state_ != state::unopened && state_ != state::waiting)
    broken_promise("a record filed outside an entry");
  told t;
  waiting_record r{std::move(bytes), number};
  if (!file_waiting(0, t)) {  // the records that wait go first
    wait(std::move(r), waits_for_, t);
  } else {
    const appended result = append(r, waits_.lock_ms, t);
    if (result != appended::written) wait(std::move(r), result, t);
    end_turn_if_due(result);
  }
  retry_untold(t);
  assert_rest();
  return t;
}

// Input that is already there (typed ahead, piped faster than it is read, a file) costs no
// sync, so a batch costs one, not one per record.
filing::told filing::idle() {
  told t;
  if (state_ != state::open && state_ != state::waiting && state_ != state::kept) return t;
  end_turn();
  file_waiting(0, t);
  retry_untold(t);
  if (state_ != state::closed && !sync()) t.add(notice::sync_failed);
  assert_rest();
  return t;
}

void filing::let_go() {
  end_turn();
  assert_rest();
}

void filing::end_turn_if_long() {
  if (turn_ && turn_->run_over()) end_turn();
  assert_rest();
}

bool filing::begin_end() {
  if (state_ == state::ended) broken_promise("the end began twice");
  end_turn();
  interrupts_at_end_ = clock_.interrupts();  // before the clerk can answer anything
  enter(state::ending);
  assert_rest();
  return !waiting_.empty();
}

std::optional<filing::notice> filing::waiting_cause() const {
  if (waiting_.empty()) return std::nullopt;
  switch (waits_for_) {
    case appended::written: return std::nullopt;
    case appended::failed: return notice::cannot_write;
    case appended::busy: return notice::busy;
    case appended::broken: return notice::broken;
    case appended::in_use: return notice::in_use;
  }
  return std::nullopt;
}

// A busy file is waited for inside the try; every other cause (a broken append, a failed
// write, a file in use) is tried again every end_retry_ms. Nothing more goes to the screen:
// the dialogue is over.
filing::end_wait filing::wait_at_end() {
  if (state_ != state::ending) broken_promise("the end waited before it began");
  told unshown;
  const std::int64_t deadline = clock_.now_ms() + waits_.end_ms;
  end_wait outcome = end_wait::filed;
  while (!waiting_.empty()) {
    if (clock_.interrupts() != interrupts_at_end_) {
      outcome = end_wait::interrupted;
      break;
    }
    const std::int64_t left = deadline - clock_.now_ms();
    if (left <= 0) {
      outcome = end_wait::bound_passed;
      break;
    }
    if (file_waiting(static_cast<int>(left), unshown)) break;
    if (waits_for_ != appended::busy)
      clock_.pause_ms(static_cast<int>(std::min<std::int64_t>(end_retry_ms, left)));
  }
  assert_rest();
  return outcome;
}

filing::ended filing::finish() {
  if (state_ != state::ending) broken_promise("the program finished before its end began");
  end_turn();
  ended e{sync(), {}};
  if (file_open_) close_file();
  for (const waiting_record& r : waiting_) e.unfiled.push_back(r.number);
  enter(state::ended);
  return e;
}

// ---- The transitions ----

void filing::enter(state s) {
  state_ = s;
  defer();
  assert_state();
}

data_file::opening filing::open_file() {
  const data_file::opening opened = file_.open();
  file_open_ = opened == data_file::opening::found || opened == data_file::opening::created;
  if (file_open_) {
    name_unsynced_ = opened == data_file::opening::created;
    unsynced_ = false;
    fragment_size_ = 0;  // a file just opened holds no part of ours we know of
  }
  return opened;
}  // the caller enters the state the file's opening leads to

void filing::close_file() {
  end_turn();
  file_.close();
  known_in_ = 0;
  file_open_ = false;
  unsynced_ = name_unsynced_ = false;
  fragment_size_ = 0;  // what is left of ours is in a file we no longer hold
}  // the caller enters the state the file's closing leads to

// From the first wait for the lock on, an ending signal must not take the record with it:
// the first try waits for nothing, and only when another program holds the file does the
// record wait for it, with the ending signals deferred.
platform::lock_result filing::take_turn(int wait_ms) {
  turn_.emplace(file_, clock_, 0);
  if (turn_->lock() == platform::lock_result::busy && wait_ms > 0) {
    turn_.reset();
    deferred_ = true;
    platform::signals::defer_ending(true);
    turn_.emplace(file_, clock_, wait_ms);
    defer();
  }
  const platform::lock_result lock = turn_->lock();
  if (!turn_->taken()) turn_.reset();
  assert_state();
  return lock;
}

// The records appended in the turn are filed once the name is seen to lead to the file they
// went into, the lock still ours: from then on they are in the file tarvik.txt names, and
// whatever another program does with it afterwards is its own affair. When the name leads
// elsewhere they wait again, first in line, for the file it leads to now.
void filing::end_turn() {
  if (!turn_) return;
  if (!in_turn_.empty() && !file_.still_named()) {
    const bool none_waited = waiting_.empty();
    for (auto r = in_turn_.rbegin(); r != in_turn_.rend(); ++r) waiting_.push_front(std::move(*r));
    unsure_ = in_turn_.size();
    if (none_waited) start_waiting();
  }
  in_turn_.clear();
  known_in_ = 0;
  turn_.reset();
  assert_state();
}

// The records a name that moved put back may be in the file it leads to now already: the
// program that put that file in place may have read ours after they went in (a save by
// rename copies the file, ending in them). Those the file now ends in are taken as filed in
// it; the rest are appended again.
void filing::find_records_taken_along() {
  std::string tail;
  for (std::size_t n = std::min(unsure_, waiting_.size()); n > 0; --n) {
    tail.clear();
    for (std::size_t k = 0; k < n; ++k) tail += waiting_[k].bytes;
    if (file_.ends_with(tail)) {
      known_in_ = n;
      break;
    }
  }
  unsure_ = 0;
}

void filing::start_waiting() {
  if (state_ == state::open || state_ == state::unopened) {
    enter(state::waiting);
    return;
  }
  defer();
  assert_state();
}

// The last record that waited is filed: after the entry the file is synced and let go.
void filing::stop_waiting(told& t) {
  switch (state_) {
    case state::waiting: enter(state::open); break;
    case state::kept:
      if (!sync()) t.add(notice::sync_failed);
      close_file();
      enter(state::closed);
      break;
    default: defer(); assert_state();
  }
}

// ---- The steps of the steps ----

// Opens the file the name leads to when none is open, takes the turn on it and makes sure
// the name still leads there. written: the turn is ours.
filing::appended filing::begin_turn(int wait_ms, told& t) {
  for (int followed = 1;; ++followed) {
    if (!file_open_) {
      const data_file::opening opened = open_file();
      if (opened == data_file::opening::in_use) return appended::in_use;
      if (opened == data_file::opening::refused) return appended::failed;
      if (state_ == state::unopened) enter(state::open);
    }
    const platform::lock_result lock = take_turn(wait_ms);
    if (!turn_) {
      if (fragment_size_ > 0) return appended::broken;
      return lock == platform::lock_result::busy ? appended::busy : appended::failed;
    }
    if (file_.still_named()) {
      if (unsure_ > 0) find_records_taken_along();
      turn_->restart();  // the look is no append: a slow one (a network share) costs none
      return appended::written;
    }
    // Another program put another file in the name's place, or took the name away: what is in
    // the file held so far stays there, and filing goes on with the file the name leads to now.
    t.add(notice::replaced);
    end_turn();
    if (unsynced_) {
      [[maybe_unused]] const bool synced = file_.sync();  // that file's own affair from now on
    }
    close_file();
    if (followed == names_followed) return appended::failed;
  }
}

// One record, whole or not at all; on success it is in the turn's records. The caller ends
// the turn when the append calls for it (end_turn_if_due), once the record is where it belongs.
filing::appended filing::append(waiting_record& r, int wait_ms, told& t) {
  bool first_of_turn = false;
  if (!turn_) {
    const appended began = begin_turn(wait_ms, t);
    if (began != appended::written) return began;
    first_of_turn = true;
  }
  if (known_in_ > 0) {  // in the file already (find_records_taken_along): nothing to write
    --known_in_;
    in_turn_.push_back(std::move(r));
    return appended::written;
  }
  if (fragment_size_ > 0 && !cut_fragment()) return appended::broken;
  std::string with_line_end;
  if (first_of_turn && layout_ == layout::lines && ends_inside_a_line()) {
    with_line_end.reserve(line_end.size() + r.bytes.size());
    with_line_end.append(line_end).append(r.bytes);
  }
  const appended result =
      write_whole(with_line_end.empty() ? std::string_view(r.bytes) : with_line_end);
  turn_->count_append();
  if (result != appended::written) return result;
  unsynced_ = true;
  if (!with_line_end.empty()) t.add(notice::line_started);
  in_turn_.push_back(std::move(r));
  return result;
}

void filing::end_turn_if_due(appended result) {
  if (turn_ && (result != appended::written || turn_->run_over())) end_turn();
}

// Within a turn, so that nobody appends between the look and the write. What cannot be
// read, or has no size (a device), is taken to end a line: nothing is put before the record.
bool filing::ends_inside_a_line() {
  const std::optional<char> last = file_.last_byte();
  return last && *last != '\n';
}

// One write at the end; a short one is cut back to the size the file had before it. In a
// locked turn nobody else can have appended since, so that size is the end less what was
// written (and a record costs no call to find it); without a lock the size is noted first,
// and the cut made only when the file still ends where our part ends, so it never takes
// another program's bytes. What has no size (a device) has nothing to cut back. A cut that
// fails leaves the part behind: broken, and where it is, until cut_fragment succeeds.
filing::appended filing::write_whole(std::string_view bytes) {
  const bool locked = turn_->locked();
  const std::optional<std::int64_t> noted = locked ? std::nullopt : file_.size();
  const std::ptrdiff_t n = file_.write_at_end(bytes);
  if (n == static_cast<std::ptrdiff_t>(bytes.size())) return appended::written;
  if (n <= 0) return appended::failed;
  const std::optional<std::int64_t> end = file_.size();
  if (!end) return appended::failed;
  const std::int64_t whole = *end - n;
  if (whole >= 0 && !locked && (!noted || whole != *noted)) return appended::failed;
  if (whole >= 0 && file_.cut_to(whole)) return appended::failed;
  whole_size_ = whole;
  fragment_size_ = n;
  return appended::broken;
}

// Within a turn. The part is cut only while the file still ends where it ends; once the file
// has changed meanwhile (cut by someone, or grown past it), it no longer ends in it either.
bool filing::cut_fragment() {
  const std::optional<std::int64_t> size = file_.size();
  if (!size) return false;
  if (whole_size_ < 0) whole_size_ = *size - fragment_size_;
  const bool mended = *size != whole_size_ + fragment_size_ || file_.cut_to(whole_size_);
  if (mended) fragment_size_ = 0;
  return mended;
}

// Oldest first, for as long as the file takes them; they count as filed once their turn
// has ended with the name still leading to them. True when none waits any more.
bool filing::file_waiting(int wait_ms, told& t) {
  if (waiting_.empty()) return true;
  for (int round = 1; !waiting_.empty(); ++round) {
    if (round > names_followed) {
      waits_for_ = appended::failed;
      return false;
    }
    while (!waiting_.empty()) {
      const appended r = append(waiting_.front(), wait_ms, t);
      if (r == appended::written) waiting_.pop_front();
      end_turn_if_due(r);
      if (r != appended::written) {
        waits_for_ = r;
        return false;
      }
    }
    end_turn();
  }
  if (told_ != appended::written) t.add(notice::waiting_filed);
  waits_for_ = told_ = appended::written;  // the wait is over: the next is told anew
  stop_waiting(t);
  return true;
}

// The record waits behind those that wait already.
void filing::wait(waiting_record r, appended why, told& t) {
  const bool none_waited = waiting_.empty();
  waiting_.push_back(std::move(r));
  waits_for_ = why;
  if (none_waited) start_waiting();
  tell_waiting(why, t);
}

// Records that a name led elsewhere put back wait without the clerk having heard of it: they
// are tried again at once, and when they still wait the clerk hears why.
void filing::retry_untold(told& t) {
  if (waiting_.empty() || told_ != appended::written) return;
  if (!file_waiting(0, t)) tell_waiting(waits_for_, t);
}

// A failed sync is told once; trying again would only hear success for pages the system
// has already given up on.
bool filing::sync() {
  end_turn();  // the lock is not held across the wait for the disk
  if (!file_open_) return true;
  bool done = true;
  if (unsynced_) done = file_.sync();
  if (name_unsynced_) done = file_.sync_name() && done;
  unsynced_ = false;
  name_unsynced_ = false;
  return done;
}

// Ending signals are deferred for as long as records wait: the program files them first,
// then ends as the signal would have ended it.
void filing::defer() {
  deferred_ = !waiting_.empty();
  platform::signals::defer_ending(deferred_);
}

// Once a wait for each cause: a clerk typing a batch while another program holds the file
// hears it once, not once a record. A broken append is told as such when it happens, and as
// the part still there when a record comes to wait behind it.
void filing::tell_waiting(appended why, told& t) {
  if (why == told_ || why == appended::written) return;
  const bool broken_now = why == appended::broken && told_ == appended::written;
  told_ = why;
  switch (why) {
    case appended::written: break;
    case appended::failed: t.add(notice::cannot_write); break;
    case appended::busy: t.add(notice::busy); break;
    case appended::in_use: t.add(notice::in_use); break;
    case appended::broken: t.add(broken_now ? notice::broken : notice::still_broken); break;
  }
}

// ---- The invariants ----

// What holds after every transition, inside a step too.
void filing::assert_state() const {
  if constexpr (!build_options::checked_build) return;
  if (turn_ && !file_open_) broken_promise("a turn on a file that is not open");
  if (!in_turn_.empty() && !turn_) broken_promise("records of a turn that has ended");
  if (fragment_size_ > 0 && !file_open_) broken_promise("a part of a record in a file let go");
  const bool none_wait = waiting_.empty() && in_turn_.empty();
  switch (state_) {
    case state::closed:
    case state::unopened:
      if (file_open_ || !none_wait) broken_promise("a file or records where none may be");
      break;
    case state::open:
      if (!file_open_ || !waiting_.empty()) broken_promise("an entry's file not open, or waits");
      break;
    case state::ended:
      if (file_open_ || turn_) broken_promise("the file still held after the end");
      break;
    case state::waiting:
    case state::kept:
    case state::ending: break;
  }
}

// What holds between steps.
void filing::assert_rest() const {
  if constexpr (!build_options::checked_build) return;
  assert_state();
  const bool wait = !waiting_.empty();
  if (turn_ && state_ != state::open) broken_promise("a turn kept outside a run of appends");
  if (!in_turn_.empty() && state_ != state::open) broken_promise("records of a turn kept");
  if ((state_ == state::waiting || state_ == state::kept) && !wait)
    broken_promise("waiting with no record");
  if (state_ != state::ended && deferred_ != wait)
    broken_promise("ending signals deferred wrongly");
  if (!wait && (told_ != appended::written || waits_for_ != appended::written))
    broken_promise("a wait told with no record waiting");
  if (fragment_size_ > 0 && !wait) broken_promise("a broken append with no record waiting");
  if (known_in_ > 0 || unsure_ > waiting_.size()) broken_promise("records taken along miscounted");
}

void filing::broken_promise(const char* what) const {
  std::string said = "filing: ";
  said.append(what).append(" (state ").append(std::to_string(static_cast<int>(state_)));
  said.append(")\n");
  [[maybe_unused]] const bool told_it = platform::write_all(2, said);
  std::abort();
}

}  // namespace records
