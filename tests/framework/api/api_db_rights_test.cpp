// The rights behind the Db* entries that change a database: DbSysDeleteNode applies the
// profile's right to change the type, the folder's delete permission and the record's access
// as every other delete does, and DbSysSetInfo changes the lock, the group or the filter only
// for a privileged profile that may control the database's group.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/database/db_system.h"
#include "tests/framework/database/object_access_fixture.h"

namespace {

using accesstest::ObjectAccessTest;
using accesstest::ProfileText;

std::string Text(const char* text) { return text ? text : ""; }

COrvixCore* const kAnyCore = reinterpret_cast<COrvixCore*>(0x1);
constexpr unsigned R = PERM_READ, W = PERM_WRITE, C = PERM_CREATE, D = PERM_DELETE;

class DbRightsTest : public ObjectAccessTest {
protected:
    DbRightsTest() : path(NewFile("rights")) {
        Write("farm.acc", ProfileText("FARM", "PROFILE=2\r\nSOIL=2\r\n"));
        accesstest::SqliteDatabase seed(path, DB_OPEN_READ | DB_OPEN_WRITE);
        seed.Sql(
            "INSERT INTO soils (path, name, data, date, owner, password) VALUES "
            "('soils\\farm', 'clay', 'C', '', '', '');"
            "INSERT INTO profiles (path, name, data, date, owner, password) VALUES "
            "('profiles\\farm', 'hill', 'H', '', '', ''), ('profiles\\keep', 'slope', 'S', '', '', '');");
        db = DbSysOpenDatabase(kAnyCore, path.c_str(), DB_OPEN_READ | DB_OPEN_WRITE);
        EXPECT_NE(db, nullptr);
    }
    ~DbRightsTest() override {
        if (db) db->Delete();
    }
    std::vector<std::string> Rows() {
        accesstest::SqliteDatabase reader(path, DB_OPEN_READ);
        return reader.Rows("SELECT path || '\\' || name FROM soils UNION ALL SELECT path || '\\' || name FROM profiles");
    }
    std::string path;
    CDbSystem* db = nullptr;
};

}  // namespace

TEST_F(DbRightsTest, DeleteNodeAppliesTheTypeRightAndTheFolderPermission) {
    Allow("soils\\farm", "E2_VOSK", R | W | C | D);
    Allow("profiles\\farm", "E2_VOSK", R | W | C | D);
    Allow("profiles\\keep", "E2_VOSK", R | W | C);
    // E2_VOSK may only read soils; it may not delete where the folder withholds D.
    EXPECT_EQ(DbSysDeleteNode(db, "", "soils\\farm\\clay"), 0);
    EXPECT_EQ(DbSysDeleteNode(db, "", "profiles\\keep\\slope"), 0);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"soils\\farm\\clay", "profiles\\farm\\hill", "profiles\\keep\\slope"}));
    EXPECT_EQ(DbSysDeleteNode(db, "", "profiles\\farm\\hill"), 1);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"soils\\farm\\clay", "profiles\\keep\\slope"}));
}

TEST_F(DbRightsTest, OnlyAnAdministratorChangesTheLockTheGroupOrTheFilter) {
    ASSERT_EQ(accesses.SetActive("FARM"), 1);
    for (const char* key : {"locked", "group", "filter", "LOCKED"})
        EXPECT_EQ(DbSysSetInfo(db, key, "1"), 0) << key;
    EXPECT_EQ(DbSysSetInfo(db, "info", "Fields of 2024"), 1) << "a description is anyone's who may write";
    EXPECT_EQ(Text(DbSysGetInfo(db, "locked")), "0");

    ASSERT_EQ(accesses.SetActive("E2_VOSK"), 1);
    EXPECT_EQ(DbSysSetInfo(db, "group", "E2_VOSK"), 1);
    EXPECT_EQ(DbSysSetInfo(db, "locked", "1"), 1);
    // Locked under E2_VOSK: a profile that cannot own the group changes nothing at all.
    ASSERT_EQ(accesses.SetActive("FARM"), 1);
    EXPECT_EQ(DbSysSetInfo(db, "locked", "0"), 0);
    EXPECT_EQ(DbSysSetInfo(db, "info", "changed"), 0);
    EXPECT_EQ(Text(DbSysGetInfo(db, "locked")), "1");
    ASSERT_EQ(accesses.SetActive("E2_VOSK"), 1);
    EXPECT_EQ(DbSysSetInfo(db, "locked", "0"), 1);
}
