// Texts of staff_export. The header row and the sheet's name are GBK like the register's own
// texts, and go through the same conversion as the fields when the export writes UTF-8. The
// messages are for the scripts and people at a shell who run a command-line tool: one line
// each, in the user's language.
#pragma once

#include <string_view>

#include "messages.h"

namespace staff_export {

static_assert(sizeof("主") == 3, "the header row must be compiled to GBK (-fexec-charset=GBK)");

inline constexpr std::string_view csv_header = "职工号,姓名,性别,年龄,学历,工资,地址,号码\r\n";
inline constexpr std::string_view utf8_bom = "\xEF\xBB\xBF";
inline constexpr std::string_view sheet_name = "职工";
// What the file an export replaces is kept as: its name with this before its extension
// (职工.xlsx, 职工（上次导出）.xlsx), one for each name, the one before it replaced in turn.
inline constexpr std::string_view backup_mark = "（上次导出）";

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

inline constexpr messages::message stdin_name = messages::translatable(u8"(standard input)");

// The help, in four parts, each a paragraph of its own for the translator.
inline constexpr messages::message usage_synopsis = messages::translatable(
    u8"Usage: staff_export [--xlsx] [-o OUTPUT [--no-backup]] [--bom] [--gbk]\n"
    u8"                    [--no-formula-guard] [FILE]\n"
    u8"Write the records of FILE (default ./tarvik.txt, the data file of staff_v3;\n"
    u8"- for standard input) as CSV, or as an Excel workbook with --xlsx, to standard\n"
    u8"output or to OUTPUT: a header row, then one row per record line, each text as\n"
    u8"it was typed, the wage with six decimals. On Windows, and for a file that\n"
    u8"opens in a spreadsheet with a double-click, write a workbook:\n"
    u8"  staff_export -o 职工.xlsx\n"
    u8"\n");
inline constexpr messages::message usage_options = messages::translatable(
    u8"  -o, --output OUTPUT\n"
    u8"                      write to the file OUTPUT instead of standard output,\n"
    u8"                      created or replaced whole: it is written in a folder of\n"
    u8"                      its own beside it and then put in its place, with its\n"
    u8"                      mode, so that an export that fails leaves it as it was;\n"
    u8"                      the file it replaces is kept, its name marked as the\n"
    u8"                      earlier export (职工.xlsx: 职工（上次导出）.xlsx); only\n"
    u8"                      a regular file is replaced\n"
    u8"  --no-backup         -o: replace OUTPUT without keeping the earlier one\n"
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
inline constexpr messages::message usage_lines = messages::translatable(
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
inline constexpr messages::message usage_status = messages::translatable(
    u8"Exit status: 0 when every line went out as it was written; 1 when a line was\n"
    u8"named as above, a text was not valid GBK (written as U+FFFD), FILE cannot be\n"
    u8"read or reading it failed, a clerk's program kept FILE locked past the wait\n"
    u8"(a record being written may show incomplete), or OUTPUT or standard output\n"
    u8"cannot be written (OUTPUT is then left as it was); 2 for a command line it\n"
    u8"does not understand, and for a workbook asked for a terminal.\n");

inline constexpr messages::message msg_unknown_option =
    messages::translatable(u8"staff_export: unknown option {option}; try staff_export --help\n");
inline constexpr messages::message msg_two_files =
    messages::translatable(u8"staff_export: one FILE at most; try staff_export --help\n");
inline constexpr messages::message msg_bom_with_gbk = messages::translatable(
    u8"staff_export: --bom marks UTF-8 and cannot go with --gbk; try staff_export --help\n");
inline constexpr messages::message msg_needs_output = messages::translatable(
    u8"staff_export: {option} needs the name of the file to write; try staff_export --help\n");
inline constexpr messages::message msg_empty_output = messages::translatable(
    u8"staff_export: the name of the file to write is empty; try staff_export --help\n");
inline constexpr messages::message msg_csv_options_with_xlsx = messages::translatable(
    u8"staff_export: --bom and --gbk are for CSV and cannot go with a workbook; try "
    u8"staff_export --help\n");
inline constexpr messages::message msg_xlsx_to_terminal = messages::translatable(
    u8"staff_export: --xlsx writes a workbook, not text for a terminal: use -o "
    u8"OUTPUT or a redirect\n");
// A FILE that cannot be read: missing, unreadable, or no regular file (a directory, a device
// or a named pipe, which could be read for ever).
inline constexpr messages::message msg_cannot_open = messages::translatable(
    u8"staff_export: {file}: cannot open (missing, unreadable or not a regular file)\n");
inline constexpr messages::message msg_output_is_input = messages::translatable(
    u8"staff_export: {file}: is the file being exported and cannot be written "
    u8"over; name another file with -o\n");
inline constexpr messages::message msg_read_failed = messages::translatable(
    u8"staff_export: {file}: reading failed; the rows end where it stopped\n");
inline constexpr messages::message msg_read_raced = messages::translatable(
    u8"staff_export: {file}: another program kept the file locked; a record being written may "
    u8"show incomplete\n");
inline constexpr messages::message msg_rows_left_out = messages::translatable(
    u8"staff_export: more records than a sheet holds (1048575); those left out: {count}\n");
inline constexpr messages::message msg_cannot_write =
    messages::translatable(u8"staff_export: cannot write standard output\n");

// -o: what stands at OUTPUT, and each step of putting the export there ({file} is OUTPUT,
// {backup} the name the earlier export is kept under). OUTPUT is as it was after each but
// the last, which tells where the earlier one went.
inline constexpr messages::message msg_not_regular_file = messages::translatable(
    u8"staff_export: {file}: not a regular file (a folder, a device, a named pipe or a "
    u8"socket), so it is not replaced; to write to a device or a pipe, use a redirect "
    u8"instead of -o\n");
inline constexpr messages::message msg_backup_is_input = messages::translatable(
    u8"staff_export: {backup}: is the file being exported, and the earlier {file} would be "
    u8"kept under its name; name another file with -o, or add --no-backup\n");
inline constexpr messages::message msg_backup_not_regular_file = messages::translatable(
    u8"staff_export: {backup}: not a regular file, so the earlier {file} cannot be kept "
    u8"there; both were left as they were (name another file with -o, or add --no-backup)\n");
inline constexpr messages::message msg_no_folder_beside = messages::translatable(
    u8"staff_export: {file}: cannot make a temporary folder beside it (is its folder "
    u8"missing, read-only or full?); it was left as it was\n");
inline constexpr messages::message msg_no_file_beside = messages::translatable(
    u8"staff_export: {file}: cannot make a temporary file beside it (is its folder full?); "
    u8"it was left as it was\n");
inline constexpr messages::message msg_write_failed = messages::translatable(
    u8"staff_export: {file}: writing the export failed (is the disk full?); it was left as "
    u8"it was\n");
inline constexpr messages::message msg_earlier_not_kept = messages::translatable(
    u8"staff_export: {file}: cannot be kept as {backup} (is either open in another "
    u8"program?); both were left as they were\n");
inline constexpr messages::message msg_cannot_replace = messages::translatable(
    u8"staff_export: {file}: cannot be replaced (is it open in another program?); it was left "
    u8"as it was\n");
inline constexpr messages::message msg_earlier_kept =
    messages::translatable(u8"staff_export: the earlier {file} was kept as {backup}\n");

// --xlsx to standard output: the workbook is made in the system's folder for temporary files
// first ({folder}, which the environment variable {variable} names or would name).
inline constexpr messages::message msg_no_temporary_folder = messages::translatable(
    u8"staff_export: {folder}: cannot make a temporary folder there for the workbook; set "
    u8"{variable} to a folder you can write to, or use -o\n");
inline constexpr messages::message msg_no_temporary_file = messages::translatable(
    u8"staff_export: {folder}: cannot make a temporary file there for the workbook (is it "
    u8"full?); set {variable} to another folder, or use -o\n");
inline constexpr messages::message msg_temporary_write_failed = messages::translatable(
    u8"staff_export: {folder}: writing the workbook there failed (is it full?); set "
    u8"{variable} to another folder, or use -o\n");

// A line that did not go out as it was written: {file}:{line}, as compilers name a line.
inline constexpr messages::message msg_read_by_spaces = messages::translatable(
    u8"staff_export: {file}:{line}: not a record line as staff_v3 writes them; read by the "
    u8"spaces between its fields: check its row\n");
inline constexpr messages::message msg_unclear = messages::translatable(
    u8"staff_export: {file}:{line}: not a record line as staff_v3 writes them, and its fields "
    u8"cannot be told apart: no row\n");
inline constexpr messages::message msg_blank =
    messages::translatable(u8"staff_export: {file}:{line}: empty line: no row\n");
inline constexpr messages::message msg_cut_short = messages::translatable(
    u8"staff_export: {file}:{line}: the last record is cut short (the file ends inside it): no "
    u8"row\n");
inline constexpr messages::message msg_no_line_end = messages::translatable(
    u8"staff_export: {file}:{line}: the last line has no line end, but its record is whole: row "
    u8"written\n");
inline constexpr messages::message msg_too_long =
    messages::translatable(u8"staff_export: {file}:{line}: longer than any record line: no row\n");
// A row written whose texts held bytes that are no GBK character: each went out as U+FFFD.
inline constexpr messages::message msg_bad_bytes = messages::translatable(
    u8"staff_export: {file}:{line}: {count} bytes not valid GBK, each written as U+FFFD: check "
    u8"its row\n");

}  // namespace staff_export
