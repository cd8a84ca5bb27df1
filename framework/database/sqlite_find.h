// The SQLite store's find: a search of one object type, or of every readable type, for
// objects and folders below a path, with its results kept in a temporary table of the
// store's connection and walked by position.
#pragma once
#include <string>

#include "framework/database/quelm_node.h"

class QuelmDataStore_SQLite;
struct sqlite3;

/// Flags of a store's Find.
enum FindFlags : int {
    FIND_KIND_MASK = 0x3,     ///< 1 objects, 2 folders, 3 both; 0 finds nothing
    FIND_OBJECTS = 0x1,
    FIND_FOLDERS = 0x2,
    FIND_RECURSIVE = 0x4,     ///< everything below, with every folder on the way once
    FIND_OWN_FOLDER = 0x8,    ///< the argument's own folder is reported as well
    FIND_EXACT = 0x10,        ///< the argument names one object or folder
    FIND_TYPES = 0x400,       ///< the readable types instead of a search
    FIND_CUSTOM_SQL = kFindRawText,  ///< the argument is a SELECT statement
    /// Every flag a caller of the function API may give.
    FIND_PUBLIC_FLAGS = 0x7 | 0x8 | 0x10 | 0x400 | 0x800,
};

/// Why the calling thread's latest find of an SQLite store was refused ("the SQL was
/// refused: ..."); empty when it was not, and cleared at the start of every find.
std::string& SqliteFindRefusal();

class QuelmFind_SQLite : public QuelmFind {
public:
    /// A find with an empty results table on the store's connection; Valid() tells whether
    /// the table was made.
    QuelmFind_SQLite(QuelmDataStore_SQLite* store, std::string argument, int flags);
    ~QuelmFind_SQLite() override;
    QuelmFind_SQLite(const QuelmFind_SQLite&) = delete;
    QuelmFind_SQLite& operator=(const QuelmFind_SQLite&) = delete;

    bool Valid() const { return m_valid; }
    /// Checks the results table, then destroys the find.
    void Close() override;
    int Count() override;
    QuelmFind* Dup() override;
    /// The text of a field of the current result, in a buffer shared by every find until the
    /// next call; null outside the results.
    const char* GetInfo(int field) override;
    int SeekRelative(int offset) override;
    int Seek(int index) override;

    /// Adds a result row; with "unable to open database file" it tries again, at most 20
    /// times. Whether the last attempt succeeded.
    bool AddRow(const std::string& table, long long rowid, char type, const std::string& text, bool orIgnore = false);
    /// Copies every row of another find of the same connection after this one's.
    bool CopyRowsOf(const QuelmFind_SQLite& other);
    /// The store has gone: nothing is dropped any more.
    void Orphan() { m_sqlStore = nullptr; }
    const std::string& Argument() const { return m_argument; }
    int Flags() const { return m_flags; }

private:
    sqlite3* Db() const;
    /// The results table is among the temporary tables; else the last error tells so.
    void CheckResultsTable();

    QuelmDataStore_SQLite* m_sqlStore;
    std::string m_table;  ///< QuelmFind_<n>_Results
    std::string m_argument;
    int m_flags;
    int m_count = 0;      ///< 0: not counted yet
    bool m_valid = false;
};
