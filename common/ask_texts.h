// What the clerk is told when an answer cannot be taken. Every edition uses these.
#pragma once

#include <string_view>

static_assert(sizeof("主") == 3, "dialogue texts must be compiled to GBK (-fexec-charset=GBK)");

inline constexpr std::string_view msg_need_int = "输入有误：这里需要一个整数，请重新输入。\n";
inline constexpr std::string_view msg_int_range =
    "输入有误：整数须在 -2147483648 到 2147483647 之间，请重新输入。\n";
inline constexpr std::string_view msg_need_number =
    "输入有误：这里需要一个数（例如 3000 或 2500.5），请重新输入。\n";
inline constexpr std::string_view msg_number_range =
    "输入有误：这个数超出了可以保存的范围，请重新输入。\n";
inline constexpr std::string_view msg_text_nul = "输入有误：文字中不能含有空字符，请重新输入。\n";

// One per field capacity (terminating zero byte included), so that the limit is told in bytes.
inline constexpr std::string_view msg_text_too_long_3 =
    "输入过长：最多 3 个字节（一个汉字占 2 个字节），请重新输入。\n";
inline constexpr std::string_view msg_text_too_long_15 =
    "输入过长：最多 15 个字节（一个汉字占 2 个字节），请重新输入。\n";
inline constexpr std::string_view msg_text_too_long_29 =
    "输入过长：最多 29 个字节（一个汉字占 2 个字节），请重新输入。\n";
inline constexpr std::string_view msg_text_too_long_31 =
    "输入过长：最多 31 个字节（一个汉字占 2 个字节），请重新输入。\n";
inline constexpr std::string_view msg_text_too_long = "输入过长，请重新输入。\n";
