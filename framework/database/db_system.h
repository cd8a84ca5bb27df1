// CDbSystem, one open object database: its location, its store, how it was opened and the
// callbacks registered for its changes; and the process-wide services around it: the table
// of at most 10 open databases, the store factory and the resolution of a location to a
// store type, the creation of empty database files, the conversion and repair of desktop
// databases, the type table and the warning about obsolete name encodings.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/database/obj_store.h"

class COrvixCore;

/// Open flags of DbSysOpenDatabase.
enum DbOpenMode : int { DB_OPEN_READ = 0x1, DB_OPEN_WRITE = 0x2, DB_OPEN_CREATE = 0x4 };

/// The most databases open at once.
inline constexpr int kMaxOpenDatabases = 10;

/// A callback of a database: (database, event code, the event's text or data, user data).
using DbCallbackFn = void (*)(CDbSystem* db, int event, const void* data, void* userData);

class CDbSystem {
public:
    struct Callback {
        void* userData;
        int mask;
    };
    CDbSystem(int slot, std::string where, int flags, COrvixCore* owner)
        : index(slot), location(std::move(where)), openFlags(flags), core(owner) {}
    CDbSystem(const CDbSystem&) = delete;
    CDbSystem& operator=(const CDbSystem&) = delete;

    /// Closes: the store released, the slot freed, the object destroyed.
    void Delete();
    /// True unless opened for writing and the store is missing or read-only.
    bool IsWritable() const;
    /// Enters (non-zero mask) or removes (zero mask) a callback; 0 for no function, or when a
    /// removed function had no entry.
    int SetCallback(DbCallbackFn fn, int mask, void* userData);
    /// Creates and opens the store of the location; the open flag.
    bool ResolveScheme();
    /// What an encoded path (one leading '\\' skipped, at most 511 characters) can be: 0
    /// impossible (no store, no path, not under the prefix, too long, or an object on the
    /// way), 1 a known type, 3 creatable, 5 an object, 6 a folder.
    int CheckPath(const char* path, const char* prefix);
    /// The path itself when it is free; else "<first component>\\~N" with the lowest free N
    /// from 0 to 999, in a shared buffer until the next call. Null for an empty path, a closed
    /// database, or when every N is taken.
    const char* MakeUniqueName(const char* path);

    int index;
    bool open = false;
    std::string location;
    QuelmDataStore* store = nullptr;  ///< owned; given up through its Release
    int openFlags;
    std::map<DbCallbackFn, Callback> callbacks;
    COrvixCore* core;

private:
    ~CDbSystem() = default;
};

/// Opens the database of a location with open flags (1 read, 2 write, 4 create first); null
/// without a core, when 10 are open, or when the store does not open. An empty location
/// takes the setting App.DbSys.Scheme; a scheme name alone takes App.DbSys.<scheme>.BaseURL.
CDbSystem* DbSysOpenDatabase(COrvixCore* core, const char* location, int flags);
/// Takes a store made elsewhere (the tests' memory stores) as an open database; null when 10
/// are open or the store is not open (it is then released).
CDbSystem* DbSysAttachStore(COrvixCore* core, QuelmDataStore* store, const std::string& location, int flags);
/// The database is in the table of open databases.
bool DbSysIsOpenDatabase(const CDbSystem* db);
int DbSysOpenCount();
/// The database in a slot of the table; null when the slot is free or outside 0..9.
CDbSystem* DbSysOpenDatabaseAt(int slot);

/// A new store of a type ("sqlite2", "file", "http", and the types registered below) on a
/// location; null for any other type. The folder and HTTP stores come back open and read-only.
QuelmDataStore* QuelmCreateDataStore(const std::string& location, const char* typeName, CDbSystem* owner);
/// Makes the stores of a type.
using QuelmStoreMaker = std::function<QuelmDataStore*(const std::string& location, CDbSystem* owner)>;
/// Registers a store type and its scheme (the tests' memory store); an empty maker removes it.
void QuelmRegisterStoreType(const std::string& typeName, QuelmStoreMaker maker);
/// The store type of a location by the scheme table (the rules of CDbSystem::ResolveScheme),
/// and the location the store is made on.
std::string DbSysSchemeOf(const std::string& location, std::string* where = nullptr);

/// Creates an empty database file (.gdb or .rpt) with the types of the source's store; the
/// file is built beside the path and replaces it only once made. False (after the message) for
/// no or another extension, a folder, a desktop database, or a failure.
bool DbSysCreateDatabase(const char* path, CDbSystem* source);
/// Copies a desktop-database store into a new SQLite file. No desktop-database store can be
/// opened, so it fails after its message.
bool DbSysConvert(COrvixCore* core, const char* source, const char* target);
/// Repairs a desktop-database file: 0 while a database is open (no message), else 0 after the
/// message, as the library that repairs them is not there.
int DbSysRepairDatabase(const char* path);

/// A row of the type table.
struct DbTypeRow {
    std::string type;
    std::string table;
    unsigned char flag = 1;
};
/// Enters a type in the type table and has the store make its table; 0 without all three
/// or without a store, else the store's answer.
int DbSysEnterType(CDbSystem* db, const char* table, const char* type);
const std::vector<DbTypeRow>& DbSysTypeTable();
/// Calls every callback whose mask shares a bit with the event; 0 when the database has no store.
int DbSysFireCallback(CDbSystem* db, int event, const void* data);
/// Warns about obsolete name encodings; 0 for no database, else 1.
int DbSysVerifyDatabase(CDbSystem* db);

/// The process-wide autofix switch: while on, a store finds a broken reference's object by
/// its name alone (FindPaths). Off at start; the database explorer sets it before its check.
bool DbAutofix();
void DbSetAutofix(bool on);

/// Closes every database still open and forgets the type table, the registered store types
/// and the autofix switch.
void DbSysReset();
