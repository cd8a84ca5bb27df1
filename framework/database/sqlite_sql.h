// The SQLite store's statement helpers: texts made by SQLite's own formatting, prepared
// statements with bound texts, and plain execution with the error text.
#pragma once
#include <sqlite3.h>

#include <map>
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

/// Prepared statements of one connection kept for reuse, by their text; finalize them with
/// Clear before the connection closes.
class StatementCache {
public:
    struct Entry {
        sqlite3_stmt* stmt = nullptr;
        bool busy = false;
    };
    ~StatementCache() { Clear(); }
    void Clear() {
        for (auto& [text, entry] : m_entries) sqlite3_finalize(entry.stmt);
        m_entries.clear();
    }
    /// The kept statement of the text, prepared on first use; null while it is in use (a
    /// nested use prepares its own) or when it does not prepare.
    Entry* Take(sqlite3* db, const char* sql) {
        Entry& entry = m_entries[sql];
        if (entry.busy) return nullptr;
        if (!entry.stmt && sqlite3_prepare_v2(db, sql, -1, &entry.stmt, nullptr) != SQLITE_OK) {
            sqlite3_finalize(entry.stmt);
            entry.stmt = nullptr;
            return nullptr;
        }
        entry.busy = true;
        return &entry;
    }

private:
    std::map<std::string, Entry> m_entries;
};

/// One prepared statement with its bound texts.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) m_stmt = nullptr;
    }
    /// A statement of the cache, given back reset when this one ends.
    Statement(StatementCache& cache, sqlite3* db, const char* sql) : m_kept(cache.Take(db, sql)) {
        if (m_kept)
            m_stmt = m_kept->stmt;
        else if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            m_stmt = nullptr;
    }
    ~Statement() {
        if (!m_kept) {
            sqlite3_finalize(m_stmt);
            return;
        }
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        m_kept->busy = false;
    }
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
    StatementCache::Entry* m_kept = nullptr;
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

/// A path without its one leading '\'.
inline std::string WithoutLead(const std::string& path) {
    return path.compare(0, 1, "\\") == 0 ? path.substr(1) : path;
}

/// The table of a folder path: its first name.
inline std::string TableOf(const std::string& folder) {
    return folder.substr(0, folder.find('\\'));
}

/// A LIKE pattern that matches the text alone, ASCII case ignored (escape character '^').
inline std::string LikeText(const std::string& text) {
    std::string pattern;
    for (char c : text) {
        if (c == '%' || c == '_' || c == '^') pattern += '^';
        pattern += c;
    }
    return pattern;
}

/// The rows named "DIR" and "__DIR" only mark folders.
inline bool IsFolderMarker(const std::string& name) {
    return name == "DIR" || name == "__DIR";
}

}  // namespace sqlite_sql
