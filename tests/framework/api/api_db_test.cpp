// The object-database entries of the function API: failure results for missing and dead
// handles, the SQLite version key, names and paths encoded on the way in and decoded on the
// way out, the finds, the access checks that the exported entries keep, the name check, the
// owner change, the headless dialogs and their refusals, the export probe and memory blocks.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "framework/api/orvix.h"
#include "framework/core/last_error.h"
#include "framework/database/db_sys.h"
#include "framework/database/sqlite_find.h"
#include "tests/framework/database/object_access_fixture.h"

namespace accesstest {
namespace {

// Address 1 points at no object, so the value only makes the core argument non-null. A call that
// read through it would crash the test.
COrvixCore* const kAnyCore = reinterpret_cast<COrvixCore*>(0x1);

/// E2_VOSK active (writes profiles, reads soils); a database file with the types profiles and
/// soils opened for writing through the database system.
class ApiDbTest : public ObjectAccessTest {
protected:
    // The order matters: opening comes first because the seed rows go through the connection of
    // the opened store. An assertion that fails here ends the set-up, and the test body is
    // skipped.
    void SetUp() override {
        path = NewFile("api");
        db = DbSysOpenDatabase(kAnyCore, path.c_str(), DB_OPEN_READ | DB_OPEN_WRITE);
        ASSERT_NE(db, nullptr);
        // The password column holds the record's group, which is what DbSysGetUserInfo hands out
        // as the group. 'hill' and 'field' belong to the active profile E2_VOSK, while 'boss'
        // belongs to E2 and serves as the record this profile may not change.
        Sql("INSERT INTO profiles (path, name, data, owner, password) VALUES "
            "('profiles', 'hill', 'H', 'ann', 'E2_VOSK'), ('profiles', 'boss', 'B', 'bo', 'E2'),"
            "('profiles\\farm', 'field', 'F', '', 'E2_VOSK');"
            "INSERT INTO soils (path, name, data) VALUES ('soils', 'loam', 'L');");
        // Every folder permission is granted on both types, so a refusal in the tests below comes
        // from the type right, the record's group or the arguments and not from the folder.
        Allow("profiles", "E2_VOSK", PERM_ALL);
        Allow("soils", "E2_VOSK", PERM_ALL);
    }
    // TearDown also runs after a failed SetUp, when db is still null, so the handle is tested
    // before it is closed.
    void TearDown() override {
        if (DbSysIsOpenDatabase(db)) DbSysClose(db);
    }
    // Works directly on the store's SQLite handle and so goes round the access checks of the API.
    // That lets a test seed rows and look at the stored form whatever the active profile may do.
    void Sql(const std::string& sql) { testenv::SqliteExec(db->store->GetSqlHandle(), sql); }
    // Each row comes back as one string with its columns joined by '|', for example
    // "soils|loam|L".
    std::vector<std::string> Rows(const std::string& sql) { return testenv::SqliteRows(db->store->GetSqlHandle(), sql); }

    std::string path;
    CDbSystem* db = nullptr;
};

// Runs the entries over three kinds of bad handle: null, one that was valid until it was closed,
// and the address of something that never was a handle. The entries have to recognise a handle
// without trusting what it points to.
TEST_F(ApiDbTest, MissingAndDeadHandlesGiveTheFailureResultsAndNoLastError) {
    // A marker text: an entry that set or cleared the last error on its way to failing would
    // change it, and the comparison near the end would show that.
    ApiLastErrorSlot() = "before";
    CDbSystem* closed = DbSysOpenDatabase(kAnyCore, path.c_str(), DB_OPEN_READ);
    ASSERT_NE(closed, nullptr);
    // The variable keeps its old non-null value after the close, which is what makes it a dead
    // handle for the loop below.
    DbSysClose(closed);
    QuelmFind* gone = DbFindOpen(db, "profiles", 1);
    ASSERT_NE(gone, nullptr);
    DbFindClose(gone);
    // The address of a local int is readable memory but no database, node or find, so a plain null
    // test does not catch it.
    int foreign = 0;
    auto* strange = reinterpret_cast<QuelmNode*>(&foreign);
    const char* types[] = {"profiles", nullptr};
    char buffer[DB_USERINFO_SIZE];

    for (CDbSystem* bad : {static_cast<CDbSystem*>(nullptr), closed, reinterpret_cast<CDbSystem*>(&foreign)}) {
        EXPECT_EQ(DbSysIsOpen(bad), 0);
        // The failure result here is 1, not 0: a handle that is not a database counts as
        // read-only, so a caller that asks before writing is turned away.
        EXPECT_EQ(DbSysIsReadOnly(bad), 1);
        EXPECT_EQ(DbSysGetName(bad), nullptr);
        EXPECT_EQ(DbSysGetInfo(bad, "info"), nullptr);
        EXPECT_EQ(DbSysSetInfo(bad, "info", "x"), 0);
        // One buffer can serve for all four outputs because the call has to refuse the handle and
        // its contents are not looked at.
        EXPECT_EQ(DbSysGetUserInfo(bad, "profiles\\hill", buffer, buffer, buffer, buffer), 0);
        EXPECT_EQ(DbSysSetUserInfo(bad, "profiles\\hill", "x", nullptr, nullptr, nullptr), 0);
        EXPECT_EQ(DbSysNewNode(bad, "profiles", "profiles\\new", 0, "D"), nullptr);
        EXPECT_EQ(DbSysGetNode(bad, nullptr, "profiles\\hill"), nullptr);
        EXPECT_EQ(DbSysOpenFile(bad, "profiles", "profiles\\hill"), nullptr);
        EXPECT_EQ(DbSysDeleteNode(bad, "", "profiles\\hill"), 0);
        EXPECT_EQ(DbSysAddType(bad, "t", "T"), 0);
        EXPECT_EQ(DbSysNameValid(bad, "name", 1), 0);
        EXPECT_EQ(DbSysCallback(bad, [](CDbSystem*, int, const void*, void*) {}, 1, nullptr), 0);
        EXPECT_EQ(DbSysPragma(bad, 0), 0);
        EXPECT_EQ(DbSysCompact(bad), 0);
        EXPECT_EQ(DbSysRepair(bad), 0);
        EXPECT_EQ(DbSysVerify(bad), 0);
        EXPECT_EQ(DbSysDialogOpen(bad, "\\", "profiles", "profiles", nullptr), nullptr);
        EXPECT_EQ(DbSysDialogSave(bad, "\\", "profiles", "profiles", nullptr), nullptr);
        // The source is the live database, so the refusal can only be due to the bad target.
        EXPECT_EQ(DbSysDialogImport(bad, db, 0), 0);
        EXPECT_EQ(DbSysDialogExport(bad, (path + ".out").c_str()), 0);
        EXPECT_EQ(DbSysDialogExplore(bad, nullptr, types, 0), 0);
        EXPECT_EQ(DbSysDialogDiff(bad, path.c_str(), 0), 0);
        EXPECT_EQ(DbSysDialogDbInfo(bad, 1), 0);
        EXPECT_EQ(DbSysDialogCheck(bad), 0);
        EXPECT_EQ(DbSysDialogAdmin(bad, 1), 0);
        EXPECT_EQ(DbFindOpen(bad, "profiles", 1), nullptr);
        // Closing returns nothing to compare. The check is that closing a null, closed or foreign
        // handle does no harm.
        DbSysClose(bad);
    }
    for (QuelmNode* bad : {static_cast<QuelmNode*>(nullptr), strange}) {
        // Release answers 1 even for a pointer that is no node, unlike the close entries below,
        // which answer 0.
        EXPECT_EQ(DbNodeRelease(bad), 1);
        EXPECT_EQ(DbNodeGetType(bad), -1);
        EXPECT_EQ(DbNodeIsFile(bad), 0);
        EXPECT_EQ(DbNodeHasChildren(bad), 0);
        EXPECT_EQ(DbNodeGetName(bad, 1), nullptr);
        EXPECT_EQ(DbNodeClose(bad, 1), 0);
        EXPECT_EQ(DbFileClose(bad, 1), 0);
        EXPECT_EQ(DbFileGetData(bad), nullptr);
        EXPECT_EQ(DbFileSetData(bad, "x"), 0);
    }
    for (QuelmFind* bad : {static_cast<QuelmFind*>(nullptr), gone, reinterpret_cast<QuelmFind*>(&foreign)}) {
        EXPECT_EQ(DbFindCount(bad), 0);
        EXPECT_EQ(DbFindSeek(bad, 0), -1);
        EXPECT_EQ(DbFindOffset(bad, 1), -1);
        EXPECT_EQ(DbFindInfo(bad, 0), nullptr);
        EXPECT_EQ(DbFindDup(bad), nullptr);
        DbFindClose(bad);
    }
    // Missing required arguments of a live database.
    EXPECT_EQ(DbSysGetInfo(db, nullptr), nullptr);
    EXPECT_EQ(DbSysNewNode(db, nullptr, "profiles\\new", 0, "D"), nullptr);
    EXPECT_EQ(DbSysNewNode(db, "profiles", "profiles\\new", 0, nullptr), nullptr);
    EXPECT_EQ(DbSysOpenFile(db, nullptr, "profiles\\hill"), nullptr);
    // A null second argument is refused, whereas an empty string is accepted, as the delete of the
    // same object in DeleteNodeRemovesObjectsButNotFolders shows.
    EXPECT_EQ(DbSysDeleteNode(db, nullptr, "profiles\\hill"), 0);
    EXPECT_EQ(DbSysDialogExplore(db, nullptr, nullptr, 0), 0);
    EXPECT_EQ(DbSysDialogOpen(db, "\\", "", "profiles", nullptr), nullptr);
    EXPECT_EQ(DbSysConvert(nullptr, path.c_str(), "x.gdb", 0), 0);
    EXPECT_EQ(ApiLastErrorSlot(), "before");
    EXPECT_TRUE(messages.asked.empty());
    // The three seeded profiles are still there, so none of the refused creations and deletions
    // touched the table.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM profiles"), std::vector<std::string>{"3"});
    // The slot is not part of the fixture, so the marker is removed here to keep it out of later
    // tests.
    ApiLastErrorSlot().clear();
}

// The version key is answered even for a null database, where an ordinary key such as "info" gives
// null. Setting it fails and leaves the answer as it was.
TEST_F(ApiDbTest, SqliteVersionKeyNeedsNoDatabaseAndCannotBeSet) {
    EXPECT_STREQ(DbSysGetInfo(nullptr, "#VERSION_SQLITE"), sqlite3_libversion());
    EXPECT_EQ(DbSysSetInfo(db, "#VERSION_SQLITE", "2.8.17"), 0);
    EXPECT_STREQ(DbSysGetInfo(db, "#VERSION_SQLITE"), sqlite3_libversion());
    EXPECT_EQ(DbSysSetInfo(db, "my_key", "it's"), 1);
    EXPECT_STREQ(DbSysGetInfo(db, "my_key"), "it's");
    // Only the key is encoded: '_' is stored as "&und;", so "my_key" becomes "my&und;key". The
    // value is stored as given, and its apostrophe survives the trip through SQL.
    EXPECT_EQ(Rows("SELECT value FROM DbInfo WHERE property = 'my&und;key'"), std::vector<std::string>{"it's"});
}

TEST_F(ApiDbTest, PathsAreEncodedAndNamesDecoded) {
    // The leading backslash is dropped and the last separator divides folder from name, giving the
    // path "profiles\farm" and the name "my_field".
    QuelmNode* node = DbSysNewNode(db, "profiles", "\\profiles\\farm\\my_field", 0, "<Obj/>");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(Rows("SELECT path, name, data FROM profiles WHERE data = '<Obj/>'"),
              std::vector<std::string>{"profiles\\farm|my&und;field|<Obj/>"});
    // The selectors combine as bits: 1 is the name, 6 the folder, and 8 leaves the result encoded.
    // So 7 = 6 + 1 is the decoded full path and 15 = 7 + 8 the encoded one, while 2 alone selects
    // nothing and gives null.
    const std::pair<int, const char*> names[] = {{1, "my_field"},
                                                 {9, "my&und;field"},
                                                 {7, "profiles\\farm\\my_field"},
                                                 {15, "profiles\\farm\\my&und;field"},
                                                 {6, "profiles\\farm"},
                                                 {2, nullptr}};
    for (const auto& [selector, text] : names) {
        const char* got = DbNodeGetName(node, selector);
        if (text)
            EXPECT_STREQ(got, text) << selector;
        else
            EXPECT_EQ(got, nullptr) << selector;
    }
    EXPECT_EQ(DbNodeIsFile(node), 1);
    EXPECT_EQ(DbNodeGetType(node) & 1, 1);
    // Two releases in a row have to give the same number, so callers cannot read the result as a
    // falling reference count.
    EXPECT_EQ(DbNodeRelease(node), DbNodeRelease(node));

    QuelmFind* find = DbFindOpen(db, "profiles\\farm\\my_field", 0x13);
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(DbFindCount(find), 1);
    EXPECT_STREQ(DbFindInfo(find, 1), "my_field");
    EXPECT_STREQ(DbFindInfo(find, 12), "<Obj/>");
    QuelmFind* copy = DbFindDup(find);
    DbFindClose(find);
    // The find holds one record, at position 0, so seeking to 1 and moving on by 1 both end past
    // the last record and give -1.
    EXPECT_EQ(DbFindSeek(copy, 1), -1);
    EXPECT_EQ(DbFindOffset(copy, 1), -1);
    DbFindClose(copy);

    // No row is named "farm": the folder exists only as the path of the objects in it, and it is
    // still returned as a node that is not a file and has children.
    QuelmNode* folder = DbSysGetNode(db, nullptr, "profiles\\farm");
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(DbNodeIsFile(folder), 0);
    EXPECT_EQ(DbNodeHasChildren(folder), 1);
    DbNodeRelease(folder);

    // As typed the path has 9 + 250 = 259 characters, but encoded it has 9 + 1250 = 1259. A length
    // test made on the typed form would miss the size that is really used.
    const std::string longName = "profiles\\" + std::string(250, '_');  // each '_' encodes to 5 characters
    EXPECT_EQ(DbSysGetNode(db, nullptr, longName.c_str()), nullptr);
    EXPECT_EQ(DbFindOpen(db, longName.c_str(), 1), nullptr);
    EXPECT_EQ(DbSysNewNode(db, "profiles", longName.c_str(), 0, "D"), nullptr);
    EXPECT_EQ(DbSysNewNode(db, "soils", "profiles\\elsewhere", 0, "D"), nullptr);  // not under the prefix
}

TEST_F(ApiDbTest, FindsThroughTheEntries) {
    // With 0x801 the text is taken as an SQL statement, not as a path. Its first column is the
    // rowid and its second the full path, which DbFindInfo returns for selector 0.
    QuelmFind* own = DbFindOpen(db, "select rowid, path || '\\' || name from profiles order by rowid", 0x801);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(DbFindCount(own), 3);
    EXPECT_STREQ(DbFindInfo(own, 0), "profiles\\hill");
    DbFindClose(own);
    // Text holding a second statement after the semicolon is refused as a whole, and the first
    // statement is not run on its own.
    EXPECT_EQ(DbFindOpen(db, "SELECT 1, 2; SELECT 3, 4", 0x801), nullptr);
    EXPECT_EQ(DbFindOpen(db, "profiles\\hill", kFindRecord), nullptr);  // no flag of a search
    // With 0x400 and no path the find lists the types of the database, here profiles and soils.
    QuelmFind* types = DbFindOpen(db, nullptr, 0x400);
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(DbFindCount(types), 2);
    DbFindClose(types);
}

TEST_F(ApiDbTest, ExportedEntriesKeepTheAccessChecks) {
    AccessesSetAdmin("");
    // E2_VOSK only reads soils: neither super-user creation nor the unchecked save gets past.
    EXPECT_EQ(DbSysNewNode(db, "soils", "soils\\planted", 0x400, "P"), nullptr);
    QuelmNode* loam = DbSysOpenFile(db, "soils", "soils\\loam");
    ASSERT_NE(loam, nullptr);
    EXPECT_STREQ(DbFileGetData(loam), "L");
    // Changing the data succeeds because it affects only the opened node. The right to write is
    // tested when the node is closed with 2, so the refusals below leave 'L' in the table.
    EXPECT_EQ(DbFileSetData(loam, "changed"), 1);
    EXPECT_EQ(DbNodeClose(loam, 2), 0);
    EXPECT_EQ(DbFileClose(loam, 2), 0);
    EXPECT_EQ(Rows("SELECT path, name, data FROM soils"), std::vector<std::string>{"soils|loam|L"});
    // The internal form the file system's forced save uses does write.
    QuelmNodePtr node(db->store->GetNode("soils\\loam"));
    // The node is taken straight from the store and closed with DbSysCloseNode, which does not
    // apply the type right that stopped DbNodeClose and DbFileClose above.
    ASSERT_TRUE(node && node->Load() && node->SetData("forced"));
    EXPECT_EQ(DbSysCloseNode(node.get(), 2), 1);
    EXPECT_EQ(Rows("SELECT data FROM soils"), std::vector<std::string>{"forced"});
}

TEST_F(ApiDbTest, AnObjectOfAHiddenTypeIsNotOpened) {
    Write("hid.acc", ProfileText("E2_HID", "PROFILE=0\r\nSOIL=2\r\n"));
    // Init picks the active profile from this registry value, so both the profile file and the
    // value must be in place before it is called.
    host.registry["access level"] = "E2_HID";
    ASSERT_TRUE(accesses.Init(&host, false)) << host.lastError;
    EXPECT_EQ(DbSysOpenFile(db, "profiles", "profiles\\hill"), nullptr);
    QuelmNode* loam = DbSysOpenFile(db, "soils", "soils\\loam");
    ASSERT_NE(loam, nullptr);
    EXPECT_STREQ(DbFileGetData(loam), "L");
    DbFileClose(loam, 2);
}

TEST_F(ApiDbTest, DeleteNodeRemovesObjectsButNotFolders) {
    // The folder holds 'field', and the count below shows that the refused delete did not remove
    // its contents either.
    EXPECT_EQ(DbSysDeleteNode(db, "", "profiles\\farm"), 0);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM profiles WHERE path = 'profiles\\farm'"), std::vector<std::string>{"1"});
    EXPECT_EQ(DbSysDeleteNode(db, "", "profiles\\hill"), 1);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM profiles WHERE name = 'hill'"), std::vector<std::string>{"0"});
    // Deleting an object that is already gone answers 0, so 1 means that something was removed.
    EXPECT_EQ(DbSysDeleteNode(db, "", "profiles\\hill"), 0);
}

TEST_F(ApiDbTest, NameCheck) {
    // A null shown means that no message may appear, whether the name is valid or not.
    struct Case {
        std::string name;
        int flags;
        int valid;
        const char* shown;
    };
    // The flags are bits, and neighbouring rows differ by one of them. 0x10 shows the message,
    // 0x40 refuses trailing blanks, 0x20 refuses characters such as ' and %, 1 and 4 refuse a
    // separator, and 2 allows separators but not at the end. So "trailing " with 0x51 = 0x40 +
    // 0x10 + 1 fails with a message, with 0x41 fails silently, and with 0x01 passes. The length
    // must be 1 to 511 unless 8 lets an empty name through.
    const Case cases[] = {
        {"trailing ", 0x51, 0, "ERR_DORVEL_FILENAME_TRAILING_BLANKS"},
        {"trailing ", 0x41, 0, nullptr},
        {"trailing ", 0x01, 1, nullptr},
        {"", 0x49, 1, nullptr},
        {"", 0x11, 0, "ERR_DORVEL_FILENAME_INVALID_LENGTH"},
        {std::string(512, 'a'), 0x11, 0, "ERR_DORVEL_FILENAME_INVALID_LENGTH"},
        {std::string(511, 'a'), 0x11, 1, nullptr},
        {"a\\b", 0x11, 0, "ERR_DORVEL_FILENAME_INVALID_SEPARATOR"},
        {"a\\b", 0x14, 0, "ERR_DORVEL_FILENAME_INVALID_SEPARATOR"},
        {"a\\b", 0x12, 1, nullptr},
        {"a\\", 0x12, 0, "ERR_DORVEL_FILENAME_TRAILING_BACKSLASH"},
        {"it's", 0x31, 0, "ERR_DORVEL_FILENAME_INVALID_CHAR"},
        {"50%", 0x31, 0, "ERR_DORVEL_FILENAME_INVALID_CHAR"},
        {"it's", 0x11, 1, nullptr},
        {"a\\", 0x1A, 1, nullptr},  // flag 8 accepts after the character tests
    };
    for (const Case& c : cases) {
        // Messages pile up in the fixture, so they are dropped before each case to compare only
        // its own.
        messages.asked.clear();
        EXPECT_EQ(DbSysNameValid(db, c.name.c_str(), c.flags), c.valid) << c.name << " " << c.flags;
        if (c.shown)
            EXPECT_EQ(messages.Keys(), std::vector<std::string>{c.shown}) << c.name << " " << c.flags;
        else
            EXPECT_TRUE(messages.asked.empty()) << c.name << " " << c.flags;
    }
}

// A record can be changed only when the active profile owns its present group and, if the group is
// to change, the new one too.
TEST_F(ApiDbTest, OwnerChangeNeedsAWritableDatabaseAndAnOwnedGroup) {
    char owner[DB_USERINFO_SIZE] = "", group[DB_USERINFO_SIZE] = "";
    ASSERT_EQ(DbSysGetUserInfo(db, "profiles\\hill", owner, group, nullptr, nullptr), 1);
    EXPECT_EQ(std::string(owner) + "|" + group, "ann|E2_VOSK");

    // Null arguments leave their fields alone: the owner becomes "zed" while the group stays
    // E2_VOSK, as the rows below show.
    EXPECT_EQ(DbSysSetUserInfo(db, "profiles\\hill", "zed", nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(DbSysSetUserInfo(db, "profiles\\boss", "zed", nullptr, nullptr, nullptr), 0);
    // 'hill' may be changed, but giving it to E2 would hand it to a group that E2_VOSK does not
    // own.
    EXPECT_EQ(DbSysSetUserInfo(db, "profiles\\hill", nullptr, "E2", nullptr, nullptr), 0);
    // One message for each of the two refusals, and none for the change that succeeded.
    EXPECT_EQ(messages.asked.size(), 2u);
    EXPECT_EQ(Rows("SELECT name, owner, password FROM profiles WHERE path = 'profiles' ORDER BY name"),
              (std::vector<std::string>{"boss|bo|E2", "hill|zed|E2_VOSK"}));

    // A second handle on the same file: being read-only belongs to the handle, so db stays
    // writable while the reader refuses.
    CDbSystem* reader = DbSysOpenDatabase(kAnyCore, path.c_str(), DB_OPEN_READ);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(DbSysIsReadOnly(reader), 1);
    EXPECT_EQ(DbSysIsReadOnly(db), 0);
    EXPECT_EQ(DbSysSetUserInfo(reader, "profiles\\hill", "amy", nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(DbSysDialogSave(reader, "\\", "profiles", "profiles", nullptr), nullptr);
    EXPECT_EQ(messages.asked.back().text, "This database is read-only. You cannot save any files or folders to it.");
    DbSysClose(reader);
    EXPECT_EQ(Rows("SELECT owner FROM profiles WHERE name = 'hill'"), std::vector<std::string>{"zed"});
}

TEST_F(ApiDbTest, ImportRefusalsAnswerZero) {
    EXPECT_EQ(DbSysDialogImport(db, nullptr, 0), 0);
    EXPECT_EQ(messages.asked.back().text, "Unable to import.\nThere is no source database currently open.");
    CDbSystem* reader = DbSysOpenDatabase(kAnyCore, path.c_str(), DB_OPEN_READ);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(DbSysDialogImport(reader, db, 1), 0);
    EXPECT_EQ(messages.asked.back().text, "Unable to import.\nThe current database is read-only.");
    // The reader is acceptable as a source, since only the target has to be writable. A cancelled
    // dialog still answers 1, so 0 is left for the refusals.
    EXPECT_EQ(DbSysDialogImport(db, reader, 1), 1);  // the dialog, cancelled without a window
    DbSysClose(reader);
}

TEST_F(ApiDbTest, ExportProbeLeavesAnExistingFileIntactAndNoNewOne) {
    const std::string existing = host.users + "/../kept.gdb";
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the export tests the file.
    std::ofstream(existing) << "keep me";
    EXPECT_EQ(DbSysDialogExport(db, existing.c_str()), 0);  // no window: cancelled
    std::stringstream kept;
    kept << std::ifstream(existing).rdbuf();
    EXPECT_EQ(kept.str(), "keep me");

    const std::string fresh = host.users + "/../fresh.gdb";
    EXPECT_EQ(DbSysDialogExport(db, fresh.c_str()), 0);
    struct stat info {};
    // Trying whether the target can be written may create the file, so a cancelled export has to
    // leave nothing behind.
    EXPECT_NE(stat(fresh.c_str(), &info), 0);
    EXPECT_TRUE(messages.asked.empty());

    EXPECT_EQ(DbSysDialogExport(db, (host.users + "/missing/out.gdb").c_str()), 0);
    ASSERT_EQ(messages.asked.size(), 1u);
    // The message names the folder that does not exist, not the file that was asked for.
    EXPECT_EQ(messages.asked[0].arg1, host.users + "/missing");
}

TEST_F(ApiDbTest, PragmasAndDialogTests) {
    EXPECT_EQ(DbSysPragma(db, 2), 1);
    EXPECT_EQ(DbSysPragma(db, 3), 1);
    EXPECT_EQ(DbSysPragma(db, 1), 1);
    EXPECT_EQ(DbSysPragma(db, 0), 1);
    EXPECT_EQ(DbSysPragma(db, 4), 1);
    EXPECT_EQ(DbSysPragma(db, 5), 0);
    EXPECT_EQ(DbSysRepair(db), 1);
    EXPECT_EQ(repairDatabase("/data/farm.mdb"), 0);
    EXPECT_EQ(DbSysDialogDbInfo(db, 1), 1);
    EXPECT_EQ(DbSysDialogAdmin(db, 1), 1);  // E2_VOSK is privileged
    EXPECT_EQ(DbSysDialogAdmin(db, 0), 0);  // its dialog, cancelled without a window
    EXPECT_EQ(AccessesLive()->SetActive("E2"), 1);
    EXPECT_EQ(DbSysDialogAdmin(db, 1), 1);
    // Without loaded profiles the question is answered with 0, and the dialog call gives 2, which
    // differs from the 0 of a cancelled dialog.
    accesses.Reset();
    EXPECT_EQ(DbSysDialogAdmin(db, 1), 0);
    EXPECT_EQ(DbSysDialogAdmin(db, 0), 2);
    EXPECT_EQ(DbSysDisplayTree(db, "profiles", nullptr, nullptr, "", 0), 0);
    EXPECT_EQ(DbTreeCtrlAddName(nullptr, nullptr, "x", 0), nullptr);
    EXPECT_STREQ(DbSysGetName(db), db->location.c_str());
    EXPECT_EQ(DbSysIsOpen(db), 1);
}

// Needs no database, hence no fixture. DBFree has to tell its own blocks from other pointers, so a
// freed block, a local array and null are all ignored.
TEST(ApiDbMemory, BlocksAreFreedOnceAndOnlyTheirs) {
    char* copy = DBStrDup("abc");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "abc");
    DBFree(copy);
    // Nothing is allocated between the two calls, so the address cannot have become a new block in
    // the meantime.
    DBFree(copy);  // no longer a block: nothing
    char local[4];
    DBFree(local);
    DBFree(nullptr);
    EXPECT_EQ(DBStrDup(nullptr), nullptr);
    void* block = DBAlloc(16);
    ASSERT_NE(block, nullptr);
    DBFree(block);
    // A negative size has to be refused before it is converted to an unsigned one, where -1 would
    // become the largest possible size.
    EXPECT_EQ(DBAlloc(-1), nullptr);
}

}  // namespace
}  // namespace accesstest
