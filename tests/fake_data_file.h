// A data file and a clock for the filing owner that the tests script, as a database's test
// file system is scripted: the file's bytes in memory, what its name leads to, another program
// holding its lock or sharing it for reading only (Windows) for a while, the time, and a fault
// at the n-th call: a call that fails as the system's may, or another program that puts a new
// file in the name's place, removes the name or renames the file away just then.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data_file.h"

class fake_data_file final : public records::data_file, public records::filing_clock {
 public:
  // What the calls are, for a fault to fit the call it falls on.
  enum class call {
    open,
    close,
    still_named,
    try_lock,
    unlock,
    write,
    size,
    last_byte,
    ends_with,
    cut,
    sync,
    sync_name
  };
  // A fault at one call: the call fails in the first or the other way it can (an open is
  // refused, or finds the file in use; a try for the lock finds it busy for ten seconds, or
  // fails; a write writes nothing, or half; a look at the name finds another file there, or
  // none; every other call fails its one way), or, just before the call, another program puts
  // a new file of the same bytes in the name's place (a save by rename), or removes the name
  // (a removal, or a rename away: either way the name leads nowhere).
  enum class fault { fails, fails_otherwise, replaced, removed };
  static constexpr fault faults[] = {fault::fails, fault::fails_otherwise, fault::replaced,
                                     fault::removed};

  explicit fake_data_file(std::string bytes = {}, bool exists = true);

  // The data file's bytes as the name leads to them now (none when it leads nowhere).
  std::optional<std::string> named_bytes() const;
  // What files lost the name while something was appended to them held, at that moment:
  // records filed into them before were filed, and went with the file.
  const std::vector<std::string>& lost() const { return lost_; }
  std::size_t calls() const { return calls_; }
  // What filing did that it must not (a write outside its turn, a sync inside one...).
  const std::string& misuse() const { return misuse_; }

  void fault_at(std::size_t n, fault f) {
    fault_call_ = n;
    fault_ = f;
  }
  // Another program holds the lock, or has the file open sharing it for reading only,
  // from now until the clock reaches the time.
  void locked_by_another_until(std::int64_t ms) { other_lock_until_ = ms; }
  void shared_by_another_until(std::int64_t ms) { other_share_until_ = ms; }
  // Another program appends these bytes (a line cut short, say) when the clock reaches the
  // time.
  void appended_by_another_at(std::int64_t ms, std::string bytes) {
    other_append_at_ = ms;
    other_append_ = std::move(bytes);
  }
  // The clerk interrupts when the clock reaches the time.
  void interrupt_at(std::int64_t ms) { interrupt_at_ = ms; }
  void advance(std::int64_t ms) { now_ += ms; }
  // Whether, at the moment, the file is open and the lock ours.
  bool open_now() const { return open_ != nullptr; }
  bool locked_now() const { return open_ && open_->ours; }

  opening open() override;
  void close() override;
  bool still_named() override;
  platform::lock_result try_lock() override;
  void unlock() override;
  std::ptrdiff_t write_at_end(std::string_view bytes) override;
  std::optional<std::int64_t> size() override;
  std::optional<char> last_byte() override;
  bool ends_with(std::string_view bytes) override;
  bool cut_to(std::int64_t size) override;
  bool sync() override;
  bool sync_name() override;

  std::int64_t now_ms() override { return now_; }
  void pause_ms(int ms) override { now_ += ms; }
  int endings() override { return interrupts(); }
  int interrupts() override { return interrupt_at_ >= 0 && now_ >= interrupt_at_ ? 1 : 0; }

 private:
  struct inode {
    std::string bytes;
    bool ours = false;  // our lock on it
  };
  // Counts the call and says whether it is the one to fail; acts for another program first.
  bool fails(call c);
  void another_program_acts();
  void must_hold(bool turn, const char* what);

  std::shared_ptr<inode> named_;  // what the name leads to; null when nothing
  std::shared_ptr<inode> open_;   // what is open here; null when nothing
  std::vector<std::string> lost_;
  std::string misuse_;
  std::size_t calls_ = 0;
  std::size_t fault_call_ = 0;
  fault fault_ = fault::fails;
  std::int64_t now_ = 0;
  std::int64_t other_lock_until_ = -1;
  std::int64_t other_share_until_ = -1;
  std::int64_t other_append_at_ = -1;
  std::string other_append_;
  std::int64_t interrupt_at_ = -1;
};
