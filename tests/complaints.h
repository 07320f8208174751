// What every edition says when an answer cannot be taken, spelled out once for the tests.
#pragma once

#include <string>

// Complaint texts in Chinese, kept as inline constants so that all test sources including them
// share one definition; each text ends in its own newline.
inline const std::string need_int = "输入有误：这里需要一个整数（请用半角数字 0 到 9），请重新输入。\n";
inline const std::string int_range =
    "输入有误：这个数太大或太小，这里的整数只能在 -2147483648 到 2147483647 之间，请重新输入。\n";
inline const std::string phone_range =
    "输入有误：数字太大。电话只能存不大于 2147483647 的数（最多 10 位），11 位的手机号码存不下；请输入别的号码，或者输入 0。\n";
inline const std::string need_number =
    "输入有误：工资要输入一个数（请用半角数字，例如 3000 或 2500.5），请重新输入。\n";
inline const std::string number_range = "输入有误：这个数太大或太小，存不下，请重新输入。\n";
// About the numeral's length, not its value: 1e999 is short yet out of range.
inline const std::string number_too_long =
    "输入有误：这个数太长（最多 200 个字符），请重新输入。\n";
inline const std::string text_nul = "输入有误：这一行含有无法保存的控制字符，请重新输入。\n";
// The suffix counts GBK bytes, two per Chinese character, so 3 bytes hold one and 15 hold seven.
inline const std::string too_long_3 =
    "输入过长：最多 1 个汉字（或 3 个字母、数字），请重新输入。\n";
inline const std::string too_long_15 =
    "输入过长：最多 7 个汉字（或 15 个字母、数字），请重新输入。\n";
inline const std::string too_long_29 =
    "输入过长：最多 14 个汉字（或 29 个字母、数字），请重新输入。\n";
inline const std::string too_long_31 =
    "输入过长：最多 15 个汉字（或 31 个字母、数字），请重新输入。\n";
