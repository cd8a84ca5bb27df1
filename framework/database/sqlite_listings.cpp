// The SQLite store's listings (a folder, a type, a subtree), the walk over a type's records,
// the counts, the find of a record by its name alone, compacting, and the import list that a
// database import fills. Folder paths are matched with LIKE, ASCII case ignored, and every
// outside value is a bound parameter.
#include <sqlite3.h>

#include "framework/database/db_message.h"
#include "framework/database/db_system.h"
#include "framework/database/sqlite_sql.h"
#include "framework/database/sqlite_store.h"
#include "framework/util/text_helpers.h"
#include "platform/message_box/message_box.h"

using namespace sqlite_sql;

namespace {

// The column count also serves as the kind of the listing kept in m_listing: ListFolder leaves 5,
// ListTable leaves -5 and ListSubtree 6. Each Next function compares it first, so rows of one
// shape are not read with the field order of another.
constexpr int kFolderColumns = 5;
constexpr int kSubtreeColumns = 6;

/// A stored owner, group or permission text: "(null)" reads as empty.
std::string Stored(const std::string& text) {
    return StrEqualNoCase(text, "(null)") ? std::string() : text;
}

/// A permission text of fewer than 4 characters counts as none.
std::string StoredPermissions(const std::string& text) {
    // The "(null)" test must come first: that text has 6 characters and would otherwise pass the
    // length test as a permission text.
    const std::string stored = Stored(text);
    return stored.size() < 4 ? std::string() : stored;
}

/// The rows in a folder or below it: "path LIKE ?1 ... OR path LIKE ?2".
constexpr const char* kInOrBelow = "(path LIKE ?1 ESCAPE '^' OR path LIKE ?2 ESCAPE '^')";

}  // namespace

// Reads the whole result into memory, so the Next functions walk m_listing by position and no
// statement stays open between their calls. Values are bound in order: values[0] becomes ?1,
// values[1] becomes ?2.
bool QuelmDataStore_SQLite::FillListing(const std::string& sql, const std::vector<std::string>& values,
                                        int columns) {
    m_listing = Listing{};
    m_listing.columns = columns;
    Statement rows(m_db, sql.c_str());
    for (size_t i = 0; i < values.size(); ++i) rows.Bind(static_cast<int>(i) + 1, values[i]);
    int rc;
    while ((rc = rows.Step()) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int c = 0; c < columns; ++c) row.push_back(rows.Text(c));
        m_listing.rows.push_back(std::move(row));
    }
    // Any end but SQLITE_DONE is an error, and the rows read so far are dropped, so that a partial
    // listing is never taken for a whole one.
    if (rc == SQLITE_DONE) return true;
    m_listing = Listing{};
    return false;
}

bool QuelmDataStore_SQLite::BeginListing() {
    m_listing = Listing{};
    return m_open;
}

bool QuelmDataStore_SQLite::EndListing() {
    m_listing = Listing{};
    return true;
}

// False stands for a closed store, a failed read and a folder without rows alike. The condition
// goes into the statement as SQL text, so it must be a complete expression; its parentheses keep
// an OR inside it from widening the path test.
bool QuelmDataStore_SQLite::ListFolder(const std::string& table, const std::string& folder,
                                       const char* condition) {
    m_listing = Listing{};
    if (!m_open) return false;
    const std::string extra = condition && *condition ? std::string(" AND (") + condition + ")" : "";
    // A table name cannot be a bound parameter, so it is formatted with %w between double quotes,
    // which doubles any quote inside the name.
    SqlText sql(
        "SELECT name, date, owner, password, prot FROM \"%w\" WHERE path LIKE ?1 ESCAPE '^'%s ORDER BY name",
        table.c_str(), extra.c_str());
    return FillListing(sql.c_str(), {LikeText(WithoutLead(folder))}, kFolderColumns) &&
           !m_listing.rows.empty();
}

// Steps through what ListFolder read, passing over folder marker rows. The returned name lives in
// m_listed and changes with the next listed row. At the end, or when the listing is of another
// kind, the listing is cleared and null returned.
const char* QuelmDataStore_SQLite::NextListed(DbUserInfo* info) {
    while (m_listing.columns == kFolderColumns && m_listing.position < m_listing.rows.size()) {
        const std::vector<std::string>& row = m_listing.rows[m_listing.position++];
        if (IsFolderMarker(row[0])) continue;
        // The fields follow the SELECT in ListFolder: 0 name, 1 date, 2 owner, 3 password, 4 prot.
        // A change to that column list has to be made here too.
        if (info) *info = DbUserInfo{row[2], row[3], StoredPermissions(row[4]), row[1]};
        m_listed = row[0];
        return m_listed.c_str();
    }
    m_listing = Listing{};
    return nullptr;
}

bool QuelmDataStore_SQLite::ListTable(const std::string& table) {
    m_listing = Listing{};
    if (!m_open) return false;
    SqlText sql("SELECT path, name, date, owner, prot FROM \"%w\" ORDER BY name", table.c_str());
    if (!FillListing(sql.c_str(), {}, kFolderColumns)) {
        DbMessage("Could not get records for table '%s'.\n%s", table.c_str(), ErrorText(m_db).c_str(),
                  MB_ICONEXCLAMATION);
        return false;
    }
    // Marked as a type listing: its rows begin with the path.
    m_listing.columns = -kFolderColumns;
    return !m_listing.rows.empty();
}

// Unlike NextListed this returns marker rows as well, and it joins path and name into one text.
// The second field of the user information stays empty because ListTable does not select the
// password column.
const char* QuelmDataStore_SQLite::NextTableRow(DbUserInfo* info) {
    if (m_listing.columns != -kFolderColumns || m_listing.position >= m_listing.rows.size()) {
        m_listing = Listing{};
        return nullptr;
    }
    const std::vector<std::string>& row = m_listing.rows[m_listing.position++];
    if (info) *info = DbUserInfo{row[3], std::string(), StoredPermissions(row[4]), row[2]};
    m_listed = row[0] + "\\" + row[1];
    return m_listed.c_str();
}

// Two patterns are bound, the folder itself and everything after its backslash. For A\B they are
// A\B and A\B\%, so a row in A\B\C is listed and one in A\BC is not.
bool QuelmDataStore_SQLite::ListSubtree(const std::string& table, const std::string& folderPath) {
    m_listing = Listing{};
    if (!m_open) return false;
    const std::string folder = LikeText(WithoutLead(folderPath));
    SqlText sql("SELECT path, name, owner, password, prot, date FROM \"%w\" WHERE %s ORDER BY path, name",
                table.c_str(), kInOrBelow);
    return FillListing(sql.c_str(), {folder, folder + "\\%"}, kSubtreeColumns) && !m_listing.rows.empty();
}

// Marker rows are returned too, and the data field stays empty because the listing does not read
// it. A listing of another kind is refused but left as it is.
bool QuelmDataStore_SQLite::NextSubtreeRow(DbRecordRow& out) {
    if (m_listing.columns != kSubtreeColumns) return false;
    if (m_listing.position >= m_listing.rows.size()) {
        m_listing = Listing{};
        return false;
    }
    const std::vector<std::string>& row = m_listing.rows[m_listing.position++];
    out = DbRecordRow{row[0], row[1], std::string(),
                      DbUserInfo{row[2], row[3], StoredPermissions(row[4]), row[5]}};
    return true;
}

// Starts a walk with a live statement instead of a listing, so the data of only one record at a
// time is copied out. The first row is already delivered here: a caller uses it before asking
// NextData for the second. An empty table gives false.
bool QuelmDataStore_SQLite::BeginData(const std::string& table, DbRecordRow& row) {
    EndData();
    if (!m_open) return false;
    SqlText sql("SELECT path, name, data FROM \"%w\"", table.c_str());
    m_walk = std::make_unique<Statement>(m_db, sql.c_str());
    return NextData(row);
}

bool QuelmDataStore_SQLite::NextData(DbRecordRow& row) {
    if (!m_walk) return false;
    // The end of the rows and a read error look the same to the caller; both close the walk.
    if (m_walk->Step() != SQLITE_ROW) {
        EndData();
        return false;
    }
    row = DbRecordRow{m_walk->Text(0), m_walk->Text(1), m_walk->Text(2), DbUserInfo{}};
    return true;
}

void QuelmDataStore_SQLite::EndData() {
    m_walk.reset();
}

int QuelmDataStore_SQLite::CountTable(const std::string& table) {
    if (!m_open) return 0;
    SqlText sql("SELECT count(*) FROM \"%w\"", table.c_str());
    Statement count(m_db, sql.c_str());
    return count.Step() == SQLITE_ROW ? static_cast<int>(count.Int(0)) : 0;
}

// Counts objects only, leaving out the rows named DIR and __DIR. A failed count reads as 0, like
// an empty folder.
int QuelmDataStore_SQLite::CountInFolder(const std::string& folderPath, const std::string& table,
                                         bool recursive) {
    if (!m_open) return 0;
    const std::string folder = LikeText(WithoutLead(folderPath));
    SqlText sql("SELECT count(*) FROM \"%w\" WHERE name <> 'DIR' AND name <> '__DIR' AND %s", table.c_str(),
                recursive ? kInOrBelow : "path LIKE ?1 ESCAPE '^'");
    Statement count(m_db, sql.c_str());
    count.Bind(1, folder);
    // ?2 occurs only in the recursive condition, so it is bound only then.
    if (recursive) count.Bind(2, folder + "\\%");
    return count.Step() == SQLITE_ROW ? static_cast<int>(count.Int(0)) : 0;
}

// Looks for a moved record by its last name within the table of the path's type, and only while
// DbAutofix() is on. fullPath is written only on success.
bool QuelmDataStore_SQLite::FindPaths(const std::string& objectPath, std::string& fullPath) {
    if (!DbAutofix() || !m_open) return false;
    const std::string path = WithoutLead(objectPath);
    const size_t cut = path.rfind('\\');
    const std::string name = cut == std::string::npos ? std::string() : path.substr(cut + 1);
    // Two rows are enough to tell a unique name from an ambiguous one.
    SqlText sql("SELECT path, name FROM \"%w\" WHERE name = ?1 LIMIT 2", TableOf(path).c_str());
    Statement rows(m_db, sql.c_str());
    rows.Bind(1, name);
    if (rows.Step() != SQLITE_ROW) return false;
    // The row has to be read before the next Step moves off it.
    const std::string found = rows.Text(0) + "\\" + rows.Text(1);
    // A second row means the name is not unique, and then no path is offered.
    if (rows.Step() != SQLITE_DONE) return false;
    fullPath = found;
    return true;
}

// SQLite refuses VACUUM inside an open transaction, and an unfinished walk from BeginData can hold
// one, so end the walk with EndData first.
bool QuelmDataStore_SQLite::Compact() {
    return m_db && Exec(m_db, "VACUUM;");
}

// ---- The import list --------------------------------------------------------------------------

bool ImportListCreate(sqlite3* db) {
    // TEXT, not STRING: numeric affinity would turn "0012" into 12.
    return db && Exec(db,
                      "CREATE TEMPORARY TABLE IF NOT EXISTS ImportList (  SrcPath   TEXT,  SrcName   TEXT,  "
                      "SrcOwner  TEXT,  SrcGroup  TEXT,  SrcPerms  TEXT,  SrcDate   TEXT,  DstPath   TEXT,  "
                      "DstName   TEXT,  DstOwner  TEXT,  DstGroup  TEXT,  DstPerms  TEXT,  DstDate   TEXT,  "
                      "DstTable  TEXT,  EndOwner  TEXT,  EndGroup  TEXT,  EndPerms  TEXT,  EndDate   TEXT,  "
                      "Import    BOOLEAN DEFAULT '1',  Imported  BOOLEAN DEFAULT '0',  Links     BOOLEAN "
                      "DEFAULT '1');");
}

namespace {

// Only the type and the source columns are filled. The other Dst and End columns start as NULL,
// while Import, Imported and Links take their defaults 1, 0 and 1.
bool InsertImportRow(sqlite3* db, const std::string& table, const DbRecordRow& row) {
    Statement insert(
        db,
        "INSERT OR IGNORE  INTO ImportList (DstTable, SrcPath, SrcName, SrcOwner, SrcGroup, SrcPerms, "
        "SrcDate)  VALUES (?, ?, ?, ?, ?, ?, ?);");
    return insert.Bind(1, table)
        .Bind(2, row.folder)
        .Bind(3, row.name)
        .Bind(4, row.user.owner)
        .Bind(5, row.user.group)
        .Bind(6, row.user.perms)
        .Bind(7, row.user.date)
        .Run();
}

}  // namespace

bool ImportListAddRecord(sqlite3* db, QuelmDataStore& source, const std::string& objectPath) {
    const std::string path = WithoutLead(objectPath);
    const size_t cut = path.rfind('\\');
    DbRecordRow row;
    row.folder = cut == std::string::npos ? path : path.substr(0, cut);
    row.name = cut == std::string::npos ? std::string() : path.substr(cut + 1);
    // Reading the owner information doubles as the test that the record exists; it comes before
    // the list is created, so a missing record changes nothing.
    if (!source.GetOwnerInfo(row.name, row.folder, row.user)) return false;
    return ImportListCreate(db) && InsertImportRow(db, TableOf(path), row);
}

// Adds a row for each record the source lists in or below the folder. An empty subtree gives
// false. Rows inserted before a failure stay in the list, as no transaction is opened here.
bool ImportListAdd(sqlite3* db, QuelmDataStore& source, const std::string& table, const std::string& folder) {
    if (!source.BeginListing()) return false;
    if (!source.ListSubtree(table, folder) || !ImportListCreate(db)) {
        source.EndListing();
        return false;
    }
    // The count is taken up front so that the loop never asks past the last row; a false from
    // NextSubtreeRow inside it is therefore a failure and not the end.
    const int count = source.ListCount();
    for (int i = 0; i < count; ++i) {
        DbRecordRow row;
        if (!source.NextSubtreeRow(row)) {
            source.EndListing();
            return false;
        }
        if (!InsertImportRow(db, table, row)) {
            source.EndSubtree();
            return false;
        }
    }
    source.EndSubtree();
    return true;
}
