// The SQLite store's find: the first byte gives the find's flags (kind, recursive, own folder
// and exact in the low five bits, the types listing with 0x20, a caller's own SELECT with
// 0x40), the rest is the argument. A find runs on a database with the readable types profiles
// and soils and a table secrets that no profile may read, whose text (also in the database's
// properties) never comes out of a find; nothing a find does changes a stored row; every
// result and its copy read without fault.
#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/core/orvix_core.h"
#include "framework/database/db_system.h"
#include "framework/database/sqlite_find.h"
#include "framework/database/sqlite_store.h"
#include "framework/util/message.h"
#include "fuzz_temp.h"
#include "tests/support/started_core.h"

namespace {

int Silent(const char*, const char*, const char*, int, unsigned, const char*) { return 0; }

constexpr const char kSecret[] = "SECRET-7f3a";
constexpr const char kChanged[] = "CHANGED-c41e";
constexpr int kMostResults = 64;

/// Any change of a stored row (the find's own results are temporary).
void ChangedRow(void*, int, const char* database, const char*, sqlite3_int64) {
    if (!database || std::strcmp(database, "temp") != 0) std::abort();
}

/// Every secret text of the database becomes the text.
void SetSecret(const std::string& path, const char* text) {
    sqlite3* other = nullptr;
    const std::string sql = std::string("UPDATE secrets SET name = ?1, data = ?1, owner = ?1, password = ?1;"
                                        "UPDATE DbInfo SET value = ?1 WHERE property = 'group';");
    if (sqlite3_open_v2(path.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) std::abort();
    for (const char* statement = sql.c_str(); *statement;) {
        sqlite3_stmt* step = nullptr;
        if (sqlite3_prepare_v2(other, statement, -1, &step, &statement) != SQLITE_OK || !step) std::abort();
        sqlite3_bind_text(step, 1, text, -1, SQLITE_STATIC);
        if (sqlite3_step(step) != SQLITE_DONE) std::abort();
        sqlite3_finalize(step);
    }
    sqlite3_close(other);
}

struct World {
    COrvixCore core;
    MessageHost host;
    CDbSystem* db = nullptr;
    std::string path;

    World() {
        const std::string root = FuzzTempFolder("erovan2-fuzz-find");
        if (testenv::StartCore(core, root + "/root") != &core) std::abort();
        host.hook = &Silent;
        MessageSetAppHost(&host);
        path = root + "/find.gdb";
        if (!SqliteCreateDatabaseFile(path, {"profiles", "soils", "secrets"})) std::abort();
        db = new CDbSystem(-1, path, DB_OPEN_READ | DB_OPEN_WRITE, nullptr);
        db->store = new QuelmDataStore_SQLite(path, db);
        db->open = db->store->IsOpen();
        if (!db->open) std::abort();
        const std::string rows =
            std::string("INSERT INTO profiles (path, name, data, date, owner, password, prot) VALUES "
                        "('profiles', 'top', '<Obj>T</Obj>', '01/02/2024 10:00:00 AM', 'ann', 'E2', 'RW--'),"
                        "('profiles\\USA', 'a', 'A', '', '', '', ''),"
                        "('profiles\\USA\\Iowa', 'Story', 'S', '', '', '', ''),"
                        "('profiles\\USA\\Iowa', 'Polk', 'P', '', '', '', ''),"
                        "('profiles\\Empty', 'DIR', '', '', '', '', ''),"
                        "('profiles\\a%b_c', 'x''y', 'Q', '', '', '', '');"
                        "INSERT INTO soils (path, name, data) VALUES ('soils', 'loam', 'L'), ('soils\\sub', 'clay', 'C');"
                        "INSERT INTO secrets (path, name, data, owner, password) VALUES ('secrets', '") +
            kSecret + "', '" + kSecret + "', '" + kSecret + "', '" + kSecret + "');";
        if (sqlite3_exec(Store().GetSqlHandle(), rows.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
        Store().SetInfo("group", kSecret);
        sqlite3_update_hook(Store().GetSqlHandle(), ChangedRow, nullptr);
    }
    QuelmDataStore_SQLite& Store() { return static_cast<QuelmDataStore_SQLite&>(*db->store); }
};

/// Every field of the first results, in order; holds is set when one holds the marker.
std::string Walk(QuelmFind* find, const char* marker, bool& holds) {
    std::string fields;
    const int count = find->Count();
    if (count < 0) std::abort();
    for (int i = 0; i < count && i < kMostResults; ++i) {
        if (find->Seek(i) != i) std::abort();
        for (int field = 0; field <= FIND_INFO_IS_FOLDER; ++field) {
            const char* text = find->GetInfo(field);
            fields += text ? text : "(none)";
            fields += '\n';
            holds = holds || (text && std::strstr(text, marker));
        }
    }
    if (find->Seek(count) != -1 || find->GetInfo(FIND_INFO_TEXT)) std::abort();
    find->Seek(0);
    find->SeekRelative(count > 1 ? 1 : 0);
    return fields;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    if (size < 1) return 0;
    int flags = data[0] & 0x1F;
    if (data[0] & 0x20) flags |= FIND_TYPES;
    if (data[0] & 0x40) flags |= FIND_CUSTOM_SQL;
    const std::string argument(reinterpret_cast<const char*>(data) + 1, size - 1);
    QuelmFindPtr find(world.Store().Find(argument, flags));
    if (!find) return 0;
    bool secret = false;
    const std::string fields = Walk(find.get(), kSecret, secret);
    QuelmFindPtr copy(find->Dup());
    if (!copy || copy->Count() != find->Count() || Walk(copy.get(), kSecret, secret) != fields) std::abort();
    if (!secret) return 0;
    // The secret may be the query's own text; it is the table's when it follows a change.
    find.reset();
    copy.reset();
    SetSecret(world.path, kChanged);
    QuelmFindPtr again(world.Store().Find(argument, flags));
    bool changed = false;
    const std::string after = again ? Walk(again.get(), kChanged, changed) : std::string();
    again.reset();
    SetSecret(world.path, kSecret);
    if (changed && after != fields) std::abort();
    return 0;
}
