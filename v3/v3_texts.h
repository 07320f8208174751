// Texts of the full edition, staff_v3. What it shares with the second edition is in
// common/records/shared_texts.h.
#pragma once

#include <string_view>

#include "shared_texts.h"

namespace staff_v3 {

static_assert(sizeof("主") == 3, "dialogue texts must be compiled to GBK (-fexec-charset=GBK)");

inline constexpr std::string_view menu =
    "主菜单:\n请选择您需要的功能:\n录入职工信息请按：1\n浏览职工信息请按: 2\n查询职工信息请按：3\n删除、修改职工信息请按： 4\n读取当前文件内容请按： 5\n退出请按：0\n";

inline constexpr std::string_view prompt_continue = "结束请按：o\n";

inline constexpr std::string_view label_slot_index = "该对象的i值为：";
inline constexpr std::string_view prompt_slot_index = "请输入想要执行操作对象的i值：\n";
inline constexpr std::string_view msg_no_such_slot = "没有这个 i值的记录，什么都没有改。\n";

// The listing's column heads; the fill after each of the first seven ends in a dash.
inline constexpr std::string_view listing_header =
    "职工号          -姓名          -性别     -年龄       -学历                         -工资        -地址                          -号码\n";
static_assert(listing_header.size() == 133, "132 bytes of heads and dashes, then the line end");

// After a listing that could not wait for another program's append to end.
inline constexpr std::string_view msg_listing_raced =
    "列表时另一个程序一直占用着数据文件 tarvik.txt：那时正在写入的记录可能显示不完整，请再列一次。\n";

}  // namespace staff_v3
