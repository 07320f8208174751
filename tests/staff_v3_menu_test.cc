// The full edition's main menu and display.
#include <gtest/gtest.h>

#include "harness.h"
#include "staff_v3_screens.h"

namespace {

using v3::menu;

class StaffV3Menu : public testing::TestWithParam<transcript_case> {};

TEST_P(StaffV3Menu, Transcript) { check_transcript(STAFF_V3, GetParam()); }

// The expected screen has one menu for each choice read: 7, -1 and 0 make three, and 0 ends the
// run without another.
const transcript_case menu_cases[] = {
    {.name = "ZeroEndsAtOnce", .input = "0\n", .screen = menu, .file_absent_after = true},
    {.name = "OtherChoicesBringTheMenuBack", .input = "7\n-1\n0\n", .screen = menu + menu + menu},
    {.name = "DisplayOfEmptyRegisterPrintsNothing", .input = "2\n0\n", .screen = menu + menu},
    {.name = "EndOfInputEndsCleanly", .input = "", .screen = menu},
};

// Case names become part of the test names, so each must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Menu, StaffV3Menu, testing::ValuesIn(menu_cases),
                         [](const auto& p) { return p.param.name; });

}  // namespace
