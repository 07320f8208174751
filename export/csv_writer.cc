#include "csv_writer.h"

namespace staff_export {

csv_writer::csv_writer(io::console& out, bool gbk, bool guard, std::string_view first)
    : out_(out), row_(gbk, guard), first_(first) {}

void csv_writer::put_header(std::string_view csv_line) {
  out_.put(first_);
  out_.put(row_.line(csv_line));
}

// A console that cannot write throws output_failed from its flush.
bool csv_writer::finish() {
  out_.flush();
  return true;
}

}  // namespace staff_export
