// The open database of the file system: opening and closing with the types and default files
// of a new database, a whole session of open, edit, save, close and reopen, the commands on
// the database, owner information, the pragma codes, and the dependency scans with a cycle.
#include <gtest/gtest.h>

#include <algorithm>

#include "framework/catalog/str_attr.h"
#include "framework/core/fileset.h"
#include "framework/database/sqlite_store.h"
#include "platform/message_box/message_box.h"
#include "tests/framework/database/sqlite_fixture.h"
#include "tests/framework/core/file_sys_core.h"
#include "tests/support/started_core.h"

using filesystest::g_registry;
using testenv::MessageCapture;

namespace {

/// A record with one object pointer per (type, items text) pair.
std::string PointerRecord(std::initializer_list<std::pair<const char*, const char*>> pointers) {
    // The attribute name is made from the type: {"SOIL", "clay gone"} gives an ObR named P_SOIL of
    // type SOIL with the data "clay gone". The items text goes in as it is, without escaping, so a
    // caller must quote names that contain a space and keep markup characters out.
    std::string text = "<Obj><Science>20231213</Science>";
    for (const auto& [type, items] : pointers)
        text += std::string("<ObR><Name>P_") + type + "</Name><Type>" + type + "</Type><Data>" + items + "</Data></ObR>";
    return text + "</Obj>";
}

// The only attribute the tests edit is PROFILE_NAME of a slope. The pointer attributes of the
// dependency tests are not declared here, since those scans work on record text.
const char kParams[] = R"(
  <Obj Name="SLOPE">
    <Str Name="PROFILE_NAME"/>
  </Obj>
)";

}  // namespace

struct FileDbFixture : filesystest::FileSysCore {
    FileDbFixture() : FileSysCore(kParams) {}
    void SetUp() override {
        FileSysCore::SetUp();
        // Detaching comes before a test's first DBOpen because DBOpen refuses while a database is
        // open. The store pointer is cleared as well, so that nothing here goes on using the
        // detached store.
        files.AttachStore(nullptr, "");
        store = nullptr;
        RegisterMemoryScheme();
    }
    // A fresh store over the shared database object. It lets a test look at the records even after
    // DBClose, when files.Store() is null.
    CMemoryStore Records() { return CMemoryStore(database); }
    /// Makes active a profile that reads and writes every file type, with the level of the
    /// desktop-database right.
    void ActivateMdbLevel(int level) {
        // The level is part of the profile name, so levels 1 and 2 become E2_MDB1 and E2_MDB2 and
        // the second activation does not meet the first one's profile. The GUI right needs its own
        // section after the type rights.
        ActivateProfile("E2_MDB" + std::to_string(level),
                        "SLOPE=2\r\nSOIL=2\r\nMANAGEMENT=2\r\nWEATHER=2\r\nSCRATCH=2\r\nCOMBO_OBJ=2\r\nKEPT=2\r\n"
                        "\r\n[GUI]\r\nGUI_MDB_ACCESS=" + std::to_string(level) + "\r\n");
    }
};

TEST_F(FileDbFixture, OpeningADatabaseRegistersTheTypesAndMakesTheDefaultFiles) {
    ASSERT_TRUE(files.DBOpen("memory://fields"));
    EXPECT_EQ(files.DatabaseLocation(), "memory://fields");
    EXPECT_EQ(g_registry["LastDatabase"], "memory://fields");
    for (const char* folder : {"profiles", "soils", "weathers", "combos"}) {
        EXPECT_EQ(database->tables.count(folder), 1u) << folder;
        EXPECT_TRUE(Records().HasObject(std::string(folder) + "\\default")) << folder;
    }
    EXPECT_EQ(database->tables.count("scratch"), 0u);  // a type that is never saved has no table
    // The default files were closed again, but for those of a type that is kept open.
    ASSERT_EQ(files.GetItemCount(), 1);
    // The count of 1 is asserted before this line, because reading item 0 of an empty list would
    // prove nothing about which file stayed open.
    EXPECT_EQ(files.GetItem(0)->GetFullName(), "kept\\default");
    EXPECT_TRUE(MessageCapture::asked.empty());
    EXPECT_FALSE(files.DBOpen("memory://other"));  // one database at a time
    EXPECT_EQ(files.DatabaseLocation(), "memory://fields");
}

TEST_F(FileDbFixture, ADatabaseThatCannotOpenLeavesNoneOpen) {
    EXPECT_FALSE(files.DBOpen("msaccess://x"));  // no store of that type is made
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{"ERR_DB_CANT_OPEN"});
    EXPECT_EQ(files.Store(), nullptr);
    EXPECT_EQ(files.DatabaseLocation(), "");
    EXPECT_FALSE(files.DBOpen(""));
    EXPECT_FALSE(files.DBOpen("#defaultdatabase"));  // the start database: none was chosen here

    MessageCapture::asked.clear();
    // Read-only is set on the shared database object before the open. The open still succeeds and
    // ends with a warning, so the last message is the one compared.
    database->readOnly = true;
    EXPECT_TRUE(files.DBOpen("memory://readonly"));
    EXPECT_TRUE(files.IsDBReadOnly());
    EXPECT_EQ(MessageCapture::Keys().back(), "WRN_DB_READONLY");
}

TEST_F(FileDbFixture, OpeningWarnsAboutObsoleteNameEncodings) {
    QuelmRegisterStoreType("obsolete", [this](const std::string&, CDbSystem* owner) -> QuelmDataStore* {
        auto* store = new CMemoryStore(database, owner);
        store->SetObsoleteEncodings(true);
        return store;
    });
    EXPECT_TRUE(files.DBOpen("obsolete://old"));
    EXPECT_EQ(MessageCapture::Keys(),
              std::vector<std::string>{"This database contains obsolete name encodings.\n"
                                       "You should run a consistency check before using "
                                       "this database."});
    // The factory captured this fixture, so it has to be unregistered before the fixture is
    // destroyed; a later open of the scheme would otherwise use a dead object.
    QuelmRegisterStoreType("obsolete", nullptr);
}

TEST_F(FileDbFixture, OpenEditSaveCloseAndReopenKeepsTheValue) {
    ASSERT_TRUE(files.DBOpen("memory://fields"));
    Store("profiles\\hill");
    CFileObj* hill = files.FileOpen("profiles\\hill", 1, nullptr);
    ASSERT_NE(hill, nullptr);
    // The edit sets the modified mark and the save clears it. Both sides are checked, so that the
    // 0 after the save cannot come from an edit that was never noticed.
    ASSERT_EQ(Edit(hill, "PROFILE_NAME", "North ridge"), 1);
    ASSERT_EQ(hill->GetModified(), 1);
    EXPECT_TRUE(hill->Save("profiles\\hill", 3));
    EXPECT_EQ(hill->GetModified(), 0);
    // From here on hill must not be used, because closing the database closes its files. The
    // second half of the test fetches the file again by name.
    ASSERT_TRUE(files.DBClose());
    EXPECT_EQ(files.GetItemCount(), 0);
    EXPECT_EQ(files.Store(), nullptr);

    ASSERT_TRUE(files.DBOpen("memory://fields"));
    CFileObj* again = files.FileOpen("profiles\\hill", 1, nullptr);
    ASSERT_NE(again, nullptr);
    CAttr* value = again->FindAttr("PROFILE_NAME");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetStr(0), "North ridge");
    // A file read from its record counts as stored and unmodified, although its value differs from
    // the one in the record first written.
    EXPECT_FALSE(again->IsNeverStored());
    EXPECT_EQ(again->GetModified(), 0);
    std::string log = CommandLog();
    EXPECT_NE(log.find("name='DBOpen' file='memory://fields'>"), std::string::npos);
    // The close is logged with the location of the database it closed, even though no store is
    // left afterwards.
    EXPECT_NE(log.find("name='DBClose' file='memory://fields'>"), std::string::npos);
}

TEST_F(FileDbFixture, ADatabaseFileKeepsTheDefaultFilesAndTheSavedValues) {
    const std::string path = testenv::MakeDir("file-db-gdb") + "/quelm.gdb";
    // The file is created first, with no types given, so the tables and default files checked
    // below come from DBOpen.
    ASSERT_TRUE(SqliteCreateDatabaseFile(path, {}));
    ASSERT_TRUE(files.DBOpen(path.c_str()));
    // A plain path without a scheme, ending in .gdb, leads to the SQLite store.
    EXPECT_STREQ(files.Store()->GetTypeName(), "sqlite2");
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(MessageCapture::asked.empty()) << MessageCapture::Keys().front();
    CFileObj* hill = files.FileOpen("profiles\\default", 1, nullptr);
    ASSERT_NE(hill, nullptr);
    ASSERT_EQ(Edit(hill, "PROFILE_NAME", "North ridge"), 1);
    // Saving the opened default file under another name adds a record and keeps the old one, which
    // is why the query below expects both default and hill.
    EXPECT_TRUE(hill->Save("profiles\\hill", 3));
    ASSERT_TRUE(files.DBClose());

    // The file is read through SQLite directly, after DBClose, so the rows show what reached the
    // disk and not what an open store remembers. The columns come back joined by a bar, as in
    // "profiles|hill".
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(testenv::SqliteRows(db, "SELECT path, name FROM profiles ORDER BY name"),
              (std::vector<std::string>{"profiles|default", "profiles|hill"}));
    EXPECT_EQ(testenv::SqliteRows(db, "SELECT count(*) FROM soils WHERE name = 'default'"),
              std::vector<std::string>{"1"});
    // The direct connection is closed before DBOpen opens the same file again.
    sqlite3_close(db);

    ASSERT_TRUE(files.DBOpen(path.c_str()));
    CFileObj* again = files.FileOpen("profiles\\hill", 1, nullptr);
    ASSERT_NE(again, nullptr);
    CAttr* value = again->FindAttr("PROFILE_NAME");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetStr(0), "North ridge");
    EXPECT_TRUE(MessageCapture::asked.empty()) << MessageCapture::Keys().front();
}

TEST_F(FileDbFixture, ClosingTheDatabaseClosesEveryFileAndUnsavedChangesAreLost) {
    ASSERT_TRUE(files.DBOpen("memory://fields"));
    Store("profiles\\hill");
    CFileObj* hill = files.FileOpen("profiles\\hill", 1, nullptr);
    Edit(hill, "PROFILE_NAME", "unsaved");
    hill->ApiRefCount() = 1;  // in use, closed all the same
    EXPECT_TRUE(files.DBClose());
    // The record still has the text that Store wrote before the open: the edit lived in the file
    // object alone and went with it, without a save question holding up the close.
    EXPECT_EQ(Records().Data("profiles\\hill"), "<Obj>\n</Obj>\n");
}

TEST_F(FileDbFixture, PragmaCodes) {
    EXPECT_EQ(files.Pragma(PRAGMA_BEGIN_TRANSACTION), 0);  // no database
    ASSERT_TRUE(files.DBOpen("memory://fields"));
    database->journal.clear();
    EXPECT_EQ(files.Pragma(PRAGMA_SYNC_OFF), 1);
    EXPECT_FALSE(database->synchronous);
    EXPECT_EQ(files.Pragma(PRAGMA_SYNC_ON), 1);
    EXPECT_TRUE(database->synchronous);
    // A code that is not handled gives 0, the same answer as having no database.
    EXPECT_EQ(files.Pragma(5), 0);

    // 0x4001 gives a file object for a name with no record yet. Both files are opened before the
    // journal is cleared, so that it holds only the transaction and the two saves.
    CFileObj* one = files.FileOpen("profiles\\one", 0x4001, nullptr);
    CFileObj* two = files.FileOpen("profiles\\two", 0x4001, nullptr);
    database->journal.clear();
    EXPECT_EQ(files.Pragma(PRAGMA_BEGIN_TRANSACTION), 1);
    EXPECT_TRUE(one->Save("profiles\\one", 3));
    EXPECT_TRUE(two->Save("profiles\\two", 3));
    EXPECT_EQ(files.Pragma(PRAGMA_END_TRANSACTION), 1);
    // The whole journal is compared, so an extra write between BEGIN and END, or a save that
    // started its own transaction, would fail the test.
    EXPECT_EQ(database->journal, (std::vector<std::string>{"BEGIN TRANSACTION;", "write profiles\\one",
                                                           "write profiles\\two", "END TRANSACTION;"}));

    EXPECT_EQ(files.Pragma(PRAGMA_END_COPY), 1);
    EXPECT_EQ(files.Pragma(PRAGMA_SYNC_ON), 1);  // the store stays open
    EXPECT_TRUE(one->Save("profiles\\one", 3));
}

TEST_F(FileDbFixture, OwnerInformationOfStoredObjects) {
    ASSERT_TRUE(files.DBOpen("memory://fields"));
    Store("profiles\\hill");
    ASSERT_TRUE(files.Store()->SetUserInfo("profiles\\hill", {"ann", "grp_farm", "RWCD", "2026-12-15"}));
    const char* expected[] = {"ann", "grp_farm", "RWCD", "2026-12-15"};
    // The kinds are consecutive and start at 1, in the order of the fields passed to SetUserInfo:
    // kind 1 reads expected[0], "ann", and kind 4 reads expected[3], the date.
    for (int kind = USERINFO_OWNER; kind <= USERINFO_DATE; ++kind) {
        // The name is asked for in upper case although it was stored in lower case, so the lookup
        // has to ignore case.
        const char* text = files.GetUserInfo("PROFILES\\HILL", kind);
        ASSERT_NE(text, nullptr) << kind;
        EXPECT_STREQ(text, expected[kind - 1]);
    }
    // 5 is one past the last kind and gives null, as does the name without a record on the next
    // line.
    EXPECT_EQ(files.GetUserInfo("profiles\\hill", 5), nullptr);
    EXPECT_EQ(files.GetUserInfo("profiles\\none", USERINFO_OWNER), nullptr);
    Store("profiles\\group\\inside");
    EXPECT_EQ(files.GetUserInfo("profiles\\group", USERINFO_OWNER), nullptr);  // a folder
}

TEST_F(FileDbFixture, CommandsThatNeedADatabase) {
    files.DBCheck();
    files.CompareDatabases();
    files.DBRearrange();
    files.ImportE2DB("memory://other");
    // Four commands, four equal messages: each stops before its dialog when no database is open,
    // even the import that was given a location.
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>(4, "ERR_DB_NONE_OPEN"));
    EXPECT_TRUE(dialogs.empty());
}

TEST_F(FileDbFixture, DatabaseCommandsRunTheirDialogsOnceObjectsAreClosed) {
    ASSERT_TRUE(files.DBOpen("memory://fields"));
    Store("profiles\\hill");
    CFileObj* hill = files.FileOpen("profiles\\hill", 1, nullptr);
    // A file in use by the API blocks the command with a message. Once the count is back to 0, the
    // same command closes the file itself and goes on to its dialog.
    hill->ApiRefCount() = 1;
    files.DBCheck();
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{"CLOSE_OBJECTS_FIRST"});
    EXPECT_TRUE(dialogs.empty());
    hill->ApiRefCount() = 0;

    files.DBCheck();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].kind, DbDialogRequest::CHECK);
    EXPECT_EQ(files.FindOpenFile("profiles\\hill"), nullptr);

    // The two mappings differ in one point: no record exists for profiles\gone, while
    // profiles\hill is stored. DBRearrange drops the first and keeps the second.
    ASSERT_TRUE(files.MapBadFile("profiles\\gone", "profiles\\default"));
    ASSERT_TRUE(files.MapBadFile("profiles\\hill", "profiles\\default"));
    files.DBRearrange();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[1].kind, DbDialogRequest::EXPLORE);
    EXPECT_EQ(dialogs[1].startFolder, "\\");
    const std::vector<std::string>& shown = dialogs[1].folders;
    for (const char* folder : {"profiles", "soils", "weathers", "combos"})
        EXPECT_EQ(std::count(shown.begin(), shown.end(), folder), 1) << folder;
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "scratch"), 0);
    EXPECT_EQ(files.BadFileReplacement("profiles\\gone"), "");  // no longer a stored object
    EXPECT_EQ(files.BadFileReplacement("profiles\\hill"), "profiles\\default");

    // The answer goes to the dialog that asks for the other database. CompareDatabases therefore
    // makes two requests, taking the count from 2 to 4, and passes the chosen path on as the
    // location of the second.
    dialogAnswers = {"/data/other.gdb"};
    files.CompareDatabases();
    ASSERT_EQ(dialogs.size(), 4u);
    EXPECT_EQ(dialogs[2].kind, DbDialogRequest::OPEN_DATABASE);
    EXPECT_EQ(dialogs[2].title, "STR_TITLE_TEMPLATE_COMPARE");
    // The pattern is 27 characters long, so finding it at size minus 27 means that it ends the
    // filter, whatever text comes before it.
    EXPECT_EQ(dialogs[2].filter.find("(*.gdb;*.mdb)|*.gdb;*.mdb||"), dialogs[2].filter.size() - 27);
    EXPECT_EQ(dialogs[3].kind, DbDialogRequest::COMPARE);
    EXPECT_EQ(dialogs[3].location, "/data/other.gdb");

    // With the location given, the import does not ask for a file: one request is added, not two.
    files.ImportE2DB("memory://other");
    ASSERT_EQ(dialogs.size(), 5u);
    EXPECT_EQ(dialogs[4].kind, DbDialogRequest::IMPORT);
    EXPECT_EQ(dialogs[4].location, "memory://other");
    EXPECT_NE(CommandLog().find("<user name='ImportE2DB' file='memory://other'>"), std::string::npos);
}

TEST_F(FileDbFixture, AnAlternateDatabaseReplacesTheOpenOne) {
    ASSERT_TRUE(files.DBOpen("memory://fields"));
    // The factory shares ownership of this second database, and the test keeps its own pointer in
    // order to look at the records behind the store.
    auto other = std::make_shared<CMemoryDatabase>();
    QuelmRegisterStoreType("alt", [other](const std::string&, CDbSystem* owner) -> QuelmDataStore* {
        return new CMemoryStore(other, owner);
    });
    // An empty answer stands for a cancelled dialog. The dialog appears because no location was
    // passed, and cancelling leaves the open database as it was.
    dialogAnswers = {""};
    EXPECT_FALSE(files.DBOpenAlternate(nullptr));  // cancelled
    EXPECT_EQ(dialogs.back().kind, DbDialogRequest::OPEN_DATABASE);
    EXPECT_EQ(dialogs.back().title, "STR_DB_OPEN_ALTERNATE");
    EXPECT_EQ(files.DatabaseLocation(), "memory://fields");
    // DBOpen would refuse here because a database is open; this call closes that one first. The
    // new database gets its default files just as with DBOpen.
    EXPECT_TRUE(files.DBOpenAlternate("alt://second"));
    EXPECT_EQ(files.DatabaseLocation(), "alt://second");
    EXPECT_TRUE(CMemoryStore(other).HasObject("profiles\\default"));
    QuelmRegisterStoreType("alt", nullptr);
}

TEST_F(FileDbFixture, ADesktopDatabaseIsConvertedOrItsObjectDatabaseOpened) {
    ASSERT_TRUE(files.DBOpen("memory://fields"));
    // Level 1 leads to the offer to convert the .mdb file; level 2, at the end of the test, opens
    // it directly.
    ActivateMdbLevel(1);
    std::string folder = testenv::MakeDir("desktop");
    std::string mdb = folder + "/farm.mdb";
    std::string gdb = folder + "/farm.gdb";

    MessageCapture::answers = {2};  // Cancel to WRN_CONVERT_MDB
    EXPECT_FALSE(files.DBOpenAlternate(mdb.c_str()));
    EXPECT_FALSE(DiskFileExists(gdb.c_str()));

    // No desktop-database store opens here, so the conversion fails and the database stays.
    MessageCapture::asked.clear();
    MessageCapture::answers = {IDOK};
    // The save dialog proposes the source name with the other extension, so farm.mdb gives
    // farm.gdb. The failed conversion must leave no file at that path.
    dialogAnswers = {gdb};
    EXPECT_FALSE(files.DBOpenAlternate(mdb.c_str()));
    EXPECT_EQ(dialogs.back().kind, DbDialogRequest::SAVE_DATABASE);
    EXPECT_EQ(dialogs.back().preselect, "farm.gdb");
    EXPECT_EQ(MessageCapture::Keys(),
              (std::vector<std::string>{"WRN_CONVERT_MDB", "Could not open the source database."}));
    EXPECT_EQ(files.DatabaseLocation(), "memory://fields");
    EXPECT_FALSE(DiskFileExists(gdb.c_str()));

    // With farm.gdb already beside farm.mdb, a second question offers to open it, and Yes does so
    // without converting anything.
    ASSERT_TRUE(SqliteCreateDatabaseFile(gdb, {}));
    MessageCapture::asked.clear();
    MessageCapture::answers = {IDOK, IDYES};  // ... and Yes to QST_GDB_FOUND
    EXPECT_TRUE(files.DBOpenAlternate(mdb.c_str()));
    const std::vector<std::string> keys = MessageCapture::Keys();
    // Opening may add messages of its own, so only the first two are compared; this check makes
    // begin() + 2 valid.
    ASSERT_GE(keys.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 2),
              (std::vector<std::string>{"WRN_CONVERT_MDB", "QST_GDB_FOUND"}));
    EXPECT_EQ(files.DatabaseLocation(), gdb);
    EXPECT_STREQ(files.Store()->GetTypeName(), "sqlite2");
    EXPECT_TRUE(files.Store()->IsTypeKnown("profiles"));

    ActivateMdbLevel(2);  // opened directly: no store reads a desktop database
    MessageCapture::asked.clear();
    EXPECT_FALSE(files.DBOpenAlternate(mdb.c_str()));
    EXPECT_EQ(MessageCapture::Keys().back(), "ERR_DB_CANT_OPEN");
    EXPECT_EQ(files.Store(), nullptr);
}

// This test does without the fixture and starts a whole core on its own data root, because the
// start database is a setting of the started core. The fixture's core has none, and there the same
// name does not open.
TEST(FileDbStart, TheStartDatabaseOpensThroughTheSqliteStore) {
    const std::string root = testenv::MakeDataRoot("start-database");
    ASSERT_TRUE(SqliteCreateDatabaseFile(root + "/quelm.gdb", {}));
    COrvixCore core;
    // StartCore returns the core it was given on success; the error text is fetched only when that
    // comparison fails.
    ASSERT_EQ(testenv::StartCore(core, root), &core) << OrvixGetLastError(nullptr);
    EXPECT_EQ(core.StartDatabase(), root + "/quelm.gdb");
    ASSERT_TRUE(core.FileSys().DBOpen("#DefaultDatabase"));
    EXPECT_STREQ(core.FileSys().Store()->GetTypeName(), "sqlite2");
    EXPECT_TRUE(core.FileSys().Store()->IsTypeKnown("soils")) << "the types were registered";
    core.CloseOrvix();
}

// Opens the memory database for each test and runs the scans on records that the test stores. The
// base SetUp has to come first, since it registers the scheme that DBOpen uses here.
struct DependencyFixture : FileDbFixture {
    void SetUp() override {
        FileDbFixture::SetUp();
        ASSERT_TRUE(files.DBOpen("memory://fields"));
    }
    // Passes false for the use-open argument, so the scan reads stored records. The list is
    // returned on failure too, which lets a test check what was collected before the scan ended.
    CStringArray List(const char* name, bool expectOk = true) {
        CStringArray list;
        EXPECT_EQ(CollectFileDependencyList(name, false, list), expectOk) << name;
        return list;
    }
    static std::vector<std::string> Names(const CStringArray& list) { return {list.begin(), list.end()}; }
};

TEST_F(DependencyFixture, EveryReferencedObjectComesBeforeItsReferrerAndACycleEnds) {
    // Spaces separate the items and quotes hold one together, so this text names two soils: clay
    // and loam one.
    Store("profiles\\hill", PointerRecord({{"SOIL", "clay 'loam one'"}, {"SLOPE", "ridge"}}));
    Store("soils\\clay", PointerRecord({{"SLOPE", "hill"}}));  // back to the first: a cycle
    Store("soils\\loam one", "<Obj></Obj>");
    Store("profiles\\ridge", PointerRecord({{"SOIL", "clay gone"}}));  // gone is neither stored nor open
    // From hill the scan enters clay, whose pointer back to hill is not followed again, and adds
    // clay. Then come loam one and ridge, whose clay is already listed and whose missing gone is
    // skipped without failing. Hill itself is added last.
    EXPECT_EQ(Names(List("profiles\\hill")),
              (std::vector<std::string>{"soils\\clay", "soils\\loam one", "profiles\\ridge", "profiles\\hill"}));
    EXPECT_EQ(Names(List("soils\\loam one")), std::vector<std::string>{"soils\\loam one"});
}

TEST_F(DependencyFixture, AFilesetOfTheBaseFileCarriesItsDependentsInThatOrder) {
    Store("profiles\\hill", PointerRecord({{"SOIL", "clay"}, {"SLOPE", "ridge"}}));
    Store("soils\\clay", "<Obj></Obj>");
    Store("profiles\\ridge", PointerRecord({{"SOIL", "clay"}}));
    Store("soils\\sand", "<Obj></Obj>");  // stored, but not needed by the base file
    std::string path = testenv::Root() + "/dependents.xml";
    ASSERT_TRUE(ExportFileset(path.c_str(), FILESET_METADATA | FILESET_DEPENDENTS, "basefile=\"profiles\\hill\""));
    std::string text = testenv::ReadFile(path);
    // The positions are collected in the expected order, so a sorted list means that clay is
    // written before ridge and ridge before hill. An importer reading from the top meets a file
    // after those it refers to.
    std::vector<size_t> at;
    for (const char* name : {"soils\\clay", "profiles\\ridge", "profiles\\hill"}) {
        at.push_back(text.find(std::string("<file name='") + name + "'"));
        EXPECT_NE(at.back(), std::string::npos) << name;
    }
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << text;
    EXPECT_EQ(text.find("soils\\sand"), std::string::npos);

    // Without the metadata flag the base file option has no effect. The export still succeeds, and
    // the file says that it holds nothing.
    ASSERT_TRUE(ExportFileset(path.c_str(), FILESET_DEPENDENTS, "basefile=\"profiles\\hill\""));
    EXPECT_NE(testenv::ReadFile(path).find("(no files)"), std::string::npos) << "no metadata, no base file";
}

TEST_F(DependencyFixture, OnlyObjectPointersAreFollowed) {
    Store("soils\\clay", "<Obj></Obj>");
    // Three cases in one record: a string named like a pointer is ignored, a pointer inside a
    // sub-record is followed, and a pointer inside a number's element is not.
    Store("profiles\\hill",
          "<Obj><Str><Name>P_SOIL</Name><Data>clay</Data></Str>"
          "<SbR><Name>LAYERS</Name><Sub><ObR><Name>P_SOIL</Name><Type>SOIL</Type><Data>clay</Data></ObR></Sub></SbR>"
          "<Flt><Name>P</Name><ObR><Type>SOIL</Type><Data>hidden</Data></ObR></Flt></Obj>");
    // The record exists on purpose. A missing object is skipped silently, so without it the
    // absence of hidden from the list would prove nothing.
    Store("soils\\hidden", "<Obj></Obj>");
    EXPECT_EQ(Names(List("profiles\\hill")), (std::vector<std::string>{"soils\\clay", "profiles\\hill"}));
}

TEST_F(DependencyFixture, AnUnreadableObjectEndsTheScanWithWhatWasCollected) {
    Store("soils\\clay", "<Obj></Obj>");
    Store("soils\\broken", "<Obj><ObR>");
    Store("soils\\empty", "");
    Store("profiles\\hill", PointerRecord({{"SOIL", "clay broken"}}));
    // Clay is collected first, then broken ends the scan. Hill would be added only after its
    // references, so it is not in the list.
    EXPECT_EQ(Names(List("profiles\\hill", false)), std::vector<std::string>{"soils\\clay"});
    EXPECT_TRUE(List("soils\\empty", false).IsEmpty());
    // A missing name fails when the scan starts from it, while a missing object that another one
    // refers to is passed over.
    EXPECT_TRUE(List("soils\\none", false).IsEmpty());
    // Items text that cannot be split fails the scan, and the object holding it is not added
    // either.
    Store("soils\\quote", PointerRecord({{"SOIL", "'unclosed"}}));
    EXPECT_TRUE(List("soils\\quote", false).IsEmpty());
}

TEST_F(DependencyFixture, UseOpenReadsTheOpenObjectAndTheSetScanFollowsACycleOnce) {
    CFileObj* ridge = files.FileOpen("profiles\\ridge", 0x4001, nullptr);  // open, with an empty placeholder
    ASSERT_NE(ridge, nullptr);
    // The stored placeholder cannot be read as a record, so the stored scan fails; with true, the
    // next call reads the open object and succeeds.
    EXPECT_TRUE(List("profiles\\ridge", false).IsEmpty());
    CStringArray list;
    EXPECT_TRUE(CollectFileDependencyList("profiles\\ridge", true, list));
    EXPECT_EQ(Names(list), std::vector<std::string>{"profiles\\ridge"});

    Store("profiles\\hill", PointerRecord({{"SOIL", "clay"}}));
    Store("soils\\clay", PointerRecord({{"SLOPE", "hill"}}));
    Store("soils\\sand", PointerRecord({{"SOIL", "clay"}, {"SLOPE", "ridge"}}));
    CSetEx<std::string> found;
    EXPECT_TRUE(CollectFileDependencies("soils\\sand", found));
    // Sand leads to clay and ridge, clay leads to hill, and hill leads back to clay, which is
    // already in the set: four names. Ridge does not fail the scan although its stored placeholder
    // is empty.
    EXPECT_EQ(found.GetCount(), 4);
    for (const char* name : {"soils\\sand", "soils\\clay", "profiles\\hill", "profiles\\ridge"})
        EXPECT_TRUE(found.Has(name)) << name;
    Store("soils\\broken", "<Obj");
    Store("soils\\silt", PointerRecord({{"SOIL", "broken"}}));
    CSetEx<std::string> partial;
    // The broken record is one step away from silt, so the failure has to travel back up to the
    // call.
    EXPECT_FALSE(CollectFileDependencies("soils\\silt", partial));
}
