#include "filing.h"

#include "data_file.h"
#include "number_text.h"
#include "program.h"
#include "shared_texts.h"

static_assert(filing::usual_waits.end_ms % 1000 == 0 &&
                  says_number(msg_waiting_at_end, filing::usual_waits.end_ms / 1000),
              "the end's message tells the end's wait in seconds");

filing::turn::turn(platform::file& f, int wait_ms)
    : file_(f),
      lock_(f.lock(platform::lock_kind::exclusive, wait_ms)),
      began_(platform::milliseconds_now()) {}

filing::turn::~turn() {
  if (locked()) file_.unlock();
}  // then held_ goes, and what was held meanwhile takes effect: a stop stops, an end ends

bool filing::turn::run_over() const {
  return appends_ >= run_records || platform::milliseconds_now() - began_ >= run_ms;
}

bool filing::begin_entry(console& con) {
  if (!file_) {
    std::optional<platform::file> opened = platform::file::open_for_update(data_file_name);
    if (!opened) return false;
    file_.emplace(std::move(*opened));
    name_unsynced_ = file_->created();
  }
  in_entry_ = true;
  con_ = &con;
  con.watch(&watcher_);
  return true;
}

void filing::end_entry() {
  in_entry_ = false;
  if (!file_) return;
  if (!sync()) tell(msg_sync_failed);
  close_if_done();
}

void filing::file(std::string bytes, std::int32_t number) {
  if (!file_waiting(0)) {  // the records that wait go first
    waiting_.push_back({std::move(bytes), number});
    tell(fragment_size_ > 0 ? msg_file_still_broken : msg_file_busy);
    defer_while_records_wait();
    return;
  }
  switch (append(bytes, waits_.lock_ms)) {
    case appended::written: break;
    case appended::failed: tell(msg_write_failed); break;
    case appended::busy:
      waiting_.push_back({std::move(bytes), number});
      tell(msg_file_busy);
      break;
    case appended::broken:
      waiting_.push_back({std::move(bytes), number});
      tell(msg_file_broken);
      break;
  }
  defer_while_records_wait();
}

// Input that is already there (typed ahead, piped faster than it is read, a file) costs no
// sync, so a batch costs one, not one per record.
void filing::idle() {
  if (!file_) return;
  file_waiting(0);
  if (!sync()) tell(msg_sync_failed);
  close_if_done();
}

int filing::end() {
  if (con_) con_->watch(nullptr);
  con_ = nullptr;  // the dialogue is over: what is told now goes to standard error
  if (!waiting_.empty()) {
    const int caught = signals::ending_caught();  // before the clerk can answer
    say_on_stderr(msg_waiting_at_end);
    const std::int64_t deadline = platform::milliseconds_now() + waits_.end_ms;
    for (;;) {
      const std::int64_t left = deadline - platform::milliseconds_now();
      if (left <= 0 || signals::ending_caught() != caught) break;
      if (file_waiting(static_cast<int>(left))) break;
      // A broken file is tried again every tenth of a second; a busy one waited for above.
      if (fragment_size_ > 0)
        signals::pause_ms(static_cast<int>(std::min<std::int64_t>(100, left)));
    }
    sync();
  }
  turn_.reset();
  std::string unfiled;
  for (const std::int32_t n : lost_) unfiled.append(" ").append(int_text(n).view());
  for (const waiting_record& r : waiting_) unfiled.append(" ").append(int_text(r.number).view());
  if (unfiled.empty()) return 0;
  std::string told(msg_unfiled_numbers);
  told.append(unfiled).append(line_end);
  say_on_stderr(told);
  return 1;
}

// From the first wait for the lock on, an ending signal must not take the record with it:
// the first try waits for nothing, and only when another program holds the file does the
// record wait, with the ending signals deferred.
void filing::take_turn(int wait_ms) {
  turn_.emplace(*file_, 0);
  if (turn_->lock() != platform::lock_result::busy || wait_ms == 0) return;
  turn_.reset();
  waiting_for_lock_ = true;
  defer_while_records_wait();
  turn_.emplace(*file_, wait_ms);
  waiting_for_lock_ = false;
}

filing::appended filing::append(std::string_view bytes, int wait_ms) {
  if (!turn_) {
    take_turn(wait_ms);
    if (!turn_->taken()) {
      const bool busy = turn_->lock() == platform::lock_result::busy;
      turn_.reset();
      if (fragment_size_ > 0) return appended::broken;
      return busy ? appended::busy : appended::failed;
    }
  }
  if (fragment_size_ > 0 && !cut_fragment()) {
    turn_.reset();
    return appended::broken;
  }
  const appended result = write_whole(bytes);
  if (result == appended::written) unsynced_ = true;
  turn_->count_append();
  if (result != appended::written || turn_->run_over()) turn_.reset();
  return result;
}

// One write at the end; a short one is cut back to the size the file had before it. In a
// locked turn nobody else can have appended since, so that size is the end less what was
// written (and a record costs no call to find it); without a lock the size is noted first,
// and the cut made only when the file still ends where our part ends, so it never takes
// another program's bytes. What has no size (a device) has nothing to cut back. A cut that
// fails leaves the part behind: broken, and where it is, until cut_fragment succeeds.
filing::appended filing::write_whole(std::string_view bytes) {
  const bool locked = turn_->locked();
  const std::optional<std::int64_t> noted = locked ? std::nullopt : file_->size();
  const std::ptrdiff_t n = file_->write_at_end(bytes);
  if (n == static_cast<std::ptrdiff_t>(bytes.size())) return appended::written;
  if (n <= 0) return appended::failed;
  const std::optional<std::int64_t> end = file_->size();
  if (!end) return appended::failed;
  const std::int64_t whole = *end - n;
  if (whole >= 0 && !locked && (!noted || whole != *noted)) return appended::failed;
  if (whole >= 0 && file_->cut_to(whole)) return appended::failed;
  whole_size_ = whole;
  fragment_size_ = n;
  return appended::broken;
}

// Within a turn. The part is cut only while the file still ends where it ends; once the file
// has changed meanwhile (cut by someone, or grown past it), it no longer ends in it either.
bool filing::cut_fragment() {
  const std::optional<std::int64_t> size = file_->size();
  if (!size) return false;
  if (whole_size_ < 0) whole_size_ = *size - fragment_size_;
  const bool mended = *size != whole_size_ + fragment_size_ || file_->cut_to(whole_size_);
  if (mended) fragment_size_ = 0;
  return mended;
}

// Oldest first, for as long as the file takes them. True when none waits any more.
bool filing::file_waiting(int wait_ms) {
  while (!waiting_.empty()) {
    const appended r = append(waiting_.front().bytes, wait_ms);
    if (r == appended::busy || r == appended::broken) return false;
    if (r == appended::failed) {
      lost_.push_back(waiting_.front().number);
      tell(msg_waiting_write_failed);
    }
    waiting_.pop_front();
    if (waiting_.empty()) tell(msg_waiting_filed);
  }
  defer_while_records_wait();
  return true;
}

// A failed sync is told once; trying again would only hear success for pages the system
// has already given up on.
bool filing::sync() {
  turn_.reset();  // the lock is not held across the wait for the disk
  bool done = true;
  if (unsynced_) done = file_->sync();
  if (name_unsynced_) done = platform::file::sync_directory_of(data_file_name) && done;
  unsynced_ = false;
  name_unsynced_ = false;
  return done;
}

// For a caller that goes on working meanwhile.
void filing::end_turn_if_long() {
  if (turn_ && turn_->run_over()) turn_.reset();
}

void filing::close_if_done() {
  if (in_entry_ || !waiting_.empty()) return;
  turn_.reset();
  file_.reset();
}

void filing::defer_while_records_wait() {
  signals::defer_ending(waiting_for_lock_ || !waiting_.empty());
}

void filing::tell(std::string_view message) {
  if (con_) con_->put(message);
}
