// Whole-file saves keep the old file when a save fails (here: a file-size limit), refuse a
// read-only target and write through a symbolic link; a copy or move onto the source itself
// changes nothing; concurrent registry saves lose no value; user titles read back as stored.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <random>
#include <thread>

#include "framework/api/orvix.h"
#include "framework/core/fileset.h"
#include "framework/core/orvix_core.h"
#include "framework/util/disk_file.h"
#include "framework/util/registry.h"
#include "framework/util/signed_file.h"
#include "framework/util/titles.h"
#include "framework/util/zip.h"
#include "tests/support/test_env.h"

namespace {

constexpr rlim_t kSizeLimit = 64 * 1024;
constexpr rlim_t kSmallLimit = 200;  // below a fileset's header

std::string RandomBytes(size_t size) {
    std::mt19937 generator(7);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(generator());
    return bytes;
}

// Runs prepare, then save in a child process whose files cannot grow past sizeLimit bytes
// (SIGXFSZ ignored, so the write fails instead). 1 when save reported success, 0 when it
// reported failure, -1 when the child did not end normally.
int SaveUnderSizeLimit(rlim_t sizeLimit, const std::function<void()>& prepare, const std::function<bool()>& save) {
    pid_t pid = fork();
    if (pid == 0) {
        prepare();
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {sizeLimit, sizeLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(save() ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The hidden names in a folder other than "." and "..": temporary files of a save.
std::vector<std::string> HiddenNames(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    while (dirent* entry = dir ? readdir(dir) : nullptr) {
        std::string name = entry->d_name;
        if (name[0] == '.' && name != "." && name != "..") names.push_back(name);
    }
    if (dir) closedir(dir);
    return names;
}

TEST(WholeFileSaves, AFailedSaveKeepsTheOldFile) {
    COrvixCore* core = nullptr;
    std::string userTitles = "DO NOT EDIT\n";
    for (int i = 0; i < 2500; ++i) userTitles += "\nSTR_USER_" + std::to_string(i) + "\tshort";
    const std::string titlesRoot = testenv::MakeDataRoot("save-titles");
    testenv::WriteFile("save-titles/Text/en/titles_user.txt", userTitles);
    const std::string filesetRoot = testenv::MakeDir("save-fileset-root");
    const std::string big = RandomBytes(100 * 1024);
    const std::string bigText(100 * 1024, 't');
    const std::string bigFile = testenv::WriteFile("save-source/big.bin", big);
    const std::string smallFile = testenv::WriteFile("save-source/small.bin", "small");
    const std::string nearLimit(kSizeLimit - 30, 'x');  // the trailer crosses the limit

    struct Case {
        const char* name;
        rlim_t sizeLimit;
        std::string target;
        std::string old;
        std::function<void()> prepare;
        std::function<bool()> save;
    } cases[] = {
        {"titles_user.txt at exit", kSizeLimit, titlesRoot + "/Text/en/titles_user.txt", userTitles,
         [&] {
             core = OrvixInit(("erovan2 /DirRoot=" + titlesRoot).c_str());
             for (int i = 0; i < 2500; ++i)
                 OrvixSetTitle(core, ("STR_USER_" + std::to_string(i)).c_str(), "a longer text than before", 1);
         },
         [&] { return OrvixExit(core) == 1; }},
        {"fileset", kSmallLimit, testenv::Root() + "/save-fileset/set.xml", "<old/>",
         [&] { core = OrvixInit(("erovan2 /DirRoot=" + filesetRoot).c_str()); },
         [&] { return ExportFileset((testenv::Root() + "/save-fileset/set.xml").c_str(), FILESET_METADATA, ""); }},
        {"archive", kSizeLimit, testenv::Root() + "/save-zip/a.zip", "", [] {},
         [&] { return ZipFile(bigFile.c_str(), (testenv::Root() + "/save-zip/a.zip").c_str()); }},
        {"text", kSizeLimit, testenv::Root() + "/save-text/a.txt", "old text", [] {},
         [&] { return DiskFileWriteText((testenv::Root() + "/save-text/a.txt").c_str(), bigText.c_str()); }},
        {"copy", kSizeLimit, testenv::Root() + "/save-copy/a.bin", "old copy", [] {},
         [&] { return DiskFileCopy(bigFile.c_str(), (testenv::Root() + "/save-copy/a.bin").c_str()); }},
        {"signature trailer", kSizeLimit, testenv::Root() + "/save-hmac/a.txt", nearLimit, [] {},
         [&] { return DiskFileAppendHmac((testenv::Root() + "/save-hmac/a.txt").c_str()); }},
        {"registry", kSizeLimit, testenv::Root() + "/save-registry/registry", "# old\nkept=1\n",
         [&] { setenv("EROVAN2_REGISTRY", (testenv::Root() + "/save-registry/registry").c_str(), 1); },
         [&] { return RegistryWriteStr("big", bigText.c_str()); }},
    };
    for (Case& c : cases) {
        std::string folder = c.target.substr(0, c.target.rfind('/'));
        testenv::Run("mkdir -p '" + folder + "'");
        if (std::string(c.name) == "archive") {
            ASSERT_TRUE(ZipFile(smallFile.c_str(), c.target.c_str()));
            c.old = testenv::ReadFile(c.target);
        } else if (std::string(c.name) != "titles_user.txt at exit") {
            testenv::WriteFile(c.target.substr(testenv::Root().size() + 1), c.old);
        }
        EXPECT_EQ(SaveUnderSizeLimit(c.sizeLimit, c.prepare, c.save), 0) << c.name << ": the failure is reported";
        EXPECT_EQ(testenv::ReadFile(c.target), c.old) << c.name << ": the old file is kept whole";
        EXPECT_EQ(HiddenNames(folder), std::vector<std::string>()) << c.name << ": no temporary file is left";
    }
}

TEST(WholeFileSaves, ReadOnlyTargetsAreRefusedAndLinksWrittenThrough) {
    const std::string source = testenv::WriteFile("modes-source/new.txt", "new bytes");
    const std::string registryBefore = RegistryFilePath();
    struct Case {
        const char* name;
        std::function<bool(const std::string&)> save;
    } cases[] = {
        {"text", [](const std::string& path) { return DiskFileWriteText(path.c_str(), "new bytes"); }},
        {"copy", [&](const std::string& path) { return DiskFileCopy(source.c_str(), path.c_str()); }},
        {"signature trailer", [](const std::string& path) { return DiskFileAppendHmac(path.c_str()); }},
        {"archive", [&](const std::string& path) { return ZipFile(source.c_str(), path.c_str()); }},
        {"registry",
         [](const std::string& path) {
             setenv("EROVAN2_REGISTRY", path.c_str(), 1);
             return RegistryWriteStr("name", "value");
         }},
    };
    for (const Case& c : cases) {
        const std::string folder = testenv::MakeDir(std::string("modes-") + c.name);
        const std::string readOnly = testenv::WriteFile(folder.substr(testenv::Root().size() + 1) + "/ro", "old");
        chmod(readOnly.c_str(), 0444);
        EXPECT_FALSE(c.save(readOnly)) << c.name;
        EXPECT_EQ(testenv::ReadFile(readOnly), "old") << c.name;
        struct stat st;
        ASSERT_EQ(stat(readOnly.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0444u) << c.name;

        const std::string real = testenv::WriteFile(folder.substr(testenv::Root().size() + 1) + "/real", "old");
        chmod(real.c_str(), 0640);
        const std::string link = folder + "/link";
        ASSERT_EQ(symlink("real", link.c_str()), 0);
        EXPECT_TRUE(c.save(link)) << c.name;
        ASSERT_EQ(lstat(link.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << c.name << ": the link stays a link";
        EXPECT_NE(testenv::ReadFile(real), "old") << c.name << ": the file it names is written";
        ASSERT_EQ(stat(real.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u) << c.name;
    }
    setenv("EROVAN2_REGISTRY", registryBefore.c_str(), 1);
}

TEST(WholeFileSaves, CopyOrMoveOntoTheSourceChangesNothing) {
    const std::string folder = testenv::MakeDir("same-file");
    const std::string data = testenv::WriteFile("same-file/Data.TXT", "precious");
    ASSERT_EQ(symlink("Data.TXT", (folder + "/alias.txt").c_str()), 0);
    CStringArray selected;
    selected.Add("Data");
    struct Case {
        const char* name;
        bool done;
    } cases[] = {
        {"copy onto itself", DiskFileCopy(data.c_str(), data.c_str())},
        {"copy to a name differing in case", DiskFileCopy(data.c_str(), (folder + "/data.txt").c_str())},
        {"copy onto a link to it", DiskFileCopy(data.c_str(), (folder + "/alias.txt").c_str())},
        {"move into its own folder", DiskFileMoveFiles((folder + "/*.TXT").c_str(), folder.c_str()) > 0},
        {"list box copy into the same folder", ListBoxCopyFiles(folder.c_str(), folder.c_str(), "TXT", selected)},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.done) << c.name;
        EXPECT_EQ(testenv::ReadFile(data), "precious") << c.name;
    }
}

TEST(WholeFileSaves, ConcurrentRegistrySavesKeepEveryValue) {
    testenv::ScopedEnv registry("EROVAN2_REGISTRY", testenv::MakeDir("registry-race") + "/registry");
    constexpr int kKeys = 60;  // each save syncs the file and its folder
    auto saveKeys = [](const std::string& prefix) {
        bool ok = true;
        for (int i = 0; i < kKeys; ++i) ok = RegistryWriteStr((prefix + std::to_string(i)).c_str(), "v") && ok;
        return ok;
    };
    std::vector<pid_t> children;
    for (const char* prefix : {"process-a-", "process-b-"}) {
        pid_t pid = fork();
        if (pid == 0) _exit(saveKeys(prefix) ? 0 : 1);
        children.push_back(pid);
    }
    bool threadA = false, threadB = false;
    std::thread a([&] { threadA = saveKeys("thread-a-"); });
    std::thread b([&] { threadB = saveKeys("thread-b-"); });
    a.join();
    b.join();
    for (pid_t pid : children) {
        int status = -1;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_TRUE(threadA && threadB);
    int kept = 0;
    for (const char* prefix : {"process-a-", "process-b-", "thread-a-", "thread-b-"})
        for (int i = 0; i < kKeys; ++i) kept += RegistryReadStr((prefix + std::to_string(i)).c_str()) == "v";
    EXPECT_EQ(kept, 4 * kKeys);
}

TEST(WholeFileSaves, UserTitlesReadBackAsStored) {
    const std::string path = testenv::WriteFile("user-titles/titles_user.txt", "");
    CTitleTables saved;
    const struct {
        const char* key;
        const char* text;
    } texts[] = {
        {"STR_PATH", "C:\\new\\temp"},
        {"STR_LEADING", "  two leading blanks"},
        {"STR_LEADING_TAB", "\tafter a tab"},
        {"STR_LINES", "one\ntwo\r\nthree"},
        {"STR_ESCAPES_AS_TEXT", "a \\n and a \\t typed"},
        {"STR_TRAILING", "ends in a backslash\\"},
    };
    for (const auto& t : texts) ASSERT_EQ(saved.SetTitle(t.key, t.text, TITLE_USER), 1) << t.key;
    for (const char* key : {"STR\tTAB", "STR\nLINE", "STR\rCR", "STR\x01"})
        EXPECT_EQ(saved.SetTitle(key, "x", TITLE_USER), 0) << "a key with a control character";
    ASSERT_TRUE(saved.SaveUser(path));

    CTitleTables loaded;
    loaded.LoadFile(loaded.User(), path);
    EXPECT_EQ(loaded.User().Count(), std::size(texts));
    for (const auto& t : texts) {
        const std::string* text = loaded.User().Find(t.key);
        ASSERT_NE(text, nullptr) << t.key;
        EXPECT_EQ(*text, t.text) << t.key;
    }
}

}  // namespace
