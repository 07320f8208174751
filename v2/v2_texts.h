// Texts of the second edition, staff_v2. What it shares with the full edition is in
// common/records/shared_texts.h.
#pragma once

#include <string_view>

#include "shared_texts.h"

namespace staff_v2 {

static_assert(sizeof("主") == 3, "dialogue texts must be compiled to GBK (-fexec-charset=GBK)");

inline constexpr std::string_view menu =
    "主菜单:\n请选择您需要的功能:\n录入职工信息请按：1\n浏览职工信息请按: 2\n查询职工信息请按：3\n删除、修改职工信息请按： 4\n退出请按：0\n";

inline constexpr std::string_view prompt_continue = "继续按：e\n停止按：n\n";

}  // namespace staff_v2
