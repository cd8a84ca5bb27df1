// Names below an existing object: a Save-As or a create there is refused before anything is
// written, so the object stays an object when the database opens again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/database/sqlite_node.h"
#include "tests/framework/database/object_access_fixture.h"

namespace {

using accesstest::ObjectAccessTest;
using accesstest::SqliteDatabase;

// Just the two rights the fixture gives on farm. Create has to be among them, otherwise the calls
// in the test could fail for lack of permission instead of because of the name.
constexpr unsigned R = PERM_READ, C = PERM_CREATE;

// Keeps only the file's path, not an open database, so the test can open the same file twice and
// compare what the second opening builds from it.
class NodeNamesTest : public ObjectAccessTest {
protected:
    NodeNamesTest() : path(NewFile("names")) {
        // A local object, so the database is closed again when the constructor ends and the test
        // starts from the file alone.
        SqliteDatabase database(path, DB_OPEN_READ | DB_OPEN_WRITE);
        database.Sql(
            "INSERT INTO profiles (path, name, data, date, owner, password) VALUES "
            "('profiles\\farm', 'hill', 'H', '', '', ''),"
            "('profiles\\farm', 'p', 'P', '', '', '');");
        Allow("profiles\\farm", "E2_VOSK", R | C);
    }
    std::string path;
};

}  // namespace

TEST_F(NodeNamesTest, NothingIsWrittenBelowAnObject) {
    // Directly below p, two levels below p, and below hill with a last part that matches the
    // existing object p.
    const char* below[] = {"profiles\\farm\\p\\q", "profiles\\farm\\p\\deeper\\q", "profiles\\farm\\hill\\p"};
    {
        // The inner block ends this opening before the file is read again, so the second tree
        // can't inherit nodes from the first.
        SqliteDatabase database(path, DB_OPEN_READ | DB_OPEN_WRITE);
        QuelmDataStore_SQLite& store = database.Store();
        store.GetNodeCreate("profiles\\farm", 0, 0);
        QuelmNode* hill = store.GetNode("profiles\\farm\\hill");
        ASSERT_NE(hill, nullptr);
        const std::vector<std::string> before = database.Rows("SELECT path, name, data FROM profiles ORDER BY rowid");
        // Tries each name in four ways: a copy, a new object, a new folder and the store's own
        // CreateObject. A check missing from one of them would show up under that name.
        for (const char* name : below) {
            EXPECT_EQ(hill->SaveAs(name, nullptr, nullptr, nullptr), nullptr) << name;
            EXPECT_EQ(hill->Create(name, NODE_OBJECT, "N", 1, nullptr, nullptr, nullptr, nullptr), nullptr) << name;
            EXPECT_EQ(hill->Create(name, 0, nullptr, 0, nullptr, nullptr, nullptr, nullptr), nullptr) << name;
            EXPECT_FALSE(store.CreateObject(name, "N", false, nullptr, nullptr, nullptr, nullptr)) << name;
        }
        EXPECT_EQ(database.Rows("SELECT path, name, data FROM profiles ORDER BY rowid"), before);
        // Beside the object the same calls work.
        EXPECT_NE(hill->SaveAs("profiles\\farm\\copy", nullptr, nullptr, nullptr), nullptr);
    }
    SqliteDatabase again(path, DB_OPEN_READ | DB_OPEN_WRITE);
    // Opening makes folders out of the paths found in the rows. A row left at profiles\farm\p
    // would therefore have turned p into a folder here.
    QuelmNode* p = again.Store().GetNode("profiles\\farm\\p");
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->IsObject()) << "the object opens as an object, not as a folder";
}
