// The database entries of the function API: opening and closing the file system's database,
// its read-only state, the information and deletion of a stored file, and finds over it.
#include <cstdio>
#include <string>

#include "framework/api/api_frame.h"
#include "framework/api/orvix.h"
#include "framework/core/file_sys.h"
#include "framework/core/orvix_core.h"
#include "framework/database/db_message.h"
#include "framework/database/quelm_node.h"
#include "framework/database/sqlite_find.h"
#include "framework/util/location_text.h"
#include "framework/util/session_log.h"

namespace {

/// The flags of the closing pass before the database changes: ask, force, temporary files,
/// combination objects and lazily kept files.
constexpr int kDbCloseFlags = CF_ASK | CF_FORCE | CF_TEMPORARY | CF_COMBOS | CF_LAZY;
/// The find of one stored file by its exact name.
constexpr int kFileFindFlags = 19;

// A null text is logged as an empty one.
std::string Encoded(const char* text) { return LogAttrText(text ? text : ""); }

// Lets the messages be joined from a caller's unchecked pointer, since building a std::string from
// null is undefined behaviour.
std::string Text(const char* text) { return text ? text : ""; }

// Sixteen bytes are enough for '0x', the eight digits of a 32-bit value and the terminator; 255
// gives '0xFF'.
std::string Hex(unsigned value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%X", value);
    return buffer;
}

// Keeps the low 32 bits of the pointer: 0x7F0012345678 gives '0x12345678'. The result is a label
// for messages and cannot be turned back into a handle on a 64-bit platform.
std::string HandleHex(const void* handle) { return Hex(static_cast<unsigned>(reinterpret_cast<uintptr_t>(handle))); }

/// The check of a database handle: NULL, not the live core's file system, closed.
CFileSys* CheckedDatabase(const char* entry, CFileSys* db, const char* nullReason = "NULL database pointer.") {
    if (!db) {
        ApiFail(entry, nullReason);
        return nullptr;
    }
    COrvixCore* core = OrvixCore();
    // The pointer is compared with the address of the live core's file system and not
    // dereferenced, so a stale one can be refused without reading through it.
    if (!core || &core->FileSys() != db) {
        ApiFail(entry, "invalid database pointer.");
        return nullptr;
    }
    // A closed core gives null without an error text from here, so the callers return their
    // failure value with no reason of their own.
    return core->IsClosed() ? nullptr : db;
}

/// The check of a find handle: NULL or not live, closed.
QuelmFind* CheckedFind(const char* entry, QuelmFind* find) {
    // A handle that is no longer live gets the same text as a null one.
    if (!find || !QuelmFindIsLive(find)) {
        ApiFail(entry, "NULL find pointer.");
        return nullptr;
    }
    COrvixCore* core = OrvixCore();
    return core && !core->IsClosed() ? find : nullptr;
}

void LogUser(const char* entry, const char* format, const std::string& a) {
    // The unnamed LogScope ends with this statement, which fits a format that closes its own
    // element with '/>'. OrvixDatabaseOpen and OrvixDatabaseFindOpen name theirs and pass
    // LOG_CLOSE_AT_END, because their element stays open while the work runs.
    LogScope(AppLogs(), LOG_HIST, "user", entry, format, a.c_str());
}

/// True when the closing pass left an ordinary file open.
bool FilesRemain(CFileSys& files) {
    // The flagged pass runs first, so CloseObjectsFirst reports on what that pass left behind.
    // Both callers stop on true before they reach DBClose.
    files.CloseFiles(kDbCloseFlags);
    return files.CloseObjectsFirst(false);
}

}  // namespace

extern "C" {

int OrvixDatabaseOpen(CFileSys* db, const char* location) {
    const char* entry = "OrvixDatabaseOpen";
    return ApiGuard<int>(
        entry, -1,
        [&] {
            CFileSys* files = CheckedDatabase(entry, db);
            // A bad handle, a closed core or an exception gives -1; a step that was refused
            // further down gives 0.
            if (!files) return -1;
            // The location may carry credentials, so they are removed before it is logged, as in
            // the failure and exception texts below.
            LogScope log(AppLogs(), LOG_HIST | LOG_CLOSE_AT_END, "user", entry, "file='%s'>\n",
                         Encoded(LocationWithoutCredentials(Text(location)).c_str()).c_str());
            if (FilesRemain(*files)) {
                ApiFail(entry, "files still remaining open.");
                return 0;
            }
            // The old database is closed before the new one is tried, and this entry does not
            // reopen it when DBOpen fails.
            if (!files->DBClose()) {
                ApiFail(entry, "failed to close database.");
                return 0;
            }
            // A failure always leaves its own reason: the store's when it gave one, else this.
            DbOpenRefusal().clear();
            if (files->DBOpen(location)) return 1;
            // The text was cleared just before DBOpen, so whatever stands here belongs to this
            // attempt and not to an earlier one.
            const std::string& refused = DbOpenRefusal();
            // The fallback text is a temporary, but it lives until the end of the full expression,
            // so its c_str() stays valid during the ApiFail call.
            ApiFail(entry, refused.empty() ? ("could not open the database '" +
                                              LocationWithoutCredentials(Text(location)) + "'.").c_str()
                                           : refused.c_str());
            return 0;
        },
        [&] { return "exception for Database = '" + LocationWithoutCredentials(Text(location)) + "'."; });
}

int OrvixDatabaseClose(CFileSys* db, const char* location) {
    const char* entry = "OrvixDatabaseClose";
    return ApiGuard<int>(
        entry, 0,
        [&] {
            CFileSys* files = CheckedDatabase(entry, db, "null database pointer.");
            if (!files) return 0;
            LogUser(entry, "file='%s'/>\n", Encoded(LocationWithoutCredentials(Text(location)).c_str()));
            // Returning before DBClose keeps the database open under the remaining files. Unlike
            // OrvixDatabaseOpen, this entry records no text for it.
            if (FilesRemain(*files)) return 0;
            return files->DBClose() ? 1 : 0;
        },
        [&] { return "exception for Database = '" + LocationWithoutCredentials(Text(location)) + "'."; });
}

int OrvixDatabaseGetReadOnly(CFileSys* db) {
    const char* entry = "OrvixDatabaseGetReadOnly";
    return ApiGuard<int>(
        entry, -1,
        [&] {
            // Null is answered here because CheckedDatabase would lead to -1. A null handle counts
            // as read-only with 1, while a wrong pointer, a closed core or an exception gives -1.
            if (!db) {
                ApiFail(entry, "NULL database pointer.");
                return 1;
            }
            CFileSys* files = CheckedDatabase(entry, db);
            if (!files) return -1;
            LogScope(AppLogs(), LOG_HIST, "user", entry, "/>\n");
            return files->IsDBReadOnly() ? 1 : 0;
        },
        [&] { return "exception for Database = " + ApiHandleText(db) + "."; });
}

COrvixCore* OrvixDatabaseGetApp(CFileSys* db) {
    const char* entry = "OrvixDatabaseGetApp";
    return ApiGuard<COrvixCore*>(
        entry, nullptr,
        [&]() -> COrvixCore* {
            CFileSys* files = CheckedDatabase(entry, db);
            return files ? files->Core() : nullptr;
        },
        ApiExceptionText);
}

const char* OrvixDatabaseFileInfo(CFileSys* db, const char* name, int type) {
    const char* entry = "OrvixDatabaseFileInfo";
    return ApiGuard<const char*>(
        entry, nullptr,
        [&]() -> const char* {
            CFileSys* files = CheckedDatabase(entry, db);
            if (!files) return nullptr;
            if (!name || !*name) {
                ApiFail(entry, "empty file name.");
                return nullptr;
            }
            // DbFindOpen would just return null without a database; testing here gives the caller
            // a reason.
            if (!files->Db()) {
                ApiFail(entry, "database not open.");
                return nullptr;
            }
            LogScope(AppLogs(), LOG_HIST, "user", entry, "file='%s' type='%d'/>\n", Encoded(name).c_str(), type);
            QuelmFind* find = DbFindOpen(files->Db(), name, kFileFindFlags);
            if (!find) return nullptr;
            // Only the first match is read. The order of the tests matters: an empty find is not
            // sought in, and the text is read only after the seek has succeeded.
            const char* text = DbFindCount(find) > 0 && DbFindSeek(find, 0) >= 0 ? DbFindInfo(find, type) : nullptr;
            // The find can be closed before its text is returned, because DbFindInfo hands out a
            // copy held in a string of its own and not a pointer into the find.
            DbFindClose(find);
            return text;
        },
        [&] { return "exception for Filename = '" + Text(name) + "', Type = " + std::to_string(type) + "."; });
}

int OrvixDatabaseFileDelete(CFileSys* db, const char* path, int flags) {
    const char* entry = "OrvixDatabaseFileDelete";
    return ApiGuard<int>(
        entry, 0,
        [&] {
            CFileSys* files = CheckedDatabase(entry, db);
            if (!files) return 0;
            if (!path || !*path) {
                ApiFail(entry, "empty path name.");
                return 0;
            }
            LogScope(AppLogs(), LOG_HIST, "user", entry, "file='%s' flags='%d'/>\n", Encoded(path).c_str(), flags);
            // A database that is not open and a refused deletion both give 0, and neither gets a
            // text from this entry.
            return files->Db() && files->DeleteStoredObject(path) ? 1 : 0;
        },
        [&] { return "exception for Pathname = '" + Text(path) + "', Flags = " + Hex(static_cast<unsigned>(flags)) + "."; });
}

QuelmFind* OrvixDatabaseFindOpen(CFileSys* db, const char* pattern, int flags) {
    const char* entry = "OrvixDatabaseFindOpen";
    return ApiGuard<QuelmFind*>(
        entry, nullptr,
        [&]() -> QuelmFind* {
            CFileSys* files = CheckedDatabase(entry, db);
            if (!files) return nullptr;
            if (!files->Db()) {
                ApiFail(entry, "database not open.");
                return nullptr;
            }
            LogScope log(AppLogs(), LOG_HIST | LOG_CLOSE_AT_END, "user", entry, "args='%s' flags='%d'>\n",
                         Encoded(pattern).c_str(), flags);
            // Cleared before the find, so that a text read after a null result comes from this
            // call.
            SqliteFindRefusal().clear();
            QuelmFind* find = DbFindOpen(files->Db(), pattern, flags);
            if (!find) {
                const std::string& refused = SqliteFindRefusal();
                ApiFail(entry, refused.empty() ? "NULL find context pointer." : refused.c_str());
                return nullptr;
            }
            // Written while the element of the LogScope above is still open, so the handle appears
            // together with the arguments it was made from.
            if (CSessionLogs* logs = AppLogs()) logs->Printf(LOG_HIST, "<output find='0x%08X'/>\n",
                                                             static_cast<unsigned>(reinterpret_cast<uintptr_t>(find)));
            // The find now belongs to the caller, who gives it back through
            // OrvixDatabaseFindClose.
            return find;
        },
        [&] { return "exception for Pattern = '" + Text(pattern) + "', nFlags = " + Hex(static_cast<unsigned>(flags)) + "."; });
}

int OrvixDatabaseFindCount(QuelmFind* find) {
    const char* entry = "OrvixDatabaseFindCount";
    return ApiGuard<int>(
        entry, 0,
        [&] {
            if (!CheckedFind(entry, find)) return 0;
            LogScope(AppLogs(), LOG_HIST, "user", entry, "find='%s'/>\n", ApiHandleText(find).c_str());
            return DbFindCount(find);
        },
        [&] { return "exception for Find = " + HandleHex(find) + "."; });
}

const char* OrvixDatabaseFindInfo(QuelmFind* find, int index, int type) {
    const char* entry = "OrvixDatabaseFindInfo";
    return ApiGuard<const char*>(
        entry, nullptr,
        [&]() -> const char* {
            // Tested ahead of the index so that a bad handle is reported before a negative index.
            // CheckedFind repeats the test and adds the one for a closed core.
            if (!find || !QuelmFindIsLive(find)) {
                ApiFail(entry, "NULL find pointer.");
                return nullptr;
            }
            if (index < 0) {
                ApiFail(entry, "negative index.");
                return nullptr;
            }
            if (!CheckedFind(entry, find)) return nullptr;
            LogScope(AppLogs(), LOG_HIST, "user", entry, "find='%s' index='%d' type='%d'/>\n",
                     ApiHandleText(find).c_str(), index, type);
            // The index counts from zero: with 3 matches, 0 to 2 are read and 3 gives null without
            // an error text from here.
            if (index >= DbFindCount(find) || DbFindSeek(find, index) < 0) return nullptr;
            return DbFindInfo(find, type);
        },
        [&] {
            return "exception for Find = " + HandleHex(find) + ", Index = " + std::to_string(index) +
                   ", Type = " + std::to_string(type) + ".";
        });
}

void OrvixDatabaseFindClose(QuelmFind* find) {
    const char* entry = "OrvixDatabaseFindClose";
    // The guard needs a result type, so the lambda returns an int that is dropped.
    ApiGuard<int>(
        entry, 0,
        [&] {
            if (!CheckedFind(entry, find)) return 0;
            LogScope(AppLogs(), LOG_HIST, "user", entry, "find='%s'/>\n", ApiHandleText(find).c_str());
            DbFindClose(find);
            return 0;
        },
        [&] { return "exception for Find = " + HandleHex(find) + "."; });
}

void OrvixDatabaseFileInfoF(char* buffer, int length, CFileSys* db, const char* name, int type) {
    // The lambda calls the pointer-returning entry, so the checks, the logging and the error texts
    // are the same in both forms.
    ApiBufferEntry(
        "OrvixDatabaseFileInfoF", buffer, length, [&] { return OrvixDatabaseFileInfo(db, name, type); },
        "Filename = '" + Text(name) + "', Type = " + std::to_string(type));
}

void OrvixDatabaseFindInfoF(char* buffer, int length, QuelmFind* find, int index, int type) {
    ApiBufferEntry(
        "OrvixDatabaseFindInfoF", buffer, length, [&] { return OrvixDatabaseFindInfo(find, index, type); },
        "Index = " + std::to_string(index) + ", Type = " + std::to_string(type));
}

}  // extern "C"
