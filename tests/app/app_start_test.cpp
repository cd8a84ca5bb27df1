// The desktop start's argument words and stored version text, the old report templates'
// warning, and the exit's save questions on a started core with open files: Cancel stops at
// the first file, a failed loop offers every modified file with Yes and No and saves on Yes.
#include "app/app_start.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "framework/util/registry.h"
#include "platform/message_box/message_box.h"
#include "tests/framework/core/file_sys_core.h"

using testenv::MessageCapture;

// The words come in a fixed order: the program name, the command line's words unchanged, the
// switches recognised among them, the three defaults words, then the system of units. A recognised
// switch therefore appears twice, as in the row with /Embedding alone, once copied and once from
// the options.
TEST(CoreArgumentWords, TheStartsWordsForTheCore) {
    struct Case {
        const char* what;
        std::vector<std::string> command;
        bool ctrl;
        const char* unitSystem;
        std::vector<std::string> expected;
    } cases[] = {
        {"empty command line", {}, false, "", {"Erovan2"}},
        {"one word /Embedding", {"/Embedding"}, false, "", {"Erovan2", "/Embedding", "/Embedding"}},
        {"automation", {"/Automation"}, false, "", {"Erovan2", "/Automation", "/Automation"}},
        {"Ctrl held", {}, true, "", {"Erovan2", "/DefaultAccess", "/DefaultPermissions", "/DefaultTemplate"}},
        {"system of units set", {}, false, "US", {"Erovan2", "/UnitSystem=US"}},
        {"system of units empty", {"/Path:USERS=/u"}, false, "", {"Erovan2", "/Path:USERS=/u"}},
        {"a root path with a blank stays one word, and the first switch is not the name",
         {"/DirRoot=/data/my root"},
         false,
         "",
         {"Erovan2", "/DirRoot=/data/my root"}},
        {"everything in order",
         {"/Embedding", "/Automation"},
         true,
         "SI",
         {"Erovan2", "/Embedding", "/Automation", "/Embedding", "/Automation", "/DefaultAccess",
          "/DefaultPermissions", "/DefaultTemplate", "/UnitSystem=SI"}},
    };
    for (const Case& c : cases) {
        CoreStartOptions options;
        // Has to run before CoreArgumentWords, which takes the command and the options separately:
        // the second copy of /Embedding or /Automation comes from what is read here.
        ReadAutomationSwitches(c.command, options);
        options.resetToDefaults = c.ctrl;
        options.unitSystem = c.unitSystem;
        EXPECT_EQ(CoreArgumentWords(c.command, options), c.expected) << c.what;
    }
}

// The colon may stand anywhere in the text, even after the blank: "a b:c d" gives "a". With a
// colon but no blank the result is empty, and without a colon the text comes back whole, blanks
// included.
TEST(VersionStrFixed, TextBeforeTheFirstBlankWhenItHoldsAColon) {
    const std::pair<const char*, const char*> cases[] = {
        {"1.2:3 x", "1.2:3"}, {"1.2:3", ""}, {"1.2.3 build", "1.2.3 build"}, {"", ""}, {"a b:c d", "a"},
    };
    for (const auto& [stored, expected] : cases) EXPECT_EQ(VersionStrFixed(stored), expected) << stored;
}

namespace {

const char kParams[] = R"(
  <Obj Name="SLOPE">
    <Str Name="PROFILE_NAME"/>
  </Obj>
)";

struct ExitQuestions : filesystest::FileSysCore {
    ExitQuestions() : FileSysCore(kParams) {}
    // Returns null when the file can't be opened, so each test asserts both pointers before it
    // goes on.
    CFileObj* Modified(const char* name) {
        Store(name);
        CFileObj* file = files.FileOpen(name, 1, nullptr);
        if (file) file->SetModified(1);
        return file;
    }
};

}  // namespace

TEST_F(ExitQuestions, CancelStopsTheExitAndAsksNothingMore) {
    CFileObj* first = Modified("profiles\\one");
    CFileObj* second = Modified("profiles\\two");
    ASSERT_TRUE(first && second);
    // The second answer must stay unused: Cancel at the first file ends the loop, which the single
    // recorded key below confirms.
    MessageCapture::answers = {IDCANCEL, IDYES};
    CFileObj* cancelled = AskSaveModifiedFiles(core);
    // Compared with the list's first item, because the questions follow the order of the open
    // files.
    EXPECT_EQ(cancelled, files.GetItem(0));
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_SAVE_DLG_YNC"});
    EXPECT_EQ(first->GetModified() + second->GetModified(), 2);

    // Emptied so that the keys below belong to the second round only. Two times No lets the loop
    // reach its end, and null then means that nobody cancelled.
    MessageCapture::asked.clear();
    MessageCapture::answers = {IDNO, IDNO};
    EXPECT_EQ(AskSaveModifiedFiles(core), nullptr);
    EXPECT_EQ(MessageCapture::Keys(), (std::vector<std::string>{"MB_SAVE_DLG_YNC", "MB_SAVE_DLG_YNC"}));
}

TEST_F(ExitQuestions, AFailedLoopOffersEveryModifiedFileAndSavesOnYes) {
    CFileObj* first = Modified("profiles\\one");
    CFileObj* second = Modified("profiles\\two");
    ASSERT_TRUE(first && second);
    // The edit goes to the list's first item because that file receives the Yes; the changed text
    // must then turn up in the stored data.
    ASSERT_TRUE(Edit(files.GetItem(0), "PROFILE_NAME", "kept"));
    files.GetItem(0)->SetModified(1);
    const std::string saved = files.GetItem(0)->GetFullName();
    MessageCapture::answers = {IDYES, IDNO};
    SaveModifiedFilesAfterFailure(core);
    EXPECT_EQ(MessageCapture::Keys(), (std::vector<std::string>{"MB_SAVE_DLG_YN", "MB_SAVE_DLG_YN"}));
    EXPECT_NE(store->Data(saved).find("kept"), std::string::npos);
    // No leaves the file as it was, with its modified flag still set.
    EXPECT_EQ(files.GetItem(1)->GetModified(), 1);
}

TEST_F(ExitQuestions, ShutDownLogsCloseAppAndStoresRunningZero) {
    ShutDownCore(core);
    EXPECT_TRUE(core.IsClosed());
    const std::string log = CommandLog();
    EXPECT_NE(log.find("<user name='CloseApp'></user>"), std::string::npos) << log;
    EXPECT_EQ(RegistryReadStr("Running"), "0");
}

TEST_F(ExitQuestions, OldReportTemplatesAreReportedUnderAPersonalProfile) {
    const char* folder = core.GetPath("Printing");
    ASSERT_NE(folder, nullptr);
    std::filesystem::create_directories(folder);
    // The folder is copied into a string so that the file names can be appended with +, which two
    // plain character pointers don't allow.
    const std::string printing = folder;
    testenv::WriteFile(printing + "/report.slp.dotx", "");
    WarnOldReportTemplates(core);
    EXPECT_TRUE(MessageCapture::asked.empty()) << "every template names its object type";
    // One template without a type part is enough for the warning, although report.slp.dotx still
    // lies beside it.
    testenv::WriteFile(printing + "/report.dotx", "");
    WarnOldReportTemplates(core);
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{"WRN_PRINT_OLD_EXT"});
    MessageCapture::asked.clear();
    // Both templates stay on disk, so the missing warning comes from the changed profile and not
    // from an empty folder.
    ActivateProfile("E2_GROUP_SHARED", "SLOPE=2\r\n");
    WarnOldReportTemplates(core);
    EXPECT_TRUE(MessageCapture::asked.empty()) << "a shared profile is not warned";
}
