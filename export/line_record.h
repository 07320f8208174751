// What one line of the data file gives the export: a record, and how it was read.
#pragma once

#include <optional>

#include "line_reader.h"
#include "staff_info.h"

namespace staff_export {

enum class line_reading {
  columns,      // a record line as staff_v3 writes one, read column by column
  no_line_end,  // the same, but the file ends where its line end should be
  spaces,       // another line, read by the spaces between its fields as the listing does
  unclear,      // another line whose eight fields cannot be told apart: no record
  blank,        // nothing but white space: no record
  cut_short,    // the last line, ended by the end of the file inside a record: no record
  too_long,     // longer than any record line: no record
};

struct line_record {
  line_reading how;
  std::optional<records::staff_info> record;  // there for columns, no_line_end and spaces
};

line_record read_line_record(const line_reader::line& line);

}  // namespace staff_export
