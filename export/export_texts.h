// Texts of staff_export. The header row is GBK like the register's own texts, and goes
// through the same conversion as the fields when the export writes UTF-8. The messages are
// for the scripts and people at a shell who run a command-line tool: English, one line each.
#pragma once

#include <string_view>

static_assert(sizeof("主") == 3, "the header row must be compiled to GBK (-fexec-charset=GBK)");

inline constexpr std::string_view csv_header = "职工号,姓名,性别,年龄,学历,工资,地址,号码\r\n";
inline constexpr std::string_view utf8_bom = "\xEF\xBB\xBF";

inline constexpr std::string_view default_file = "tarvik.txt";

inline constexpr std::string_view usage =
    "Usage: staff_export [--bom] [--gbk] [FILE]\n"
    "Write the records of FILE (default ./tarvik.txt, the data file of staff_v3) to standard\n"
    "output as CSV: a header row, then one row per record that staff_v3's listing shows.\n"
    "\n"
    "  --bom      start with a UTF-8 byte order mark (for spreadsheets on Windows)\n"
    "  --gbk      keep the texts in GBK, as the data file holds them (default: UTF-8)\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Exit status: 0 when every record was written, 1 when FILE cannot be read, standard\n"
    "output cannot be written or a text is not valid GBK (written with U+FFFD), 2 for a\n"
    "command line it does not understand.\n";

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
inline constexpr std::string_view msg_read_raced =
    ": another program kept the file locked; a record being written may show incomplete\n";
inline constexpr std::string_view msg_age_zero =
    ": age 0 ends the rows here, as it ends staff_v3's listing\n";
inline constexpr std::string_view msg_no_staff_number =
    ": no staff number here: the rows end, as staff_v3's listing does\n";
inline constexpr std::string_view msg_bad_bytes = "bytes not valid GBK, each written as U+FFFD: ";
inline constexpr std::string_view msg_cannot_write = "cannot write standard output\n";
