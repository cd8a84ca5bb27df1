// The database operations of the file system over an object store: opening the node of a
// file by its full name,
// creating a node and closing one, each name XML-encoded (mode 2) and checked against its
// folder first, the records' data and owner information, and the object type tables.
#pragma once
#include <functional>
#include <string>

#include "framework/database/db_system.h"
#include "framework/database/obj_store.h"

/// The database's check of an object or folder name from outside: not empty, no control
/// character, and no part (between backslashes or slashes) that is empty, "." or "..".
bool DbSysNameValid(const char* name);
/// True when a full name can name a record of the folder: not empty, no NUL, no empty path
/// part, and its first part is the folder (ASCII case ignored).
bool DbSysPathValid(const char* folder, const char* fullName);
/// The node of a full name with a stored object's data loaded; null without a store, for a
/// name that fails the path check, when there is no node or the data cannot be read.
/// purpose (1 opening, 2 saving) is not used.
QuelmNodePtr DbSysOpenFile(QuelmDataStore* store, const char* folder, const char* fullName, int purpose);
/// Creates an object (a folder with NEWNODE_FOLDER) at the full name with the data (null: none);
/// null without a store, for a name that fails the path check, or when the store refuses.
QuelmNodePtr DbSysNewNode(QuelmDataStore* store, const char* folder, const char* fullName, unsigned flags,
                          const char* data);
/// With mode bit 1 or 2 on an object node, saves and unloads it (Close 3, without the checks,
/// with bit 2; else Close 1) and returns the node's result; 1 for a folder node or another
/// mode; 0 for no node.
int DbSysCloseNode(QuelmNode* node, int mode);
/// The store's key of a full name: the name XML-encoded in mode 2.
std::string DbEncodeName(const char* fullName);
/// A stored name or path decoded from mode 2, as callbacks, permissions and users see it.
std::string DbDecodeName(const std::string& stored);
/// The data text of the stored object of a full name, found through the store's find; false
/// without a store, for a name that fails the path check, or when no object is stored.
bool DbSysFindData(QuelmDataStore* store, const char* fullName, std::string& data);
/// The owner information of a stored object; false when it is not stored.
bool DbSysGetUserInfo(QuelmDataStore* store, const char* fullName, DbUserInfo& info);
