// The data file's record line: eight right-aligned columns of 16, 16, 10, 10, 30, 15, 30 and
// 15 bytes and a line end. Widths are minimums: a longer value is written whole.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "staff_info.h"

std::string record_line(const staff_info& record);

// The listing's row of a record: the same columns, left-aligned, and a line end. It replaces
// what row held, so that one buffer serves every row of a listing.
void listing_row(const staff_info& record, std::string& row);

// Reads record lines back, from a file descriptor (streamed through a fixed buffer, so a file
// of any size costs the same memory) or from bytes in memory.
//
// Each of the eight fields is read as the line's columns were written: white space (space,
// tab, line end, carriage return, vertical tab, form feed) is skipped, then at most the
// column's width is taken. A field is stored as soon as it converts; the first byte that
// cannot start or continue a value ends the read and stays unread for the next one. So a line
// written from a record with an empty text, or a text with a space, reads back shifted, and
// the reader never guesses where a column "should" have been.
class record_reader {
 public:
  explicit record_reader(int fd);
  explicit record_reader(std::string_view bytes);
  record_reader(const record_reader&) = delete;
  record_reader& operator=(const record_reader&) = delete;

  // Reads the next record line into the record. Returns the number of fields stored (the
  // first n fields, 0 to 8; the others keep what they held), or -1 when nothing but white
  // space was left before the first field.
  int read(staff_info& record);

  // How many bytes have been consumed; the next read starts at this offset.
  std::uint64_t offset() const {
    return consumed_before_ + static_cast<std::uint64_t>(next_ - begin_);
  }

 private:
  static constexpr std::size_t max_width = 30;  // the widest column
  void ensure(std::size_t n) {
    if (static_cast<std::size_t>(end_ - next_) < n) read_ahead(n);
  }
  void read_ahead(std::size_t n);
  const char* window(std::size_t width);
  bool skip_space();
  bool read_integer(std::size_t width, std::int32_t& value);
  bool read_real(std::size_t width, double& value);
  template <std::size_t N>
  void read_text(std::size_t width, std::array<char, N>& field);

  int fd_ = -1;               // -1: the bytes in memory are all there is
  std::vector<char> buffer_;  // what was last read from fd_
  const char* begin_ = nullptr;
  const char* next_ = nullptr;  // the next unread byte
  const char* end_ = nullptr;
  std::uint64_t consumed_before_ = 0;  // bytes of the file before begin_
};
