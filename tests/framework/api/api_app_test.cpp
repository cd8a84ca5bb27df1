// The application entries of the function API: start, stop, last error, message hook.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "framework/api/api_frame.h"
#include "framework/api/orvix.h"
#include "framework/core/orvix_core.h"
#include "tests/support/test_env.h"

namespace {

std::string LastError() {
    const char* text = OrvixGetLastError(nullptr);
    return text ? text : "<null>";
}

std::string StartArgs() { return "erovan2 /DirRoot=" + testenv::MakeDir("root"); }

TEST(ApiAppTest, SplitArgumentWords) {
    const struct {
        const char* text;
        std::vector<std::string> words;
    } cases[] = {
        {nullptr, {}},
        {"", {}},
        {"  \"C:\\Program Files\\x.exe\"  /UnitSystem= \"\" plain", {"C:\\Program Files\\x.exe", "/UnitSystem=", "plain"}},
        {"a\tb c", {"a\tb", "c"}},
        {"\t\n a", {"a"}},
        {"\"quoted\"more", {"quoted", "more"}},
        {"\"open to end", {"open to end"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitArgumentWords(c.text), c.words) << (c.text ? c.text : "(null)");
}

TEST(ApiAppTest, LastErrorComposesLines) {
    ASSERT_EQ(OrvixSetLastError(nullptr, nullptr), 1);
    EXPECT_EQ(LastError(), "");
    OrvixSetLastError(nullptr, "+y");
    EXPECT_EQ(LastError(), "y");  // no line feed before the first line
    OrvixSetLastError(nullptr, "x");
    OrvixSetLastError(nullptr, "+y");
    OrvixSetLastError(nullptr, "-z");
    EXPECT_EQ(LastError(), "z\nx\ny");
    OrvixSetLastError(nullptr, "=w");
    EXPECT_EQ(LastError(), "w");
    OrvixSetLastError(nullptr, "-v");
    EXPECT_EQ(LastError(), "v\nw");
    OrvixSetLastError(nullptr, nullptr);
    EXPECT_EQ(LastError(), "");
}

TEST(ApiAppTest, LastErrorBelongsToTheThread) {
    OrvixSetLastError(nullptr, "main thread");
    std::string other;
    std::thread worker([&] {
        other = OrvixGetLastError(nullptr);
        OrvixSetLastError(nullptr, "worker");
    });
    worker.join();
    EXPECT_EQ(other, "");
    EXPECT_EQ(LastError(), "main thread");
}

TEST(ApiAppTest, InitStartsOnceAndExitClosesForGood) {
    const std::string args = StartArgs();
    COrvixCore* core = OrvixInit(args.c_str());
    ASSERT_NE(core, nullptr) << LastError();
    EXPECT_TRUE(core->HasState(DLLSTATE_INITORVIX | DLLSTATE_APPRUNNING | DLLSTATE_VERSIONTITLES));
    EXPECT_EQ(core->Arguments(), args);
    EXPECT_EQ(OrvixInit(nullptr), core);
    EXPECT_EQ(OrvixInit("other /Bad"), core);  // a started core ignores new arguments

    OrvixSetLastError(nullptr, "earlier failure");
    EXPECT_EQ(OrvixSetMessageCallback(core, nullptr), 1);
    EXPECT_EQ(LastError(), "earlier failure");  // a successful call leaves it alone

    EXPECT_EQ(OrvixExit(core), 1);
    EXPECT_TRUE(core->IsClosed());
    EXPECT_EQ(OrvixExit(core), 0);
    EXPECT_EQ(OrvixInit(args.c_str()), nullptr);
    EXPECT_EQ(OrvixGetLastError(nullptr), nullptr);
    EXPECT_EQ(OrvixGetLastError(core), nullptr);
    EXPECT_EQ(OrvixSetLastError(core, "kept?"), 0);
    EXPECT_EQ(OrvixSetLastError(nullptr, "kept?"), 1);
    EXPECT_EQ(OrvixGetLastError(nullptr), nullptr);
    EXPECT_EQ(OrvixSetMessageCallback(core, nullptr), -1);
}

int Hook(const char*, const char*, const char*, int, unsigned, const char*) { return 6; }

TEST(ApiAppTest, CoreHandlesAreCheckedAgainstTheLiveCore) {
    COrvixCore core;
    // A pointer that is no core at all: refused by comparison, never dereferenced.
    auto* foreign = reinterpret_cast<COrvixCore*>(static_cast<uintptr_t>(0xdeadbeef));
    const struct {
        const char* entry;
        int result;
        int failure;
        const char* error;
    } cases[] = {
        {"OrvixExit null", OrvixExit(nullptr), 0, "OrvixExit: NULL Orvix app pointer."},
        {"OrvixExit foreign", OrvixExit(foreign), 0, "OrvixExit: invalid Orvix app pointer."},
        {"callback null", OrvixSetMessageCallback(nullptr, Hook), -1,
         "OrvixSetMessageCallback: NULL Orvix app pointer."},
        {"callback foreign", OrvixSetMessageCallback(foreign, Hook), -1,
         "OrvixSetMessageCallback: invalid Orvix pointer."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.result, c.failure) << c.entry;
        OrvixSetLastError(nullptr, nullptr);
    }
    OrvixExit(foreign);
    EXPECT_EQ(LastError(), "OrvixExit: invalid Orvix app pointer.");
    OrvixSetMessageCallback(nullptr, Hook);
    EXPECT_EQ(LastError(), "OrvixSetMessageCallback: NULL Orvix app pointer.");
    OrvixSetMessageCallback(foreign, Hook);
    EXPECT_EQ(LastError(), "OrvixSetMessageCallback: invalid Orvix pointer.");

    EXPECT_EQ(OrvixSetLastError(foreign, "x"), 0);
    EXPECT_EQ(LastError(), "OrvixSetMessageCallback: invalid Orvix pointer.");
    EXPECT_EQ(OrvixGetLastError(foreign), nullptr);

    EXPECT_EQ(OrvixSetMessageCallback(&core, Hook), 1);
    EXPECT_EQ(core.MessageHook(), &Hook);
    EXPECT_EQ(OrvixSetMessageCallback(&core, nullptr), 1);
    EXPECT_EQ(core.MessageHook(), nullptr);
}

TEST(ApiAppTest, FailedStartReportsTheStep) {
    OrvixSetLastError(nullptr, nullptr);
    const std::string args = StartArgs() + " /UnitSystem=metricish";
    EXPECT_EQ(OrvixInit(args.c_str()), nullptr);
    const std::string error = LastError();
    EXPECT_EQ(error.substr(0, error.find('\n')), "COrvixCore::Init: Failed SetUnitSystem().");
}

TEST(ApiAppTest, InitArgsHandsEachWordOnUnchanged) {
    OrvixSetLastError(nullptr, nullptr);
    EXPECT_EQ(OrvixInitArgs(0, nullptr), nullptr);
    EXPECT_EQ(LastError().substr(0, LastError().find('\n')), "COrvixCore::Init: argc <= 0.");

    const std::string root = testenv::MakeDir("root dir");
    const std::string other = testenv::MakeDir("other");
    const std::string rootSwitch = "/DirRoot=" + root;
    const std::string quotedName = "/Path:Q\"x y=" + other;
    const char* bad[] = {"erovan2", rootSwitch.c_str(), "/DirRoot \"x\""};
    EXPECT_EQ(OrvixInitArgs(3, bad), nullptr);  // refused whole, quotes and all
    EXPECT_NE(LastError().find("failed to handle command line argument '/DirRoot \"x\"'"), std::string::npos)
        << LastError();

    const char* argv[] = {"erovan2", rootSwitch.c_str(), quotedName.c_str(), "/UnitSystem=US"};
    COrvixCore* core = OrvixInitArgs(4, argv);
    ASSERT_NE(core, nullptr) << LastError();
    EXPECT_EQ(core->Session().Folder("#ROOT"), root);
    EXPECT_EQ(core->Session().Folder("Q\"X Y"), other);
    EXPECT_EQ(core->UnitSystem(), "US");
    EXPECT_EQ(OrvixExit(core), 1);
}

TEST(ApiAppTest, SetTitleStoresWithTheCallersFlagsAndLogs) {
    COrvixCore* core = OrvixInit(StartArgs().c_str());
    ASSERT_NE(core, nullptr) << LastError();
    OrvixSetLastError(nullptr, nullptr);
    EXPECT_EQ(OrvixSetTitle(nullptr, "STR_X", "x", 1), 0);
    EXPECT_EQ(LastError(), "OrvixSetTitle: NULL Orvix app pointer.");
    EXPECT_EQ(OrvixSetTitle(core, "STR_MINE", "Tom's <a> & \"b\"", 1), 1);
    EXPECT_STREQ(TitleGet("STR_MINE"), "Tom's <a> & \"b\"");
    EXPECT_EQ(OrvixSetTitle(core, "#SESSION_ONLY", "s", 1), 0);  // "#" keys only in the session map
    EXPECT_EQ(OrvixSetTitle(core, "#SESSION_ONLY", "s", 0x400), 1);
    EXPECT_STREQ(TitleFind("#SESSION_ONLY"), "s");
    EXPECT_EQ(OrvixSetTitle(core, "STR_MINE", nullptr, 1), 1);
    EXPECT_STREQ(TitleFind("STR_MINE"), "");
    const std::string session = core->Session().Folder("SESSION");
    ASSERT_EQ(OrvixExit(core), 1);

    const std::string commands = testenv::ReadFile(session + "/commands.xml");
    EXPECT_NE(commands.find("<user name='OrvixInit' args='"), std::string::npos) << commands;
    EXPECT_NE(commands.find("<user name='OrvixSetTitle' key='STR&und;MINE' text='Tom&apos;s &lt;a&gt; &amp; "
                            "&quot;b&quot;' flags='1'/>"),
              std::string::npos)
        << commands;
    EXPECT_NE(commands.find("<user name='OrvixExit' />"), std::string::npos) << commands;
    if (testenv::HaveTool("xmllint")) {
        EXPECT_EQ(testenv::Run("xmllint --noout '" + session + "/commands.xml'").exitCode, 0);
    }
}

TEST(ApiAppTest, ExceptionInEntryIsCaught) {
    int result = ApiGuard<int>(
        "OrvixTest", -7, []() -> int { throw std::runtime_error("boom"); },
        [] { return std::string("exception for Args = 'a'."); });
    EXPECT_EQ(result, -7);
    EXPECT_EQ(LastError(), "OrvixTest: exception for Args = 'a'.");
    result = ApiGuard<int>(
        "OrvixTest", -7, []() -> int { throw 1; }, []() -> std::string { throw 2; });
    EXPECT_EQ(result, -7);
    EXPECT_EQ(LastError(), "OrvixTest: exception in catch block.");
}

TEST(ApiAppTest, UserNameComesFromThePasswordDatabase) {
    passwd* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr);
    std::string expected = std::string(entry->pw_name).substr(0, 20);
    EXPECT_EQ(std::string(UserGetActiveName()), expected);
}

}  // namespace
