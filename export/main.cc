// staff_export: the data file as CSV or as a workbook for a spreadsheet, one row for each
// record line, read by its columns as staff_v3 wrote it; a line it cannot take as written is
// named on standard error, and the status says so.
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console.h"
#include "csv_writer.h"
#include "export_texts.h"
#include "export_version.h"
#include "line_reader.h"
#include "line_record.h"
#include "messages.h"
#include "number_text.h"
#include "platform.h"
#include "table_writer.h"
#include "xlsx_writer.h"

namespace {

constexpr int status_done = 0;
constexpr int status_failed = 1;  // a line not as written, FILE unreadable, output unwritable
constexpr int status_usage = 2;

struct command_line {
  bool bom = false;
  bool gbk = false;
  bool guard = true;
  bool xlsx = false;
  std::string file = std::string(default_file);
  std::optional<std::string> output;  // -o: the file to write instead of standard output
};

// A name ending in .xlsx, in any case, asks for a workbook.
bool names_workbook(std::string_view name) {
  constexpr std::string_view suffix = ".xlsx";
  if (name.size() < suffix.size()) return false;
  name.remove_prefix(name.size() - suffix.size());
  for (std::size_t k = 0; k < suffix.size(); ++k) {
    const char c =
        name[k] >= 'A' && name[k] <= 'Z' ? static_cast<char>(name[k] - 'A' + 'a') : name[k];
    if (c != suffix[k]) return false;
  }
  return true;
}

// The messages speak the terminal's encoding at a terminal, the locale's elsewhere.
void complain(message m, std::initializer_list<messages::value> values = {}) {
  // Standard error is the last place to tell anything: when it fails, there is none other.
  [[maybe_unused]] const bool said =
      platform::write_all(2, messages::text(m, platform::text_encoding(2), values));
}

// The name of the file read, for the messages: as typed, or standard input's in the user's
// language.
std::string name_of(const std::string& file) {
  if (file != stdin_file) return file;
  return messages::text(stdin_name, platform::text_encoding(2));
}

// The help is text for people, in the encoding of standard output as a message's is: the
// plain console passes its bytes as they are.
void put_help(console& out) {
  for (const message part : {usage_synopsis, usage_options, usage_lines, usage_status}) {
    out.put(messages::text(part, platform::text_encoding(1)));
  }
}

// Options may come before or after FILE; "--" ends them, for a file whose name starts with a
// dash. A lone "-" is standard input, after "--" too (a file of that name is "./-"). Returns the
// status to end with at once: after --help or --version, or for a command line that cannot be run.
std::optional<int> parse(const std::vector<std::string>& args, command_line& cl, console& out) {
  bool options = true, have_file = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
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
    } else if (options && arg == "--xlsx") {
      cl.xlsx = true;
    } else if (options && (arg == "-o" || arg == "--output")) {
      if (i + 1 == args.size()) {
        complain(msg_needs_output, {{"option", arg}});
        return status_usage;
      }
      cl.output = args[++i];
    } else if (options && arg.starts_with("--output=")) {
      cl.output = arg.substr(std::string_view("--output=").size());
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
  if (cl.output && cl.output->empty()) {
    complain(msg_empty_output);
    return status_usage;
  }
  if (cl.output && names_workbook(*cl.output)) cl.xlsx = true;
  if (cl.xlsx && (cl.bom || cl.gbk)) {
    complain(msg_csv_options_with_xlsx);
    return status_usage;
  }
  if (cl.bom && cl.gbk) {
    complain(msg_bom_with_gbk);
    return status_usage;
  }
  if (cl.xlsx && !cl.output && platform::is_terminal(1)) {
    complain(msg_xlsx_to_terminal);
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
rows_put put_rows(int fd, bool in_turns, std::string_view name, table_writer& out) {
  line_reader lines(fd, in_turns);
  bool as_written = true;
  std::uint64_t number = 0;
  while (const std::optional<line_reader::line> line = lines.next()) {
    const line_record got = read_line_record(*line);
    if (got.record) out.put(*got.record);
    if (report_line(name, ++number, got.how)) {
      out.flush();  // the rows before it are in the CSV when the message is read
      as_written = false;
    }
  }
  return {as_written, lines.failed(), lines.raced()};
}

// A limit named in a message is held to its constant.
static_assert(says_number(msg_rows_left_out.english, xlsx_writer::max_rows - 1));

// A workbook for standard output is written to a temporary file first, as the library writes
// a file by its name, and then copied.
bool copy_to_standard_output(const std::string& name) {
  const std::optional<platform::file> written = platform::file::open_for_reading(name.c_str());
  if (!written) return false;
  static std::array<char, 1 << 16> buffer;
  for (;;) {
    const std::ptrdiff_t n = platform::read_some(written->fd(), buffer);
    if (n == 0) return true;
    if (n < 0 || !platform::write_all(1, {buffer.data(), static_cast<std::size_t>(n)})) {
      return false;
    }
  }
}

// With -o the table is written under a temporary name beside the file named, and put in its
// place once it is whole: until then the file is as it was, and it stays so when anything
// fails. Without -o it goes to standard output, CSV as it comes.
int export_file(const command_line& cl, console& out) {
  const bool from_stdin = cl.file == stdin_file;
  const std::string name = name_of(cl.file);
  const std::optional<platform::file> data =
      from_stdin ? std::nullopt : platform::file::open_for_reading(cl.file.c_str());
  // A device named as FILE (a link to /dev/zero, say) could be read for ever.
  if (!from_stdin && (!data || !data->regular())) {
    complain(msg_cannot_open, {{"file", name}});
    return status_failed;
  }
  const int in_fd = from_stdin ? 0 : data->fd();
  if (cl.output && platform::names_open_file(cl.output->c_str(), in_fd)) {
    complain(msg_output_is_input, {{"file", *cl.output}});
    return status_usage;
  }
  const auto cannot_write = [&cl] {
    if (cl.output) {
      complain(msg_cannot_replace, {{"file", *cl.output}});
    } else {
      complain(msg_cannot_write);
    }
  };
  const bool to_temporary = cl.output || cl.xlsx;
  std::optional<platform::new_file> temporary =
      to_temporary ? platform::new_file::create_beside(cl.output ? cl.output->c_str() : nullptr)
                   : std::nullopt;
  if (to_temporary && !temporary) {
    cannot_write();
    return status_failed;
  }
  std::unique_ptr<console> file_out;
  std::unique_ptr<table_writer> writer;
  if (cl.xlsx) {
    temporary->close();  // the library opens it by its name
    writer = std::make_unique<xlsx_writer>(temporary->library_name(), sheet_name);
  } else {
    if (temporary) file_out = std::make_unique<console>(temporary->fd(), temporary->fd());
    writer = std::make_unique<csv_writer>(file_out ? *file_out : out, cl.gbk, cl.guard,
                                          cl.bom ? utf8_bom : std::string_view());
  }
  static_assert(csv_header.size() <= csv_row::max_line);
  rows_put put{};
  bool written = false;
  try {
    writer->put_header(csv_header);
    put = put_rows(in_fd, /*in_turns=*/!from_stdin, name, *writer);
    written = writer->finish();
  } catch (const output_failed&) {
    if (!file_out) throw;  // standard output: the program ends with that
  }
  file_out.reset();
  if (written && cl.output) {
    written = temporary->put_in_place(cl.output->c_str());
  } else if (written && temporary) {
    written = copy_to_standard_output(temporary->name());
  }
  int status = put.as_written ? status_done : status_failed;
  if (put.raced) {
    complain(msg_read_raced, {{"file", name}});
    status = status_failed;
  }
  if (put.failed) {
    complain(msg_read_failed, {{"file", name}});
    status = status_failed;
  }
  if (writer->bad_bytes() > 0) {
    complain(msg_bad_bytes,
             {{"count", int_text(static_cast<std::int64_t>(writer->bad_bytes())).view()}});
    status = status_failed;
  }
  if (writer->rows_left_out() > 0) {
    complain(msg_rows_left_out,
             {{"count", int_text(static_cast<std::int64_t>(writer->rows_left_out())).view()}});
    status = status_failed;
  }
  if (!written) {
    cannot_write();
    status = status_failed;
  }
  return status;
}

}  // namespace

// A plain console, never a terminal session: the CSV goes out as the bytes it is, to a
// terminal too, and standard input (for FILE -) is read as the terminal hands it over.
int main(int argc, char** argv) {
  platform::start_up();
  messages::start();
  console out(/*in_fd=*/0, /*out_fd=*/1);
  try {
    command_line cl;
    if (const std::optional<int> status = parse(platform::arguments(argc, argv), cl, out)) {
      out.flush();
      return *status;
    }
    return export_file(cl, out);
  } catch (const output_failed&) {
    complain(msg_cannot_write);
    return status_failed;
  }
}
