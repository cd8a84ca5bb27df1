// The SQLite store: one database file (.gdb, report archives .rpt) or an in-memory database
// holding the table objectMap, one table per object type and the properties table DbInfo.
// Opening checks the file, validates the tables and repairs what older versions left behind;
// every connection gets the busy handler and the store's SQL functions.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/database/obj_store.h"

namespace sqlite_sql {
class Statement;
}

/// The time the busy handler waits in all before it asks whether to keep waiting, in ms.
inline constexpr int kSqliteBusyBudget = 5000;

/// What the busy handler of one connection keeps.
struct SqliteBusyState {
    int budget = kSqliteBusyBudget;
    int roundStart = 0;  ///< SQLite's call count at which the current round of waits began
};

class QuelmDataStore_SQLite : public QuelmDataStore_Base {
public:
    /// Opens, validates and upgrades the database at the location (":memory:" for one in
    /// memory); the caller tests IsOpen.
    QuelmDataStore_SQLite(const std::string& location, CDbSystem* owner);
    ~QuelmDataStore_SQLite() override;
    QuelmDataStore_SQLite(const QuelmDataStore_SQLite&) = delete;
    QuelmDataStore_SQLite& operator=(const QuelmDataStore_SQLite&) = delete;

    const char* GetTypeName() const override { return "sqlite2"; }
    /// The DbInfo "locked" value read as a number, cached.
    bool IsLocked() override;
    bool CreateDatabase(const std::string& location, const std::vector<std::string>& types) override;
    /// objectMap has a row of the type.
    bool IsTypeKnown(const std::string& type) override;
    bool AddType(const std::string& type) override;
    /// On: synchronous writes FULL; off: NORMAL (never OFF, which a power loss can corrupt).
    /// Either way the page cache grows to 5000 pages.
    bool SetSynchronous(bool on) override;
    void EndCopy() override {}
    bool ExecSql(const std::string& sql) override;
    sqlite3* GetSqlHandle() override { return m_db; }
    bool HasDbInfo() override;
    std::optional<std::string> GetInfo(const char* property) override;
    std::optional<std::string> SetInfo(const std::string& property, const std::string& value) override;

    bool ReadData(const std::string& name, const std::string& folder, std::string& data) override;
    bool SaveData(const std::string& name, const std::string& folder, const std::string& data) override;
    bool InsertRecord(const std::string& name, const std::string& folder, const std::string& data,
                      const DbUserInfo& user) override;
    bool Delete(const std::string& name, const std::string& folder) override;
    bool Exists(const std::string& folder, const std::string& name, int kind) override;
    bool Move(const std::string& name, const std::string& folder, const std::string& newName,
              const std::string& newFolder) override;
    bool Rename(const std::string& name, const std::string& folder, const std::string& newName) override;
    /// Renames a folder and the folders below it, within its type.
    bool RenameFolder(const std::string& folder, const std::string& newFolder) override;
    bool GetDate(const std::string& name, const std::string& folder, std::string& date) override;
    bool GetOwnerInfo(const std::string& name, const std::string& folder, DbUserInfo& info) override;
    bool ChangeOwner(const std::string& folder, const std::string& name, const std::string& owner) override;
    bool SetPermission(const std::string& folder, const std::string& name, const std::string* group,
                       const std::string& permissions) override;
    bool CopyRecordTo(const std::string& name, const std::string& folder, QuelmDataStore& target) override;

    // The file system's operations, by full name, over the records. A folder is a path that
    // records lie in or below; the rows named "DIR" and "__DIR" only mark folders.
    QuelmNodePtr GetNode(const std::string& path) override;
    /// Inserts an object owned by the administrator's (or the user's) name and the
    /// administrator group, dated now; folders are not made here.
    QuelmNodePtr NewNode(const std::string& table, const std::string& path, unsigned flags,
                         const std::string& data) override;
    QuelmFindPtr Find(const std::string& path, int mode) override;
    bool GetUserInfo(const std::string& path, DbUserInfo& info) override;
    /// Needs an open, writable store; the values are bound.
    bool SetUserInfo(const std::string& path, const DbUserInfo& info) override;

private:
    class RecordNode;
    enum class Known { UNKNOWN, NO, YES };
    /// Records lie in the folder or below it (ASCII case ignored).
    bool HoldsFolder(const std::string& folder);
    /// How a record was looked for.
    enum class Match { FOUND, NONE, SEVERAL, FAILED };
    /// The rowid of a record, exact first, then ignoring ASCII case; SEVERAL when only case
    /// tells rows apart; FAILED (with SQLite's error text) on an SQL error.
    Match FindRow(const std::string& table, const std::string& name, const std::string& folder,
                  long long& rowid, std::string& error);
    /// Reads the columns of a record's row (found as FindRow finds it): SQLITE_ROW with the
    /// statement on the row, SQLITE_DONE when there is none, else an error with SQLite's text.
    int ReadRow(const std::string& name, const std::string& folder, const char* columns,
                std::unique_ptr<sqlite_sql::Statement>& row, std::string& error);
    /// Open and writable, and so is the database that opened the store.
    bool WritableByOwner() const;
    /// Updates the columns ("a = ?1, b = ?2") of the one row of a record with the values;
    /// false when the record is missing or ambiguous, or (after the failure message, when one
    /// is given, with the folder path, the name and SQLite's error) on an SQL error.
    bool UpdateRecord(const std::string& name, const std::string& folder, const char* columns,
                      const std::vector<std::string>& values, const char* failure);
    struct FolderRow {
        long long rowid;
        std::string path;
    };
    /// The rows in and below a folder: of its exact spelling, else of the one spelling that
    /// differs in case (SEVERAL, with no rows, when more do).
    Match FolderRows(const std::string& table, const std::string& folder, std::vector<FolderRow>& rows);
    /// Deletes a folder and everything below it: the rows of its exact spelling, else of the
    /// one spelling that differs in case (SEVERAL, deleting none, when more do).
    Match DeleteFolder(const std::string& table, const std::string& folder);
    /// The owner information and date of a record; false when it is missing, or (after the
    /// message with the name and SQLite's error) on an SQL error.
    bool ReadInfo(const std::string& name, const std::string& folder, DbUserInfo& info, const char* failure);
    /// Creates the type's table with its indexes and its objectMap row.
    bool CreateType(const std::string& type);
    /// The checks of the file before SQLite opens it; false (after the message) to stop.
    bool CheckFile();
    bool ValidateAndUpgrade();
    bool ReadObjectMap();
    /// Warns about the first type table with records of empty data; false when a table
    /// cannot be counted.
    bool WarnAboutEmptyData();
    void CreateIndexes(const std::string& table);
    void MakeDbInfoUnique();
    void InsertDefaultInfo();
    void ConvertDates();
    void RepairEmptyNames();
    /// Writes a property; false on an SQL error.
    bool PutInfo(const std::string& property, const std::string& value);
    /// Records whose group does not fit the filter exist (or cannot be counted).
    bool FilterConflicts(const std::string& filter);

    sqlite3* m_db = nullptr;
    SqliteBusyState m_busy;
    Known m_hasDbInfo = Known::UNKNOWN;
    Known m_locked = Known::UNKNOWN;
    std::optional<std::string> m_group;
};

/// Creates a database file with objectMap and the type tables; false when SQLite cannot open
/// the file or the schema fails.
bool SqliteCreateDatabaseFile(const std::string& path, const std::vector<std::string>& types);
/// Creates objectMap, then each type's table and its objectMap row; false (after the message)
/// on the first failure, also for a type named twice.
bool SqliteCreateSchema(sqlite3* db, const std::vector<std::string>& types);
/// The wait of the busy handler's try n (1 on the first) with the budget: the time to sleep in
/// ms, or -1 when the budget is spent and the user is to be asked.
int SqliteBusyDelay(int budget, int n);
/// Installs the busy handler over the state, which must outlive the connection.
void SqliteInstallBusyHandler(sqlite3* db, SqliteBusyState* state);
/// Registers FnGetDateTime, FnFixDateTime and FnReplace; false (after the message) when one
/// fails, and no further function is registered.
bool SqliteRegisterUserFunctions(sqlite3* db);
/// The connection has a table of the name.
bool SqliteTableExists(sqlite3* db, const std::string& name);
