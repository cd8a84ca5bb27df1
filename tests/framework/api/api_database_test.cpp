// The database, find, catalog, template, status-bar and progress entries of the function API:
// handle checks, refusals while files stay open, finds past their end, the catalog's kind
// codes and tags, and the progress control through a host that has a status bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/core/engine.h"
#include "framework/core/file_sys.h"
#include "framework/util/notify.h"
#include "tests/framework/catalog/ptr_core.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_env.h"
#include "framework/core/orvix_core.h"

namespace {

const char kCatalog[] = R"(
  <Obj Name="SLOPE">
    <Int Name="API_DB_ROWS" Min="1" Default="1" Max="1000" d0="3"/>
    <Flt Name="API_DB_TABLE" Min="0" Default="1" Max="9" d0="API_DB_ROWS" d1="2"/>
    <Flt Name="API_DB_ONE" Min="0" Default="1" Max="9" d0="1"/>
    <Str Name="API_DB_NOTE"/>
    <Bol Name="API_DB_FLAG"/>
  </Obj>
)";

std::string LastError() {
    const char* text = OrvixGetLastError(nullptr);
    return text ? text : "";
}

struct ApiDatabase : ::testing::Test {
    testenv::PtrCore catalog{kCatalog};
    testenv::MessageCapture messages;
    CFileSys* db = nullptr;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        db = OrvixGetDatabase(&catalog.core);
        ASSERT_NE(db, nullptr);
        for (const char* name : {"profiles\\hill", "profiles\\flat", "profiles\\ridge", "soils\\loam"}) Store(name);
        OrvixSetLastError(nullptr, nullptr);
    }
    void Store(const std::string& fullName) {
        const std::string table = fullName.substr(0, fullName.find('\\'));
        ASSERT_NE(DbSysNewNode(&catalog.Store(), table.c_str(), fullName.c_str(), 0, "<Obj>\n</Obj>\n"), nullptr);
    }
    /// Replaces the memory store by a database file (the memory store does not search).
    void UseDatabaseFile() {
        path = ::testing::TempDir() + "api_database_" + std::to_string(reinterpret_cast<uintptr_t>(this)) + ".gdb";
        std::remove(path.c_str());
        // Seeded through a database system of its own, then opened as the file system's.
        CDbSystem* seed = DbSysOpen(&catalog.core, path.c_str(), 7);
        ASSERT_NE(seed, nullptr);
        ASSERT_EQ(DbSysAddType(seed, "profiles", "PROFILE"), 1);
        ASSERT_EQ(DbSysAddType(seed, "soils", "SOIL"), 1);
        for (const char* name : {"profiles\\hill", "profiles\\flat", "profiles\\ridge", "soils\\loam"}) {
            const std::string full = name;
            QuelmNode* node = DbSysNewNode(seed, full.substr(0, full.find('\\')).c_str(), name, 0, "<Obj>\n</Obj>\n");
            ASSERT_NE(node, nullptr) << name;
            DbNodeRelease(node);
        }
        DbSysClose(seed);
        ASSERT_EQ(OrvixDatabaseOpen(db, path.c_str()), 1) << LastError();
        OrvixSetLastError(nullptr, nullptr);
    }
    void TearDown() override {
        if (!path.empty()) {
            OrvixDatabaseClose(db, "");
            std::remove(path.c_str());
        }
    }
    std::string path;
    std::vector<std::string> Names(QuelmFind* find) {
        std::vector<std::string> names;
        for (int i = 0; i < OrvixDatabaseFindCount(find); ++i) {
            const char* name = OrvixDatabaseFindInfo(find, i, 1);
            names.push_back(name ? name : "(null)");
        }
        return names;
    }
};

TEST_F(ApiDatabase, HandlesAreCheckedWithTheirReasons) {
    int foreign = 0;
    CFileSys* bad = reinterpret_cast<CFileSys*>(&foreign);
    EXPECT_EQ(OrvixDatabaseOpen(nullptr, "x"), -1);
    EXPECT_EQ(LastError(), "OrvixDatabaseOpen: NULL database pointer.");
    EXPECT_EQ(OrvixDatabaseClose(nullptr, "x"), 0);
    EXPECT_EQ(LastError(), "OrvixDatabaseClose: null database pointer.");
    EXPECT_EQ(OrvixDatabaseGetReadOnly(nullptr), 1);
    EXPECT_EQ(LastError(), "OrvixDatabaseGetReadOnly: NULL database pointer.");
    EXPECT_EQ(OrvixDatabaseGetReadOnly(bad), -1);
    EXPECT_EQ(LastError(), "OrvixDatabaseGetReadOnly: invalid database pointer.");
    EXPECT_EQ(OrvixDatabaseGetApp(bad), nullptr);
    EXPECT_EQ(OrvixDatabaseGetApp(db), &catalog.core);
    EXPECT_EQ(OrvixDatabaseGetReadOnly(db), 0);
    EXPECT_EQ(OrvixDatabaseFileInfo(db, "", 1), nullptr);
    EXPECT_EQ(LastError(), "OrvixDatabaseFileInfo: empty file name.");
    EXPECT_EQ(OrvixDatabaseFileDelete(db, nullptr, 0), 0);
    EXPECT_EQ(LastError(), "OrvixDatabaseFileDelete: empty path name.");

    // A dead find is refused as NULL is.
    UseDatabaseFile();
    QuelmFind* find = OrvixDatabaseFindOpen(db, "profiles\\", 3);
    ASSERT_NE(find, nullptr) << LastError();
    OrvixDatabaseFindClose(find);
    for (QuelmFind* handle : {static_cast<QuelmFind*>(nullptr), find}) {
        EXPECT_EQ(OrvixDatabaseFindCount(handle), 0);
        EXPECT_EQ(LastError(), "OrvixDatabaseFindCount: NULL find pointer.");
        EXPECT_EQ(OrvixDatabaseFindInfo(handle, 0, 1), nullptr);
        EXPECT_EQ(LastError(), "OrvixDatabaseFindInfo: NULL find pointer.");
        OrvixDatabaseFindClose(handle);
    }
}

TEST_F(ApiDatabase, FindReadsTheResultsAndStopsSilentlyPastTheLast) {
    UseDatabaseFile();
    QuelmFind* find = OrvixDatabaseFindOpen(db, "profiles\\", 3);
    ASSERT_NE(find, nullptr) << LastError();
    EXPECT_EQ(OrvixDatabaseFindCount(find), 4) << "the stored default file too";
    std::vector<std::string> names = Names(find);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"default", "flat", "hill", "ridge"}));

    OrvixSetLastError(nullptr, "before");
    EXPECT_EQ(OrvixDatabaseFindInfo(find, 4, 1), nullptr);
    EXPECT_EQ(LastError(), "before") << "past the last result leaves the last error";
    EXPECT_EQ(OrvixDatabaseFindInfo(find, -1, 1), nullptr);
    EXPECT_EQ(LastError(), "OrvixDatabaseFindInfo: negative index.");

    char buffer[20];
    std::memset(buffer, 'x', sizeof buffer);
    const std::string first = OrvixDatabaseFindInfo(find, 0, 1);
    OrvixDatabaseFindInfoF(buffer, 16, find, 0, 1);
    EXPECT_EQ(std::string(buffer, 16), first + std::string(16 - first.size(), ' '));
    EXPECT_EQ(buffer[16], 'x');
    OrvixDatabaseFindClose(find);

    EXPECT_STREQ(OrvixDatabaseFileInfo(db, "soils\\loam", 1), "loam");
    EXPECT_EQ(OrvixDatabaseFileInfo(db, "soils\\clay", 1), nullptr);
}

TEST_F(ApiDatabase, ARefusedFindSaysWhyAndEachFailureItsOwnReason) {
    UseDatabaseFile();
    const struct {
        const char* sql;
        const char* reason;
    } cases[] = {
        {"DELETE FROM profiles", "the SQL was refused: it is not one SELECT statement."},
        {"SELECT rowid, name FROM sqlite_master", "the SQL was refused: it reads or does what a find may not"},
        {"SELECT rowid, name FROM profiles; DELETE FROM profiles", "the SQL was refused: it holds more than one statement."},
        {"SELECT rowid, name FROM no_such_table", "the SQL was refused: no such table: no_such_table."},
        {"SELECT rowid FROM profiles", "the SQL failed: its rows are not two columns (rowid, text)."},
    };
    for (const auto& c : cases) {
        OrvixSetLastError(nullptr, "an earlier reason");
        EXPECT_EQ(OrvixDatabaseFindOpen(db, c.sql, 0x801), nullptr) << c.sql;
        EXPECT_EQ(LastError().rfind(std::string("OrvixDatabaseFindOpen: ") + c.reason, 0), 0u) << LastError();
    }
    QuelmFind* find = OrvixDatabaseFindOpen(db, "SELECT rowid, name FROM profiles", 0x801);
    ASSERT_NE(find, nullptr) << LastError();
    EXPECT_EQ(OrvixDatabaseFindCount(find), 4);
    OrvixDatabaseFindClose(find);
    find = OrvixDatabaseFindOpen(db, "profiles\\", 1);
    EXPECT_EQ(OrvixDatabaseFindCount(find), 4) << "the refused SQL changed nothing";
    OrvixDatabaseFindClose(find);
}

TEST_F(ApiDatabase, EveryFailedOpenSaysWhyAndASuccessKeepsTheText) {
    UseDatabaseFile();
    const std::string dir = testenv::MakeDir("api-open-reasons");
    const std::string notDatabase = testenv::WriteFile("api-open-reasons/plain.gdb", "");
    const struct {
        std::string location;
        std::string reason;
    } cases[] = {
        {dir + "/missing.txt", "OrvixDatabaseOpen: " + dir + "/missing.txt: no such database."},
        {dir + "/missing.gdb", "OrvixDatabaseOpen: Could not find database file:\n" + dir + "/missing.gdb"},
        {notDatabase, "OrvixDatabaseOpen: could not open the database '" + notDatabase + "'."},
    };
    for (const auto& c : cases) {
        OrvixSetLastError(nullptr, "an earlier reason");
        EXPECT_EQ(OrvixDatabaseOpen(db, c.location.c_str()), 0) << c.location;
        EXPECT_EQ(LastError(), c.reason);
    }
    OrvixSetLastError(nullptr, "an earlier reason");
    EXPECT_EQ(OrvixDatabaseOpen(db, path.c_str()), 1);
    EXPECT_EQ(LastError(), "an earlier reason");
}

TEST_F(ApiDatabase, APasswordInALocationReachesNoLog) {
    const char* location = "http://alice:s3cret@127.0.0.1:9/quelm.xml";
    OrvixDatabaseOpen(db, location);
    OrvixDatabaseClose(db, location);
    const std::string session = catalog.core.Session().Folder("SESSION");
    EXPECT_NE(testenv::ReadFile(session + "/commands.xml").find("http://127.0.0.1:9/quelm.xml"), std::string::npos);
    for (const char* log : {"/commands.xml", "/messages.log"}) {
        const std::string text = testenv::ReadFile(session + log);
        EXPECT_EQ(text.find("s3cret"), std::string::npos) << log;
        EXPECT_EQ(text.find("alice"), std::string::npos) << log;
    }
    EXPECT_EQ(OrvixGetLastError(nullptr) ? std::string(OrvixGetLastError(nullptr)).find("s3cret") : std::string::npos,
              std::string::npos);
}

TEST_F(ApiDatabase, DeleteRemovesTheStoredObject) {
    EXPECT_EQ(OrvixDatabaseFileDelete(db, "profiles\\ridge", 0), 1);
    EXPECT_EQ(OrvixDatabaseFileInfo(db, "profiles\\ridge", 1), nullptr);
    EXPECT_EQ(OrvixDatabaseFileDelete(db, "profiles\\ridge", 0), 0);
}

TEST_F(ApiDatabase, OpenIsRefusedWhileAFileStaysOpen) {
    CFileObj* file = OrvixFilesOpen(db, "profiles\\hill", 0);
    ASSERT_NE(file, nullptr) << LastError();
    const std::string before = db->DatabaseLocation();
    EXPECT_EQ(OrvixDatabaseOpen(db, "/nonexistent/other.gdb"), 0);
    EXPECT_EQ(LastError(), "OrvixDatabaseOpen: files still remaining open.");
    EXPECT_NE(db->Db(), nullptr) << "the old database stays open";
    EXPECT_EQ(db->DatabaseLocation(), before);
    EXPECT_EQ(OrvixDatabaseClose(db, "x"), 0);
    EXPECT_NE(db->Db(), nullptr);
    OrvixFileClose(file);

    EXPECT_EQ(OrvixDatabaseClose(db, "x"), 1);
    EXPECT_EQ(db->Db(), nullptr);
    EXPECT_EQ(OrvixDatabaseGetReadOnly(db), 1) << "no database open";
    EXPECT_EQ(OrvixDatabaseFindOpen(db, "profiles\\", 3), nullptr);
    EXPECT_EQ(LastError(), "OrvixDatabaseFindOpen: database not open.");
    EXPECT_EQ(OrvixDatabaseFileInfo(db, "soils\\loam", 1), nullptr);
    EXPECT_EQ(LastError(), "OrvixDatabaseFileInfo: database not open.");
}

TEST_F(ApiDatabase, CatalogGivesKindsTagsAndDimensionCounts) {
    struct Case {
        const char* name;
        int kind;
        const char* tag;
        int dims;
    };
    const Case cases[] = {
        {"API_DB_ROWS", 13, "Int", 1}, {"API_DB_TABLE", 4, "Flt", 2}, {"API_DB_ONE", 4, "Flt", 0},
        {"API_DB_NOTE", 10, "Str", 0}, {"API_DB_FLAG", 2, "Bol", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OrvixCatalogGetAttrType(&catalog.core, c.name), c.kind) << c.name;
        EXPECT_STREQ(OrvixCatalogGetAttrTag(&catalog.core, c.name), c.tag) << c.name;
        EXPECT_EQ(OrvixCatalogGetAttrDimCount(&catalog.core, c.name), c.dims) << c.name;
    }
    EXPECT_EQ(OrvixCatalogGetAttrType(&catalog.core, "API_DB_MISSING"), 0);
    EXPECT_EQ(LastError(), "OrvixCatalogGetAttrType: Parameter not found.");
    EXPECT_STREQ(OrvixCatalogGetAttrTag(&catalog.core, "API_DB_MISSING"), "");
    EXPECT_EQ(OrvixCatalogGetAttrDimCount(&catalog.core, "API_DB_MISSING"), -1);

    int foreign = 0;
    auto* bad = reinterpret_cast<COrvixCore*>(&foreign);
    struct Refusal {
        COrvixCore* core;
        const char* name;
        std::string type, tag, dims;
    };
    const Refusal refusals[] = {
        {nullptr, "API_DB_ROWS", "NULL Orvix app pointer.", "NULL Orvix app pointer.", "NULL Orvix app pointer."},
        {&catalog.core, nullptr, "NULL attr name.", "empty attr name.", "empty attr name."},
        {&catalog.core, "", "Empty attr name.", "empty attr name.", "empty attr name."},
        {bad, "API_DB_ROWS", "Invalid Orvix app pointer.", "invalid Orvix pointer.", "invalid Orvix pointer."},
    };
    for (const Refusal& r : refusals) {
        EXPECT_EQ(OrvixCatalogGetAttrType(r.core, r.name), 0);
        EXPECT_EQ(LastError(), "OrvixCatalogGetAttrType: " + r.type);
        EXPECT_EQ(OrvixCatalogGetAttrTag(r.core, r.name), nullptr);
        EXPECT_EQ(LastError(), "OrvixCatalogGetAttrTag: " + r.tag);
        EXPECT_EQ(OrvixCatalogGetAttrDimCount(r.core, r.name), -1);
        EXPECT_EQ(LastError(), "OrvixCatalogGetAttrDimCount: " + r.dims);
    }
}

TEST_F(ApiDatabase, TemplateLoadRefusesAnEmptyName) {
    EXPECT_EQ(OrvixTemplateLoad(&catalog.core, ""), 0);
    EXPECT_EQ(LastError(), "OrvixTemplateLoad: empty path name.");
    EXPECT_EQ(OrvixTemplateLoad(nullptr, "a"), 0);
    EXPECT_EQ(LastError(), "OrvixTemplateLoad: NULL Orvix app pointer.");
    EXPECT_EQ(OrvixTemplateSave(nullptr, "a"), 0);
    EXPECT_EQ(LastError(), "OrvixTemplateSave: NULL Orvix app pointer.");
}

/// A host with a status bar whose progress control behaves as the interface's does.
struct ProgressHost {
    static inline int bar = 0;
    static inline bool exists = false;
    static inline int position = 0, lower = 0, upper = 0, step = 0;
    static inline std::vector<std::string> texts;
    static int Notify(int code, void* data) {
        if (code == NOTIFY_STATUSBAR_GET) {
            *static_cast<void**>(data) = &bar;
            return 1;
        }
        if (code == NOTIFY_STATUS_TEXT) {
            texts.emplace_back(static_cast<NotifyStatusText*>(data)->text);
            return 1;
        }
        if (code != NOTIFY_PROGRESS) return 0;
        auto* p = static_cast<NotifyProgress*>(data);
        if (p->statusbar != &bar) return 0;
        switch (p->op) {
        case PROGRESS_CREATE:
            exists = true;
            lower = position = p->lower, upper = p->upper, step = p->step;
            return 1;
        case PROGRESS_SET_RANGE:
            if (!exists) return -1;
            lower = p->lower, upper = p->upper;
            return 1;
        case PROGRESS_SET_STEP:
            if (!exists) return -1;
            step = p->step;
            return 1;
        case PROGRESS_STEP_IT: {
            if (!exists) return 0;
            const int before = position;
            position += step;
            return before;
        }
        case PROGRESS_DESTROY:
            if (!exists) return -1;
            exists = false;
            return 1;
        }
        return 0;
    }
};

TEST_F(ApiDatabase, ProgressNeedsTheHostsStatusbar) {
    EXPECT_EQ(OrvixGetStatusbar(&catalog.core), nullptr) << "no main window";
    EXPECT_EQ(OrvixProgressCreate(nullptr, 0, 10, 1), 0);
    EXPECT_EQ(LastError(), "OrvixProgressCreate: NULL statusbar pointer.");
    EXPECT_EQ(OrvixProgressDestroy(nullptr), 0);
    EXPECT_EQ(LastError(), "OrvixProgressDestroy: NULL statusbar pointer.");

    catalog.core.SetNotifyCallback(ProgressHost::Notify);
    void* bar = OrvixGetStatusbar(&catalog.core);
    ASSERT_EQ(bar, &ProgressHost::bar);
    EXPECT_EQ(OrvixProgressDestroy(bar), -1) << "no control yet";

    struct Refusal {
        int lower, upper, step;
        const char* reason;
    };
    const Refusal refusals[] = {
        {-1, 10, 1, "invalid (negative) lower index."},
        {0, -1, 1, "invalid (negative) upper index."},
        {5, 5, 0, "invalid step value (must be > 0)."},
        {5, 5, 1, "invalid upper index (less than lower index)."},
        {6, 5, 1, "invalid upper index (less than lower index)."},
    };
    for (const Refusal& r : refusals) {
        EXPECT_EQ(OrvixProgressCreate(bar, r.lower, r.upper, r.step), 0);
        EXPECT_EQ(LastError(), std::string("OrvixProgressCreate: ") + r.reason);
    }
    EXPECT_FALSE(ProgressHost::exists);

    EXPECT_EQ(OrvixProgressCreate(nullptr, 0, 10, 2), 1) << "NULL is the main window's status bar";
    EXPECT_EQ(OrvixProgressStepIt(bar), 0);
    EXPECT_EQ(OrvixProgressStepIt(bar), 2);
    EXPECT_EQ(OrvixProgressSetStep(bar, 0), 0);
    EXPECT_EQ(LastError(), "OrvixProgressSetStep: invalid step value (must be > 0).");
    EXPECT_EQ(OrvixProgressSetStep(bar, 3), 1);
    EXPECT_EQ(OrvixProgressSetRange(bar, 4, 2), 0);
    EXPECT_EQ(LastError(), "OrvixProgressSetRange: invalid upper index (less than lower index).");
    EXPECT_EQ(OrvixProgressSetRange(bar, 0, 20), 1);
    EXPECT_EQ(ProgressHost::upper, 20);
    EXPECT_EQ(OrvixProgressStepIt(bar), 4);

    int other = 0;
    EXPECT_EQ(OrvixProgressStepIt(&other), 0) << "not the host's status bar";
    EXPECT_EQ(LastError(), "OrvixProgressStepIt: NULL statusbar pointer.");
    EXPECT_EQ(OrvixProgressDestroy(bar), 1);
    EXPECT_EQ(OrvixProgressDestroy(bar), -1);
    EXPECT_EQ(OrvixProgressSetStep(bar, 1), -1) << "no control shown";
}

TEST_F(ApiDatabase, StatusMessagesWaitForTheMessageLock) {
    catalog.core.SetNotifyCallback(ProgressHost::Notify);
    ProgressHost::texts.clear();
    CEngineBase* engine = OrvixGetEngine(&catalog.core);
    EXPECT_EQ(OrvixStatusbarMessage(nullptr, "STATUS_ONE", 1), 1);
    EXPECT_EQ(OrvixEngineShowStatus(engine, 0), 1);
    EXPECT_EQ(OrvixEngineShowStatus(engine, 0), 0);
    EXPECT_EQ(OrvixStatusbarMessage(nullptr, "STATUS_TWO", 1), 0);
    EXPECT_EQ(OrvixEngineShowStatus(engine, 1), 0);
    EXPECT_EQ(OrvixStatusbarMessage(nullptr, "STATUS_THREE", 1), 0) << "still raised once";
    EXPECT_EQ(OrvixEngineShowStatus(engine, 1), 0);
    int other = 0;
    EXPECT_EQ(OrvixStatusbarMessage(&other, "STATUS_FOUR", 0), 1) << "the handle is not used";
    EXPECT_EQ(ProgressHost::texts, (std::vector<std::string>{"STATUS_ONE", "STATUS_FOUR"}));
}

}  // namespace

namespace {

TEST_F(ApiDatabase, ThinObjectAndAttributeEntries) {
    CFileObj* file = catalog.Open("profiles\\hill");
    ASSERT_NE(file, nullptr);
    CSubObj* object = FileGetObj(file);
    EXPECT_EQ(ObjGetFile(object), object);
    EXPECT_EQ(ObjFindAttr(object, "API_DB_TABLE"), nullptr) << "not made yet";
    CAttr* table = ObjGetAttr(object, "API_DB_TABLE");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(ObjFindAttr(object, "API_DB_TABLE"), table);
    EXPECT_STREQ(AttrGetName(table), "API_DB_TABLE");
    EXPECT_EQ(AttrGetObj(table), object);
    EXPECT_EQ(AttrGetSize(table), 6);
    EXPECT_EQ(AttrHasListing(table), 1);
    EXPECT_EQ(AttrSetIndex(table, 1, 1), 1);
    EXPECT_EQ(AttrGetIndex(table, 1), 1);
    EXPECT_EQ(AttrSetIndex(table, 0, 2), 0) << "no third dimension";
    EXPECT_EQ(EngineCalcAttr(nullptr), 1);
    EXPECT_EQ(EngineCalcAttr(table), 1);
    EXPECT_STREQ(ObjCatalogNameToTable("SLOPE"), ObjCatalogNameToTable("SLOPE"));
    EXPECT_STREQ(ObjCatalogTableToName(ObjCatalogNameToTable("SLOPE")), "SLOPE");
    EXPECT_STREQ(ObjCatalogNameToTable("NO_SUCH_TYPE"), "");

    CAttr* rows = ObjGetAttr(object, "API_DB_ROWS");
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(AttrDoInsert(rows, 1, 0), 1);
    EXPECT_EQ(AttrGetSize(table), 8) << "a row inserted through the root";
    EXPECT_EQ(AttrDoRemove(rows, 0, 0), 1);
    EXPECT_EQ(AttrGetSize(table), 6);
    EXPECT_STREQ(AttrTextToValue(table, "", 0), "NaN");
    EXPECT_STREQ(AttrValueToText(table, "NaN", 0), "");
    EXPECT_EQ(AttrRunInterlock(nullptr), 1);

    // Dead and foreign handles give the failure values.
    int foreign = 0;
    auto* bad = reinterpret_cast<CAttr*>(&foreign);
    EXPECT_EQ(AttrGetName(bad), nullptr);
    EXPECT_EQ(AttrGetSize(bad), 0);
    EXPECT_EQ(AttrSetIndex(bad, 0, 0), 0);
    EXPECT_EQ(ObjGetAttr(reinterpret_cast<CSubObj*>(&foreign), "API_DB_TABLE"), nullptr);
    EXPECT_EQ(ObjGetFile(nullptr), nullptr);
    EXPECT_EQ(AttrDoInsert(bad, 0, 0), -1);
    EXPECT_EQ(AttrTextToValue(bad, "1", 0), nullptr);
}

}  // namespace

namespace {

TEST_F(ApiDatabase, FloatArrayTakesVariantZeroAsTheAttributesOwn) {
    CSubObj* object = FileGetObj(catalog.Open("profiles\\flat"));
    CAttr* table = ObjGetAttr(object, "API_DB_TABLE");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(AttrSetStr(table, "7", 2, 0, ""), 1);
    double values[8] = {};
    struct Case {
        int capacity, variant, result, count;
    };
    const Case cases[] = {{8, 0, 1, 6}, {8, 70, 1, 6}, {8, -1, 1, 6}, {8, 72, 0, 8}, {5, 0, 0, 6}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        int count = c.capacity;
        EXPECT_EQ(AttrGetFloatArray(table, values, &count, c.variant, ""), c.result) << c.variant << " " << c.capacity;
        EXPECT_EQ(count, c.count) << c.variant << " " << c.capacity;
        if (c.result) {
            EXPECT_DOUBLE_EQ(values[2], 7.0);
        }
    }
}

}  // namespace
