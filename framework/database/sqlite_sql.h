// The SQLite store's statement helpers: texts made by SQLite's own formatting, prepared
// statements with bound texts, and plain execution with the error text.
#pragma once
#include <sqlite3.h>

#include <string>

namespace sqlite_sql {

/// A statement text built by SQLite's formatting (%q, %w), freed with the object.
class SqlText {
public:
    template <class... Args>
    explicit SqlText(const char* format, Args... args) : m_text(sqlite3_mprintf(format, args...)) {}
    ~SqlText() { sqlite3_free(m_text); }
    SqlText(const SqlText&) = delete;
    SqlText& operator=(const SqlText&) = delete;
    const char* c_str() const { return m_text ? m_text : ""; }

private:
    char* m_text;
};

/// One prepared statement with its bound texts.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) m_stmt = nullptr;
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool Ok() const { return m_stmt != nullptr; }
    Statement& Bind(int index, const std::string& text) {
        if (m_stmt)
            sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(int index, long long number) {
        if (m_stmt) sqlite3_bind_int64(m_stmt, index, number);
        return *this;
    }
    /// SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() { return m_stmt ? sqlite3_step(m_stmt) : SQLITE_ERROR; }
    /// Runs a statement that gives no rows to read; true when it ran to its end.
    bool Run() {
        int rc;
        while ((rc = Step()) == SQLITE_ROW) {
        }
        return rc == SQLITE_DONE;
    }
    bool IsNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }
    std::string Text(int column) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return text ? std::string(text, sqlite3_column_bytes(m_stmt, column)) : std::string();
    }
    long long Int(int column) const { return sqlite3_column_int64(m_stmt, column); }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

/// Executes statements; the SQLite error text, empty on success.
inline bool Exec(sqlite3* db, const char* sql, std::string* error = nullptr) {
    char* message = nullptr;
    const bool ok = sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK;
    if (error) *error = message ? message : (ok ? "" : sqlite3_errmsg(db));
    sqlite3_free(message);
    return ok;
}

inline std::string ErrorText(sqlite3* db) {
    return sqlite3_errmsg(db);
}

}  // namespace sqlite_sql
