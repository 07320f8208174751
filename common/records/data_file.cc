#include "data_file.h"

#include <cstdlib>
#include <deque>
#include <vector>

#include "number_text.h"
#include "program.h"
#include "shared_texts.h"

std::optional<data_file> data_file::open_for_update() {
  std::optional<platform::file> f = platform::file::open_for_update(data_file_name);
  if (!f) return std::nullopt;
  return data_file(std::move(*f));
}

std::optional<data_file> data_file::open_for_reading() {
  std::optional<platform::file> f = platform::file::open_for_reading(data_file_name);
  if (!f) return std::nullopt;
  return data_file(std::move(*f));
}

bool data_file::sync() {
  file_.end_run();  // the lock is not held across the wait for the disk
  bool done = true;
  if (unsynced_) done = file_.sync();
  if (name_unsynced_) done = platform::file::sync_directory_of(data_file_name) && done;
  // A failed sync is told once; trying again would only hear success for pages the system
  // has already given up on.
  unsynced_ = false;
  name_unsynced_ = false;
  return done;
}

void cannot_open_file(console& con, int status) {
  try {
    con.put(msg_cannot_open);
    con.flush();
  } catch (const output_failed&) {
  }
  std::exit(status);
}

namespace filing {
namespace {

struct waiting_record {
  std::string bytes;    // as typed: a later change in the register does not reach them
  std::int32_t number;  // to name it by, should it never reach the file
};

// The writer's state: the data file while entry runs and while records wait after it (one
// descriptor for both, as closing any descriptor of the file would drop the lock of the
// other), and the records that wait, oldest first.
struct writer_state {
  std::optional<data_file> ptr1;
  std::deque<waiting_record> waiting;
  std::vector<std::int32_t> lost;  // waiting records that then failed: named at the end
  bool in_entry = false;
};
writer_state writer;

// Files the waiting records, oldest first, for as long as the file takes them. True when
// none waits any more.
bool file_waiting(console* con, int wait_ms) {
  while (!writer.waiting.empty()) {
    const data_file::append_result r = writer.ptr1->append(writer.waiting.front().bytes, wait_ms);
    if (r == data_file::append_result::busy || r == data_file::append_result::broken) return false;
    if (r == data_file::append_result::failed) {
      writer.lost.push_back(writer.waiting.front().number);
      if (con) con->put(msg_waiting_write_failed);
    }
    writer.waiting.pop_front();
    if (writer.waiting.empty() && con) con->put(msg_waiting_filed);
  }
  return true;
}

// Keeps the file's turn short and what was appended on the disk: each time the console is
// about to wait for the clerk the waiting records are tried again, the turn is let go and
// the file synced. Input that is already there (typed ahead, piped faster than it is read, a
// file) costs no sync, so a batch costs one, not one per record.
class around_waits final : public before_wait {
 public:
  void run() override {
    if (!writer.ptr1) return;
    file_waiting(con_, 0);
    if (!writer.ptr1->sync()) con_->put(msg_sync_failed);
    if (!writer.in_entry && writer.waiting.empty()) writer.ptr1.reset();
  }
  void before_read() override {
    if (writer.ptr1) writer.ptr1->file().end_run_if_long();
  }
  void before_output() override {
    if (writer.ptr1) writer.ptr1->file().end_run();
  }
  void watch(console& con) {
    con_ = &con;
    con.set_before_wait(this);
  }

 private:
  console* con_ = nullptr;
};
around_waits hook;

void tell_waiting(console& con) {
  con.put(writer.ptr1->file().broken() ? msg_file_still_broken : msg_file_busy);
}

}  // namespace

bool open(console& con) {
  if (!writer.ptr1) {
    std::optional<data_file> opened = data_file::open_for_update();
    if (!opened) return false;
    writer.ptr1.emplace(std::move(*opened));
  }
  writer.in_entry = true;
  hook.watch(con);
  return true;
}

void file(console& con, std::string bytes, std::int32_t number) {
  if (!file_waiting(&con, 0)) {  // the records that wait go first
    writer.waiting.push_back({std::move(bytes), number});
    tell_waiting(con);
    return;
  }
  switch (writer.ptr1->append(bytes)) {
    case data_file::append_result::written: break;
    case data_file::append_result::failed: con.put(msg_write_failed); break;
    case data_file::append_result::busy:
      writer.waiting.push_back({std::move(bytes), number});
      con.put(msg_file_busy);
      break;
    case data_file::append_result::broken:
      writer.waiting.push_back({std::move(bytes), number});
      con.put(msg_file_broken);
      break;
  }
}

void close(console& con) {
  writer.in_entry = false;
  if (!writer.ptr1) return;
  if (!writer.ptr1->sync()) con.put(msg_sync_failed);
  if (writer.waiting.empty()) writer.ptr1.reset();
}

int finish() {
  if (writer.waiting.empty() && writer.lost.empty()) return 0;
  if (!writer.waiting.empty()) {
    const int caught = platform::ending_signals_caught();  // before the clerk can answer
    say_on_stderr(msg_waiting_at_end);
    const std::int64_t deadline =
        platform::milliseconds_now() + std::int64_t{end_wait_seconds} * 1000;
    for (;;) {
      const std::int64_t left = deadline - platform::milliseconds_now();
      if (left <= 0 || platform::ending_signals_caught() != caught) break;
      if (file_waiting(nullptr, static_cast<int>(left))) break;
      // A broken file is tried again every tenth of a second; a busy one waited for above.
      if (writer.ptr1->file().broken()) platform::pause_ms(100);
    }
    writer.ptr1->sync();
  }
  std::string unfiled;
  for (const std::int32_t n : writer.lost) unfiled.append(" ").append(int_text(n).view());
  for (const waiting_record& r : writer.waiting)
    unfiled.append(" ").append(int_text(r.number).view());
  if (unfiled.empty()) return 0;
  std::string told(msg_unfiled_numbers);
  told.append(unfiled).append(line_end);
  say_on_stderr(told);
  return 1;
}

}  // namespace filing
