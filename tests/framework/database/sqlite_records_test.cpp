// The SQLite store's records: the exact-then-case-blind lookup and the one row each write
// changes, folder deletion, saves of missing records, moves, inserts into new types, owner
// information and copies between databases. Fixture rows are written with SQL directly.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "framework/database/db_system.h"
#include "framework/database/sqlite_store.h"
#include "tests/framework/database/sqlite_fixture.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_env.h"

using testenv::MessageCapture;

namespace {

using Owner = testenv::SqliteOwner;
using testenv::SqliteRows;

// Adds a second type to the climates fixture, so that tests can try moves between types and keep
// their rows apart from the climates table.
struct SqliteRecordsTest : testenv::SqliteClimatesTest {
    // The base SetUp has to run first because AddType works on the store it prepares. If the
    // ASSERT fails, GoogleTest skips the test body.
    void SetUp() override {
        SqliteClimatesTest::SetUp();
        ASSERT_TRUE(store.AddType("soils"));
    }
    // Puts the column list straight into the SQL, so it is meant for fixed texts in this file.
    // Ordering by rowid keeps the insertion order, which lets a test say which row changed.
    std::vector<std::string> Climates(const char* columns = "path, name, data") {
        return SqliteRows(store.GetSqlHandle(),
                          std::string("SELECT ") + columns + " FROM climates ORDER BY rowid");
    }
};

}  // namespace

// Shows the two stages of the lookup. With IOWA alone, a request for Iowa falls back to ignoring
// case; once an exact Iowa exists it wins, although the other row was inserted first.
TEST_F(SqliteRecordsTest, ARecordIsFoundExactlyThenIgnoringCase) {
    Sql("INSERT INTO climates (path, name, data) VALUES ('climates\\USA', 'IOWA', 'upper');");
    std::string data;
    EXPECT_TRUE(store.ReadData("Iowa", "climates\\usa", data)) << "found ignoring case";
    EXPECT_EQ(data, "upper");
    Sql("INSERT INTO climates (path, name, data) VALUES ('climates\\USA', 'Iowa', 'mixed');");
    EXPECT_TRUE(store.ReadData("Iowa", "\\climates\\USA", data)) << "one leading backslash is skipped";
    EXPECT_EQ(data, "mixed");
    EXPECT_FALSE(store.ReadData("Ohio", "climates\\USA", data));
    // data still held "mixed" from the read before, so a failed read has to empty it.
    EXPECT_EQ(data, "");
    EXPECT_TRUE(store.Exists("climates\\USA", "iowa", 1));
    EXPECT_FALSE(store.Exists("climates\\USA", "Ohio", 1));
}

// Runs the same pair of calls for each kind of write. "iowa" fits both IOWA and Iowa only when
// case is ignored, so the store must refuse instead of picking one; "Iowa" fits exactly and must
// change that row alone.
TEST_F(SqliteRecordsTest, AWriteChangesOnlyTheRowFoundAndNoneWhenOnlyCaseTellsRowsApart) {
    // The lambdas below capture nothing, so they convert to the plain function pointer. columns
    // limits the comparison to what the write in question is meant to change.
    struct Case {
        const char* what;
        bool (*write)(QuelmDataStore&, const std::string& name);
        const char* columns;
        std::string changed;  // the Iowa row after writing "Iowa"
    };
    const Case cases[] = {
        {"save",
         [](QuelmDataStore& s, const std::string& n) { return s.SaveData(n, "climates\\USA", "new"); },
         "name, data", "Iowa|new"},
        {"rename",
         [](QuelmDataStore& s, const std::string& n) { return s.Rename(n, "climates\\USA", "Ames"); },
         "name, data", "Ames|mixed"},
        {"move",
         [](QuelmDataStore& s, const std::string& n) {
             // Changes folder and name in one call, which is why this case compares both columns.
             return s.Move(n, "climates\\USA", "Ames", "climates\\US");
         },
         "path, name", "climates\\US|Ames"},
        {"owner",
         [](QuelmDataStore& s, const std::string& n) { return s.ChangeOwner("climates\\USA", n, "ann"); },
         "name, owner", "Iowa|ann"},
        {"permission",
         [](QuelmDataStore& s, const std::string& n) {
             // SetPermission takes the group by address, so it needs a named string that lives
             // through the call. The group ends up in the password column and the permissions in
             // prot.
             const std::string group = "E2";
             return s.SetPermission("climates\\USA", n, &group, "rwrw");
         },
         "name, password, prot", "Iowa|E2|rwrw"},
    };
    for (const Case& c : cases) {
        // The table is filled anew for each case, because the previous write has changed the Iowa
        // row. IOWA goes in first, so before[0] is the row that must stay as it was.
        Sql("DELETE FROM climates; INSERT INTO climates (path, name, data, owner, password, prot) VALUES "
            "('climates\\USA', 'IOWA', 'upper', 'o', 'g', 'pppp'), ('climates\\USA', 'Iowa', 'mixed', 'o', "
            "'g', "
            "'pppp');");
        const std::vector<std::string> before = Climates(c.columns);
        EXPECT_FALSE(c.write(store, "iowa")) << c.what << ": neither row matches exactly";
        EXPECT_EQ(Climates(c.columns), before) << c.what;
        EXPECT_TRUE(c.write(store, "Iowa")) << c.what;
        EXPECT_EQ(Climates(c.columns), (std::vector<std::string>{before[0], c.changed})) << c.what;
    }
    EXPECT_TRUE(MessageCapture::asked.empty());
}

// An empty name makes Delete remove a folder with everything below it; otherwise it removes one
// record. Both follow the rule for spellings: an exact match first, then a single match ignoring
// case, and a refusal when there are several.
TEST_F(SqliteRecordsTest, DeletingARecordOrAFolder) {
    // The data letters identify the rows. c lies in a subfolder of USA, d and e in folders whose
    // names merely begin with USA, and f is an object called USA beside the folder.
    Sql("INSERT INTO climates (path, name, data) VALUES ('climates\\USA', 'IOWA', 'a'), ('climates\\USA', "
        "'Iowa', 'b'), ('climates\\USA\\Iowa', 'Ames', 'c'), ('climates\\USA', 'DIR', ''), "
        "('climates\\USAX', "
        "'Reno', 'd'), ('climates\\USA X', 'Elko', 'e'), ('climates', 'USA', 'f');");
    EXPECT_FALSE(store.Delete("iowa", "climates\\USA")) << "ambiguous";
    EXPECT_TRUE(store.Delete("Iowa", "climates\\USA"));
    // Only b is gone. c stays, because deleting the record Iowa doesn't touch the folder of the
    // same name.
    EXPECT_EQ(Climates("data"), (std::vector<std::string>{"a", "c", "", "d", "e", "f"}));
    // A missing record counts as success, unlike the ambiguous name above, because the wanted
    // state already holds.
    EXPECT_TRUE(store.Delete("Ohio", "climates\\USA")) << "nothing to delete";
    EXPECT_TRUE(store.Delete("", "climates\\USA"));
    // The folder took a, c and the placeholder's empty row with it. d, e and f stay: a shared
    // beginning is not enough, the path must be the folder itself or continue with a backslash.
    EXPECT_EQ(Climates("data"), (std::vector<std::string>{"d", "e", "f"}));

    // A folder spelt otherwise is deleted when it is the only one that differs in case.
    Sql("INSERT INTO climates (path, name, data) VALUES ('climates\\usa', 'a', 'g'), ('climates\\usa\\b', "
        "'c', "
        "'h');");
    EXPECT_TRUE(store.Delete("", "\\climates\\USA"));
    EXPECT_EQ(Climates("data"), (std::vector<std::string>{"d", "e", "f"}));
    Sql("INSERT INTO climates (path, name, data) VALUES ('climates\\usa', 'a', 'g'), ('climates\\Usa', 'c', "
        "'h');");
    // usa and Usa both differ from USA only in case, so neither is chosen and both rows remain.
    EXPECT_FALSE(store.Delete("", "climates\\USA")) << "two spellings";
    EXPECT_EQ(Climates("data"), (std::vector<std::string>{"d", "e", "f", "g", "h"}));
}

// SaveData updates an existing record and doesn't create one, so a missing record is reported as a
// failure. The second half repeats the writes on a store opened for reading, where they must fail
// without a message.
TEST_F(SqliteRecordsTest, SavingNeedsARecordAndAWritableStore) {
    EXPECT_FALSE(store.SaveData("gone", "soils", "<Obj/>")) << "saving a missing record loses the data";
    // The values in braces are owner, group, permissions and date. The old date is there so that
    // the stamp made by the save can be told apart from it.
    ASSERT_TRUE(
        store.InsertRecord("loam", "soils", "<Obj/>", {"ann", "E2", "rwrw", "01/02/2020 10:00:00 AM"}));
    EXPECT_TRUE(store.SaveData("loam", "soils", "<Obj v='2'/>"));
    std::string data;
    ASSERT_TRUE(store.ReadData("loam", "soils", data));
    EXPECT_EQ(data, "<Obj v='2'/>");
    std::string date;
    ASSERT_TRUE(store.GetDate("loam", "soils", date));
    EXPECT_NE(date, "01/02/2020 10:00:00 AM") << "a save stamps the date";

    Owner reader(DB_OPEN_READ);
    QuelmDataStore_SQLite readOnly(":memory:", reader.db);
    ASSERT_TRUE(readOnly.IsOpen());
    EXPECT_FALSE(readOnly.InsertRecord("loam", "soils", "<Obj/>", {}));
    EXPECT_FALSE(readOnly.SaveData("loam", "soils", "<Obj/>"));
    EXPECT_FALSE(readOnly.Delete("loam", "soils"));
    EXPECT_TRUE(MessageCapture::asked.empty());
}

// Each type has a table of its own, chosen by the first part of the path. A move rewrites path and
// name inside one table, so a target of another type has to be refused.
TEST_F(SqliteRecordsTest, AMoveStaysWithinItsType) {
    ASSERT_TRUE(store.InsertRecord("loam", "soils\\a", "<Obj/>", {}));
    EXPECT_FALSE(store.Move("loam", "soils\\a", "loam", "climates\\a")) << "the row would stay in soils";
    // A backslash separates folders, so x\y can't be the name of a record.
    EXPECT_FALSE(store.Move("loam", "soils\\a", "x\\y", "soils\\b"));
    EXPECT_TRUE(store.Move("loam", "soils\\a", "clay", "\\soils\\b"));
    EXPECT_EQ(SqliteRows(store.GetSqlHandle(), "SELECT path, name FROM soils"),
              std::vector<std::string>{"soils\\b|clay"});
}

// The first part of the path, plants, names a type that has no table yet. The insert creates the
// table and the type is known at once, while TypeCount keeps its value until the next opening.
TEST_F(SqliteRecordsTest, InsertingIntoATypeWithoutATableCreatesIt) {
    const int types = store.TypeCount();
    ASSERT_TRUE(store.InsertRecord("corn", "plants\\field", "<Obj/>", {}));
    EXPECT_TRUE(store.IsTypeKnown("plants"));
    EXPECT_TRUE(SqliteTableExists(store.GetSqlHandle(), "plants"));
    EXPECT_EQ(store.TypeCount(), types) << "the type-name table grows when the store opens again";
    std::string data;
    EXPECT_TRUE(store.ReadData("corn", "plants\\field", data));
}

// Uses names that would change the meaning of a statement if they were pasted into its text, or of
// a pattern if the lookup used LIKE. They must be stored, found and left alone like ordinary
// names.
TEST_F(SqliteRecordsTest, OutsideTextsAreValuesNotSql) {
    // A quote that would end a string, the two LIKE wildcards, and a text that would close the
    // statement and drop the table.
    const std::vector<std::string> names = {"o'brien", "a%", "b_c", "x'); DROP TABLE soils; --"};
    // The same text goes into owner, group, permissions and date as well, so those fields are
    // covered along with path, name and data.
    for (const std::string& name : names)
        ASSERT_TRUE(store.InsertRecord(name, "soils\\it's", "<" + name + ">", {name, name, name, name}))
            << name;
    for (const std::string& name : names) {
        std::string data;
        EXPECT_TRUE(store.ReadData(name, "soils\\it's", data)) << name;
        EXPECT_EQ(data, "<" + name + ">");
    }
    std::string data;
    // As a LIKE pattern a_ would match the stored a%, so only a plain comparison gives the
    // expected miss.
    EXPECT_FALSE(store.ReadData("a_", "soils\\it's", data)) << "no wildcard matches a%";
    // Taken literally, % names no record, so the call succeeds and deletes nothing. As a wildcard
    // it would have emptied the folder instead of leaving 4 rows.
    EXPECT_TRUE(store.Delete("%", "soils\\it's"));
    EXPECT_EQ(SqliteRows(store.GetSqlHandle(), "SELECT count(*) FROM soils"), std::vector<std::string>{"4"});
}

// Checks how stored values are tidied on reading. The words (NULL) and (null) count as empty, and
// permissions shorter than four characters are dropped, so 'rw' becomes empty while 'rwr-' is
// kept.
TEST_F(SqliteRecordsTest, OwnerInformation) {
    Sql("INSERT INTO soils (path, name, data, date, owner, password, prot) VALUES ('soils', 'a', 'x', "
        "'01/02/2020 10:00:00 AM', '(NULL)', '(null)', 'rw'), ('soils', 'b', 'x', '', 'ann', 'E2_VOSK', "
        "'rwr-');");
    struct Case {
        const char* name;
        DbUserInfo expected;
    };
    for (const Case& c :
         {Case{"a", {"", "", "", "01/02/2020 10:00:00 AM"}}, Case{"b", {"ann", "E2_VOSK", "rwr-", ""}}}) {
        DbUserInfo info;
        ASSERT_TRUE(store.GetOwnerInfo(c.name, "soils", info)) << c.name;
        EXPECT_EQ(info.owner, c.expected.owner) << c.name;
        EXPECT_EQ(info.group, c.expected.group) << c.name;
        EXPECT_EQ(info.perms, c.expected.perms) << c.name;
        EXPECT_EQ(info.date, c.expected.date) << c.name;
    }
    // Filled with leftovers beforehand, so the test can see that a failed lookup clears the owner
    // and doesn't leave an earlier record's value standing.
    DbUserInfo info{"x", "y", "z", ""};
    EXPECT_FALSE(store.GetOwnerInfo("gone", "soils", info));
    EXPECT_EQ(info.owner, "");
    EXPECT_NE(info.date, "") << "the date output starts as the current time";
}

// Copies from the fixture's store into a separate file and reads the rows there. Values the source
// lacks must arrive as empty texts, and a missing source record must be reported.
TEST_F(SqliteRecordsTest, ACopyToAnotherDatabaseKeepsOwnerGroupPermissionsAndDate) {
    const std::string path = testenv::MakeDir("sqlite-copy") + "/target.gdb";
    ASSERT_TRUE(SqliteCreateDatabaseFile(path, {"soils"}));
    QuelmDataStore_SQLite target(path, writer.db);
    ASSERT_TRUE(target.IsOpen());
    ASSERT_TRUE(
        store.InsertRecord("loam", "soils\\a", "<Obj/>", {"ann", "E2", "rwrw", "01/02/2020 10:00:00 AM"}));
    // The owner is the word (null), and group, permissions and date are not set at all, so this
    // row covers both ways a value can be missing.
    Sql("INSERT INTO soils (path, name, data, owner) VALUES ('soils\\a', 'clay', '<Obj/>', '(null)');");
    // The lookup ignores case, but the row in the target reads loam: the name comes from the
    // record found, not from the argument.
    EXPECT_TRUE(store.CopyRecordTo("LOAM", "soils\\a", target)) << "the record keeps its own name";
    EXPECT_TRUE(store.CopyRecordTo("clay", "soils\\a", target));
    EXPECT_FALSE(store.CopyRecordTo("gone", "soils\\a", target));
    EXPECT_EQ(
        SqliteRows(target.GetSqlHandle(), "SELECT path, name, data, owner, password, prot, date FROM soils"),
        (std::vector<std::string>{"soils\\a|loam|<Obj/>|ann|E2|rwrw|01/02/2020 10:00:00 AM",
                                  "soils\\a|clay|<Obj/>||||"}));
}

// Renaming a folder swaps the front part of each path in it and below it. The umlauts matter
// because that part must be measured and cut in the same unit, or the rest of the path would
// shift.
TEST_F(SqliteRecordsTest, RenamingAFolderRenamesTheFoldersBelowItByteForByte) {
    // \xC3\xBC is one character in UTF-8 but two bytes, so soils\Müller has 12 characters and 13
    // bytes. Counting one and cutting by the other would spoil the \Öl that follows.
    Sql("INSERT INTO soils (path, name, data) VALUES ('soils\\a', 'x', '1'), ('soils\\a\\c', 'y', '2'), "
        "('soils\\ab', 'z', '3'), ('soils\\M\xC3\xBCller', 'DIR', ''), ('soils\\M\xC3\xBCller\\\xC3\x96l', "
        "'w', "
        "'4');");
    EXPECT_TRUE(store.RenameFolder("\\soils\\a", "soils\\b"));
    EXPECT_TRUE(store.RenameFolder("soils\\M\xC3\xBCller", "soils\\N\xC3\xA4he"));
    // soils\ab keeps its path: it begins with soils\a but isn't below it. The subfolders of both
    // renamed folders follow their parents.
    EXPECT_EQ(SqliteRows(store.GetSqlHandle(), "SELECT path, data FROM soils ORDER BY rowid"),
              (std::vector<std::string>{"soils\\b|1", "soils\\b\\c|2", "soils\\ab|3", "soils\\N\xC3\xA4he|",
                                        "soils\\N\xC3\xA4he\\\xC3\x96l|4"}));
    EXPECT_FALSE(store.RenameFolder("soils\\b", "climates\\b")) << "the rows would stay in soils";
    EXPECT_TRUE(MessageCapture::asked.empty());
    // The new path is 506 characters long. It consists mostly of quotes, so text handling that
    // doubles them would make it longer still.
    EXPECT_FALSE(store.RenameFolder("soils\\b", "soils\\" + std::string(500, '\'')));
    EXPECT_EQ(MessageCapture::Keys(),
              std::vector<std::string>{
                  "The new folder name is too long for the database field. Try using a shorter name."});
    // b and b\c are both still in place, so the refusal came before any row was changed.
    EXPECT_EQ(SqliteRows(store.GetSqlHandle(), "SELECT count(*) FROM soils WHERE path LIKE 'soils\\b%'"),
              std::vector<std::string>{"2"});
}
