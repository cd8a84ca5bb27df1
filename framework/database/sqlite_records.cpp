// The SQLite store's records: reading, saving, inserting, moving, renaming, copying and
// deleting them, and their owner information. A record is looked for by its exact name and
// folder path first, then ignoring ASCII case; a write changes the one row found and nothing
// else. Every outside value is a bound parameter; LIKE patterns escape their wildcards.
#include <sqlite3.h>

#include <cstring>
#include <memory>
#include <set>

#include "framework/database/accesses.h"
#include "framework/database/db_message.h"
#include "framework/database/db_system.h"
#include "framework/database/sqlite_sql.h"
#include "framework/database/sqlite_store.h"
#include "framework/util/model_date.h"
#include "framework/util/text_helpers.h"
#include "platform/message_box/message_box.h"

using namespace sqlite_sql;

namespace {

/// The length, single quotes doubled, from which a folder path no longer fits its field.
constexpr size_t kMaxFolderPath = 511;

/// The date stamped on a saved record.
std::string SaveDate() {
    return OleDateNowText(1);
}

/// The exact match of a record. Searched by its name: a folder may hold thousands of
/// records while a name is nearly unique, and the '+' keeps the planner off the path index.
constexpr const char* kExactRecord = "name = ?1 AND +path = ?2 LIMIT 1";

/// A stored owner, group or permission text: "(null)" reads as empty.
std::string StoredText(const std::string& text) {
    // The comparison ignores case, so "(NULL)" is emptied too; other text passes unchanged.
    return StrEqualNoCase(text, "(null)") ? std::string() : text;
}

/// A permission text of fewer than 4 characters counts as none.
std::string StoredPermissions(const std::string& text) {
    // "(null)" has six characters and would pass the length test, so it is emptied first. "rwd"
    // becomes empty, while a text of exactly 4 characters is kept.
    const std::string stored = StoredText(text);
    return stored.size() < 4 ? std::string() : stored;
}

/// A full name taken apart: the folder path and the last name (empty for a type folder).
struct RecordName {
    std::string folder;
    std::string name;
};

// Cuts at the last backslash: "T\a\b" gives folder "T\a" and name "b". Without a backslash the
// whole text is the folder, so "T" gives folder "T" and an empty name, which callers have to test
// for.
RecordName SplitFullName(const std::string& path) {
    const std::string full = WithoutLead(path);
    const size_t cut = full.rfind('\\');
    if (cut == std::string::npos) return {full, ""};
    return {full.substr(0, cut), full.substr(cut + 1)};
}

// Move and Rename refuse such names because the backslash separates path parts: a record named
// "a\b" in "T" would be split by SplitFullName into folder "T\a" and name "b" and not be found by
// its full name.
bool HasBackslash(const std::string& name) {
    return name.find('\\') != std::string::npos;
}

}  // namespace

// Asks more than the m_open and m_readOnly test of the other writing methods: with an owner, that
// owner must also have been opened for writing, and its store, if it has one, must not be
// read-only. SaveData and Delete depend on this stricter test.
bool QuelmDataStore_SQLite::WritableByOwner() const {
    if (!m_open || m_readOnly) return false;
    if (!m_owner) return true;
    return (m_owner->openFlags & DB_OPEN_WRITE) && !(m_owner->store && m_owner->store->IsReadOnly());
}

// Searches in two passes, exact and then ignoring case, so an exact row wins even when other rows
// differ from it only in case. The rowid may be used only after FOUND; SEVERAL leaves the first
// hit in it. The error text is set only for FAILED.
QuelmDataStore_SQLite::Match QuelmDataStore_SQLite::FindRow(const std::string& table, const std::string& name,
                                                            const std::string& folder, long long& rowid,
                                                            std::string& error) {
    SqlText exact("SELECT rowid FROM \"%w\" WHERE %s", table.c_str(), kExactRecord);
    Statement first(m_statements, m_db, exact.c_str());
    int rc = first.Bind(1, name).Bind(2, folder).Step();
    if (rc == SQLITE_ROW) {
        rowid = first.Int(0);
        return Match::FOUND;
    }
    // Anything but "no row" ends the search here; going on would let a database error pass for a
    // missing record.
    if (rc != SQLITE_DONE) {
        error = ErrorText(m_db);
        return Match::FAILED;
    }
    // LIMIT 2 is enough to tell one match from several without reading them all. The escape
    // character is '^' because the backslash is the path separator and occurs in nearly every
    // pattern. SQLite's built-in LIKE folds only ASCII letters, so names that differ in the case
    // of other letters stay different.
    SqlText like("SELECT rowid FROM \"%w\" WHERE name LIKE ?1 ESCAPE '^' AND path LIKE ?2 ESCAPE '^' LIMIT 2",
                 table.c_str());
    Statement second(m_db, like.c_str());
    second.Bind(1, LikeText(name)).Bind(2, LikeText(folder));
    if ((rc = second.Step()) == SQLITE_DONE) return Match::NONE;
    if (rc != SQLITE_ROW) {
        error = ErrorText(m_db);
        return Match::FAILED;
    }
    // The rowid has to be read before the next Step, which leaves this row to find out whether a
    // second one matches.
    rowid = second.Int(0);
    rc = second.Step();
    if (rc == SQLITE_DONE) return Match::FOUND;
    if (rc == SQLITE_ROW) return Match::SEVERAL;
    error = ErrorText(m_db);
    return Match::FAILED;
}

// Hands back SQLITE_ROW with the statement standing on the record, so the caller reads the columns
// from it directly. SQLITE_DONE means no such record; other codes are failures with the error text
// filled in. Callers must go by the code and not by the pointer, which is set even when nothing
// was found. The columns are pasted into the SQL as they are, so they must be constant text.
int QuelmDataStore_SQLite::ReadRow(const std::string& name, const std::string& folderPath,
                                   const char* columns, std::unique_ptr<Statement>& row, std::string& error) {
    const std::string folder = WithoutLead(folderPath);
    const std::string table = TableOf(folder);
    // The exact row first, read at once.
    SqlText exact("SELECT %s FROM \"%w\" WHERE %s", columns, table.c_str(), kExactRecord);
    row = std::make_unique<Statement>(m_statements, m_db, exact.c_str());
    int rc = row->Bind(1, name).Bind(2, folder).Step();
    if (rc == SQLITE_ROW) return rc;
    if (rc != SQLITE_DONE) {
        error = ErrorText(m_db);
        return rc;
    }
    long long rowid = 0;
    const Match match = FindRow(table, name, folder, rowid, error);
    if (match == Match::NONE) return SQLITE_DONE;
    if (match == Match::FAILED) return SQLITE_ERROR;
    // SEVERAL arrives here together with FOUND: a read takes the first of the rows that differ
    // only in case, whereas UpdateRecord and Delete refuse to choose between them.
    SqlText sql("SELECT %s FROM \"%w\" WHERE rowid = ?1", columns, table.c_str());
    row = std::make_unique<Statement>(m_db, sql.c_str());
    rc = row->Bind(1, rowid).Step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) error = ErrorText(m_db);
    return rc;
}

// A missing record and a NULL data column give false silently; only a database error shows a
// message. The text is emptied first, so no old content survives a false result.
bool QuelmDataStore_SQLite::ReadData(const std::string& name, const std::string& folder, std::string& data) {
    data.clear();
    if (!m_open) return false;
    std::unique_ptr<Statement> row;
    std::string error;
    const int rc = ReadRow(name, folder, "data", row, error);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        const std::string where = WithoutLead(folder) + "\\" + name;
        DbMessage("Could not open '%s'.\n%s", where.c_str(), error.c_str(), MB_ICONSTOP);
        return false;
    }
    // NULL and empty are kept apart: an empty stored text still returns true, with empty data.
    if (rc != SQLITE_ROW || row->IsNull(0)) return false;
    data = row->Text(0);
    return true;
}

// The common path of every single-record update. The column text must number its parameters from
// ?1 in the order of the values, and the rowid takes the next number: SaveData passes two values,
// so the rowid is ?3. The failure text needs two %s, for the record's path and the error; null
// keeps errors silent. No match or several matches return false without a message.
bool QuelmDataStore_SQLite::UpdateRecord(const std::string& name, const std::string& folderPath,
                                         const char* columns, const std::vector<std::string>& values,
                                         const char* failure) {
    const std::string folder = WithoutLead(folderPath);
    const std::string table = TableOf(folder);
    long long rowid = 0;
    std::string error;
    const Match match = FindRow(table, name, folder, rowid, error);
    if (match == Match::NONE || match == Match::SEVERAL) return false;
    if (match == Match::FOUND) {
        SqlText sql("UPDATE \"%w\" SET %s WHERE rowid = ?%d", table.c_str(), columns,
                    static_cast<int>(values.size()) + 1);
        Statement update(m_db, sql.c_str());
        for (size_t i = 0; i < values.size(); ++i) update.Bind(static_cast<int>(i) + 1, values[i]);
        // An UPDATE that matches nothing is no error in SQLite. The count catches a row that
        // vanished between the search and the write, which then gives false without a message.
        if (update.Bind(static_cast<int>(values.size()) + 1, rowid).Run()) return sqlite3_changes(m_db) == 1;
        error = ErrorText(m_db);
    }
    const std::string where = folder + "\\" + name;
    if (failure) DbMessage(failure, where.c_str(), error.c_str(), MB_ICONSTOP);
    return false;
}

bool QuelmDataStore_SQLite::SaveData(const std::string& name, const std::string& folder,
                                     const std::string& data) {
    if (!WritableByOwner()) return false;
    // Data and date go into one UPDATE, so a record cannot end up with new data under its old
    // date.
    return UpdateRecord(name, folder, "data = ?1, date = ?2", {data, SaveDate()},
                        "Could not get save '%s'.\n%s");
}

// Adds a record and, for the first one of a type, the type's table. It does not look for a record
// already at that place; NewNode does so before calling. The group is kept in the column
// "password" and the permissions in "prot", a pairing that all reads and writes here have to
// follow.
bool QuelmDataStore_SQLite::InsertRecord(const std::string& name, const std::string& folderPath,
                                         const std::string& data, const DbUserInfo& user) {
    const std::string folder = WithoutLead(folderPath);
    if (name.empty() || folder.empty() || !m_open || m_readOnly || LiesBelowAnObject(folder)) return false;
    const std::string table = TableOf(folder);
    if (!IsTypeKnown(table) && !CreateType(table)) return false;
    SqlText sql(
        "INSERT INTO \"%w\" (path, name, data, date, owner, password, prot) VALUES (?, ?, ?, ?, ?, ?, ?)",
        table.c_str());
    Statement insert(m_db, sql.c_str());
    return insert.Bind(1, folder)
        .Bind(2, name)
        .Bind(3, data)
        .Bind(4, user.date)
        .Bind(5, user.owner)
        .Bind(6, user.group)
        .Bind(7, user.perms)
        .Run();
}

// Tests each part of the path after the type as a possible record. For "T\a\b" it asks for "a" in
// "T", then for "b" in "T\a"; a hit means the new record would lie below an object. A type folder
// alone has no backslash and gives false.
bool QuelmDataStore_SQLite::LiesBelowAnObject(const std::string& folderPath) {
    const std::string folder = WithoutLead(folderPath);
    for (size_t cut = folder.find('\\'); cut != std::string::npos; cut = folder.find('\\', cut + 1)) {
        const size_t next = folder.find('\\', cut + 1);
        const std::string part = folder.substr(cut + 1, next == std::string::npos ? std::string::npos : next - cut - 1);
        if (Exists(folder.substr(0, cut), part, 1)) return true;
    }
    return false;
}

// An empty name means the whole folder with everything below it, so a caller must not let a name
// become empty by accident. A record or folder that is already gone counts as success; several
// matches that differ only in case are refused without a message.
bool QuelmDataStore_SQLite::Delete(const std::string& name, const std::string& folderPath) {
    const std::string folder = WithoutLead(folderPath);
    if (folder.empty() || !WritableByOwner()) return false;
    const std::string table = TableOf(folder);
    long long rowid = 0;
    std::string error;
    bool ran = false;
    if (!name.empty()) {
        const Match match = FindRow(table, name, folder, rowid, error);
        if (match == Match::NONE) return true;
        if (match == Match::SEVERAL) return false;
        if (match == Match::FOUND) {
            SqlText sql("DELETE FROM \"%w\" WHERE rowid = ?1", table.c_str());
            Statement remove(m_db, sql.c_str());
            ran = remove.Bind(1, rowid).Run();
        }
    } else {
        const Match match = DeleteFolder(table, folder);
        if (match == Match::SEVERAL) return false;
        ran = match == Match::FOUND;
    }
    if (ran) return true;
    // FindRow has filled in its own error; after a failed DELETE or DeleteFolder the text still
    // has to be fetched from the connection.
    if (error.empty()) error = ErrorText(m_db);
    const std::string where = folder + "\\" + name;
    DbMessage("Could not remove '%s'.\n%s", where.c_str(), error.c_str(), MB_ICONSTOP);
    return false;
}

// Collects the rows completely before anything is changed, so DeleteFolder and RenameFolder do not
// alter the table while a search is still stepping through it. The list may be used only after
// FOUND.
QuelmDataStore_SQLite::Match QuelmDataStore_SQLite::FolderRows(const std::string& table,
                                                               const std::string& folder,
                                                               std::vector<FolderRow>& rows) {
    rows.clear();
    // The folder as spelt first: its path and every path below it, compared byte for byte.
    SqlText exact("SELECT rowid, path FROM \"%w\" WHERE path = ?1 OR (path >= ?2 AND path < ?3)",
                  table.c_str());
    Statement spelt(m_db, exact.c_str());
    // ']' is the character right after the backslash in ASCII, so the range from "T\a\" up to
    // "T\a]" holds exactly the paths that begin with "T\a\". Neighbours such as "T\ab" or "T\a-1"
    // fall outside it.
    spelt.Bind(1, folder).Bind(2, folder + "\\").Bind(3, folder + "]");
    int rc;
    while ((rc = spelt.Step()) == SQLITE_ROW) rows.push_back({spelt.Int(0), spelt.Text(1)});
    if (rc != SQLITE_DONE) return Match::FAILED;
    if (!rows.empty()) return Match::FOUND;
    // Else the one folder that differs only in case; none when several do.
    SqlText like("SELECT rowid, path FROM \"%w\" WHERE path LIKE ?1 ESCAPE '^' OR path LIKE ?2 ESCAPE '^'",
                 table.c_str());
    Statement cased(m_db, like.c_str());
    cased.Bind(1, LikeText(folder)).Bind(2, LikeText(folder) + "\\%");
    std::set<std::string> spellings;
    while ((rc = cased.Step()) == SQLITE_ROW) {
        rows.push_back({cased.Int(0), cased.Text(1)});
        // Only the folder's own part is compared, so case differences further down do not matter.
        // Folder "T\a" found as "T\A" and "T\A\x" is one spelling; "T\A" together with "t\a\x"
        // makes two and ends in SEVERAL.
        spellings.insert(rows.back().path.substr(0, folder.size()));
    }
    if (rc != SQLITE_DONE) return Match::FAILED;
    if (spellings.size() > 1) {
        rows.clear();
        return Match::SEVERAL;
    }
    return rows.empty() ? Match::NONE : Match::FOUND;
}

QuelmDataStore_SQLite::Match QuelmDataStore_SQLite::DeleteFolder(const std::string& table,
                                                                 const std::string& folder) {
    std::vector<FolderRow> rows;
    const Match match = FolderRows(table, folder, rows);
    // A folder without rows is reported as FOUND, so that Delete treats it as done, as it does a
    // missing record.
    if (match != Match::FOUND) return match == Match::NONE ? Match::FOUND : match;
    SqlText sql("DELETE FROM \"%w\" WHERE rowid = ?1", table.c_str());
    for (const FolderRow& row : rows) {
        Statement one(m_db, sql.c_str());
        if (!one.Bind(1, row.rowid).Run()) return Match::FAILED;
    }
    return Match::FOUND;
}

// Rewrites the path of every record in the folder and below it. All updates run inside one
// savepoint, so a failure part way takes back those already made. A folder without stored rows
// passes through the empty loop and gives true.
bool QuelmDataStore_SQLite::RenameFolder(const std::string& folderPath, const std::string& newFolderPath) {
    const std::string folder = WithoutLead(folderPath);
    const std::string renamed = WithoutLead(newFolderPath);
    if (folder.empty() || renamed.empty() || !m_open || m_readOnly) return false;
    // %q doubles single quotes, so "it's" counts as 5 characters. A quoted length of 510 still
    // passes, 511 is refused.
    SqlText quoted("%q", renamed.c_str());
    if (std::strlen(quoted.c_str()) >= kMaxFolderPath) {
        DbMessage("The new folder name is too long for the database field. Try using a shorter name.",
                  nullptr, nullptr, MB_ICONSTOP);
        return false;
    }
    // The rows would stay in the old type's table.
    const std::string table = TableOf(folder);
    if (!StrEqualNoCase(table, TableOf(renamed))) return false;
    std::vector<FolderRow> rows;
    const Match match = FolderRows(table, folder, rows);
    if (match == Match::SEVERAL) return false;
    if (match == Match::FAILED) {
        DbMessage("Could not rename folder '%s'.\nCause: %s", folder.c_str(), ErrorText(m_db).c_str(),
                  MB_ICONSTOP);
        return false;
    }
    // Cut in bytes: the old path's spelling has the same length in every row found.
    Exec(m_db, "SAVEPOINT rename_folder;");
    SqlText sql("UPDATE \"%w\" SET path = ?1 WHERE rowid = ?2", table.c_str());
    for (const FolderRow& row : rows) {
        Statement update(m_db, sql.c_str());
        // Keeps what follows the old folder path: renaming "T\a" to "T\new" turns "T\a\b" into
        // "T\new\b", and "T\a" itself, with nothing left over, into "T\new".
        if (!update.Bind(1, renamed + row.path.substr(folder.size())).Bind(2, row.rowid).Run()) {
            // Fetched before the rollback, whose own statements would replace the connection's
            // last error.
            const std::string error = ErrorText(m_db);
            // ROLLBACK TO undoes the changes but leaves the savepoint open; RELEASE is needed to
            // close it.
            Exec(m_db, "ROLLBACK TO rename_folder; RELEASE rename_folder;");
            const bool sub = row.path.size() > folder.size();
            DbMessage(
                sub ? "Could not rename subfolders of '%s'.\n%s" : "Could not rename folder '%s'.\nCause: %s",
                folder.c_str(), error.c_str(), MB_ICONSTOP);
            return false;
        }
    }
    Exec(m_db, "RELEASE rename_folder;");
    return true;
}

// Several matches that differ only in case also count as existing, so such a name is treated as
// taken. The last argument has no effect.
bool QuelmDataStore_SQLite::Exists(const std::string& folderPath, const std::string& name, int) {
    if (!m_open) return false;
    const std::string folder = WithoutLead(folderPath);
    long long rowid = 0;
    std::string error;
    const Match match = FindRow(TableOf(folder), name, folder, rowid, error);
    return match == Match::FOUND || match == Match::SEVERAL;
}

bool QuelmDataStore_SQLite::Move(const std::string& name, const std::string& folder,
                                 const std::string& newName, const std::string& newFolder) {
    if (HasBackslash(name) || HasBackslash(newName) || newName.empty() || !m_open || m_readOnly) return false;
    // The row stays in its type's table: a move to another type's folder is refused.
    if (!StrEqualNoCase(TableOf(WithoutLead(folder)), TableOf(WithoutLead(newFolder)))) return false;
    // Path and name change in one UPDATE, so the record is never stored half moved. The target
    // place is not searched here; a clash there is for the caller to settle.
    return UpdateRecord(name, folder, "path = ?1, name = ?2", {WithoutLead(newFolder), newName},
                        "Could not get rename '%s'.\n%s");
}

bool QuelmDataStore_SQLite::Rename(const std::string& name, const std::string& folder,
                                   const std::string& newName) {
    if (name.empty() || folder.empty() || newName.empty() || HasBackslash(name) || HasBackslash(newName) ||
        !m_open || m_readOnly)
        return false;
    // Only the name column is written; folder, data and date stay as they were.
    return UpdateRecord(name, folder, "name = ?1", {newName}, "Could not get rename '%s'.\n%s");
}

// Goes through ReadInfo only to supply its own failure text; the caller's date is left alone when
// this returns false.
bool QuelmDataStore_SQLite::GetDate(const std::string& name, const std::string& folder, std::string& date) {
    DbUserInfo info;
    if (!ReadInfo(name, folder, info, "Could not get date info for '%s'.\n%s")) return false;
    date = info.date;
    return true;
}

// Resets the info and presets the date before any test, so even after false the caller holds a
// usable date and otherwise default fields. ReadInfo overwrites them only once a row has been
// read.
bool QuelmDataStore_SQLite::GetOwnerInfo(const std::string& name, const std::string& folder,
                                         DbUserInfo& info) {
    info = DbUserInfo{};
    info.date = SaveDate();
    if (name.empty() || folder.empty()) return false;
    return ReadInfo(name, folder, info, "Could not get owner info for '%s'.\n%s");
}

// A missing record returns false silently and leaves the info as the caller passed it. The column
// order in the query fixes the indexes used below, so the two must be changed together.
bool QuelmDataStore_SQLite::ReadInfo(const std::string& name, const std::string& folder, DbUserInfo& info,
                                     const char* failure) {
    if (!m_open) return false;
    std::unique_ptr<Statement> row;
    std::string error;
    const int rc = ReadRow(name, folder, "date, owner, password, prot", row, error);
    if (rc == SQLITE_DONE) return false;
    if (rc != SQLITE_ROW) {
        DbMessage(failure, name.c_str(), error.c_str(), MB_ICONEXCLAMATION);
        return false;
    }
    info.date = row->Text(0);
    info.owner = StoredText(row->Text(1));
    info.group = StoredText(row->Text(2));
    info.perms = StoredPermissions(row->Text(3));
    return true;
}

bool QuelmDataStore_SQLite::ChangeOwner(const std::string& folder, const std::string& name,
                                        const std::string& owner) {
    if (!m_open || m_readOnly) return false;
    // This method takes the folder before the name, UpdateRecord the name before the folder. Both
    // are strings, so swapping them would compile and simply find no record.
    return UpdateRecord(name, folder, "owner = ?1", {owner}, "Could not change owner on '%s'.\n%s");
}

bool QuelmDataStore_SQLite::SetPermission(const std::string& folder, const std::string& name,
                                          const std::string* group, const std::string& permissions) {
    if (!m_open || m_readOnly) return false;
    // A null group leaves the stored group alone, while a pointer to an empty text clears it. The
    // permissions are written in both cases.
    if (group)
        return UpdateRecord(name, folder, "prot = ?1, password = ?2", {permissions, *group},
                            "Could not set permission on '%s'.\nCause: %s");
    return UpdateRecord(name, folder, "prot = ?1", {permissions},
                        "Could not set permission on '%s'.\nCause: %s");
}

bool QuelmDataStore_SQLite::CopyRecordTo(const std::string& name, const std::string& folder,
                                         QuelmDataStore& target) {
    if (name.empty() || folder.empty() || !m_open) return false;
    std::unique_ptr<Statement> row;
    std::string error;
    if (ReadRow(name, folder, "path, name, data, date, owner, password, prot", row, error) != SQLITE_ROW)
        return false;
    // The fields go in as owner, group, permissions and date, hence the index order 4, 5, 6, 3.
    // Only "(null)" is emptied here; a permission text shorter than 4 characters is copied as
    // stored, although ReadInfo would report it as empty.
    const DbUserInfo user{StoredText(row->Text(4)), StoredText(row->Text(5)), StoredText(row->Text(6)),
                          row->Text(3)};
    // The record as stored, also when it was found ignoring case.
    return target.InsertRecord(row->Text(1), row->Text(0), row->Text(2), user);
}

// ---- The file system's operations -----------------------------------------------------------

bool QuelmDataStore_SQLite::HoldsFolder(const std::string& folder) {
    // A folder has no row of its own in this search; it exists through the records in it or below
    // it. The second pattern is what finds "T\a" when its only record lies in "T\a\b". The '%' is
    // added after the escaping, so it stays a wildcard.
    SqlText sql("SELECT 1 FROM \"%w\" WHERE path LIKE ?1 ESCAPE '^' OR path LIKE ?2 ESCAPE '^' LIMIT 1",
                TableOf(folder).c_str());
    Statement any(m_db, sql.c_str());
    return any.Bind(1, LikeText(folder)).Bind(2, LikeText(folder) + "\\%").Step() == SQLITE_ROW;
}

// Stores the record first and then builds its node in the tree, so the node stands for something
// already saved. The first argument has no effect, and folders cannot be made this way.
QuelmNode* QuelmDataStore_SQLite::NewNode(const std::string&, const std::string& path, unsigned flags,
                                          const std::string& data) {
    RecordName where = SplitFullName(path);
    if ((flags & NEWNODE_FOLDER) || where.name.empty() || IsFolderMarker(where.name) || !m_open || m_readOnly)
        return nullptr;
    // A full path must not name both a record and a folder. This test keeps a record from taking a
    // folder's path; LiesBelowAnObject in InsertRecord keeps a folder from arising below a record.
    // Both ignore ASCII case.
    if (Exists(where.folder, where.name, 1) || HoldsFolder(WithoutLead(path))) return nullptr;
    const DbUserInfo user{UserAdminName(), AccessesThreadAdmin(), "", SaveDate()};
    if (!InsertRecord(where.name, where.folder, data, user)) return nullptr;
    return GetNodeCreate(where.folder + "\\" + where.name, NODE_OBJECT, NODE_ADD_NOTIFY);
}

// The type is tested before the read, so a path of an unknown type quietly gives null instead of a
// query on its table. An object with NULL data gives null as well, because ReadData returns false
// for it.
QuelmFind* QuelmDataStore_SQLite::FindRecord(const std::string& path) {
    const RecordName where = SplitFullName(path);
    std::string data;
    if (where.name.empty() || IsFolderMarker(where.name) ||
        !IsTypeKnown(TableOf(where.folder)) || !ReadData(where.name, where.folder, data))
        return nullptr;
    return new QuelmRecordFind(this, where.folder + "\\" + where.name, std::move(data));
}

bool QuelmDataStore_SQLite::GetUserInfo(const std::string& path, DbUserInfo& info) {
    const RecordName where = SplitFullName(path);
    // These early exits leave the caller's info untouched; past them GetOwnerInfo resets it, and
    // also turns away an empty name.
    if (IsFolderMarker(where.name) || !IsTypeKnown(TableOf(where.folder))) return false;
    return GetOwnerInfo(where.name, where.folder, info);
}

bool QuelmDataStore_SQLite::SetUserInfo(const std::string& path, const DbUserInfo& info) {
    const RecordName where = SplitFullName(path);
    if (IsFolderMarker(where.name)) return false;
    // All four pointers are set, so every field is written, empty ones included. To leave a field
    // unchanged, call SetUserFields with null for it.
    return SetUserFields(where.folder, where.name, info.owner.c_str(), info.group.c_str(), info.perms.c_str(),
                         info.date.c_str());
}

// Builds the column list from the fields that are not null. With only group and date given it
// becomes "password = ?1, date = ?2", and UpdateRecord adds the rowid as ?3. Errors stay silent
// because no failure text is passed.
bool QuelmDataStore_SQLite::SetUserFields(const std::string& folder, const std::string& name,
                                          const char* owner, const char* group, const char* permissions,
                                          const char* date) {
    if (folder.empty() || name.empty() || !m_open || m_readOnly) return false;
    std::string columns;
    std::vector<std::string> values;
    const std::pair<const char*, const char*> fields[] = {
        {"owner", owner}, {"password", group}, {"prot", permissions}, {"date", date}};
    for (const auto& [column, value] : fields) {
        if (!value) continue;
        // The value is added before the column text is built, so the list's size is already this
        // parameter's number, counted from 1.
        values.push_back(value);
        columns +=
            (columns.empty() ? "" : ", ") + std::string(column) + " = ?" + std::to_string(values.size());
    }
    // With nothing to write, the record is not even searched for, so true does not prove that it
    // exists.
    if (values.empty()) return true;
    return UpdateRecord(name, folder, columns.c_str(), values, nullptr);
}
