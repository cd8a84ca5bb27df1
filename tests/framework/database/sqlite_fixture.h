// Helpers of the SQLite store's tests: a database that opened a store with given flags, SQL
// run and rows read with SQLite directly, and a writable in-memory store.
#pragma once
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "framework/database/db_system.h"
#include "framework/database/sqlite_store.h"
#include "tests/support/message_capture.h"

namespace testenv {

/// A database that opened a store with the flags, for the store's read-only decision.
struct SqliteOwner {
    explicit SqliteOwner(int flags) : db(new CDbSystem(-1, "", flags, nullptr)) {}
    ~SqliteOwner() { db->Delete(); }
    SqliteOwner(const SqliteOwner&) = delete;
    SqliteOwner& operator=(const SqliteOwner&) = delete;
    CDbSystem* db;
};

/// Executes statements on an open connection, expecting them to succeed.
inline void SqliteExec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "") << sql;
    sqlite3_free(error);
}

/// The rows of a query on an open connection, columns joined by '|', NULL as "NULL".
inline std::vector<std::string> SqliteRows(sqlite3* db, const std::string& sql) {
    std::vector<std::string> rows;
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sql;
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
        std::string row;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            row += (i ? "|" : "") + std::string(text ? text : "NULL");
        }
        rows.push_back(row);
    }
    sqlite3_finalize(stmt);
    return rows;
}

/// A writable in-memory store with the type climates, its messages captured.
struct SqliteClimatesTest : ::testing::Test {
    MessageCapture messages;
    SqliteOwner writer{DB_OPEN_READ | DB_OPEN_WRITE};
    QuelmDataStore_SQLite store{":memory:", writer.db};

    void SetUp() override {
        ASSERT_TRUE(store.IsOpen());
        ASSERT_TRUE(store.AddType("climates"));
    }
    void Sql(const std::string& sql) { SqliteExec(store.GetSqlHandle(), sql); }
};

}  // namespace testenv
