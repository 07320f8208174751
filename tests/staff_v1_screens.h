// What the first edition's clerk sees, spelled out once for its tests.
#pragma once

#include <string>

namespace v1 {

inline const std::string menu =
    "主菜单:\n"
    "请选择您需要的功能:\n"
    "录入职工信息请按：1\n"
    "浏览职工信息请按: 2\n"
    "查询职工信息请按：3\n"
    "删除、修改职工信息请按： 4\n"
    "退出请按：0\n";
inline const std::string batch_size = "请输入输入职工个数:\n";
inline const std::string search_modes =
    "输入职工学历查询请按：1\n"
    "输入职工工号查询：2\n"
    "输入职工姓名查询请按：3\n";
inline const std::string actions =
    "删除信息请按：1\n"
    "修改信息请按：2\n";

// The eight questions of one record; three of them start with an empty line.
inline const std::string ask_number = "请输入职工号：\n";
inline const std::string ask_name = "\n请输入姓名：\n";
inline const std::string ask_sex = "请输入性别：\n";
inline const std::string ask_age = "请输入年龄：\n";
inline const std::string ask_education = "\n请输入学历：\n";
inline const std::string ask_wage = "请输入工资：\n";
inline const std::string ask_address = "\n请输入地址：\n";
inline const std::string ask_phone = "请输入电话：\n";
inline const std::string record_questions =
    ask_number + ask_name + ask_sex + ask_age + ask_education + ask_wage + ask_address + ask_phone;

inline const std::string batch_too_big = "一批最多录入 9000 名职工，这一批没有录入。\n";

}  // namespace v1
