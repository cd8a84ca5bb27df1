// The SQLite store's opening with its checks and repairs, its schema, type tables and DbInfo
// properties, the busy handler's waits, and the SQL functions of its connections; fixture
// databases are written with SQLite directly.
#include "framework/database/sqlite_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "framework/database/db_system.h"
#include "platform/message_box/message_box.h"
#include "tests/framework/database/sqlite_fixture.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_env.h"

using testenv::MessageCapture;
using testenv::SqliteRows;
using Owner = testenv::SqliteOwner;

namespace {

/// Runs statements on a database file, creating it when missing.
void Sql(const std::string& path, const std::string& sql) {
    // SQLite hands back a handle even when the open fails. The ASSERT can end this helper early
    // because it returns void; a caller's test still runs on afterwards with the failure recorded.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // On failure sqlite3_exec allocates this text and the caller owns it, so it goes back through
    // sqlite3_free, which accepts the null left after success.
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "") << sql;
    sqlite3_free(error);
    sqlite3_close(db);
}

// Reads through a connection of its own, so a test sees what was committed to the file and not
// what the store's connection merely holds. The open is checked with EXPECT because ASSERT needs a
// function returning void.
std::vector<std::string> FileRows(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    std::vector<std::string> rows = SqliteRows(db, sql);
    sqlite3_close(db);
    return rows;
}

// GoogleTest builds a fresh fixture for each test, so the captured messages, the writing owner and
// the folder start anew. The static counter outlives the fixtures and gives each one its own
// folder: sqlite-1, sqlite-2 and so on.
struct SqliteStoreTest : ::testing::Test {
    MessageCapture messages;
    Owner writer{DB_OPEN_READ | DB_OPEN_WRITE};
    std::string dir = testenv::MakeDir("sqlite-" + std::to_string(++counter));
    static inline int counter = 0;

    /// A database made by the store's own schema with the types.
    std::string Made(const std::string& name, const std::vector<std::string>& types) {
        // Makes the objectMap and the type tables but no DbInfo, which is why a test can still
        // create that table itself before a store opens the file.
        const std::string path = dir + "/" + name;
        EXPECT_TRUE(SqliteCreateDatabaseFile(path, types));
        return path;
    }
};

}  // namespace

// Each case makes a file, opens a store on it and compares the result with the messages shown. A
// case may open and still warn, as the one with empty data does.
TEST_F(SqliteStoreTest, OpeningChecksAndRepairs) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas can capture nothing and get the fixture as
        // their argument.
        std::string (*make)(SqliteStoreTest&);
        bool readOnly;
        bool opens;
        std::vector<std::string> messages;  // the patterns shown, in order
    };
    const Case cases[] = {
        {"missing file",
         [](SqliteStoreTest& t) { return t.dir + "/none.gdb"; },
         false,
         false,
         {"Could not find database file:\n%s"}},
        {"folder",
         [](SqliteStoreTest& t) { return testenv::MakeDir("sqlite-folder.gdb"); },
         false,
         false,
         {"Database name is a directory and not a database file."}},
        {"no objectMap",
         [](SqliteStoreTest& t) {
             // A sound SQLite 3 file, so the refusal comes from the absent objectMap and not from
             // the file format.
             Sql(t.dir + "/plain.gdb", "CREATE TABLE other (x);");
             return t.dir + "/plain.gdb";
         },
         false,
         false,
         {"This database is not a valid database.\nThe required 'objectMap' table is missing or malformed."}},
        {"not a database",
         [](SqliteStoreTest& t) { return testenv::WriteFile("sqlite-text.gdb", "just text\n"); },
         false,
         false,
         {"This database is not a valid database.\nThe required 'objectMap' table is missing or malformed."}},
        {"SQLite 2 file",
         [](SqliteStoreTest&) {
             // The header has to be recognised before the objectMap check, or the user would get
             // the general message instead of the advice to convert. The sized constructor keeps
             // the 100 zero bytes, which a plain literal would cut off at the first one.
             return testenv::WriteFile("sqlite-old.gdb", "** This file contains an SQLite 2.1 database **" +
                                                             std::string(100, '\0'));
         },
         false,
         false,
         {"The database '%s' is an SQLite 2 file, which this program cannot read.\n"
          "Convert it to SQLite 3 first, with:\nsqlite OLD .dump | sqlite3 NEW"}},
        {"missing type table",
         [](SqliteStoreTest& t) {
             // Made numbers its types from 0, so soils holds 0 and the added row takes 1. That row
             // names a table which does not exist.
             std::string path = t.Made("gone.gdb", {"soils"});
             Sql(path, "INSERT INTO objectMap VALUES (1, 'climates', 'climates', '');");
             return path;
         },
         false,
         true,
         {}},
        {"empty data",
         [](SqliteStoreTest& t) {
             // An empty string and NULL both count as empty data while '<Obj/>' does not, so the
             // warning must report 2 of the 3 records.
             std::string path = t.Made("empty.gdb", {"soils"});
             Sql(path,
                 "INSERT INTO soils (path, name, data) VALUES ('soils', 'a', ''), ('soils', 'b', NULL), "
                 "('soils', 'c', '<Obj/>');");
             return path;
         },
         false,
         true,
         {"Error validating table '%s':\n%s records had empty 'data' field.\n"
          "This database has apparently been corrupted during saving or importing."}},
    };
    for (const Case& c : cases) {
        // The captured messages are static and would pile up over the cases, so each case starts
        // from an empty list.
        MessageCapture::asked.clear();
        const std::string path = c.make(*this);
        // Looked up before the store opens: SQLite by default creates a file that is missing, and
        // the check after the opening proves that the store prevents this.
        struct stat before {};
        const bool existed = stat(path.c_str(), &before) == 0;
        // Declared before the store that gets its db, so the owner is still there when the store
        // is released.
        Owner owner(c.readOnly ? DB_OPEN_READ : DB_OPEN_READ | DB_OPEN_WRITE);
        auto* store = new QuelmDataStore_SQLite(path, owner.db);
        EXPECT_EQ(store->IsOpen(), c.opens) << c.name;
        EXPECT_EQ(MessageCapture::Keys(), c.messages) << c.name;
        if (!existed) EXPECT_NE(stat(path.c_str(), &before), 0) << c.name << ": no file is made";
        store->Release();
    }
    // The message names the file as given; the empty-data warning names the table and the count.
    MessageCapture::asked.clear();
    // This temporary lives just to the end of the statement, but its messages stay captured. The
    // file was already opened in the loop, so a second warning also shows that opening leaves the
    // empty records in place.
    QuelmDataStore_SQLite(dir + "/empty.gdb", writer.db);
    ASSERT_EQ(MessageCapture::asked.size(), 1u);
    EXPECT_EQ(MessageCapture::asked[0].arg1, "soils");
    EXPECT_EQ(MessageCapture::asked[0].arg2, "2");
    EXPECT_EQ(MessageCapture::asked[0].type, MB_ICONEXCLAMATION);
    // A type whose table is missing is left out and no table is made for it.
    QuelmDataStore_SQLite gone(dir + "/gone.gdb", writer.db);
    // FindType gives a position counted from 0, or -1 for an unknown type. The position 0 is
    // therefore a hit and must not be tested as false.
    EXPECT_EQ(gone.FindType("soils"), 0);
    EXPECT_EQ(gone.FindType("climates"), -1);
    EXPECT_FALSE(SqliteTableExists(gone.GetSqlHandle(), "climates"));
}

TEST_F(SqliteStoreTest, ANewDatabaseHasTheSchemaItsIndexesAndTheDefaultProperties) {
    const std::string path = Made("new.gdb", {"soils", "climates"});
    // SqliteRows joins the columns with a bar and writes a NULL as the word NULL. The bare bar at
    // the end thus means that DTD is an empty string.
    EXPECT_EQ(FileRows(path, "SELECT ID1, name, tab, DTD FROM objectMap"),
              (std::vector<std::string>{"0|soils|soils|", "1|climates|climates|"}));
    QuelmDataStore_SQLite store(path, writer.db);
    ASSERT_TRUE(store.IsOpen());
    EXPECT_FALSE(store.IsReadOnly());
    EXPECT_STREQ(store.GetTypeName(), "sqlite2");
    EXPECT_EQ(store.GetLocation(), path);
    // The full list is compared, so an index that SQLite adds by itself for a unique column would
    // fail here too.
    EXPECT_EQ(SqliteRows(store.GetSqlHandle(),
                         "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'soils' "
                         "ORDER BY name"),
              (std::vector<std::string>{"soils:idx:name", "soils:idx:path"}));
    // These rows come from opening the store, since the file was made without a DbInfo table.
    EXPECT_EQ(SqliteRows(store.GetSqlHandle(), "SELECT property, value FROM DbInfo ORDER BY property"),
              (std::vector<std::string>{"date|", "date-format|mm/dd/yyyy", "dbinfo-unique|1", "filter|",
                                        "group|", "info|", "locked|0", "owner|"}));
    EXPECT_TRUE(store.HasDbInfo());
    EXPECT_FALSE(store.IsLocked());
    EXPECT_TRUE(MessageCapture::asked.empty());
}

TEST_F(SqliteStoreTest, DuplicatePropertiesKeepTheRowInsertedLast) {
    const std::string path = Made("dup.gdb", {});
    // The table is created without a unique constraint so that it can hold owner twice. Of the
    // rows inserted as first, note and last, opening must drop the first and keep the other two.
    Sql(path,
        "CREATE TABLE DbInfo (property TEXT, value TEXT); INSERT INTO DbInfo VALUES ('owner', 'first'); "
        "INSERT INTO DbInfo VALUES ('info', 'note'); INSERT INTO DbInfo VALUES ('owner', 'last');");
    QuelmDataStore_SQLite store(path, writer.db);
    ASSERT_TRUE(store.IsOpen());
    EXPECT_EQ(SqliteRows(store.GetSqlHandle(), "SELECT value FROM DbInfo WHERE property = 'owner'"),
              std::vector<std::string>{"last"});
    EXPECT_EQ(store.GetInfo("info"), "note");
}

TEST_F(SqliteStoreTest, AReadOnlyStoreConvertsDatesButInsertsNoDefaults) {
    const std::string path = Made("dates.gdb", {"soils"});
    Sql(path,
        "INSERT INTO soils (path, name, data, date) VALUES ('soils', 'a', 'x', '2024-01-03 11:27:32'), "
        "('soils', 'b', 'x', '(null)'), ('soils', 'c', 'x', 'no date'), ('soils', 'd', 'x', NULL);");
    // Opened for reading alone, yet the conversion below still reaches the file; read-only here
    // limits the store's user and not the repairs made on opening.
    Owner reader(DB_OPEN_READ);
    QuelmDataStore_SQLite store(path, reader.db);
    ASSERT_TRUE(store.IsOpen());
    EXPECT_TRUE(store.IsReadOnly());
    // Text that is no date, including the literal '(null)', becomes an empty string, while a real
    // NULL stays NULL.
    EXPECT_EQ(FileRows(path, "SELECT name, date FROM soils ORDER BY name"),
              (std::vector<std::string>{"a|01/03/2024 11:27:32 AM", "b|", "c|", "d|NULL"}));
    // A writable store would add eight properties at this point; this one records the date format
    // and nothing else.
    EXPECT_EQ(FileRows(path, "SELECT property, value FROM DbInfo"),
              std::vector<std::string>{"date-format|mm/dd/yyyy"});
    EXPECT_FALSE(store.AddType("climates")) << "a read-only store makes no table";
}

TEST_F(SqliteStoreTest, NamesLostToASlashAreRepaired) {
    const std::string path = Made("slash.gdb", {"soils"});
    // Each doubled backslash is one in the SQL text. In the first row the part after the last
    // backslash, 'b/', moves into the empty name and gets the suffix, leaving the path 'soils\a'.
    // The third row has a name and must stay as it is.
    Sql(path,
        "INSERT INTO soils (path, name, data) VALUES ('soils\\a\\b/', '', 'x'), ('soils\\c/', '', 'y'), "
        "('soils\\a', 'kept', 'z');");
    QuelmDataStore_SQLite store(path, writer.db);
    ASSERT_TRUE(store.IsOpen());
    // Sorted by data because the repair changes path and name but not data, so x, y and z keep the
    // rows in the order inserted.
    EXPECT_EQ(
        SqliteRows(store.GetSqlHandle(), "SELECT path, name FROM soils ORDER BY data"),
        (std::vector<std::string>{"soils\\a|b/(missing chars)", "soils|c/(missing chars)", "soils\\a|kept"}));
    // Both repairs share one message, which lists the old paths with a line break after each.
    ASSERT_EQ(MessageCapture::asked.size(), 1u);
    EXPECT_EQ(MessageCapture::asked[0].arg1, "soils\\a\\b/\nsoils\\c/\n");
}

TEST_F(SqliteStoreTest, SchemaAndTypes) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    // The second soils collides with the table just made from the first, so the schema as a whole
    // reports failure and the message names that type.
    EXPECT_FALSE(SqliteCreateSchema(db, {"soils", "climates", "soils"}));
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{"Could not create table '%s'.\n%s"});
    EXPECT_EQ(MessageCapture::asked[0].arg1, "soils");
    sqlite3_close(db);

    // Each ':memory:' connection is a database of its own, so nothing from the schema above is
    // seen here. The name also has to pass the check for a missing file.
    QuelmDataStore_SQLite store(":memory:", writer.db);
    ASSERT_TRUE(store.IsOpen());
    EXPECT_FALSE(store.IsTypeKnown("soils"));
    // The apostrophe would end an SQL string early, so this type works only if the name is quoted
    // properly both as a table and as a value.
    EXPECT_TRUE(store.AddType("it's"));
    EXPECT_TRUE(store.AddType("it's"));  // known: nothing more
    EXPECT_TRUE(store.IsTypeKnown("it's"));
    // Types are found regardless of case, though the stored name keeps its spelling.
    EXPECT_EQ(store.FindType("IT'S"), 0);
    EXPECT_EQ(SqliteRows(store.GetSqlHandle(), "SELECT ID1, name, tab FROM objectMap"),
              std::vector<std::string>{"0|it's|it's"});
    EXPECT_TRUE(SqliteTableExists(store.GetSqlHandle(), "it's"));
}

// SetInfo returns the value it replaced. An empty string means that the property was there but
// empty, and nullopt that there was no such row.
TEST_F(SqliteStoreTest, PropertiesAndTheirCaches) {
    QuelmDataStore_SQLite store(":memory:", writer.db);
    ASSERT_TRUE(store.IsOpen());
    EXPECT_EQ(store.GetInfo("info"), "");
    EXPECT_EQ(store.GetInfo("absent"), std::nullopt);
    EXPECT_EQ(store.SetInfo("info", "a note"), "");
    EXPECT_EQ(store.SetInfo("info", "another"), "a note");
    EXPECT_EQ(store.GetInfo("info"), "another");
    EXPECT_EQ(store.SetInfo("it's", "o'k"), std::nullopt);  // there was none
    EXPECT_EQ(store.GetInfo("it's"), "o'k");

    // Any nonzero text counts as locked, and the cache holds the flag rather than the text: 7 goes
    // in and 1 is read back.
    EXPECT_EQ(store.SetInfo("locked", "7"), "0");
    EXPECT_TRUE(store.IsLocked());
    EXPECT_EQ(store.GetInfo("locked"), "1");  // the cached value
    // Changes the row behind the store's back, so the answers that follow show whether they come
    // from the cache or the table.
    EXPECT_TRUE(store.ExecSql("UPDATE DbInfo SET value = '0' WHERE property = 'locked';"));
    EXPECT_TRUE(store.IsLocked());                    // still cached
    EXPECT_EQ(store.GetInfo(nullptr), std::nullopt);  // forgets the caches
    EXPECT_FALSE(store.IsLocked());
    store.SetInfo("group", "E2");
    EXPECT_EQ(store.GetInfo("group"), "E2");
}

// A record fits a filter when its group lies under the filter, when its group begins the filter,
// or when it has no group, be that empty or NULL.
TEST_F(SqliteStoreTest, AFilterMustFitTheGroupsOfTheRecords) {
    QuelmDataStore_SQLite store(":memory:", writer.db);
    ASSERT_TRUE(store.AddType("soils"));
    ASSERT_TRUE(
        store.ExecSql("INSERT INTO soils (path, name, data, password) VALUES ('soils', 'a', 'x', 'E2_VOSK'), "
                      "('soils', 'b', 'x', ''), ('soils', 'c', 'x', NULL);"));
    EXPECT_EQ(store.SetInfo("filter", "E2"), "");
    EXPECT_TRUE(MessageCapture::asked.empty()) << "E2_VOSK lies under E2";
    EXPECT_EQ(store.SetInfo("filter", "E2_VOSK_X"), "E2");  // E2_VOSK begins it
    EXPECT_TRUE(MessageCapture::asked.empty());

    ASSERT_TRUE(
        store.ExecSql("INSERT INTO soils (path, name, data, password) VALUES ('soils', 'd', 'x', 'WEPS');"));
    // The WEPS record would not fit E2, so the silence proves that widening a stored filter skips
    // the test of the records.
    EXPECT_EQ(store.SetInfo("filter", "E2"), "E2_VOSK_X")
        << "the stored filter begins with it: no records tested";
    EXPECT_EQ(store.SetInfo("filter", ""), "E2");  // an empty filter always fits
    EXPECT_TRUE(MessageCapture::asked.empty());
    // With the stored filter now empty there is nothing to widen from, so the same E2 is tested
    // against the records and WEPS raises the question.
    MessageCapture::answers = {IDNO};
    EXPECT_EQ(store.SetInfo("filter", "E2"), std::nullopt);
    ASSERT_EQ(MessageCapture::asked.size(), 1u) << "WEPS neither lies under E2 nor begins it";
    EXPECT_EQ(MessageCapture::asked[0].type, MB_YESNO | MB_ICONEXCLAMATION);
    EXPECT_EQ(store.GetInfo("filter"), "") << "No leaves the filter";

    MessageCapture::asked.clear();
    MessageCapture::answers = {IDYES};
    // Here nullopt means that the change was refused, not that the property was absent, so the
    // filter is read again to confirm it is unchanged.
    EXPECT_EQ(store.SetInfo("filter", "E2"), std::nullopt);
    ASSERT_EQ(MessageCapture::asked.size(), 3u) << "taking control is refused with its messages";
    EXPECT_EQ(MessageCapture::asked[1].text, "This database is read-only.\nYou won't be able to apply a filter to it.")
        << "the owner here has no store";
    EXPECT_EQ(store.GetInfo("filter"), "");
}

TEST_F(SqliteStoreTest, SynchronousWritesAndTheCache) {
    QuelmDataStore_SQLite store(":memory:", writer.db);
    ASSERT_TRUE(store.SetSynchronous(false));
    // SQLite reports the setting as a number: 0 is OFF, 1 NORMAL and 2 FULL.
    EXPECT_EQ(SqliteRows(store.GetSqlHandle(), "PRAGMA synchronous"), std::vector<std::string>{"1"})
        << "NORMAL, never OFF";
    // A positive cache_size counts pages; a negative one would mean kibibytes.
    EXPECT_EQ(SqliteRows(store.GetSqlHandle(), "PRAGMA cache_size"), std::vector<std::string>{"5000"});
    ASSERT_TRUE(store.SetSynchronous(true));
    EXPECT_EQ(SqliteRows(store.GetSqlHandle(), "PRAGMA synchronous"), std::vector<std::string>{"2"});
}

// The wait doubles from 10 ms and is capped at 1000, so try 8 waits 1000 and not 1280. Tries 1 to
// 7 add up to 1270 and tries 8 to 10 to 3000; try 11 gets the 730 left of 5000, and after that the
// user is asked.
TEST(SqliteBusy, WaitsOfEachTry) {
    struct Case {
        int n;
        int delay;  // -1: ask
    } cases[] = {{1, 10}, {2, 20}, {3, 40}, {7, 640}, {8, 1000}, {10, 1000}, {11, 730}, {12, -1}, {20, -1}};
    for (const Case& c : cases) EXPECT_EQ(SqliteBusyDelay(kSqliteBusyBudget, c.n), c.delay) << c.n;
    int total = 0;
    // Tries count from 1, and the negative result that means asking ends the loop. The sum must
    // meet the budget exactly, which also covers the tries absent from the table.
    for (int n = 1; SqliteBusyDelay(kSqliteBusyBudget, n) >= 0; ++n)
        total += SqliteBusyDelay(kSqliteBusyBudget, n);
    EXPECT_EQ(total, kSqliteBusyBudget);
}

TEST(SqliteFunctions, DatesAndReplace) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    // SQLite keeps such functions per connection, so they must be registered on this handle before
    // any query uses them.
    ASSERT_TRUE(SqliteRegisterUserFunctions(db));
    struct Case {
        const char* sql;
        const char* result;
    } cases[] = {
        {"SELECT FnFixDateTime('2024-01-03 11:27:32')", "01/03/2024 11:27:32 AM"},
        {"SELECT FnFixDateTime('12/31/99 11:59:00 PM')", "12/31/1999 11:59:00 PM"},
        {"SELECT FnFixDateTime('nonsense')", ""},
        {"SELECT FnFixDateTime('')", ""},
        {"SELECT FnFixDateTime(NULL)", "NULL"},
        {"SELECT FnReplace('a-b-c', '-', '+')", "a+b+c"},
        {"SELECT FnReplace('abc', '', 'x')", ""},
        {"SELECT FnReplace('', 'a', 'x')", ""},
        {"SELECT FnReplace('abc', NULL, 'x')", "NULL"},
        {"SELECT length(FnGetDateTime()) = 19 AND FnGetDateTime() LIKE '____-__-__ __:__:__'", "1"},
    };
    // SqliteRows turns each result into text, so the expected NULL stands for an SQL NULL and
    // differs from the empty string given for unusable dates and an empty search text. In the LIKE
    // pattern each underscore matches exactly one character.
    for (const Case& c : cases) EXPECT_EQ(SqliteRows(db, c.sql), std::vector<std::string>{c.result}) << c.sql;
    sqlite3_close(db);
}
