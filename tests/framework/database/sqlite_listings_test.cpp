// The SQLite store's listings, walk, counts, find by name, compacting and import list: the
// folder markers left out, folders told apart from their look-alikes, the autofix switch, and
// import list texts kept as written. Fixture rows are written with SQL directly.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "framework/database/db_system.h"
#include "framework/database/sqlite_store.h"
#include "tests/framework/database/sqlite_fixture.h"
#include "tests/support/message_capture.h"

using testenv::MessageCapture;

namespace {

using testenv::SqliteRows;

struct SqliteListingsTest : testenv::SqliteClimatesTest {
    void SetUp() override {
        SqliteClimatesTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so without this check
        // the insert would run on a store that did not open.
        if (HasFatalFailure()) return;
        // climates\USA holds a marker, Iowa and Ohio (in reverse order) and the sub-folder
        // Iowa\Story; climates\USAX only looks like it.
        Sql("INSERT INTO climates (path, name, data, date, owner, password, prot) VALUES "
            "('climates\\USA', 'DIR', '', '', '', '', ''),"
            "('climates\\USA', '__DIR', '', '', '', '', ''),"
            "('climates\\USA', 'Ohio', 'o', 'd2', '(null)', 'E2', 'RW'),"
            "('climates\\USA', 'Iowa', 'i', 'd1', 'ann', 'E2_VOSK', 'RWCD'),"
            "('climates\\USA\\Iowa', 'Story', 's', 'd3', 'bob', '', 'RWCD'),"
            "('climates\\USAX', 'Maine', 'm', 'd4', 'cy', '', '');");
    }
    // The autofix switch outlives a store, so it is reset here in case a test turned it on.
    void TearDown() override { DbSysReset(); }
};

}  // namespace

TEST_F(SqliteListingsTest, AFolderListsItsObjectsByNameWithoutMarkers) {
    ASSERT_TRUE(store.BeginListing());
    ASSERT_TRUE(store.ListFolder("climates", "\\climates\\usa", nullptr))
        << "one leading backslash, any case";
    // The count includes the two markers, DIR and __DIR, which NextListed then skips: four rows
    // counted, two names given.
    EXPECT_EQ(store.ListCount(), 4);
    DbUserInfo info;
    std::vector<std::string> names;
    std::vector<std::string> details;
    // The name is copied at once, as the next call may replace what the pointer refers to.
    while (const char* name = store.NextListed(&info)) {
        names.emplace_back(name);
        details.push_back(info.owner + "|" + info.group + "|" + info.perms + "|" + info.date);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Iowa", "Ohio"}));
    // The stored rights "RW" come back empty, while the four-letter "RWCD" is kept. The owner text
    // "(null)" is passed on as it is.
    EXPECT_EQ(details, (std::vector<std::string>{"ann|E2_VOSK|RWCD|d1", "(null)|E2||d2"}));
    EXPECT_EQ(store.NextListed(nullptr), nullptr) << "the end freed the listing";
    EXPECT_TRUE(store.EndListing());

    // The third argument is an SQL condition added to the folder's own; null means no further
    // condition.
    EXPECT_TRUE(store.ListFolder("climates", "climates\\USA", "name <> 'Ohio'"));
    EXPECT_STREQ(store.NextListed(nullptr), "Iowa");
    EXPECT_EQ(store.NextListed(nullptr), nullptr);
    // A folder without rows and a broken condition both give false, so the return value alone does
    // not tell them apart.
    EXPECT_FALSE(store.ListFolder("climates", "climates\\none", nullptr));
    EXPECT_FALSE(store.ListFolder("climates", "climates\\USA", "no such column = 1")) << "an SQL error";
}

TEST_F(SqliteListingsTest, TypeAndSubtreeListings) {
    ASSERT_TRUE(store.BeginListing());
    ASSERT_TRUE(store.ListTable("climates"));
    std::vector<std::string> rows;
    DbUserInfo info;
    while (const char* row = store.NextTableRow(&info)) rows.push_back(std::string(row) + "|" + info.perms);
    // The rows are ordered by name alone, whatever their folder, in byte order, which puts "__DIR"
    // after the capital letters. Unlike a folder listing, this one keeps the markers.
    EXPECT_EQ(rows, (std::vector<std::string>{"climates\\USA\\DIR|", "climates\\USA\\Iowa|RWCD",
                                              "climates\\USAX\\Maine|", "climates\\USA\\Ohio|",
                                              "climates\\USA\\Iowa\\Story|RWCD", "climates\\USA\\__DIR|"}));
    EXPECT_FALSE(store.ListTable("soils"));
    EXPECT_EQ(MessageCapture::asked.size(), 1u) << "a missing table is reported";

    ASSERT_TRUE(store.BeginSubtree());
    ASSERT_TRUE(store.ListSubtree("climates", "climates\\USA"));
    // The five rows are the folder's four and Iowa\Story. USAX shares the first letters but lies
    // outside, because a sub-folder must follow a backslash.
    EXPECT_EQ(store.ListCount(), 5);
    std::vector<std::string> subtree;
    DbRecordRow row;
    while (store.NextSubtreeRow(row)) subtree.push_back(row.folder + "\\" + row.name + "|" + row.user.date);
    // Here the folder is compared before the name, so Story comes last although its name sorts
    // before "__DIR".
    EXPECT_EQ(subtree, (std::vector<std::string>{"climates\\USA\\DIR|", "climates\\USA\\Iowa|d1",
                                                 "climates\\USA\\Ohio|d2", "climates\\USA\\__DIR|",
                                                 "climates\\USA\\Iowa\\Story|d3"}));
    EXPECT_TRUE(store.EndSubtree());
    // A folder listing is now the current one, and the subtree reader must refuse it instead of
    // returning rows of the wrong shape.
    ASSERT_TRUE(store.ListFolder("climates", "climates\\USA", nullptr));
    EXPECT_FALSE(store.NextSubtreeRow(row)) << "not a subtree listing";
}

TEST_F(SqliteListingsTest, AWalkGivesEveryRecordWithItsData) {
    DbRecordRow row;
    std::vector<std::string> walked;
    // BeginData already fills the first row, so the body runs before NextData is called.
    for (bool more = store.BeginData("climates", row); more; more = store.NextData(row))
        walked.push_back(row.folder + "\\" + row.name + "=" + row.data);
    store.EndData();
    EXPECT_EQ(walked.size(), 6u);
    // The walk follows the insert order, and Iowa was the fourth row written. Markers are walked
    // too, hence six rows.
    EXPECT_EQ(walked[3], "climates\\USA\\Iowa=i");
    EXPECT_FALSE(store.BeginData("soils", row));
    EXPECT_FALSE(store.NextData(row));
}

TEST_F(SqliteListingsTest, CountsLeaveMarkersOut) {
    // The count of a whole table includes the two markers, and a missing table counts as 0.
    EXPECT_EQ(store.CountTable("climates"), 6);
    EXPECT_EQ(store.CountTable("soils"), 0);
    // Ohio and Iowa give 2; with sub-folders Story makes it 3. From the top Maine is added as
    // well, giving 4, which is the six rows less the two markers.
    EXPECT_EQ(store.CountInFolder("climates\\USA", "climates", false), 2);
    EXPECT_EQ(store.CountInFolder("climates\\usa", "climates", true), 3);
    EXPECT_EQ(store.CountInFolder("climates", "climates", true), 4);
}

TEST_F(SqliteListingsTest, FindPathsAnswersOnlyWhileAutofixIsOn) {
    std::string found;
    EXPECT_FALSE(store.FindPaths("climates\\elsewhere\\Story", found));
    DbSetAutofix(true);
    // Only the last part of the path is searched for, so the wrong folder does not matter, and the
    // answer is the full path of the single record with that name.
    EXPECT_TRUE(store.FindPaths("\\climates\\elsewhere\\Story", found));
    EXPECT_EQ(found, "climates\\USA\\Iowa\\Story");
    Sql("INSERT INTO climates (path, name, data) VALUES ('climates\\USAX', 'Story', 'x');");
    // With Story in two folders the search cannot choose, so it gives no answer.
    EXPECT_FALSE(store.FindPaths("climates\\Story", found)) << "two records of the name";
    EXPECT_FALSE(store.FindPaths("climates\\story", found)) << "the name is matched exactly";
    DbSysReset();
    EXPECT_FALSE(DbAutofix());
}

TEST_F(SqliteListingsTest, CompactKeepsTheRecords) {
    // An empty name deletes the folder itself with its sub-folders and markers: five of the six
    // rows go, and USAX stays.
    ASSERT_TRUE(store.Delete("", "climates\\USA"));
    EXPECT_TRUE(store.Compact());
    EXPECT_EQ(SqliteRows(store.GetSqlHandle(), "SELECT path || '\\' || name FROM climates"),
              std::vector<std::string>{"climates\\USAX\\Maine"});
}

TEST_F(SqliteListingsTest, TheImportListKeepsTextsAsWritten) {
    // The values are digits with leading or trailing zeros, which a column of numeric type would
    // turn into 12, 7 and 1.5.
    Sql("INSERT INTO climates (path, name, data, date, owner, password, prot) VALUES "
        "('climates\\codes', '0012', 'x', 'today', '0012', '007', '1.50');");
    sqlite3* target = nullptr;
    // The target starts empty, so the ImportList table has to be created by the call that adds the
    // first record.
    ASSERT_EQ(sqlite3_open(":memory:", &target), SQLITE_OK);
    EXPECT_TRUE(ImportListAddRecord(target, store, "climates\\codes\\0012"));
    EXPECT_FALSE(ImportListAddRecord(target, store, "climates\\codes\\missing"));
    // A single row shows that the record not found above added nothing.
    EXPECT_EQ(SqliteRows(target,
                         "SELECT DstTable, SrcPath, SrcName, SrcOwner, SrcGroup, SrcPerms, SrcDate, "
                         "typeof(SrcName), Import, Imported, Links FROM ImportList"),
              std::vector<std::string>{"climates|climates\\codes|0012|0012|007|1.50|today|text|1|0|1"});

    EXPECT_TRUE(ImportListAdd(target, store, "climates", "climates\\USA"));
    // Adding the folder brings its whole subtree, markers included: five rows on top of the one
    // already there.
    EXPECT_EQ(SqliteRows(target, "SELECT count(*) FROM ImportList"), std::vector<std::string>{"6"});
    EXPECT_FALSE(ImportListAdd(target, store, "climates", "climates\\none"));
    sqlite3_close(target);
}
