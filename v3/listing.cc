#include <functional>

#include "data_file.h"
#include "filing_dialogue.h"
#include "record_line.h"
#include "search_index.h"
#include "staff_v3.h"
#include "v3_texts.h"

namespace staff_v3 {

// Line k of the file is read into slot k, so that afterwards the register's held slots show
// the file's first records; count stays as it was. Lines beyond the register's last slot
// still get their rows, read through a record of their own, so the table is never cut short.
// A record whose age is 0 ends the listing unprinted (it is stored all the same). Each read
// of the file waits for the appends of other clerks in progress; one kept past the wait is
// not waited for, and the clerk is told after the table.
void staff_show(io::console& con, records::staff_register& reg) {
  const std::optional<platform::file> ptr1 = records::open_data_file_for_reading();
  if (!ptr1) records::cannot_open_file(con);
  records::reads_in_turns reads(ptr1->fd());
  records::record_reader reader(std::ref(reads));
  con.put(listing_header);
  // At a UTF-8 terminal a character of two bytes may take one column: the rows line up by
  // what the clerk sees there, and keep their bytes everywhere else.
  const text::gbk::text_columns columns_of = con.screen_columns();
  records::slots_overwritten slots(reg);  // the index follows the records read into held slots
  const auto read_into = [&](records::staff_info& slot) { return reader.read(slot); };
  records::staff_info beyond{};
  for (std::size_t a = 0;; ++a) {
    if (a >= reg.staffs.size()) beyond = records::staff_info{};  // a fresh slot holds zeros
    const bool in_register = a < reg.staffs.size();
    records::staff_info& slot = in_register ? reg.staffs[a] : beyond;
    if ((in_register ? slots.overwrite(a, read_into) : read_into(slot)) <= 0 || slot.age == 0) {
      break;
    }
    con.put(records::listing_row(slot, columns_of).view());
  }
  if (reads.raced()) con.put(msg_listing_raced);
}  // the data file is closed here

}  // namespace staff_v3
