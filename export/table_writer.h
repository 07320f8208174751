// What the export writes its rows to: a header row, then one row for each record, in one of
// the forms a spreadsheet takes. Each writer puts the texts in its own form, and counts the
// bytes of them that were not GBK.
#pragma once

#include <cstdint>
#include <string_view>

#include "staff_info.h"

namespace staff_export {

class table_writer {
 public:
  virtual ~table_writer() = default;
  // The header row as a CSV line of GBK names: separated by commas, ended by CR LF.
  virtual void put_header(std::string_view csv_line) = 0;
  virtual void put(const records::staff_info& r) = 0;
  // Before a message on standard error: the rows put so far are out, where they go out
  // as they come.
  virtual void flush() = 0;
  // After the last row. False when the table could not be written whole.
  virtual bool finish() = 0;
  // How many bytes of the texts were not GBK, each written as U+FFFD.
  virtual std::uint64_t bad_bytes() const = 0;
  // Records that found no row: more than the table can hold.
  virtual std::uint64_t rows_left_out() const { return 0; }
};

}  // namespace staff_export
