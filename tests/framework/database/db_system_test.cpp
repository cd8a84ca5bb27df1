// The database system: the scheme table, the table of open databases with its limit and
// slots, the settings that name a location, creating database files, the type table, the
// callbacks and the refusals of conversion and repair.
#include "framework/database/db_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/database/memory_store.h"
#include "framework/database/sqlite_store.h"
#include "framework/util/disk_file.h"
#include "tests/support/catalog_core.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_env.h"

using testenv::MessageCapture;

namespace {

/// The database layer only carries the core it is given, so any pointer serves as one.
COrvixCore* const kAnyCore = reinterpret_cast<COrvixCore*>(0x1);

// Every test ends with DbSysReset, because the tests count on a fresh start: the first database
// opened must get slot 0, and the type table must hold exactly one row after one type is entered.
// A database left open by a failed ASSERT would otherwise shift the slots of the next test.
struct DbSystemTest : ::testing::Test {
    MessageCapture messages;
    void TearDown() override { DbSysReset(); }
};

}  // namespace

// Each row gives a location, the store type chosen for it and the text handed on to that store. A
// scheme prefix is tried first and cut off. Without one, the extension decides, compared ignoring
// case, and a location with no extension falls to the folder store with its text unchanged.
TEST_F(DbSystemTest, TheStoreTypeOfEachLocation) {
    struct Case {
        const char* location;
        const char* type;
        const char* where;
    } cases[] = {
        {"/data/quelm.gdb", "sqlite2", "/data/quelm.gdb"},
        {"/data/ARCHIVE.RPT", "sqlite2", "/data/ARCHIVE.RPT"},
        {"/data/soils", "file", "/data/soils"},
        {"/tmp/tmp.Ab3/soils", "file", "/tmp/tmp.Ab3/soils"},  // a dot in a parent folder is no extension
        {"/data/index.xml", "http", "/data/index.xml"},  // the last row of .xml wins
        {"/data/farm.mdb", "msaccess", "/data/farm.mdb"},
        {"sqlite2:///data/a.xml", "sqlite2", "/data/a.xml"},
        {"sql:///data/a", "sqlite2", "/data/a"},  // a leading part of a scheme name selects it
        {"ht://host/x", "http", "host/x"},
        {"nowhere://x.gdb", "sqlite2", "nowhere://x.gdb"},  // no scheme: the whole text by its extension
        {"http", "http", ""},
        {"sqlite", "sqlite2", ""},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that no row can pass on the text left by the row before it;
        // the bare scheme names have to yield an empty one.
        std::string where;
        EXPECT_EQ(DbSysSchemeOf(c.location, &where), c.type) << c.location;
        EXPECT_EQ(where, c.where) << c.location;
    }
    // The factory's names are exact.
    for (const char* type : {"SQLITE2", "File", "HTTP", "msaccess", ""})
        EXPECT_EQ(QuelmCreateDataStore(":memory:", type, nullptr), nullptr) << type;
    // The folder and HTTP stores come back open and read-only.
    const std::string folder = testenv::MakeDir("tmp.s0ils");
    // The caller owns what the factory returns, so the pointer goes straight into a QuelmStorePtr.
    // Neither store needs a database behind it here: the owner argument is null.
    for (const char* type : {"file", "http"}) {
        QuelmStorePtr store(QuelmCreateDataStore(folder, type, nullptr));
        ASSERT_NE(store, nullptr) << type;
        EXPECT_STREQ(store->GetTypeName(), type);
        EXPECT_TRUE(store->IsOpen()) << type;
        EXPECT_TRUE(store->IsReadOnly()) << type;
    }
}

// The two refused opens come first on purpose. The loop then expects index 0 for its first
// database, which holds only if a missing file and a null core leave no slot taken.
TEST_F(DbSystemTest, TenDatabasesAtMostInTheLowestFreeSlot) {
    EXPECT_EQ(DbSysOpenDatabase(kAnyCore, (testenv::Root() + "/missing.gdb").c_str(), 3), nullptr);
    EXPECT_EQ(DbSysOpenDatabase(nullptr, "sqlite2://:memory:", 3), nullptr);
    std::vector<CDbSystem*> open;
    for (int i = 0; i < kMaxOpenDatabases; ++i) {
        CDbSystem* db = DbSysOpenDatabase(kAnyCore, "sqlite2://:memory:", 3);
        ASSERT_NE(db, nullptr) << i;
        EXPECT_EQ(db->index, i);
        EXPECT_EQ(db->location, "sqlite2://:memory:");
        EXPECT_TRUE(db->IsWritable());
        open.push_back(db);
    }
    // With all slots in use the next open returns null and the count stays at the limit, so a
    // refusal neither replaces an open database nor grows the table.
    EXPECT_EQ(DbSysOpenDatabase(kAnyCore, "sqlite2://:memory:", 3), nullptr);
    EXPECT_EQ(DbSysOpenCount(), kMaxOpenDatabases);
    // Slots 3 and 6 are freed, and the next open has to take 3 and leave 6 empty. The deleted
    // pointer is looked up before that open, since a new database may be given the same address.
    open[3]->Delete();
    open[6]->Delete();
    EXPECT_FALSE(DbSysIsOpenDatabase(open[3]));
    CDbSystem* again = DbSysOpenDatabase(kAnyCore, "sqlite2://:memory:", 3);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->index, 3);
    EXPECT_EQ(DbSysOpenDatabaseAt(3), again);
    EXPECT_EQ(DbSysOpenDatabaseAt(6), nullptr);
    // Cleared here so that the empty list below speaks for the repair call alone: it returns 0
    // before any message is shown.
    MessageCapture::asked.clear();
    EXPECT_EQ(DbSysRepairDatabase("/data/farm.mdb"), 0);
    EXPECT_TRUE(MessageCapture::asked.empty()) << "no repair while a database is open";
}

// Four refusals that must not touch the disk, then a creation that replaces a file, one through
// the open flag, and one that fails halfway. The order matters, because the last part reuses the
// export made earlier.
TEST_F(DbSystemTest, CreatingADatabaseFile) {
    // The folder's own dot (as mktemp -d makes) is no extension of the files below it.
    const std::string dir = testenv::MakeDir("tmp.c7Q");
    const std::string text = testenv::WriteFile("tmp.c7Q/notes.txt", "keep me");
    struct Case {
        std::string path;
        const char* message;
    } refused[] = {
        {text, "Can't create a new database for a filename with unrecognized extension."},
        {dir + "/noext", "Can't create a new database without a filename extension."},
        {dir + "/farm.mdb", "Couldn't load required library MABRIX.DLL."},
        {testenv::MakeDir("tmp.c7Q/folder.gdb"), "Database name is a directory and not a database file."},
    };
    // The capture gathers messages until it is cleared, so clearing it on each pass makes the
    // comparison mean exactly one message for this path, with no second one following the refusal.
    for (const Case& c : refused) {
        MessageCapture::asked.clear();
        EXPECT_FALSE(DbSysCreateDatabase(c.path.c_str(), nullptr)) << c.path;
        EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{c.message}) << c.path;
    }
    EXPECT_EQ(testenv::ReadFile(text), "keep me") << "a refused path deletes nothing";

    // The types of the source go into the new file, which replaces the one there.
    CDbSystem* source = DbSysOpenDatabase(kAnyCore, "sqlite2://:memory:", 3);
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(source->store->AddType("soils"));
    ASSERT_TRUE(source->store->AddType("climates"));
    // The old content is plain text and no database, so the later open with two types can only
    // succeed if the file was really replaced. The upper-case extension also has to be accepted
    // for creation.
    const std::string gdb = testenv::WriteFile("tmp.c7Q/export.GDB", "old export");
    ASSERT_TRUE(DbSysCreateDatabase(gdb.c_str(), source));
    CDbSystem* made = DbSysOpenDatabase(kAnyCore, gdb.c_str(), 3);
    ASSERT_NE(made, nullptr);
    // The order of the types is kept as well as their names: soils was added to the source first
    // and must have index 0 in the new file.
    EXPECT_STREQ(made->store->TypeName(0), "soils");
    EXPECT_STREQ(made->store->TypeName(1), "climates");
    made->Delete();

    // Open flag 4 creates the file first.
    const std::string fresh = dir + "/fresh.rpt";
    made = DbSysOpenDatabase(kAnyCore, fresh.c_str(), DB_OPEN_READ | DB_OPEN_WRITE | DB_OPEN_CREATE);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->store->GetTypeName(), "sqlite2");
    EXPECT_FALSE(made->store->IsReadOnly());
    made->Delete();

    // A failed creation keeps the file there and leaves nothing beside it: a source that
    // names a type twice makes the schema fail.
    source->store->AddTypeName("soils");
    MessageCapture::asked.clear();
    EXPECT_FALSE(DbSysCreateDatabase(gdb.c_str(), source));
    EXPECT_EQ(MessageCapture::Keys(), (std::vector<std::string>{"Could not create table '%s'.\n%s",
                                                                "Could not create export database '%s'"}));
    made = DbSysOpenDatabase(kAnyCore, gdb.c_str(), 3);
    ASSERT_NE(made, nullptr) << "the export made before is still there";
    EXPECT_EQ(made->store->TypeCount(), 2);
    made->Delete();
    // The directory folder.gdb from the refusals also lies here, but only regular files are
    // counted. A temporary file left by the failed creation would raise the count to 4.
    size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) entries += entry.is_regular_file();
    EXPECT_EQ(entries, 3u) << "notes.txt, export.GDB and fresh.rpt";
    source->Delete();
}

// The name table that the stores share: an index is given in order of entry, lookup ignores case,
// and an empty name is neither added nor found. Indices outside the table give null instead of
// reading past it.
TEST(StoreBase, TheTableOfTypeNames) {
    CMemoryStore store;
    EXPECT_EQ(store.AddTypeName(""), -1);
    EXPECT_EQ(store.AddTypeName("Climates"), 0);
    EXPECT_EQ(store.FindType("CLIMATES"), 0);
    EXPECT_EQ(store.FindType(""), -1);
    EXPECT_EQ(store.TypeName(-1), nullptr);
    EXPECT_EQ(store.TypeName(1), nullptr);
    // Index 0 is taken by Climates, so t1 gets 1 and the last name gets kMaxStoreTypes - 1. That
    // fills the table exactly, and the next name is refused with -1.
    for (int i = 1; i < kMaxStoreTypes; ++i) EXPECT_EQ(store.AddTypeName("t" + std::to_string(i)), i);
    EXPECT_EQ(store.AddTypeName("one more"), -1) << "the table is full";
    EXPECT_EQ(store.TypeCount(), kMaxStoreTypes);
    EXPECT_FALSE(store.HasObsoleteEncodings());
}

TEST_F(DbSystemTest, TypeTableCallbacksAndVerify) {
    CDbSystem* db = DbSysOpenDatabase(kAnyCore, "sqlite2://:memory:", 3);
    ASSERT_NE(db, nullptr);
    // The second call passes another table name for the same type. It succeeds and makes soils2
    // known to the store, yet the shared type table keeps its single row with soils. A null table
    // name is refused with 0.
    EXPECT_EQ(DbSysEnterType(db, "soils", "SOIL"), 1);
    EXPECT_EQ(DbSysEnterType(db, "soils2", "SOIL"), 1);  // the row of the type stays
    EXPECT_EQ(DbSysEnterType(db, nullptr, "SOIL"), 0);
    ASSERT_EQ(DbSysTypeTable().size(), 1u);
    EXPECT_EQ(DbSysTypeTable()[0].table, "soils");
    EXPECT_TRUE(db->store->IsTypeKnown("soils2"));

    // Static because the lambda below captures nothing, which lets it convert to a plain function
    // pointer. A static vector outlives the test body, so it is cleared before use.
    static std::vector<std::string> calls;
    calls.clear();
    auto record = [](CDbSystem*, int event, const void* data, void* user) {
        calls.push_back(std::to_string(event) + ":" + static_cast<const char*>(data) + ":" +
                        static_cast<const char*>(user));
    };
    char user[] = "u";
    EXPECT_EQ(db->SetCallback(nullptr, 1, user), 0);
    // The mask 1 | 4 is 5. Event 5 shares bits with it and reaches the callback; event 2 gives 2 &
    // 5 = 0 and does not, although firing still returns 1. The return value therefore doesn't tell
    // whether the callback ran.
    EXPECT_EQ(db->SetCallback(record, 1 | 4, user), 1);
    EXPECT_EQ(DbSysFireCallback(db, 5, "soils\\a"), 1);
    EXPECT_EQ(DbSysFireCallback(db, 2, "soils\\b"), 1);  // no shared bit
    EXPECT_EQ(calls, std::vector<std::string>{"5:soils\\a:u"});
    // A mask of 0 takes the callback out. The first call finds one and returns 1, the second finds
    // none and returns 0.
    EXPECT_EQ(db->SetCallback(record, 0, nullptr), 1);
    EXPECT_EQ(db->SetCallback(record, 0, nullptr), 0);

    EXPECT_EQ(DbSysVerifyDatabase(nullptr), 0);
    EXPECT_EQ(DbSysVerifyDatabase(db), 1);
    EXPECT_TRUE(MessageCapture::asked.empty());
    // Obsolete encodings don't make the verification fail: the result stays 1, and the only
    // difference is the one message asked.
    db->store->SetObsoleteEncodings(true);
    EXPECT_EQ(DbSysVerifyDatabase(db), 1);
    EXPECT_EQ(MessageCapture::asked.size(), 1u);
    db->Delete();
}

// The source is opened before the target is made, so when no store can be had for the .mdb file
// the conversion stops with one message and no target file appears. The repair is tried with no
// database open, which takes it past the check that otherwise ends it silently.
TEST_F(DbSystemTest, ConversionAndRepairFailWithoutADesktopDatabaseStore) {
    const std::string gdb = testenv::MakeDir("convert") + "/target.gdb";
    EXPECT_FALSE(DbSysConvert(kAnyCore, "/data/farm.mdb", gdb.c_str()));
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{"Could not open the source database."});
    EXPECT_FALSE(DiskFileExists(gdb.c_str()));
    MessageCapture::asked.clear();
    EXPECT_EQ(DbSysRepairDatabase("/data/farm.mdb"), 0);
    EXPECT_EQ(
        MessageCapture::Keys(),
        std::vector<std::string>{"Could not repair QUELM database.\nUse the MS-ACCESS repair utility."});
}

// These tests need a started core, because the settings are read from its titles and the errors
// are kept in it; the dummy pointer of the other tests would not do. An empty location lacks both
// scheme and place, a bare scheme name only the place, hence the two different errors.
TEST(DbSystemSettings, ASchemeNameOrAnEmptyLocationNeedsItsSetting) {
    testenv::CatalogCore started("");
    ASSERT_TRUE(started.Started());
    COrvixCore* core = &started.core;
    EXPECT_EQ(DbSysOpenDatabase(core, "", 3), nullptr);
    EXPECT_STREQ(OrvixGetLastError(core),
                 "OrvixDatabaseOpen: must preset datastore location and scheme when using empty argument.");
    EXPECT_EQ(DbSysOpenDatabase(core, "sqlite2", 3), nullptr);
    EXPECT_STREQ(OrvixGetLastError(core),
                 "OrvixDatabaseOpen: must preset datastore location when only using scheme argument.");

    const std::string path = testenv::MakeDir("settings") + "/base.gdb";
    ASSERT_TRUE(SqliteCreateDatabaseFile(path, {}));
    // The scheme name is part of the setting's key, so this base location counts for sqlite2 only.
    // The location kept in the database is the full form, scheme and path joined, and not the bare
    // word passed in.
    core->Titles().SetTitle("App.DbSys.sqlite2.BaseURL", path.c_str(), TITLE_SESSION);
    CDbSystem* db = DbSysOpenDatabase(core, "sqlite2", 3);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->location, "sqlite2://" + path);
    db->Delete();
    core->Titles().SetTitle("App.DbSys.Scheme", "sqlite2", TITLE_SESSION);
    db = DbSysOpenDatabase(core, path.c_str(), 3);  // the setting names the store of any location
    ASSERT_NE(db, nullptr);
    EXPECT_STREQ(db->store->GetTypeName(), "sqlite2");
    db->Delete();
}
