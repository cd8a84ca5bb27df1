// The logged show-once warning, the common-dialog error messages and the framework's
// show-once warning, on a started core with the desktop's notification callback and a
// scripted dialog in place of the widget.
#include "app/message_logged.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/desktop_notify.h"
#include "framework/api/orvix.h"
#include "framework/core/orvix_core.h"
#include "framework/util/session_log.h"
#include "framework/util/show_once.h"
#include "framework/util/titles.h"
#include "platform/message_box/message_box.h"
#include "tests/app/desktop_root.h"
#include "tests/support/test_env.h"

namespace {

/// The scripted dialog: answers and the box's state to leave, and what it was shown.
struct Script {
    // A fresh Script presses OK and leaves the box clear. Start assigns one before each core, so a
    // test sets only the answers it needs and inherits none from the test before.
    int button = IDOK;
    int tick = 0;
    std::vector<ShowOnceRequest> shown;
};
Script g_script;

// The request is copied before the box's state is written, so shown keeps what the caller asked
// for and not the answer. The tick goes back through the reference, and the pressed button is the
// return value.
int ScriptedDialog(ShowOnceRequest& request) {
    g_script.shown.push_back(request);
    request.dontShow = g_script.tick;
    return g_script.button;
}

std::vector<NotifyMessageBox> g_boxes;
// The recorded NotifyMessageBox holds only a pointer to its text, which need not outlive the
// callback. The string copied here is what tests compare after the call has returned.
std::vector<std::string> g_boxTexts;
int RecordBox(const NotifyMessageBox& box) {
    g_boxes.push_back(box);
    g_boxTexts.push_back(box.text);
    return IDOK;
}

class MessageLogged : public ::testing::Test {
protected:
    void Start(const std::vector<std::string>& extra = {}) {
        g_script = Script();
        g_boxes.clear();
        g_boxTexts.clear();
        MessageBoxLoggedSetDialog(ScriptedDialog);
        DesktopSetMessageBox(RecordBox);
        root = testenv::DesktopDataRoot("logged-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        core = std::make_unique<COrvixCore>();
        ASSERT_EQ(testenv::StartDesktopCore(*core, root, extra), core.get()) << OrvixGetLastError(nullptr);
    }
    // The core goes first, while the recorders are still installed, so a message raised during its
    // destruction cannot open a real dialog.
    void TearDown() override {
        core.reset();
        MessageBoxLoggedSetDialog(nullptr);
        DesktopSetMessageBox(nullptr);
    }
    // Reads the history log afresh on each call, so a count taken earlier can be compared with one
    // taken after another warning.
    std::string Commands() { return testenv::ReadFile(core->Logs().Path(LOG_HIST)); }

    std::string root;
    std::unique_ptr<COrvixCore> core;
};

}  // namespace

TEST_F(MessageLogged, DontShowAgainSilencesTheSiteWithoutALogLine) {
    Start();
    core->Titles().SetTitle("WRN_TEST_ONCE", "First line\nsecond line", TITLE_PROGRAM);
    // The caller owns the suppression flag, one int for each call site. MessageBoxLogged writes
    // the box's state to it and reads it on the next call.
    int site = 0;
    g_script.tick = 1;
    EXPECT_EQ(MessageBoxLogged(nullptr, &site, "WRN_TEST_ONCE"), IDOK);
    ASSERT_EQ(g_script.shown.size(), 1u);
    EXPECT_EQ(g_script.shown[0].text, "First line\r\nsecond line") << "line feeds shown as CR LF";
    EXPECT_EQ(g_script.shown[0].caption, core->Titles().Lookup("STR_EROVAN2", TITLE_GET));
    EXPECT_EQ(site, 1);
    const size_t logged = testenv::CountOf(Commands(), "ID='" + LogAttrText("WRN_TEST_ONCE") + "'");
    EXPECT_EQ(logged, 1u);
    EXPECT_NE(Commands().find("button='OK' ID='" + LogAttrText("WRN_TEST_ONCE") + "'><text s='First line"), std::string::npos) << Commands();

    // A silenced site answers 0, which differs from the IDOK of a shown dialog, and neither the
    // number of dialogs nor the number of log lines grows.
    EXPECT_EQ(MessageBoxLogged(nullptr, &site, "WRN_TEST_ONCE"), 0);
    EXPECT_EQ(g_script.shown.size(), 1u);
    EXPECT_EQ(testenv::CountOf(Commands(), "ID='" + LogAttrText("WRN_TEST_ONCE") + "'"), logged) << "no log line for a silenced site";

    int other = 0;  // another call site is not silenced
    EXPECT_EQ(MessageBoxLogged(nullptr, &other, "WRN_TEST_ONCE"), IDOK);
}

TEST_F(MessageLogged, EscapeClearsTheSuppressionEvenWhenTicked) {
    Start();
    int site = 0;
    g_script.button = IDCANCEL;
    g_script.tick = 1;
    // The script returns IDCANCEL together with a ticked box. The cancel wins: site stays 0, so
    // the identical second call shows the dialog again and the count reaches 2.
    EXPECT_EQ(MessageBoxLogged("STR_EROVAN2_ERROR", &site, "ERR_EXCEPTION_ONCMDMSG"), IDCANCEL);
    EXPECT_EQ(site, 0);
    EXPECT_EQ(MessageBoxLogged("STR_EROVAN2_ERROR", &site, "ERR_EXCEPTION_ONCMDMSG"), IDCANCEL);
    EXPECT_EQ(g_script.shown.size(), 2u);
    EXPECT_NE(Commands().find("button='CANCEL' ID='" + LogAttrText("ERR_EXCEPTION_ONCMDMSG") + "'"), std::string::npos);
}

TEST_F(MessageLogged, AutomationShowsNothingAndLogsNone) {
    Start({"/Automation"});
    int site = 0;
    // Automation gives the same 0 as a silenced site but still writes a log line, with (NONE) as
    // its button, and leaves the site's flag alone.
    EXPECT_EQ(MessageBoxLogged(nullptr, &site, "ERR_EXCEPTION_ONCMDMSG"), 0);
    EXPECT_TRUE(g_script.shown.empty());
    EXPECT_EQ(site, 0);
    EXPECT_NE(Commands().find("button='(NONE)' ID='" + LogAttrText("ERR_EXCEPTION_ONCMDMSG") + "'"), std::string::npos) << Commands();
}

TEST_F(MessageLogged, LoggedKeyAndTextAreEncoded) {
    Start();
    // A key the title table knows, holding characters an attribute value cannot.
    core->Titles().SetTitle("it's <odd>", "Text with ' and & and <", TITLE_PROGRAM);
    int site = 0;
    MessageBoxLogged(nullptr, &site, "it's <odd>");
    int unknown = 0;
    MessageBoxLogged(nullptr, &unknown, "NOT_A_KNOWN_KEY");
    const std::string commands = Commands();
    // A raw apostrophe would end the single-quoted attribute after "it", so the unescaped form
    // must not occur anywhere in the log.
    EXPECT_EQ(commands.find("ID='it's"), std::string::npos);
    EXPECT_NE(commands.find("ID='it&apos;s &lt;odd&gt;'"), std::string::npos) << commands;
    EXPECT_NE(commands.find("text s='Text with &apos; and &amp; and &lt;'"), std::string::npos) << commands;
    EXPECT_NE(commands.find("ID='?'"), std::string::npos) << "an unknown key is logged as ?";
    // The logs are closed first so that xmllint reads a file nobody is still writing. Without the
    // tool, only the text searches above apply.
    core->Logs().CloseAll();
    if (testenv::HaveTool("xmllint"))
        EXPECT_EQ(testenv::Run("xmllint --noout '" + core->Logs().Path(LOG_HIST) + "'").exitCode, 0);
}

TEST_F(MessageLogged, FrameworkShowOnceWarningUsesTheDialogAndItsBox) {
    Start();
    bool remembered = false;
    g_script.tick = 0;
    // Here the flag is a bool, but the scripted dialog is the same. Tick 0 leaves it false, tick 1
    // sets it, and the third call then answers 0 without a dialog, so two requests are recorded
    // for three calls.
    EXPECT_EQ(ShowOnceDialog(nullptr, &remembered, "WRN_ATTR_DIGITS_HIDDEN"), IDOK);
    EXPECT_FALSE(remembered) << "OK without the box ticked: shown again next time";
    g_script.tick = 1;
    EXPECT_EQ(ShowOnceDialog(nullptr, &remembered, "WRN_ATTR_DIGITS_HIDDEN"), IDOK);
    EXPECT_TRUE(remembered);
    EXPECT_EQ(ShowOnceDialog(nullptr, &remembered, "WRN_ATTR_DIGITS_HIDDEN"), 0);
    ASSERT_EQ(g_script.shown.size(), 2u);
    EXPECT_EQ(g_script.shown[0].text, core->Titles().Lookup("WRN_ATTR_DIGITS_HIDDEN", TITLE_GET));
    EXPECT_TRUE(g_boxes.empty()) << "the plain message box is not used";
}

TEST_F(MessageLogged, HeadlessHostKeepsThePlainWarning) {
    Start();
    core->SetNotifyCallback(nullptr);  // no interface: the headless answers
    bool remembered = false;
    EXPECT_EQ(ShowOnceDialog(nullptr, &remembered, "WRN_ATTR_DIGITS_HIDDEN"), 0);
    EXPECT_FALSE(remembered);
    EXPECT_TRUE(g_script.shown.empty());
    EXPECT_NE(Commands().find("ID='WRN_ATTR_DIGITS_HIDDEN'"), std::string::npos) << "logged by the message routine";
}

TEST_F(MessageLogged, CommonDialogErrorsThroughTheFunctionApi) {
    Start();
    EXPECT_EQ(DialogCDError(12), IDOK);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxTexts[0], "Unknown error.");
    // Masking leaves only the icon bits, so the check does not depend on which buttons the type
    // asks for.
    EXPECT_EQ(g_boxes[0].type & MB_ICONMASK, MB_ICONSTOP);
    EXPECT_EQ(DialogCDError(0), 0);
    EXPECT_EQ(g_boxes.size(), 1u) << "code 0 shows nothing";

    core->SetNotifyCallback(nullptr);
    EXPECT_EQ(DialogCDError(12), 0) << "the headless host keeps 0";
    EXPECT_EQ(DialogCDError(0), 0);
    EXPECT_EQ(g_boxes.size(), 1u);
}

// Needs no core, since the function only maps a number to a key. Several pairs straddle the end of
// a range: 11 still has a key while 12 is unknown, and likewise 0x100B and 0x100C, or 0x3003 and
// 0x3004.
TEST(CommDlgError, CodesSelectTheirKeysInTheirPublishedOrder) {
    const struct {
        unsigned code;
        const char* key;
    } cases[] = {
        {0, ""},
        {0xFFFF, "IDS_DIALOGFAILURE"},
        {1, "IDS_STRUCTSIZE"},
        {11, "IDS_NOHOOK"},
        {12, "Unknown error."},
        {0x1001, "IDS_SETUPFAILURE"},
        {0x100B, "IDS_PRINTERNOTFOUND"},
        {0x100C, "Unknown error."},
        {0x2001, "IDS_NOFONTS"},
        {0x3001, "IDS_SUBCLASSFAILURE"},
        {0x3003, "IDS_BUFFERTOOSMALL"},
        {0x3004, "Unknown error."},
    };
    for (const auto& c : cases) EXPECT_EQ(CommDlgErrorKey(c.code), c.key) << c.code;
}
