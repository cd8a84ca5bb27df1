// A database file survives a process killed in the middle of a batch of saves: SQLite's
// integrity check passes, and every record holds either its old or its new data.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "framework/database/db_system.h"
#include "framework/database/sqlite_store.h"
#include "tests/framework/database/sqlite_fixture.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_env.h"

namespace {

// Parent and child both use this count, since the check at the end expects exactly these names. A
// long batch makes it likely that the kill lands inside it.
constexpr int kRecords = 400;

std::string Name(int i) {
    return "r" + std::to_string(i);
}

/// The child: saves every record's new data, telling the parent after the first save.
[[noreturn]] void SaveBatch(const std::string& path, int ready) {
    // The child opens its own connection after the fork, because SQLite connections must not be
    // carried across one.
    testenv::SqliteOwner writer{DB_OPEN_READ | DB_OPEN_WRITE};
    QuelmDataStore_SQLite store(path, writer.db);
    // _exit ends the child without running the test program's exit handlers or returning into the
    // parent's test code.
    if (!store.IsOpen()) _exit(2);
    for (int i = 0; i < kRecords; ++i) {
        // The long tail makes a partly written record visible: it would equal neither the old nor
        // the new text.
        if (!store.SaveData(Name(i), "soils\\batch", "new " + Name(i) + std::string(2000, 'n'))) _exit(3);
        if (i == 0 && write(ready, "s", 1) != 1) _exit(4);
    }
    _exit(0);
}

}  // namespace

TEST(SqliteIntegrity, AKilledBatchOfSavesLeavesEachRecordOldOrNew) {
    testenv::MessageCapture messages;
    const std::string path = testenv::MakeDir("sqlite_integrity") + "/batch.gdb";
    ASSERT_TRUE(SqliteCreateDatabaseFile(path, {"soils"}));
    {
        // The block closes this store before the fork, so the child inherits no open connection
        // from it.
        testenv::SqliteOwner writer{DB_OPEN_READ | DB_OPEN_WRITE};
        QuelmDataStore_SQLite store(path, writer.db);
        ASSERT_TRUE(store.IsOpen());
        ASSERT_TRUE(store.ExecSql("BEGIN;"));
        for (int i = 0; i < kRecords; ++i)
            ASSERT_TRUE(store.InsertRecord(Name(i), "soils\\batch", "old " + Name(i), {}));
        ASSERT_TRUE(store.ExecSql("COMMIT;"));
    }
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeEnds[0]);
        SaveBatch(path, pipeEnds[1]);
    }
    // With the parent's write end closed, a child that dies early makes the read return 0 instead
    // of blocking for good.
    close(pipeEnds[1]);
    char signal = 0;
    ASSERT_EQ(read(pipeEnds[0], &signal, 1), 1) << "the child saved its first record";
    usleep(2000);
    kill(child, SIGKILL);
    int status = 0;
    // Waiting ensures the child is gone and its file locks released before the file is opened
    // again.
    waitpid(child, &status, 0);
    close(pipeEnds[0]);

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(testenv::SqliteRows(db, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
    // Rowid order matches the insert order, so row i belongs to Name(i): row 0 is "r0|old r0" or
    // its new form.
    const std::vector<std::string> rows =
        testenv::SqliteRows(db, "SELECT name, data FROM soils ORDER BY rowid");
    sqlite3_close(db);
    ASSERT_EQ(rows.size(), static_cast<size_t>(kRecords));
    int saved = 0;
    for (int i = 0; i < kRecords; ++i) {
        const std::string oldRow = Name(i) + "|old " + Name(i);
        const std::string newRow = Name(i) + "|new " + Name(i) + std::string(2000, 'n');
        EXPECT_TRUE(rows[i] == oldRow || rows[i] == newRow) << rows[i].substr(0, 40);
        saved += rows[i] == newRow;
    }
    EXPECT_GE(saved, 1) << "the first save was made before the kill";
}
