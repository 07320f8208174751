// The full edition's main menu and display.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

const std::string menu =
    "主菜单:\n"
    "请选择您需要的功能:\n"
    "录入职工信息请按：1\n"
    "浏览职工信息请按: 2\n"
    "查询职工信息请按：3\n"
    "删除、修改职工信息请按： 4\n"
    "读取当前文件内容请按： 5\n"
    "退出请按：0\n";

class StaffV3Menu : public testing::TestWithParam<transcript_case> {};

TEST_P(StaffV3Menu, Transcript) { check_transcript(STAFF_V3, GetParam()); }

const transcript_case menu_cases[] = {
    {.name = "ZeroEndsAtOnce", .input = "0\n", .screen = menu, .file_absent_after = true},
    {.name = "OtherChoicesBringTheMenuBack", .input = "7\n-1\n0\n", .screen = menu + menu + menu},
    {.name = "DisplayOfEmptyRegisterPrintsNothing", .input = "2\n0\n", .screen = menu + menu},
    {.name = "EndOfInputEndsCleanly", .input = "", .screen = menu},
};

INSTANTIATE_TEST_SUITE_P(Menu, StaffV3Menu, testing::ValuesIn(menu_cases),
                         [](const auto& p) { return p.param.name; });

}  // namespace
