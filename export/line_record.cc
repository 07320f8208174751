#include "line_record.h"

#include <string_view>

#include "record_line.h"

namespace staff_export {

namespace {

// The listing's rule, kept to the one line: eight fields and nothing after them but white
// space. Fewer, or more, mean a text held a space or was empty, and where one field ends
// and the next begins is then anyone's guess: no record rather than a shifted one.
line_record read_by_spaces(std::string_view bytes) {
  records::record_reader reader(bytes);
  records::staff_info r{};
  const int fields = reader.read(r);
  if (fields < 0) return {line_reading::blank, std::nullopt};
  if (fields < 8 || reader.offset() != bytes.size()) return {line_reading::unclear, std::nullopt};
  return {line_reading::spaces, r};
}

}  // namespace

// A line that the file ends in is whole only when its columns are: read any other way, the
// last field could be a value cut in the middle and taken for a shorter one.
line_record read_line_record(const line_reader::line& line) {
  if (line.too_long) return {line_reading::too_long, std::nullopt};
  if (const std::optional<records::staff_info> r = records::read_columns(line.bytes)) {
    return {line.ended ? line_reading::columns : line_reading::no_line_end, r};
  }
  if (line.ended) return read_by_spaces(line.bytes);
  const line_record spaces = read_by_spaces(line.bytes);
  if (spaces.how == line_reading::blank) return spaces;
  return {line_reading::cut_short, std::nullopt};
}

}  // namespace staff_export
