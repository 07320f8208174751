// What the full edition's clerk sees, spelled out once for its search, delete and modify,
// and listing tests, and three records as typed, shown, written and listed.
#pragma once

#include <string>

#include "complaints.h"
#include "shared_screens.h"

namespace v3 {

inline const std::string menu =
    shared::menu_choices + "读取当前文件内容请按： 5\n" + shared::menu_exit;
using shared::ask_address, shared::ask_age, shared::ask_batch, shared::ask_education,
    shared::ask_name, shared::ask_number, shared::ask_phone, shared::ask_sex, shared::ask_wage,
    shared::record_prompts;
inline const std::string ask_end = "结束请按：o\n";

using shared::search_menu;
inline const std::string ask_search_education = "输入职工学历:\n";
inline const std::string ask_search_number = "输入职工号:\n";
inline const std::string ask_search_name = "输入职工姓名:\n";
using shared::not_found;
inline std::string slot_line(int i) { return "该对象的i值为：" + std::to_string(i) + "\n"; }

using shared::action_menu, shared::ask_confirm, shared::query_menu;
inline const std::string ask_slot = "请输入想要执行操作对象的i值：\n";
inline const std::string no_such_slot = "没有这个 i值的记录，什么都没有改。\n";
using shared::field_menu;

inline const std::string listing_header =
    "职工号          -姓名          -性别     -年龄       -学历                         -工资        -地址                          -号码\n";

struct sample {
  std::string typed;  // the answers to the eight record prompts
  std::string shown;  // its display block
  std::string line;   // its record line in tarvik.txt
  std::string row;    // its row in the listing
};

inline const sample zhang = {
    "1001\n张三\n男\n30\n本科\n3000\n北京东路\n12345678\n",
    "职工号：1001\n姓名: 张三\n性别: 男\n年龄: 30\n学历: 本科\n"
    "工资: 3000.000000\n地址: 北京东路\n号码：12345678\n",
    "            1001            张三        男        30                          本科    3000.000000                      北京东路       12345678\n",
    "1001            张三            男        30        本科                          3000.000000    北京东路                      12345678       \n",
};

inline const sample li = {
    "1002\n李四\n女\n41\n本科\n2500.5\n上海路\n87654321\n",
    "职工号：1002\n姓名: 李四\n性别: 女\n年龄: 41\n学历: 本科\n"
    "工资: 2500.500000\n地址: 上海路\n号码：87654321\n",
    "            1002            李四        女        41                          本科    2500.500000                        上海路       87654321\n",
    "1002            李四            女        41        本科                          2500.500000    上海路                        87654321       \n",
};

// A name and an address with spaces in them: its line does not read back whole.
inline const sample wang = {
    "7\nWang Wu\nM\n25\n硕士\n800\n南京路 3号\n5550123\n",
    "职工号：7\n姓名: Wang Wu\n性别: M\n年龄: 25\n学历: 硕士\n"
    "工资: 800.000000\n地址: 南京路 3号\n号码：5550123\n",
    "               7         Wang Wu         M        25                          硕士     800.000000                    南京路 3号        5550123\n",
    "",
};

// Choosing 1 and entering the records as one batch, then 'o'.
inline std::string enter_input(std::initializer_list<const sample*> records) {
  std::string s = "1\n" + std::to_string(records.size()) + "\n";
  for (const sample* r : records) s += r->typed;
  return s + "o\n";
}

// What that shows, ending with the staff number of slot 0 (no line end).
inline std::string enter_screen(std::size_t records, const std::string& slot0_number) {
  std::string s = menu + ask_batch;
  for (std::size_t k = 0; k < records; ++k) s += record_prompts;
  return s + ask_end + slot0_number;
}

}  // namespace v3
