// Texts of staff_export. The header row is GBK like the register's own texts, and goes
// through the same conversion as the fields when the export writes UTF-8. The messages are
// for the scripts and people at a shell who run a command-line tool: English, one line each.
#pragma once

#include <string_view>

static_assert(sizeof("主") == 3, "the header row must be compiled to GBK (-fexec-charset=GBK)");

inline constexpr std::string_view csv_header = "职工号,姓名,性别,年龄,学历,工资,地址,号码\r\n";
inline constexpr std::string_view utf8_bom = "\xEF\xBB\xBF";

inline constexpr std::string_view default_file = "tarvik.txt";

inline constexpr std::string_view stdin_file = "-";
inline constexpr std::string_view stdin_name = "(standard input)";

inline constexpr std::string_view usage =
    "Usage: staff_export [--bom] [--gbk] [--no-formula-guard] [FILE]\n"
    "Write the records of FILE (default ./tarvik.txt, the data file of staff_v3;\n"
    "- for standard input) to standard output as CSV: a header row, then one row\n"
    "per record line, each text as it was typed, the wage with six decimals.\n"
    "\n"
    "  --bom               start with a UTF-8 byte order mark (for Excel)\n"
    "  --gbk               keep the texts in GBK, as the data file holds them\n"
    "                      (default: UTF-8)\n"
    "  --no-formula-guard  write texts that begin with = + - @, a tab or a\n"
    "                      carriage return as they are (default: an apostrophe\n"
    "                      first, so that a spreadsheet shows them as text and\n"
    "                      never runs them as formulas)\n"
    "  --help              show this help and exit\n"
    "  --version           show the version and exit\n"
    "\n"
    "A line that is not a record line as staff_v3 writes it is named on standard\n"
    "error (FILE:LINE: what it is), and the rows go on after it:\n"
    "  read by the spaces between its fields   another layout whose fields are read\n"
    "                                          as staff_v3's listing reads them:\n"
    "                                          check its row\n"
    "  its fields cannot be told apart         no row\n"
    "  empty line                              no row\n"
    "  the last record is cut short            the file ends inside it: no row\n"
    "  the last line has no line end           its record is whole: row written\n"
    "  longer than any record line             no row\n"
    "\n"
    "Exit status: 0 when every line went out as it was written; 1 when a line was\n"
    "named as above, a text was not valid GBK (written as U+FFFD), FILE cannot be\n"
    "read or reading it failed, a clerk's program kept FILE locked past the wait\n"
    "(a record being written may show incomplete), or standard output cannot be\n"
    "written; 2 for a command line it does not understand.\n";

// A message is its pieces in a row: the program, what it is about, then the text.
inline constexpr std::string_view msg_program = "staff_export: ";
inline constexpr std::string_view msg_line_of = ":";  // file:line, as compilers write it
inline constexpr std::string_view msg_end = "\n";
inline constexpr std::string_view msg_unknown_option = "unknown option ";
inline constexpr std::string_view msg_try_help = "; try staff_export --help\n";
inline constexpr std::string_view msg_two_files = "one FILE at most; try staff_export --help\n";
inline constexpr std::string_view msg_bom_with_gbk =
    "--bom marks UTF-8 and cannot go with --gbk; try staff_export --help\n";
inline constexpr std::string_view msg_cannot_open =
    ": cannot open (missing, unreadable or not a regular file)\n";
inline constexpr std::string_view msg_read_failed =
    ": reading failed; the rows end where it stopped\n";
inline constexpr std::string_view msg_read_by_spaces =
    ": not a record line as staff_v3 writes them; read by the spaces between its fields: check "
    "its row\n";
inline constexpr std::string_view msg_unclear =
    ": not a record line as staff_v3 writes them, and its fields cannot be told apart: no row\n";
inline constexpr std::string_view msg_blank = ": empty line: no row\n";
inline constexpr std::string_view msg_cut_short =
    ": the last record is cut short (the file ends inside it): no row\n";
inline constexpr std::string_view msg_no_line_end =
    ": the last line has no line end, but its record is whole: row written\n";
inline constexpr std::string_view msg_too_long = ": longer than any record line: no row\n";
inline constexpr std::string_view msg_read_raced =
    ": another program kept the file locked; a record being written may show incomplete\n";
inline constexpr std::string_view msg_bad_bytes = "bytes not valid GBK, each written as U+FFFD: ";
inline constexpr std::string_view msg_cannot_write = "cannot write standard output\n";
