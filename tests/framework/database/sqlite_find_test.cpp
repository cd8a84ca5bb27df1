// The SQLite store's find: every kind of search over a small tree of folders and objects,
// the types listing, the walk over the results, the caller's own SELECT under its read
// check, and the results-table check.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/database/sqlite_find.h"
#include "tests/framework/database/object_access_fixture.h"

namespace accesstest {
namespace {

/// profiles (readable) holds top, USA\a, USA\Iowa\Polk and Story and the empty folder Empty;
/// soils (readable) holds loam; climates is no type of the catalog and so not readable.
class SqliteFindTest : public ObjectAccessTest {
protected:
    // The database is opened for writing because the rows are inserted through the same connection
    // that the finds use later.
    void SetUp() override {
        const std::string path = host.users + "/../find.gdb";
        ASSERT_TRUE(SqliteCreateDatabaseFile(path, {"profiles", "soils", "climates"}));
        database = std::make_unique<SqliteDatabase>(path, DB_OPEN_READ | DB_OPEN_WRITE);
        ASSERT_TRUE(database->db->open);
        // Story is inserted before Polk on purpose: a find that sorts gives Polk first, while an
        // own SELECT ordered by rowid gives Story first. The folder Empty exists only through its
        // DIR marker row, which must show up as a folder and not as an object.
        database->Sql(
            "INSERT INTO profiles (path, name, data, date, owner, password, prot) VALUES "
            "('profiles', 'top', 'T', '01/02/2024 10:00:00 AM', 'ann', 'E2_VOSK', 'RW--'),"
            "('profiles\\USA', 'a', 'A', '', '', '', ''),"
            "('profiles\\USA\\Iowa', 'Story', 'S', '', '', '', ''),"
            "('profiles\\USA\\Iowa', 'Polk', 'P', '', '', '', ''),"
            "('profiles\\Empty', 'DIR', '', '', '', '', '');"
            "INSERT INTO soils (path, name, data) VALUES ('soils', 'loam', 'L');"
            "INSERT INTO climates (path, name, data) VALUES ('climates', 'x', 'X');");
    }
    QuelmDataStore_SQLite& Store() { return database->Store(); }

    /// The results of a find as "D:text" and "F:text"; "none" when the find failed.
    std::vector<std::string> Results(const std::string& argument, int flags) {
        // A null find becomes "none", which keeps a refused search apart from a valid one without
        // rows, an empty vector.
        QuelmFindPtr find(Store().Find(argument, flags));
        if (!find) return {"none"};
        std::vector<std::string> rows;
        // Seek returns the index it reached and -1 past the end, so the comparison fails after the
        // last row and ends the loop.
        for (int i = 0; find->Seek(i) == i; ++i)
            rows.push_back(std::string(find->GetInfo(FIND_INFO_IS_FOLDER)) == "1" ? "D:" + std::string(find->GetInfo(0))
                                                                                    : "F:" + std::string(find->GetInfo(0)));
        return rows;
    }

    // Held by pointer so that a test can destroy the store while a find is still open.
    std::unique_ptr<SqliteDatabase> database;
};

TEST_F(SqliteFindTest, EachKindGivesItsRows) {
    using Rows = std::vector<std::string>;
    struct Case {
        const char* argument;
        int flags;
        Rows rows;
    };
    // The flags combine as bits, as the rows show: 1 gives objects, 2 folders, 4 goes below the
    // first level, 8 adds the argument itself, and 0x10 looks up the argument alone. So 0xE is 2 +
    // 4 + 8: folders at any depth, with "profiles" first. Depth without a kind, flag 4 alone, is
    // refused.
    const Case cases[] = {
        {"profiles", 1, {"F:profiles\\top"}},
        {"profiles\\", 1, {"F:profiles\\top"}},
        {"profiles", 5,
         {"F:profiles\\top", "F:profiles\\USA\\a", "F:profiles\\USA\\Iowa\\Polk", "F:profiles\\USA\\Iowa\\Story"}},
        // One row per distinct path, cut to the first level: USA twice; the argument skipped.
        {"profiles", 2, {"D:profiles\\Empty", "D:profiles\\USA", "D:profiles\\USA"}},
        {"profiles", 0xA, {"D:profiles", "D:profiles\\Empty", "D:profiles\\USA", "D:profiles\\USA"}},
        {"profiles", 6, {"D:profiles\\Empty", "D:profiles\\USA", "D:profiles\\USA\\Iowa"}},
        {"profiles", 0xE, {"D:profiles", "D:profiles\\Empty", "D:profiles\\USA", "D:profiles\\USA\\Iowa"}},
        {"profiles", 3, {"F:profiles\\top", "D:profiles\\Empty", "D:profiles\\USA"}},
        // Every folder on the way once, before its first content; objects with their own type.
        {"profiles", 7,
         {"F:profiles\\top", "D:profiles\\Empty", "D:profiles\\USA", "F:profiles\\USA\\a", "D:profiles\\USA\\Iowa",
          "F:profiles\\USA\\Iowa\\Polk", "F:profiles\\USA\\Iowa\\Story"}},
        {"profiles\\USA", 3, {"F:profiles\\USA\\a", "D:profiles\\USA\\Iowa"}},
        {"profiles\\USA\\Iowa", 0x13, {"D:profiles\\USA\\Iowa"}},
        {"PROFILES\\usa\\iowa\\STORY", 0x13, {"F:profiles\\USA\\Iowa\\Story"}},
        {"profiles\\USA\\a", 0x11, {"F:profiles\\USA\\a"}},
        {"profiles\\USA", 0x12, {"D:profiles\\USA"}},
        {"profiles\\nothing", 0x13, {}},
        // The readable types only, in case-insensitive order.
        {"", 0x400, {"D:profiles", "D:soils"}},
        {"profiles", 0x400, {}},
        {"", 1, {"F:profiles\\top", "F:soils\\loam"}},
        // A type the profile may not read gives no rows.
        {"climates", 1, {}},
        {"", 0, {}},
        {"profiles", 0, {"none"}},
        {"profiles", 4, {"none"}},
        {"nosuchtable", 1, {"none"}},
    };
    // EXPECT lets the remaining cases run after a mismatch, and the streamed argument and flags
    // tell which case it was.
    for (const Case& c : cases) EXPECT_EQ(Results(c.argument, c.flags), c.rows) << c.argument << " " << c.flags;
}

TEST_F(SqliteFindTest, TypeRowsHaveNoRecord) {
    // A types listing is built from the catalog and not from stored objects, so a row has a type
    // name but nothing to look owner or data up with.
    QuelmFindPtr find(Store().Find("", FIND_TYPES));
    ASSERT_TRUE(find);
    EXPECT_STREQ(find->GetInfo(FIND_INFO_TYPE), "profiles");
    EXPECT_EQ(find->GetInfo(FIND_INFO_OWNER), nullptr);  // rowid -1
    EXPECT_EQ(find->GetInfo(FIND_INFO_DATA), nullptr);
}

TEST_F(SqliteFindTest, SeekOutsideStaysOutside) {
    QuelmFindPtr find(Store().Find("profiles", 5));
    ASSERT_TRUE(find);
    EXPECT_EQ(find->Count(), 4);
    EXPECT_EQ(find->Seek(3), 3);
    EXPECT_EQ(find->SeekRelative(-1), 2);
    // Four rows have the positions 0 to 3, so seeking to the count itself is already outside.
    EXPECT_EQ(find->Seek(find->Count()), -1);
    EXPECT_EQ(find->GetInfo(0), nullptr);
    // Once outside there is no position to count from, so a relative step fails in both
    // directions. Only an absolute seek to a valid row, as with Seek(0) below, brings the find
    // back.
    EXPECT_EQ(find->SeekRelative(1), -1);
    EXPECT_EQ(find->SeekRelative(-1), -1);
    EXPECT_EQ(find->Seek(-1), -1);
    EXPECT_EQ(find->Seek(0), 0);
    EXPECT_STREQ(find->GetInfo(0), "profiles\\top");
}

TEST_F(SqliteFindTest, InfoCodesOfAnObjectAndAFolder) {
    QuelmFindPtr find(Store().Find("profiles", 7));
    ASSERT_TRUE(find);
    // With flags 7 the walk has seven rows, folders included, and Story is the last of them.
    ASSERT_EQ(find->Seek(6), 6);  // profiles\USA\Iowa\Story
    // Codes 0 to 7 cut the same path in different ways. For Story, code 2 is the folder without
    // the type, code 3 adds the name to that, code 5 joins type and name and leaves the folders
    // out, and code 6 is the folder with its type. Code 12 reads the data, and code 13 is the
    // folder flag as text.
    const std::pair<int, const char*> object[] = {
        {0, "profiles\\USA\\Iowa\\Story"}, {1, "Story"}, {2, "USA\\Iowa"}, {3, "USA\\Iowa\\Story"},
        {4, "profiles"}, {5, "profiles\\Story"}, {6, "profiles\\USA\\Iowa"}, {7, "profiles\\USA\\Iowa\\Story"},
        {12, "S"}, {13, "0"}};
    for (const auto& [code, text] : object) EXPECT_STREQ(find->GetInfo(code), text) << code;
    // A code just above the highest one answered gives null, not an empty string.
    EXPECT_EQ(find->GetInfo(14), nullptr);

    ASSERT_EQ(find->Seek(0), 0);  // profiles\top with its owner information
    // Codes 8 to 11 run owner, group, rights, date, which is not the column order of the table:
    // there the date comes before the owner. The group is read from the column named password.
    const std::pair<int, const char*> owned[] = {
        {8, "ann"}, {9, "E2_VOSK"}, {10, "RW--"}, {11, "01/02/2024 10:00:00 AM"}, {12, "T"}};
    for (const auto& [code, text] : owned) EXPECT_STREQ(find->GetInfo(code), text) << code;

    ASSERT_EQ(find->Seek(2), 2);  // the folder profiles\USA
    EXPECT_STREQ(find->GetInfo(FIND_INFO_IS_FOLDER), "1");
    EXPECT_EQ(find->GetInfo(FIND_INFO_DATA), nullptr);
}

TEST_F(SqliteFindTest, DuplicateKeepsRowsAndPositionAndLivesAlone) {
    // Raw pointers are used here because the test itself decides when each find is closed; an
    // owning pointer would close it a second time.
    QuelmFind* find = Store().Find("profiles", 5);
    ASSERT_NE(find, nullptr);
    ASSERT_EQ(find->Seek(2), 2);
    QuelmFind* copy = find->Dup();
    ASSERT_NE(copy, nullptr);
    // The original is closed first, so the copy must have rows of its own. It was made at position
    // 2, which is Polk, and one step forward reaches 3.
    find->Close();
    EXPECT_EQ(copy->Count(), 4);
    EXPECT_STREQ(copy->GetInfo(0), "profiles\\USA\\Iowa\\Polk");
    EXPECT_EQ(copy->SeekRelative(1), 3);
    copy->Close();
    // The results live in temporary tables of the connection. With both finds closed none may
    // remain, or they would pile up for as long as the store is open.
    EXPECT_TRUE(testenv::SqliteRows(Store().GetSqlHandle(),
                                    "SELECT name FROM sqlite_temp_master WHERE name LIKE 'QuelmFind%'")
                    .empty());
}

TEST_F(SqliteFindTest, OwnSelectReadsReadableTypeTablesOnly) {
    const int flags = FIND_CUSTOM_SQL | FIND_OBJECTS;
    // The statement gives a rowid and a text; the text becomes the result. The keyword may be in
    // lower case, and the statement's own order is kept. The condition on DIR is needed because an
    // own SELECT sees marker rows like any other row.
    EXPECT_EQ(Results("select rowid, path || '\\' || name from profiles where name <> 'DIR' order by rowid", flags),
              (std::vector<std::string>{"F:profiles\\top", "F:profiles\\USA\\a", "F:profiles\\USA\\Iowa\\Story",
                                        "F:profiles\\USA\\Iowa\\Polk"}));
    // One closing semicolon is accepted, as long as no second statement follows it.
    QuelmFindPtr find(Store().Find("SELECT rowid, name FROM soils;", flags));
    ASSERT_TRUE(find);
    EXPECT_STREQ(find->GetInfo(FIND_INFO_NAME), "loam");  // every code gives the text
    EXPECT_STREQ(find->GetInfo(FIND_INFO_DATA), "loam");

    // The refusals cover a second statement, a statement that is no SELECT, tables that are not
    // readable types (directly or inside a subquery), a result with one column instead of two, and
    // a text that does not start with SELECT, even if only a blank comes first.
    const char* refused[] = {
        "SELECT rowid, name FROM soils; DELETE FROM profiles",
        "DELETE FROM profiles",
        "SELECT rowid, name FROM climates",
        "SELECT rowid, name FROM sqlite_master",
        "SELECT rowid, name FROM objectMap",
        "SELECT rowid, strings FROM temp.QuelmFind_1_Results",
        "SELECT rowid FROM soils",
        "SELECT rowid, name FROM soils WHERE name IN (SELECT name FROM climates)",
        " SELECT rowid, name FROM soils",
    };
    for (const char* sql : refused) EXPECT_EQ(Results(sql, flags), (std::vector<std::string>{"none"})) << sql;
    // A permitted statement still works after the refusals, so they leave no lasting block on the
    // connection. The count of five below is the number of rows SetUp inserted, which shows that
    // neither DELETE ran.
    EXPECT_EQ(Results("SELECT rowid, name FROM soils", flags), (std::vector<std::string>{"F:loam"}));
    EXPECT_EQ(testenv::SqliteRows(Store().GetSqlHandle(), "SELECT COUNT(*) FROM profiles"),
              (std::vector<std::string>{"5"}));
}

TEST_F(SqliteFindTest, MissingResultsTableIsReportedOnClose) {
    std::string reported;
    // The callback has no captures and so can reach only a static variable. It is pointed at the
    // local string on each run, because that string is new each time.
    static std::string* sink;
    sink = &reported;
    MessageHost host;
    host.setLastError = [](const char* text) { *sink = text ? text : ""; };
    // The previous host is kept and put back before the local one goes out of scope; otherwise
    // later messages would go through a dangling pointer.
    MessageHost* previous = MessageAppHost();
    MessageSetAppHost(&host);
    QuelmFind* find = Store().Find("profiles", 1);
    ASSERT_NE(find, nullptr);
    // Dropping the table behind the open find leaves it without rows: the count falls to 0, and
    // the loss is reported when the find is closed, while the test's host is still installed.
    database->Sql("DROP TABLE QuelmFind_" + std::string("1") + "_Results;");
    EXPECT_EQ(find->Count(), 0);
    find->Close();
    MessageSetAppHost(previous);
    EXPECT_EQ(reported,
              "QuelmFind_SQLite::Close(): Results table not found. This may have been called from the wrong thread.");
}

TEST_F(SqliteFindTest, FindOutlivingItsStoreDoesNotTouchIt) {
    QuelmFind* find = Store().Find("profiles", 1);
    ASSERT_NE(find, nullptr);
    // This destroys the store while the find is open. The find stays a live object with a count of
    // 0 and must still be closed by its holder.
    database.reset();
    EXPECT_TRUE(QuelmFindIsLive(find));
    EXPECT_EQ(find->Count(), 0);
    find->Close();
    EXPECT_FALSE(QuelmFindIsLive(find));
}

}  // namespace
}  // namespace accesstest
