// Session logs: early writes to a temporary file, rotation, headers, closing, filters and caps.
#include "framework/util/session_log.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>

#include "tests/support/message_host.h"
#include "tests/support/test_env.h"

using testenv::TextHost;


TEST(SessionLogs, EarlyTextMovesToTheSessionFolder) {
    TextHost env("log_early");
    // Header values and the title are set before the first write because the file's header is made
    // from them.
    env.logs.SetHeaderValues("Jan  3 2024", "tester", "10:00:00 Wed 03-Jan-2024");
    env.titles.SetTitle("#APPNAME", "Erovan2", TITLE_SESSION);
    // Written before InitLogs, so there is no session folder yet and the text goes to a temporary
    // file.
    env.logs.Write(LOG_MSSG, "early line\n");
    std::string temporary = env.logs.Path(LOG_MSSG);
    EXPECT_NE(std::filesystem::path(temporary).filename().string().find("LOG_MSSG"), std::string::npos);
    env.InitLogs();
    env.logs.Write(LOG_MSSG, "later line\n");
    EXPECT_FALSE(std::filesystem::exists(temporary));
    std::string messages = env.ReadSessionFile("messages.log");
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test that covers the header and both lines in order.
    EXPECT_EQ(messages.rfind("Erovan2 Message Log\nApp:  Erovan2  Log\nCore:  \nDate: Jan  3 2024\nUser: tester\n"
                             "Time: 10:00:00 Wed 03-Jan-2024\n\n\nearly line\nlater line\n",
                             0),
              0u)
        << messages;
    // The text passes through two files, yet the header must appear only once.
    EXPECT_EQ(testenv::CountOf(messages, "Erovan2 Message Log"), 1u);
    EXPECT_EQ(env.ReadSessionFile("errors.log").rfind("Erovan2 Error Log\n", 0), 0u);
}

TEST(SessionLogs, RotationHeaderAndClosing) {
    TextHost env("log_rotate");
    // Leftovers of earlier runs: InitLogs moves commands.xml to the .bak name, replacing "older
    // run", and does the same with stack.xml.
    testenv::WriteFile("log_rotate/Session/commands.xml", "previous run");
    testenv::WriteFile("log_rotate/Session/commands.xml.bak", "older run");
    testenv::WriteFile("log_rotate/Session/stack.xml", "old stack");
    // Set before InitLogs, because the automation comment is part of what is written when the
    // command log opens.
    env.host.launchedByAutomation = true;
    env.InitLogs();
    EXPECT_EQ(env.ReadSessionFile("commands.xml.bak"), "previous run");
    EXPECT_EQ(env.ReadSessionFile("stack.xml.bak"), "old stack");
    EXPECT_FALSE(std::filesystem::exists(env.SessionFile("stack.xml")));  // created on first write
    env.logs.Write(LOG_STACK, "<stack/>\n");
    EXPECT_EQ(env.ReadSessionFile("stack.xml"), "<stack/>\n");
    // Closing writes the end tag of the root element, so the file is complete XML only after this
    // call.
    env.logs.CloseAll();
    std::string commands = env.ReadSessionFile("commands.xml");
    EXPECT_EQ(commands.rfind("<?xml version='1.0'?>\n\n<!-- Erovan2 Command Log -->\n", 0), 0u);
    EXPECT_NE(commands.find("<!DOCTYPE commands\n[\n <!ENTITY und '&#x5F;'><!-- '_' -->\n"
                            " <!ENTITY per '&#x25;'><!-- '%' -->\n] >\n\n<commands>\n"
                            "<!-- Application started by Automation. -->\n"),
              std::string::npos)
        << commands;
    // "\n</commands>\n" is 13 characters long, so nothing may follow the end tag.
    EXPECT_EQ(commands.substr(commands.size() - 13), "\n</commands>\n");
    // CloseAll has already closed this log, so a second close reports false.
    EXPECT_FALSE(env.logs.Close(LOG_HIST));
    EXPECT_FALSE(env.logs.SetPath(LOG_HIST, ""));
}

// Filter keys go from the whole log, to an element, to an element with a name. A value on
// LOG_HIST.app leaves the user element alone, one on LOG_HIST.app.Drop silences just that name,
// and "NaN" counts as no setting.
TEST(SessionLogs, ElementsAndFilters) {
    struct Case {
        const char* setting;
        const char* value;
        bool userWritten;
        bool appWritten;
        bool namedAppWritten;
    } cases[] = {
        {nullptr, nullptr, true, true, true},
        {"App.LogFiles.LOG_HIST", "1", false, false, false},
        {"App.LogFiles.LOG_HIST", "2", false, false, false},
        {"App.LogFiles.LOG_HIST", "3", true, true, true},
        {"App.LogFiles.LOG_HIST.app", "1", true, false, false},
        {"App.LogFiles.LOG_HIST.app.Drop", "2", true, true, false},
        {"App.LogFiles.LOG_HIST.app", "NaN", true, true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets its own folder and title tables, so no setting or log text carries over
        // to the next.
        TextHost env("log_filter" + std::to_string(n++));
        if (c.setting) env.titles.SetTitle(c.setting, c.value, TITLE_PROGRAM);
        env.InitLogs();
        { LogScope user(&env.logs, LOG_HIST | LOG_CLOSE_AT_END, "user", "Act", "x='1'>\n"); }
        { LogScope app(&env.logs, LOG_HIST | LOG_CLOSE_AT_END, "app", "Keep", ">\n"); }
        { LogScope named(&env.logs, LOG_HIST | LOG_CLOSE_AT_END, "app", "Drop", ">\n"); }
        std::string commands = env.ReadSessionFile("commands.xml");
        const char* label = c.setting ? c.setting : "none";
        EXPECT_EQ(commands.find("<user name='Act' x='1'>\n</user>\n") != std::string::npos, c.userWritten) << label;
        EXPECT_EQ(commands.find("<app name='Keep' >\n</app>\n") != std::string::npos, c.appWritten) << label;
        EXPECT_EQ(commands.find("<app name='Drop' >\n</app>\n") != std::string::npos, c.namedAppWritten) << label;
        // A filtered element must drop its end tag too; a stray one would break the XML, so the
        // end tags are counted as well.
        EXPECT_EQ(testenv::CountOf(commands, "</app>"), (c.appWritten ? 1u : 0u) + (c.namedAppWritten ? 1u : 0u)) << label;
    }
    // The general key decides before the specific ones.
    TextHost env("log_filter_general");
    env.titles.SetTitle("App.LogFiles.LOG_HIST", "0", TITLE_PROGRAM);
    env.titles.SetTitle("App.LogFiles.LOG_HIST.app", "1", TITLE_PROGRAM);
    // The general "0" wins over the specific "1", which on its own silenced the element in the
    // table above.
    EXPECT_EQ(env.logs.Filter(LOG_HIST, "app", "X"), 0);
    env.InitLogs();
    { LogScope app(&env.logs, LOG_HIST, "app", "Kept", "/>\n"); }
    { LogScope nothing(&env.logs, LOG_HIST | LOG_WRITE_NOTHING | LOG_CLOSE_AT_END, "app", "None", ">\n"); }
    { SessionLogScope closing(&env.logs, "<!-- closing -->\n", true); }
    { SessionLogScope disabled(&env.logs, "<!-- disabled -->\n", false); }
    std::string commands = env.ReadSessionFile("commands.xml");
    EXPECT_NE(commands.find("<app name='Kept' />\n"), std::string::npos);
    EXPECT_EQ(commands.find("None"), std::string::npos);
    EXPECT_NE(commands.find("<!-- closing -->\n"), std::string::npos);
    EXPECT_EQ(commands.find("disabled"), std::string::npos);
}

// Filters are kept between elements; a setting changed or removed between two of them
// decides the next one.
TEST(SessionLogs, FilterChangedBetweenElementsDecidesTheNext) {
    TextHost env("log_filter_change");
    env.InitLogs();
    // Asking once before the setting changes lets the log keep an answer, which the change below
    // must replace.
    EXPECT_TRUE(env.logs.Passes(LOG_HIST, "app", "Step"));
    { LogScope first(&env.logs, LOG_HIST, "app", "Step", "n='1'/>\n"); }
    env.titles.SetTitle("App.LogFiles.LOG_HIST.app.Step", "1", TITLE_SESSION);
    EXPECT_FALSE(env.logs.Passes(LOG_HIST, "app", "Step"));
    { LogScope second(&env.logs, LOG_HIST, "app", "Step", "n='2'/>\n"); }
    // A null value removes the title, so the element passes again as it did at the start.
    env.titles.SetTitle("App.LogFiles.LOG_HIST.app.Step", nullptr, TITLE_SESSION);
    { LogScope third(&env.logs, LOG_HIST, "app", "Step", "n='3'/>\n"); }
    std::string commands = env.ReadSessionFile("commands.xml");
    EXPECT_NE(commands.find("n='1'"), std::string::npos) << commands;
    EXPECT_EQ(commands.find("n='2'"), std::string::npos) << commands;
    EXPECT_NE(commands.find("n='3'"), std::string::npos) << commands;
}

// A key for the log itself comes first, then DEFAULT, then 102400 bytes. "NaN" falls back to
// 102400, and so does -1e400, which is below any size.
TEST(SessionLogs, SizeCaps) {
    struct Case {
        const char* key;
        const char* value;
        int log;
        long long expected;
    } cases[] = {
        {nullptr, nullptr, LOG_MSSG, 102400},
        {nullptr, nullptr, LOG_HIST, 102400},
        {"App.LogFiles.MaxSize.DEFAULT", "1000", LOG_MSSG, 1000},
        {"App.LogFiles.MaxSize.LOG_MSSG", "500", LOG_MSSG, 500},
        {"App.LogFiles.MaxSize.LOG_MSSG", "NaN", LOG_MSSG, 102400},
        {"App.LogFiles.MaxSize.LOG_MSSG", "500", LOG_ERROR, 102400},
        // Beyond what a size holds: no limit, not a conversion out of range.
        {"App.LogFiles.MaxSize.LOG_HIST", "1e19", LOG_HIST, LLONG_MAX},
        {"App.LogFiles.MaxSize.LOG_HIST", "1e400", LOG_HIST, LLONG_MAX},
        {"App.LogFiles.MaxSize.LOG_HIST", "-1e400", LOG_HIST, 102400},
    };
    for (const Case& c : cases) {
        // Tables and host are joined by hand here because asking for a limit needs no session
        // folder or open file.
        CTitleTables titles;
        MessageHost host;
        host.titles = &titles;
        CSessionLogs logs;
        logs.SetHost(&host);
        if (c.key) titles.SetTitle(c.key, c.value, TITLE_SESSION);
        EXPECT_EQ(logs.MaxSize(c.log), c.expected) << (c.key ? c.key : "none") << " " << c.log;
    }

    TextHost env("log_cap");
    // The session key gives LOG_HIST a limit of its own, so DEFAULT applies to the message log but
    // not to the command log.
    env.titles.SetTitle("App.LogFiles.MaxSize.DEFAULT", "1000", TITLE_PROGRAM);
    env.titles.SetTitle("App.LogFiles.MaxSize.LOG_HIST", "1000000", TITLE_SESSION);
    env.InitLogs();
    const std::string line(100, 'm');
    int writes = 0;
    // Each write adds 101 bytes, so about ten of them pass the limit of 1000. The bound of 100
    // makes a log that never closes fail the check below instead of looping forever.
    while (!env.logs.IsClosedForRun(LOG_MSSG) && writes < 100) {
        env.logs.Write(LOG_MSSG, line + "\n");
        ++writes;
    }
    EXPECT_TRUE(env.logs.IsClosedForRun(LOG_MSSG));
    EXPECT_EQ(env.logs.Write(LOG_MSSG, "dropped\n"), 0);
    std::string messages = env.ReadSessionFile("messages.log");
    size_t panic = messages.find("\n<!-- PANIC: closing logfile that has grown too large. (");
    ASSERT_NE(panic, std::string::npos);
    // The limit may be passed by one write at most: the notice starts after byte 1000 and before
    // 1000 + 100 + 2 = 1102.
    EXPECT_GT(panic, 1000u);
    EXPECT_LT(panic, 1000u + line.size() + 2);
    EXPECT_EQ(messages.find("dropped"), std::string::npos);
    // Twenty lines of 110 bytes make 2200, beyond the default of 1000 but far below this log's own
    // limit.
    for (int i = 0; i < 20; ++i) env.logs.Write(LOG_HIST, "<!-- " + line + " -->\n");
    EXPECT_FALSE(env.logs.IsClosedForRun(LOG_HIST));
    EXPECT_EQ(env.logs.MaxSize(LOG_HIST), 1000000);
}

TEST(SessionLogs, CreateFailureIsReportedOnce) {
    TextHost env("log_fail");
    std::string missing = env.folder + "/no/such/folder/x.log";
    // SetPath accepts the path without trying it; the missing folder shows only when the first
    // write has to create the file.
    EXPECT_TRUE(env.logs.SetPath(LOG_ERROR, missing));
    EXPECT_EQ(env.logs.Write(LOG_ERROR, "lost\n"), 0);
    EXPECT_EQ(env.logs.Write(LOG_ERROR, "lost again\n"), 0);
    // Both writes fail, but the user sees a single message, and it names the path.
    EXPECT_EQ(env.shown.size(), 1u);
    EXPECT_NE(env.shown[0].find(missing), std::string::npos);
}
