// What every edition says when an answer cannot be taken, spelled out once for the tests.
#pragma once

#include <string>

inline const std::string need_int = "输入有误：这里需要一个整数，请重新输入。\n";
inline const std::string int_range =
    "输入有误：整数须在 -2147483648 到 2147483647 之间，请重新输入。\n";
inline const std::string need_number =
    "输入有误：这里需要一个数（例如 3000 或 2500.5），请重新输入。\n";
inline const std::string number_range = "输入有误：这个数超出了可以保存的范围，请重新输入。\n";
inline const std::string number_too_long =
    "输入有误：这个数太长（最多 200 个字符），请重新输入。\n";
inline const std::string text_nul = "输入有误：文字中不能含有空字符，请重新输入。\n";
inline const std::string too_long_3 =
    "输入过长：最多 3 个字节（一个汉字占 2 个字节），请重新输入。\n";
inline const std::string too_long_15 =
    "输入过长：最多 15 个字节（一个汉字占 2 个字节），请重新输入。\n";
inline const std::string too_long_29 =
    "输入过长：最多 29 个字节（一个汉字占 2 个字节），请重新输入。\n";
inline const std::string too_long_31 =
    "输入过长：最多 31 个字节（一个汉字占 2 个字节），请重新输入。\n";
