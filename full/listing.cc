#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string_view>

#include "data_file.h"
#include "number_text.h"
#include "record_line.h"
#include "staff_v3.h"
#include "v3_texts.h"

namespace {

// A row is put together here and handed to the console whole. Each value is written
// straight into place and followed by a run of spaces wider than any column's fill; the
// next value then overwrites what it does not need. So a field costs one conversion or one
// fixed-size copy, whatever its length.
class row {
 public:
  void left(std::size_t width, std::int32_t value) {
    end_field(width, std::to_chars(next_, next_ + int_room, value).ptr);
  }
  void left_fixed6(std::size_t width, double value) {
    const number_text t = fixed6_text(value);
    std::memcpy(next_, t.chars.data(), t.size);
    end_field(width, next_ + t.size);
  }
  template <std::size_t N>
  void left(std::size_t width, const std::array<char, N>& field) {
    std::memcpy(next_, field.data(), N);  // the whole field: a copy of known size
    end_field(width, next_ + field_text(field).size());
  }
  std::string_view end() {
    std::memcpy(next_, line_end.data(), line_end.size());
    next_ += line_end.size();
    return {bytes_.data(), static_cast<std::size_t>(next_ - bytes_.data())};
  }

 private:
  static constexpr std::size_t int_room = 11;  // "-2147483648"
  static constexpr std::size_t wage_room = sizeof(number_text::chars);
  static constexpr std::size_t fill = 32;  // more than any column is wide

  void end_field(std::size_t width, char* value_end) {
    std::memcpy(value_end, spaces.data(), fill);
    next_ = std::max(value_end, next_ + width);
  }

  static constexpr std::array<char, fill> spaces = [] {
    std::array<char, fill> s{};
    s.fill(' ');
    return s;
  }();
  // The widest row: every column at its width, but the age and the wage at their longest,
  // then the fill written after the last value.
  static constexpr std::size_t widest = 16 + 16 + 10 + int_room + 30 + wage_room + 30 + 15;
  std::array<char, widest + fill> bytes_;
  char* next_ = bytes_.data();
};

// The eight fields left-aligned in columns of 16, 16, 10, 10, 30, 15, 30 and 15 bytes.
// Widths are minimums, so a longer value pushes the rest of its row right.
void put_row(console& con, const staff_info& r) {
  row line;
  line.left(16, r.number);
  line.left(16, r.name);
  line.left(10, r.sex);
  line.left(10, r.age);
  line.left(30, r.education);
  line.left_fixed6(15, r.wage);
  line.left(30, r.address);
  line.left(15, r.phone);
  con.put(line.end());
}

}  // namespace

// Line k of the file is read into slot k, so that afterwards the register's held slots show
// the file's first records; count stays as it was. Lines beyond the register's last slot
// still get their rows, read through a record of their own, so the table is never cut short.
// A record whose age is 0 ends the listing unprinted (it is stored all the same).
void staff_show(console& con, staff_register& reg) {
  const std::optional<data_file> ptr1 = data_file::open_for_reading();
  if (!ptr1) cannot_open_file(con, 1);
  record_reader reader(ptr1->fd());
  con.put(listing_header);
  staff_info beyond{};
  for (std::size_t a = 0;; ++a) {
    if (a >= reg.staffs.size()) beyond = staff_info{};  // a fresh slot holds zeros
    staff_info& slot = a < reg.staffs.size() ? reg.staffs[a] : beyond;
    if (reader.read(slot) <= 0 || slot.age == 0) break;
    put_row(con, slot);
  }
}  // the data file is closed here
