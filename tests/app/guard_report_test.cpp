// The exception guard with the desktop's report on a started core: a throwing handler is
// recorded silently, reported once with its error dialog, a second failure while that dialog
// is open shows nothing, and the program goes on; the command log stays well-formed XML.
#include "app/guard_report.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "app/desktop_notify.h"
#include "app/message_logged.h"
#include "framework/core/orvix_core.h"
#include "framework/util/exceptions.h"
#include "framework/util/session_log.h"
#include "platform/message_box/message_box.h"
#include "platform/mfc/exception_guard.h"
#include "tests/app/desktop_root.h"
#include "tests/support/started_core.h"
#include "tests/support/test_env.h"

namespace {

RGuardSite g_site{"CMainFrame", "OnCmdMsg", "ERR_EXCEPTION_ONCMDMSG"};
int g_dialogs = 0;
bool g_nestedHandled = true;

/// While the error dialog is open, the same entry fails again.
int DialogThatFailsAgain(ShowOnceRequest&) {
    ++g_dialogs;
    g_nestedHandled = GuardCall(
        g_site, [] { throw std::runtime_error("again"); }, [] { return std::string("Args nID=7, nCode=0."); });
    return IDOK;
}

}  // namespace

TEST(GuardReport, FailureIsRecordedReportedOnceAndHandled) {
    auto core = std::make_unique<COrvixCore>();
    core->SetNotifyCallback(DesktopNotify);
    ASSERT_EQ(testenv::StartCore(*core, testenv::DesktopDataRoot("guard")), core.get());
    GuardReportInstall();
    MessageBoxLoggedSetDialog(DialogThatFailsAgain);

    bool after = false;
    const bool returned = GuardCall(
        g_site, [] { throw CException("broken <handler> & more"); }, [] { return std::string("Args nID=32800, nCode=0."); });
    after = true;  // the program goes on
    EXPECT_FALSE(returned);
    EXPECT_TRUE(after);
    EXPECT_EQ(g_dialogs, 1) << "the nested failure showed no second dialog";
    EXPECT_FALSE(g_nestedHandled);
    EXPECT_EQ(g_site.reporting, 0);

    const std::string errors = testenv::ReadFile(core->Logs().Path(LOG_ERROR));
    EXPECT_EQ(testenv::CountOf(errors, "Error: exception in CMainFrame::OnCmdMsg().\nArgs nID=32800, nCode=0.\n"), 1u)
        << errors;
    EXPECT_EQ(errors.find("nID=7"), std::string::npos) << "no error line while the report is open";
    const std::string messages = testenv::ReadFile(core->Logs().Path(LOG_MSSG));
    EXPECT_NE(messages.find("Exception in OnCmdMsg();\ncause = broken <handler> & more"), std::string::npos) << messages;
    EXPECT_NE(messages.find("cause = UNKNOWN"), std::string::npos) << "the nested failure is recorded too";
    const std::string commands = testenv::ReadFile(core->Logs().Path(LOG_HIST));
    EXPECT_NE(commands.find("silent='1'><text s='Exception in OnCmdMsg();"), std::string::npos) << commands;
    EXPECT_NE(commands.find("user name='Message' button='OK' ID='" + LogAttrText("ERR_EXCEPTION_ONCMDMSG") + "'"), std::string::npos);

    core->Logs().CloseAll();
    if (testenv::HaveTool("xmllint"))
        EXPECT_EQ(testenv::Run("xmllint --noout '" + core->Logs().Path(LOG_HIST) + "'").exitCode, 0);
    MessageBoxLoggedSetDialog(nullptr);
    GuardSetReport({});
    g_site.suppressed = 0;
}
