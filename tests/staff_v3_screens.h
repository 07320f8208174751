// What the full edition's clerk sees, spelled out once for its search, delete and modify,
// and listing tests, and three records as typed, shown, written and listed.
#pragma once

#include <string>

#include "complaints.h"

namespace v3 {

inline const std::string menu =
    "主菜单:\n"
    "请选择您需要的功能:\n"
    "录入职工信息请按：1\n"
    "浏览职工信息请按: 2\n"
    "查询职工信息请按：3\n"
    "删除、修改职工信息请按： 4\n"
    "读取当前文件内容请按： 5\n"
    "退出请按：0\n";
inline const std::string ask_batch = "请输入输入职工个数:\n";
inline const std::string ask_number = "请输入职工号：\n";
inline const std::string ask_name = "请输入姓名：\n";
inline const std::string ask_sex = "请输入性别：\n";
inline const std::string ask_age = "请输入年龄：\n";
inline const std::string ask_education = "请输入学历：\n";
inline const std::string ask_wage = "请输入工资：\n";
inline const std::string ask_address = "请输入地址：\n";
inline const std::string ask_phone = "请输入电话：\n";
inline const std::string record_prompts =
    ask_number + ask_name + ask_sex + ask_age + ask_education + ask_wage + ask_address + ask_phone;
inline const std::string ask_end = "结束请按：o\n";

inline const std::string search_menu =
    "输入职工学历查询请按：1\n输入职工工号查询：2\n输入职工姓名查询：3\n";
inline const std::string ask_search_education = "输入职工学历:\n";
inline const std::string ask_search_number = "输入职工号:\n";
inline const std::string ask_search_name = "输入职工姓名:\n";
inline const std::string not_found = "查询失败\n";
inline std::string slot_line(int i) { return "该对象的i值为：" + std::to_string(i) + "\n"; }

inline const std::string action_menu = "删除信息请按：1\n修改信息请按：2\n";
inline const std::string query_menu =
    "请选择要删除和修改对象的查询信息：\n1.职工号\n2.姓名\n3.退出\n";
inline const std::string ask_confirm = "是否继续执行操作:1.是2.否\n";
inline const std::string ask_slot = "请输入想要执行操作对象的i值：\n";
inline const std::string no_such_slot = "没有这个i值的记录，未作任何修改。\n";
inline const std::string field_menu =
    "请输入想要修改的信息：1.职工号2.姓名3.性别4.年龄5.学历6.工资7.地址8.号码9.退出\n";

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
