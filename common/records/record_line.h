// The data file's record line: eight right-aligned columns and a line end. Widths are
// minimums: a longer value is written whole.
#pragma once

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gbk.h"
#include "number_text.h"
#include "staff_info.h"

namespace records {

// What a column holds, which decides how its value is spelled.
enum class column_kind { integer, text, wage };

struct record_column {
  std::size_t width;  // in bytes, filled with spaces on the left; a longer value is written whole
  column_kind kind;
};

// The columns in the order of the record's fields: the one table that the writer, both
// readers and the line's buffer take their widths from.
inline constexpr std::array<record_column, 8> record_columns = {{
    {16, column_kind::integer},  // staff number
    {16, column_kind::text},     // name
    {10, column_kind::text},     // sex
    {10, column_kind::integer},  // age
    {30, column_kind::text},     // education
    {15, column_kind::wage},     // wage, six decimals
    {30, column_kind::text},     // address
    {15, column_kind::integer},  // telephone number
}};

// Calls f(column, field) for the record's fields in the columns' order, as long as f returns
// true; true when it did for all eight.
template <class Record, class F>
constexpr bool for_each_column(Record& r, F&& f) {
  constexpr const auto& c = record_columns;
  return f(c[0], r.number) && f(c[1], r.name) && f(c[2], r.sex) && f(c[3], r.age) &&
         f(c[4], r.education) && f(c[5], r.wage) && f(c[6], r.address) && f(c[7], r.phone);
}

std::string record_line(const staff_info& record);

enum class align { left, right };

// A line of padded columns, put together in place from first on: the one writer of them.
// Each value is filled with spaces to at least its column's width. Every column is written
// with copies of known size: a run of spaces wider than any column's fill, and the value's
// whole field (or the longest integer) over it, the bytes copied past the value then
// overwritten by the spaces that follow. Every listed row and every filed record is put
// together here, and copies of a known size cost less than filling each column to its width
// value by value (bench/README.md has the measure). A left-aligned number is written where it
// goes, a right-aligned one beside it first, to learn its length.
class column_writer {
 public:
  explicit column_writer(char* first) : next_(first) {}

  template <std::size_t N>
  void put(std::size_t width, align a, const std::array<char, N>& field) {
    static_assert(N <= fill);
    place(width, a, field.data(), N, text::field_text(field).size());
  }
  void put(std::size_t width, align a, std::int32_t value) {
    if (a == align::left) {
      fill_after(width, std::to_chars(next_, next_ + text::int_room, value).ptr);
      return;
    }
    std::array<char, text::int_room> digits{};
    const char* end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    place(width, a, digits.data(), text::int_room, static_cast<std::size_t>(end - digits.data()));
  }
  void put(std::size_t width, align a, double wage) {
    if (a == align::left) {
      fill_after(width, text::write_fixed6(next_, wage));
      return;
    }
    const text::number_text text = text::fixed6_text(wage);
    place(width, a, text.chars.data(), text.size, text.size);
  }
  void end() { *next_++ = '\n'; }
  char* next() const { return next_; }

  // The most a line can take: the record's columns at their widths, or their values' longest
  // where that is more (a text's bytes never are, but where the screen shows it in fewer
  // columns than bytes it gets as many more of fill, up to its field's size), then the line
  // end and what the last column's copies may write past it.
  static constexpr std::size_t fill = 32;  // more than any column is wide
  static constexpr std::size_t longest_line = [] {
    std::size_t n = 1 + fill;
    for (const record_column& c : record_columns) {
      const std::size_t longest = c.kind == column_kind::integer ? text::int_room
                                  : c.kind == column_kind::wage  ? text::fixed6_room
                                                                 : 2 * c.width;
      n += std::max(c.width, longest);
    }
    return n;
  }();

 private:
  static constexpr std::array<char, fill> spaces = [] {
    std::array<char, fill> s{};
    s.fill(' ');
    return s;
  }();

  // Of the copy bytes taken from value, the first size are the value.
  void place(std::size_t width, align a, const char* value, std::size_t copy, std::size_t size) {
    char* p = next_;
    if (a == align::right) {
      std::memcpy(p, spaces.data(), fill);
      if (size < width) p += width - size;
      std::memcpy(p, value, copy);
      next_ = p + size;
    } else {
      std::memcpy(p, value, copy);
      fill_after(width, p + size);
    }
  }
  // A left-aligned value written from next_ to end, then its fill.
  void fill_after(std::size_t width, char* end) {
    std::memcpy(end, spaces.data(), fill);
    next_ = std::max(end, next_ + width);
  }

  char* next_;
};

// A line of padded columns in a buffer of its own.
class column_line {
 public:
  // write(first) writes the line from first on and returns its end.
  template <class Write>
  explicit column_line(const Write& write) {
    size_ = static_cast<std::size_t>(write(bytes_.data()) - bytes_.data());
  }
  std::string_view view() const { return {bytes_.data(), size_}; }

 private:
  std::array<char, column_writer::longest_line> bytes_;
  std::size_t size_ = 0;
};

// The listing's row of a record: the same columns, left-aligned, and a line end. Each text
// is filled to its column's width in bytes, or, where columns_of is given, in the columns it
// takes on the screen, so that the rows line up there however many bytes their characters
// have.
column_line listing_row(const staff_info& record, text::gbk::text_columns columns_of = nullptr);

// Reads a line by its columns when it is exactly what the writer gives a record: line holds
// its bytes before the line end (a carriage return there is allowed, for a file that went
// through an editor of another system). Each text is its column less the spaces that fill it
// on the left, so a text holding a space, or none at all, comes back as it was typed (only
// spaces it began with are lost with the fill); each number must stand as the writer spells
// it, and one wider than its column is taken whole, as it was written. Any other line gives
// nothing, and the caller decides.
std::optional<staff_info> read_columns(std::string_view line);

// Where a record_reader takes its bytes from, as Lua's lzio takes a reader: called with room,
// it puts what came next into it and returns the count; 0 at the end; anything less when the
// bytes cannot be had (a device error, say), which ends them as the end does. The data file's
// reads in their turns (data_file.h) are one; a test may hand over bytes in any chunks.
using byte_source = std::function<std::ptrdiff_t(std::span<char> into)>;

// Reads record lines back, from a source of bytes (streamed through a fixed buffer, so a file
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
  explicit record_reader(byte_source source);
  explicit record_reader(std::string_view bytes);
  record_reader(const record_reader&) = delete;
  record_reader& operator=(const record_reader&) = delete;

  // Reads the next record line into the record. Returns the number of fields stored (the
  // first n fields, 0 to 8; the others keep what they held), or -1 when nothing but white
  // space was left before the first field.
  int read(staff_info& record);
  // The same, every line a field at a time: read gives what this gives, taking a line in the
  // writer's exact layout by its columns.
  int read_field_by_field(staff_info& record);

  // How many bytes have been consumed; the next read starts at this offset.
  std::uint64_t offset() const {
    return consumed_before_ + static_cast<std::uint64_t>(next_ - begin_);
  }
  // True once the source failed (a device error, say): the reads ended there as at the end
  // of the bytes, and the records read so far are all there will be.
  bool failed() const { return failed_; }

 private:
  static constexpr std::size_t max_width = [] {
    std::size_t widest = 0;
    for (const record_column& c : record_columns) widest = std::max(widest, c.width);
    return widest;
  }();
  void ensure(std::size_t n) {
    if (static_cast<std::size_t>(end_ - next_) < n) read_ahead(n);
  }
  void read_ahead(std::size_t n);
  int read_fields(staff_info& record);
  bool read_exact_layout(staff_info& record);
  const char* window(std::size_t width);
  bool skip_space();
  bool read_integer(std::size_t width, std::int32_t& value);
  bool read_real(std::size_t width, double& value);
  template <std::size_t N>
  void read_text(std::size_t width, std::array<char, N>& field);
  bool read_value(std::size_t width, std::int32_t& value) { return read_integer(width, value); }
  bool read_value(std::size_t width, double& value) { return read_real(width, value); }
  template <std::size_t N>
  bool read_value(std::size_t width, std::array<char, N>& field) {
    read_text(width, field);  // skip_space has left a byte that starts it
    return true;
  }

  byte_source source_;        // empty: the bytes in memory are all there is
  std::vector<char> buffer_;  // what was last read from source_
  const char* begin_ = nullptr;
  const char* next_ = nullptr;  // the next unread byte
  const char* end_ = nullptr;
  std::uint64_t consumed_before_ = 0;  // bytes of the source before begin_
  bool failed_ = false;
};

}  // namespace records
