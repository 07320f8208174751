// Texts of staff_export. The header row and the sheet's name are GBK like the register's own
// texts, and go through the same conversion as the fields when the export writes UTF-8. The
// messages are for the scripts and people at a shell who run a command-line tool: English, one line
// each.
#pragma once

#include <string_view>

static_assert(sizeof("主") == 3, "the header row must be compiled to GBK (-fexec-charset=GBK)");

inline constexpr std::string_view csv_header = "职工号,姓名,性别,年龄,学历,工资,地址,号码\r\n";
inline constexpr std::string_view utf8_bom = "\xEF\xBB\xBF";
inline constexpr std::string_view sheet_name = "职工";

inline constexpr std::string_view default_file = "tarvik.txt";

inline constexpr std::string_view stdin_file = "-";
inline constexpr std::string_view stdin_name = "(standard input)";

inline constexpr std::string_view usage =
    "Usage: staff_export [--xlsx] [-o OUTPUT] [--bom] [--gbk] [--no-formula-guard] [FILE]\n"
    "Write the records of FILE (default ./tarvik.txt, the data file of staff_v3;\n"
    "- for standard input) as CSV, or as an Excel workbook with --xlsx, to standard\n"
    "output or to OUTPUT: a header row, then one row per record line, each text as\n"
    "it was typed, the wage with six decimals. On Windows, and for a file that\n"
    "opens in a spreadsheet with a double-click, write a workbook:\n"
    "  staff_export -o 职工.xlsx\n"
    "\n"
    "  -o, --output OUTPUT\n"
    "                      write to the file OUTPUT instead of standard output,\n"
    "                      created or replaced whole: it is written under another\n"
    "                      name beside it and then put in its place, so that an\n"
    "                      export that fails leaves it as it was\n"
    "  --xlsx              write an Excel workbook (chosen too by an OUTPUT ending\n"
    "                      in .xlsx): one sheet, 职工, the numbers as numbers and\n"
    "                      every text as text, never as a formula; for a file or a\n"
    "                      redirect, not for a terminal\n"
    "  --bom               CSV: start with a UTF-8 byte order mark (for Excel)\n"
    "  --gbk               CSV: keep the texts in GBK, as the data file holds them\n"
    "                      (default: UTF-8)\n"
    "  --no-formula-guard  CSV: write texts that begin with = + - @, a tab or a\n"
    "                      carriage return as they are (default: an apostrophe\n"
    "                      first, so that a spreadsheet takes them for text and\n"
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
    "(a record being written may show incomplete), or OUTPUT or standard output\n"
    "cannot be written (OUTPUT is then left as it was); 2 for a command line it\n"
    "does not understand, and for a workbook asked for a terminal.\n";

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
inline constexpr std::string_view msg_needs_output =
    " needs the name of the file to write; try staff_export --help\n";
inline constexpr std::string_view msg_empty_output =
    "the name of the file to write is empty; try staff_export --help\n";
inline constexpr std::string_view msg_csv_options_with_xlsx =
    "--bom and --gbk are for CSV and cannot go with a workbook; try staff_export --help\n";
inline constexpr std::string_view msg_xlsx_to_terminal =
    "--xlsx writes a workbook, not text for a terminal: use -o OUTPUT or a redirect\n";
inline constexpr std::string_view msg_output_is_input =
    ": is the file being exported and cannot be written over; name another file with -o\n";
inline constexpr std::string_view msg_cannot_replace =
    ": cannot be written (is it open in another program?); it was left as it was\n";
inline constexpr std::string_view msg_rows_left_out =
    "more records than a sheet holds (1048575); those left out: ";
