// The desktop's answer to the framework's yes-to-all questions: installed in front of the
// desktop's callback, it asks the question's dialog, so a zip unpacked onto three existing
// files answered "Yes to all" once overwrites all three, "No to all" comes back from the
// dialog that offers it, and every other code still reaches the callback below.
#include "app/dialogs/yes_all_answer.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <string>
#include <vector>

#include "app/dialogs/yes_all_no.h"
#include "framework/core/orvix_core.h"
#include "framework/util/zip.h"
#include "platform/message_box/message_box.h"
#include "tests/app/desktop_root.h"

namespace {

struct Shown {
    std::string text;
    std::string caption;
    bool noToAll;
};
std::vector<Shown> g_shown;
std::vector<int> g_buttons;  ///< pressed in turn; closing the window once they run out

int PressNext(const char* text, const char* caption, bool noToAll) {
    g_shown.push_back({text, caption, noToAll});
    if (g_buttons.empty()) return IDCANCEL;
    const int button = g_buttons.front();
    g_buttons.erase(g_buttons.begin());
    return button;
}

std::string Archive(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries) {
    const std::string path = testenv::Root() + "/" + name;
    zipFile archive = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    EXPECT_NE(archive, nullptr);
    for (const auto& [entry, data] : entries) {
        zip_fileinfo info{};
        EXPECT_EQ(zipOpenNewFileInZip(archive, entry.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9),
                  ZIP_OK);
        EXPECT_EQ(zipWriteInFileInZip(archive, data.data(), static_cast<unsigned>(data.size())), ZIP_OK);
        zipCloseFileInZip(archive);
    }
    zipClose(archive, nullptr);
    return path;
}

struct YesAllAnswer : ::testing::Test {
    COrvixCore core;
    void SetUp() override {
        ASSERT_NE(testenv::StartDesktopCore(core, testenv::DesktopDataRoot("yes-all-answer"), {}), nullptr);
        InstallYesAllNoAnswer(core);
        YesAllNoSetWindow(PressNext);
        g_shown.clear();
        g_buttons.clear();
    }
    void TearDown() override { YesAllNoSetWindow(nullptr); }
};

TEST_F(YesAllAnswer, AZipOntoThreeExistingFilesAnsweredYesToAllOnceOverwritesAllThree) {
    const std::string folder = testenv::MakeDir("yes-all-target");
    for (const char* f : {"a.txt", "b.txt", "c.txt"}) testenv::WriteFile(std::string("yes-all-target/") + f, "old");
    const std::string zip = Archive("three.zip", {{"a.txt", "new a"}, {"b.txt", "new b"}, {"c.txt", "new c"}});
    g_buttons = {IDYESTOALL};
    ASSERT_TRUE(UnzipToFolder(zip.c_str(), folder.c_str()));
    ASSERT_EQ(g_shown.size(), 1u) << "one question for the three files";
    EXPECT_NE(g_shown[0].text.find("a.txt"), std::string::npos);
    EXPECT_EQ(g_shown[0].caption, "Overwrite?");
    EXPECT_FALSE(g_shown[0].noToAll) << "unpacking offers Yes, Yes to all and No";
    for (const char* f : {"a", "b", "c"})
        EXPECT_EQ(testenv::ReadFile(folder + "/" + f + ".txt"), std::string("new ") + f);

    // Closed without an answer, the next unpacking keeps every file and asks for each.
    for (const char* f : {"a.txt", "b.txt", "c.txt"}) testenv::WriteFile(std::string("yes-all-target/") + f, "old");
    g_shown.clear();
    ASSERT_TRUE(UnzipToFolder(zip.c_str(), folder.c_str()));
    EXPECT_EQ(g_shown.size(), 3u);
    for (const char* f : {"a.txt", "b.txt", "c.txt"}) EXPECT_EQ(testenv::ReadFile(folder + "/" + f), "old");
}

TEST_F(YesAllAnswer, TheQuestionWithNoToAllGetsItsAnswerAndOtherCodesReachTheDesktop) {
    const NotifyYesAllNo question{"profile (profiles\\a)", "Overwrite", 1};
    g_buttons = {IDNOTOALL};
    EXPECT_EQ(core.Notify(NOTIFY_YES_ALL_NO, const_cast<NotifyYesAllNo*>(&question)), IDNOTOALL);
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_TRUE(g_shown[0].noToAll);
    EXPECT_EQ(g_shown[0].text, "profile (profiles\\a)");

    NotifyText name;
    EXPECT_EQ(core.Notify(NOTIFY_APP_NAME, &name), 1) << "the desktop still answers the rest";
    EXPECT_STREQ(name.value, "Erovan2");
    InstallYesAllNoAnswer(core);  // a second install keeps one answer in front
    g_buttons = {IDYES};
    EXPECT_EQ(core.Notify(NOTIFY_YES_ALL_NO, const_cast<NotifyYesAllNo*>(&question)), IDYES);
    EXPECT_EQ(g_shown.size(), 2u);
}

}  // namespace
