#include "data_file.h"
#include "number_text.h"
#include "record_line.h"
#include "staff_v3.h"
#include "texts.h"

namespace {

// One row: the eight fields left-aligned in columns of 16, 16, 10, 10, 30, 15, 30 and 15
// bytes. Widths are minimums, so a longer value pushes the rest of its row right.
void put_row(console& con, const staff_info& r) {
  con.put_left(16, int_text(r.number).view());
  con.put_left(16, field_text(r.name));
  con.put_left(10, field_text(r.sex));
  con.put_left(10, int_text(r.age).view());
  con.put_left(30, field_text(r.education));
  con.put_left(15, fixed6_text(r.wage).view());
  con.put_left(30, field_text(r.address));
  con.put_left(15, int_text(r.phone).view());
  con.put(line_end);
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
