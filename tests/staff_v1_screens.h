// What the first edition's clerk sees, spelled out once for its tests.
#pragma once

#include <string>

#include "shared_screens.h"

namespace v1 {

inline const std::string menu = shared::menu_choices + shared::menu_exit;
inline const std::string& batch_size = shared::ask_batch;
inline const std::string search_modes =
    "输入职工学历查询请按：1\n"
    "输入职工工号查询：2\n"
    "输入职工姓名查询请按：3\n";
inline const std::string& actions = shared::action_menu;

// The eight questions of one record; three of them start with an empty line.
using shared::ask_age, shared::ask_number, shared::ask_phone, shared::ask_sex, shared::ask_wage;
inline const std::string ask_name = "\n" + shared::ask_name;
inline const std::string ask_education = "\n" + shared::ask_education;
inline const std::string ask_address = "\n" + shared::ask_address;
inline const std::string record_questions =
    ask_number + ask_name + ask_sex + ask_age + ask_education + ask_wage + ask_address + ask_phone;

inline const std::string batch_too_big = "一批最多录入 9000 条记录，这一批没有录入，请输入小一些的数。\n";

}  // namespace v1
