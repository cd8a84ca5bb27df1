// The core object: argument parsing, the start-up sequence, the folders of a run, the start
// database with its pending update, and closing.
#include "framework/core/notify_host.h"
#include "framework/core/orvix_core.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/catalog/catalog_loader.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

/// A host with a per-user value table and a count of system-error notifications.
struct RecordingHost {
    // The table is a static of the function, so its values last from one test to the next. A test
    // that fills it clears it at its end, or later starts with this host would read its folders
    // and database.
    static std::map<std::string, std::string>& Values() {
        static std::map<std::string, std::string> values;
        return values;
    }
    static int& SystemErrors() {
        static int count = 0;
        return count;
    }
    // Answers the value table and the error count itself and passes the other codes to
    // CScriptedHost. That is why a core using this host still gets the message box answers queued
    // with CScriptedHost::QueueAnswer.
    static int Notify(int code, void* data) {
        auto* text = static_cast<NotifyText*>(data);
        switch (code) {
        case NOTIFY_REGISTRY_GET: {
            auto it = Values().find(text->name);
            if (it == Values().end()) return 0;
            // Points into the string held by the map, so the text is valid only until that entry
            // is set again or the table is cleared.
            text->value = it->second.c_str();
            return 1;
        }
        case NOTIFY_REGISTRY_SET:
            Values()[text->name] = text->value;
            return 1;
        case NOTIFY_SYSTEM_ERROR:
            ++SystemErrors();
            return 0;
        default:
            return CScriptedHost::Notify(code, data);
        }
    }
};

std::string LastError() {
    // A null text becomes "<null>", because a std::string must not be built from a null pointer
    // and a failed comparison then shows what happened.
    const char* text = OrvixGetLastError(nullptr);
    return text ? text : "<null>";
}

// The pointers in argv refer to the strings in words, which is this function's own copy and lives
// until Init returns. No null pointer ends the array; the count alone bounds it.
COrvixCore* Start(COrvixCore& core, std::vector<std::string> words) {
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    return core.Init(static_cast<int>(argv.size()), argv.data());
}

// Each row gives the complete outcome of one command line: the result, the argument map and the
// folder map. All three are compared for refused lines too, so "#App" has to be recorded before
// the refused word is reached. Folder names are kept in upper case: "/Path:docs=/srv/d" adds DOCS
// and the empty "/Path:Docs=" takes it away again. The value starts after the first '=', so
// "/Path:x=a=b" gives X the value "a=b".
TEST(OrvixCoreTest, ParseArgsTable) {
    const struct {
        std::vector<const char*> words;
        bool ok;
        CoreArgMap args;
        std::map<std::string, std::string> folders;
    } cases[] = {
        {{"prog"}, true, {{"#App", "prog"}}, {}},
        {{"prog", "orvixdll", "/Embedding"}, true, {{"#App", "prog"}, {"#LaunchedByOLE", "1"}}, {}},
        {{"prog", "/x", "OrvixDLL"}, false, {{"#App", "prog"}}, {}},  // only the second word is skipped
        {{"p", "/embedding"}, true, {{"#App", "p"}, {"#LaunchedByOLE", "1"}}, {}},
        {{"p", "/AUTOMATION"}, true, {{"#App", "p"}, {"#LaunchedByOLE", "1"}}, {}},
        {{"p", "/DefaultAccess", "/DefaultPermissions", "/DefaultTemplate"},
         true,
         {{"#App", "p"}, {"#DefaultAccess", "1"}, {"#DefaultPermissions", "1"}, {"#DefaultTemplate", "1"}},
         {}},
        {{"p", "/defaulttemplate"}, false, {{"#App", "p"}}, {}},
        {{"p", "/UnitSystem="}, true, {{"#App", "p"}, {"#UnitSystem", ""}}, {}},
        {{"p", "/UnitSystem=US"}, true, {{"#App", "p"}, {"#UnitSystem", "US"}}, {}},
        {{"p", "/unitsystem=US"}, false, {{"#App", "p"}}, {}},
        {{"p", "/DirRoot=/srv/a", "/DirRoot=/srv/b"}, true, {{"#App", "p"}}, {{"#ROOT", "/srv/b"}}},
        // A folder the session refuses fails the whole start-up.
        {{"p", "/DirRoot=a|b"}, false, {{"#App", "p"}}, {}},
        {{"p", "/DirRoot=/srv/\"a\""}, false, {{"#App", "p"}}, {}},
        {{"p", "/DirRoot=/srv//a"}, false, {{"#App", "p"}}, {}},
        {{"p", "/DirRoot=/srv/a "}, false, {{"#App", "p"}}, {}},
        {{"p", "/DirRoot=/srv/a*"}, false, {{"#App", "p"}}, {}},
        {{"p", "/Path:Session=/run/s?"}, false, {{"#App", "p"}}, {}},
        {{"p", "/Path:=/srv/<d>"}, false, {{"#App", "p"}}, {}},
        {{"p", "/Path:=/srv/data"}, true, {{"#App", "p"}}, {{"#ROOT", "/srv/data"}}},
        {{"p", "/Path:docs=/srv/d", "/Path:Docs="}, true, {{"#App", "p"}}, {}},
        {{"p", "/Path:Session=/run/s"}, true, {{"#App", "p"}}, {{"SESSION", "/run/s"}}},
        {{"p", "/Path:x"}, false, {{"#App", "p"}}, {}},
        {{"p", "/Path:x=a=b"}, true, {{"#App", "p"}}, {{"X", "a=b"}}},
        {{"p", "plain"}, false, {{"#App", "p"}}, {}},
    };
    for (const auto& c : cases) {
        // A new session and a new map for each row, since folders or arguments left from the row
        // before would make the comparison of whole maps fail.
        CCoreSession folders;
        CoreArgMap args;
        const int result = COrvixCore::ParseArgs(folders, args, static_cast<int>(c.words.size()), c.words.data());
        // Names the row by its last word, which in the refused rows is mostly the word at fault,
        // or by the program name when there is no other word.
        const std::string label = c.words.size() > 1 ? c.words.back() : c.words[0];
        EXPECT_EQ(result, c.ok ? 1 : 0) << label;
        EXPECT_EQ(args, c.args) << label;
        EXPECT_EQ(folders.Folders(), c.folders) << label;
    }
    CCoreSession folders;
    CoreArgMap args;
    // A negative count has to be refused before argv is read, as argv is null here.
    EXPECT_EQ(COrvixCore::ParseArgs(folders, args, -1, nullptr), 0);
}

// The error text is read from the top: Init puts its own line first and the line of the step that
// failed stays below it. The "%s" inside "/Bogus%s" must come out unchanged, which shows that an
// argument is never used as a format.
TEST(OrvixCoreTest, InitFailuresNameTheirStep) {
    // A root that can be used, so that in the rows holding it only the last word can make the
    // start fail.
    const std::string root = "/DirRoot=" + testenv::MakeDir("fail-root");
    const struct {
        std::vector<std::string> words;
        const char* firstLine;
        const char* stepLine;  // what the failing step recorded, kept below
    } cases[] = {
        {{"prog", root, "/Bogus%s"},
         "COrvixCore::Init: failed to parse command line arguments.",
         "COrvixCore::ParseArgs: failed to handle command line argument '/Bogus%s'."},
        {{"prog", "/DirRoot=/srv/data| "},
         "COrvixCore::Init: failed to parse command line arguments.",
         "COrvixCore::ParseArgs: failed to handle command line argument '/DirRoot=/srv/data| '."},
        {{"prog", root, "/UnitSystem=furlongs"},
         "COrvixCore::Init: Failed SetUnitSystem().",
         "Failed to change to unrecognized unit system 'furlongs'."},
    };
    for (const auto& c : cases) {
        COrvixCore core;
        // Empties the error text left by the row before; otherwise a start that recorded nothing
        // could pass on old lines.
        OrvixSetLastError(nullptr, nullptr);
        EXPECT_EQ(Start(core, c.words), nullptr);
        const std::string error = LastError();
        const size_t lineEnd = error.find('\n');
        EXPECT_EQ(error.substr(0, lineEnd), c.firstLine);
        // Has to hold before the next check: with no line break lineEnd is npos, and npos + 1
        // wraps round to 0, so the first line would be compared as if it were the second.
        ASSERT_NE(lineEnd, std::string::npos) << error;
        // Compares only as many characters as stepLine has, so further text may follow the line of
        // the step.
        EXPECT_EQ(error.substr(lineEnd + 1, std::strlen(c.stepLine)), c.stepLine);
        EXPECT_FALSE(core.HasState(DLLSTATE_INITORVIX));
    }
    COrvixCore core;
    OrvixSetLastError(nullptr, nullptr);
    EXPECT_EQ(core.Init(0, nullptr), nullptr);
    // The whole text is compared here. With no arguments no step runs, so no second line may stand
    // below Init's own.
    EXPECT_EQ(LastError(), "COrvixCore::Init: argc <= 0.");
}

// Puts a faulty text in place of one of the two catalogs, starts a core and expects the models
// step to fail with the line for that catalog. The texts belong to the process and not to a core,
// so they are set before the start and put back after it.
TEST(OrvixCoreTest, ABadCatalogFailsTheModelStep) {
    const std::string root = "/DirRoot=" + testenv::MakeDir("bad-catalog-root");
    // This text is well-formed XML, unlike the first row. The start has to fail on what it says, a
    // function code without a registered function, and not on its syntax.
    const std::string unbound = R"(<Catalog Model="EROVAN2" Science="20231213"><CalcFns>
        <Fn Name="FN_NOWHERE" Code="FnNotRegisteredAnywhere"/></CalcFns></Catalog>)";
    const struct {
        bool shared;  // which catalog the text replaces
        std::string text;
        const char* stepLine;
    } cases[] = {
        {true, "<Catalog Model='shared'><Objects>", "DefineModels(): Failed to create shared model."},
        {true, "<Catalog Model='shared'><Unknown/></Catalog>", "DefineModels(): Failed to create shared model."},
        {false, unbound, "DefineModels(): Failed to create erovan2 model."},
        {false, R"(<Catalog><Obj Name="SLOPE"><Ovr Name="X"/></Obj></Catalog>)", "DefineModels(): Failed to create erovan2 model."},
    };
    for (const auto& c : cases) {
        (c.shared ? CatalogSourceTexts().shared : CatalogSourceTexts().model) = c.text;
        {
            // The core lives in a block of its own, so it is gone before the catalog texts it was
            // started with are put back.
            COrvixCore core;
            OrvixSetLastError(nullptr, nullptr);
            EXPECT_EQ(Start(core, {"prog", root}), nullptr) << c.text;
            const std::string error = LastError();
            const size_t lineEnd = error.find('\n');
            EXPECT_EQ(error.substr(0, lineEnd), "COrvixCore::Init: Failed InitModels().") << c.text;
            ASSERT_NE(lineEnd, std::string::npos) << error;
            EXPECT_EQ(error.substr(lineEnd + 1, std::strlen(c.stepLine)), c.stepLine) << error;
            EXPECT_FALSE(core.HasState(DLLSTATE_INITMODELS));
        }
        // Without this the faulty shared text of the second row would still be in place when the
        // third row expects the erovan2 model to fail, and the tests that follow would start on a
        // faulty catalog.
        CatalogSourceTexts().Reset();
    }
}

// Unlike a faulty catalog, a faulty dump does not stop the start: Init still returns the core, and
// the fault is shown in a message box that names the dump file. Tried with an empty text and with
// one whose elements are not closed.
TEST(OrvixCoreTest, ADependencyDumpThatDoesNotParseIsReportedAndStartUpGoesOn) {
    CScriptedHost::Reset();
    for (const char* dump : {"", "<Catalog><CalcFns>"}) {
        CatalogSourceTexts().dump = dump;
        {
            COrvixCore core;
            core.SetNotifyCallback(CScriptedHost::Notify);
            EXPECT_EQ(Start(core, {"prog", "/DirRoot=" + testenv::MakeDir("bad-dump-root")}), &core) << LastError();
        }
        CatalogSourceTexts().Reset();
        // The boxes are kept by CScriptedHost in static storage, so they can be read although the
        // core is gone. The check for an empty list has to come before back(), which needs at
        // least one element.
        ASSERT_FALSE(CScriptedHost::MessageBoxes().empty()) << dump;
        const std::string& shown = CScriptedHost::MessageBoxes().back().text;
        EXPECT_NE(shown.find("catalog.dependencies.xml"), std::string::npos) << shown;
        // Drops the box of this dump, so that the next round cannot pass on the message of this
        // one.
        CScriptedHost::Reset();
    }
}

TEST(OrvixCoreTest, InitRunsTheStepsAndSecondInitIsHarmless) {
    COrvixCore core;
    const std::string root = testenv::MakeDir("start-root");
    // No core has been started in this test yet, so a known name and a null name both give no
    // access. After the start only the null name still does.
    EXPECT_EQ(AccessesGetLevel("SLOPE_STEEP", 0), ACCESS_NONE);
    EXPECT_EQ(AccessesGetLevel(nullptr, 0), ACCESS_NONE);
    ASSERT_EQ(Start(core, {"prog", "/DirRoot=" + root, "/Automation", "/UnitSystem=us"}), &core) << LastError();
    EXPECT_EQ(AccessesGetLevel("ORGANIC_MATTER", 0), ACCESS_WRITE);  // the default profile of a new root
    EXPECT_EQ(AccessesGetLevel("SOIL", 8), ACCESS_WRITE);
    EXPECT_EQ(AccessesGetLevel(nullptr, 0), ACCESS_NONE);
    const uint32_t steps = DLLSTATE_PARSEDARGS | DLLSTATE_INITFILES | DLLSTATE_INITMODELS | DLLSTATE_INITACCESS |
                           DLLSTATE_INITORVIX;
    EXPECT_TRUE(core.HasState(steps));
    // "/Automation" is the switch that the parsing table shows as "#LaunchedByOLE"; here it is
    // seen through the core's own query.
    EXPECT_TRUE(core.LaunchedByAutomation());
    EXPECT_EQ(core.UnitSystem(), "us");

    OrvixSetLastError(nullptr, nullptr);
    // "/Bogus" would fail the parsing, yet the same core comes back: a second Init returns before
    // it looks at its arguments. It still leaves a line in the error text, so a caller must go by
    // the returned pointer and not by the text.
    EXPECT_EQ(Start(core, {"prog", "/Bogus"}), &core);
    EXPECT_EQ(LastError(), "COrvixCore::Init: Lacks flag DLLSTATE_INITORVIX.");
}

// Parsing keeps "/UnitSystem=" as an argument with an empty value, and the start then turns the
// empty value into "SI". An unknown name such as "furlongs" makes the start fail instead.
TEST(OrvixCoreTest, EmptyUnitSystemMeansSI) {
    COrvixCore core;
    ASSERT_NE(Start(core, {"prog", "/DirRoot=" + testenv::MakeDir("si-root"), "/UnitSystem="}), nullptr);
    EXPECT_EQ(core.UnitSystem(), "SI");
}

// With no folder on the command line the folders come from the environment, the user id and the
// place of the program. The session folder is then the same as the temporary one, whose name ends
// in the user id so that users do not share it.
TEST(OrvixCoreTest, FoldersOfARun) {
    COrvixCore core;
    ASSERT_NE(Start(core, {"prog"}), nullptr) << LastError();
    const std::string temp = testenv::Root() + "/tmp/erovan2-" + std::to_string(getuid());
    EXPECT_EQ(core.Session().Folder("#ROOT"), testenv::Root() + "/data/erovan2");  // XDG_DATA_HOME
    EXPECT_TRUE(fs::is_directory(core.Session().Folder("#ROOT")));
    EXPECT_EQ(core.Session().Folder("TEMP"), temp);
    EXPECT_EQ(core.Session().Folder("SESSION"), temp);
    EXPECT_EQ(core.Session().Folder("BINARIES"), fs::read_symlink("/proc/self/exe").parent_path().string());
    struct stat st;
    ASSERT_EQ(stat(temp.c_str(), &st), 0);
    // The mask drops the file type bits of st_mode and leaves the permission bits. 0700 means that
    // only the owner can enter, read or write the folder.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The part before the backslash is looked up as a folder name whatever its case, "Session"
    // finding SESSION, and the backslash becomes a slash in the result.
    EXPECT_EQ(std::string(core.GetPath("Session\\errors.log")), temp + "/errors.log");
}

// The session folder may be given by "/Path:Session=" or by the host's value "DirPaths\Session";
// in both cases it takes the place of the temporary folder. The test does not make the given
// folder itself, so its presence afterwards comes from the start.
TEST(OrvixCoreTest, SessionFolderFromCommandLineOrRegistry) {
    const std::string logs = testenv::Root() + "/logs/given";
    {
        COrvixCore core;
        ASSERT_NE(Start(core, {"prog", "/Path:Session=" + logs}), nullptr) << LastError();
        EXPECT_EQ(core.Session().Folder("SESSION"), logs);
        EXPECT_TRUE(fs::is_directory(logs));
    }
    const std::string remembered = testenv::Root() + "/logs/remembered";
    // Set before Init, because the core asks its host for the folder during the start-up.
    RecordingHost::Values()["DirPaths\\Session"] = remembered;
    COrvixCore core;
    core.SetNotifyCallback(RecordingHost::Notify);
    ASSERT_NE(Start(core, {"prog"}), nullptr) << LastError();
    EXPECT_EQ(core.Session().Folder("SESSION"), remembered);
    RecordingHost::Values().clear();
}

// The link leads to a folder this same user has just made, so looking at the owner of the target
// alone would accept it. The start has to fail because the name itself is a link.
TEST(OrvixCoreTest, TempFolderOfAnotherOwnerIsRefused) {
    const std::string temp = testenv::Root() + "/tmp/erovan2-" + std::to_string(getuid());
    fs::remove_all(temp);  // an earlier start in this process made the real one
    fs::create_directories(testenv::Root() + "/elsewhere");
    fs::create_directory_symlink(testenv::Root() + "/elsewhere", temp);  // planted link
    COrvixCore core;
    OrvixSetLastError(nullptr, nullptr);
    EXPECT_EQ(Start(core, {"prog"}), nullptr);
    EXPECT_EQ(LastError().substr(0, LastError().find('\n')), "COrvixCore::Init: Failed InitFiles().");
    // Removes the link and not the folder it leads to. If it stayed, each later start in this
    // process that uses the temporary folder would fail too.
    fs::remove(temp);
}

// In the second case the only dot stands in the folder name "/r.d". It must not be taken for the
// start of an extension, so the extension is empty and the backup name ends in a bare dot.
TEST(OrvixCoreTest, BackupNameHoldsDateTimeAndExtension) {
    const std::string when = "2024-01-03 07h05m09";
    EXPECT_EQ(DatabaseBackupPath("/r/Import", "/r/quelm.gdb", when), "/r/Import/quelm.backup.2024-01-03 07h05m09.gdb");
    EXPECT_EQ(DatabaseBackupPath("/r/Import", "/r.d/quelm", when), "/r/Import/quelm.backup.2024-01-03 07h05m09.");
}

// A fresh data root with the paths of its database and of the pending update. Only the root folder
// is made; each test writes the files it needs, so either may be missing.
struct StartRoot {
    // Has to stay the first member: members are set in the order of their declaration, and the two
    // paths below are built from this one.
    std::string root;
    std::string database;
    std::string update;
    explicit StartRoot(const std::string& name)
        : root(testenv::MakeDir(name)), database(root + "/quelm.gdb"), update(root + "/quelm.gdu") {}
    // Gives the names in the backup folder, or an empty list when that folder does not exist, so
    // "no backup" reads the same in both cases. The order of the names is not defined.
    std::vector<std::string> Import() const {
        std::vector<std::string> names;
        if (fs::is_directory(root + "/Import"))
            for (const auto& e : fs::directory_iterator(root + "/Import")) names.push_back(e.path().filename());
        return names;
    }
};

// The pending update takes the place of the database, the old content moves to a backup with the
// date and time in its name, and the update file disappears. The contents are compared as well as
// the names, so a mix-up of old and new would show.
TEST(OrvixCoreTest, UpdateReplacesDatabaseAndKeepsBackup) {
    StartRoot r("update-root");
    testenv::WriteFile("update-root/quelm.gdb", "old database");
    testenv::WriteFile("update-root/quelm.gdu", "new database");
    COrvixCore core;
    core.SetNotifyCallback(RecordingHost::Notify);
    // The count is shared by all tests that use this host, so it starts from zero here for the
    // check below to mean this start only.
    RecordingHost::SystemErrors() = 0;
    ASSERT_NE(Start(core, {"prog", "/DirRoot=" + r.root}), nullptr) << LastError();
    EXPECT_EQ(testenv::ReadFile(r.database), "new database");
    EXPECT_FALSE(fs::exists(r.update));
    // Stops the test unless there is exactly one backup, since the next line takes the first name.
    ASSERT_EQ(r.Import().size(), 1u);
    const std::string backup = r.Import()[0];
    EXPECT_TRUE(std::regex_match(backup, std::regex(R"(quelm\.backup\.\d{4}-\d\d-\d\d \d\dh\d\dm\d\d\.gdb)")))
        << backup;
    EXPECT_EQ(testenv::ReadFile(r.root + "/Import/" + backup), "old database");
    EXPECT_EQ(core.StartDatabase(), r.database);
    EXPECT_EQ(core.UpdateFile(), r.update);
    EXPECT_EQ(RecordingHost::SystemErrors(), 0);
    for (const auto& e : fs::directory_iterator(r.root))
        EXPECT_EQ(e.path().filename().string().find("XXXXXX"), std::string::npos);
    // The folder is taken while the core is open, and the command log is read only after the
    // close, when the core has finished writing it.
    const std::string session = core.Session().Folder("SESSION");
    core.CloseOrvix();
    const std::string commands = testenv::ReadFile(session + "/commands.xml");
    EXPECT_NE(commands.find("<app name='DBUpdate' new='" + r.update + "' old='" + r.database + "'>\n</app>\n"),
              std::string::npos)
        << commands;
    EXPECT_NE(commands.find("<app name='DBBackup' new='" + r.root + "/Import/" + backup + "' old='" + r.database +
                            "' />\n"),
              std::string::npos)
        << commands;
}

// A directory under the name of the update makes the copy fail. The start still succeeds on the
// old database, the host hears of one system error, and nothing is lost: the update stays for a
// later try and no backup is left behind.
TEST(OrvixCoreTest, FailedCopyKeepsDatabaseAndUpdate) {
    StartRoot r("failed-update-root");
    testenv::WriteFile("failed-update-root/quelm.gdb", "old database");
    fs::create_directory(r.update);  // exists, but cannot be read as a file
    // A file inside the directory, so that the check below can tell an untouched update from one
    // that was removed and made again.
    testenv::WriteFile("failed-update-root/quelm.gdu/inside", "x");
    COrvixCore core;
    core.SetNotifyCallback(RecordingHost::Notify);
    RecordingHost::SystemErrors() = 0;
    ASSERT_NE(Start(core, {"prog", "/DirRoot=" + r.root}), nullptr) << LastError();
    EXPECT_EQ(testenv::ReadFile(r.database), "old database");
    EXPECT_TRUE(fs::exists(r.update + "/inside"));
    EXPECT_TRUE(r.Import().empty());
    EXPECT_EQ(RecordingHost::SystemErrors(), 1);
    // An exact count of the entries also catches a half-written copy that the failed update might
    // have left under some other name.
    EXPECT_EQ(std::distance(fs::directory_iterator(r.root), fs::directory_iterator()), 5);  // gdb, gdu, Import, Text, Users
}

// With no database there is nothing to back up: the update simply becomes quelm.gdb and the backup
// folder stays empty or absent.
TEST(OrvixCoreTest, UpdateWithoutDatabaseBecomesDatabase) {
    StartRoot r("fresh-update-root");
    testenv::WriteFile("fresh-update-root/quelm.gdu", "first database");
    COrvixCore core;
    ASSERT_NE(Start(core, {"prog", "/DirRoot=" + r.root}), nullptr) << LastError();
    EXPECT_EQ(testenv::ReadFile(r.database), "first database");
    EXPECT_FALSE(fs::exists(r.update));
    EXPECT_TRUE(r.Import().empty());
}

// Four starts on one root, each with more to choose from. A remembered database that exists is
// taken before the first one in the root. When the remembered one is gone, quelm.gdb is taken
// before A.GDB, and the core asks whether to remember the new choice.
TEST(OrvixCoreTest, StartDatabaseChoice) {
    StartRoot r("choice-root");
    testenv::WriteFile("choice-root/b.gdb", "b");
    // The extension counts in upper case too, and the name comes before b.gdb, so this is the file
    // the first start must pick.
    testenv::WriteFile("choice-root/A.GDB", "a");
    testenv::WriteFile("choice-root/c.txt", "c");
    {
        COrvixCore core;
        ASSERT_NE(Start(core, {"prog", "/DirRoot=" + r.root}), nullptr);
        EXPECT_EQ(core.StartDatabase(), r.root + "/A.GDB");  // first of the root's databases
    }
    testenv::WriteFile("choice-root/elsewhere.gdb", "e");
    RecordingHost::Values()["StartDatabase"] = r.root + "/elsewhere.gdb";
    {
        COrvixCore core;
        core.SetNotifyCallback(RecordingHost::Notify);
        ASSERT_NE(Start(core, {"prog", "/DirRoot=" + r.root}), nullptr);
        EXPECT_EQ(core.StartDatabase(), r.root + "/elsewhere.gdb");
    }
    testenv::WriteFile("choice-root/quelm.gdb", "q");
    RecordingHost::Values()["StartDatabase"] = r.root + "/gone.gdb";
    // Empties the queue of answers as well as the list of boxes. The question of the next start
    // then gets 0, which is not Yes, and the remembered value must stay.
    CScriptedHost::Reset();
    {
        COrvixCore core;
        core.SetNotifyCallback(RecordingHost::Notify);
        ASSERT_NE(Start(core, {"prog", "/DirRoot=" + r.root}), nullptr);
        EXPECT_EQ(core.StartDatabase(), r.root + "/quelm.gdb");
        EXPECT_EQ(RecordingHost::Values()["StartDatabase"], r.root + "/gone.gdb");  // not answered Yes
    }
    // Queued before the start because the question comes up during Init. RecordingHost passes
    // message boxes on to CScriptedHost, which hands out this answer.
    CScriptedHost::QueueAnswer(6);
    {
        COrvixCore core;
        core.SetNotifyCallback(RecordingHost::Notify);
        ASSERT_NE(Start(core, {"prog", "/DirRoot=" + r.root}), nullptr);
        EXPECT_EQ(RecordingHost::Values()["StartDatabase"], r.root + "/quelm.gdb");  // answered Yes
        ASSERT_FALSE(CScriptedHost::MessageBoxes().empty());
        EXPECT_NE(CScriptedHost::MessageBoxes().back().text.find(r.root + "/gone.gdb"), std::string::npos);
    }
    RecordingHost::Values().clear();
}

// Closing twice is allowed and returns 1 both times, but only the first call may write to the log:
// the CloseOrvix entry is there once and the closing tag ends the file.
TEST(OrvixCoreTest, CloseOrvixOnce) {
    COrvixCore core;
    ASSERT_NE(Start(core, {"prog", "/DirRoot=" + testenv::MakeDir("close-root")}), nullptr);
    const std::string session = core.Session().Folder("SESSION");
    EXPECT_EQ(core.CloseOrvix(), 1);
    EXPECT_TRUE(core.HasState(DLLSTATE_CLOSING | DLLSTATE_CLOSED));
    EXPECT_EQ(OrvixThreadCurrent(), nullptr);
    EXPECT_EQ(core.CloseOrvix(), 1);
    const std::string commands = testenv::ReadFile(session + "/commands.xml");
    EXPECT_EQ(testenv::CountOf(commands, "<app name='CloseOrvix' />"), 1u) << commands;
    // The compared tail is 13 characters long: the 11 of "</commands>" and a line break on either
    // side.
    EXPECT_EQ(commands.substr(commands.size() - 13), "\n</commands>\n");
}

// The version titles are set before Init, which then reads the title files of the root. Both kinds
// must be found afterwards, and where a key is in both, as GENERAL is, the file wins.
TEST(OrvixCoreTest, VersionTitlesOutliveTheTitleFiles) {
    const std::string root = testenv::MakeDir("version-root");
    testenv::WriteFile("version-root/Text/en/titles_core.txt", "STR_OK\tOK\nGENERAL\tGeneral\n");
    COrvixCore core;
    core.SetVersionTitles();
    EXPECT_TRUE(core.HasState(DLLSTATE_VERSIONTITLES));
    ASSERT_NE(Start(core, {"prog", "/DirRoot=" + root}), nullptr) << LastError();
    CTitleTables& titles = core.Titles();
    auto title = [&](const char* key) {
        const char* text = titles.Lookup(key, TITLE_ALL_MAPS | TITLE_WHOLE_TEXT | TITLE_NO_REPORT);
        return std::string(text ? text : "<none>");
    };
    EXPECT_EQ(title("#BUILDDATE"), core.BuildDate());
    // The form of the compiler's __DATE__, which pads a day below 10 with a space: "Jan  3 2024"
    // has to match as well as "Jan 13 2024", hence the space in the class before the last digit of
    // the day.
    EXPECT_TRUE(std::regex_match(title("#BUILDDATE"), std::regex(R"([A-Z][a-z]{2} [ 1-3]\d \d{4})")));
    EXPECT_TRUE(std::regex_match(title("#BUILDTIME"), std::regex(R"(\d\d:\d\d:\d\d)")));
    EXPECT_EQ(title("#STARTTIME"), core.StartTime());
    EXPECT_TRUE(std::regex_match(title("#APPVERSION"), std::regex(R"(\d+\.\d+\.\d+\.\d+)")));
    EXPECT_EQ(title("#ORVIXVERSION"), title("#APPVERSION"));
    EXPECT_EQ(title("#ORVIXNAME"), "Erovan2");
    EXPECT_EQ(title("#APPNAME"), fs::read_symlink("/proc/self/exe").stem().string());
    EXPECT_EQ(title("STR_APP_TITLE"), "Program version $VERSION$");
    EXPECT_EQ(title("ERR_FILE_MISSING"),
              "File '%s' is missing. This may indicate a corrupted installation.\nReinstall if necessary.");
    EXPECT_EQ(title("GENERAL"), "General") << "a title file overrides a built-in title";
    EXPECT_EQ(title("App.LogFiles.MaxSize.LOG_HIST"), "1000000");

    const std::string options = title("#COMPILER_OPTIONS");
    // As many tabs as line breaks, in keeping with one option to a line, its name and its value
    // parted by a tab. A new option in the list changes both numbers.
    EXPECT_EQ(testenv::CountOf(options, "\n"), 90u);
    EXPECT_EQ(testenv::CountOf(options, "\t"), 90u);
    EXPECT_NE(options.find("\nCOMMAND_LOG\t(defined)\n"), std::string::npos);
    EXPECT_NE(options.find("\nUSE_SKELETONS\t((0) || 1)\n"), std::string::npos);
    // The tail is 22 characters long: 19 for the name, then the tab, the digit and the line break.
    // It fixes which option comes last.
    EXPECT_EQ(options.substr(options.size() - 22), "USE_XML_BUFFER_READ\t1\n");

    for (const char* key : {"#VERSION_ZLIB", "#VERSION_TOMCRYPT", "#DORVEL_VERSION_SQLITE"})
        EXPECT_TRUE(std::regex_match(title(key), std::regex(R"(\d+\.\d+(\.\d+)*)"))) << key << " " << title(key);
    // Compares the title with the first word the command line client prints, so it holds only
    // where the client and the linked library have the same version. Without the client the check
    // is left out.
    if (testenv::HaveTool("sqlite3")) {
        const std::string client = testenv::Run("sqlite3 --version").output;
        EXPECT_EQ(client.substr(0, client.find(' ')), title("#DORVEL_VERSION_SQLITE"))
            << "the library in use";
    }

    const std::string session = core.Session().Folder("SESSION");
    core.CloseOrvix();
    // Built after the close, so the titles and the names the core gives must still be readable
    // then. The program name goes through LogCommentText, as it stands inside an XML comment; the
    // other parts are put in as they are.
    const std::string header = "<!-- App:  " + LogCommentText(title("#APPNAME")) + " " + title("#APPVERSION") +
                               " -->\n<!-- Core: Erovan2 " + title("#APPVERSION") + " -->\n<!-- Date: " +
                               core.BuildDate() + " -->\n<!-- User: " + core.UserName() + " -->\n<!-- Time: " +
                               core.StartTime() + " -->\n";
    EXPECT_NE(testenv::ReadFile(session + "/commands.xml").find(header), std::string::npos) << header;
    EXPECT_FALSE(core.UserName().empty());
}

// The first start finds no data root and fills it with copies of the delivered title files. The
// second finds a changed file and must read it as it is, so the user's own texts survive a
// restart.
TEST(OrvixCoreTest, DefaultDataRootIsSeededWithTheTitleFiles) {
    const std::string data = testenv::MakeDir("xdg-data");
    // Stays set until the end of the test, so that both starts find the same data folder.
    testenv::ScopedEnv dataHome("XDG_DATA_HOME", data);
    const std::string coreFile = data + "/erovan2/Text/en/titles_core.txt";
    {
        COrvixCore core;
        ASSERT_NE(Start(core, {"prog"}), nullptr) << LastError();
        EXPECT_EQ(core.Session().Folder("#ROOT"), data + "/erovan2");
        ASSERT_TRUE(fs::exists(coreFile));
        EXPECT_EQ(testenv::ReadFile(coreFile),
                  testenv::ReadFile(testenv::SourceDir() + "/resources/Text/en/titles_core.txt"));
        EXPECT_STREQ(TitleGet("DLG_MESSAGEBOX_CAPTION"), "Erovan2");
    }
    // Written between the two cores, so that the second start is the first to read it.
    testenv::WriteFile("xdg-data/erovan2/Text/en/titles_core.txt", "DLG_MESSAGEBOX_CAPTION\tMine\n");
    {
        COrvixCore core;
        ASSERT_NE(Start(core, {"prog"}), nullptr) << LastError();
        EXPECT_STREQ(TitleGet("DLG_MESSAGEBOX_CAPTION"), "Mine") << "an existing folder is left as it is";
    }
}

// The values are kept between calls without a core: set, read, deleted and read again. Each
// request is a new record, so a text found in it can only have come from the call just made.
TEST(OrvixCoreTest, HeadlessHostAnswersTheRegistryCodes) {
    NotifyText set{"LastDir\\soils", "/data/soils"};
    EXPECT_EQ(HeadlessNotify(NOTIFY_REGISTRY_SET, &set), 1);
    NotifyText get{"LastDir\\soils", nullptr};
    EXPECT_EQ(HeadlessNotify(NOTIFY_REGISTRY_GET, &get), 1);
    ASSERT_NE(get.value, nullptr);
    EXPECT_STREQ(get.value, "/data/soils");
    NotifyText remove{"LastDir\\soils", nullptr};
    EXPECT_EQ(HeadlessNotify(NOTIFY_REGISTRY_DELETE, &remove), 1);
    NotifyText again{"LastDir\\soils", nullptr};
    HeadlessNotify(NOTIFY_REGISTRY_GET, &again);
    // Null and an empty text are both accepted for a deleted value, and the result of the call is
    // left open, so callers should test the text for both.
    EXPECT_STREQ(again.value ? again.value : "", "");
    EXPECT_EQ(HeadlessNotify(NOTIFY_REGISTRY_GET, nullptr), 0);
    EXPECT_EQ(HeadlessNotify(NOTIFY_REGISTRY_SET, nullptr), 0);
    EXPECT_EQ(HeadlessNotify(NOTIFY_ENTITY_INVALIDATE, nullptr), 0);
}

TEST(OrvixCoreTest, ScriptedHostAnswersMessageBoxesInTurn) {
    CScriptedHost::Reset();
    CScriptedHost::QueueAnswer(6);
    CScriptedHost::QueueAnswer(7);
    NotifyMessageBox first{"Save?", "Erovan2", 4};
    NotifyMessageBox second{"Again?", "", 4};
    EXPECT_EQ(CScriptedHost::Notify(NOTIFY_MESSAGE_BOX, &first), 6);
    EXPECT_EQ(CScriptedHost::Notify(NOTIFY_MESSAGE_BOX, &second), 7);
    // The queue is empty by now, so the answer is 0. The box is recorded all the same, which makes
    // three in the list below.
    EXPECT_EQ(CScriptedHost::Notify(NOTIFY_MESSAGE_BOX, &first), 0);
    ASSERT_EQ(CScriptedHost::MessageBoxes().size(), 3u);
    EXPECT_EQ(CScriptedHost::MessageBoxes()[1].text, "Again?");
    EXPECT_EQ(CScriptedHost::MessageBoxes()[1].type, 4u);
}

// With nobody to ask, a message box is answered with 0, which is neither of the scripted answers 6
// and 7 used above. Code that asks a question must therefore cope with getting no choice.
TEST(OrvixCoreTest, HeadlessHostAnswers) {
    NotifyText app;
    EXPECT_EQ(HeadlessNotify(NOTIFY_APP_NAME, &app), 1);
    EXPECT_STREQ(app.value, "Erovan2");
    NotifyText module;
    EXPECT_EQ(HeadlessNotify(NOTIFY_MODULE_NAME, &module), 1);
    EXPECT_EQ(std::string(module.value), fs::read_symlink("/proc/self/exe").stem().string());
    NotifyMessageBox box{"Text", "Caption", 0};
    EXPECT_EQ(HeadlessNotify(NOTIFY_MESSAGE_BOX, &box), 0);
    EXPECT_EQ(HeadlessNotify(NOTIFY_SESSION_EVENT, const_cast<char*>("load-template")), 1);
    // These codes are sent with null data, so the host has to answer 0 without reading it.
    for (int code : {512, 513, 514, 515, 1024, 1025, 1026, 1536, 1792, 1793, 4097, 4098})
        EXPECT_EQ(HeadlessNotify(code, nullptr), 0) << code;
}

}  // namespace
