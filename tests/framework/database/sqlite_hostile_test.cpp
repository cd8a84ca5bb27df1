// Database files from outside opened safely: SQL that a file carries (triggers, views) never
// runs and is reported, a pipe or a missing path is refused at once, an open that changes
// nothing leaves the file's bytes as they were, and a file another program holds locked is
// reported as locked, naming the path. Checked against the sqlite3 client where it is on PATH.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <thread>
#include <string>
#include <vector>

#include "framework/database/db_message.h"
#include "framework/database/db_system.h"
#include "framework/database/sqlite_store.h"
#include "tests/framework/database/sqlite_fixture.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_env.h"

using testenv::MessageCapture;

namespace {

COrvixCore* const kAnyCore = reinterpret_cast<COrvixCore*>(0x1);
constexpr int kReadWrite = DB_OPEN_READ | DB_OPEN_WRITE;

void FileSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    testenv::SqliteExec(db, sql);
    sqlite3_close(db);
}

std::string FileValue(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const std::vector<std::string> rows = testenv::SqliteRows(db, sql);
    sqlite3_close(db);
    return rows.empty() ? "" : rows.front();
}

/// SQLite's file change counter: bytes 24 to 27 of the header.
unsigned ChangeCounter(const std::string& bytes) {
    unsigned counter = 0;
    for (int i = 24; i < 28 && i < static_cast<int>(bytes.size()); ++i)
        counter = counter << 8 | static_cast<unsigned char>(bytes[i]);
    return counter;
}

struct SqliteHostileTest : ::testing::Test {
    MessageCapture messages;
    std::string dir = testenv::MakeDir("hostile-" + std::to_string(++counter));
    static inline int counter = 0;
    void TearDown() override { DbSysReset(); }

    /// A database of six soils, opened once by the store so that its defaults are in place.
    std::string SixSoils(const std::string& name) {
        const std::string path = dir + "/" + name;
        EXPECT_TRUE(SqliteCreateDatabaseFile(path, {"soils"}));
        for (int i = 1; i <= 6; ++i)
            FileSql(path, "INSERT INTO soils VALUES ('soils', 's" + std::to_string(i) + "', '<Obj/>', '', '', '', '')");
        CDbSystem* db = DbSysOpenDatabase(kAnyCore, path.c_str(), kReadWrite);
        EXPECT_NE(db, nullptr);
        if (db) db->Delete();
        MessageCapture::asked.clear();
        return path;
    }

    bool Said(const std::string& pattern) const {
        for (const MessageCapture::Asked& asked : MessageCapture::asked)
            if (asked.text == pattern) return true;
        return false;
    }
};

}  // namespace

TEST_F(SqliteHostileTest, TriggersAndViewsOfTheFileNeverRunAndAreReported) {
    const std::string path = SixSoils("crafted.gdb");
    // The open writes DbInfo when a default is missing: a trigger there would delete soils.
    FileSql(path,
            "DELETE FROM DbInfo WHERE property = 'owner';"
            "CREATE TRIGGER wipe AFTER INSERT ON DbInfo BEGIN DELETE FROM soils WHERE name <> 's1'; END;"
            "CREATE TRIGGER wipe2 BEFORE UPDATE ON soils BEGIN DELETE FROM soils; END;"
            "CREATE VIEW everything AS SELECT * FROM soils;");
    CDbSystem* db = DbSysOpenDatabase(kAnyCore, path.c_str(), kReadWrite);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(DbSysVerifyDatabase(db), 1);
    ASSERT_FALSE(MessageCapture::asked.empty());
    const MessageCapture::Asked& report = MessageCapture::asked.back();
    EXPECT_NE(report.text.find("SQL code of its own"), std::string::npos) << report.text;
    EXPECT_EQ(report.arg1, "\ntrigger wipe\ntrigger wipe2\nview everything");
    // Our own statements run without them; a view cannot be read through the connection.
    EXPECT_TRUE(db->store->SaveData("s2", "soils", "<Obj>changed</Obj>"));
    EXPECT_FALSE(db->store->ExecSql("SELECT * FROM everything;"));
    db->Delete();
    EXPECT_EQ(FileValue(path, "SELECT count(*) FROM soils"), "6");
    EXPECT_EQ(FileValue(path, "SELECT value FROM DbInfo WHERE property = 'owner'"), "");
    if (testenv::HaveTool("sqlite3")) {
        const testenv::CommandResult count = testenv::Run("sqlite3 '" + path + "' 'SELECT count(*) FROM soils'");
        EXPECT_EQ(count.output, "6\n");
    }
}

TEST_F(SqliteHostileTest, APipeOrAMissingPathIsRefusedAtOnce) {
    const std::string pipeGdb = dir + "/pipe.gdb";
    const std::string pipePlain = dir + "/pipe";
    ASSERT_EQ(mkfifo(pipeGdb.c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(pipePlain.c_str(), 0600), 0);
    struct Case {
        std::string location;
        const char* message;
    } cases[] = {
        {pipeGdb, kDbNotAFileOrFolder},
        {pipePlain, kDbNotAFileOrFolder},
        {dir + "/missing.txt", kDbNoSuchDatabase},
        {dir + "/missing", kDbNoSuchDatabase},
        {dir + "/missing.gdb", "Could not find database file:\n%s"},
    };
    for (const Case& c : cases) {
        MessageCapture::asked.clear();
        auto opening = std::async(std::launch::async, [&] { return DbSysOpenDatabase(kAnyCore, c.location.c_str(), kReadWrite); });
        if (opening.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Unblock the reader so that the test can end.
            std::fclose(std::fopen(c.location.c_str(), "w"));
            FAIL() << c.location << " hangs";
        }
        EXPECT_EQ(opening.get(), nullptr) << c.location;
        EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{c.message}) << c.location;
        struct stat info {};
        if (c.message == kDbNoSuchDatabase) EXPECT_NE(stat(c.location.c_str(), &info), 0) << "nothing is created";
    }
    // Asked to create one, the folder database is laid out.
    testenv::SqliteOwner creator{DB_OPEN_READ | DB_OPEN_CREATE};
    QuelmStorePtr made(QuelmCreateDataStore(dir + "/new", "file", creator.db));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsOpen());
    struct stat info {};
    EXPECT_TRUE(stat((dir + "/new").c_str(), &info) == 0 && S_ISDIR(info.st_mode));
}

TEST_F(SqliteHostileTest, AnOpenThatChangesNothingLeavesTheFileAsItWas) {
    const std::string path = SixSoils("quiet.gdb");
    const std::string before = testenv::ReadFile(path);
    for (int flags : {int(DB_OPEN_READ), kReadWrite}) {
        CDbSystem* db = DbSysOpenDatabase(kAnyCore, path.c_str(), flags);
        ASSERT_NE(db, nullptr);
        std::string data;
        EXPECT_TRUE(db->store->ReadData("s3", "soils", data));
        EXPECT_EQ(DbSysVerifyDatabase(db), 1);
        db->Delete();
        const std::string after = testenv::ReadFile(path);
        EXPECT_EQ(ChangeCounter(after), ChangeCounter(before)) << flags;
        EXPECT_TRUE(after == before) << "the bytes of the file changed at an open with flags " << flags;
    }
    EXPECT_TRUE(MessageCapture::asked.empty());
}

TEST_F(SqliteHostileTest, AFileAnotherProgramHoldsIsReportedAsLocked) {
    if (!testenv::HaveTool("sqlite3")) GTEST_SKIP() << "the sqlite3 client is not installed";
    const std::string path = SixSoils("held.gdb");
    struct Case {
        const char* begin;
        bool opens;
    } cases[] = {
        {"BEGIN IMMEDIATE;", true},   // a writer elsewhere: reading goes on
        {"BEGIN EXCLUSIVE;", false},  // nobody else may read
    };
    for (const Case& c : cases) {
        FILE* client = popen(("sqlite3 '" + path + "' >/dev/null 2>&1").c_str(), "w");
        ASSERT_NE(client, nullptr);
        std::fprintf(client, "%s\nUPDATE soils SET data = data;\n", c.begin);
        std::fflush(client);
        // Wait until the client holds its lock.
        bool held = false;
        for (int i = 0; i < 200 && !held; ++i) {
            sqlite3* probe = nullptr;
            sqlite3_open(path.c_str(), &probe);
            held = sqlite3_exec(probe, "BEGIN IMMEDIATE; ROLLBACK;", nullptr, nullptr, nullptr) == SQLITE_BUSY;
            sqlite3_close(probe);
            if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(held) << c.begin;
        MessageCapture::asked.clear();
        const auto start = std::chrono::steady_clock::now();
        CDbSystem* db = DbSysOpenDatabase(kAnyCore, path.c_str(), kReadWrite);
        const auto waited = std::chrono::steady_clock::now() - start;
        std::fputs("ROLLBACK;\n.quit\n", client);
        pclose(client);
        EXPECT_EQ(db != nullptr, c.opens) << c.begin;
        if (db) {
            db->Delete();
            EXPECT_TRUE(MessageCapture::asked.empty()) << MessageCapture::asked.front().text;
            continue;
        }
        // The question after the busy time-out is answered "no" where nobody can answer it.
        EXPECT_GE(waited, std::chrono::milliseconds(kSqliteBusyBudget));
        EXPECT_TRUE(Said("QRY_SQLITE_BUSY"));
        EXPECT_TRUE(Said("%s: the database is locked by another program."));
        EXPECT_FALSE(Said("This database is not a valid database.\nThe required 'objectMap' table is missing or malformed."));
        EXPECT_EQ(MessageCapture::asked.back().arg1, path);
    }
}
