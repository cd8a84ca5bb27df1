// The yes-to-all questions without their windows: the answers that pass, the ones a dialog
// cannot give, and no question under automation.
#include "app/dialogs/yes_all_no.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/core/orvix_core.h"
#include "platform/message_box/message_box.h"
#include "tests/app/desktop_root.h"

namespace {

int g_answer = 0;
int g_asked = 0;
bool g_noToAll = false;
// Counts the calls and keeps noToAll, which shows the test which of the two dialogs asked.
int Scripted(const char*, const char*, bool noToAll) {
    ++g_asked;
    g_noToAll = noToAll;
    return g_answer;
}

TEST(YesAllNoAnswers, EachDialogPassesItsOwnButtonsOnly) {
    YesAllNoSetWindow(Scripted);
    struct Case {
        int button;
        int yesAllNo;
        int yesAllNoAll;
    };
    // Each row holds the button pressed, then what the dialog without and the one with "No to all"
    // must return. IDNOTOALL passes only in the second, as 263, and becomes 0 in the first. IDOK
    // belongs to neither, so both return 0, while Cancel passes through as 2.
    const Case cases[] = {{IDYES, 6, 6},   {IDYESTOALL, 262, 262}, {IDNO, 7, 7},
                          {IDCANCEL, 2, 2}, {IDNOTOALL, 0, 263},    {IDOK, 0, 0}};
    for (const Case& c : cases) {
        g_answer = c.button;
        EXPECT_EQ(DialogYesAllNo("t", "c"), c.yesAllNo) << c.button;
        EXPECT_FALSE(g_noToAll);
        EXPECT_EQ(DialogYesAllNoAll("t", "c"), c.yesAllNoAll) << c.button;
        EXPECT_TRUE(g_noToAll);
    }
    YesAllNoSetWindow(nullptr);
    EXPECT_EQ(DialogYesAllNoAll("t", "c"), 0) << "no window: no answer";
}

TEST(YesAllNoAnswers, UnderAutomationNothingIsAsked) {
    COrvixCore core;
    ASSERT_NE(testenv::StartDesktopCore(core, testenv::DesktopDataRoot("yes_all_no_auto"), {"/Automation"}), nullptr);
    YesAllNoSetWindow(Scripted);
    // The result 0 is also what a missing window gives. With a window installed and IDYESTOALL
    // ready, the unchanged count proves that the question was held back.
    g_asked = 0;
    g_answer = IDYESTOALL;
    EXPECT_EQ(DialogYesAllNo("t", "c"), 0);
    EXPECT_EQ(DialogYesAllNoAll("t", "c"), 0);
    EXPECT_EQ(g_asked, 0);
    YesAllNoSetWindow(nullptr);
}

}  // namespace
