// The SQLite store's find. A search runs one query over a type table (or one per readable
// type for an empty argument) and inserts its rows, cut and expanded by the find's kind, into
// the find's temporary results table; the find then walks that table by position. The
// argument's parts are bound parameters; only the table name, quoted as an identifier, is
// written into the statement. A caller's own SELECT runs read-only, alone, and may read only
// the type tables the active profile may read.
#include "framework/database/sqlite_find.h"

#include <sqlite3.h>

#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

#include "framework/database/accesses.h"
#include "framework/database/db_message.h"
#include "framework/database/obj_store.h"
#include "framework/database/sqlite_sql.h"
#include "framework/database/sqlite_store.h"
#include "framework/util/text_helpers.h"

using namespace sqlite_sql;

namespace {

/// The tries of a row insert that SQLite answers with "unable to open database file".
constexpr int kAddRowRetries = 20;
/// The buckets the set of reported texts starts with.
constexpr size_t kReportedBuckets = 997;

/// The text of every find's GetInfo, until the next call.
std::string& InfoBuffer() {
    // One buffer per thread serves all finds, so a caller must copy an answer before asking any
    // find on that thread for another field.
    thread_local std::string buffer;
    return buffer;
}

/// The argument taken apart: its table (first name), folder part (before the last '\', the
/// whole when none) and name part (after it, empty when none).
struct ArgumentParts {
    std::string table;
    std::string folder;
    std::string name;
};

// "T\A\b" gives the folder "T\A" and the name "b". A bare "T" gives the folder "T" and an empty
// name, which SearchQuery's caller takes as "no object can be meant".
ArgumentParts SplitArgument(const std::string& argument) {
    ArgumentParts parts;
    parts.table = TableOf(argument);
    const size_t last = argument.rfind('\\');
    parts.folder = last == std::string::npos ? argument : argument.substr(0, last);
    parts.name = last == std::string::npos ? std::string() : argument.substr(last + 1);
    return parts;
}

// Only a first filter on six characters: leading blanks or a WITH clause are turned away here,
// while the statement itself is judged when RunCustom prepares it.
bool StartsWithSelect(const std::string& text) {
    return text.size() >= 6 && StrEqualNoCase(std::string_view(text).substr(0, 6), "SELECT");
}

// A null tail counts as blank. A comment after the statement does not, so it is taken for a second
// statement.
bool IsBlankTail(const char* tail) {
    for (; tail && *tail; ++tail)
        if (*tail != ' ' && *tail != '\t' && *tail != '\n' && *tail != '\r' && *tail != ';') return false;
    return true;
}

/// The folders, objects and markers arms of a kind-3 search ordered by path and name; the
/// ORDER BY of the folders arm sits in a sub-select, as SQLite wants it.
std::string KindThreeQuery(const std::string& table, bool recursive) {
    // This fragment goes in through %s, so its percent sign is written once; those inside the
    // format strings must be doubled.
    const char* recurse = recursive ? " OR path LIKE ?1 || '\\%'" : "";
    // The prefixes 'F=' and 'D=' carry the row type to Search::AddRow, which strips two
    // characters. The last arm looks at all depths even without recursion, because a subfolder may
    // be known only through records further down; AddRow then cuts such paths to the next level.
    // The outer ORDER BY brings most repeats of a cut path together, and AddRow drops a repeat
    // only when it directly follows its twin.
    SqlText sql(
        "SELECT rowid, full FROM ("
        "SELECT rowid, 'F=' || path || '\\' || name AS full, path, name FROM \"%w\" "
        "WHERE name NOT IN ('DIR', '__DIR') AND (path LIKE ?1%s) "
        "UNION SELECT rowid, 'D=' || path AS full, path, '' AS name FROM \"%w\" "
        "WHERE name IN ('DIR', '__DIR') AND (path LIKE ?1%s) "
        "UNION SELECT * FROM (SELECT min(rowid) AS rowid, 'D=' || path AS full, path, '' AS name FROM \"%w\" "
        "WHERE (path LIKE ?1 OR path LIKE ?1 || '\\%%') GROUP BY path ORDER BY path)"
        ") ORDER BY path, name;",
        table.c_str(), recurse, table.c_str(), recurse, table.c_str());
    return sql.c_str();
}

/// The query of a search by kind, exact and recursive (bound: ?1 the argument, ?2 its folder
/// part, ?3 its name part); empty for kind 0.
std::string SearchQuery(const std::string& table, int flags, bool hasName) {
    const bool exact = flags & FIND_EXACT;
    const bool recursive = flags & FIND_RECURSIVE;
    const char* t = table.c_str();
    switch (flags & FIND_KIND_MASK) {
        case FIND_OBJECTS:
            // LIKE by default ignores ASCII case and reads % and _ in the argument as wildcards,
            // so several records can match; LIMIT 1 keeps one.
            if (exact)
                return SqlText("SELECT rowid, path || '\\' || name FROM \"%w\" WHERE (path = ?2 OR path LIKE ?2) "
                               "AND (name = ?3 OR name LIKE ?3) LIMIT 1;",
                               t)
                    .c_str();
            if (recursive)
                return SqlText("SELECT rowid, path || '\\' || name FROM \"%w\" WHERE name NOT IN ('DIR', '__DIR') "
                               "AND (path LIKE ?1 OR path LIKE ?1 || '\\%%') ORDER BY path,name;",
                               t)
                    .c_str();
            return SqlText("SELECT rowid, path || '\\' || name FROM \"%w\" WHERE name NOT IN ('DIR', '__DIR') "
                           "AND path LIKE ?1 ORDER BY path,name;",
                           t)
                .c_str();
        case FIND_FOLDERS:
            // The third condition lets a folder without any record of its own be found through a
            // record deeper in the tree.
            if (exact)
                return SqlText("SELECT rowid, path FROM \"%w\" WHERE (path = ?1 OR path LIKE ?1 OR "
                               "path LIKE ?1 || '\\%%') LIMIT 1;",
                               t)
                    .c_str();
            // Grouping gives one row per path, and min(rowid) settles which record stands for the
            // folder when GetInfo later asks for its owner or date.
            return SqlText("SELECT min(rowid) AS rowid, path FROM \"%w\" WHERE (path LIKE ?1 OR "
                           "path LIKE ?1 || '\\%%') GROUP BY path ORDER BY path;",
                           t)
                .c_str();
        case FIND_FOLDERS | FIND_OBJECTS: {
            if (!exact) return KindThreeQuery(table, recursive);
            // No semicolon at the end, since this text is also embedded in the combined query
            // below.
            const std::string folders =
                SqlText("SELECT rowid, 'D=' || path FROM \"%w\" WHERE (path = ?1 OR path LIKE ?1 OR "
                        "path LIKE ?1 || '\\%%') LIMIT 1",
                        t)
                    .c_str();
            // An argument of a single name is only a table, so there is no object to look for.
            if (!hasName) return folders + ";";
            const std::string objects =
                SqlText("SELECT rowid, 'F=' || path || '\\' || name AS full FROM \"%w\" WHERE (path = ?2 OR "
                        "path LIKE ?2) AND (name = ?3 OR name LIKE ?3) LIMIT 1",
                        t)
                    .c_str();
            // SQLite takes a LIMIT only at the end of a compound SELECT, so each arm is wrapped in
            // its own sub-select. The outer LIMIT leaves one row when both an object and a folder
            // match.
            return "SELECT * FROM (" + objects + ") UNION SELECT * FROM (" + folders + ") LIMIT 1;";
        }
        default:
            return {};
    }
}

/// What a caller's own SELECT may do: read the type tables of the store that the active
/// profile may read, and call functions; nothing else.
int AuthorizeCustomRead(void* data, int action, const char* first, const char*, const char* database,
                        const char*) {
    // This is the store pointer that RunCustom hands to sqlite3_set_authorizer.
    const auto* store = static_cast<const QuelmDataStore_SQLite*>(data);
    switch (action) {
        case SQLITE_SELECT:
        case SQLITE_FUNCTION:
            return SQLITE_OK;
        case SQLITE_READ:
            // Requiring "main" keeps out temporary tables, among them the results of other finds,
            // and attached databases.
            if (!first || (database && std::string_view(database) != "main")) return SQLITE_DENY;
            // FindType turns away tables that are not types of the store, and the access check
            // those the profile may not read. A denial makes the prepare fail with SQLITE_AUTH,
            // which RunCustom reports separately.
            return store->FindType(first) >= 0 && AccessesCanReadObj(first) ? SQLITE_OK : SQLITE_DENY;
        default:
            return SQLITE_DENY;
    }
}

/// One row of a search query: the record's rowid and the text of its second column.
struct SearchRow {
    long long rowid;
    std::string text;
};

/// The search of one find: the steps of Find after the find was made.
class Search {
public:
    Search(QuelmDataStore_SQLite& store, QuelmFind_SQLite& find)
        : m_store(store), m_find(find), m_argument(find.Argument()), m_flags(find.Flags()) {
        m_reported.reserve(kReportedBuckets);
    }

    bool Run() {
        if (m_flags & FIND_CUSTOM_SQL) {
            // The reason is kept for the caller, because Find itself can only answer null.
            if (m_argument.empty() || !StartsWithSelect(m_argument))
                return Refuse("the SQL was refused: it is not one SELECT statement.");
            std::vector<SearchRow> rows;
            // The rows may stem from several tables, so they are stored with an empty table name;
            // GetInfo answers such finds with the raw text and never looks the record up. The kind
            // bits still decide how each row is cut, and with kind 0 any row makes the search
            // fail.
            return RunCustom(rows) && AddRows("", rows);
        }
        const std::vector<std::string> types = m_argument.empty() || (m_flags & FIND_TYPES)
                                                   ? ReadableTypes()
                                                   : std::vector<std::string>();
        if (m_flags & FIND_TYPES) {
            // A type listing with an argument succeeds with no rows instead of failing.
            if (!m_argument.empty()) return true;
            // A type is not a record, so -1 is stored as its rowid.
            for (const std::string& type : types) m_find.AddRow(type, -1, 'D', type, true);
            return true;
        }
        if (m_argument.empty()) return SearchEveryType(types);
        const ArgumentParts parts = SplitArgument(m_argument);
        const std::string query = SearchQuery(parts.table, m_flags, !parts.name.empty());
        if (query.empty()) return false;
        std::vector<SearchRow> rows;
        if (!RunQuery(query, parts, rows)) return false;
        // Checked after the query has run: a query that cannot run makes Find return null, whereas
        // an unreadable type gives a valid find without rows. The rows already read are simply
        // dropped.
        if (!AccessesCanReadObj(parts.table.c_str())) return true;
        return AddRows(parts.table, rows);
    }

private:
    /// The store's types the active profile may read, ASCII case ignored in their order.
    std::vector<std::string> ReadableTypes() const {
        std::vector<std::string> types;
        for (int i = 0; i < m_store.TypeCount(); ++i)
            if (const char* type = m_store.TypeName(i); type && AccessesCanReadObj(type)) types.emplace_back(type);
        // A stable sort keeps names that differ only in case in the store's order.
        std::stable_sort(types.begin(), types.end(),
                         [](const std::string& a, const std::string& b) { return StrCompareNoCase(a, b) < 0; });
        return types;
    }

    bool SearchEveryType(const std::vector<std::string>& types) {
        for (const std::string& type : types) {
            if (!AccessesCanReadObj(type.c_str())) continue;
            // The nested Find gets a type name as its argument, so it searches one table and does
            // not come back here. Its rows are copied before the pointer closes it and drops its
            // table. A type whose search fails is skipped, and the others still count.
            QuelmFindPtr part(m_store.Find(type, m_flags));
            if (auto* found = dynamic_cast<QuelmFind_SQLite*>(part.get())) m_find.CopyRowsOf(*found);
        }
        return true;
    }

    bool RunQuery(const std::string& query, const ArgumentParts& parts, std::vector<SearchRow>& rows) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(m_store.GetSqlHandle(), query.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt);
            return false;
        }
        const std::string* values[] = {&m_argument, &parts.folder, &parts.name};
        // SQLite reports the largest parameter number, not how many are used: an exact object
        // query with ?2 and ?3 gives 3, and binding the unused ?1 does no harm. A query must not
        // go beyond ?3, the length of the array.
        for (int i = 1; i <= sqlite3_bind_parameter_count(stmt); ++i)
            sqlite3_bind_text(stmt, i, values[i - 1]->data(), static_cast<int>(values[i - 1]->size()),
                              SQLITE_TRANSIENT);
        return ReadRows(stmt, rows);
    }

    /// Prepares the caller's statement under the read check: one statement, read-only, reading
    /// only readable type tables.
    bool RunCustom(std::vector<SearchRow>& rows) {
        sqlite3* db = m_store.GetSqlHandle();
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        // The authorizer belongs to the whole connection, so it must be removed before anything
        // else runs there. This is why the rows are gathered in a vector first: the inserts of
        // AddRows would be denied. There must be no return between here and the reset.
        sqlite3_set_authorizer(db, AuthorizeCustomRead, &m_store);
        const int rc = sqlite3_prepare_v2(db, m_argument.c_str(), static_cast<int>(m_argument.size()), &stmt, &tail);
        // Copied at once, because later calls on the connection replace its error text.
        const std::string error = rc == SQLITE_OK ? std::string() : ErrorText(db);
        // The order matters: the read-only test needs a statement that exists.
        const bool ok = rc == SQLITE_OK && stmt && IsBlankTail(tail) && sqlite3_stmt_readonly(stmt);
        // The check stays while the statement runs, so that a re-prepare is checked too.
        const bool read = ok && ReadRows(stmt, rows);
        // ReadRows has finalized the statement by now, so the error is taken from the connection.
        // An empty text here means that stepping met no error and the column count was wrong.
        const std::string stepError = ok && !read && sqlite3_errcode(db) != SQLITE_OK ? ErrorText(db) : std::string();
        // ReadRows finalizes what it is given, so this covers only the statements that never
        // reached it.
        if (!ok) sqlite3_finalize(stmt);
        sqlite3_set_authorizer(db, nullptr, nullptr);
        // The tests run in the order in which things can go wrong, so that the caller gets the
        // first cause; each one relies on those before it having passed.
        if (rc == SQLITE_AUTH)
            return Refuse("the SQL was refused: it reads or does what a find may not (only the type tables the "
                          "active profile may read can be selected; " + error + ").");
        if (rc != SQLITE_OK) return Refuse("the SQL was refused: " + error + ".");
        if (!stmt) return Refuse("the SQL was refused: it holds no statement.");
        if (!IsBlankTail(tail)) return Refuse("the SQL was refused: it holds more than one statement.");
        if (!ok) return Refuse("the SQL was refused: a find only reads.");
        if (!read) return Refuse("the SQL failed: " + (stepError.empty() ? std::string("its rows are not two columns (rowid, text)") : stepError) + ".");
        return true;
    }

    /// Records why the find was refused, for the caller's last-error text; false.
    static bool Refuse(const std::string& reason) {
        SqliteFindRefusal() = reason;
        return false;
    }

    /// Steps the statement to its end and finalizes it; false on an error or when rows come
    /// with other than two columns.
    static bool ReadRows(sqlite3_stmt* stmt, std::vector<SearchRow>& rows) {
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            // Leaving here keeps rc at SQLITE_ROW, so the result is false. A statement that yields
            // no rows passes whatever its column count.
            if (sqlite3_column_count(stmt) != 2) break;
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
            // The byte count is asked after the text, so it measures the UTF-8 form and keeps
            // embedded NULs. A NULL column becomes an empty string.
            rows.push_back({sqlite3_column_int64(stmt, 0),
                            text ? std::string(text, sqlite3_column_bytes(stmt, 1)) : std::string()});
        }
        sqlite3_finalize(stmt);
        return rc == SQLITE_DONE;
    }

    bool AddRows(const std::string& table, const std::vector<SearchRow>& rows) {
        // The savepoint joins the inserts into one transaction, instead of one for each row when
        // none is open.
        Exec(m_store.GetSqlHandle(), "SAVEPOINT QuelmFindRows;");
        bool ok = true;
        for (const SearchRow& row : rows)
            if (!AddRow(table, row)) {
                ok = false;
                break;
            }
        // Released after a failure too: rows already added stay in the table, but Find then
        // deletes the find along with it.
        Exec(m_store.GetSqlHandle(), "RELEASE QuelmFindRows;");
        return ok;
    }

    /// Adds one query row by the kind of the find; false only for kind 4.
    bool AddRow(const std::string& table, const SearchRow& row) {
        // An exact search asks for the folder itself, so the argument's own row must not be
        // filtered out.
        const bool ownFolder = m_flags & (FIND_OWN_FOLDER | FIND_EXACT);
        const size_t argLength = m_argument.size();
        switch (m_flags & 7) {
            case 1:
            case 5:
                m_find.AddRow(table, row.rowid, 'F', row.text);
                return true;
            case 2: {
                if (!ownFolder && StrEqualNoCase(row.text, m_argument)) return true;
                // Starting one past the argument skips the separator behind it. With the argument
                // "T\A", the row "T\A\B\C" is cut at index 5 to "T\A\B", while "T\A\B" has no
                // further separator and stays whole.
                const size_t cut = row.text.find('\\', argLength + 1);
                const std::string text = cut == std::string::npos || cut == 0 ? row.text : row.text.substr(0, cut);
                m_find.AddRow(table, row.rowid, 'D', text);
                return true;
            }
            case 3: {
                if (row.text.size() < 2) return true;
                const char type = row.text[0];
                std::string entry = row.text.substr(2);
                // Compared by length alone: for the argument "T\A" the marker row "D=T\A" leaves
                // an entry of 3 characters, the folder itself.
                if (!ownFolder && entry.size() == argLength) return true;
                // Two past the argument's end is beyond the separator and the first character of
                // the next name. For "T\A" the entry "T\A\B\c" is cut at 5 to "T\A\B"; zero means
                // no cut.
                size_t n = entry.find('\\', argLength + 2);
                if (n == std::string::npos) n = 0;
                // An exact folder may have matched through a deeper path, so "T\A\B" is cut back
                // to the "T\A" that was asked for.
                if ((m_flags & FIND_EXACT) && type == 'D') n = argLength;
                if (n > 0) entry.resize(std::min(n, entry.size()));
                // Many records below one subfolder are cut to the same entry; only repeats in
                // direct succession are caught, hence the sorting in the query.
                if (m_hasLast && entry == m_lastEntry) return true;
                m_find.AddRow(table, row.rowid, type, entry);
                m_lastEntry = entry;
                m_hasLast = true;
                return true;
            }
            case 6:
                AddExpanded(table, row.rowid, 'D', row.text);
                return true;
            case 7:
                if (row.text.size() >= 2) AddExpanded(table, row.rowid, row.text[0], row.text.substr(2));
                return true;
            default:
                return false;
        }
    }

    /// Reports every folder between the argument and the text once, before the text itself.
    void AddExpanded(const std::string& table, long long rowid, char type, const std::string& text) {
        if (!(m_flags & FIND_RECURSIVE)) return;
        // Entering the argument beforehand keeps it from being reported as a result of its own
        // search.
        if (!(m_flags & FIND_OWN_FOLDER)) m_reported.insert(m_argument);
        if (m_reported.count(text)) return;
        // With the argument "T" and the text "T\A\B", the loop tries "T", then "T\A" as a folder,
        // then the whole text with its own type.
        size_t from = m_argument.size();
        while (true) {
            const size_t cut = from <= text.size() ? text.find('\\', from) : std::string::npos;
            const bool whole = cut == std::string::npos;
            const std::string candidate = whole ? text : text.substr(0, cut);
            // A folder in between gets the rowid of the record that revealed it, so GetInfo reads
            // its owner, group and date from that record.
            if (m_reported.insert(candidate).second)
                m_find.AddRow(table, rowid, whole ? type : 'D', candidate, true);
            if (whole) return;
            from = cut + 1;
        }
    }

    QuelmDataStore_SQLite& m_store;
    QuelmFind_SQLite& m_find;
    // A reference, so the find must outlive the search; Find deletes it only after Run has
    // returned.
    const std::string& m_argument;
    const int m_flags;
    std::unordered_set<std::string> m_reported;
    std::string m_lastEntry;
    // Tells "nothing added yet" from a last entry that is empty.
    bool m_hasLast = false;
};

/// The column of a record field of GetInfo; null for the codes computed from the row.
const char* RecordColumn(int field) {
    switch (field) {
        case FIND_INFO_OWNER: return "owner";
        // The group is held in the column called password.
        case FIND_INFO_GROUP: return "password";
        case FIND_INFO_PERMISSIONS: return "prot";
        case FIND_INFO_DATE: return "date";
        case FIND_INFO_DATA: return "data";
        default: return nullptr;
    }
}

}  // namespace

// ---- The find -------------------------------------------------------------------------------

QuelmFind_SQLite::QuelmFind_SQLite(QuelmDataStore_SQLite* store, std::string argument, int flags)
    : QuelmFind(store), m_sqlStore(store), m_argument(std::move(argument)), m_flags(flags) {
    char name[48];
    // AttachFind enters the find in the store's set and returns a fresh number, which keeps the
    // table names of one store apart: number 10 gives QuelmFind_A_Results.
    std::snprintf(name, sizeof name, "QuelmFind_%X_Results", store->AttachFind(this));
    m_table = name;
    // A temporary table exists only on this connection. It declares no integer key, so SQLite
    // numbers the inserted rows itself, and GetInfo depends on that numbering.
    SqlText sql("CREATE TEMP TABLE \"%w\" (tables  TEXT,    rowids  INTEGER, rowtyp  TEXT,    strings TEXT     );",
                m_table.c_str());
    // A constructor cannot return a failure, so whoever makes a find must ask Valid before using
    // it.
    m_valid = Exec(Db(), sql.c_str());
}

QuelmFind_SQLite::~QuelmFind_SQLite() {
    // Without a store there is no connection for the drop and no set to leave.
    if (!m_sqlStore) return;
    if (Db()) Exec(Db(), SqlText("DROP TABLE \"%w\";", m_table.c_str()).c_str());
    m_sqlStore->DetachFind(this);
}

sqlite3* QuelmFind_SQLite::Db() const {
    return m_sqlStore ? m_sqlStore->GetSqlHandle() : nullptr;
}

// Only sets the last-error text; callers carry on as before.
void QuelmFind_SQLite::CheckResultsTable() {
    if (Db()) {
        Statement lookup(Db(), "SELECT 1 FROM sqlite_temp_master WHERE type = 'table' AND name = ?1;");
        if (lookup.Bind(1, m_table).Step() == SQLITE_ROW) return;
    }
    DbSetLastError("QuelmFind_SQLite::Close(): Results table not found. This may have been called from the wrong thread.");
}

// The table is checked first because the destructor drops it. The find must come from new and may
// not be touched afterwards.
void QuelmFind_SQLite::Close() {
    CheckResultsTable();
    delete this;
}

bool QuelmFind_SQLite::AddRow(const std::string& table, long long rowid, char type, const std::string& text,
                              bool orIgnore) {
    if (!Db()) return false;
    const SqlText sql(orIgnore ? "INSERT OR IGNORE INTO \"%w\"(tables, rowids, rowtyp, strings) VALUES (?1, ?2, ?3, ?4);"
                               : "INSERT INTO \"%w\"(tables, rowids, rowtyp, strings) VALUES (?1, ?2, ?3, ?4);",
                      m_table.c_str());
    // Makes up to 21 attempts, the first and 20 retries, each with a newly prepared statement and
    // without a pause. Any other error ends the loop at once.
    for (int attempt = 0; attempt <= kAddRowRetries; ++attempt) {
        Statement insert(Db(), sql.c_str());
        const int rc = insert.Bind(1, table).Bind(2, rowid).Bind(3, std::string(1, type)).Bind(4, text).Step();
        if (rc == SQLITE_DONE) {
            // Zero means "not counted", so the next Count asks the table again.
            m_count = 0;
            return true;
        }
        if (sqlite3_extended_errcode(Db()) != SQLITE_CANTOPEN) return false;
    }
    return false;
}

bool QuelmFind_SQLite::CopyRowsOf(const QuelmFind_SQLite& other) {
    if (!Db()) return false;
    m_count = 0;
    // The copied rows are numbered after those already present, so several finds can be appended
    // one after another.
    return Exec(Db(), SqlText("INSERT INTO \"%w\" SELECT * FROM \"%w\";", m_table.c_str(), other.m_table.c_str()).c_str());
}

int QuelmFind_SQLite::Count() {
    // An empty result is also stored as zero and is therefore counted anew on each call.
    if (m_count != 0) return m_count;
    if (!Db()) return 0;
    Statement count(Db(), SqlText("SELECT COUNT(*) FROM \"%w\";", m_table.c_str()).c_str());
    if (count.Step() != SQLITE_ROW) {
        CheckResultsTable();
        return 0;
    }
    m_count = static_cast<int>(count.Int(0));
    return m_count;
}

// A failed seek does not keep the old position: it becomes -1, and GetInfo answers null until a
// Seek succeeds.
int QuelmFind_SQLite::Seek(int index) {
    m_position = index;
    if (index >= 0 && index < Count()) return index;
    m_position = -1;
    return -1;
}

// From position 2 of 5 results, an offset of 3 asks for 5 and gives -1. After that every relative
// move fails, and only Seek leads back.
int QuelmFind_SQLite::SeekRelative(int offset) {
    if (m_position < 0) return -1;
    return Seek(m_position + offset);
}

// Copies the stored rows rather than searching again, so the duplicate shows the same results even
// if records have changed since.
QuelmFind* QuelmFind_SQLite::Dup() {
    if (!m_sqlStore) return nullptr;
    auto* copy = new QuelmFind_SQLite(m_sqlStore, m_argument, m_flags);
    if (!copy->Valid() || !copy->CopyRowsOf(*this)) {
        delete copy;
        return nullptr;
    }
    copy->m_position = m_position;
    // Has to follow CopyRowsOf, which resets the count.
    copy->m_count = m_count;
    return copy;
}

const char* QuelmFind_SQLite::GetInfo(int field) {
    if (m_position < 0 || m_position >= Count() || !Db()) return nullptr;
    Statement row(Db(), SqlText("SELECT tables, rowids, rowtyp, strings FROM \"%w\" WHERE rowid == ?1;",
                                m_table.c_str())
                            .c_str());
    // Positions start at 0 and SQLite's row numbers at 1. The match holds because rows are only
    // ever added to the table, never deleted singly.
    if (row.Bind(1, static_cast<long long>(m_position) + 1).Step() != SQLITE_ROW) {
        CheckResultsTable();
        return nullptr;
    }
    const std::string table = row.Text(0);
    const long long rowid = row.Int(1);
    const bool folder = row.Text(2) == "D";
    std::string& text = InfoBuffer();
    // Must come before the record lookup, since the rows of a custom find name no table.
    if (m_flags & FIND_CUSTOM_SQL) field = FIND_INFO_TEXT;
    if (field == FIND_INFO_IS_FOLDER) return (text = folder ? "1" : "0").c_str();
    if (const char* column = RecordColumn(field)) {
        if (field == FIND_INFO_DATA && folder) return nullptr;
        // Reads the record as it is now, not as it was during the search; a record deleted since
        // then gives null.
        Statement record(Db(), SqlText("SELECT %s FROM \"%w\" WHERE rowid == ?1", column, table.c_str()).c_str());
        if (record.Bind(1, rowid).Step() != SQLITE_ROW) return nullptr;
        return (text = record.Text(0)).c_str();
    }
    return FindPathField(row.Text(3), field, text) ? text.c_str() : nullptr;
}

// ---- The store's search ---------------------------------------------------------------------

unsigned QuelmDataStore_SQLite::AttachFind(QuelmFind_SQLite* find) {
    // The set only refers to the finds and does not own them.
    m_finds.insert(find);
    return ++m_findNumber;
}

void QuelmDataStore_SQLite::DetachFind(QuelmFind_SQLite* find) {
    m_finds.erase(find);
}

// Afterwards the store holds no pointer to any find.
void QuelmDataStore_SQLite::OrphanFinds() {
    for (QuelmFind_SQLite* find : m_finds) find->Orphan();
    m_finds.clear();
}

// Kept per thread, so the reason must be read on the thread that called Find, before its next
// search clears it.
std::string& SqliteFindRefusal() {
    thread_local std::string reason;
    return reason;
}

QuelmFind* QuelmDataStore_SQLite::Find(const std::string& path, int mode) {
    SqliteFindRefusal().clear();
    if (!m_open || !m_db) return nullptr;
    // Compared as a whole mode and not as a flag bit, so it cannot be combined with other flags.
    if (mode == kFindRecord) return FindRecord(path);
    std::string argument = WithoutLead(path);
    // "T\A\" is searched as "T\A"; otherwise its name part would be empty. A caller's own SQL
    // keeps its last character.
    if (!argument.empty() && argument.back() == '\\' && !(mode & FIND_CUSTOM_SQL)) argument.pop_back();
    auto* find = new QuelmFind_SQLite(this, argument, mode);
    if (!find->Valid() || !Search(*this, *find).Run()) {
        // Deleted directly and not through Close, which would set the last-error text if the table
        // had never been created.
        delete find;
        return nullptr;
    }
    return find;
}
