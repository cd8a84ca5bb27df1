// Helpers of the SQLite store's tests: a database that opened a store with given flags, and
// the rows of a query read with SQLite directly.
#pragma once
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "framework/database/db_system.h"

namespace testenv {

/// A database that opened a store with the flags, for the store's read-only decision.
struct SqliteOwner {
    explicit SqliteOwner(int flags) : db(new CDbSystem(-1, "", flags, nullptr)) {}
    ~SqliteOwner() { db->Delete(); }
    SqliteOwner(const SqliteOwner&) = delete;
    SqliteOwner& operator=(const SqliteOwner&) = delete;
    CDbSystem* db;
};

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

}  // namespace testenv
