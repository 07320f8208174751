// What every edition says on its way out, outside the dialogue.
#pragma once

#include <string_view>

namespace io {

static_assert(sizeof("主") == 3, "dialogue texts must be compiled to GBK (-fexec-charset=GBK)");

// On standard error, when standard input fails (a device error, not its end).
inline constexpr std::string_view msg_input_failed = "无法读取键盘输入（或回答文件），程序结束。\n";

// On standard error, when the program is started with its standard output closed: nobody
// could see the dialogue.
inline constexpr std::string_view msg_output_closed = "程序没有可以显示的窗口，已结束。\n";

// In a console window opened for the program alone, after its last words: the window would
// close with the program and take them along.
inline constexpr std::string_view msg_press_any_key = "按任意键关闭窗口……";

}  // namespace io
