// The live core's title table and logs: built-in titles, loading at start, saving and closing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/core/file_sys.h"
#include "framework/core/notify_host.h"
#include "framework/core/orvix_core.h"
#include "framework/util/session_log.h"
#include "tests/support/test_env.h"

// Follows a core's texts and logs from Init to CloseOrvix. Init reads the title files, the logs go
// to the folder given as /Path:Session, and CloseOrvix writes the user's titles back and ends the
// command log. The tests therefore read titles while a core runs and look at the files only after
// the close, when they are complete.
TEST(CoreTexts, StartUseAndClose) {
    const std::string root = testenv::MakeDir("core_texts");
    testenv::WriteFile("core_texts/Text/en/titles_core.txt", "STR_HELLO\tHello %s\nERR_FILE_CREATE\tOverridden '%s'.\n");
    const std::string user = testenv::WriteFile("core_texts/Text/en/titles_user.txt", "STR_MINE\tmine\n");
    const std::string session = testenv::MakeDir("core_texts/Session");
    COrvixCore core;
    core.SetNotifyCallback(CScriptedHost::Notify);
    core.SetVersionTitles();
    std::vector<std::string> words = {"prog", "/DirRoot=" + root, "/Path:Session=" + session};
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    ASSERT_EQ(core.Init(static_cast<int>(argv.size()), argv.data()), &core);

    EXPECT_STREQ(TitleGet("STR_HELLO"), "Hello %s");
    EXPECT_STREQ(TitleFormat("STR_HELLO", "you", nullptr), "Hello you");
    EXPECT_STREQ(TitleGet("ERR_FILE_CREATE"), "Overridden '%s'.");
    EXPECT_STREQ(TitleFind("STR_APP_TITLE"), "Program version $VERSION$");
    EXPECT_STREQ(TitleFind("NO_SUCH_KEY"), "");
    // Drops what the start-up showed, so the count of one below belongs to the query alone.
    CScriptedHost::Reset();
    CScriptedHost::QueueAnswer(6);
    EXPECT_EQ(DialogMessageBox("QST_GO", "Caption", 0), 6);
    ASSERT_EQ(CScriptedHost::MessageBoxes().size(), 1u);
    // The call passed type 0 but the host sees 0x24, so the type is filled in on the way.
    EXPECT_EQ(CScriptedHost::MessageBoxes()[0].type, 0x24u);
    AppMessageBox("MB_REFUSED", "-starts with a dash", nullptr, 0x11);
    // The last error is the key with its arguments in parentheses; the null argument leaves
    // nothing after the comma.
    EXPECT_STREQ(OrvixGetLastError(nullptr), "MB_REFUSED(-starts with a dash,)");

    core.Titles().SetTitle("STR_NEW", "new\ntext", TITLE_USER);
    core.CloseOrvix();
    // From the close on there is no host to show a box, so AppMessageBox gives 0 instead of an
    // answer.
    EXPECT_EQ(MessageAppHost(), nullptr);
    EXPECT_EQ(AppMessageBox("ERR_AFTER_CLOSE"), 0);
    std::string commands = testenv::ReadFile(session + "/commands.xml");
    EXPECT_NE(commands.find("<app name='CloseOrvix' />\n"), std::string::npos);
    // The end tag with a line break on either side is 13 characters (1 + 11 + 1), so this checks
    // that the root element closes as the very last thing in the log.
    EXPECT_EQ(commands.substr(commands.size() - 13), "\n</commands>\n");
    EXPECT_NE(testenv::ReadFile(session + "/messages.log").find("Query: QST_GO\n"), std::string::npos);
    std::string saved = testenv::ReadFile(user);
    // The leading line break makes sure that the key starts a line. The break inside STR_NEW is
    // stored as a backslash and an n, which keeps the title on one line.
    EXPECT_NE(saved.find("\nSTR_MINE\tmine"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\nSTR_NEW\tnew\\ntext"), std::string::npos) << saved;
    if (testenv::HaveTool("xmllint")) {
        EXPECT_EQ(testenv::Run("xmllint --noout '" + session + "/commands.xml'").exitCode, 0);
    }
}

// A fresh root named at start gets the user's title file, so that a title the user gives
// survives the close and a new start: the program writes back only a file that is there.
TEST(CoreTexts, AUserTitleOnAFreshRootSurvivesTheClose) {
    const std::string root = testenv::MakeDir("core_texts_fresh");
    const std::string session = testenv::MakeDir("core_texts_fresh_session");
    const std::vector<std::string> words = {"prog", "/DirRoot=" + root, "/Path:Session=" + session};
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    {
        COrvixCore core;
        ASSERT_EQ(core.Init(static_cast<int>(argv.size()), argv.data()), &core);
        core.Titles().SetTitle("SLOPE_HORIZ", "Field length", TITLE_USER);
        core.CloseOrvix();
    }
    EXPECT_NE(testenv::ReadFile(root + "/Text/en/titles_user.txt").find("\nSLOPE_HORIZ\tField length"), std::string::npos);
    // The first core is destroyed by now, so the title has to come from the file it wrote.
    COrvixCore again;
    ASSERT_EQ(again.Init(static_cast<int>(argv.size()), argv.data()), &again);
    EXPECT_STREQ(again.Titles().Lookup("SLOPE_HORIZ", TITLE_WHOLE_TEXT | TITLE_USER), "Field length");
    again.CloseOrvix();
}

// A file the user opened and never closed: the close of the core ends the user's session
// element, so that the command log stays one XML document.
TEST(CoreTexts, TheCloseEndsTheUsersSessionInTheCommandLog) {
    const std::string root = testenv::MakeDir("core_texts_session");
    const std::string session = testenv::MakeDir("core_texts_session_log");
    const std::vector<std::string> words = {"prog", "/DirRoot=" + root, "/Path:Session=" + session};
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    COrvixCore core;
    ASSERT_EQ(core.Init(static_cast<int>(argv.size()), argv.data()), &core);
    ASSERT_NE(core.FileSys().FileOpen("constants\\model", FO_REUSE | FO_USER_SESSION, nullptr), nullptr);
    core.CloseOrvix();
    const std::string commands = testenv::ReadFile(session + "/commands.xml");
    const size_t opened = commands.find("<session>\n");
    // The next search begins at opened, so the start tag must exist; beginning there, the search
    // cannot be satisfied by an end tag that comes earlier.
    ASSERT_NE(opened, std::string::npos) << commands;
    EXPECT_NE(commands.find("</session>\n", opened), std::string::npos) << commands;
    if (testenv::HaveTool("xmllint"))
        EXPECT_EQ(testenv::Run("xmllint --noout '" + session + "/commands.xml'").exitCode, 0) << commands;
}
