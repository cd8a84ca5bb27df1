// xmllint accepts the command log of a scripted run that logs values with quotes,
// ampersands, angle brackets, "--" and bytes above 0x7F.
#include <gtest/gtest.h>

#include <string>

#include "framework/util/message.h"
#include "framework/util/session_log.h"
#include "tests/support/message_host.h"
#include "tests/support/test_env.h"

// Fills a command log through plain messages, silent messages, a ready-made message element, a
// missing title and two nested log scopes, then has xmllint parse the file. The titles must be
// written before they are loaded, and the logs closed before the file is read.
TEST(ExternalXmllint, AcceptsTheCommandLog) {
    if (!testenv::HaveTool("xmllint")) GTEST_SKIP() << "xmllint not installed";
    testenv::TextHost env("xmllint_run");
    env.logs.SetHeaderValues("Jan  3 2024", "o'neil -- \"admin\" & co", "10:00:00");
    testenv::WriteFile("xmllint_run/Text/en/titles_core.txt",
                       "ERR_FILE_CREATE\tFailed to open or create file '%s'.\nQST_ASK\tReplace \"%1\" with <%2>?\n");
    env.InitLogs();
    env.titles.Load(env.textFolder, "");
    AppMessageBox("ERR_FILE_CREATE", "C:\\a&b\\'quoted' \"file\" <1>.txt");
    // A lone E9 byte followed by "t" is not valid UTF-8, so the log parses only if it declares a
    // fitting encoding or converts the byte.
    AppMessageBox("QST_ASK", "R&D's -- \xE9t\xE9", "50% <less>", MSG_SILENT);
    AppMessageBox("<MessageBox><Text>a &amp; b's</Text></MessageBox>", nullptr, nullptr, MSG_SILENT);
    AppMessageBox("STR_MISSING_TITLE");
    {
        LogScope open(&env.logs, LOG_HIST | LOG_CLOSE_AT_END, "user", "name with 'quote' & <b>", ">\n");
        // XML forbids "--" inside a comment, so the raw text would break the file here.
        env.logs.Printf(LOG_HIST, "<!-- %s -->\n", LogCommentText("end -- of -> 'it' & more-").c_str());
        // C++ destroys inner before open, so the nested scope ends first, and the braces end both
        // before CloseAll.
        LogScope inner(&env.logs, LOG_HIST, "app", "Inner", "value='%s'/>\n", LogAttrText("x'y\"z<&>").c_str());
    }
    env.logs.CloseAll();
    auto result = testenv::Run("xmllint --noout '" + env.SessionFile("commands.xml") + "'");
    EXPECT_EQ(result.exitCode, 0) << result.output << testenv::ReadFile(env.SessionFile("commands.xml"));
}
