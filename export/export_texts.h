// Texts of staff_export. The header row and the sheet's name are GBK like the register's own
// texts, and go through the same conversion as the fields when the export writes UTF-8. The
// messages are for the scripts and people at a shell who run a command-line tool: one line
// each, in the user's language.
#pragma once

#include <string_view>

#include "messages.h"

static_assert(sizeof("主") == 3, "the header row must be compiled to GBK (-fexec-charset=GBK)");

inline constexpr std::string_view csv_header = "职工号,姓名,性别,年龄,学历,工资,地址,号码\r\n";
inline constexpr std::string_view utf8_bom = "\xEF\xBB\xBF";
inline constexpr std::string_view sheet_name = "职工";

inline constexpr std::string_view default_file = "tarvik.txt";

inline constexpr std::string_view stdin_file = "-";
// What the help, the warnings and the errors say, in English: the message catalogue
// (po/zh_CN.po) translates them, and they are shown in the language the locale chooses. Each
// is a whole text, its line end included, so that a translation can order its sentence as
// its language wants; a placeholder in braces is filled where the text is shown ({file} a
// file as named on the command line, {line} a line's number in it, {count} a number,
// {option} an argument as typed). Each is UTF-8 (u8), whatever this file is compiled to, as
// the catalogue's keys are. To add one: write it here with translatable(), show it with
// messages::text, and translate it in po/zh_CN.po (po/README.md).

inline constexpr message stdin_name = translatable(u8"(standard input)");

// The help, in four parts, each a paragraph of its own for the translator.
inline constexpr message usage_synopsis = translatable(
    u8"Usage: staff_export [--xlsx] [-o OUTPUT] [--bom] [--gbk] [--no-formula-guard] [FILE]\n"
    u8"Write the records of FILE (default ./tarvik.txt, the data file of staff_v3;\n"
    u8"- for standard input) as CSV, or as an Excel workbook with --xlsx, to standard\n"
    u8"output or to OUTPUT: a header row, then one row per record line, each text as\n"
    u8"it was typed, the wage with six decimals. On Windows, and for a file that\n"
    u8"opens in a spreadsheet with a double-click, write a workbook:\n"
    u8"  staff_export -o 职工.xlsx\n"
    u8"\n");
inline constexpr message usage_options = translatable(
    u8"  -o, --output OUTPUT\n"
    u8"                      write to the file OUTPUT instead of standard output,\n"
    u8"                      created or replaced whole: it is written under another\n"
    u8"                      name beside it and then put in its place, so that an\n"
    u8"                      export that fails leaves it as it was\n"
    u8"  --xlsx              write an Excel workbook (chosen too by an OUTPUT ending\n"
    u8"                      in .xlsx): one sheet, 职工, the numbers as numbers and\n"
    u8"                      every text as text, never as a formula; for a file or a\n"
    u8"                      redirect, not for a terminal\n"
    u8"  --bom               CSV: start with a UTF-8 byte order mark (for Excel)\n"
    u8"  --gbk               CSV: keep the texts in GBK, as the data file holds them\n"
    u8"                      (default: UTF-8)\n"
    u8"  --no-formula-guard  CSV: write texts that begin with = + - @, a tab or a\n"
    u8"                      carriage return as they are (default: an apostrophe\n"
    u8"                      first, so that a spreadsheet takes them for text and\n"
    u8"                      never runs them as formulas)\n"
    u8"  --help              show this help and exit\n"
    u8"  --version           show the version and exit\n"
    u8"\n");
inline constexpr message usage_lines = translatable(
    u8"A line that is not a record line as staff_v3 writes it is named on standard\n"
    u8"error (FILE:LINE: what it is), and the rows go on after it:\n"
    u8"  read by the spaces between its fields   another layout whose fields are read\n"
    u8"                                          as staff_v3's listing reads them:\n"
    u8"                                          check its row\n"
    u8"  its fields cannot be told apart         no row\n"
    u8"  empty line                              no row\n"
    u8"  the last record is cut short            the file ends inside it: no row\n"
    u8"  the last line has no line end           its record is whole: row written\n"
    u8"  longer than any record line             no row\n"
    u8"\n");
inline constexpr message usage_status = translatable(
    u8"Exit status: 0 when every line went out as it was written; 1 when a line was\n"
    u8"named as above, a text was not valid GBK (written as U+FFFD), FILE cannot be\n"
    u8"read or reading it failed, a clerk's program kept FILE locked past the wait\n"
    u8"(a record being written may show incomplete), or OUTPUT or standard output\n"
    u8"cannot be written (OUTPUT is then left as it was); 2 for a command line it\n"
    u8"does not understand, and for a workbook asked for a terminal.\n");

inline constexpr message msg_unknown_option =
    translatable(u8"staff_export: unknown option {option}; try staff_export --help\n");
inline constexpr message msg_two_files =
    translatable(u8"staff_export: one FILE at most; try staff_export --help\n");
inline constexpr message msg_bom_with_gbk = translatable(
    u8"staff_export: --bom marks UTF-8 and cannot go with --gbk; try staff_export --help\n");
inline constexpr message msg_needs_output = translatable(
    u8"staff_export: {option} needs the name of the file to write; try staff_export --help\n");
inline constexpr message msg_empty_output = translatable(
    u8"staff_export: the name of the file to write is empty; try staff_export --help\n");
inline constexpr message msg_csv_options_with_xlsx = translatable(
    u8"staff_export: --bom and --gbk are for CSV and cannot go with a workbook; try "
    u8"staff_export --help\n");
inline constexpr message msg_xlsx_to_terminal = translatable(
    u8"staff_export: --xlsx writes a workbook, not text for a terminal: use -o "
    u8"OUTPUT or a redirect\n");
// A FILE that cannot be read: missing, unreadable, or no regular file (a directory, a device
// or a named pipe, which could be read for ever).
inline constexpr message msg_cannot_open = translatable(
    u8"staff_export: {file}: cannot open (missing, unreadable or not a regular file)\n");
inline constexpr message msg_output_is_input = translatable(
    u8"staff_export: {file}: is the file being exported and cannot be written "
    u8"over; name another file with -o\n");
inline constexpr message msg_read_failed =
    translatable(u8"staff_export: {file}: reading failed; the rows end where it stopped\n");
inline constexpr message msg_read_raced = translatable(
    u8"staff_export: {file}: another program kept the file locked; a record being written may "
    u8"show incomplete\n");
inline constexpr message msg_rows_left_out = translatable(
    u8"staff_export: more records than a sheet holds (1048575); those left out: {count}\n");
inline constexpr message msg_cannot_replace = translatable(
    u8"staff_export: {file}: cannot be written (is it open in another program?); "
    u8"it was left as it was\n");
inline constexpr message msg_cannot_write =
    translatable(u8"staff_export: cannot write standard output\n");

// A line that did not go out as it was written: {file}:{line}, as compilers name a line.
inline constexpr message msg_read_by_spaces = translatable(
    u8"staff_export: {file}:{line}: not a record line as staff_v3 writes them; read by the "
    u8"spaces between its fields: check its row\n");
inline constexpr message msg_unclear = translatable(
    u8"staff_export: {file}:{line}: not a record line as staff_v3 writes them, and its fields "
    u8"cannot be told apart: no row\n");
inline constexpr message msg_blank =
    translatable(u8"staff_export: {file}:{line}: empty line: no row\n");
inline constexpr message msg_cut_short = translatable(
    u8"staff_export: {file}:{line}: the last record is cut short (the file ends inside it): no "
    u8"row\n");
inline constexpr message msg_no_line_end = translatable(
    u8"staff_export: {file}:{line}: the last line has no line end, but its record is whole: row "
    u8"written\n");
inline constexpr message msg_too_long =
    translatable(u8"staff_export: {file}:{line}: longer than any record line: no row\n");
// A row written whose texts held bytes that are no GBK character: each went out as U+FFFD.
inline constexpr message msg_bad_bytes = translatable(
    u8"staff_export: {file}:{line}: {count} bytes not valid GBK, each written as U+FFFD: check "
    u8"its row\n");
