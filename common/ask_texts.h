// What the clerk is told when an answer cannot be taken. Every edition uses these.
#pragma once

#include <cstddef>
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

inline constexpr std::string_view msg_number_too_long =
    "输入有误：这个数太长（最多 200 个字符），请重新输入。\n";

// A text too long for its field is told the limit in bytes, so there is one complaint per
// field capacity (terminating zero byte included); a field of a capacity that has none here
// does not compile.
template <std::size_t capacity>
inline constexpr std::string_view msg_text_too_long = {};
template <>
inline constexpr std::string_view msg_text_too_long<4> =
    "输入过长：最多 3 个字节（一个汉字占 2 个字节），请重新输入。\n";
template <>
inline constexpr std::string_view msg_text_too_long<16> =
    "输入过长：最多 15 个字节（一个汉字占 2 个字节），请重新输入。\n";
template <>
inline constexpr std::string_view msg_text_too_long<30> =
    "输入过长：最多 29 个字节（一个汉字占 2 个字节），请重新输入。\n";
template <>
inline constexpr std::string_view msg_text_too_long<32> =
    "输入过长：最多 31 个字节（一个汉字占 2 个字节），请重新输入。\n";
