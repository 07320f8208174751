// What the editions show alike, spelled out once for the screens headers of each edition.
#pragma once

#include <string>

namespace shared {

// The main menu up to its last choices, which differ by edition.
inline const std::string menu_choices =
    "主菜单:\n"
    "请选择您需要的功能:\n"
    "录入职工信息请按：1\n"
    "浏览职工信息请按: 2\n"
    "查询职工信息请按：3\n"
    "删除、修改职工信息请按： 4\n";
inline const std::string menu_exit = "退出请按：0\n";
inline const std::string ask_batch = "请输入输入职工个数:\n";
inline const std::string ask_number = "请输入职工号：\n";
inline const std::string ask_name = "请输入姓名：\n";
inline const std::string ask_sex = "请输入性别：\n";
inline const std::string ask_age = "请输入年龄：\n";
inline const std::string ask_education = "请输入学历：\n";
inline const std::string ask_wage = "请输入工资：\n";
inline const std::string ask_address = "请输入地址：\n";
inline const std::string ask_phone = "请输入电话：\n";
inline const std::string action_menu = "删除信息请按：1\n修改信息请按：2\n";

// The second and full editions only.
inline const std::string record_prompts =
    ask_number + ask_name + ask_sex + ask_age + ask_education + ask_wage + ask_address + ask_phone;
inline const std::string search_menu =
    "输入职工学历查询请按：1\n输入职工工号查询：2\n输入职工姓名查询：3\n";
inline const std::string query_menu =
    "请选择要删除和修改对象的查询信息：\n1.职工号\n2.姓名\n3.退出\n";
inline const std::string ask_confirm = "是否继续执行操作:1.是2.否\n";
inline const std::string field_menu =
    "请输入想要修改的信息：1.职工号2.姓名3.性别4.年龄5.学历6.工资7.地址8.号码9.退出\n";
inline const std::string not_found = "查询失败\n";

}  // namespace shared
