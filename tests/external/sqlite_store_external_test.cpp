// The SQLite store against outside tools: the sqlite3 client shows the exact schema text of a
// database the store made and opened, and reads its properties; a python sqlite3 process
// holding an exclusive lock makes the store's busy handler wait, then ask; rows and folders
// written by the client are read by the store, its listings and node tree, and the other way round.
#include "framework/database/sqlite_store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/database/db_system.h"
#include "platform/message_box/message_box.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_env.h"

using testenv::MessageCapture;

namespace {

// Owns the CDbSystem handed to the store and releases it through Delete(). Each test declares its
// Owner before the store, so reverse destruction order ends the store first and its database
// pointer stays valid for the store's whole life.
struct Owner {
    Owner() : db(new CDbSystem(-1, "", DB_OPEN_READ | DB_OPEN_WRITE, nullptr)) {}
    ~Owner() { db->Delete(); }
    CDbSystem* db;
};

/// A python process that holds an exclusive lock on the file for the given seconds; the
/// constructor returns once the lock is held.
class LockHolder {
public:
    // The path and the seconds reach the script as sys.argv[1] and sys.argv[2]; 0.6 becomes
    // "0.600000". With isolation_level=None the python module opens no transactions of its own, so
    // the explicit BEGIN EXCLUSIVE and COMMIT alone bound the lock. The flush matters because
    // stdout is a pipe: unflushed, the line would arrive only when python exits, after the lock is
    // gone.
    LockHolder(const std::string& path, double seconds) {
        const std::string command =
            "python3 -c \"import sqlite3, sys, time\n"
            "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
            "c.execute('BEGIN EXCLUSIVE')\n"
            "print('locked', flush=True)\n"
            "time.sleep(float(sys.argv[2]))\n"
            "c.execute('COMMIT')\" '" +
            path + "' " + std::to_string(seconds);
        m_pipe = popen(command.c_str(), "r");
        char line[32] = {};
        // fgets blocks until python reports the lock. If python fails before that, the pipe ends
        // without the line and Locked() stays false, which the tests assert on before timing
        // anything.
        m_locked = m_pipe && std::fgets(line, sizeof line, m_pipe) && std::string(line) == "locked\n";
    }
    // pclose waits for the python process to end, so leaving the holder's scope means the lock has
    // been released, however early the store gave up.
    ~LockHolder() {
        if (m_pipe) pclose(m_pipe);
    }
    bool Locked() const { return m_locked; }

private:
    FILE* m_pipe = nullptr;
    bool m_locked = false;
};

}  // namespace

TEST(SqliteStoreExternal, TheSqlite3ClientShowsTheExactSchema) {
    if (!testenv::HaveTool("sqlite3")) GTEST_SKIP() << "sqlite3 missing";
    MessageCapture messages;
    const std::string path = testenv::MakeDir("schema") + "/quelm.gdb";
    ASSERT_TRUE(SqliteCreateDatabaseFile(path, {"soils"}));
    Owner owner;
    {
        // The inner block ends the store before the client opens the file, so the client sees only
        // what reached the disk.
        QuelmDataStore_SQLite store(path, owner.db);
        ASSERT_TRUE(store.IsOpen());
        ASSERT_TRUE(store.SetInfo("info", "from the store").has_value());
    }
    // The index SQLite makes itself for the TEXT PRIMARY KEY has a null sql column, and null
    // joined with ';' stays null, so the client prints an empty line for it. The statements are
    // therefore searched for one by one, in whatever order they come.
    testenv::CommandResult schema =
        testenv::Run("sqlite3 '" + path + "' \"SELECT sql || ';' FROM sqlite_master\"");
    ASSERT_EQ(schema.exitCode, 0) << schema.output;
    for (const char* statement :
         {"CREATE TABLE 'objectMap'(ID1 number, name varchar(255), tab varchar(255), DTD varchar(255));",
          "CREATE TABLE 'soils' (path varchar(255), name varvchar(255), data varchar(50000), date date, "
          "owner varchar(64), password varchar(64), prot text(8));",
          "CREATE INDEX 'soils:idx:name' ON 'soils' (name);",
          "CREATE INDEX 'soils:idx:path' ON 'soils' (path);",
          "CREATE TABLE DbInfo (property TEXT PRIMARY KEY, value TEXT);"})
        EXPECT_NE(schema.output.find(statement), std::string::npos) << statement << "\n" << schema.output;
    testenv::CommandResult info =
        testenv::Run("sqlite3 '" + path + "' \"SELECT value FROM DbInfo WHERE property = 'info'\"");
    EXPECT_EQ(info.output, "from the store\n");
}

TEST(SqliteStoreExternal, ALockHeldByAnotherProcessIsWaitedForThenAsked) {
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    MessageCapture messages;
    const std::string path = testenv::MakeDir("busy") + "/quelm.gdb";
    ASSERT_TRUE(SqliteCreateDatabaseFile(path, {"soils"}));
    Owner owner;
    QuelmDataStore_SQLite store(path, owner.db);
    ASSERT_TRUE(store.IsOpen());
    using Clock = std::chrono::steady_clock;
    {
        LockHolder holder(path, 0.6);
        ASSERT_TRUE(holder.Locked());
        // The clock starts only after python reported the lock, so part of the 0.6 seconds may
        // already be over. The lower bound is therefore 300 ms and not 600.
        const Clock::time_point start = Clock::now();
        EXPECT_TRUE(store.SetInfo("info", "after the wait").has_value());
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(300));
        // A lock released in time must not reach the user: the write succeeds by waiting alone.
        EXPECT_TRUE(MessageCapture::asked.empty());
    }
    {
        // This lock is meant to outlast the busy budget, so the wait ends by running out of time
        // and not by the release. The prepared IDNO answers the question that follows, and ExecSql
        // then has to fail.
        LockHolder holder(path, 7);
        ASSERT_TRUE(holder.Locked());
        MessageCapture::answers = {IDNO};
        const Clock::time_point start = Clock::now();
        EXPECT_FALSE(store.ExecSql("UPDATE DbInfo SET value = 'refused' WHERE property = 'info';"));
        const auto waited = Clock::now() - start;
        // The wait may fall 100 ms short of the budget or run up to 1500 ms over it. The upper
        // bound also shows that the store gave up after the answer and did not start a second
        // round of waiting.
        EXPECT_GE(waited, std::chrono::milliseconds(kSqliteBusyBudget - 100));
        EXPECT_LT(waited, std::chrono::milliseconds(kSqliteBusyBudget + 1500));
        EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{"QRY_SQLITE_BUSY"});
    }
    // The second holder's destructor has waited for python's COMMIT, so this read meets no lock.
    // The value from the first block shows that the refused UPDATE left nothing behind.
    EXPECT_EQ(store.GetInfo("info"), "after the wait");
}

namespace {

/// A new database of the type soils in a fresh folder with the rows the sqlite3 client
/// inserted; empty when either step fails.
std::string ClientDatabase(const std::string& folder, const std::string& insert) {
    const std::string path = testenv::MakeDir(folder) + "/quelm.gdb";
    if (!SqliteCreateDatabaseFile(path, {"soils"})) return "";
    testenv::CommandResult written = testenv::Run("sqlite3 '" + path + "' \"" + insert + "\"");
    EXPECT_EQ(written.exitCode, 0) << written.output;
    return written.exitCode == 0 ? path : "";
}

}  // namespace

TEST(SqliteStoreExternal, RecordsWrittenByTheSqlite3ClientAreReadByTheStoreAndTheOtherWayRound) {
    if (!testenv::HaveTool("sqlite3")) GTEST_SKIP() << "sqlite3 missing";
    MessageCapture messages;
    const std::string path =
        ClientDatabase("records",
                       "INSERT INTO soils (path, name, data, date, owner, password, prot) VALUES "
                       "('soils\\\\Iowa', 'CLARION', '<Obj>client</Obj>', '01/02/2020 10:00:00 "
                       "AM', 'ann', 'E2', 'rwrw')");
    ASSERT_FALSE(path.empty());
    Owner owner;
    {
        QuelmDataStore_SQLite store(path, owner.db);
        ASSERT_TRUE(store.IsOpen());
        std::string data;
        // The row holds CLARION and the lookup asks for Clarion, so a match must not depend on the
        // case of the name.
        ASSERT_TRUE(store.ReadData("Clarion", "soils\\Iowa", data));
        EXPECT_EQ(data, "<Obj>client</Obj>");
        DbUserInfo info;
        ASSERT_TRUE(store.GetOwnerInfo("CLARION", "soils\\Iowa", info));
        // The group is read from the password column and the permissions from prot, so 'E2' and
        // 'rwrw' come back as group and perms.
        EXPECT_EQ(info.owner + "|" + info.group + "|" + info.perms + "|" + info.date,
                  "ann|E2|rwrw|01/02/2020 10:00:00 AM");
        // The apostrophe checks that the store escapes names in its SQL; a bare quote would end
        // the string literal early.
        ASSERT_TRUE(store.InsertRecord("it's", "soils\\Iowa", "<Obj>store</Obj>", {"bo", "E2_VOSK", "rw--", ""}));
        // Saving over an existing row replaces only its data: below, ann, E2 and rwrw are still
        // there and the row still comes first by rowid.
        ASSERT_TRUE(store.SaveData("CLARION", "soils\\Iowa", "<Obj>saved</Obj>"));
    }
    testenv::CommandResult read = testenv::Run(
        "sqlite3 '" + path + "' \"SELECT path, name, data, owner, password, prot FROM soils ORDER BY rowid\"");
    ASSERT_EQ(read.exitCode, 0) << read.output;
    EXPECT_EQ(read.output,
              "soils\\Iowa|CLARION|<Obj>saved</Obj>|ann|E2|rwrw\n"
              "soils\\Iowa|it's|<Obj>store</Obj>|bo|E2_VOSK|rw--\n");
    testenv::CommandResult check = testenv::Run("sqlite3 '" + path + "' 'PRAGMA integrity_check'");
    EXPECT_EQ(check.output, "ok\n");
}

TEST(SqliteStoreExternal, FoldersWrittenByTheSqlite3ClientAreTheStoresTreeAndListings) {
    if (!testenv::HaveTool("sqlite3")) GTEST_SKIP() << "sqlite3 missing";
    MessageCapture messages;
    // Ohio exists only through its DIR marker row, while Iowa and Story have no marker and exist
    // only through the paths of the objects in them.
    const std::string path =
        ClientDatabase("folders",
                       "INSERT INTO soils (path, name, data) VALUES ('soils\\\\Ohio', 'DIR', ''), "
                       "('soils\\\\Iowa\\\\Story', 'NICOLLET', '<Obj>n</Obj>'), "
                       "('soils\\\\Iowa', 'CLARION', '<Obj>c</Obj>')");
    ASSERT_FALSE(path.empty());
    Owner owner;
    {
        QuelmDataStore_SQLite store(path, owner.db);
        ASSERT_TRUE(store.IsOpen());
        QuelmNode* soils = store.GetNode("soils");
        ASSERT_NE(soils, nullptr);
        std::vector<std::string> folders;
        for (int i = 0; i < soils->ChildCount(); ++i)
            folders.emplace_back(soils->GetChildren()[i]->GetName());
        // Two rows lie under Iowa but it appears once, and it comes before Ohio although Ohio was
        // inserted first.
        EXPECT_EQ(folders, (std::vector<std::string>{"Iowa", "Ohio"}));
        // The count takes in subfolders: CLARION in Iowa itself and NICOLLET in Iowa\Story make 2.
        EXPECT_EQ(store.CountInFolder("soils\\Iowa", "soils", true), 2);
        ASSERT_TRUE(store.ListFolder("soils", "soils\\Ohio", nullptr));
        EXPECT_EQ(store.NextListed(nullptr), nullptr) << "the marker is no object";
        QuelmNode* story = store.GetNode("soils\\Iowa\\Story\\NICOLLET");
        ASSERT_NE(story, nullptr);
        ASSERT_TRUE(story->Load());
        ASSERT_TRUE(story->SetData("<Obj>through the node</Obj>"));
        // The store's block ends after this, so the client's read below shows that the text set on
        // the node reached the row.
        ASSERT_TRUE(story->Close(3)) << "saved without the access checks: no profiles here";
    }
    testenv::CommandResult read =
        testenv::Run("sqlite3 '" + path + "' \"SELECT data FROM soils WHERE name = 'NICOLLET'\"");
    EXPECT_EQ(read.output, "<Obj>through the node</Obj>\n");
}
