// The find's own SELECT against the sqlite3 client: the client, running the same statement on
// the same database file, gives the same rows as the find.
#include <gtest/gtest.h>

#include <string>

#include "framework/database/sqlite_find.h"
#include "tests/framework/database/object_access_fixture.h"
#include "tests/support/test_env.h"

namespace accesstest {
namespace {

using SqliteFindExternal = ObjectAccessTest;

TEST_F(SqliteFindExternal, OwnSelectGivesTheRowsOfTheSqlite3Client) {
    if (!testenv::HaveTool("sqlite3")) GTEST_SKIP() << "sqlite3 missing";
    const std::string path = NewFile("find_client");
    const std::string select =
        "select rowid, path || '\\' || name from profiles where name not in ('DIR', '__DIR') order by path, name";
    std::string found;
    {
        SqliteDatabase database(path, DB_OPEN_READ | DB_OPEN_WRITE);
        database.Sql(
            "INSERT INTO profiles (path, name, data) VALUES ('profiles\\Iowa', 'Story', 'S'), "
            "('profiles', 'DIR', ''), ('profiles\\Iowa', 'Clarion', 'C'), ('profiles', 'it''s', 'I');");
        QuelmFindPtr find(database.Store().Find(select, FIND_CUSTOM_SQL | FIND_OBJECTS));
        ASSERT_TRUE(find);
        for (int i = 0; find->Seek(i) == i; ++i) found += std::string(find->GetInfo(0)) + "\n";
    }
    // The client prints both columns, rowid first; the find keeps the second.
    testenv::CommandResult client = testenv::Run("sqlite3 '" + path + "' \"" + select + "\"");
    ASSERT_EQ(client.exitCode, 0) << client.output;
    std::string texts;
    for (size_t start = 0; start < client.output.size();) {
        const size_t end = client.output.find('\n', start);
        const std::string line = client.output.substr(start, end - start);
        texts += line.substr(line.find('|') + 1) + "\n";
        start = end == std::string::npos ? client.output.size() : end + 1;
    }
    EXPECT_EQ(found, texts);
    EXPECT_EQ(found, "profiles\\it's\nprofiles\\Iowa\\Clarion\nprofiles\\Iowa\\Story\n");
}

}  // namespace
}  // namespace accesstest
