// What the second edition's clerk sees, spelled out once for its tests.
#pragma once

#include <string>

namespace v2 {

inline const std::string menu =
    "主菜单:\n"
    "请选择您需要的功能:\n"
    "录入职工信息请按：1\n"
    "浏览职工信息请按: 2\n"
    "查询职工信息请按：3\n"
    "删除、修改职工信息请按： 4\n"
    "退出请按：0\n";
inline const std::string ask_batch = "请输入输入职工个数:\n";
inline const std::string ask_fields =
    "请输入职工号：\n"
    "请输入姓名：\n"
    "请输入性别：\n"
    "请输入年龄：\n"
    "请输入学历：\n"
    "请输入工资：\n"
    "请输入地址：\n"
    "请输入电话：\n";
inline const std::string ask_go_on =
    "继续按：e\n"
    "停止按：n\n";
inline const std::string search_modes =
    "输入职工学历查询请按：1\n"
    "输入职工工号查询：2\n"
    "输入职工姓名查询：3\n";
inline const std::string actions =
    "删除信息请按：1\n"
    "修改信息请按：2\n";
inline const std::string queries =
    "请选择要删除和修改对象的查询信息：\n"
    "1.职工号\n"
    "2.姓名\n"
    "3.退出\n";
inline const std::string ask_confirm = "是否继续执行操作:1.是2.否\n";
inline const std::string field_menu =
    "请输入想要修改的信息：1.职工号2.姓名3.性别4.年龄5.学历6.工资7.地址8.号码9.退出\n";
inline const std::string not_found = "查询失败\n";

}  // namespace v2
