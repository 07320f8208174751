// Texts that the second and full editions share, byte for byte.
#pragma once

#include <string_view>

static_assert(sizeof("主") == 3, "dialogue texts must be compiled to GBK (-fexec-charset=GBK)");

inline constexpr std::string_view line_end = "\n";

// The main menu's questions for the number each option needs.
inline constexpr std::string_view prompt_batch_size = "请输入输入职工个数:\n";
inline constexpr std::string_view menu_search_mode =
    "输入职工学历查询请按：1\n输入职工工号查询：2\n输入职工姓名查询：3\n";
inline constexpr std::string_view menu_action = "删除信息请按：1\n修改信息请按：2\n";

// The record display block.
inline constexpr std::string_view label_number = "职工号：";
inline constexpr std::string_view label_name = "姓名: ";
inline constexpr std::string_view label_sex = "性别: ";
inline constexpr std::string_view label_age = "年龄: ";
inline constexpr std::string_view label_education = "学历: ";
inline constexpr std::string_view label_wage = "工资: ";
inline constexpr std::string_view label_address = "地址: ";
inline constexpr std::string_view label_phone = "号码：";

// Record entry and modification ask for the fields with the same prompts.
inline constexpr std::string_view prompt_number = "请输入职工号：\n";
inline constexpr std::string_view prompt_name = "请输入姓名：\n";
inline constexpr std::string_view prompt_sex = "请输入性别：\n";
inline constexpr std::string_view prompt_age = "请输入年龄：\n";
inline constexpr std::string_view prompt_education = "请输入学历：\n";
inline constexpr std::string_view prompt_wage = "请输入工资：\n";
inline constexpr std::string_view prompt_address = "请输入地址：\n";
inline constexpr std::string_view prompt_phone = "请输入电话：\n";

inline constexpr std::string_view msg_register_full =
    "登记表已满（最多 9000 条记录），本次录入结束。\n";
// A record the data file cannot take yet waits in memory and is filed later.
inline constexpr std::string_view msg_write_failed =
    "写入数据文件 tarvik.txt 失败（磁盘已满或无法写入）：这条记录先留在内存中，稍后自动重试。\n";
inline constexpr std::string_view msg_file_in_use =
    "数据文件 tarvik.txt 正被另一个程序打开（例如电子表格）：请在那个程序中关闭它。这条记录先留在内存中，等文件可以写入后自动写入。\n";
inline constexpr std::string_view msg_line_started =
    "数据文件 tarvik.txt 的最后一行不完整：新记录从新的一行开始，那一行保持原样。\n";
inline constexpr std::string_view msg_file_busy =
    "数据文件 tarvik.txt 正被其他程序占用：这条记录先留在内存中，等文件空出后自动写入。\n";
inline constexpr std::string_view msg_file_broken =
    "写入数据文件 tarvik.txt 失败，写入的半条记录也未能去掉：文件末尾现有一行不完整。这条记录先留在内存中，等那半条去掉后自动写入。\n";
inline constexpr std::string_view msg_file_still_broken =
    "数据文件 tarvik.txt 末尾仍有一行不完整：这条记录先留在内存中，等那半条去掉后自动写入。\n";
inline constexpr std::string_view msg_waiting_filed =
    "等待中的记录已全部写入数据文件 tarvik.txt。\n";
// Another program saved the file by putting a new one in its place, or renamed or removed it.
inline constexpr std::string_view msg_file_replaced =
    "数据文件 tarvik.txt 已被其他程序替换、改名或删除：以后的记录写入现在名为 tarvik.txt 的文件（没有时新建一个）。\n";
// On standard error at the program's end, while records still wait (for at most
// filing::usual_waits.end_ms), and for those that never reached the file, followed by their
// staff numbers and a line end.
inline constexpr std::string_view msg_waiting_at_end =
    "还有记录未写入数据文件 tarvik.txt，正在等待该文件空出（最多 60 秒，按 Ctrl-C 不再等待）……\n";
// On a Windows console only, once the end's wait has passed with records still waiting, as
// long as the clerk asks for more: a window that closes at the program's end would otherwise
// hide the list of what is lost.
inline constexpr std::string_view ask_keep_waiting =
    "还有记录未写入数据文件 tarvik.txt：继续等待请按：1，放弃等待请按：2\n";
inline constexpr std::string_view msg_unfiled_numbers =
    "以下职工号的记录未能写入数据文件 tarvik.txt，已随程序结束丢失：";
inline constexpr std::string_view msg_sync_failed =
    "数据文件 tarvik.txt 未能存到磁盘上：上次保存以来的记录可能会在断电或死机后丢失。\n";

// Search.
inline constexpr std::string_view prompt_search_education = "输入职工学历:\n";
inline constexpr std::string_view prompt_search_number = "输入职工号:\n";
inline constexpr std::string_view prompt_search_name = "输入职工姓名:\n";
inline constexpr std::string_view msg_not_found = "查询失败\n";

// Delete and modify.
inline constexpr std::string_view menu_query =
    "请选择要删除和修改对象的查询信息：\n1.职工号\n2.姓名\n3.退出\n";
inline constexpr std::string_view prompt_confirm = "是否继续执行操作:1.是2.否\n";
inline constexpr std::string_view menu_field =
    "请输入想要修改的信息：1.职工号2.姓名3.性别4.年龄5.学历6.工资7.地址8.号码9.退出\n";

// Said when the data file cannot be opened; deliberately without a line end.
inline constexpr std::string_view msg_cannot_open = "Cannot open file";
