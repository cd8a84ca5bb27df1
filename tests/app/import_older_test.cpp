// The older version's import with stand-ins for its routines: five No answers show only the
// closing message; with scripted files each stage opens its file and calls its routine with
// the text less the dropped lines, a scratch object of its type and counters from 1, and the
// profile files' loop reports a problem file and stops at -1.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "app/app_commands.h"
#include "app/import_older.h"
#include "framework/api/orvix.h"
#include "framework/core/file_obj.h"
#include "tests/app/desktop_root.h"

namespace {

// The two lists are parallel: RecordKey adds one entry to each on every call, so the index of a
// key in g_keys also finds that message's first argument in g_args. They sit at file scope because
// the hook's signature has no context argument.
std::vector<std::string> g_keys, g_args;
// A null text or argument is stored as an empty string, since building a std::string from null is
// undefined. Pushing to both lists unconditionally keeps their indexes in step.
int RecordKey(const char* text, const char* arg1, const char*, int, unsigned, const char*) {
    g_keys.push_back(text ? text : "");
    g_args.push_back(arg1 ? arg1 : "");
    return 0;
}

// Each test runs on its own started core, with a data root named after the test, so files written
// by one cannot be picked up by another.
class OlderImport : public ::testing::Test {
protected:
    // The key lists outlive a test, so they are emptied first. The hook goes on after the core has
    // started, which keeps start-up messages out of lists that are later compared whole.
    void SetUp() override {
        g_keys.clear();
        g_args.clear();
        root = testenv::DesktopDataRoot("older-import-" +
                                        std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        ASSERT_EQ(testenv::StartDesktopCore(core, root, {}), &core) << OrvixGetLastError(nullptr);
        core.SetMessageHook(RecordKey);
    }
    // TearDown runs before the fixture's members are destroyed, so the hook comes off while the
    // core still exists.
    void TearDown() override { core.SetMessageHook(nullptr); }
    // Binary mode keeps each "\n" as one byte, as the text comparisons expect. The stream is a
    // temporary, closed at the end of its statement, so the file is complete before its path is
    // returned.
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = root + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::string root;
    COrvixCore core;
};

TEST_F(OlderImport, FiveNoAnswersShowOnlyTheClosingMessage) {
    std::vector<std::string> questions;
    int dialogs = 0;
    OlderImportAsk ask;
    ask.yes = [&](const char* key) {
        questions.push_back(key);
        return false;
    };
    ask.files = [&](const char*, const char*, bool) {
        ++dialogs;
        return std::vector<std::string>{};
    };
    // The routines are left default-constructed: a No has to skip the routine of its stage as well
    // as the file dialog.
    RunOlderVersionImport(core, OlderImportRoutines(), ask);
    EXPECT_EQ(questions, (std::vector<std::string>{"MB_NEED_E1_EI", "MB_NEED_E1_CITYLIST", "MB_NEED_E1_OP",
                                                   "MB_NEED_E1_VEG", "MB_NEED_E1_ERV"}));
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(g_keys, std::vector<std::string>{"INF_E1_IMPORT_FINISHED"});
}

TEST_F(OlderImport, EachStageCallsItsRoutineWithItsFileScratchObjectAndCounters) {
    std::string header;
    for (int i = 1; i <= 10; ++i) header += "header " + std::to_string(i) + "\n";
    const std::string ei = Write("ei.dat", header + "EI record 1\nEI record 2\n");
    const std::string city = Write("city.dat", "city 1\ncity 2\n");
    const std::string op = Write("op.dat", "plow\n");
    const std::string veg = Write("veg.dat", "corn\n");
    const std::string first = Write("first.erv", "a"), second = Write("second.erv", "b"), third = Write("third.erv", "c");

    struct Dialog {
        std::string filter, title;
        bool several;
    };
    std::vector<Dialog> dialogs;
    OlderImportAsk ask;
    ask.yes = [](const char*) { return true; };
    // The title key tells the stages apart. Any title other than the four named here is answered
    // with the three profile files.
    ask.files = [&](const char* filter, const char* title, bool several) {
        dialogs.push_back({filter, title, several});
        const std::string t = title;
        if (t == "STR_TITLE_IMPORT_EI") return std::vector<std::string>{ei};
        if (t == "STR_IMPORT_CITYLIST") return std::vector<std::string>{city};
        if (t == "STR_IMPORT_OPLIST") return std::vector<std::string>{op};
        if (t == "STR_IMPORT_CROPLIST") return std::vector<std::string>{veg};
        return std::vector<std::string>{first, second, third};
    };

    // The record routines: every call's text, scratch type and counter; two records each.
    struct Call {
        std::string text, type;
        int record;
    };
    std::vector<Call> calls;
    // The test is on the value before the increment: counter 1 returns 1, counter 2 returns 0 and
    // ends the stage. Three stages of two calls give the six entries expected below, with each
    // stage starting at an even index.
    const auto recorder = [&](const std::string& text, CFileObj* scratch, int& record) {
        calls.push_back({text, scratch ? scratch->GetName() : "", record});
        return record++ < 2 ? 1 : 0;
    };
    OlderImportRoutines routines;
    routines.erosivity = routines.climate = routines.operation = recorder;
    std::string vegetations;
    // The text is overwritten on each call, so another call with the file at its end would leave
    // it empty and fail the comparison with "corn\n".
    routines.vegetations = [&](FILE* file) {
        char line[64] = {};
        vegetations = std::fgets(line, sizeof line, file) ? line : "";
        return 1;
    };
    std::vector<std::string> profilePaths;
    std::vector<int> counters;
    // The counters are noted before the increment, giving 1, 1, 1 and then 2, 1, 1. The first file
    // returns 0, which is reported while the loop goes on; the second returns -1, so the third
    // never gets here.
    routines.profile = [&](FILE*, const std::string& path, int& profiles, int& managements, int& soils) {
        profilePaths.push_back(path);
        counters.insert(counters.end(), {profiles, managements, soils});
        ++profiles;
        return profilePaths.size() == 1 ? 0 : -1;
    };

    RunOlderVersionImport(core, routines, ask);

    ASSERT_EQ(dialogs.size(), 5u);
    EXPECT_EQ(dialogs[0].filter, "EROVAN1 EI file (*.dat)|*.dat||");
    EXPECT_EQ(dialogs[4].filter, "EROVAN1 .erv files (*.erv)|*.erv||");
    EXPECT_FALSE(dialogs[0].several);
    EXPECT_TRUE(dialogs[4].several) << "several profile files may be chosen";
    ASSERT_EQ(calls.size(), 6u) << "each record routine until it returns 0";
    EXPECT_EQ(calls[0].text, "EI record 1\nEI record 2\n") << "the first 10 lines dropped";
    EXPECT_EQ(calls[0].type, "EI");
    EXPECT_EQ(calls[0].record, 1);
    EXPECT_EQ(calls[1].record, 2);
    EXPECT_EQ(calls[2].text, "city 1\ncity 2\n");
    EXPECT_EQ(calls[2].type, "CLIMATE");
    EXPECT_EQ(calls[4].type, "OPERATION");
    EXPECT_EQ(vegetations, "corn\n");
    EXPECT_EQ(profilePaths, (std::vector<std::string>{first, second})) << "-1 stops the loop";
    EXPECT_EQ(counters, (std::vector<int>{1, 1, 1, 2, 1, 1})) << "the counters run on across files";
    // The search result is asserted before use, because the distance from the end iterator would
    // index past g_args.
    const auto problem = std::find(g_keys.begin(), g_keys.end(), "MB_PROBLEM_IMPORTING");
    ASSERT_NE(problem, g_keys.end());
    EXPECT_EQ(g_args[problem - g_keys.begin()], first);
    // A count of one shows that the -1 of the second file ends the loop without a problem message
    // of its own.
    EXPECT_EQ(std::count(g_keys.begin(), g_keys.end(), "MB_PROBLEM_IMPORTING"), 1);
    EXPECT_EQ(g_keys.back(), "INF_E1_IMPORT_FINISHED");
    // Until the routines are built the command stays disabled.
    AppCommandState open;
    // With a database marked open, the missing routines are what is left to disable the command.
    open.databaseOpen = true;
    EXPECT_FALSE(OlderImportAvailable());
    EXPECT_FALSE(AppCommandUpdate(CMD_IMPORT_OLDER_VERSION, open).enabled);
}

}  // namespace
