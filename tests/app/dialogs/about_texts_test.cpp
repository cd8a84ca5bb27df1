// The About box's texts on a started desktop core: the science date, the version from the
// program file's note, the credits and licence files as raw bytes or the missing-file message.
#include "app/dialogs/about_texts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "framework/core/orvix_core.h"
#include "framework/util/disk_file.h"
#include "framework/util/titles.h"
#include "tests/app/desktop_root.h"
#include "tests/support/test_env.h"

namespace {

// The date comes as the number yyyymmdd. In 20050704 the month 07 and the day 04 lose their
// leading zero and give 7/4, while the year keeps two digits and gives 05.
TEST(AboutTexts, TheScienceDateIsMonthDayAndTwoDigitYear) {
    EXPECT_EQ(ScienceDateText(20231213), "Science date: 12/13/23");
    EXPECT_EQ(ScienceDateText(20050704), "Science date: 7/4/05");
}

struct AboutBox : ::testing::Test {
    void SetUp() override {
        // Each test gets its own core on the data root. If the start fails, the ASSERT ends the
        // test here, before a text is asked of a core that is not running.
        root = testenv::DesktopDataRoot("about_box");
        core.SetVersionTitles();
        ASSERT_NE(testenv::StartDesktopCore(core, root, {}), nullptr);
    }
    COrvixCore core;
    std::string root;
};

TEST_F(AboutBox, TheVersionComesFromTheProgramFilesNote) {
    const char* note = DiskFileGetFileversionStr(core.ProgramPath().c_str());
    ASSERT_NE(note, nullptr) << core.ProgramPath() << " carries no version note";
    // Copied before MakeAboutTexts runs, so the comparison does not depend on how long the
    // returned pointer stays valid.
    const std::string version = note;
    const AboutTexts texts = MakeAboutTexts();
    EXPECT_EQ(texts.version, "Erovan2 version " + version);
    EXPECT_EQ(texts.buildDate, "Build date: " + core.BuildDate() + ", " + core.BuildTime());
    EXPECT_EQ(texts.tabTitles[0], "Credits");
    // A search backwards from position 0 can match only at the start, so this checks that the
    // third tab's text begins with the heading.
    EXPECT_EQ(texts.tabTexts[2].rfind("Version information:\r\n", 0), 0u);
    EXPECT_NE(texts.tabTexts[2].find("\tSQLite (Dorvel)\r\n"), std::string::npos);
    EXPECT_NE(texts.tabTexts[2].find(AppTitle("#VERSION_ZLIB", TITLE_GET) + "\tZLIB\r\n"), std::string::npos);
}

TEST_F(AboutBox, TheFilesAreReadAsTheyAreAndAMissingOneIsNamed) {
    // Mixes both kinds of line end and adds the byte E9, which is not valid UTF-8 here. A read
    // that translated line ends or converted the encoding would change the string.
    const std::string credits = "First line\r\nsecond\nthird \xe9\r\n";
    testenv::WriteFile(std::filesystem::relative(root + "/credits.txt", testenv::Root()).string(), credits);
    // Removing a file that does not exist is no error, so the licence is missing afterwards
    // whether or not the root had one.
    std::filesystem::remove(root + "/license.txt");
    EXPECT_EQ(AboutFileText("credits.txt"), credits) << "line ends and bytes stay as in the file";
    const std::string missing = AboutFileText("license.txt");
    EXPECT_NE(missing.find("File 'license.txt' is missing"), std::string::npos) << missing;
    EXPECT_NE(AboutFileText("sub\\credits.txt").find("is missing"), std::string::npos)
        << "a name holding a backslash is not read";
}

}  // namespace
