// The access tests that decide, before a node or a dialog changes an open database, whether
// the user may do it: from the database's read-only state and its DbInfo group and filter,
// the active profile's rights on object types, a record's own group and permission text, and
// the folder permissions. Also the test of importing one record between two databases.
#pragma once

class CDbSystem;

/// Test flags of the access tests.
enum DbAccessFlags : int {
    DBACCESS_NO_TYPE_RIGHTS = 0x04,  ///< skip the profile's rights on object types
    DBACCESS_NO_DESCENT = 0x08,      ///< do not test the contents of a folder
    DBACCESS_ACTIVE = 0x10,          ///< the active profile's group counts
    DBACCESS_ADMIN = 0x20,           ///< the administrator's group counts
    DBACCESS_NO_READ_ONLY = 0x40,    ///< skip the store's read-only state
    DBACCESS_NO_FILTER = 0x80,       ///< DbIsReadOnly: skip the filter test
    DBACCESS_NO_GROUP = 0x100,       ///< DbIsReadOnly: skip the group-control test
    DBACCESS_GROUPS = DBACCESS_ACTIVE | DBACCESS_ADMIN,
    DBACCESS_RECURSIVE = 0x1C4,      ///< added for the tests of a folder's contents
};

/// Import flags of DbImportRecord besides the test flags.
enum DbImportFlags : int {
    DBIMPORT_MESSAGES = 0x1,    ///< refusals are shown
    DBIMPORT_NOT_OLDER = 0x2,   ///< a source record older than the existing one is refused
};

/// Filter match of two texts: either is empty, or one is the leading part of the other.
bool DbFilterMatch(const char* a, const char* b);

/// True when the database refuses writes: no store, a read-only store, a locked DbInfo group
/// the user may not control, or a DbInfo filter that fits neither counting name.
bool DbIsReadOnly(CDbSystem* db, int flags);
/// True when the user may write under the database's DbInfo group.
bool DbCanControlGroup(CDbSystem* db, int flags);
/// The granted subset of the wanted rights (PERM_READ ... PERM_DELETE) on a path.
int DbGetObjectAccess(CDbSystem* db, const char* path, int flags, int wanted);
/// True when the source may be removed (and, with a target, created there).
bool DbCanModify(CDbSystem* db, const char* source, const char* target, int flags);
/// True when the source may be copied to the target.
bool DbCanMove(CDbSystem* db, const char* target, const char* source, int flags);
/// True when objects may be created in the folder.
bool DbCanWrite(CDbSystem* db, const char* folder);
/// Whether the record at the source path may be imported to the destination path: 0 refused,
/// 1 yes, 3 yes over an existing record of a group the source's group owns, 5 yes, but the
/// source's group does not fit the destination's filter. The rights tests run as the active
/// profile, whatever group and owner the source record names.
int DbImportRecord(CDbSystem* destination, CDbSystem* source, const char* destinationPath,
                   const char* sourcePath, int flags);
