#include "filing.h"

#include <algorithm>
#include <utility>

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

bool filing::open_file(platform::file::refusal& why) {
  std::optional<platform::file> opened = platform::file::open_for_update(data_file_name, &why);
  if (!opened) return false;
  file_.emplace(std::move(*opened));
  name_unsynced_ = file_->created();
  return true;
}

// A file another program has open for reading only is no reason to refuse entry: the
// records typed meanwhile wait for it as for a lock.
bool filing::begin_entry(console& con) {
  platform::file::refusal why = platform::file::refusal::cannot;
  if (!file_ && !open_file(why) && why != platform::file::refusal::in_use) return false;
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
    tell_waiting(waits_for_);
    defer_while_records_wait();
    return;
  }
  const appended result = append(bytes, waits_.lock_ms);
  if (result != appended::written) {
    waiting_.push_back({std::move(bytes), number});
    waits_for_ = result;
    tell_waiting(result);
  }
  defer_while_records_wait();
}

// Input that is already there (typed ahead, piped faster than it is read, a file) costs no
// sync, so a batch costs one, not one per record.
void filing::idle() {
  if (!file_ && waiting_.empty()) return;
  file_waiting(0);
  if (!sync()) tell(msg_sync_failed);
  close_if_done();
}

// A busy file is waited for inside the try; every other cause (a broken append, a failed
// write, a file in use) is tried again every tenth of a second.
int filing::end() {
  if (con_) con_->watch(nullptr);
  con_ = nullptr;  // the dialogue is over: what is told now goes to standard error
  if (!waiting_.empty()) {
    const int interrupts = signals::interrupts_caught();  // before the clerk can answer
    say_at_end(msg_waiting_at_end);
    std::int64_t deadline = platform::milliseconds_now() + waits_.end_ms;
    for (;;) {
      const std::int64_t left = deadline - platform::milliseconds_now();
      if (signals::interrupts_caught() != interrupts) break;
      if (left <= 0) {
        if (!keep_waiting()) break;
        deadline = platform::milliseconds_now() + waits_.end_ms;
        continue;
      }
      if (file_waiting(static_cast<int>(left))) break;
      if (waits_for_ != appended::busy)
        signals::pause_ms(static_cast<int>(std::min<std::int64_t>(100, left)));
    }
    const bool synced = sync();
    if (waiting_.empty()) say_at_end(synced ? msg_waiting_filed : msg_sync_failed);
  }
  turn_.reset();
  std::string unfiled;
  for (const waiting_record& r : waiting_) unfiled.append(" ").append(int_text(r.number).view());
  if (unfiled.empty()) return 0;
  std::string told(msg_unfiled_numbers);
  told.append(unfiled).append(line_end);
  say_on_stderr(told);  // even after a hang-up: standard error may be a log that still reads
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
  if (!file_) {
    platform::file::refusal why = platform::file::refusal::cannot;
    if (!open_file(why))
      return why == platform::file::refusal::in_use ? appended::in_use : appended::failed;
  }
  bool first_of_turn = false;
  if (!turn_) {
    take_turn(wait_ms);
    if (!turn_->taken()) {
      const bool busy = turn_->lock() == platform::lock_result::busy;
      turn_.reset();
      if (fragment_size_ > 0) return appended::broken;
      return busy ? appended::busy : appended::failed;
    }
    first_of_turn = true;
  }
  if (fragment_size_ > 0 && !cut_fragment()) {
    turn_.reset();
    return appended::broken;
  }
  std::string with_line_end;
  if (first_of_turn && layout_ == layout::lines && ends_inside_a_line()) {
    with_line_end.reserve(line_end.size() + bytes.size());
    with_line_end.append(line_end).append(bytes);
  }
  const appended result = write_whole(with_line_end.empty() ? bytes : with_line_end);
  if (result == appended::written && !with_line_end.empty()) tell(msg_line_started);
  if (result == appended::written) unsynced_ = true;
  turn_->count_append();
  if (result != appended::written || turn_->run_over()) turn_.reset();
  return result;
}

// Within a turn, so that nobody appends between the look and the write. What cannot be
// read, or has no size (a device), is taken to end a line: nothing is put before the record.
bool filing::ends_inside_a_line() const {
  const std::optional<std::int64_t> size = file_->size();
  if (!size || *size == 0) return false;
  char last = '\n';
  return file_->read_at(*size - 1, {&last, 1}) == 1 && last != '\n';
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
    if (r != appended::written) {
      waits_for_ = r;
      return false;
    }
    waiting_.pop_front();
    if (waiting_.empty()) {
      tell(msg_waiting_filed);
      waits_for_ = told_ = appended::written;  // the wait is over: the next is told anew
    }
  }
  defer_while_records_wait();
  return true;
}

// A failed sync is told once; trying again would only hear success for pages the system
// has already given up on.
bool filing::sync() {
  turn_.reset();  // the lock is not held across the wait for the disk
  if (!file_) return true;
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

// Once a wait for each cause: a clerk typing a batch while another program holds the file
// hears it once, not once a record. A broken append is told as such when it happens, and as
// the part still there when a record comes to wait behind it.
void filing::tell_waiting(appended why) {
  if (why == told_) {
    return;
  }
  const bool broken_now = why == appended::broken && told_ == appended::written;
  told_ = why;
  switch (why) {
    case appended::written: break;
    case appended::failed: tell(msg_write_failed); break;
    case appended::busy: tell(msg_file_busy); break;
    case appended::in_use: tell(msg_file_in_use); break;
    case appended::broken: tell(broken_now ? msg_file_broken : msg_file_still_broken); break;
  }
}

// Asked on a Windows console only (elsewhere nobody is asked, and the wait ends): 1 keeps
// waiting for another end_ms, 2 gives up, anything else asks again.
bool filing::keep_waiting() {
  for (;;) {
    const std::optional<char> answer = platform::answer_on_console(ask_keep_waiting);
    if (!answer || *answer == '2') return false;
    if (*answer == '1') return true;
  }
}

// After a hang-up the terminal is gone: nothing more goes there, standard error included
// when it is that terminal.
void filing::say_at_end(std::string_view message) {
  if (signals::hung_up() && platform::is_terminal(2)) return;
  say_on_stderr(message);
}
