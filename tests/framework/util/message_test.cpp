// Message routine: prefixes and type from the key, silence, show-once, XML form, hook,
// nesting, last error and the logged records.
#include "framework/util/message.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/message_host.h"
#include "tests/support/test_env.h"

using testenv::TextHost;


TEST(MessageRoutine, TypeFromKeyAndPrefix) {
    TextHost env("msg_type");
    env.InitLogs();
    env.titles.SetTitle("QST_SAVE", "Save it?", TITLE_PROGRAM);
    struct Case {
        const char* key;
        unsigned type;
        unsigned shownType;
        const char* line;
    } cases[] = {
        {"QST_SAVE", 0, 0x24, "Query: Save it?\n"},
        {"QST_SAVE", 1, 0x21, "Query: Save it?\n"},
        {"ERR_BROKEN", 0, 0x10, "Stop:  ERR_BROKEN\n"},
        {"ERR_INFO", 0x40, 0x40, "Info:  ERR_INFO\n"},
        {"WRN_CAREFUL", 0, 0x30, "Alert: WRN_CAREFUL\n"},
        {"INF_DONE", 0, 0x40, "Info:  INF_DONE\n"},
        {"plain text", 0, 0, "Note:  plain text\n"},
        {"STR_X", 0x100, 0x100, "Note:  STR_X\n"},
    };
    for (const Case& c : cases) {
        env.shown.clear();
        TextHost::answers = {6};
        EXPECT_EQ(AppMessageBox(c.key, nullptr, nullptr, 0, c.type), 6) << c.key;
        ASSERT_EQ(env.shown.size(), 1u) << c.key;
        EXPECT_NE(env.shown[0].find("\xFF" "flags=" + std::to_string(c.shownType)), std::string::npos) << env.shown[0];
        EXPECT_NE(env.ReadSessionFile("messages.log").find(c.line), std::string::npos) << c.key;
    }
    EXPECT_EQ(env.shown[0], "text=STR_X\xFF" "caption=\xFF" "flags=256");
    std::string commands = env.ReadSessionFile("commands.xml");
    EXPECT_NE(commands.find("<user name='Message' button='YES' ID='QST_SAVE' ><text s='Save it?'/>\n</user>\n"),
              std::string::npos)
        << commands;
    EXPECT_NE(commands.find("ID='?' ><text s='plain text'/>"), std::string::npos);
}

TEST(MessageRoutine, ArgumentsCaptionAndButtonNames) {
    TextHost env("msg_args");
    env.InitLogs();
    env.titles.SetTitle("DLG_MESSAGEBOX_CAPTION", "Erovan2", TITLE_PROGRAM);
    env.titles.SetTitle("ERR_FILE_CREATE", "Failed to open '%s'.", TITLE_PROGRAM);
    TextHost::answers = {1};
    EXPECT_EQ(AppMessageBox("ERR_FILE_CREATE", "a'b\"c<d>&e", nullptr), 1);
    EXPECT_EQ(env.shown.back(), "text=Failed to open 'a'b\"c<d>&e'.\xFF" "caption=Erovan2\xFF" "flags=16");
    EXPECT_EQ(AppMessageBox("NO_TEXT", "a", "b"), 0);
    EXPECT_NE(env.ReadSessionFile("messages.log").find("Note:  NO_TEXT(a,b)\n"), std::string::npos);
    std::string commands = env.ReadSessionFile("commands.xml");
    EXPECT_NE(commands.find("button='OK' ID='ERR_FILE_CREATE' ><text s='Failed to open &apos;a&apos;b&quot;c&lt;d&gt;&amp;e&apos;.'/>"),
              std::string::npos)
        << commands;
    EXPECT_NE(commands.find("button='(NONE)' ID='NO_TEXT'"), std::string::npos);
    struct Case { int button; const char* name; } names[] = {
        {0, "(NONE)"}, {1, "OK"}, {2, "CANCEL"}, {6, "YES"}, {7, "NO"}, {9, "HELP"}, {10, "10"}, {-1, "-1"}};
    for (const Case& c : names) EXPECT_STREQ(MessageBoxButtonName(c.button), c.name);
}

TEST(MessageRoutine, SilenceAutomationAndLastError) {
    TextHost env("msg_silent");
    env.InitLogs();
    EXPECT_EQ(AppMessageBox("ERR_QUIET", "x", nullptr, MSG_SILENT), 0);
    EXPECT_EQ(AppMessageBox("ERR_QUIET_TOO", nullptr, nullptr, MSG_SILENT_TOO), 0);
    EXPECT_TRUE(env.shown.empty());
    EXPECT_EQ(AppMessageBox("MB_REFUSED", "p", nullptr, MSG_SILENT | MSG_LAST_ERROR), 0);
    EXPECT_EQ(TextHost::lastError, "MB_REFUSED(p,)");
    env.host.launchedByAutomation = true;
    TextHost::answers = {1};
    EXPECT_EQ(AppMessageBox("QST_ASK"), 0);
    EXPECT_TRUE(env.shown.empty());
    std::string commands = env.ReadSessionFile("commands.xml");
    EXPECT_EQ(testenv::CountOf(commands, " silent='1'><text"), 4u) << commands;
    EXPECT_EQ(AppMessageBox(""), 2);
    EXPECT_EQ(AppMessageBox(nullptr), 2);
    MessageSetAppHost(nullptr);
    EXPECT_EQ(AppMessageBox("ERR_NO_CORE"), 0);
}

TEST(MessageRoutine, ShowOncePerKeyAndPerArguments) {
    TextHost env("msg_once");
    env.InitLogs();
    EXPECT_EQ(AppMessageBox("WRN_ONCE", "a", nullptr, MSG_ONCE_PER_KEY), 0);
    EXPECT_EQ(AppMessageBox("WRN_ONCE", "b", nullptr, MSG_ONCE_PER_KEY), 0);
    EXPECT_EQ(env.shown.size(), 1u);
    EXPECT_EQ(testenv::CountOf(env.ReadSessionFile("messages.log"), "WRN_ONCE("), 1u);
    EXPECT_STREQ(env.titles.Lookup("WRN_ONCE:#SHOWNONCE", TITLE_SHOW_ONCE_MARK), "1");

    const std::string arg64(64, 'x'), arg65(65, 'x');
    for (int round = 0; round < 2; ++round)
        for (const std::string& arg : {std::string("a"), std::string("b"), arg64, arg65})
            AppMessageBox("WRN_ARGS", arg.c_str(), nullptr, MSG_ONCE_PER_ARGS);
    EXPECT_EQ(env.shown.size(), 5u);
    EXPECT_STREQ(env.titles.Lookup(("WRN_ARGS:#SHOWNONCE:" + arg64 + ":").c_str(), TITLE_SHOW_ONCE_MARK), "1");
    int digestMarks = 0;
    for (const auto& [key, text] : env.titles.Session().Entries()) {
        if (key.rfind("WRN_ARGS:#SHOWNONCE:", 0) != 0) continue;
        std::string mark = key.substr(20, key.size() - 21);
        if (mark.size() == 64 && mark.find_first_not_of("0123456789ABCDEF") == std::string::npos) ++digestMarks;
    }
    EXPECT_EQ(digestMarks, 1);
    EXPECT_EQ(env.titles.Session().Find("WRN_ARGS:#SHOWNONCE:" + arg65 + ":"), nullptr);
}

TEST(MessageRoutine, XmlForm) {
    TextHost env("msg_xml");
    env.InitLogs();
    TextHost::answers = {1};
    EXPECT_EQ(AppMessageBox("<?xml version='1.0'?><MessageBox><Silent>Yes</Silent><Text>a &amp; b</Text></MessageBox>"), 0);
    EXPECT_EQ(AppMessageBox("<MessageBox><Caption>My &lt;caption&gt;</Caption><Text>Hello %s</Text></MessageBox>", "you"), 1);
    ASSERT_EQ(env.shown.size(), 1u);
    EXPECT_EQ(env.shown[0], "text=Hello you\xFF" "caption=My <caption>\xFF" "flags=0");
    std::string commands = env.ReadSessionFile("commands.xml");
    EXPECT_NE(commands.find("ID='?'  silent='1'><text s='a &amp; b'/>"), std::string::npos) << commands;
    EXPECT_NE(commands.find("button='OK' ID='?' ><text s='Hello you'/>"), std::string::npos);
}

namespace {

int HookCalls = 0;
std::string HookSeen;

int Hook(const char* text, const char* arg1, const char* arg2, int options, unsigned type, const char* caption) {
    ++HookCalls;
    HookSeen = std::string(text) + "|" + (arg1 ? arg1 : "null") + "|" + (arg2 ? arg2 : "null") + "|" +
               std::to_string(options) + "|" + std::to_string(type) + "|" + (caption ? caption : "null");
    return 42;
}

// A callback that raises a message from inside every shown message.
int Reentrant(int code, void* data) {
    if (code != NOTIFY_MESSAGE_BOX) return 0;
    TextHost::shown.push_back(TextHost::Describe(data));
    AppMessageBox(("STR_LEVEL_" + std::to_string(TextHost::shown.size() + 1)).c_str());
    return 1;
}

}  // namespace

TEST(MessageRoutine, HookTakesEverything) {
    TextHost env("msg_hook");
    env.InitLogs();
    env.host.hook = Hook;
    EXPECT_EQ(TitlesMessageBox(env.host, {"ERR_X", "a", nullptr, 0x45, 3, "cap"}), 42);
    EXPECT_EQ(AppMessageBox(""), 42);
    EXPECT_EQ(HookCalls, 2);
    EXPECT_EQ(HookSeen, "|null|null|0|0|null");
    env.host.hook = nullptr;
    EXPECT_EQ(env.ReadSessionFile("messages.log").find("ERR_X"), std::string::npos);
    EXPECT_EQ(env.ReadSessionFile("commands.xml").find("Message"), std::string::npos);
}

TEST(MessageRoutine, FourthNestedMessageIsDropped) {
    TextHost env("msg_nest");
    env.InitLogs();
    env.host.notify = Reentrant;
    AppMessageBox("STR_LEVEL_1");
    EXPECT_EQ(env.shown.size(), 3u);
    std::string messages = env.ReadSessionFile("messages.log");
    EXPECT_NE(messages.find("STR_LEVEL_3"), std::string::npos);
    EXPECT_EQ(messages.find("STR_LEVEL_4"), std::string::npos);
    env.shown.clear();
    AppMessageBox("STR_AGAIN");  // the depth went back down
    EXPECT_EQ(env.shown.size(), 3u);
}
