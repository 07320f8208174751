/*
 * Carries out filing's file operations on one platform::file, and its clock on the platform's time
 * and signals. open() fills file_ and close() empties it; the other calls on the open file
 * dereference file_ unchecked, so they need an open() that gave found or created and no close()
 * since. Each look at the file's end asks the size first and reads back from it.
 */
#include "data_file.h"

#include <string>

#include "signals.h"

namespace records {

std::optional<platform::file> open_data_file_for_reading() {
  return platform::file::open_for_reading(data_file_name);
}

data_file::opening system_data_file::open() {
  file_.reset();
  // A failure that leaves this unset counts as refused, not in_use.
  platform::file::refusal why = platform::file::refusal::cannot;
  std::optional<platform::file> opened = platform::file::open_for_update(name_, &why);
  if (!opened) return why == platform::file::refusal::in_use ? opening::in_use : opening::refused;
  file_.emplace(std::move(*opened));
  return file_->created() ? opening::created : opening::found;
}

bool system_data_file::still_named() { return platform::names_open_file(name_, file_->fd()); }

platform::lock_result system_data_file::try_lock() {
  return file_->try_lock(platform::lock_kind::exclusive);
}

std::ptrdiff_t system_data_file::write_at_end(std::string_view bytes) {
  return file_->write_at_end(bytes);
}

// What cannot be read is taken to end a line: nothing is put before the record.
std::optional<char> system_data_file::last_byte() {
  const std::optional<std::int64_t> end = file_->size();
  // An empty file returns here, before *end - 1 could become -1.
  if (!end || *end == 0) return std::nullopt;
  char last = '\n';
  if (file_->read_at(*end - 1, {&last, 1}) != 1) return std::nullopt;
  return last;
}

bool system_data_file::ends_with(std::string_view bytes) {
  const std::optional<std::int64_t> end = file_->size();
  const auto n = static_cast<std::int64_t>(bytes.size());
  // With 100 bytes in the file and 30 to compare, the read starts at 70; a longer text than the
  // file would start below 0.
  if (!end || *end < n) return false;
  std::string tail(bytes.size(), '\0');
  return file_->read_at(*end - n, tail) == n && tail == bytes;
}

namespace {

class system_filing_clock final : public filing_clock {
 public:
  std::int64_t now_ms() override { return platform::milliseconds_now(); }
  void pause_ms(int ms) override { platform::signals::pause_ms(ms); }
  int endings() override { return platform::signals::ending_caught(); }
  int interrupts() override { return platform::signals::interrupts_caught(); }
};

}  // namespace

filing_clock& system_clock() {
  static system_filing_clock clock;
  return clock;
}

}  // namespace records
