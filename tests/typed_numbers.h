// A clerk at a terminal answers a number question with more than the number, as people write
// an age, a staff number and a name, a telephone with its area code: each answer is either
// taken as meant or refused, with what was typed quoted, and asked again; nothing of a
// refused line answers the next question. Shared by the terminal tests of the POSIX programs
// (at a UTF-8 and a GBK terminal) and of the Windows ones (at Wine's console).
#pragma once

#include <string>
#include <vector>

#include "harness.h"
#include "record_lines.h"

struct typed_step {
  std::string shown;  // waited for on the screen, UTF-8
  std::string typed;  // then typed, UTF-8, without the Enter; nothing when empty
};

// Two records whose every number is first answered as a clerk might type it, then a
// modification of the first one's telephone, then the register shown.
inline const std::vector<typed_step> typed_number_dialogue = {
    {"退出请按：0", "1"},
    {"请输入输入职工个数:", "2"},
    {"请输入职工号：", "1001张三"},
    {"输入有误：“1001张三”里除了数字还有别的内容。职工号只写数字，姓名在下一个问题输入，请重新输入。",
     ""},
    {"请输入职工号：", "1001"},
    {"请输入姓名：", "张三"},
    {"请输入性别：", "男"},
    {"请输入年龄：", "35岁"},
    {"输入有误：“35岁”里除了数字还有别的内容。年龄只写数字，不带“岁”（例如 35），请重新输入。", ""},
    {"请输入年龄：", "３５"},
    {"请输入学历：", "本科"},
    {"请输入工资：", "3000元"},
    {"输入有误：“3000元”里除了数字还有别的内容。工资只写数字", ""},
    {"请输入工资：", "3000"},
    {"请输入地址：", "北京"},
    {"请输入电话：", "010-62345678"},
    {"输入有误：“010-62345678”里除了数字还有别的内容。电话只能存一个整数，不能带区号、“-”或空格",
     ""},
    {"请输入电话：", "13812345678"},
    {"输入有误：数字太大。电话只能存不大于 2147483647 的数（最多 10 位），11 位的手机号码存不下",
     ""},
    {"请输入电话：", "  62345678  "},
    {"请输入职工号：", "1002"},
    {"请输入姓名：", "李四"},
    {"请输入性别：", "女"},
    {"请输入年龄：", " 28"},
    {"请输入学历：", "大专"},
    {"请输入工资：", "２５００．５"},
    {"请输入地址：", "上海"},
    {"请输入电话：", "87654321"},
    {"结束请按：o", "o"},
    {"1001主菜单:", "4"},
    {"修改信息请按：2", "2"},
    {"3.退出", "1"},
    {"输入职工号:", "1001"},
    {"该对象的i值为：0", ""},
    {"是否继续执行操作:1.是2.否", "1 是"},
    {"输入有误：“1 是”里除了数字还有别的内容。这里只能输入一个整数，请重新输入。", ""},
    {"是否继续执行操作:1.是2.否", "1"},
    {"请输入想要执行操作对象的i值：", "0"},
    {"9.退出", "8"},
    {"请输入电话：", "5888-1234"},
    {"输入有误：“5888-1234”里除了数字还有别的内容。", ""},
    {"请输入电话：", "58881234"},
    {"9.退出", "9"},
    {"退出请按：0", "2"},
    {"号码：58881234", ""},
    {"号码：87654321", ""},
    {"退出请按：0", "0"},
};

// The data file afterwards: the records as they were meant, the modification in memory only.
inline const std::string typed_number_file =
    record_line("1001", gbk("张三"), gbk("男"), "35", gbk("本科"), "3000.000000", gbk("北京"),
                "62345678") +
    record_line("1002", gbk("李四"), gbk("女"), "28", gbk("大专"), "2500.500000", gbk("上海"),
                "87654321");
