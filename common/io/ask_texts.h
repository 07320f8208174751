// What the clerk is told when an answer cannot be taken. Every edition uses these.
#pragma once

#include <cstddef>
#include <string_view>

namespace io {

static_assert(sizeof("主") == 3, "dialogue texts must be compiled to GBK (-fexec-charset=GBK)");

inline constexpr std::string_view msg_need_int =
    "输入有误：这里需要一个整数（请用半角数字 0 到 9），请重新输入。\n";
inline constexpr std::string_view msg_int_range =
    "输入有误：这个数太大或太小，这里的整数只能在 -2147483648 到 2147483647 之间，请重新输入。\n";
// The telephone is a number, not a text: no 11-digit mobile number fits it.
inline constexpr std::string_view msg_phone_range =
    "输入有误：数字太大。电话只能存不大于 2147483647 的数（最多 10 位），11 位的手机号码存不下；请输入别的号码，或者输入 0。\n";
inline constexpr std::string_view msg_need_number =
    "输入有误：工资要输入一个数（请用半角数字，例如 3000 或 2500.5），请重新输入。\n";
inline constexpr std::string_view msg_number_range =
    "输入有误：这个数太大或太小，存不下，请重新输入。\n";
inline constexpr std::string_view msg_text_nul =
    "输入有误：这一行含有无法保存的控制字符，请重新输入。\n";

inline constexpr std::string_view msg_number_too_long =
    "输入有误：这个数太长（最多 200 个字符），请重新输入。\n";

// At a terminal, a number answered with more on its line: the head, then the line as typed
// (cut_mark after it when only its start is shown), then what the question takes.
inline constexpr std::string_view msg_not_alone_head = "输入有误：“";
inline constexpr std::string_view cut_mark = "……";
inline constexpr std::string_view msg_not_alone_any =
    "”里除了数字还有别的内容。这里只能输入一个整数，请重新输入。\n";
inline constexpr std::string_view msg_not_alone_staff_number =
    "”里除了数字还有别的内容。职工号只写数字，姓名在下一个问题输入，请重新输入。\n";
inline constexpr std::string_view msg_not_alone_age =
    "”里除了数字还有别的内容。年龄只写数字，不带“岁”（例如 35），请重新输入。\n";
inline constexpr std::string_view msg_not_alone_phone =
    "”里除了数字还有别的内容。电话只能存一个整数，不能带区号、“-”或空格（例如 62345678），请重新输入。\n";
inline constexpr std::string_view msg_not_alone_wage =
    "”里除了数字还有别的内容。工资只写数字，可以带小数点，不带“元”（例如 3000 或 2500.5），请重新输入。\n";
inline constexpr std::string_view msg_not_alone_whole_wage =
    "”里除了数字还有别的内容。这个版本的工资只写整数，不带小数和“元”（例如 3000），请重新输入。\n";

// On standard error, once, at the first line of an answer file (or pipe) that reads as
// UTF-8 where a text is answered: its records are filed as read, so the clerk learns at once
// how to give the program the GBK it reads. Where the system has iconv, and where Notepad is
// the way to convert (platform::text_converter).
inline constexpr std::string_view msg_answers_in_utf8_iconv =
    "注意：回答文件像是 UTF-8 编码的，而程序按 GBK 读回答，所以这些记录中的汉字会保存成乱码。请先把回答文件转换成 GBK 再用：iconv -f UTF-8 -t GBK 回答.txt > 回答-gbk.txt\n";
inline constexpr std::string_view msg_answers_in_utf8_notepad =
    "注意：回答文件像是 UTF-8 编码的，而程序按 GBK 读回答，所以这些记录中的汉字会保存成乱码。请先把回答文件转换成 GBK 再用：用记事本打开它，“另存为”时编码选 ANSI。\n";

// A text too long for its field is told the limit in Chinese characters and in letters and
// digits (a Chinese character takes the room of two), so there is one complaint per field
// capacity (terminating zero byte included); a field of a capacity that has none here does
// not compile.
template <std::size_t capacity>
inline constexpr std::string_view msg_text_too_long = {};
template <>
inline constexpr std::string_view msg_text_too_long<4> =
    "输入过长：最多 1 个汉字（或 3 个字母、数字），请重新输入。\n";
template <>
inline constexpr std::string_view msg_text_too_long<16> =
    "输入过长：最多 7 个汉字（或 15 个字母、数字），请重新输入。\n";
template <>
inline constexpr std::string_view msg_text_too_long<30> =
    "输入过长：最多 14 个汉字（或 29 个字母、数字），请重新输入。\n";
template <>
inline constexpr std::string_view msg_text_too_long<32> =
    "输入过长：最多 15 个汉字（或 31 个字母、数字），请重新输入。\n";

}  // namespace io
