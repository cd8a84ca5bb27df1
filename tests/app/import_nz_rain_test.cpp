// The NZ rain import: a path with capitals is opened as chosen and read by the routine; the
// finished message only on success; a file that does not open ends silently; the command is
// disabled until the routine exists.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "app/app_commands.h"
#include "app/import_nz_rain.h"
#include "framework/api/orvix.h"
#include "tests/app/desktop_root.h"

namespace {

std::vector<std::string> g_keys;
int RecordKey(const char* text, const char*, const char*, int, unsigned, const char*) {
    g_keys.push_back(text ? text : "");
    return 0;
}

TEST(NzRainImport, ThePathIsOpenedAsChosen) {
    g_keys.clear();
    COrvixCore core;
    const std::string root = testenv::DesktopDataRoot("nz-rain");
    ASSERT_EQ(testenv::StartDesktopCore(core, root, {}), &core) << OrvixGetLastError(nullptr);
    core.SetMessageHook(RecordKey);
    AppCommandState open;
    open.databaseOpen = true;
    EXPECT_FALSE(AppCommandUpdate(CMD_IMPORT_NZ_RAIN, open).enabled) << "no routine yet";

    // Two files whose names differ only in case: the chosen one is read.
    std::ofstream(root + "/Rain Auckland.txt") << "upper";
    std::ofstream(root + "/rain auckland.txt") << "lower";
    std::string read;
    bool succeed = true;
    NzRainImportRoutine() = [&](FILE* file) {
        char text[16] = {};
        read = std::fgets(text, sizeof text, file) ? text : "";
        return succeed;
    };
    EXPECT_TRUE(AppCommandUpdate(CMD_IMPORT_NZ_RAIN, open).enabled);
    EXPECT_FALSE(AppCommandUpdate(CMD_IMPORT_NZ_RAIN, AppCommandState()).enabled) << "and a database";
    EXPECT_TRUE(ImportNzRainFile(core, root + "/Rain Auckland.txt"));
    EXPECT_EQ(read, "upper");
    EXPECT_EQ(std::count(g_keys.begin(), g_keys.end(), "INF_NZ_RAIN_IMPORT_FINISHED"), 1);

    g_keys.clear();
    succeed = false;
    EXPECT_FALSE(ImportNzRainFile(core, root + "/rain auckland.txt"));
    EXPECT_EQ(read, "lower");
    EXPECT_FALSE(ImportNzRainFile(core, root + "/RAIN AUCKLAND.TXT")) << "no such file";
    EXPECT_TRUE(g_keys.empty()) << "a failed or missing file shows nothing here";
    NzRainImportRoutine() = nullptr;
    core.SetMessageHook(nullptr);
}

}  // namespace
