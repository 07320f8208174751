// The rows as CSV (csv_row.h), put on a console: standard output, or the file being written.
#pragma once

#include <cstdint>
#include <string_view>

#include "console.h"
#include "csv_row.h"
#include "table_writer.h"

namespace staff_export {

class csv_writer final : public table_writer {
 public:
  // The bytes of first (a byte order mark, or none) come before the header row.
  csv_writer(io::console& out, bool gbk, bool guard, std::string_view first);

  void put_header(std::string_view csv_line) override;
  void put(const records::staff_info& r) override { out_.put(row_.of(r)); }
  void flush() override { out_.flush(); }
  bool finish() override;
  std::uint64_t bad_bytes() const override { return row_.bad_bytes(); }

 private:
  io::console& out_;
  csv_row row_;
  std::string_view first_;
};

}  // namespace staff_export
