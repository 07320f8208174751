// The data file tarvik.txt in the current directory: its name, its opening for the readers
// (the listing), and what the filing of records needs of it (filing.h), which the programs
// get from the system and the tests from a scripted fake.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform.h"
#include "whole_read.h"

namespace records {

inline constexpr const char* data_file_name = "tarvik.txt";

// Opens an existing data file for reading; never creates one.
std::optional<platform::file> open_data_file_for_reading();

// The data file's bytes for a reader of its record lines (record_reader's byte_source): each
// read in a turn that appends keep out of, with the signals held for it
// (platform::read_whole), so that no record shows as far as another program has written it.
class reads_in_turns {
 public:
  explicit reads_in_turns(int fd) : fd_(fd) {}
  std::ptrdiff_t operator()(std::span<char> into) {
    return platform::read_whole(fd_, into, raced_);
  }
  // True once a read went ahead without waiting out another program's append any longer: a
  // record being written then may have been read in part.
  bool raced() const { return raced_; }

 private:
  int fd_;
  bool raced_ = false;
};

// What filing needs of the file the name leads to, as the pager of a database needs it of its
// file system: each call one try that never waits, so that every wait, every retry and every
// repair is filing's own and written once. One file at a time is open through it.
class data_file {
 public:
  enum class opening {
    found,    // opened, as it was
    created,  // there was none: made new and empty, its name not yet on the disk
    in_use,   // another program has it open letting nobody write (Windows), which passes
    refused,  // cannot be opened or made: a directory, a dangling link, no permission...
  };
  virtual ~data_file() = default;

  // Opens the file the name leads to now, closing the one open before; creates it when, and
  // only when, there is none (an existing file is never emptied).
  [[nodiscard]] virtual opening open() = 0;
  virtual void close() = 0;
  // True while the name still leads to the file open here: false once another program has
  // put another file in its place (a save by rename), or taken its name away (removed it,
  // renamed it).
  [[nodiscard]] virtual bool still_named() = 0;
  // One try for the exclusive lock that appends take turns on.
  [[nodiscard]] virtual platform::lock_result try_lock() = 0;
  virtual void unlock() = 0;
  // One write at the end, wherever the end is now: the count written, which may be short, or
  // -1 when nothing could be.
  [[nodiscard]] virtual std::ptrdiff_t write_at_end(std::string_view bytes) = 0;
  // The size; nothing when the system cannot say, or the file has none (a device).
  [[nodiscard]] virtual std::optional<std::int64_t> size() = 0;
  // The last byte; nothing when the file is empty, has no size, or cannot be read there.
  [[nodiscard]] virtual std::optional<char> last_byte() = 0;
  // True when the file ends in these bytes; false also when that cannot be read.
  [[nodiscard]] virtual bool ends_with(std::string_view bytes) = 0;
  [[nodiscard]] virtual bool cut_to(std::int64_t size) = 0;
  // Puts what was written on the disk; and the name of a file open() created.
  [[nodiscard]] virtual bool sync() = 0;
  [[nodiscard]] virtual bool sync_name() = 0;
};

// The time filing's waits are measured in, and what cuts them short.
class filing_clock {
 public:
  virtual ~filing_clock() = default;
  virtual std::int64_t now_ms() = 0;
  // A pause during which the signals a hold keeps back are let through.
  virtual void pause_ms(int ms) = 0;
  // How many ending signals were noted so far (signals::ending_caught), and how many of them
  // were interrupts the clerk typed (signals::interrupts_caught).
  virtual int endings() = 0;
  virtual int interrupts() = 0;
};

// The data file as the system has it (platform::file).
class system_data_file final : public data_file {
 public:
  explicit system_data_file(const char* name = data_file_name) : name_(name) {}

  opening open() override;
  void close() override { file_.reset(); }
  bool still_named() override;
  platform::lock_result try_lock() override;
  void unlock() override { file_->unlock(); }
  std::ptrdiff_t write_at_end(std::string_view bytes) override;
  std::optional<std::int64_t> size() override { return file_->size(); }
  std::optional<char> last_byte() override;
  bool ends_with(std::string_view bytes) override;
  bool cut_to(std::int64_t size) override { return file_->cut_to(size); }
  bool sync() override { return file_->sync(); }
  bool sync_name() override { return platform::file::sync_directory_of(name_); }

 private:
  const char* name_;
  std::optional<platform::file> file_;
};

// The system's clock and signals.
filing_clock& system_clock();

}  // namespace records
