// The access tests over an SQLite database with E2_VOSK active: the rights granted on records
// and folders from the profile's type rights, a record's group and own permissions and the
// folder permissions; the read-only states; removing, moving and creating; and the import of
// one record between two databases, whose rights are the active profile's.
#include "framework/database/object_access.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/database/permissions.h"
#include "platform/message_box/message_box.h"
#include "tests/framework/database/object_access_fixture.h"

namespace {

using accesstest::ObjectAccessTest;
using accesstest::SqliteDatabase;

// Short names for the permission bits, so that the tables below read like the stored texts: R | C
// corresponds to "R-C-".
constexpr int R = PERM_READ, W = PERM_WRITE, C = PERM_CREATE, D = PERM_DELETE;

class AccessTableTest : public ObjectAccessTest {
protected:
    // The base class is constructed first, so the profiles, the active E2_VOSK and the default
    // folder permissions are in place before the database file is made. NewFile also needs the
    // base's folder for its path.
    AccessTableTest() : database(NewFile("access"), DB_OPEN_READ | DB_OPEN_WRITE) {
        EXPECT_TRUE(database.db->open);
        // The rows go in by SQL, past the rights tests under examination. The password column
        // holds a record's group and prot its own permissions; both are left empty where only the
        // folder should decide.
        database.Sql(
            "INSERT INTO profiles (path, name, data, password, prot) VALUES "
            "('profiles\\farm', 'hill', '<Obj/>', '', ''),"
            "('profiles\\farm', 'own', '<Obj/>', 'E2_VOSK', 'RW--'),"
            "('profiles\\farm', 'readable', '<Obj/>', '', 'R---'),"
            "('profiles\\open', 'theirs', '<Obj/>', 'E2', ''),"
            "('profiles\\open', 'mine', '<Obj/>', 'E2_VOSK_A', ''),"
            "('profiles\\clean', 'mine', '<Obj/>', 'E2_VOSK', '');"
            "INSERT INTO soils (path, name, data) VALUES ('soils', 'loam', '<Obj/>');");
        // The SQL above adds only records, so the folders' nodes are requested here, before the
        // tests ask about the folders themselves.
        database.Store().GetNodeCreate("profiles\\farm", 0, 0);
        database.Store().GetNodeCreate("profiles\\open", 0, 0);
        database.Store().GetNodeCreate("profiles\\clean", 0, 0);
        // Only farm gets a record of its own, with W and D left out. The other folders are judged
        // by the default permissions.
        Allow("profiles\\farm", "E2_VOSK", R | C);
    }
    SqliteDatabase database;
};

// The result is the part of the wanted rights that is granted, not a yes or no: R | W | C on a
// folder holding R | C gives R | C. The flags 0x38 are 0x30 with 0x08, which stops the descent
// into a folder's records; 0x3C adds 0x04 as well.
TEST_F(AccessTableTest, RightsFromTypesGroupsOwnPermissionsAndFolders) {
    struct Case {
        const char* path;
        int flags;
        int wanted;
        int granted;
        const char* why;
    };
    const Case cases[] = {
        {"profiles\\farm\\hill", 0x38, W, 0, "the folder holds no W for E2_VOSK"},
        {"\\profiles\\farm\\hill", 0x38, R | W | C, R | C, "masked with the folder's rights"},
        {"profiles\\farm\\own", 0x38, W, W, "its own RW-- allows W without the folder"},
        {"profiles\\farm\\readable", 0x38, W, 0, "its own R--- lets W fall back to the folder"},
        {"profiles\\farm\\readable", 0x38, R, R, ""},
        {"profiles\\open\\theirs", 0x38, W | C, 0, "a group not owned keeps R and D only"},
        {"profiles\\open\\theirs", 0x38, R | W | D, R | D, "a group not owned keeps R and D only"},
        {"profiles\\open\\mine", 0x38, W, W, "a group below the active one is owned"},
        {"soils\\loam", 0x38, R | W | D, R | D, "the type is read-only for E2_VOSK"},
        {"soils\\loam", 0x3C, W, W, "0x04 skips the type rights"},
        {"profiles\\open", 0x38, W, W, "without descent the folder alone"},
        {"profiles\\open", 0x30, W, 0, "one object in it may not be written"},
        {"profiles\\open", 0x30, R | D, R | D, ""},
        {"profiles\\clean", 0x30, W, W, "every object in it may be written"},
        {"profiles\\farm\\hill", 0x00, R, 0, "no counting group"},
        {"profiles\\farm\\hill", 0x38, 0, 0, "nothing wanted"},
        {"", 0x38, R, 0, "no path"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DbGetObjectAccess(database.db, c.path, c.flags, c.wanted), c.granted)
            << c.path << " flags " << c.flags << ": " << c.why;
    EXPECT_EQ(DbGetObjectAccess(nullptr, "profiles\\farm\\hill", 0x38, R), 0);
    // Farm holds R and C but no W, so C alone is enough here, whereas asking for W on a record in
    // the same folder gives 0.
    EXPECT_TRUE(DbCanWrite(database.db, "profiles\\farm")) << "the folder holds C";
    EXPECT_TRUE(messages.asked.empty()) << "the tests show nothing";
}

TEST_F(AccessTableTest, AnUndefinedFolderGrantsEverything) {
    // The new table is entered in objectMap so that the store finds it, but the access host has no
    // type for its folder. That leaves no access level to derive rights from.
    database.Sql("CREATE TABLE others (path, name, data, date, owner, password, prot);"
                 "INSERT INTO objectMap VALUES ('0', 'others', 'others', '');"
                 "INSERT INTO others (path, name, data) VALUES ('others', 'x', '<Obj/>');");
    // The records for the empty folder name would apply to both folders as a fall-back. With them
    // gone, the others folder has nothing that defines its rights and gets all four, while soils
    // still falls back to its type's level and gets R and D.
    ASSERT_GE(permissions.RemoveRecord("", "E2"), 0);
    ASSERT_GE(permissions.RemoveRecord("", "E2_VOSK"), 0);
    EXPECT_EQ(DbGetObjectAccess(database.db, "others\\x", 0x3C, R | W | C | D), R | W | C | D)
        << "a folder of no type has no rights defined";
    EXPECT_EQ(DbGetObjectAccess(database.db, "soils\\loam", 0x3C, R | W | C | D), R | D)
        << "the access level's fall-back defines the soils";
}

TEST_F(AccessTableTest, ReadOnlyByStoreGroupAndFilter) {
    QuelmDataStore_SQLite& store = database.Store();
    EXPECT_FALSE(DbIsReadOnly(database.db, 0x30));
    struct Case {
        const char* filter;
        bool readOnly;
    };
    // A filter is harmless if it names a group above or below the active E2_VOSK, or none; the
    // unrelated E3 makes the database read-only. The flags 0xB0 are 0x30 with 0x80. The empty
    // filter comes last so that it can't affect the group tests that follow.
    for (const Case c : {Case{"E2", false}, Case{"E2_VOSK_A", false}, Case{"E3", true}, Case{"", false}}) {
        database.Sql(std::string("UPDATE DbInfo SET value = '") + c.filter + "' WHERE property = 'filter';");
        EXPECT_EQ(DbIsReadOnly(database.db, 0x30), c.readOnly) << "filter " << c.filter;
        EXPECT_FALSE(DbIsReadOnly(database.db, 0xB0)) << "0x80 skips the filter";
    }
    // A locked database is writable only for those who may own its group. E2 lies above E2_VOSK,
    // so the group test fails, and the rights on a record that could otherwise be written shrink
    // from R | W to R.
    ASSERT_TRUE(store.SetInfo("group", "E2").has_value());
    ASSERT_TRUE(store.SetInfo("locked", "1").has_value());
    EXPECT_FALSE(DbCanControlGroup(database.db, 0x30)) << "E2_VOSK may not own E2";
    EXPECT_TRUE(DbIsReadOnly(database.db, 0x30));
    EXPECT_FALSE(DbIsReadOnly(database.db, 0x130)) << "0x100 skips the group";
    EXPECT_EQ(DbGetObjectAccess(database.db, "profiles\\clean\\mine", 0x38, R | W), R);
    {
        // The administrator profile holds only to the end of this block, so the checks after it
        // are again made as E2_VOSK alone.
        AccessAdminScope admin("E2", nullptr);
        EXPECT_TRUE(DbCanControlGroup(database.db, 0x30)) << "the administrator E2 owns it";
    }
    ASSERT_TRUE(store.SetInfo("group", "E2_VOSK").has_value());
    EXPECT_TRUE(DbCanControlGroup(database.db, 0x30));
    EXPECT_FALSE(DbCanControlGroup(database.db, 0)) << "no flags";

    // The same file is opened a second time for reading only. By now the active profile controls
    // the group and the filter is empty, so the store's own state is the sole reason for refusing
    // W. In 0x70 the added bit is 0x40.
    SqliteDatabase reader(database.db->location, DB_OPEN_READ);
    ASSERT_TRUE(reader.db->open);
    EXPECT_TRUE(DbIsReadOnly(reader.db, 0x30));
    EXPECT_FALSE(DbIsReadOnly(reader.db, 0x70)) << "0x40 skips the store's state";
    EXPECT_EQ(DbGetObjectAccess(reader.db, "profiles\\clean\\mine", 0x38, W), 0);
    EXPECT_EQ(DbGetObjectAccess(reader.db, "profiles\\clean\\mine", 0x38, R | W), R);
    EXPECT_TRUE(DbIsReadOnly(nullptr, 0x30));
}

TEST_F(AccessTableTest, ModifyAndMove) {
    database.Sql("INSERT INTO profiles (path, name, data, prot) VALUES ('profiles\\keep', 'fixed', '<Obj/>', 'RWC-'),"
                 "('profiles\\keep', 'loose', '<Obj/>', 'R--D');");
    database.Store().GetNodeCreate("profiles\\keep", 0, 0);
    // Replaces the fixture's R | C for farm. W is now granted, so the refusal for hill below rests
    // on the missing D alone.
    Allow("profiles\\farm", "E2_VOSK", R | W | C);
    EXPECT_FALSE(DbCanModify(database.db, "profiles\\farm\\hill", nullptr, 0x30)) << "no D on the folder";
    // With a target given, the call covers renaming or moving and the record's own permissions
    // must hold D if it has any; without one it is a removal. An empty target is neither and is
    // refused, unlike a null one.
    EXPECT_TRUE(DbCanModify(database.db, "profiles\\clean\\mine", "profiles\\open\\mine2", 0x30));
    EXPECT_FALSE(DbCanModify(database.db, "profiles\\keep\\fixed", "profiles\\keep\\other", 0x30))
        << "its own permissions hold no D";
    EXPECT_TRUE(DbCanModify(database.db, "profiles\\keep\\loose", "profiles\\farm\\moved", 0x30))
        << "its own permissions hold D; the folder's rights are not asked";
    EXPECT_FALSE(DbCanModify(database.db, "profiles\\keep", "profiles\\kept", 0x30))
        << "the folder's fixed would move, and its own permissions hold no D";
    EXPECT_TRUE(DbCanModify(database.db, "profiles\\keep", "profiles\\kept", 0x38)) << "without descent";
    EXPECT_TRUE(DbCanModify(database.db, "profiles\\keep", nullptr, 0x30))
        << "removed without a target, the records' own permissions are not asked";
    EXPECT_FALSE(DbCanModify(database.db, "soils\\loam", nullptr, 0x30)) << "E2_VOSK may not write soils";
    EXPECT_TRUE(DbCanModify(database.db, "soils\\loam", nullptr, 0x34)) << "0x04 skips the type";
    EXPECT_FALSE(DbCanModify(database.db, "", nullptr, 0x30));
    EXPECT_FALSE(DbCanModify(database.db, "profiles\\clean\\mine", "", 0x30));

    // The new path comes first and the existing record second. Where DbCanModify asks a record's
    // own permissions for D, this asks them for C, so fixed with RWC- passes and loose with R--D
    // fails, the reverse of the results above.
    EXPECT_TRUE(DbCanMove(database.db, "profiles\\open\\copy", "profiles\\clean\\mine", 0x30));
    EXPECT_TRUE(DbCanMove(database.db, "soils\\copy", "profiles\\clean\\mine", 0x34)) << "0x04 skips the type tests";
    EXPECT_FALSE(DbCanMove(database.db, "profiles\\copy", "soils\\loam", 0x30)) << "two types";
    EXPECT_FALSE(DbCanMove(database.db, nullptr, "profiles\\clean\\mine", 0x30));
    EXPECT_TRUE(DbCanMove(database.db, "profiles\\open\\copy", "profiles\\keep\\fixed", 0x30)) << "RWC- holds C";
    EXPECT_FALSE(DbCanMove(database.db, "profiles\\open\\copy", "profiles\\keep\\loose", 0x30)) << "R--D has no C";
}

TEST_F(AccessTableTest, ImportRunsItsRightsTestsAsTheActiveProfile) {
    SqliteDatabase source(NewFile("import"), DB_OPEN_READ | DB_OPEN_WRITE);
    source.Sql(
        "INSERT INTO profiles (path, name, data, date, owner, password) VALUES "
        "('profiles\\elsewhere', 'claims', '<Obj/>', '01/02/2024 10:00:00 AM', 'mallory', 'E2'),"
        "('profiles\\open', 'theirs', '<Obj/>', '01/02/2020 10:00:00 AM', 'mallory', 'E2'),"
        "('profiles\\farm', 'stranger', '<Obj/>', '', 'x', 'X1');");
    // The existing record gets a date in 2022, later than the 2020 of its namesake in the source.
    // With 0x32 the import compares the two and refuses the older one.
    database.Sql("UPDATE profiles SET date = '01/02/2022 10:00:00 AM' WHERE name = 'theirs';");
    messages.asked.clear();
    struct Case {
        const char* destination;
        const char* source;
        int flags;
        int result;
        const char* why;
    };
    // The result 1 means imported, 0 refused and 3 that the existing record belongs to a group the
    // active profile may not own. The first row matters most: the group written in the incoming
    // record must not lend its rights to the import.
    const Case cases[] = {
        {"profiles\\open\\theirs", "profiles\\elsewhere\\claims", 0x31, 0,
         "the record claims E2, but E2_VOSK may not write the E2 record it would replace"},
        {"profiles\\farm\\fresh", "profiles\\elsewhere\\claims", 0x31, 1, "E2_VOSK may create in farm"},
        {"profiles\\open\\theirs", "profiles\\open\\theirs", 0x30, 3,
         "at the same place, E2 owns the existing E2 record"},
        {"profiles\\open\\theirs", "profiles\\open\\theirs", 0x32, 0, "older than the existing record"},
        {"\\profiles\\farm\\stranger", "profiles\\farm\\stranger", 0x30, 1, "a new record at the same place"},
        {"profiles\\farm\\x", "profiles\\farm\\missing", 0x31, 0, "not in the source"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DbImportRecord(database.db, source.db, c.destination, c.source, c.flags), c.result) << c.why;
    // Three of the six rows return 0, but the one for the older record has flags 0x32 without the
    // value 1 and stays silent, which leaves two messages.
    ASSERT_EQ(messages.asked.size(), 2u) << "only the refusals with value 1 speak";
    EXPECT_EQ(messages.asked[0].text, "Cannot import record '%s'.\nUnable to write to database.");
    EXPECT_EQ(messages.asked[0].arg1, "profiles\\elsewhere\\claims");
    EXPECT_EQ(messages.asked[1].text, "Cannot import record '%s'.\nNot found in source database.");
    EXPECT_EQ(AccessesThreadAdmin(), "") << "the administrator profile is put back";

    // The filter is now the active group itself. The record of group X1 imported without trouble
    // before, so the result 5 comes from the filter alone.
    database.Sql("UPDATE DbInfo SET value = 'E2_VOSK' WHERE property = 'filter';");
    EXPECT_EQ(DbImportRecord(database.db, source.db, "profiles\\open\\stranger", "profiles\\farm\\stranger", 0x30), 5)
        << "the group X1 does not fit the filter";
    {
        // The same import returned 3 as E2_VOSK. Afterwards the administrator must still be E2:
        // the import puts back the profile it found and doesn't simply clear it.
        AccessAdminScope admin("E2", nullptr);
        EXPECT_EQ(DbImportRecord(database.db, source.db, "profiles\\open\\theirs", "profiles\\open\\theirs", 0x30), 1)
            << "an administrator E2 owns the existing record";
        EXPECT_EQ(AccessesThreadAdmin(), "E2");
    }
    // E3 is unrelated to the active profile, so the destination counts as read-only and the import
    // stops there, though the same record and place were accepted earlier. The message is shown
    // because 0x31 holds the value 1.
    database.Sql("UPDATE DbInfo SET value = 'E3' WHERE property = 'filter';");
    EXPECT_EQ(DbImportRecord(database.db, source.db, "profiles\\farm\\fresh", "profiles\\elsewhere\\claims", 0x31), 0);
    EXPECT_EQ(messages.asked.back().text, "Cannot import record '%s'.\nDestination database is locked.");
}

}  // namespace
