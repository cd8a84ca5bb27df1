// The database system: the table of open databases, opening a location through the scheme
// table and the store factory, the callbacks, the type table, and the file-level services
// (creating, converting and repairing databases).
#include "framework/database/db_system.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "framework/database/db_message.h"
#include "framework/database/folder_store.h"
#include "framework/database/http_store.h"
#include "framework/database/memory_store.h"
#include "framework/database/sqlite_store.h"
#include "framework/util/disk_file.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "platform/message_box/message_box.h"

namespace {

// Turns a location text into a store and keeps the resulting database in a fixed table of slots.
// DbSysOpenDatabase fills gaps from the settings, creates the file when asked, lets ResolveScheme
// choose and make the store, and then has Register give out the slot; a failure at either of the
// last two steps ends in Delete, which also copes with a database that never got a slot. Slots,
// scheme rows, store makers, type rows and the autofix switch live in one process-wide object
// reached through State(). DbSysReset closes what is open and brings that object back to its first
// state.
struct SchemeRow {
    std::string extension;  ///< empty: selected only by its name
    std::string type;
};

struct DbSysState {
    CDbSystem* slots[kMaxOpenDatabases] = {};
    // The number of non-null slots. Register and Unregister change it together with the slot, so a
    // full table is known without a scan.
    int count = 0;
    // Order counts: a search by name takes the first matching row, a search by extension the last.
    std::vector<SchemeRow> schemes;
    std::map<std::string, QuelmStoreMaker> makers;
    std::vector<DbTypeRow> types;
    bool autofix = false;
};

// Types repeat because a row pairs one extension with one type. The order decides ties: "file"
// stands first, so even an empty scheme text selects it.
std::vector<SchemeRow> BuiltinSchemes() {
    return {{".xml", "file"}, {".xml", "http"}, {".mdb", "msaccess"}, {".gdb", "sqlite2"}, {".rpt", "sqlite2"}};
}

DbSysState& State() {
    // Never freed: the live core's reset may run while the process exits.
    static auto* state = [] {
        auto* fresh = new DbSysState;
        fresh->schemes = BuiltinSchemes();
        return fresh;
    }();
    return *state;
}

// Tells a bare scheme name such as "http" from a path: a dot, slash, colon or blank makes it a
// path. The lambda takes unsigned char because isalnum is undefined for negative char values.
// Empty text is no word.
bool IsWord(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isalnum(c); });
}

/// The setting of a key; empty when absent.
std::string Setting(const std::string& key) {
    const char* value = TitlesFind(key.c_str());
    return value ? value : "";
}

/// The first scheme whose name begins with the text.
const SchemeRow* SchemeStartingWith(const std::string& text) {
    // The text may be shorter than the type but not longer: "sqlite" finds "sqlite2", while
    // "https" does not find "http".
    for (const SchemeRow& row : State().schemes)
        if (row.type.compare(0, text.size(), text) == 0) return &row;
    return nullptr;
}

/// Frees the slot of a database that is closing.
void Unregister(CDbSystem* db) {
    DbSysState& state = State();
    // Searches by pointer and not by index, so a database that was never registered (index -1)
    // leaves the count as it is.
    for (CDbSystem*& slot : state.slots)
        if (slot == db) {
            slot = nullptr;
            --state.count;
        }
}

/// Puts an open database into the lowest free slot, which becomes its index; false when the
/// table is full.
bool Register(CDbSystem* db) {
    DbSysState& state = State();
    if (state.count >= kMaxOpenDatabases) return false;
    if (state.count == 0) std::fill(std::begin(state.slots), std::end(state.slots), nullptr);
    // Freed slots are used again: with 0, 1 and 2 taken and 1 closed, the next database gets index
    // 1. An index kept past the closing may therefore name another database.
    for (int i = 0; i < kMaxOpenDatabases; ++i)
        if (!state.slots[i]) {
            db->index = i;
            state.slots[i] = db;
            ++state.count;
            return true;
        }
    return false;
}

}  // namespace

// ---- CDbSystem ------------------------------------------------------------------------------

void CDbSystem::Delete() {
    // The store goes first, while this object still exists, because ResolveScheme handed the
    // object to its store as the owner. The delete must stay last, and the caller's pointer is
    // dead afterwards.
    if (store) store->Release();
    store = nullptr;
    Unregister(this);
    delete this;
}

bool CDbSystem::IsWritable() const {
    return !(openFlags & DB_OPEN_WRITE) || (store && !store->IsReadOnly());
}

int CDbSystem::SetCallback(DbCallbackFn fn, int mask, void* userData) {
    if (!fn) return 0;
    if (mask != 0) {
        // The function is the key, so entering it again replaces its user data and mask; one
        // function cannot be entered twice with different user data.
        callbacks[fn] = {userData, mask};
        return 1;
    }
    return callbacks.erase(fn) > 0 ? 1 : 0;
}

namespace {

/// The longest path the database checks.
constexpr size_t kMaxCheckedPath = 511;
// The numbers tried run from 0 to 999.
constexpr int kMostUniqueNames = 1000;

/// The store knows a node at the path.
bool HasNode(QuelmDataStore& store, const std::string& path) {
    return QuelmNodePtr(store.GetNode(path)) != nullptr;
}

}  // namespace

int CDbSystem::CheckPath(const char* pathText, const char* prefix) {
    if (!store || !pathText) return 0;
    std::string path = pathText;
    if (path.compare(0, 1, "\\") == 0) path.erase(0, 1);
    // The length is measured after the leading backslash is gone, so 512 characters with that
    // backslash still pass.
    if (path.empty() || path.size() > kMaxCheckedPath) return 0;
    if (prefix && !StrEqualNoCase(path.substr(0, std::strlen(prefix)), prefix)) return 0;
    // A path without a separator can only be a type name. This asks the store before the open test
    // below, so it does not depend on the store being open.
    if (path.find('\\') == std::string::npos) return store->IsTypeKnown(path) ? 1 : 0;
    QuelmNodePtr root(store->IsOpen() ? store->GetNode("") : nullptr);
    if (!root) return 0;
    if (QuelmNode* node = root->FindNode(path.c_str())) return node->IsObject() ? 5 : 6;
    // Walks the parents from the shortest on. For "Parts\A\B" it looks up "Parts", then "Parts\A".
    // The first missing parent makes the path creatable, since nothing below it can exist; a
    // parent that is an object makes it impossible, as objects hold no children.
    for (size_t cut = path.find('\\'); cut != std::string::npos; cut = path.find('\\', cut + 1)) {
        QuelmNode* part = root->FindNode(path.substr(0, cut).c_str());
        if (!part) return 3;
        if (part->IsObject()) return 0;
    }
    // Every parent is there as a folder and only the last component is missing.
    return 3;
}

const char* CDbSystem::MakeUniqueName(const char* pathText) {
    // One buffer per thread: the result stays valid until the next call on the same thread that
    // builds a name.
    thread_local std::string name;
    if (!pathText || !*pathText || !store || !store->IsOpen()) return nullptr;
    const std::string path = pathText;
    // A free path comes back as the caller's own pointer, not the buffer. A path that is free but
    // impossible, such as one below an object, falls through to a generated name.
    if (!HasNode(*store, path) && CheckPath(pathText, nullptr) != 0) return pathText;
    const std::string inner = path.compare(0, 1, "\\") == 0 ? path.substr(1) : path;
    // Only the first component is kept. If "Parts\Sub\X" is taken, the names tried are "Parts\~0",
    // "Parts\~1" and so on, directly under "Parts".
    const std::string first = inner.substr(0, inner.find('\\'));
    for (int i = 0; i < kMostUniqueNames; ++i) {
        name = first + "\\~" + std::to_string(i);
        if (!HasNode(*store, name)) return name.c_str();
    }
    return nullptr;
}

std::string DbSysSchemeOf(const std::string& location, std::string* where) {
    std::string rest = location;
    std::string scheme;
    const size_t cut = location.find("://");
    if (cut != std::string::npos) {
        // An unknown name before "://" leaves the location whole, prefix included, and the later
        // steps decide.
        if (const SchemeRow* row = SchemeStartingWith(location.substr(0, cut))) {
            scheme = row->type;
            rest = location.substr(cut + 3);
        }
    }
    if (scheme.empty() && IsWord(location)) {
        if (const SchemeRow* row = SchemeStartingWith(location)) {
            scheme = row->type;
            rest.clear();
        }
    }
    // The setting is taken as written and not looked up in the scheme table; a type without a
    // store shows only when QuelmCreateDataStore returns null.
    if (scheme.empty()) scheme = Setting("App.DbSys.Scheme");
    if (scheme.empty()) {
        const std::string extension = PathExtension(location);
        // The loop does not stop at a match, so the last row wins: ".xml" is listed for "file" and
        // then for "http", and ends as "http".
        for (const SchemeRow& row : State().schemes)
            if (!row.extension.empty() && StrEqualNoCase(row.extension, extension)) scheme = row.type;
        if (scheme.empty()) scheme = "file";
    }
    if (where) *where = rest;
    return scheme;
}

bool CDbSystem::ResolveScheme() {
    std::string where;
    const std::string scheme = DbSysSchemeOf(location, &where);
    // A memory database served under the path stands in for the database file there.
    if (std::shared_ptr<CMemoryDatabase> served = MemoryDatabaseServed(where))
        store = new CMemoryStore(served, this);
    else
        store = QuelmCreateDataStore(where, scheme.c_str(), this);
    // The store is null when the type is unknown. A store that did not open stays in the field,
    // and the caller's Delete releases it.
    open = store && store->IsOpen();
    return open;
}

// ---- The table of open databases ------------------------------------------------------------

CDbSystem* DbSysOpenDatabase(COrvixCore* core, const char* location, int flags) {
    // Tested before anything else, so that a full table neither creates a file nor makes a store.
    if (!core || State().count >= kMaxOpenDatabases) return nullptr;
    std::string where = location ? location : "";
    // The setting may hold a whole location or just a scheme name; a name goes on through the
    // BaseURL step below.
    if (where.empty()) where = Setting("App.DbSys.Scheme");
    if (where.empty()) {
        DbSetLastError(
            "OrvixDatabaseOpen: must preset datastore location and scheme when using empty argument.");
        return nullptr;
    }
    std::string resolved = where;
    if (IsWord(where)) {
        const std::string base = Setting("App.DbSys." + where + ".BaseURL");
        if (base.empty()) {
            DbSetLastError(
                "OrvixDatabaseOpen: must preset datastore location when only using scheme argument.");
            return nullptr;
        }
        resolved = where + "://" + base;
    }
    // A successful creation replaces a .gdb or .rpt file already at this path by an empty one, so
    // flag 4 is not for opening existing data. The result is not tested; whether the store opens
    // decides.
    if (flags & DB_OPEN_CREATE) DbSysCreateDatabase(where.c_str(), nullptr);
    // The index stays -1 until Register sets it.
    auto* db = new CDbSystem(-1, resolved, flags, core);
    // The order matters: a slot is taken only once the store is open, and Delete cleans up after
    // either failure.
    if (!db->ResolveScheme() || !Register(db)) {
        db->Delete();
        return nullptr;
    }
    return db;
}

CDbSystem* DbSysAttachStore(COrvixCore* core, QuelmDataStore* store, const std::string& location, int flags) {
    if (!store) return nullptr;
    auto* db = new CDbSystem(-1, location, flags, core);
    // From here the database owns the store, so the failure path below releases it through Delete
    // and the caller must not do so again.
    db->store = store;
    db->open = store->IsOpen();
    if (!db->open || !Register(db)) {
        db->Delete();
        return nullptr;
    }
    return db;
}

bool DbSysIsOpenDatabase(const CDbSystem* db) {
    if (!db) return false;
    const DbSysState& state = State();
    // Only compares the pointer and never follows it, so a database that has since been closed
    // simply is not found.
    return std::find(std::begin(state.slots), std::end(state.slots), db) != std::end(state.slots);
}

int DbSysOpenCount() {
    return State().count;
}

CDbSystem* DbSysOpenDatabaseAt(int slot) {
    return slot >= 0 && slot < kMaxOpenDatabases ? State().slots[slot] : nullptr;
}

// ---- Stores ----------------------------------------------------------------------------------

QuelmDataStore* QuelmCreateDataStore(const std::string& location, const char* typeName, CDbSystem* owner) {
    if (!typeName) return nullptr;
    const std::string type = typeName;
    // The built-in types are tested before the registered makers, so a maker registered under
    // "file", "http" or "sqlite2" is not reached from here.
    if (type == "sqlite2") return new QuelmDataStore_SQLite(location, owner);
    if (type == "file") return new QuelmDataStore_File(location, owner);
    if (type == "http") return new QuelmDataStore_Curl(location, owner);
    auto it = State().makers.find(type);
    // "msaccess" has a scheme row but no built-in store, so it gives null unless a maker is
    // registered for it.
    return it == State().makers.end() ? nullptr : it->second(location, owner);
}

void QuelmRegisterStoreType(const std::string& typeName, QuelmStoreMaker maker) {
    DbSysState& state = State();
    // Looks only at rows without an extension, which are the ones added here, so removing a type
    // cannot take out a built-in row.
    auto row = std::find_if(state.schemes.begin(), state.schemes.end(),
                            [&](const SchemeRow& r) { return r.extension.empty() && r.type == typeName; });
    if (maker) {
        state.makers[typeName] = std::move(maker);
        // Registering a type again replaces its maker but adds no second row. New rows go to the
        // end, so built-in names keep precedence when a shortened name fits both.
        if (row == state.schemes.end()) state.schemes.push_back({"", typeName});
    } else {
        state.makers.erase(typeName);
        if (row != state.schemes.end()) state.schemes.erase(row);
    }
}

// ---- Files -----------------------------------------------------------------------------------

bool DbSysCreateDatabase(const char* path, CDbSystem* source) {
    if (!path || !*path) return false;
    const std::string target = path;
    const std::string extension = PathExtension(target);
    if (extension.empty()) {
        DbMessage("Can't create a new database without a filename extension.", nullptr, nullptr, MB_ICONSTOP);
        return false;
    }
    if (StrEqualNoCase(extension, ".mdb")) {
        DbMessage("Couldn't load required library MABRIX.DLL.", nullptr, nullptr, MB_ICONSTOP,
                  kDbErrorCaption);
        return false;
    }
    if (!StrEqualNoCase(extension, ".gdb") && !StrEqualNoCase(extension, ".rpt")) {
        DbMessage("Can't create a new database for a filename with unrecognized extension.", nullptr, nullptr,
                  MB_ICONSTOP);
        return false;
    }
    struct stat info {};
    // A failing stat is fine, as the file need not exist yet; only a folder is refused.
    if (stat(target.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        DbMessage("Database name is a directory and not a database file.", nullptr, nullptr, MB_ICONSTOP);
        return false;
    }
    std::vector<std::string> types;
    QuelmDataStore* store = source ? source->store : nullptr;
    // Without a source the list stays empty and the file gets no types. A null name ends the list
    // early.
    for (int i = 0; store && i < store->TypeCount() && i < kMaxStoreTypes; ++i) {
        const char* name = store->TypeName(i);
        if (!name) break;
        types.push_back(name);
    }
    // Built beside the target, so that a failure keeps the file that is there.
    std::string temp = target + ".new-XXXXXX";
    // mkstemp fills in the X's with a unique name and creates the file, which reserves it. The
    // descriptor is closed at once because the file is then built through its path.
    const int fd = mkstemp(temp.data());
    bool made = fd >= 0;
    if (fd >= 0) close(fd);
    // The rename runs only after a successful build. Both names are in one folder, so it replaces
    // the target in a single step.
    made = made && SqliteCreateDatabaseFile(temp, types) && std::rename(temp.c_str(), target.c_str()) == 0;
    if (!made) {
        // Removes the temporary file only if mkstemp made one; otherwise the name belongs to
        // nobody here.
        if (fd >= 0) unlink(temp.c_str());
        DbMessage("Could not create export database '%s'", target.c_str(), nullptr, MB_ICONSTOP);
    }
    return made;
}

bool DbSysConvert(COrvixCore* core, const char* source, const char* target) {
    if (!core || !source || !*source || !target || !*target) return false;
    // The create flag is left out on purpose of the call: with it a .gdb source would be replaced
    // by an empty file before being read.
    CDbSystem* from = DbSysOpenDatabase(core, source, DB_OPEN_READ | DB_OPEN_WRITE);
    if (!from) {
        DbMessage("Could not open the source database.", nullptr, nullptr, MB_ICONSTOP);
        return false;
    }
    // Only a desktop-database store converts, and no such store is made.
    from->Delete();
    DbMessage("Source database is not a valid MDB database.", nullptr, nullptr, MB_ICONSTOP);
    return false;
}

int DbSysRepairDatabase(const char*) {
    if (DbSysOpenCount() > 0) return 0;
    DbMessage("Could not repair QUELM database.\nUse the MS-ACCESS repair utility.", nullptr, nullptr,
              MB_ICONEXCLAMATION, "Repair not successful");
    return 0;
}

// ---- Types, callbacks, checks ------------------------------------------------------------

int DbSysEnterType(CDbSystem* db, const char* table, const char* type) {
    if (!db || !table || !type) return 0;
    std::vector<DbTypeRow>& rows = State().types;
    // The type alone is the key: entering it again with another table keeps the first row. The row
    // is entered even if the store then refuses, as the result reports only the store's answer.
    if (std::none_of(rows.begin(), rows.end(), [&](const DbTypeRow& row) { return row.type == type; }))
        rows.push_back({type, table, 1});
    return db->store && db->store->AddType(table) ? 1 : 0;
}

const std::vector<DbTypeRow>& DbSysTypeTable() {
    // This is the live table. A later DbSysEnterType may move its rows and DbSysReset empties it,
    // so pointers to rows must not be kept.
    return State().types;
}

int DbSysFireCallback(CDbSystem* db, int event, const void* data) {
    if (!db || !db->store) return 0;
    // A callback may change the map: call a copy.
    const std::map<DbCallbackFn, CDbSystem::Callback> callbacks = db->callbacks;
    // With event 4, a mask of 6 is called and a mask of 2 is not. Because of the copy, a callback
    // removed during the round is still called and one added waits for the next event. The
    // database must outlive the round, since each call gets the same pointer.
    for (const auto& [fn, entry] : callbacks)
        if (fn && (entry.mask & event)) fn(db, event, data, entry.userData);
    return 1;
}

int DbSysVerifyDatabase(CDbSystem* db) {
    if (!db) return 0;
    if (!db->open || !db->store) return 1;
    if (sqlite3* connection = db->store->GetSqlHandle()) {
        std::string code;
        // Each item brings its own line break, so the list starts on the line below the message's
        // first sentence.
        for (const std::string& item : SqliteSchemaCode(connection)) code += "\n" + item;
        if (!code.empty())
            DbMessage(
                "This database holds SQL code of its own, which this program never runs:%s\n"
                "Ask where the database comes from before you share it.",
                code.c_str(), nullptr, MB_ICONEXCLAMATION);
    }
    // Independent of the warning above: one database can show both.
    if (!db->store->HasObsoleteEncodings()) return 1;
    DbMessage(
        "This database contains obsolete name encodings.\nYou should run a consistency check before using "
        "this database.",
        nullptr, nullptr, MB_ICONEXCLAMATION);
    return 1;
}

bool DbAutofix() {
    return State().autofix;
}

void DbSetAutofix(bool on) {
    State().autofix = on;
}

void DbSysReset() {
    DbSysState& state = State();
    state.autofix = false;
    // Delete empties the slot being visited through Unregister. The array has a fixed size and db
    // is a copy of the pointer, so the loop can go on.
    for (CDbSystem* db : state.slots)
        if (db) db->Delete();
    state.types.clear();
    // Comes after the closing, so that stores made by a registered maker are released before the
    // maker and whatever it captured go away.
    state.makers.clear();
    state.schemes = BuiltinSchemes();
    MemoryDatabaseUnserveAll();
}
