// What staff_workbook says in the export shortcut's window, and the workbook's name.
#pragma once

#include <string_view>

namespace staff_workbook {

static_assert(sizeof("主") == 3, "dialogue texts must be compiled to GBK (-fexec-charset=GBK)");

// The workbook written in the register's folder, as the clerk's guide names it.
inline constexpr const char* workbook_file = "职工.xlsx";

// On standard error, when staff_export.exe is not beside staff_workbook.exe.
inline constexpr std::string_view msg_export_not_started =
    "无法启动 staff_export.exe（它应该和 staff_workbook.exe 在同一个文件夹里）：请重新安装职工登记表。\n";

// On standard error, when the workbook was written but nothing opens it.
inline constexpr std::string_view msg_workbook_not_opened =
    "职工.xlsx 已导出到登记表的文件夹，但是这台电脑上没有能打开它的程序（例如 Excel 或 WPS 表格）。\n";

}  // namespace staff_workbook
