// staff_export: the data file as CSV for a spreadsheet, one row for each record line, read by
// its columns as staff_v3 wrote it; a line it cannot take as written is named on standard
// error, and the status says so.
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
#include "line_reader.h"
#include "line_record.h"
#include "messages.h"
#include "number_text.h"
#include "platform.h"

namespace {

constexpr int status_done = 0;
constexpr int status_failed = 1;  // a line not as written, FILE unreadable, output unwritable
constexpr int status_usage = 2;

struct command_line {
  bool bom = false;
  bool gbk = false;
  bool guard = true;
  std::string file = std::string(default_file);
};

// The messages speak the terminal's encoding at a terminal, the locale's elsewhere.
void complain(message m, std::initializer_list<messages::value> values = {}) {
  platform::write_all(2, messages::text(m, platform::text_encoding(2), values));
}

// The name of the file read, for the messages: as typed, or standard input's in the user's
// language.
std::string name_of(const std::string& file) {
  if (file != stdin_file) return file;
  return messages::text(stdin_name, platform::text_encoding(2));
}

// The help goes through the console, which converts GBK at a UTF-8 terminal as it does the
// dialogue, and elsewhere passes the bytes as they are: there they are the stream's own.
void put_help(console& out) {
  const platform::encoding in = platform::stream_encoding(1) == platform::encoding::utf8
                                    ? platform::encoding::gbk
                                    : platform::text_encoding(1);
  for (const message part : {usage_synopsis, usage_options, usage_lines, usage_status}) {
    out.put(messages::text(part, in));
  }
}

// Options may come before or after FILE; "--" ends them, for a file whose name starts with a
// dash. A lone "-" is standard input, after "--" too (a file of that name is "./-"). Returns the
// status to end with at once: after --help or --version, or for a command line that cannot be run.
std::optional<int> parse(int argc, char** argv, command_line& cl, console& out) {
  bool options = true, have_file = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (options && arg == "--") {
      options = false;
    } else if (options && arg == "--help") {
      put_help(out);
      return status_done;
    } else if (options && arg == "--version") {
      out.put(version_line);
      return status_done;
    } else if (options && arg == "--bom") {
      cl.bom = true;
    } else if (options && arg == "--gbk") {
      cl.gbk = true;
    } else if (options && arg == "--no-formula-guard") {
      cl.guard = false;
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      complain(msg_unknown_option, {{"option", arg}});
      return status_usage;
    } else if (have_file) {
      complain(msg_two_files);
      return status_usage;
    } else {
      cl.file = arg;
      have_file = true;
    }
  }
  if (cl.bom && cl.gbk) {
    complain(msg_bom_with_gbk);
    return status_usage;
  }
  return std::nullopt;
}

// The one line of standard error for a line that did not go out as it was written; false
// for one that did.
bool report_line(std::string_view name, std::uint64_t number, line_reading how) {
  message what{};
  switch (how) {
    case line_reading::columns: return false;
    case line_reading::no_line_end: what = msg_no_line_end; break;
    case line_reading::spaces: what = msg_read_by_spaces; break;
    case line_reading::unclear: what = msg_unclear; break;
    case line_reading::blank: what = msg_blank; break;
    case line_reading::cut_short: what = msg_cut_short; break;
    case line_reading::too_long: what = msg_too_long; break;
  }
  complain(what, {{"file", name}, {"line", int_text(static_cast<std::int64_t>(number)).view()}});
  return true;
}

struct rows_put {
  bool as_written;  // every line went out as it was written
  bool failed;      // reading failed part way: the rows end there
  bool raced;       // read without its turn: a record being written may show incomplete
};

// Every line gives its row, or is named on standard error; the rows go on after it either
// way.
rows_put put_rows(int fd, std::string_view name, csv_row& row, console& out) {
  line_reader lines(fd);
  bool as_written = true;
  std::uint64_t number = 0;
  while (const std::optional<line_reader::line> line = lines.next()) {
    const line_record got = read_line_record(*line);
    if (got.record) out.put(row.of(*got.record));
    if (report_line(name, ++number, got.how)) {
      out.flush();  // the rows before it are in the CSV when the message is read
      as_written = false;
    }
  }
  return {as_written, lines.failed(), lines.raced()};
}

int export_file(const command_line& cl, console& out) {
  const bool from_stdin = cl.file == stdin_file;
  const std::string name = name_of(cl.file);
  const std::optional<platform::file> data =
      from_stdin ? std::nullopt : platform::file::open_for_reading(cl.file.c_str());
  if (!from_stdin && !data) {
    complain(msg_cannot_open, {{"file", name}});
    return status_failed;
  }
  static csv_row row(cl.gbk, cl.guard);  // its conversion table is large: static storage
  if (cl.bom) out.put(utf8_bom);
  static_assert(csv_header.size() <= csv_row::max_line);
  out.put(row.line(csv_header));
  const rows_put put = put_rows(from_stdin ? 0 : data->fd(), name, row, out);
  out.flush();
  int status = put.as_written ? status_done : status_failed;
  if (put.raced) {
    complain(msg_read_raced, {{"file", name}});
    status = status_failed;
  }
  if (put.failed) {
    complain(msg_read_failed, {{"file", name}});
    status = status_failed;
  }
  if (row.bad_bytes() > 0) {
    complain(msg_bad_bytes,
             {{"count", int_text(static_cast<std::int64_t>(row.bad_bytes())).view()}});
    status = status_failed;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  platform::start_up();
  messages::start();
  static console out(/*in_fd=*/0, /*out_fd=*/1);
  try {
    command_line cl;
    if (const std::optional<int> status = parse(argc, argv, cl, out)) {
      out.flush();
      return *status;
    }
    return export_file(cl, out);
  } catch (const output_failed&) {
    complain(msg_cannot_write);
    return status_failed;
  }
}
