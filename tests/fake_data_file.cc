/*
 * Plays a data file, its lock and the programs competing for it in memory. The name and the open
 * file are two shared pointers to inodes: opening makes them meet, and a fault that replaces or
 * removes the name parts them, after which writes still reach the open one. Operations go through
 * fails(), which counts the call, lets another program's append happen, then applies the scripted
 * fault if its number has come. must_hold() only notes a call made out of order, for a test to
 * read afterwards, and doesn't stop it.
 */
#include "fake_data_file.h"

#include <algorithm>
#include <utility>

fake_data_file::fake_data_file(std::string bytes, bool exists) {
  if (exists) {
    named_ = std::make_shared<inode>();
    named_->bytes = std::move(bytes);
  }
}

std::optional<std::string> fake_data_file::named_bytes() const {
  if (!named_) return std::nullopt;
  return named_->bytes;
}

// Another program appends its bytes once their time has come, between our turns.
void fake_data_file::another_program_acts() {
  // While the lock is ours or the name leads nowhere, the append is put off, not dropped: its time
  // stays set, and a later counted call makes it. Setting -1 afterwards keeps it from repeating.
  if (other_append_at_ < 0 || now_ < other_append_at_ || !named_ || named_->ours) return;
  named_->bytes += other_append_;
  other_append_at_ = -1;
}

bool fake_data_file::fails(call c) {
  ++calls_;
  another_program_acts();
  // Calls count from 1, so the initial fault_call_ of 0 matches none of them.
  if (calls_ != fault_call_) return false;
  fault f = fault_;
  // The name's check fails by the name leading elsewhere: the first way by a save by rename,
  // the other by a removal.
  if (c == call::still_named && (f == fault::fails || f == fault::fails_otherwise))
    f = f == fault::fails ? fault::replaced : fault::removed;
  switch (f) {
    case fault::replaced: {
      // A save by rename: a new file of the same bytes takes the name.
      auto fresh = std::make_shared<inode>();
      if (named_) fresh->bytes = named_->bytes;
      named_ = std::move(fresh);
      return false;
    }
    case fault::removed:
      if (named_) lost_.push_back(named_->bytes);
      named_ = nullptr;
      return false;
    case fault::fails:
    // close and unlock return nothing to their caller, so a failing fault that falls on them
    // passes unnoticed.
    case fault::fails_otherwise: return c != call::close && c != call::unlock;
  }
  return false;
}

// What filing may do only with the file open, and what only in its turn.
void fake_data_file::must_hold(bool turn, const char* what) {
  if (!open_) {
    misuse_ += std::string(what) + " with no file open; ";
  } else if (turn && !open_->ours) {
    misuse_ += std::string(what) + " outside a turn; ";
  }
}

records::data_file::opening fake_data_file::open() {
  const bool failing = fails(call::open);
  // The old inode's lock goes even when this open then fails, which leaves nothing open.
  if (open_) open_->ours = false;
  open_ = nullptr;
  if (failing) return fault_ == fault::fails ? opening::refused : opening::in_use;
  if (other_share_until_ > now_) return opening::in_use;
  if (!named_) {
    named_ = std::make_shared<inode>();
    open_ = named_;
    return opening::created;
  }
  open_ = named_;
  return opening::found;
}

void fake_data_file::close() {
  fails(call::close);
  if (open_) open_->ours = false;
  open_ = nullptr;
}

bool fake_data_file::still_named() {
  must_hold(false, "a look at the name");
  fails(call::still_named);
  // Compares inodes, not bytes, so a replacement with the same content still counts as another
  // file.
  return open_ != nullptr && named_ == open_;
}

platform::lock_result fake_data_file::try_lock() {
  must_hold(false, "a try for the lock");
  if (!open_) return platform::lock_result::failed;
  if (fails(call::try_lock)) {
    if (fault_ == fault::fails_otherwise) return platform::lock_result::failed;
    // A fault at time 500 keeps the lock busy until 10500, when a try gets it again; max keeps a
    // longer hold already scripted.
    other_lock_until_ = std::max(other_lock_until_, now_ + 10'000);  // taken for ten seconds
    return platform::lock_result::busy;
  }
  if (other_lock_until_ > now_) return platform::lock_result::busy;
  open_->ours = true;
  return platform::lock_result::held;
}

void fake_data_file::unlock() {
  must_hold(true, "an unlock");
  fails(call::unlock);
  if (open_) open_->ours = false;
}

std::ptrdiff_t fake_data_file::write_at_end(std::string_view bytes) {
  must_hold(true, "a write");
  if (!open_) return -1;
  const bool failing = fails(call::write);
  // Past this line, failing can only mean fails_otherwise, as the other two faults return false:
  // of 7 bytes, 3 are then written and 3 is returned.
  if (failing && fault_ == fault::fails) return -1;
  // A write cut short by a disk that filled up meanwhile writes half.
  const std::size_t n = failing ? bytes.size() / 2 : bytes.size();
  open_->bytes.append(bytes.substr(0, n));
  return static_cast<std::ptrdiff_t>(n);
}

std::optional<std::int64_t> fake_data_file::size() {
  must_hold(true, "a look at the size");
  if (!open_ || fails(call::size)) return std::nullopt;
  return static_cast<std::int64_t>(open_->bytes.size());
}

std::optional<char> fake_data_file::last_byte() {
  must_hold(true, "a look at the last byte");
  // An empty file gives the same answer as a failed look.
  if (!open_ || fails(call::last_byte) || open_->bytes.empty()) return std::nullopt;
  return open_->bytes.back();
}

bool fake_data_file::ends_with(std::string_view bytes) {
  must_hold(true, "a look at the end");
  if (!open_ || fails(call::ends_with)) return false;
  return std::string_view(open_->bytes).ends_with(bytes);
}

bool fake_data_file::cut_to(std::int64_t size) {
  must_hold(true, "a cut");
  if (!open_ || fails(call::cut)) return false;
  open_->bytes.resize(static_cast<std::size_t>(size));
  return true;
}

bool fake_data_file::sync() {
  must_hold(false, "a sync");
  if (open_ && open_->ours) misuse_ += "a sync inside a turn; ";
  return !fails(call::sync);
}

bool fake_data_file::sync_name() { return !fails(call::sync_name); }
