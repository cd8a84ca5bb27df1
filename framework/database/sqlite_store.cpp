// The SQLite store's opening, validation and upgrade, its schema, type tables and DbInfo
// properties, the busy handler and the SQL functions of every connection. Values from
// outside reach SQL only as bound parameters; table names are quoted by SQLite's own
// formatting.
#include "framework/database/sqlite_store.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

#include "framework/database/accesses.h"
#include "framework/database/db_message.h"
#include "framework/database/db_system.h"
#include "framework/database/object_access.h"
#include "framework/database/permissions.h"
#include "framework/database/sqlite_node.h"
#include "framework/database/sqlite_sql.h"
#include "framework/util/model_date.h"
#include "framework/util/text_helpers.h"
#include "platform/message_box/message_box.h"

using namespace sqlite_sql;

namespace {

// SQLite's own name for a database held in memory. The constructor must compare the location with
// it before CheckFile, which would turn it into an absolute file path and look for it on disk.
constexpr const char* kMemoryLocation = ":memory:";
// The mark ConvertDates stores as 'date-format' once the date columns have been converted.
// Changing this text makes the next open of an existing database convert its dates again.
constexpr const char* kDateFormat = "mm/dd/yyyy";
// The readable text an SQLite 2 file starts with. An SQLite 3 file starts with "SQLite format 3",
// so the two cannot be confused.
constexpr const char* kSqlite2Header = "** This file contains an SQLite 2";

/// Replaces every "%d" of a message pattern by "%s", for a number given as text.
std::string NumberPattern(std::string pattern) {
    // The callers here hand DbMessage their numbers already turned into text, so the placeholder
    // has to be one for text: "%d records" with "3" then reads "3 records".
    StrReplace(pattern, "%d", "%s");
    return pattern;
}

/// The busy callback: n is SQLite's count of earlier calls for the statement, from 0.
int BusyHandler(void* data, int count) {
    auto* state = static_cast<SqliteBusyState*>(data);
    // A count of 0 means a new wait has begun. Without this reset, a roundStart left by an earlier
    // wait would make the step number below zero or negative.
    if (count == 0) state->roundStart = 0;
    while (true) {
        // The step number counts from 1 within the current round. After a Yes at count 9,
        // roundStart is 9 and the next delay is that of step 1 again.
        const int delay = SqliteBusyDelay(state->budget, count - state->roundStart + 1);
        if (delay >= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            // Nonzero tells SQLite to try the lock again; the 0 returned on a refusal makes the
            // waiting call fail with SQLITE_BUSY.
            return 1;
        }
        if (DbMessage("QRY_SQLITE_BUSY", nullptr, nullptr, MB_YESNO | MB_ICONQUESTION) != IDYES) return 0;
        // Yes grants another round of waits.
        state->roundStart = count;
    }
}

// Gives the local time, not UTC, as text such as "2001-02-03 04:05:06". The buffer is on the
// stack, so SQLITE_TRANSIENT is needed to make SQLite take its own copy before the function
// returns.
void FnGetDateTime(sqlite3_context* context, int, sqlite3_value**) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    sqlite3_result_text(context, text, -1, SQLITE_TRANSIENT);
}

// The text belongs to SQLite and lasts no longer than the value during the call. It is null for an
// SQL NULL, which is why the callers test the type first.
const char* ArgText(sqlite3_value* value) {
    return reinterpret_cast<const char*>(sqlite3_value_text(value));
}

// Brings one date text into the form of OleDateText. NULL stays NULL, and an empty text or one
// that parses to 0 becomes an empty text, since 0 stands for "no date" here. ConvertDates calls it
// from its UPDATE.
void FnFixDateTime(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(context);
    const char* text = ArgText(argv[0]);
    const double date = text && *text ? OleDateParse(text) : 0;
    sqlite3_result_text(context, date != 0 ? OleDateText(date, 1) : "", -1, SQLITE_TRANSIENT);
}

// NULL in one of the three arguments gives NULL. An empty search text gives an empty result,
// unlike SQLite's own replace(), which would return the text unchanged.
void FnReplace(sqlite3_context* context, int, sqlite3_value** argv) {
    for (int i = 0; i < 3; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return sqlite3_result_null(context);
    std::string text = ArgText(argv[0]);
    const std::string search = ArgText(argv[1]);
    if (text.empty() || search.empty()) return sqlite3_result_text(context, "", 0, SQLITE_STATIC);
    StrReplace(text, search, ArgText(argv[2]));
    sqlite3_result_text(context, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// A file that cannot be opened or is shorter than the start fails the read and counts as not
// matching. The file is read as binary, so the bytes are compared as they are stored.
bool FileBeginsWith(const std::string& path, const char* start) {
    std::ifstream file(path, std::ios::binary);
    std::string head(std::strlen(start), '\0');
    return file.read(head.data(), static_cast<std::streamsize>(head.size())) && head == start;
}

// %q doubles single quotes in the type, so a name such as O'Neil stays one quoted name. There is
// no IF NOT EXISTS: an existing table makes this return false, and CreateType relies on being able
// to ignore that.
bool CreateTypeTable(sqlite3* db, const std::string& type, std::string* error) {
    SqlText sql(
        "CREATE TABLE '%q' (path varchar(255), name varvchar(255), data varchar(50000), date date, "
        "owner varchar(64), password varchar(64), prot text(8));",
        type.c_str());
    return Exec(db, sql.c_str(), error);
}

// The type is written both as the name and as the table that holds it, with an empty DTD. The
// position is bound as text, but the ID1 column is declared "number", so SQLite stores it as an
// integer.
bool InsertObjectMapRow(sqlite3* db, int position, const std::string& type) {
    Statement insert(db, "INSERT INTO objectMap VALUES (?, ?, ?, '')");
    return insert.Bind(1, std::to_string(position)).Bind(2, type).Bind(3, type).Run();
}

}  // namespace

// Gives the wait in milliseconds before try n, counted from 1, or -1 once the budget is used up.
// Waits double from 10 to 640 over the first seven steps, 1270 in total, and are 1000 after that.
// With a budget of 2000, step 8 would reach 2270, so it gets the remaining 730, and step 9 gets
// -1.
int SqliteBusyDelay(int budget, int n) {
    auto term = [](int i) { return i <= 7 ? 10 << (i - 1) : 1000; };
    int spent = 0;
    for (int i = 1; i < n; ++i) spent += term(i);
    if (spent + term(n) <= budget) return term(n);
    if (budget - spent > 0) return budget - spent;
    return -1;
}

// SQLite keeps the bare pointer, so the state must live as long as the connection can still run
// statements.
void SqliteInstallBusyHandler(sqlite3* db, SqliteBusyState* state) {
    sqlite3_busy_handler(db, BusyHandler, state);
}

// Registers the functions for this one connection; they are not stored in the database file, so
// each connection that runs SQL using them needs this call first. It stops with a message at the
// first function SQLite refuses.
bool SqliteRegisterUserFunctions(sqlite3* db) {
    struct Function {
        const char* name;
        int arguments;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
    };
    const Function functions[] = {{"FnGetDateTime", 0, FnGetDateTime},
                                  {"FnFixDateTime", 1, FnFixDateTime},
                                  {"FnReplace", 3, FnReplace}};
    for (const Function& f : functions) {
        if (sqlite3_create_function(db, f.name, f.arguments, SQLITE_UTF8, nullptr, f.fn, nullptr, nullptr) !=
            SQLITE_OK) {
            DbMessage("Failed to register user function: %s().", f.name, nullptr, MB_ICONSTOP,
                      kDbErrorCaption);
            return false;
        }
    }
    return true;
}

// The name is bound as a value and compared with its exact case, although SQLite itself ignores
// ASCII case in table names. A lookup that fails also gives false.
bool SqliteTableExists(sqlite3* db, const std::string& name) {
    Statement find(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    return find.Bind(1, name).Step() == SQLITE_ROW;
}

// Switches off triggers and views and stops the schema from being trusted, then turns on defensive
// mode, which blocks SQL that could damage the file directly. Both callers run it straight after
// opening, before a statement reads the schema.
bool SqliteHardenConnection(sqlite3* db) {
    const std::pair<int, int> settings[] = {{SQLITE_DBCONFIG_ENABLE_TRIGGER, 0},
                                            {SQLITE_DBCONFIG_ENABLE_VIEW, 0},
                                            {SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
                                            {SQLITE_DBCONFIG_DEFENSIVE, 1}};
    for (const auto& [option, value] : settings) {
        // SQLite writes the setting now in force here. Starting from -1, which matches neither 0
        // nor 1, means a setting that was not reported back cannot pass as applied.
        int now = -1;
        if (sqlite3_db_config(db, option, value, &now) != SQLITE_OK || now != value) return false;
    }
    return true;
}

// Each entry is the kind, a space and the name, such as "view totals", in the order of the schema
// table's rows.
std::vector<std::string> SqliteSchemaCode(sqlite3* db) {
    std::vector<std::string> found;
    Statement rows(db, "SELECT type, name FROM sqlite_master WHERE type IN ('trigger', 'view') ORDER BY rowid");
    while (rows.Step() == SQLITE_ROW) found.push_back(rows.Text(0) + " " + rows.Text(1));
    return found;
}

// Creates objectMap first, then one table for each type, then the map rows that name them. An
// empty list is valid and gives a database with no types, as the memory store uses. A type listed
// twice fails at its second CREATE TABLE.
bool SqliteCreateSchema(sqlite3* db, const std::vector<std::string>& types) {
    std::string error;
    if (!Exec(db,
              "CREATE TABLE 'objectMap'(ID1 number, name varchar(255), tab varchar(255), DTD varchar(255));",
              &error)) {
        DbMessage("Could not create objectMap table.\n%s", error.c_str(), nullptr, MB_ICONSTOP);
        return false;
    }
    for (const std::string& type : types) {
        if (!CreateTypeTable(db, type, &error)) {
            DbMessage("Could not create table '%s'.\n%s", type.c_str(), error.c_str(), MB_ICONSTOP);
            return false;
        }
    }
    for (size_t i = 0; i < types.size(); ++i) {
        Statement known(db, "SELECT 1 FROM objectMap WHERE name = ? AND tab = ?");
        // SQLITE_DONE means no such row exists yet. A row already there and a failed query both
        // stop the creation, so a type is not mapped twice.
        const int rc = known.Bind(1, types[i]).Bind(2, types[i]).Step();
        if (rc != SQLITE_DONE || !InsertObjectMapRow(db, static_cast<int>(i), types[i])) return false;
    }
    return true;
}

bool SqliteCreateDatabaseFile(const std::string& path, const std::vector<std::string>& types) {
    sqlite3* db = nullptr;
    // sqlite3_open creates a missing file. It can hand back a connection even when it fails, so
    // the handle is closed on that path too; closing a null handle does nothing.
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK || !SqliteHardenConnection(db)) {
        sqlite3_close(db);
        return false;
    }
    // Declared outside the handler's installation so that it lives until sqlite3_close, because
    // SQLite holds a pointer to it.
    SqliteBusyState busy;
    SqliteInstallBusyHandler(db, &busy);
    SqliteRegisterUserFunctions(db);
    const bool made = SqliteCreateSchema(db, types);
    sqlite3_close(db);
    return made;
}

// ---- Opening ------------------------------------------------------------------------------

QuelmDataStore_SQLite::QuelmDataStore_SQLite(const std::string& location, CDbSystem* owner)
    : QuelmDataStore_Base(location, owner) {
    // Writing must be asked for: without an owner or without DB_OPEN_WRITE the store is read-only.
    // If the owner already has a store, this one takes over its read-only state. CheckFile may
    // still turn write access off afterwards.
    m_readOnly = true;
    if (owner && (owner->openFlags & DB_OPEN_WRITE))
        m_readOnly = owner->store ? owner->store->IsReadOnly() : false;
    const bool memory = location == kMemoryLocation;
    if (!memory && !CheckFile()) return;
    // A file is opened without SQLITE_OPEN_CREATE, so one that vanishes after CheckFile gives an
    // error instead of a new empty database. SQLite falls back to reading when the system does not
    // allow writing to the file.
    const int flags =
        memory ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY : SQLITE_OPEN_READWRITE;
    if (sqlite3_open_v2(m_location.c_str(), &m_db, flags, nullptr) != SQLITE_OK ||
        !SqliteHardenConnection(m_db)) {
        sqlite3_close(m_db);
        m_db = nullptr;
        return;
    }
    // The handler and the functions must be in place before validation, which may have to wait for
    // a lock and whose ConvertDates calls FnFixDateTime.
    SqliteInstallBusyHandler(m_db, &m_busy);
    SqliteRegisterUserFunctions(m_db);
    // A new memory database is empty, and ReadObjectMap refuses a database without objectMap, so
    // the table is created here with no types.
    if (memory) SqliteCreateSchema(m_db, {});
    if (!ValidateAndUpgrade()) {
        // Kept statements go first, because sqlite3_close refuses to close a connection that still
        // has prepared statements.
        m_statements.Clear();
        sqlite3_close(m_db);
        m_db = nullptr;
        return;
    }
    // A store whose folders cannot be read keeps its connection but stays closed.
    if (!ListFolders()) return;
    m_open = true;
    // With count_changes on, an INSERT, UPDATE or DELETE would return a row holding the number of
    // changes.
    Exec(m_db, "PRAGMA count_changes = OFF;");
}

// The connection is closed last, after the objects and kept statements that belong to the store
// are gone. It may be null when opening failed, which sqlite3_close accepts.
QuelmDataStore_SQLite::~QuelmDataStore_SQLite() {
    OrphanFinds();
    m_walk.reset();
    m_root.reset();
    m_statements.Clear();
    sqlite3_close(m_db);
}

bool QuelmDataStore_SQLite::CheckFile() {
    // The messages show the location as the user gave it, while the store works with the absolute
    // one, so a later change of the working directory does not matter. From /data,
    // "./a/../store.db" becomes "/data/store.db".
    const std::string given = m_location;
    std::error_code failed;
    std::filesystem::path full = std::filesystem::absolute(given, failed);
    if (!failed) m_location = full.lexically_normal().string();
    struct stat info {};
    if (stat(m_location.c_str(), &info) != 0) {
        DbRefuseLocation("Could not find database file:\n%s", given);
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        DbMessage("Database name is a directory and not a database file.", nullptr, nullptr, MB_ICONSTOP);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        DbRefuseLocation(kDbNotAFileOrFolder, given);
        return false;
    }
    if (FileBeginsWith(m_location, kSqlite2Header)) {
        DbMessage(
            "The database '%s' is an SQLite 2 file, which this program cannot read.\n"
            "Convert it to SQLite 3 first, with:\nsqlite OLD .dump | sqlite3 NEW",
            given.c_str(), nullptr, MB_ICONSTOP);
        return false;
    }
    // Tested only when writing was asked for. A write-protected file is not an error: the user is
    // told and the store goes on as read-only.
    if (!m_readOnly && access(m_location.c_str(), W_OK) != 0) {
        DbMessage("Database file is read-only. You won't be able to make changes to the database", nullptr,
                  nullptr, MB_ICONINFORMATION);
        m_readOnly = true;
    }
    return true;
}

// Preparing and stepping a small query makes SQLite read the schema and take a read lock. Only a
// lock held elsewhere is refused here; other errors, such as a file that is no database, pass on
// to ReadObjectMap, which reports them.
bool QuelmDataStore_SQLite::IsReadable() {
    sqlite3_stmt* probe = nullptr;
    int rc = sqlite3_prepare_v2(m_db, "SELECT count(*) FROM sqlite_master", -1, &probe, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(probe);
    sqlite3_finalize(probe);
    if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED) return true;
    DbRefuseLocation("%s: the database is locked by another program.", m_location);
    return false;
}

// The order matters. ReadObjectMap fills the type list that the later steps loop over, and
// MakeDbInfoUnique must give DbInfo its primary key before InsertDefaultInfo, whose INSERT OR
// IGNORE would otherwise add duplicates. A false result makes the constructor close the
// connection.
bool QuelmDataStore_SQLite::ValidateAndUpgrade() {
    ClearTypeNames();
    if (!IsReadable()) return false;
    if (!ReadObjectMap() || !WarnAboutEmptyData()) return false;
    for (int i = 0; i < TypeCount(); ++i) CreateIndexes(TypeName(i));
    MakeDbInfoUnique();
    if (!m_readOnly) InsertDefaultInfo();
    ConvertDates();
    if (!m_readOnly) RepairEmptyNames();
    return true;
}

bool QuelmDataStore_SQLite::ReadObjectMap() {
    Statement rows(m_db, "SELECT tab FROM 'objectMap'");
    std::vector<std::optional<std::string>> tabs;
    int rc;
    while ((rc = rows.Step()) == SQLITE_ROW)
        tabs.push_back(rows.IsNull(0) ? std::nullopt : std::optional(rows.Text(0)));
    // A missing objectMap does not prepare, so Step gives an error and ends here. An empty one
    // gives SQLITE_DONE at once and is accepted as a database without types.
    if (!rows.Ok() || rc != SQLITE_DONE) {
        DbMessage(
            "This database is not a valid database.\nThe required 'objectMap' table is missing or malformed.",
            nullptr, nullptr, MB_ICONSTOP);
        return false;
    }
    bool failed = false;
    for (const std::optional<std::string>& tab : tabs) {
        // A NULL table name makes the whole check fail, but the loop goes on, so the remaining
        // rows are still looked at.
        if (!tab) {
            failed = true;
            continue;
        }
        Statement find(m_db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
        rc = find.Bind(1, *tab).Step();
        // A mapped table that does not exist gives SQLITE_DONE: it is left out of the type list
        // without a message and does not fail the check.
        if (rc == SQLITE_ROW)
            AddTypeName(*tab);
        else if (rc != SQLITE_DONE) {
            DbMessage("Database is not recognized as a database.\nMissing objectMap table", nullptr, nullptr,
                      MB_ICONSTOP);
            failed = true;
        }
    }
    return !failed;
}

// Empty data is only a warning and the open continues; false means a table could not be counted at
// all.
bool QuelmDataStore_SQLite::WarnAboutEmptyData() {
    for (int i = 0; i < TypeCount(); ++i) {
        const std::string table = TypeName(i);
        // %w doubles double quotes, as a name inside "..." needs, while %q serves names inside
        // single quotes.
        SqlText sql("SELECT count(*) FROM \"%w\" WHERE data IS NULL OR data = ''", table.c_str());
        Statement count(m_db, sql.c_str());
        if (count.Step() != SQLITE_ROW) {
            DbMessage("Error validating table '%s' on startup.", table.c_str(), nullptr, MB_ICONSTOP);
            return false;
        }
        if (count.Int(0) > 0) {
            const std::string records = std::to_string(count.Int(0));
            DbMessage(NumberPattern("Error validating table '%s':\n%d records had empty 'data' field.\n"
                                    "This database has apparently been corrupted during saving or importing.")
                          .c_str(),
                      table.c_str(), records.c_str(), MB_ICONEXCLAMATION);
            // Stops at the first table with empty records, so an open shows at most one such
            // warning.
            return true;
        }
    }
    return true;
}

// A table "Icons" gets the indexes "Icons:idx:name" and "Icons:idx:path". The result of CREATE
// INDEX is not checked: an index affects speed, not what a query finds, so the store can open
// without it.
void QuelmDataStore_SQLite::CreateIndexes(const std::string& table) {
    for (const char* column : {"name", "path"}) {
        const std::string index = table + ":idx:" + column;
        Statement known(m_db, "SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?");
        if (known.Bind(1, index).Step() == SQLITE_ROW) continue;
        SqlText sql("CREATE INDEX '%q' ON '%q' (%s)", index.c_str(), table.c_str(), column);
        Exec(m_db, sql.c_str());
    }
}

// Rebuilds an older DbInfo so that each property has one row. The copy is made newest row first
// and INSERT OR IGNORE keeps the first of each property, so of 'group' in rows 3 and 9 the value
// of row 9 stays. InsertDefaultInfo later writes the 'dbinfo-unique' mark that prevents another
// rebuild.
void QuelmDataStore_SQLite::MakeDbInfoUnique() {
    if (!SqliteTableExists(m_db, "DbInfo")) {
        Exec(m_db, " CREATE TABLE DbInfo (property TEXT PRIMARY KEY, value TEXT); ");
    } else {
        Statement unique(m_db, "SELECT value FROM DbInfo WHERE property = 'dbinfo-unique'");
        if (!(unique.Step() == SQLITE_ROW && unique.Text(0) == "1"))
            Exec(m_db,
                 " CREATE TEMPORARY TABLE DbInfoCopy AS SELECT * FROM DbInfo ORDER BY DbInfo.ROWID DESC; "
                 " DROP TABLE DbInfo; "
                 " CREATE TABLE DbInfo (property TEXT PRIMARY KEY, value TEXT); "
                 " INSERT OR IGNORE INTO DbInfo SELECT property, value FROM DbInfoCopy ORDER BY rowid; "
                 " DROP TABLE DbInfoCopy; ");
    }
    // The table may just have been created, so HasDbInfo has to look again.
    m_hasDbInfo = Known::UNKNOWN;
}

void QuelmDataStore_SQLite::InsertDefaultInfo() {
    // Written only when a default is missing, so that an open that changes nothing leaves the
    // file as it was (and needs no write lock).
    Statement present(m_db,
                      "SELECT count(*) FROM DbInfo WHERE property IN ('owner', 'group', 'date', 'info', "
                      "'locked', 'filter') OR (property = 'dbinfo-unique' AND value = '1')");
    // Seven is the six named defaults plus the mark with the value '1'. The primary key allows one
    // row per property, so the count reaches 7 only when they are all there. A new default must be
    // added to the list, to the number and to the inserts.
    if (present.Step() == SQLITE_ROW && present.Int(0) == 7) return;
    Exec(m_db,
         " INSERT OR IGNORE INTO DbInfo VALUES ('owner',  '');  INSERT OR IGNORE INTO DbInfo VALUES "
         "('group',  '');"
         "  INSERT OR IGNORE INTO DbInfo VALUES ('date',   '');  INSERT OR IGNORE INTO DbInfo VALUES "
         "('info',   '');"
         "  INSERT OR IGNORE INTO DbInfo VALUES ('locked', '0');  INSERT OR IGNORE INTO DbInfo VALUES "
         "('filter', '');"
         "  INSERT OR REPLACE INTO DbInfo VALUES ('dbinfo-unique', '1'); ");
}

// Runs until the stored 'date-format' equals kDateFormat. The mark is written after the last
// table, so a failure in one table leaves it unset and the next open tries again.
void QuelmDataStore_SQLite::ConvertDates() {
    Statement format(m_db, "SELECT value FROM DbInfo WHERE property = 'date-format'");
    if (format.Step() == SQLITE_ROW && format.Text(0) == kDateFormat) return;
    for (int i = 0; i < TypeCount(); ++i) {
        const std::string table = TypeName(i);
        SqlText sql(
            "UPDATE \"%w\" SET date = '' WHERE date = '(null)'; UPDATE \"%w\" SET date = "
            "FnFixDateTime(date);",
            table.c_str(), table.c_str());
        std::string error;
        if (!Exec(m_db, sql.c_str(), &error)) {
            DbMessage("Error correcting dates in table '%s' on startup.\n%s", table.c_str(), error.c_str(),
                      MB_ICONSTOP);
            return;
        }
    }
    PutInfo("date-format", kDateFormat);
}

// Repairs records whose name is empty and whose path ends in '/'. The path "\Icons\Small\Save/"
// becomes the folder "Icons\Small" and the name "Save/(missing chars)". The paths of a table are
// collected before its updates start, so the query does not run over rows being changed.
void QuelmDataStore_SQLite::RepairEmptyNames() {
    std::string found;
    for (int i = 0; i < TypeCount(); ++i) {
        const std::string table = TypeName(i);
        SqlText select(
            "SELECT DISTINCT path FROM \"%w\" WHERE (name IS NULL OR name = '') AND substr(path, -1) = '/'",
            table.c_str());
        Statement rows(m_db, select.c_str());
        std::vector<std::string> paths;
        int rc;
        while ((rc = rows.Step()) == SQLITE_ROW) paths.push_back(rows.Text(0));
        if (rc != SQLITE_DONE) {
            DbMessage("Error searching for empty filenames in table '%s' on startup.\n%s", table.c_str(),
                      ErrorText(m_db).c_str(), MB_ICONSTOP);
            break;
        }
        SqlText update("UPDATE \"%w\" SET path = ?, name = ? WHERE path = ? AND (name IS NULL OR name = '')",
                       table.c_str());
        for (const std::string& path : paths) {
            found += path + "\n";
            const std::string inner = path.compare(0, 1, "\\") == 0 ? path.substr(1) : path;
            const size_t cut = inner.rfind('\\');
            // A path without '\' is kept whole as the folder, and the name is then just "(missing
            // chars)".
            const std::string folder = cut == std::string::npos ? inner : inner.substr(0, cut);
            const std::string tail = cut == std::string::npos ? std::string() : inner.substr(cut + 1);
            Statement rename(m_db, update.c_str());
            // The third value is the path exactly as read, with its leading '\' if it had one,
            // because it has to find the old rows.
            if (!rename.Bind(1, folder).Bind(2, tail + "(missing chars)").Bind(3, path).Run()) {
                DbMessage("Error correcting empty filenames in table '%s' on startup.\n%s", table.c_str(),
                          ErrorText(m_db).c_str(), MB_ICONSTOP);
                // Leaves the loop over this table's paths; the next tables are still repaired.
                break;
            }
        }
    }
    if (found.empty()) return;
    const std::string text =
        "There were files in this database with empty names.\nIn the past a bug could create these for "
        "filenames "
        "containing the '/' character.\nThese have been renamed with suffix '(missing chars)'.\nYou may need "
        "to do a "
        "consistency check to fix missing links.\n\n%s";
    DbMessage(text.c_str(), found.c_str(), nullptr, MB_ICONSTOP);
}

// ---- Types, properties, pragmas -----------------------------------------------------------

bool QuelmDataStore_SQLite::CreateDatabase(const std::string& location,
                                           const std::vector<std::string>& types) {
    return SqliteCreateDatabaseFile(location, types);
}

bool QuelmDataStore_SQLite::IsTypeKnown(const std::string& type) {
    if (!m_db) return false;
    Statement known(m_db, "SELECT 1 FROM objectMap WHERE name = ?");
    return known.Bind(1, type).Step() == SQLITE_ROW;
}

// A type that is already mapped counts as success and changes nothing. The name joins the type
// list only after CreateType has succeeded.
bool QuelmDataStore_SQLite::AddType(const std::string& type) {
    if (!m_open || m_readOnly || type.empty()) return false;
    if (IsTypeKnown(type)) return true;
    if (!CreateType(type)) return false;
    AddTypeName(type);
    GetNodeCreate(type, 0, 0);
    return true;
}

bool QuelmDataStore_SQLite::CreateType(const std::string& type) {
    // The result is ignored because the table may already exist without a row in objectMap; the
    // code below then adds the missing row.
    CreateTypeTable(m_db, type, nullptr);
    Statement known(m_db, "SELECT 1 FROM objectMap WHERE name = ?");
    const int rc = known.Bind(1, type).Step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        DbMessage("Could not check objectMap for '%s'.\n%s", type.c_str(), ErrorText(m_db).c_str(),
                  MB_ICONSTOP);
        return false;
    }
    // A type added later gets position 0, whereas SqliteCreateSchema numbers its types by their
    // place in the list.
    if (rc == SQLITE_DONE && !InsertObjectMapRow(m_db, 0, type)) return false;
    CreateIndexes(type);
    return true;
}

// FULL makes SQLite wait for the disk at more points than NORMAL, which is slower but guards
// better against power loss. Both settings hold for this connection only, and the cache size is
// 5000 pages either way.
bool QuelmDataStore_SQLite::SetSynchronous(bool on) {
    if (!m_db || !Exec(m_db, on ? "PRAGMA synchronous = FULL;" : "PRAGMA synchronous = NORMAL;"))
        return false;
    return Exec(m_db, "PRAGMA cache_size=5000;");
}

bool QuelmDataStore_SQLite::ExecSql(const std::string& sql) {
    return m_db && Exec(m_db, sql.c_str());
}

// The schema is asked once and the answer kept. GetInfo with a null property and MakeDbInfoUnique
// reset it to UNKNOWN.
bool QuelmDataStore_SQLite::HasDbInfo() {
    if (m_hasDbInfo == Known::UNKNOWN)
        m_hasDbInfo = m_db && SqliteTableExists(m_db, "DbInfo") ? Known::YES : Known::NO;
    return m_hasDbInfo == Known::YES;
}

std::optional<std::string> QuelmDataStore_SQLite::GetInfo(const char* property) {
    if (!m_db) return std::nullopt;
    // A null property is the request to forget the cached values, so that the next calls read the
    // database again.
    if (!property) {
        m_hasDbInfo = Known::UNKNOWN;
        m_locked = Known::UNKNOWN;
        m_group.reset();
        return std::nullopt;
    }
    if (!HasDbInfo()) return std::nullopt;
    const std::string name = property;
    // m_group is filled by SetInfo, not here; until then the group is read from the table on each
    // call.
    if (name == "group" && m_group) return m_group;
    // The answer comes from the flag, not the stored text: after IsLocked has read a '5', this
    // returns "1".
    if (name == "locked" && m_locked != Known::UNKNOWN)
        return std::string(m_locked == Known::YES ? "1" : "0");
    Statement value(m_db, "SELECT value FROM DbInfo WHERE property = ?; ");
    if (value.Bind(1, name).Step() != SQLITE_ROW) return std::nullopt;
    return value.Text(0);
}

bool QuelmDataStore_SQLite::IsLocked() {
    if (!m_open) return false;
    if (m_locked == Known::UNKNOWN) {
        const std::optional<std::string> locked = GetInfo("locked");
        // A missing property, or a text that does not start with a nonzero number, counts as
        // unlocked. GetInfo reads the table here because m_locked is still UNKNOWN.
        m_locked = locked && std::atoi(locked->c_str()) != 0 ? Known::YES : Known::NO;
    }
    return m_locked == Known::YES;
}

// Replaces the row of the property through its primary key. It leaves the caches alone; SetInfo
// updates them after a successful write.
bool QuelmDataStore_SQLite::PutInfo(const std::string& property, const std::string& value) {
    Statement put(m_db, "INSERT OR REPLACE INTO DbInfo ('property', 'value') VALUES(?, ?); ");
    return put.Bind(1, property).Bind(2, value).Run();
}

namespace {

/// The rows of a type table whose group does not fit the filter ?1.
constexpr const char* kIncompatibleWithFilter =
    "password <> '' AND substr(password, 1, length(?1)) <> ?1 AND substr(?1, 1, length(password)) <> password";

/// The test flags of FnCanControl: both groups, no descent, and none of the database-wide tests.
constexpr int kControlTest = DBACCESS_GROUPS | DBACCESS_NO_DESCENT | DBACCESS_NO_READ_ONLY | DBACCESS_NO_FILTER | DBACCESS_NO_GROUP;

/// What FnCanControl asks and counts while control of records is taken.
struct ControlTest {
    // The system whose access rules are asked. The object lives on the stack of TakeControl, which
    // removes the SQL function before it returns.
    CDbSystem* db;
    int refused = 0;
};

/// FnCanControl(path, name): 1 when the user may create and delete the record, else 0 and
/// one refusal counted. It reads the same database while the update runs.
void FnCanControl(sqlite3_context* context, int, sqlite3_value** values) {
    auto* test = static_cast<ControlTest*>(sqlite3_user_data(context));
    const auto* path = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
    const auto* name = reinterpret_cast<const char*>(sqlite3_value_text(values[1]));
    // The record is named by its folder, a '\' and its name, such as "Icons\Small\Save"; NULL
    // parts count as empty.
    const std::string record = std::string(path ? path : "") + "\\" + (name ? name : "");
    constexpr int wanted = PERM_CREATE | PERM_DELETE;
    // Both rights are needed: a user who may create but not delete is refused.
    const bool granted = DbGetObjectAccess(test->db, record.c_str(), kControlTest, wanted) == wanted;
    if (!granted) ++test->refused;
    sqlite3_result_int(context, granted ? 1 : 0);
}

}  // namespace

bool QuelmDataStore_SQLite::FilterConflicts(const std::string& filter) {
    if (filter.empty()) return false;
    const std::optional<std::string> stored = GetInfo("filter");
    // A new filter that the stored one begins with is equally wide or wider, such as "ART" after
    // "ART.ICONS", and is accepted without looking at the records.
    if (stored && stored->compare(0, filter.size(), filter) == 0) return false;
    for (int i = 0; i < TypeCount(); ++i) {
        // A group conflicts unless it is empty, begins with the filter, or is itself a beginning
        // of it. For the filter "ART.", the groups "ART.ICONS" and "AR" fit and "DOC" does not.
        // LIMIT 1 ends the search at the first conflict.
        SqlText sql("SELECT count(*) FROM (SELECT 1 FROM \"%w\" WHERE %s LIMIT 1)", TypeName(i),
                    kIncompatibleWithFilter);
        Statement count(m_db, sql.c_str());
        // The count gives one row even for an empty table, so a missing row means the query
        // failed, and that is treated as a conflict.
        if (count.Bind(1, filter).Step() != SQLITE_ROW || count.Int(0) > 0) return true;
    }
    return false;
}

// Gives the conflicting records of each type table the user's active group, as far as FnCanControl
// grants it. True means the updates ran and no record was refused.
bool QuelmDataStore_SQLite::TakeControl(const std::string& filter) {
    if (DbIsReadOnly(m_owner, DBACCESS_GROUPS)) {
        DbMessage("This database is read-only.\nYou won't be able to apply a filter to it.", nullptr, nullptr,
                  MB_ICONSTOP);
        return false;
    }
    ControlTest test{m_owner};
    if (sqlite3_create_function(m_db, "FnCanControl", 2, SQLITE_UTF8, &test, FnCanControl, nullptr, nullptr) !=
        SQLITE_OK)
        return false;
    CAccesses* accesses = AccessesLive();
    // Without live accesses the group is empty, and a record with an empty group fits every
    // filter.
    const std::string group = accesses ? accesses->ActiveName() : std::string();
    bool ran = true;
    for (int i = 0; i < TypeCount() && ran; ++i) {
        // The shared condition consists of terms joined by AND, so another AND can follow without
        // parentheses; an OR in it would need them. ?1 is the filter and ?2 the new group.
        SqlText sql("UPDATE \"%w\" SET password = ?2 WHERE %s AND FnCanControl(path, name) = 1", TypeName(i),
                    kIncompatibleWithFilter);
        Statement update(m_db, sql.c_str());
        ran = update.Bind(1, filter).Bind(2, group).Run();
    }
    // Takes the function away again, since it holds a pointer to the local test object. The update
    // statements have been finalized by now, as SQLite will not change a function while statements
    // are running.
    sqlite3_create_function(m_db, "FnCanControl", 2, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr);
    if (!ran) return false;
    if (test.refused > 0) {
        const std::string count = std::to_string(test.refused);
        DbMessage("There were %s records which could not be taken control of.\nYou will not be able to apply the "
                  "filter '%s' to this database.",
                  count.c_str(), filter.c_str(), MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

// Returns the value the property had before. A filter that conflicts with records needs the user's
// consent and then full control of those records; if either is missing, nothing is stored.
std::optional<std::string> QuelmDataStore_SQLite::SetInfo(const std::string& property,
                                                          const std::string& value) {
    if (!m_db || !HasDbInfo()) return std::nullopt;
    if (property == "filter" && FilterConflicts(value)) {
        if (DbMessage(
                "There are access groups on records that are incompatible with the filter you want to "
                "apply.\n"
                "To apply this access filter, you must be able to take control of all conflicting records.\n"
                "Do you want to attempt this?",
                nullptr, nullptr, MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
            return std::nullopt;
        if (!TakeControl(value)) {
            DbMessage(
                "Unable to take control of some required files.\nYou will not be able to apply this access "
                "filter.",
                nullptr, nullptr, MB_ICONEXCLAMATION);
            return std::nullopt;
        }
    }
    // Read before PutInfo replaces the row, as the old value is gone afterwards.
    std::optional<std::string> previous = GetInfo(property.c_str());
    if (!PutInfo(property, value)) return std::nullopt;
    // The caches follow only a value that was stored.
    if (property == "group") m_group = value;
    // Uses the same test for nonzero as IsLocked, so the flag agrees with what a fresh read of the
    // table would give.
    if (property == "locked") m_locked = std::atoi(value.c_str()) != 0 ? Known::YES : Known::NO;
    return previous;
}
