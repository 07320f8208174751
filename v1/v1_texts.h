// Texts of the first edition, staff_v1. It shares none with the later editions.
#pragma once

#include <string_view>

namespace staff_v1 {

// In GBK 主 takes two bytes and the terminating zero makes 3; compiled as UTF-8 it would take 4 and
// the build would stop here.
static_assert(sizeof("主") == 3, "dialogue texts must be compiled to GBK (-fexec-charset=GBK)");

inline constexpr std::string_view line_end = "\n";

inline constexpr std::string_view menu =
    "主菜单:\n请选择您需要的功能:\n录入职工信息请按：1\n浏览职工信息请按: 2\n查询职工信息请按：3\n删除、修改职工信息请按： 4\n退出请按：0\n";

inline constexpr std::string_view prompt_batch_size = "请输入输入职工个数:\n";
// The 9000 is typed into the text, not taken from max_staffs in v1_staff_info.h, so a change to
// that constant must be repeated here.
inline constexpr std::string_view msg_batch_too_big =
    "一批最多录入 9000 条记录，这一批没有录入，请输入小一些的数。\n";

// Three of the prompts start with an empty line.
inline constexpr std::string_view prompt_number = "请输入职工号：\n";
inline constexpr std::string_view prompt_name = "\n请输入姓名：\n";
inline constexpr std::string_view prompt_sex = "请输入性别：\n";
inline constexpr std::string_view prompt_age = "请输入年龄：\n";
inline constexpr std::string_view prompt_education = "\n请输入学历：\n";
inline constexpr std::string_view prompt_wage = "请输入工资：\n";
inline constexpr std::string_view prompt_address = "\n请输入地址：\n";
inline constexpr std::string_view prompt_phone = "请输入电话：\n";

// The digits are part of the text (1 education, 2 staff number, 3 name), so renumbering here must
// be matched where the answer is read.
inline constexpr std::string_view menu_search_mode =
    "输入职工学历查询请按：1\n输入职工工号查询：2\n输入职工姓名查询请按：3\n";
inline constexpr std::string_view prompt_search_education = "输入职工学历:\n";

inline constexpr std::string_view menu_action = "删除信息请按：1\n修改信息请按：2\n";

}  // namespace staff_v1
