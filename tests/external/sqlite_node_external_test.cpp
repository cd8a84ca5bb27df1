// The SQLite node's changes seen by the sqlite3 client: after a paste over an existing object,
// a rename of an object and of a folder, and the deletion of an object and of a folder, the
// client reads exactly the rows the node operations left.
#include <gtest/gtest.h>

#include <string>

#include "framework/database/sqlite_node.h"
#include "platform/message_box/message_box.h"
#include "tests/framework/database/object_access_fixture.h"
#include "tests/support/test_env.h"

namespace {

using accesstest::ObjectAccessTest;
using accesstest::SqliteDatabase;

class SqliteNodeExternal : public ObjectAccessTest {
protected:
    std::string Client(const std::string& path) {
        const testenv::CommandResult rows =
            testenv::Run("sqlite3 '" + path + "' \"SELECT path || '|' || name || '|' || data FROM profiles ORDER BY path, name\"");
        EXPECT_EQ(rows.exitCode, 0) << rows.output;
        return rows.output;
    }
};

TEST_F(SqliteNodeExternal, TheClientReadsTheRowsAfterPasteRenameAndDelete) {
    if (!testenv::HaveTool("sqlite3")) GTEST_SKIP() << "sqlite3 missing";
    const std::string path = NewFile("external_nodes");
    const testenv::CommandResult filled = testenv::Run(
        "sqlite3 '" + path +
        "' \"INSERT INTO profiles (path, name, data, date, owner, password, prot) VALUES "
        "('profiles\\a', 'x', 'A', '', '', '', ''), ('profiles\\b', 'x', 'B', '', '', '', ''), "
        "('profiles\\b', 'y', 'Y', '', '', '', ''), ('profiles\\c\\d', 'z', 'Z', '', '', '', '')\"");
    ASSERT_EQ(filled.exitCode, 0) << filled.output;
    SqliteDatabase database(path, DB_OPEN_READ | DB_OPEN_WRITE);
    QuelmDataStore_SQLite& store = database.Store();
    ASSERT_TRUE(database.db->open);

    messages.answers = {IDYES};
    ASSERT_TRUE(store.GetNode("profiles\\a\\x")->Paste("x", "profiles\\b"));
    EXPECT_EQ(Client(path), "profiles\\b|x|A\nprofiles\\b|y|Y\nprofiles\\c\\d|z|Z\n");

    ASSERT_TRUE(store.GetNode("profiles\\b\\y")->Rename("why"));
    ASSERT_TRUE(store.GetNode("profiles\\c")->Rename("e"));
    EXPECT_EQ(Client(path), "profiles\\b|why|Y\nprofiles\\b|x|A\nprofiles\\e\\d|z|Z\n");

    ASSERT_TRUE(store.GetNode("profiles\\b\\x")->Delete(3));
    ASSERT_TRUE(store.GetNode("profiles\\e")->Delete(3));
    EXPECT_EQ(Client(path), "profiles\\b|why|Y\n");
}

}  // namespace
