// What every edition says on its way out, outside the dialogue.
#pragma once

#include <string_view>

static_assert(sizeof("主") == 3, "dialogue texts must be compiled to GBK (-fexec-charset=GBK)");

// On standard error, when standard input fails (a device error, not its end).
inline constexpr std::string_view msg_input_failed = "读取标准输入失败，程序结束。\n";
