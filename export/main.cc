// staff_export: the data file as CSV for a spreadsheet. The rows are those staff_v3's listing
// shows, read by the listing's own reader, so the two never disagree about a record.
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "console.h"
#include "csv_row.h"
#include "export_texts.h"
#include "export_version.h"
#include "number_text.h"
#include "numeral.h"
#include "platform.h"
#include "record_line.h"

namespace {

constexpr int status_done = 0;
constexpr int status_failed = 1;  // FILE unreadable, output unwritable, or texts not GBK
constexpr int status_usage = 2;

struct command_line {
  bool bom = false;
  bool gbk = false;
  std::string file = std::string(default_file);
};

void complain(std::initializer_list<std::string_view> pieces) {
  std::string line(msg_program);
  for (const std::string_view piece : pieces) line += piece;
  platform::write_all(2, line);
}

// Options may come before or after FILE; "--" ends them, for a file whose name starts with a
// dash. Returns the status to end with at once: after --help or --version, or for a command
// line that cannot be run.
std::optional<int> parse(int argc, char** argv, command_line& cl, console& out) {
  bool options = true, have_file = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (options && arg == "--") {
      options = false;
    } else if (options && arg == "--help") {
      out.put(usage);
      return status_done;
    } else if (options && arg == "--version") {
      out.put(version_line);
      return status_done;
    } else if (options && arg == "--bom") {
      cl.bom = true;
    } else if (options && arg == "--gbk") {
      cl.gbk = true;
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      complain({msg_unknown_option, arg, msg_try_help});
      return status_usage;
    } else if (have_file) {
      complain({msg_two_files});
      return status_usage;
    } else {
      cl.file = arg;
      have_file = true;
    }
  }
  if (cl.bom && cl.gbk) {
    complain({msg_bom_with_gbk});
    return status_usage;
  }
  return std::nullopt;
}

enum class stop { end_of_file, no_staff_number, age_zero };

struct rows_end {
  stop why;
  std::uint64_t offset;  // where the reading of the record that ended the rows began
};

// Every record is read into a fresh one, as the listing of a fresh staff_v3 reads each line
// into a slot that holds zeros: a line that stops short leaves the rest of its fields 0 or
// empty, and one that stops before its age has age 0, which ends the rows.
rows_end put_rows(record_reader& reader, csv_row& row, console& out) {
  for (;;) {
    const std::uint64_t start = reader.offset();
    staff_info r{};
    const int fields = reader.read(r);
    if (fields < 0) return {stop::end_of_file, start};
    if (fields == 0) return {stop::no_staff_number, start};
    if (r.age == 0) return {stop::age_zero, start};
    out.put(row.of(r));
  }
}

// The line (from 1) of the first byte at or after offset that is not white space: where the
// reader found the record. The reader keeps no count of lines, and it is wanted only once,
// so the file is read again up to there.
std::optional<std::uint64_t> line_at(const std::string& file, std::uint64_t offset) {
  const std::optional<platform::file> again = platform::file::open_for_reading(file.c_str());
  if (!again) return std::nullopt;
  std::uint64_t line = 1, at = 0;
  std::array<char, 1 << 14> block;
  for (std::ptrdiff_t n; (n = platform::read_some(again->fd(), block)) > 0;) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i, ++at) {
      if (at >= offset && !is_space(block[i])) return line;
      if (block[i] == '\n') ++line;
    }
  }
  return line;
}

void report_stop(const std::string& file, const rows_end& end) {
  if (end.why == stop::end_of_file) return;
  const std::string_view what = end.why == stop::age_zero ? msg_age_zero : msg_no_staff_number;
  if (const std::optional<std::uint64_t> line = line_at(file, end.offset)) {
    complain({file, msg_line_of, int_text(static_cast<std::int64_t>(*line)).view(), what});
  } else {
    complain({file, what});
  }
}

int export_file(const command_line& cl, console& out) {
  const std::optional<platform::file> data = platform::file::open_for_reading(cl.file.c_str());
  if (!data) {
    complain({cl.file, msg_cannot_open});
    return status_failed;
  }
  static csv_row row(cl.gbk);  // its conversion table is large: static storage
  if (cl.bom) out.put(utf8_bom);
  static_assert(csv_header.size() <= csv_row::max_line);
  out.put(row.line(csv_header));
  record_reader reader(data->fd());
  const rows_end end = put_rows(reader, row, out);
  out.flush();
  report_stop(cl.file, end);
  int status = status_done;
  if (reader.raced()) {
    complain({cl.file, msg_read_raced});
    status = status_failed;
  }
  if (reader.failed()) {
    complain({cl.file, msg_read_failed});
    status = status_failed;
  }
  if (row.bad_bytes() > 0) {
    complain({msg_bad_bytes, int_text(static_cast<std::int64_t>(row.bad_bytes())).view(), msg_end});
    status = status_failed;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  platform::start_up();
  static console out(/*in_fd=*/0, /*out_fd=*/1);
  try {
    command_line cl;
    if (const std::optional<int> status = parse(argc, argv, cl, out)) {
      out.flush();
      return *status;
    }
    return export_file(cl, out);
  } catch (const output_failed&) {
    complain({msg_cannot_write});
    return status_failed;
  }
}
