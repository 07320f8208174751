// The editions as rows of one table, for the tests of what they do alike.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "harness.h"
#include "staff_v1_screens.h"
#include "staff_v2_screens.h"
#include "staff_v3_screens.h"

// What the filing editions tell the clerk when a record does not reach the data file, once
// for every record that waits behind it too; and when the file ended inside a line.
inline const std::string write_failed =
    "这条记录没能写进数据文件 tarvik.txt（磁盘已满或不能写入）：它先留在内存中，程序稍后会自动再写，请不要关闭程序。\n";
inline const std::string told_line_started =
    "数据文件 tarvik.txt 的最后一行不完整（例如上次停电）：新记录另起一行保存，那一行保持原样。\n";
// On standard error at the end: the wait for the file, by what the records wait for (another
// program's lock, a failed write, our part of a record that could not be cut off), its
// success, the records lost.
inline const std::string told_waits_at_end_busy =
    "还有记录没写进数据文件 tarvik.txt，因为另一个程序正占用这个文件：程序最多再等 60 秒，等那个程序用完（按 Ctrl-C 不再等待）……\n";
inline const std::string told_waits_at_end_in_use =
    "还有记录没写进数据文件 tarvik.txt，因为它在另一个程序里开着（例如电子表格）：请在那个程序里关闭它。程序最多再等 60 秒（按 Ctrl-C 不再等待）……\n";
inline const std::string told_waits_at_end_failed =
    "还有记录没写进数据文件 tarvik.txt，因为磁盘已满或不能写入：程序最多再试 60 秒（按 Ctrl-C 不再等待）……\n";
inline const std::string told_waits_at_end_broken =
    "还有记录没写进数据文件 tarvik.txt，因为文件末尾留有去不掉的半条记录：程序最多再试 60 秒（按 Ctrl-C 不再等待）……\n";
inline const std::string told_waiting_filed = "等待中的记录已全部写入数据文件 tarvik.txt。\n";
inline const std::string told_unfiled =
    "下面这些职工号的记录没能写进数据文件 tarvik.txt，程序结束后就没有了，请以后重新录入：";

struct edition_row {
  std::string name;  // FullEdition, SecondEdition or FirstEdition
  std::string program;
  std::string program_with_test_waits;  // the same edition, taking the waits a test asks for
  std::string menu;
  std::string record_prompts;  // the eight prompts of one record
  std::string ask_go_on;       // the question after a batch (the first edition asks none)
  std::string stop;            // the answer to it that ends the entry
  bool lines;                  // record lines (full edition) or run-together record texts
};

inline void PrintTo(const edition_row& e, std::ostream* os) { *os << e.name; }

// The editions that append every record to the data file.
inline std::vector<edition_row> filing_editions() {
  return {{"FullEdition", STAFF_V3, staff_v3_test_waits, v3::menu, v3::record_prompts, v3::ask_end,
           "o", true},
          {"SecondEdition", STAFF_V2, staff_v2_test_waits, v2::menu, v2::ask_fields, v2::ask_go_on,
           "n", false}};
}

inline std::vector<edition_row> all_editions() {
  std::vector<edition_row> e = filing_editions();
  e.push_back({"FirstEdition", STAFF_V1, "", v1::menu, v1::record_questions, "", "", false});
  return e;
}
