// Texts that the second and full editions share, byte for byte.
#pragma once

#include <string_view>

namespace records {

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
    "登记表已满（最多 9000 条记录），这次录入到此结束。\n";
// A record the data file cannot take yet waits in memory and is filed later.
inline constexpr std::string_view msg_write_failed =
    "这条记录没能写进数据文件 tarvik.txt（磁盘已满或不能写入）：它先留在内存中，程序稍后会自动再写，请不要关闭程序。\n";
inline constexpr std::string_view msg_file_in_use =
    "数据文件 tarvik.txt 在另一个程序里开着（例如电子表格），不能写入：请在那个程序里关闭它。这条记录先留在内存中，文件关闭后会自动写入。\n";
inline constexpr std::string_view msg_line_started =
    "数据文件 tarvik.txt 的最后一行不完整（例如上次停电）：新记录另起一行保存，那一行保持原样。\n";
inline constexpr std::string_view msg_file_busy =
    "数据文件 tarvik.txt 正被另一个程序占用：这条记录先留在内存中，等那个程序用完后自动写入，您可以继续工作。\n";
inline constexpr std::string_view msg_file_broken =
    "这条记录没能完整写进数据文件 tarvik.txt，写进去的部分也没能去掉：文件末尾现在留有半条记录。这条记录先留在内存中，程序去掉那半条后会自动写入。\n";
inline constexpr std::string_view msg_file_still_broken =
    "数据文件 tarvik.txt 末尾仍留有半条记录：这条记录先留在内存中，程序去掉那半条后会自动写入。\n";
inline constexpr std::string_view msg_waiting_filed =
    "等待中的记录已全部写入数据文件 tarvik.txt。\n";
// Another program saved the file by putting a new one in its place, or renamed or removed it.
inline constexpr std::string_view msg_file_replaced =
    "数据文件 tarvik.txt 已被其他程序替换、改名或删除：以后的记录写入现在名为 tarvik.txt 的文件（没有时新建一个）。\n";
// On standard error at the program's end, while records still wait (for at most
// filing::usual_waits.end_ms), and for those that never reached the file, followed by their
// staff numbers and a line end. The first is true of every cause; each of the others names
// the cause the records wait for: another program's turn on the file (busy), a program that
// has it open and lets nobody write (in use, on Windows), a write that failed (a full disk),
// and a part of a record that could not be cut off again (broken).
inline constexpr std::string_view msg_waiting_at_end =
    "还有记录没写进数据文件 tarvik.txt：程序最多再试 60 秒（按 Ctrl-C 不再等待）……\n";
inline constexpr std::string_view msg_waiting_at_end_busy =
    "还有记录没写进数据文件 tarvik.txt，因为另一个程序正占用这个文件：程序最多再等 60 秒，等那个程序用完（按 Ctrl-C 不再等待）……\n";
inline constexpr std::string_view msg_waiting_at_end_in_use =
    "还有记录没写进数据文件 tarvik.txt，因为它在另一个程序里开着（例如电子表格）：请在那个程序里关闭它。程序最多再等 60 秒（按 Ctrl-C 不再等待）……\n";
inline constexpr std::string_view msg_waiting_at_end_failed =
    "还有记录没写进数据文件 tarvik.txt，因为磁盘已满或不能写入：程序最多再试 60 秒（按 Ctrl-C 不再等待）……\n";
inline constexpr std::string_view msg_waiting_at_end_broken =
    "还有记录没写进数据文件 tarvik.txt，因为文件末尾留有去不掉的半条记录：程序最多再试 60 秒（按 Ctrl-C 不再等待）……\n";
// On a Windows console only, once the end's wait has passed with records still waiting, as
// long as the clerk asks for more: a window that closes at the program's end would otherwise
// hide the list of what is lost.
inline constexpr std::string_view ask_keep_waiting =
    "还有记录没写进数据文件 tarvik.txt：继续等待请按：1，不再等待（这些记录会丢失）请按：2\n";
inline constexpr std::string_view msg_unfiled_numbers =
    "下面这些职工号的记录没能写进数据文件 tarvik.txt，程序结束后就没有了，请以后重新录入：";
inline constexpr std::string_view msg_sync_failed =
    "电脑没能确认数据文件 tarvik.txt 已经存到磁盘上：如果现在停电或死机，最近录入的记录可能会丢失。请告诉管理电脑的人。\n";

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

}  // namespace records
