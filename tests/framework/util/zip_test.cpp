// Zip archives: entry names, unpacking into sub-folders, overwrite answers, entries that would
// escape the target folder, failures reported as failures, copying selected files.
#include "framework/util/zip.h"

#include <gtest/gtest.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

#include "framework/core/notify_host.h"
#include "framework/core/orvix_core.h"
#include "framework/util/compiler_warnings.h"
#include "framework/util/disk_file.h"
#include "tests/support/message_host.h"
#include "tests/support/test_env.h"

namespace {

// An archive with the given entries (name, bytes), written directly with minizip.
std::string MakeArchive(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string path = testenv::Root() + "/" + name;
    // APPEND_STATUS_CREATE starts a new archive in place of one already at that path, so a test
    // may reuse a name, as the loop over refused entries does with slip.zip.
    zipFile zf = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    EXPECT_NE(zf, nullptr);
    for (const auto& [entry, bytes] : entries) {
        zip_fileinfo info{};
        // A DOS stamp keeps the date in the high 16 bits (years since 1980 from bit 9, month from
        // bit 5, day below) and the time in the low 16 (hour from bit 11). So 40 << 9 | 3 << 5 | 4
        // is 20580, 4 March 2020, and 10 << 11 is 20480, 10:00:00. The round-trip test expects
        // these two numbers back.
        info.dosDate = (((2020u - 1980) << 9 | 3 << 5 | 4) << 16) | (10u << 11);
        // minizip stores the name as given, which lets the tests build entries with "..", drive
        // letters or backslashes.
        EXPECT_EQ(zipOpenNewFileInZip(zf, entry.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9),
                  ZIP_OK);
        EXPECT_EQ(zipWriteInFileInZip(zf, bytes.data(), static_cast<unsigned>(bytes.size())), ZIP_OK);
        zipCloseFileInZip(zf);
    }
    zipClose(zf, nullptr);
    return path;
}

// Names come back in the archive's own order, duplicates included. An archive that can't be opened
// gives an empty list, so the caller's comparison fails.
std::vector<std::string> EntryNames(const std::string& zipPath) {
    std::vector<std::string> names;
    unzFile uf = unzOpen64(zipPath.c_str());
    if (!uf) return names;
    for (int err = unzGoToFirstFile(uf); err == UNZ_OK; err = unzGoToNextFile(uf)) {
        // minizip adds the closing zero only when the name is shorter than the buffer, so names
        // read here must stay below 512 characters.
        char name[512];
        unz_file_info64 info;
        unzGetCurrentFileInfo64(uf, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        names.emplace_back(name);
    }
    unzClose(uf);
    return names;
}

}  // namespace

TEST(Zip, EntriesAreFileNamesWithoutBak) {
    testenv::WriteFile("zipin/one/x.gdb.bak", "database");
    testenv::WriteFile("zipin/two/a.txt", "text a");
    testenv::WriteFile("zipin/three/a.txt", "other a");
    testenv::WriteFile("zipin/b.BAK", "b");
    CStringArray paths;
    // The list mixes the cases: a final .bak dropped whatever its case (x.gdb.bak gives x.gdb,
    // b.BAK gives b), two files of the same name from different folders, and a path that doesn't
    // exist, which is passed over without failing the call.
    for (const char* p : {"zipin/one/x.gdb.bak", "zipin/two/a.txt", "zipin/missing.txt", "zipin/three/a.txt", "zipin/b.BAK"})
        paths.Add(testenv::Root() + "/" + p);
    std::string zipPath = testenv::Root() + "/zipout/new/pack.zip";
    ASSERT_TRUE(ZipFiles(paths, zipPath.c_str()));
    EXPECT_EQ(EntryNames(zipPath), (std::vector<std::string>{"x.gdb", "a.txt", "a.txt", "b"}));

    std::string single = testenv::Root() + "/zipout/single.zip";
    ASSERT_TRUE(ZipFile((testenv::Root() + "/zipin/two/a.txt").c_str(), single.c_str()));
    EXPECT_EQ(EntryNames(single), std::vector<std::string>{"a.txt"});
}

TEST(Zip, FailuresAreReported) {
    std::string missing = testenv::Root() + "/nothing.txt";
    std::string zipPath = testenv::Root() + "/missing.zip";
    // A single missing file is a failure, unlike a missing one among others in a list, and no
    // empty archive may be left behind.
    EXPECT_FALSE(ZipFile(missing.c_str(), zipPath.c_str()));
    EXPECT_FALSE(DiskFileExists(zipPath.c_str()));

    std::string blocker = testenv::WriteFile("blocker", "a file where a folder should be");
    CStringArray paths;
    paths.Add(testenv::WriteFile("z.txt", "z"));
    EXPECT_FALSE(ZipFiles(paths, (blocker + "/sub/out.zip").c_str()));
    EXPECT_FALSE(DiskFileExists((blocker + "/sub").c_str()));
}

TEST(Zip, RoundTripIntoSubFoldersKeepsBytesAndTimes) {
    std::string data(40000, '\0');
    // The values repeat every 251 bytes, a prime length that no power-of-two block is a multiple
    // of, so a block lost, repeated or swapped shifts the pattern and the comparison sees it.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 31 % 251);
    // The name ending in a slash stands for a folder and has no bytes. The backslash in the last
    // name must act as a separator, giving other/win.txt.
    std::string zipPath = MakeArchive("tree.zip", {{"top.txt", "top"}, {"dir/", ""}, {"dir/sub/deep.bin", data},
                                                   {"other\\win.txt", "win"}});
    std::string folder = testenv::Root() + "/unpacked";
    ASSERT_TRUE(UnzipToFolder(zipPath.c_str(), folder.c_str()));
    EXPECT_EQ(testenv::ReadFile(folder + "/top.txt"), "top");
    EXPECT_EQ(testenv::ReadFile(folder + "/dir/sub/deep.bin"), data);
    EXPECT_EQ(testenv::ReadFile(folder + "/other/win.txt"), "win");
    uint16_t date = 0, time = 0;
    ASSERT_TRUE(DiskFileGetDosTime((folder + "/top.txt").c_str(), date, time));
    EXPECT_EQ(date, (2020 - 1980) << 9 | 3 << 5 | 4);
    EXPECT_EQ(time, 10 << 11);

    std::string again = testenv::Root() + "/again.zip";
    ASSERT_TRUE(ZipFile((folder + "/dir/sub/deep.bin").c_str(), again.c_str()));
    std::string second = testenv::Root() + "/unpacked2";
    ASSERT_TRUE(UnzipToFolder(again.c_str(), second.c_str()));
    EXPECT_EQ(testenv::ReadFile(second + "/deep.bin"), data);
}

TEST(Zip, EntriesLeavingTheFolderAreRefused) {
    // Climbing is counted over the whole path: a/../../evil.txt goes down one level and up two, so
    // it ends one above the target. A leading slash of either kind is refused, and so is a drive
    // letter with or without a slash after it.
    const char* bad[] = {"../evil.txt", "a/../../evil.txt", "/abs/evil.txt", "\\abs\\evil.txt", "C:/evil.txt",
                         "c:evil.txt", "a\\..\\..\\evil.txt", ".."};
    for (const char* name : bad) EXPECT_FALSE(ZipEntryNameSafe(name)) << name;
    for (const char* name : {"a.txt", "a/b.txt", "a..b/c", "...", "./x"}) EXPECT_TRUE(ZipEntryNameSafe(name)) << name;

    std::string outer = testenv::MakeDir("slip");
    // The target sits one level down in slip, so a name that climbs once out of it would land at
    // slip/evil.txt, which the loop looks for.
    std::string folder = outer + "/target";
    for (const char* name : bad) {
        // The harmless entry comes first, so the call has to report failure even though the
        // archive starts with an acceptable name.
        std::string zipPath = MakeArchive("slip.zip", {{"ok.txt", "ok"}, {name, "evil"}});
        EXPECT_FALSE(UnzipToFolder(zipPath.c_str(), folder.c_str())) << name;
        EXPECT_FALSE(DiskFileExists((outer + "/evil.txt").c_str())) << name;
        EXPECT_FALSE(DiskFileExists((testenv::Root() + "/evil.txt").c_str())) << name;
    }
}

TEST(Zip, NeverWritesThroughALink) {
    std::string folder = testenv::MakeDir("linkdir");
    std::string outside = testenv::WriteFile("link-outside.txt", "keep");
    ASSERT_EQ(symlink(outside.c_str(), (folder + "/a.txt").c_str()), 0);
    std::string zipPath = MakeArchive("link.zip", {{"a.txt", "evil"}});
    COrvixCore core;
    core.SetNotifyCallback(CScriptedHost::Notify);
    CScriptedHost::Reset();
    // 6 is the answer that overwrites, so the refusal can't be put down to the user saying no.
    CScriptedHost::QueueAnswer(6);
    EXPECT_FALSE(UnzipToFolder(zipPath.c_str(), folder.c_str()));
    EXPECT_EQ(testenv::ReadFile(outside), "keep");
}

TEST(Zip, NeverWritesThroughALinkAlreadyInTheTarget) {
    const std::string outside = testenv::MakeDir("linked-outside");
    const std::string folder = testenv::MakeDir("linked-target");
    // One link sits directly in the target and one below a real folder, so checking only the first
    // folder of an entry's path would not be enough.
    ASSERT_EQ(symlink(outside.c_str(), (folder + "/sub").c_str()), 0);
    testenv::MakeDir("linked-target/a");
    ASSERT_EQ(symlink(outside.c_str(), (folder + "/a/b").c_str()), 0);
    COrvixCore core;
    const struct {
        const char* entry;
        bool unpacked;
    } cases[] = {
        {"sub/evil.txt", false},
        {"SUB/Evil2.txt", false},  // the link found ignoring case
        {"a/b/c/d.txt", false},
        {"a/c/fine.txt", true},
        {"new/.", false},  // no file name
        {"fine.txt", true},
    };
    int n = 0;
    for (const auto& c : cases) {
        std::string zipPath = MakeArchive("linked" + std::to_string(n++) + ".zip", {{c.entry, "bytes"}});
        EXPECT_EQ(UnzipToFolder(zipPath.c_str(), folder.c_str()), c.unpacked) << c.entry;
        // Reading by the entry's own path follows a link, so bytes written through it would show
        // here too.
        EXPECT_EQ(testenv::ReadFile(folder + "/" + c.entry) == "bytes", c.unpacked) << c.entry;
    }
    // -mindepth 1 leaves the folder itself out of the count, so an empty folder gives 0.
    EXPECT_EQ(testenv::Run("find '" + outside + "' -mindepth 1 | wc -l").output, "0\n");
}

TEST(Zip, OverwriteAnswers) {
    std::string folder = testenv::MakeDir("over");
    std::string zipPath = MakeArchive("over.zip", {{"a.txt", "new a"}, {"b.txt", "new b"}, {"c.txt", "new c"}});
    COrvixCore core;
    core.SetNotifyCallback(CScriptedHost::Notify);
    struct Case { std::vector<int> answers; const char* a; const char* b; const char* c; size_t asked; };
    // 6 replaces one file, 7 and 2 keep it and go on to the next, and 262 replaces this and the
    // later ones without asking again. So 7, 6, 7 changes only b.txt after three questions, while
    // 262 changes all three files after one.
    const Case cases[] = {
        {{7, 6, 7}, "old", "new b", "old", 3},
        {{262}, "new a", "new b", "new c", 1},
        {{6, 2, 6}, "new a", "old", "new c", 3},
        {{}, "old", "old", "old", 3},  // no dialog answers: nothing is overwritten
    };
    for (const Case& c : cases) {
        for (const char* f : {"a.txt", "b.txt", "c.txt"}) testenv::WriteFile(std::string("over/") + f, "old");
        // Answers and recorded questions outlive a round, so they are cleared here; otherwise the
        // count of questions below would be off.
        CScriptedHost::Reset();
        for (int answer : c.answers) CScriptedHost::QueueAnswer(answer);
        EXPECT_TRUE(UnzipToFolder(zipPath.c_str(), folder.c_str()));
        EXPECT_EQ(testenv::ReadFile(folder + "/a.txt"), c.a);
        EXPECT_EQ(testenv::ReadFile(folder + "/b.txt"), c.b);
        EXPECT_EQ(testenv::ReadFile(folder + "/c.txt"), c.c);
        // A mismatch has to stop the test here, since the next line reads the first question.
        ASSERT_EQ(CScriptedHost::MessageBoxes().size(), c.asked);
        EXPECT_NE(CScriptedHost::MessageBoxes()[0].text.find("a.txt"), std::string::npos);
        for (const CScriptedHost::Asked& asked : CScriptedHost::MessageBoxes()) {
            EXPECT_EQ(asked.code, NOTIFY_YES_ALL_NO) << "the yes-to-all question, not a message box";
            EXPECT_FALSE(asked.noToAll);
            EXPECT_EQ(asked.caption, "Overwrite?");
        }
    }
    CScriptedHost::Reset();
}

TEST(Zip, WithoutADialogEachExistingFileIsToldAndKept) {
    std::string folder = testenv::MakeDir("kept");
    std::string zipPath = MakeArchive("kept.zip", {{"a.txt", "new a"}, {"b.txt", "new b"}, {"c.txt", "new c"}});
    for (const char* f : {"a.txt", "b.txt"}) testenv::WriteFile(std::string("kept/") + f, "old");
    COrvixCore core;
    core.SetNotifyCallback(HeadlessNotify);
    // Capture has to be on before unpacking, since the notices about kept files are looked for in
    // stderr.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(UnzipToFolder(zipPath.c_str(), folder.c_str()));
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(testenv::ReadFile(folder + "/a.txt"), "old");
    EXPECT_EQ(testenv::ReadFile(folder + "/b.txt"), "old");
    EXPECT_EQ(testenv::ReadFile(folder + "/c.txt"), "new c") << "a new file is unpacked";
    for (const char* f : {"a.txt", "b.txt"})
        EXPECT_NE(told.find(std::string("already exists:\n ") + f + " \n(not overwritten)"), std::string::npos) << told;
    EXPECT_EQ(told.find("already exists:\n c.txt"), std::string::npos) << told;
}

// Only the file an entry names is asked about: a name with "*" or "?" is not a pattern, and a
// name that differs in case from a file there is that file.
TEST(Zip, OverwriteQuestionOnlyForTheNamedFile) {
    std::string folder = testenv::MakeDir("named");
    testenv::WriteFile("named/ab.txt", "old ab");
    testenv::WriteFile("named/c.txt", "old c");
    // Taken as patterns, a*.txt and a?.txt would both match ab.txt and raise a question about it.
    // C.TXT differs from c.txt only in case and does raise one.
    std::string zipPath = MakeArchive("named.zip", {{"a*.txt", "star"}, {"a?.txt", "mark"}, {"C.TXT", "new c"}});
    COrvixCore core;
    core.SetNotifyCallback(CScriptedHost::Notify);
    CScriptedHost::Reset();
    CScriptedHost::QueueAnswer(6);
    EXPECT_TRUE(UnzipToFolder(zipPath.c_str(), folder.c_str()));
    ASSERT_EQ(CScriptedHost::MessageBoxes().size(), 1u);
    EXPECT_NE(CScriptedHost::MessageBoxes()[0].text.find("C.TXT"), std::string::npos);
    EXPECT_EQ(testenv::ReadFile(folder + "/ab.txt"), "old ab");
    EXPECT_EQ(testenv::ReadFile(folder + "/a*.txt"), "star");
    EXPECT_EQ(testenv::ReadFile(folder + "/a?.txt"), "mark");
    EXPECT_EQ(testenv::ReadFile(folder + "/c.txt"), "new c");
}

EROVAN2_FALSE_RESTRICT_OFF
TEST(Zip, UnzipRefusesBadArchivesAndTargets) {
    std::string notZip = testenv::WriteFile("notzip.zip", "this is not an archive");
    EXPECT_FALSE(UnzipToFolder(notZip.c_str(), (testenv::Root() + "/nz").c_str()));
    EXPECT_FALSE(UnzipToFolder((testenv::Root() + "/none.zip").c_str(), testenv::Root().c_str()));
    std::string zipPath = MakeArchive("t.zip", {{"a.txt", "a"}});
    EXPECT_FALSE(UnzipToFolder(zipPath.c_str(), notZip.c_str()));
    std::string longName(300, 'n');
    // Each part is 200 characters, within the usual limit of 255 for one name, so it is the total
    // length that fails. A round adds 201 characters until PATH_MAX is reached.
    std::string deep = testenv::Root();
    while (deep.size() < PATH_MAX) deep += "/" + longName.substr(0, 200);
    EXPECT_FALSE(UnzipToFolder(zipPath.c_str(), deep.c_str()));
}
EROVAN2_FALSE_RESTRICT_ON

TEST(Zip, ListBoxCopyAndPaths) {
    testenv::WriteFile("lb/src/one.gdb", "1");
    testenv::WriteFile("lb/src/two.gdb", "2");
    CStringArray items;
    items.Add("one");
    items.Add("two");
    std::string src = testenv::Root() + "/lb/src";
    std::string dst = testenv::Root() + "/lb/dst/new";
    EXPECT_TRUE(ListBoxCopyFiles(src.c_str(), dst.c_str(), "gdb", items));
    EXPECT_EQ(testenv::ReadFile(dst + "/one.gdb"), "1");
    EXPECT_EQ(testenv::ReadFile(dst + "/two.gdb"), "2");
    // One missing item makes the whole copy report failure, even with the other two present.
    items.Add("missing");
    EXPECT_FALSE(ListBoxCopyFiles(src.c_str(), dst.c_str(), ".gdb", items));
    CStringArray paths;
    // The paths are put together from text alone: dir needn't exist, and missing.gdb is listed
    // too.
    ListBoxGetSelectedPaths("dir", "gdb", items, paths);
    ASSERT_EQ(paths.GetSize(), 3);
    EXPECT_EQ(paths[0], "dir\\one.gdb");
    EXPECT_EQ(paths[2], "dir\\missing.gdb");
}

TEST(Zip, ProblemsGoToTheErrorLogAndCopiesToTheCommandLog) {
    testenv::TextHost texts("ziplogs");
    texts.InitLogs();
    std::string zipPath = MakeArchive("logged.zip", {{"ok.txt", "1"}, {"../out.txt", "2"}});
    std::string folder = testenv::MakeDir("logged");
    EXPECT_FALSE(UnzipToFolder(zipPath.c_str(), folder.c_str()));
    // The name holds _ and %, which the command log has to write as &und; and &per; in the file
    // element.
    testenv::WriteFile("lbl/src/soil_1%.gdb", "1");
    CStringArray items;
    items.Add("soil_1%");
    EXPECT_TRUE(ListBoxCopyFiles((testenv::Root() + "/lbl/src").c_str(), (testenv::Root() + "/lbl/dst").c_str(), "gdb",
                                 items));
    // The logs are closed before their files are read back.
    texts.logs.CloseAll();
    std::string errors = texts.ReadSessionFile("errors.log");
    EXPECT_NE(errors.find(" extracting: " + folder + "/ok.txt\n"), std::string::npos) << errors;
    EXPECT_NE(errors.find("refusing zip entry ../out.txt\n"), std::string::npos) << errors;
    EXPECT_NE(texts.ReadSessionFile("commands.xml").find("\t<file s='soil&und;1&per;.gdb'/>\n"), std::string::npos);
}
