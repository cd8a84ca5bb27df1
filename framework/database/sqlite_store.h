// The SQLite store: one database file (.gdb, report archives .rpt) or an in-memory database
// holding the table objectMap, one table per object type and the properties table DbInfo.
// Opening checks the file, validates the tables and repairs what older versions left behind;
// every connection gets the busy handler and the store's SQL functions.
#pragma once
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "framework/database/obj_store.h"
#include "framework/database/sqlite_sql.h"

namespace sqlite_sql {
class Statement;
}
class QuelmNode_SQLite;
class QuelmFind_SQLite;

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
    /// Refused (false, nothing written) for a folder that lies below an object.
    bool InsertRecord(const std::string& name, const std::string& folder, const std::string& data,
                      const DbUserInfo& user) override;
    /// A leading part of the folder path (below its type) is an object: nothing may be stored
    /// there, since a row there would turn that object into a folder at the next open.
    bool LiesBelowAnObject(const std::string& folder);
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

    /// Sets the fields given (null keeps one) of the record found exactly; needs an open,
    /// writable store. Nothing given succeeds without SQL.
    bool SetUserFields(const std::string& folder, const std::string& name, const char* owner,
                       const char* group, const char* permissions, const char* date);
    /// Executes "VACUUM;".
    bool Compact() override;

    bool BeginListing() override;
    /// Rows whose path is like the folder path (ASCII case ignored).
    bool ListFolder(const std::string& table, const std::string& folder, const char* condition) override;
    int ListCount() override { return static_cast<int>(m_listing.rows.size()); }
    /// Skips the folder markers "DIR" and "__DIR".
    const char* NextListed(DbUserInfo* info) override;
    bool EndListing() override;
    bool ListTable(const std::string& table) override;
    const char* NextTableRow(DbUserInfo* info) override;
    bool ListSubtree(const std::string& table, const std::string& folder) override;
    bool NextSubtreeRow(DbRecordRow& row) override;
    /// The walk steps one statement over the table, so that a large type is not held in memory.
    bool BeginData(const std::string& table, DbRecordRow& row) override;
    bool NextData(DbRecordRow& row) override;
    void EndData() override;
    int CountTable(const std::string& table) override;
    int CountInFolder(const std::string& folder, const std::string& table, bool recursive) override;
    bool FindPaths(const std::string& path, std::string& fullPath) override;

    /// Makes the folder nodes of every type from the distinct paths of its rows.
    bool ListFolders() override;
    /// When open, the root's FindNodeEx of the path.
    QuelmNode* GetNode(const std::string& path) override;
    /// Encodes a path that is not encoded and marks the store as holding obsolete encodings.
    QuelmNode* GetNodeCreate(const std::string& path, int nodeFlags, int options) override;
    QuelmNode* MakeNode(const std::string& path, QuelmNode* parent, int nodeFlags) override;

    // The file system's operations, by full name, over the records. A folder is a path that
    // records lie in or below; the rows named "DIR" and "__DIR" only mark folders.
    /// Inserts an object owned by the administrator's (or the user's) name and the
    /// administrator group, dated now; folders are not made here. The node is the tree's.
    QuelmNode* NewNode(const std::string& table, const std::string& path, unsigned flags,
                       const std::string& data) override;
    /// The search of Find's flags (sqlite_find.h), or with kFindRecord the one record of a
    /// name with its data.
    QuelmFind* Find(const std::string& path, int mode) override;
    bool GetUserInfo(const std::string& path, DbUserInfo& info) override;
    /// Needs an open, writable store; the values are bound.
    bool SetUserInfo(const std::string& path, const DbUserInfo& info) override;
    bool CreateObject(const std::string& path, const std::string& data, bool overwrite, const char* owner,
                      const char* group, const char* permissions, const char* date) override;

    /// A new find of the store: its number, unique among the store's live finds.
    unsigned AttachFind(QuelmFind_SQLite* find);
    void DetachFind(QuelmFind_SQLite* find);

private:
    enum class Known { UNKNOWN, NO, YES };
    /// The record of a full name with its data; null when no object is stored there.
    QuelmFind* FindRecord(const std::string& path);
    /// The finds still open lose their store.
    void OrphanFinds();
    /// The rows of a listing: 5 columns for folder and type listings, 6 for a subtree.
    struct Listing {
        std::vector<std::vector<std::string>> rows;
        size_t position = 0;
        int columns = 0;
    };
    /// Reads every row of a statement into the listing; false on an SQL error.
    bool FillListing(const std::string& sql, const std::vector<std::string>& values, int columns);
    /// The root of the node tree, made on first use.
    QuelmNode_SQLite& Root();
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
    /// The schema can be read; false (after the message and the last-error text naming the
    /// path) when another program holds the file locked beyond the busy handler's waits.
    bool IsReadable();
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
    /// Gives the active profile's group to every record that does not fit the filter, where
    /// the record access test allows it; false (after its message) when any record refuses.
    bool TakeControl(const std::string& filter);

    sqlite3* m_db = nullptr;
    SqliteBusyState m_busy;
    /// The statements of the record lookups, kept for reuse.
    sqlite_sql::StatementCache m_statements;
    Known m_hasDbInfo = Known::UNKNOWN;
    Known m_locked = Known::UNKNOWN;
    std::optional<std::string> m_group;
    std::unique_ptr<QuelmNode_SQLite> m_root;
    Listing m_listing;
    std::string m_listed;  ///< the text NextListed and NextTableRow give
    std::unique_ptr<sqlite_sql::Statement> m_walk;
    std::set<QuelmFind_SQLite*> m_finds;
    unsigned m_findNumber = 0;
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
/// Keeps the SQL that a database file carries from running on the connection: triggers and
/// views off, functions called from the schema untrusted, the defensive mode on (no writes
/// to the schema itself); false when SQLite refuses one of them.
bool SqliteHardenConnection(sqlite3* db);
/// The triggers and views the database holds, each as "trigger NAME" or "view NAME", in
/// the schema's order; the connection never runs them.
std::vector<std::string> SqliteSchemaCode(sqlite3* db);

// The import list: the temporary table ImportList of a database import, one row per record
// the import considers, on a connection the caller gives.
/// Creates the table when it is absent.
bool ImportListCreate(sqlite3* db);
/// Adds the row of one record of the source store (its folder, name and owner information);
/// false when the source has no such record or the insert fails.
bool ImportListAddRecord(sqlite3* db, QuelmDataStore& source, const std::string& objectPath);
/// Adds the rows of every record of a folder of the source and of the folders below it;
/// false when the folder lists nothing or an insert fails.
bool ImportListAdd(sqlite3* db, QuelmDataStore& source, const std::string& table, const std::string& folder);
