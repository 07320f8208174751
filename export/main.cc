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
#include "new_file.h"
#include "number_text.h"
#include "platform.h"
#include "signals.h"
#include "table_writer.h"
#include "xlsx_writer.h"

namespace staff_export {

namespace {

constexpr int status_done = 0;
constexpr int status_failed = 1;  // a line not as written, FILE unreadable, output unwritable
constexpr int status_usage = 2;

struct command_line {
  bool bom = false;
  bool gbk = false;
  bool guard = true;
  bool xlsx = false;
  bool backup = true;  // -o keeps the file it replaces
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
void complain(messages::message m, std::initializer_list<messages::value> values = {}) {
  // Standard error is the last place to tell anything: when it fails, there is none other.
  [[maybe_unused]] const bool said =
      platform::write_all(2, messages::text(m, platform::text_encoding(2), values));
}

// While the export's temporary file exists, a signal that would end the program (an
// interrupt, a terminate, a hang-up) is only noted: the export stops at its next step, the
// file is removed on the way out, and main then ends the program as the signal would have.
class endings_noted {
 public:
  endings_noted() { platform::signals::defer_ending(true); }
  endings_noted(const endings_noted&) = delete;
  endings_noted& operator=(const endings_noted&) = delete;
  ~endings_noted() { platform::signals::defer_ending(false); }
};

bool interrupted() { return platform::signals::ending_caught() != 0; }

// The name of the file read, for the messages: as typed, or standard input's in the user's
// language.
std::string name_of(const std::string& file) {
  if (file != stdin_file) return file;
  return messages::text(stdin_name, platform::text_encoding(2));
}

// The help is text for people, in the encoding of standard output as a message's is: the
// plain console passes its bytes as they are.
void put_help(io::console& out) {
  for (const messages::message part : {usage_synopsis, usage_options, usage_lines, usage_status}) {
    out.put(messages::text(part, platform::text_encoding(1)));
  }
}

// Options may come before or after FILE; "--" ends them, for a file whose name starts with a
// dash. A lone "-" is standard input, after "--" too (a file of that name is "./-"). Returns the
// status to end with at once: after --help or --version, or for a command line that cannot be run.
std::optional<int> parse(const std::vector<std::string>& args, command_line& cl, io::console& out) {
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
    } else if (options && arg == "--no-backup") {
      cl.backup = false;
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
  messages::message what{};
  switch (how) {
    case line_reading::columns: return false;
    case line_reading::no_line_end: what = msg_no_line_end; break;
    case line_reading::spaces: what = msg_read_by_spaces; break;
    case line_reading::unclear: what = msg_unclear; break;
    case line_reading::blank: what = msg_blank; break;
    case line_reading::cut_short: what = msg_cut_short; break;
    case line_reading::too_long: what = msg_too_long; break;
  }
  complain(what,
           {{"file", name}, {"line", text::int_text(static_cast<std::int64_t>(number)).view()}});
  return true;
}

struct rows_put {
  bool as_written;  // every line went out as it was written
  bool failed;      // reading failed part way: the rows end there
  bool raced;       // read without its turn: a record being written may show incomplete
};

// Every line gives its row, or is named on standard error (a row whose texts held bytes that
// are no GBK too); the rows go on after it either way.
rows_put put_rows(int fd, bool in_turns, std::string_view name, table_writer& out) {
  line_reader lines(fd, in_turns);
  bool as_written = true;
  std::uint64_t number = 0;
  while (const std::optional<line_reader::line> line = lines.next()) {
    if (interrupted()) break;  // the reading ended for it: the rest is no line of the file
    const line_record got = read_line_record(*line);
    const std::uint64_t bad_before = out.bad_bytes();
    if (got.record) out.put(*got.record);
    const std::uint64_t bad = out.bad_bytes() - bad_before;
    bool named = report_line(name, ++number, got.how);
    if (bad > 0) {
      complain(msg_bad_bytes, {{"file", name},
                               {"line", text::int_text(static_cast<std::int64_t>(number)).view()},
                               {"count", text::int_text(static_cast<std::int64_t>(bad)).view()}});
      named = true;
    }
    if (named) {
      out.flush();  // the rows before it are in the CSV when the message is read
      as_written = false;
    }
  }
  return {as_written, lines.failed(), lines.raced()};
}

// A limit named in a message is held to its constant.
static_assert(text::says_number(msg_rows_left_out.english, xlsx_writer::max_rows - 1));

// 职工.xlsx → 职工（上次导出）.xlsx: the mark goes before the extension of the file's own name,
// or at the end of a name that has none. A dot is never part of a GBK character.
std::string backup_name(const std::string& output) {
  const std::size_t own = platform::own_name_start(output);
  std::size_t dot = output.rfind('.');
  if (dot == std::string::npos || dot <= own) dot = output.size();
  return output.substr(0, dot) + platform::file_name_text(backup_mark) + output.substr(dot);
}

// Only a regular file is replaced, and only a regular file (or nothing) is replaced by the
// earlier export, never the data file: the status to end with when that is not so. Sets
// backup to the name the earlier export is kept under, unless there is none or none is
// wanted.
std::optional<int> check_output(const command_line& cl, int in_fd,
                                std::optional<std::string>& backup) {
  const std::string& output = *cl.output;
  const platform::name_kind there = platform::kind_of(output.c_str());
  if (there == platform::name_kind::other) {
    complain(msg_not_regular_file, {{"file", output}});
    return status_failed;
  }
  if (!cl.backup || there == platform::name_kind::none) return std::nullopt;
  std::string kept = backup_name(output);
  if (platform::names_open_file(kept.c_str(), in_fd)) {
    complain(msg_backup_is_input, {{"file", output}, {"backup", kept}});
    return status_usage;
  }
  if (platform::kind_of(kept.c_str()) == platform::name_kind::other) {
    complain(msg_backup_not_regular_file, {{"file", output}, {"backup", kept}});
    return status_failed;
  }
  backup = std::move(kept);
  return std::nullopt;
}

// Where a workbook for standard output is made first: the system's folder for temporary
// files, which the messages name with the variable that chooses it.
const platform::temporary_place& temporary_place() {
  static const platform::temporary_place place = platform::system_temporary_place();
  return place;
}

// The export is written first beside OUTPUT, or, for a workbook on standard output, in the
// system's folder for temporary files: nothing when neither can be made, and said so.
std::optional<platform::new_file> make_temporary(const command_line& cl) {
  platform::new_file::refusal why{};
  std::optional<platform::new_file> made =
      cl.output ? platform::new_file::create_beside(cl.output->c_str(), why)
                : platform::new_file::create_in(temporary_place().folder.c_str(), why);
  if (made && cl.xlsx && made->library_name().empty()) {
    made.reset();  // no name the library can open it by
    why = platform::new_file::refusal::file;
  }
  if (made) return made;
  const bool folder = why == platform::new_file::refusal::folder;
  if (cl.output) {
    complain(folder ? msg_no_folder_beside : msg_no_file_beside, {{"file", *cl.output}});
  } else {
    complain(folder ? msg_no_temporary_folder : msg_no_temporary_file,
             {{"folder", temporary_place().folder}, {"variable", temporary_place().variable}});
  }
  return std::nullopt;
}

// A workbook for standard output, made in a temporary file first as the library writes a
// file by its name, is copied there through the descriptor it was made with.
bool copy_to_standard_output(int fd) {
  static std::array<char, 1 << 16> buffer;
  for (;;) {
    const std::ptrdiff_t n = platform::read_some(fd, buffer);
    if (n == 0) return true;
    if (n < 0 || !platform::write_all(1, {buffer.data(), static_cast<std::size_t>(n)})) {
      return false;
    }
  }
}

// What became of the export's output, told last.
enum class output_end { written, earlier_kept, unwritten, earlier_not_kept, not_replaced, lost };

output_end put_in_place(platform::new_file& temporary, const std::optional<std::string>& backup) {
  using placing = platform::new_file::placing;
  switch (temporary.put_in_place(backup ? backup->c_str() : nullptr)) {
    case placing::done: return output_end::written;
    case placing::earlier_kept: return output_end::earlier_kept;
    case placing::unwritten: return output_end::unwritten;
    case placing::earlier_not_kept: return output_end::earlier_not_kept;
    case placing::refused: return output_end::not_replaced;
  }
  return output_end::not_replaced;
}

void report_output(output_end end, const command_line& cl,
                   const std::optional<std::string>& backup) {
  const std::string_view output = cl.output ? std::string_view(*cl.output) : std::string_view();
  const std::string_view kept = backup ? std::string_view(*backup) : std::string_view();
  switch (end) {
    case output_end::written: return;
    case output_end::earlier_kept:
      complain(msg_earlier_kept, {{"file", output}, {"backup", kept}});
      return;
    case output_end::unwritten:
      if (cl.output) {
        complain(msg_write_failed, {{"file", output}});
      } else {
        complain(msg_temporary_write_failed,
                 {{"folder", temporary_place().folder}, {"variable", temporary_place().variable}});
      }
      return;
    case output_end::earlier_not_kept:
      complain(msg_earlier_not_kept, {{"file", output}, {"backup", kept}});
      return;
    case output_end::not_replaced: complain(msg_cannot_replace, {{"file", output}}); return;
    case output_end::lost: complain(msg_cannot_write); return;
  }
}

// With -o the table is written in a temporary file beside the file named, and put in its
// place once it is whole: until then the file is as it was, and it stays so when anything
// fails or an ending signal comes. Without -o it goes to standard output, CSV as it comes.
int export_file(const command_line& cl, io::console& out) {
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
  std::optional<std::string> backup;
  if (cl.output) {
    if (const std::optional<int> refused = check_output(cl, in_fd, backup)) return *refused;
  }
  const bool to_temporary = cl.output || cl.xlsx;
  std::optional<endings_noted> noted;  // first made, last gone: after the temporary file
  if (to_temporary) noted.emplace();
  std::optional<platform::new_file> temporary =
      to_temporary ? make_temporary(cl) : std::optional<platform::new_file>();
  if (to_temporary && !temporary) return status_failed;
  std::unique_ptr<io::console> file_out;
  std::unique_ptr<table_writer> writer;
  if (cl.xlsx) {
    writer = std::make_unique<xlsx_writer>(temporary->library_name(), temporary->library_folder(),
                                           sheet_name);
  } else {
    if (temporary) file_out = std::make_unique<io::console>(temporary->fd(), temporary->fd());
    writer = std::make_unique<csv_writer>(file_out ? *file_out : out, cl.gbk, cl.guard,
                                          cl.bom ? utf8_bom : std::string_view());
  }
  static_assert(csv_header.size() <= csv_row::max_line);
  rows_put put{};
  bool written = false;
  try {
    writer->put_header(csv_header);
    put = put_rows(in_fd, /*in_turns=*/!from_stdin, name, *writer);
    // An ending signal stops the export here, before the workbook is put together.
    written = !interrupted() && writer->finish();
  } catch (const io::output_failed&) {
    if (!file_out) throw;  // standard output: the program ends with that
  }
  file_out.reset();
  if (interrupted()) return status_failed;  // main ends the program by the signal
  output_end end = written ? output_end::written : output_end::unwritten;
  if (written && cl.output) {
    end = put_in_place(*temporary, backup);
  } else if (written && temporary && !copy_to_standard_output(temporary->fd())) {
    end = output_end::lost;
  }
  if (interrupted() && !cl.output) return status_failed;  // the copy was cut short
  int status = put.as_written ? status_done : status_failed;
  if (put.raced) {
    complain(msg_read_raced, {{"file", name}});
    status = status_failed;
  }
  if (put.failed) {
    complain(msg_read_failed, {{"file", name}});
    status = status_failed;
  }
  if (writer->rows_left_out() > 0) {
    complain(
        msg_rows_left_out,
        {{"count", text::int_text(static_cast<std::int64_t>(writer->rows_left_out())).view()}});
    status = status_failed;
  }
  report_output(end, cl, backup);
  if (end != output_end::written && end != output_end::earlier_kept) status = status_failed;
  return status;
}

}  // namespace

}  // namespace staff_export

// A plain console, never a terminal session: the CSV goes out as the bytes it is, to a
// terminal too, and standard input (for FILE -) is read as the terminal hands it over.
int main(int argc, char** argv) {
  platform::start_up();
  messages::start();
  io::console out(/*in_fd=*/0, /*out_fd=*/1);
  try {
    staff_export::command_line cl;
    if (const std::optional<int> status =
            staff_export::parse(platform::arguments(argc, argv), cl, out)) {
      out.flush();
      return *status;
    }
    const int status = staff_export::export_file(cl, out);
    platform::signals::end_by_deferred_signal();  // its temporary files are gone by now
    return status;
  } catch (const io::output_failed&) {
    staff_export::complain(staff_export::msg_cannot_write);
    return staff_export::status_failed;
  }
}
