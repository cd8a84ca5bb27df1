// Test support for the access tests and the SQLite node's changes: the profiles E2 (writes
// profiles and soils) and E2_VOSK (writes profiles, reads soils) with E2_VOSK active, a live
// folder-permissions table that asks the live access manager, and SQLite database files
// with the types profiles and soils opened as CDbSystem databases. Messages are captured.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/database/accesses.h"
#include "framework/database/db_system.h"
#include "framework/database/permissions.h"
#include "framework/database/sqlite_store.h"
#include "tests/framework/database/access_fixture.h"
#include "tests/framework/database/sqlite_fixture.h"
#include "tests/support/message_capture.h"

namespace accesstest {

/// The folder permissions' questions answered by the live access manager and the test
/// catalog's folders.
class LivePermissionsHost : public CPermissionsHost {
public:
    LivePermissionsHost(TestAccessHost& types, CAccesses& accesses) : m_types(types), m_accesses(accesses) {}
    std::string FilePath() override { return m_types.users + "/quelm.prm"; }
    bool GroupNameValid(const std::string& group) override { return AccessNameValid(group.c_str(), 0); }
    bool ProfileFamily(const std::string& group, int mode) override {
        return m_accesses.FindCached(group.c_str(), mode);
    }
    bool AdminOwns(const std::string& group) override {
        return m_accesses.CanOwn(group.c_str(), AccessOwnerCode(ACCESS_OWNER_ADMIN));
    }
    std::string ActiveName() override { return m_accesses.ActiveName(); }
    std::string AdminName() override { return m_accesses.AdminName(); }
    bool SuperUser() override { return AccessesGetSuper() != 0; }
    bool FolderType(const std::string& folder, std::string& tableFolder, int& level) override {
        const std::string type = m_types.TypeOfFolder(folder);
        if (type.empty()) return false;
        tableFolder = folder.substr(0, folder.find('\\'));
        level = AccessesGetLevel(type.c_str(), ACCESS_MODE_OBJECT);
        return true;
    }
    std::string UserName() override { return "tester"; }
    std::string ProgramVersion() override { return "1.2.3.4"; }
    int ScienceVersion() override { return 20240101; }
    void ChangeLastError(const char*) override {}

private:
    TestAccessHost& m_types;
    CAccesses& m_accesses;
};

/// An SQLite database file opened as a database with the flags; closed at the end.
struct SqliteDatabase {
    SqliteDatabase(const std::string& path, int flags) {
        db = new CDbSystem(-1, path, flags, nullptr);
        db->store = new QuelmDataStore_SQLite(path, db);
        db->open = db->store->IsOpen();
    }
    ~SqliteDatabase() { db->Delete(); }
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;
    QuelmDataStore_SQLite& Store() { return static_cast<QuelmDataStore_SQLite&>(*db->store); }
    void Sql(const std::string& sql) { testenv::SqliteExec(Store().GetSqlHandle(), sql); }
    std::vector<std::string> Rows(const std::string& sql) { return testenv::SqliteRows(Store().GetSqlHandle(), sql); }
    CDbSystem* db;
};

class ObjectAccessTest : public AccessTest {
protected:
    ObjectAccessTest() : permissionsHost(host, accesses) {
        host.accesses = &accesses;
        Write("e2.acc", ProfileText("E2", "PROFILE=2\r\nSOIL=2\r\n"));
        Write("vosk.acc", ProfileText("E2_VOSK", "PROFILE=2\r\nSOIL=1\r\n"));
        host.registry["access level"] = "E2_VOSK";
        EXPECT_TRUE(accesses.Init(&host, false)) << host.lastError;
        permissions.Install(&permissionsHost);
        permissions.LoadDefaults();
    }
    ~ObjectAccessTest() override {
        AccessesSetAdmin("");
        permissions.Reset();
        accesses.Reset();
    }
    /// A new database file with the types profiles and soils, its path.
    std::string NewFile(const std::string& name) {
        const std::string path = host.users + "/../" + name + ".gdb";
        EXPECT_TRUE(SqliteCreateDatabaseFile(path, {"profiles", "soils"}));
        return path;
    }
    /// Sets one group's flags on a folder, as a permissions record.
    void Allow(const char* folder, const char* group, unsigned flags) {
        EXPECT_GE(permissions.Set(folder, group, flags), 0) << folder << " " << group;
    }

    testenv::MessageCapture messages;
    CAccesses accesses;
    LivePermissionsHost permissionsHost;
    CPermissions permissions;
};

}  // namespace accesstest
