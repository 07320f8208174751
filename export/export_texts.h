// Texts of staff_export. The header row is GBK like the register's own texts, and goes
// through the same conversion as the fields when the export writes UTF-8. The messages are
// for the scripts and people at a shell who run a command-line tool: one line each, in the
// user's language.
#pragma once

#include <string_view>

#include "messages.h"

static_assert(sizeof("主") == 3, "the header row must be compiled to GBK (-fexec-charset=GBK)");

inline constexpr std::string_view csv_header = "职工号,姓名,性别,年龄,学历,工资,地址,号码\r\n";
inline constexpr std::string_view utf8_bom = "\xEF\xBB\xBF";

inline constexpr std::string_view default_file = "tarvik.txt";

inline constexpr std::string_view stdin_file = "-";
// What the help, the warnings and the errors say, in English: the message catalogue
// (po/zh_CN.po) translates them, and they are shown in the language the locale chooses. Each
// is a whole text, its line end included, so that a translation can order its sentence as
// its language wants; a placeholder in braces is filled where the text is shown ({file} the
// file as named on the command line, {line} a line's number in it, {count} a number,
// {option} an argument as typed). To add one: write it here with translatable(), show it
// with messages::text, and translate it in po/zh_CN.po (po/README.md).

inline constexpr message stdin_name = translatable("(standard input)");

// The help, in four parts, each a paragraph of its own for the translator.
inline constexpr message usage_synopsis = translatable(
    "Usage: staff_export [--bom] [--gbk] [--no-formula-guard] [FILE]\n"
    "Write the records of FILE (default ./tarvik.txt, the data file of staff_v3;\n"
    "- for standard input) to standard output as CSV: a header row, then one row\n"
    "per record line, each text as it was typed, the wage with six decimals.\n"
    "\n");
inline constexpr message usage_options = translatable(
    "  --bom               start with a UTF-8 byte order mark (for Excel)\n"
    "  --gbk               keep the texts in GBK, as the data file holds them\n"
    "                      (default: UTF-8)\n"
    "  --no-formula-guard  write texts that begin with = + - @, a tab or a\n"
    "                      carriage return as they are (default: an apostrophe\n"
    "                      first, so that a spreadsheet shows them as text and\n"
    "                      never runs them as formulas)\n"
    "  --help              show this help and exit\n"
    "  --version           show the version and exit\n"
    "\n");
inline constexpr message usage_lines = translatable(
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
    "\n");
inline constexpr message usage_status = translatable(
    "Exit status: 0 when every line went out as it was written; 1 when a line was\n"
    "named as above, a text was not valid GBK (written as U+FFFD), FILE cannot be\n"
    "read or reading it failed, a clerk's program kept FILE locked past the wait\n"
    "(a record being written may show incomplete), or standard output cannot be\n"
    "written; 2 for a command line it does not understand.\n");

inline constexpr message msg_unknown_option =
    translatable("staff_export: unknown option {option}; try staff_export --help\n");
inline constexpr message msg_two_files =
    translatable("staff_export: one FILE at most; try staff_export --help\n");
inline constexpr message msg_bom_with_gbk = translatable(
    "staff_export: --bom marks UTF-8 and cannot go with --gbk; try staff_export --help\n");
inline constexpr message msg_cannot_open =
    translatable("staff_export: {file}: cannot open (missing, unreadable or not a regular file)\n");
inline constexpr message msg_read_failed =
    translatable("staff_export: {file}: reading failed; the rows end where it stopped\n");
inline constexpr message msg_read_raced = translatable(
    "staff_export: {file}: another program kept the file locked; a record being written may "
    "show incomplete\n");
inline constexpr message msg_bad_bytes =
    translatable("staff_export: bytes not valid GBK, each written as U+FFFD: {count}\n");
inline constexpr message msg_cannot_write =
    translatable("staff_export: cannot write standard output\n");

// A line that did not go out as it was written: {file}:{line}, as compilers name a line.
inline constexpr message msg_read_by_spaces = translatable(
    "staff_export: {file}:{line}: not a record line as staff_v3 writes them; read by the "
    "spaces between its fields: check its row\n");
inline constexpr message msg_unclear = translatable(
    "staff_export: {file}:{line}: not a record line as staff_v3 writes them, and its fields "
    "cannot be told apart: no row\n");
inline constexpr message msg_blank =
    translatable("staff_export: {file}:{line}: empty line: no row\n");
inline constexpr message msg_cut_short = translatable(
    "staff_export: {file}:{line}: the last record is cut short (the file ends inside it): no "
    "row\n");
inline constexpr message msg_no_line_end = translatable(
    "staff_export: {file}:{line}: the last line has no line end, but its record is whole: row "
    "written\n");
inline constexpr message msg_too_long =
    translatable("staff_export: {file}:{line}: longer than any record line: no row\n");
