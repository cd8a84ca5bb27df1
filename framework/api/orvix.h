/* orvix.h: the function API of liborvix, the one public header for clients of the library
 * (the desktop program, the automation package, outside programs). Plain C, UTF-8 byte
 * strings; no entry throws; handles are checked against the sets of live handles. Every
 * entry is defined in framework/api/api_*.cpp.
 *
 * Threads: the API takes no lock. One core serves one thread at a time: a client that calls
 * in from several threads must let only one of them in at a time (its own mutex around every
 * call), and must not use one file, find or handle from two threads at once. The last-error
 * text and the texts the entries return belong to the calling thread.
 *
 * Texts: a NUL ends a text, so a text holding one is cut there; clients refuse such texts
 * before they call. */
#ifndef ORVIX_ORVIX_H
#define ORVIX_ORVIX_H

#include <stdint.h>

/* Marks the entries liborvix exports; it is built with hidden visibility, so nothing else is. */
#define ORVIX_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
class CAttr;
class CDbSystem;
class QuelmFind;
class QuelmNode;
class CEngineBase;
class CFileObj;
class CFileSys;
class CObjType;
class COrvixCore;
class COrvixThread;
class CSubObj;
#else
typedef struct CAttr CAttr;
typedef struct CDbSystem CDbSystem;
typedef struct QuelmFind QuelmFind;
typedef struct QuelmNode QuelmNode;
typedef struct CEngineBase CEngineBase;
typedef struct CFileObj CFileObj;
typedef struct CFileSys CFileSys;
typedef struct CObjType CObjType;
typedef struct COrvixCore COrvixCore;
typedef struct COrvixThread COrvixThread;
typedef struct CSubObj CSubObj;
#endif

/* ---- Application: start, close, last error, messages ---------------------------------- */

/* Starts the core with an argument string (program path, then switches such as
 * /DirRoot=folder, /UnitSystem=US); the core, or NULL with the reason in the last error.
 * On a started core it returns the core; after OrvixExit, NULL. */
ORVIX_API COrvixCore* OrvixInit(const char* arguments);
/* OrvixInit with the words already split, each passed on unchanged (argv[0] the program
 * path); for a program handing on its own command line. */
ORVIX_API COrvixCore* OrvixInitArgs(int argc, const char* const* argv);
/* Closes the core for good; 1, or 0 for a NULL, foreign or closed core. */
ORVIX_API int OrvixExit(COrvixCore* core);
/* Changes the calling thread's last-error text: "-text" puts a line before it, "+text"
 * after it, "=text" or any other text replaces it, NULL clears it. Ignored (0) for a foreign
 * core and once the core is closed; 1 otherwise. */
ORVIX_API int OrvixSetLastError(COrvixCore* core, const char* text);
/* The calling thread's last-error text ("" when none); NULL for a foreign core and once the
 * core is closed. Valid until the thread's last error changes. */
ORVIX_API const char* OrvixGetLastError(COrvixCore* core);
/* The message hook: receives every message instead of the interface and answers it. */
typedef int (*OrvixMessageCallback)(const char* text, const char* arg1, const char* arg2, int options,
                                    unsigned type, const char* caption);
/* Sets (or with NULL removes) the message hook; 1, or -1 for a NULL, foreign or closed core. */
ORVIX_API int OrvixSetMessageCallback(COrvixCore* core, OrvixMessageCallback callback);
/* The login name of the user running the program, at most 20 characters. */
ORVIX_API const char* UserGetActiveName(void);
/* Stores a title with the title table's store flags (0x1 user map, 0x2 program map, 0x400
 * session map, 0x1000 only when the other maps give another text), or with a NULL text removes
 * it from the maps named; logged. 1 when stored or removed, else 0 (also for a NULL, foreign
 * or closed core). A secret key (the signing key, any key naming a password) is never kept: 0. */
ORVIX_API int OrvixSetTitle(COrvixCore* core, const char* key, const char* text, int flags);

/* The object-load bracket. ObjLoadBegin clears the object's loaded bit and pushes it on the
 * core's loading stack. ObjLoadEnd takes the innermost object off the stack, sets the loaded
 * bit, runs the science clean-up functions of a top-level object and clears the modified
 * flag of the object's file. ObjLoadEndEx does the same without touching the modified flag,
 * runs the clean-up functions of any object, then with flag 4 runs the object's start
 * function (flag 8 on a file object runs nothing: its reader finishes it). Each gives -1 for a NULL or unknown object, once the core is
 * closed and, for an empty stack, with the reason in the last error; 1 otherwise. */
ORVIX_API int ObjLoadBegin(CSubObj* object);
ORVIX_API int ObjLoadEnd(CSubObj* object);
ORVIX_API int ObjLoadEndEx(CSubObj* object, int flags);

/* ---- Per-thread state ----------------------------------------------------------------- */

/* A state for the calling thread with the session of parent (the core's when null), replacing
 * the one it had; a worker calls it first with the state of the thread that started it.
 * Null when the core is closed. */
ORVIX_API COrvixThread* OrvixThreadNew(COrvixThread* parent);

/* ---- Number texts and dates ------------------------------------------------------------ */

/* The decimal text of value in the calling thread's number text, valid until the thread's
 * next conversion; the no value -100000000 gives "NaN". */
ORVIX_API const char* Int2Str(int value);
/* value printed by format ("%lf" when null) in the thread's number text; the no value -1.0e8
 * and values that are not finite give "NaN". A format must hold exactly one conversion
 * %[-+ #0][width][.precision][l](f|F|e|E|g|G) with at most four digits each, else the text
 * is empty. */
ORVIX_API const char* Flt2Str(double value, const char* format);

/* Clock times are OLE dates: days since 30 December 1899, the fraction being the time of day. */
/* The current local date and time, to the second. */
ORVIX_API double DateTimeCurrent(void);
/* The text of an OLE date in the calling thread's scratch text: type 1 "%m/%d/%Y %I:%M:%S %p",
 * 2 "%Y-%m-%d %Hh%Mm%S", 3 "%Y-%m-%dT%H:%M:%S", any other "%Y-%m-%d %H:%M:%S"; empty outside
 * the years 100 to 9999. */
ORVIX_API const char* DateTimeFormat(double ole, int type);
ORVIX_API const char* DateTimeCurrentStr(int type);
/* The OLE date of a text in one of the forms DateTimeFormat writes, or of a date alone
 * ("year-month-day" or "month/day/year"); years 0 to 94 are 2000 to 2094 and 95 to 99 are
 * 1995 to 1999. 0 when nothing matches or the text is null. */
ORVIX_API double DateTimeParse(const char* text);

/* ---- XML entity codec ------------------------------------------------------------------ */

/* Modes: 0x1 XML text and attribute values, 0x2 object XML (also "&und;" and "&per;"),
 * 0x4 disk file names, 0x10 (XMLIsEncodedAux) entities must be ones the modes write,
 * 0x20 skip the quick test. Texts returned live in the calling thread's scratch strings
 * until the next call of the same function; a text needing no change is returned itself. */
ORVIX_API const char* XMLEncode(const char* text);
ORVIX_API const char* XMLDecode(const char* text);
ORVIX_API int XMLIsEncoded(const char* text);
ORVIX_API int XMLIsDecoded(const char* text);
ORVIX_API const char* XMLEncodeAux(const char* text, int mode);
ORVIX_API const char* XMLDecodeAux(const char* text, int mode);
/* 1 when encoding the text with every asked mode would change nothing. */
ORVIX_API int XMLIsEncodedAux(const char* text, int mode);
/* 1 when decoding the text with the mode would change nothing (a null text counts). */
ORVIX_API int XMLIsDecodedAux(const char* text, int mode);
/* The number after the first "<Science>" of an XML text; -1 when none or not positive. */
ORVIX_API int XMLFindVersion(const char* text);

/* ---- Registry --------------------------------------------------------------------------- */

/* Stores a per-user value (a name may carry a sub-path before its last backslash); 1 or 0. */
ORVIX_API int RegistrySaveStr(const char* name, const char* text);
/* Copies a per-user value into buffer, never more than *size bytes, always zero-terminated, and
 * sets *size to the value's full length + 1; 0 for a null or empty name, a null buffer or size,
 * or a size of 0 or less, else 1. */
ORVIX_API int RegistryLoadStr(const char* name, char* buffer, int* size);

/* ---- Titles and messages ---------------------------------------------------------------- */

/* The text of a key, its first line; the key itself when missing (logged once). */
ORVIX_API const char* TitleGet(const char* key);
/* The text of a key, its first line; "" when missing. */
ORVIX_API const char* TitleFind(const char* key);
/* The key's text with "%s"/"%1" and "%2" replaced by the arguments; NULL for a NULL key. */
ORVIX_API const char* TitleFormat(const char* key, const char* arg1, const char* arg2);
/* The title of line `line` (from 0; lines separated by line breaks) of the program's string
 * resource `id`; the line itself when it is no title key; "" when there is no such entry or
 * line. Valid until the thread's next call. */
ORVIX_API const char* TitleFromUINT(unsigned id, int line);
/* A menu text with an accelerator mark ("Option 12" gives "Option 1&2", "Close" "&Close"). */
ORVIX_API const char* TitleAddAmpersand(const char* text);
/* Shows a message (key or text) through the message routine; the button pressed, 0 if not shown. */
ORVIX_API int DialogMessageBox(const char* text, const char* caption, unsigned type);

/* ---- Access profiles -------------------------------------------------------------------- */

/* The active profile's group name; "" when none. */
ORVIX_API const char* AccessGetActive(void);
/* Makes the profile of a group active (logged, caches emptied); 1 also when it already is,
 * 0 for NULL or when no file of the group loads. */
ORVIX_API int AccessSetActive(const char* group);
/* 1 when the active profile has unsaved level changes. */
ORVIX_API int AccessIsEdited(void);
/* The active profile's level of a name by mode: 0x00 parameter, 0x08 object type (CONSTANTS
 * always 1), 0x10 parameter ceiling, 0x18 object type ceiling, 0x20 and 0x30 the type's ceiling
 * from its holders; 0 for NULL, no profile, other bits and 0x28. Levels: 0 hidden, 1 read,
 * 2 write. */
ORVIX_API int AccessGetLevel(const char* name, unsigned mode);
/* Whether the active profile may read / write records of a path (its first folder names the
 * object type); NULL empties that check's cache and gives 0. */
ORVIX_API int AccessCanReadObj(const char* path);
ORVIX_API int AccessCanWriteObj(const char* path);
/* 1 when group lies under owner (equal, or owner followed by '_'); an empty group is
 * everyone's. Either may be (const char*)1 for the active profile's name or (const char*)2
 * for the administrator's. */
ORVIX_API int AccessCanOwn(const char* group, const char* owner);
/* 1 when group lies strictly under the calling thread's administrator (AccessGetAdmin + '_'). */
ORVIX_API int AccessCanEdit(const char* group);
/* With flags 1 or 2: 1 when a loaded profile's name equals group or heads it before a '_'
 * (the last query is remembered); NULL forgets it and gives 0. */
ORVIX_API int AccessFind(const char* group, int flags);
/* The calling thread's super-user switch. */
ORVIX_API int AccessGetSuper(void);
/* The calling thread's administrator profile when set, else the active profile's name. */
ORVIX_API const char* AccessGetAdmin(void);
/* The loaded profiles: their number and the name at an index (NULL out of range). */
ORVIX_API int AccessGetCount(void);
ORVIX_API const char* AccessGetString(int index);
/* Deletes the file of a loaded profile (NULL: the active one), then opens the first loadable
 * profile; 1, or 0 when the name is not loaded or its file cannot be deleted. */
ORVIX_API int AccessDelete(const char* group);
/* The administrator user name when one is set for the thread, else the logged-on user's;
 * UserGetUserName gives the same. */
ORVIX_API const char* UserGetAdminName(void);
ORVIX_API const char* UserGetUserName(void);

/* ---- Folder permissions ----------------------------------------------------------------- */

/* Flags (1 read, 2 write, 4 create, 8 delete) of a database folder, walked up to the root:
 * mode 0x10 for the active profile's group and/or 0x20 for the administrator's, OR-ed, with
 * 1 or 2 (groups within a loaded profile's), 4 (the parent folders) and 8 (with 4: the access
 * level when no record names the active group). 15 under the super-user switch; (unsigned)-1
 * when a look-up finds nothing or there is no table. */
ORVIX_API unsigned PermissionsGetFlags(const char* folder, int mode);
/* Every group's flags on a folder, walked up, with the access-level fall-back; -1 for NULL,
 * no table or nothing applicable. */
ORVIX_API int PermissionsGetMask(const char* folder);
/* Sets the administrator group's flags on a folder within its mask and saves the file; a
 * flag the group does not hold there yet needs its create flag on the folder. The flags set,
 * or -1. */
ORVIX_API int PermissionsSetFlags(const char* folder, int flags);
/* Moves the records of a renamed folder (not of its sub-folders) to the new name; saves. */
ORVIX_API void PermissionsOnRename(const char* oldFolder, const char* newFolder);
/* After a record (its owner, group, permission text and date) or a folder (NULLs) was
 * deleted: logged and the file saved; no record changes. */
ORVIX_API void PermissionsOnDelete(const char* path, const char* owner, const char* group, const char* flagsText,
                                   const char* date);
/* Do nothing. */
ORVIX_API void PermissionsOnCreate(void);
ORVIX_API void PermissionsOnClone(void);
/* "RWCD" text form to flags: up to four of R, W, C, D and '-' in any order; 0 otherwise. */
ORVIX_API unsigned PermissionFlags(const char* text);
/* Flags to the four-character text form ('-' for each absent flag; "****" above 15), valid
 * until the thread's next call. */
ORVIX_API const char* PermissionChars(unsigned flags);

/* ---- The core's parts, folders, properties and titles ---------------------------------- */

/* Each checks the core first ("NULL Orvix app pointer.", "invalid Orvix app pointer.", then
 * nothing once closed). OrvixGetFiles and OrvixGetDatabase give the same file system. */
ORVIX_API CFileSys* OrvixGetFiles(COrvixCore* core);
ORVIX_API CFileSys* OrvixGetDatabase(COrvixCore* core);
/* The main window's status bar; NULL without a main window (headless). */
ORVIX_API void* OrvixGetStatusbar(COrvixCore* core);
/* The core's science version, yyyymmdd; 0 on failure. */
ORVIX_API int OrvixGetScienceVersion(COrvixCore* core);
/* The full path of a session folder or of a path below the program's root. */
ORVIX_API const char* OrvixGetDirectory(COrvixCore* core, const char* name);
/* Codes: 1 the program file, 2 the application's name, 3 the Binaries folder, 4 to 6 the open
 * database's owner, info and date, 7 its location, 8 its file name, 9 its folder. */
ORVIX_API const char* OrvixGetPropertyStr(COrvixCore* core, int code);
/* The text of a title key (first line, remote prefix removed); "<file>:<file>:#XML_FILE_COMPARE"
 * asks the interface to compare two files ("Yes", "No", "NaN"), "<name>:#ATTR_UNITS" gives a
 * parameter's unit name, and keys beginning "UnitTestCanRun:" give NULL. */
ORVIX_API const char* OrvixGetTitle(COrvixCore* core, const char* key);
/* The buffer forms: the text copied into buffer, blank-padded to length, with no
 * terminating zero; the buffer is left as it was when the entry fails. */
ORVIX_API void OrvixGetTitleF(char* buffer, int length, COrvixCore* core, const char* key);
ORVIX_API void OrvixGetPropertyStrF(char* buffer, int length, COrvixCore* core, int code);
ORVIX_API void OrvixGetDirectoryF(char* buffer, int length, COrvixCore* core, const char* name);
/* Listeners check their arguments and register nothing: always 0. */
ORVIX_API int Orvix_Listener(int action, void* target, void* observer, void* handler);
ORVIX_API int OrvixFile_Listener(CFileObj* file, int action, void* observer, void* handler);
ORVIX_API int OrvixObj_Listener(CSubObj* object, int action);

/* ---- The file system and its files ----------------------------------------------------- */

/* The entries on the file system take OrvixGetFiles's handle; those on a file take a handle
 * from OrvixFilesOpen, OrvixFilesAdd or OrvixFilesGetItem, which raise its API reference count
 * by one; give each back with OrvixFileClose or OrvixFileDelete. Failures leave their reason
 * in the last error. */
ORVIX_API int OrvixFilesGetCount(CFileSys* files);
/* The open file at a position of the open order; NULL past the end. */
ORVIX_API CFileObj* OrvixFilesGetItem(CFileSys* files, int index);
/* Opens a stored file by its full name, or "#XML:path" (object XML file), an "<?xml" text,
 * "#SKEL:path" (a skeleton) or "#FILESET:path" (opens the set's files, gives NULL). Flags 0
 * open with 0xC03, others with 0xC00 added. */
ORVIX_API CFileObj* OrvixFilesOpen(CFileSys* files, const char* name, int flags);
/* A new, empty file of an object type under a file name. */
ORVIX_API CFileObj* OrvixFilesAdd(CFileSys* files, const char* typeName, const char* fileName);
ORVIX_API void OrvixFilesClose(CFileSys* files, int flags);
/* Flags 0 stand for 0x38. */
ORVIX_API void OrvixFilesCloseAll(CFileSys* files, int flags);
/* 0 synchronous writes on, 1 off, 2 begin and 3 end a transaction, 4 end a run of copies. */
ORVIX_API int OrvixFilesPragma(CFileSys* files, int code, void* argument);
/* The full names of the files the named file depends on: *names is an array of *count texts
 * (NULL for none), each name and then the array to be given back with DBFree. 1, or 0. */
ORVIX_API int OrvixFilesGetDependencies(CFileSys* files, const char* fileName, char*** names, int* count);

/* The file's full name; the text belongs to the file. */
ORVIX_API const char* OrvixFileGetFullname(CFileObj* file);
ORVIX_API void OrvixFileGetFullnameF(char* buffer, int length, CFileObj* file);
/* The file's parameter of a name, made when the catalog lists it for the file's type. */
ORVIX_API CAttr* OrvixFileGetAttr(CFileObj* file, const char* name);
/* A value as text at a flat index (-1: the current index) in a variant (70, 71; 0, -1, -2 the
 * parameter's own) and unit ("#U_TEMPLATE" or empty the template's, "#U_CATALOG"); "NULL"
 * when there is none. */
ORVIX_API const char* OrvixFileGetAttrValueAux(CFileObj* file, const char* name, int index, int variant,
                                               const char* unit);
ORVIX_API const char* OrvixFileGetAttrValue(CFileObj* file, const char* name, int index);
ORVIX_API void OrvixFileGetAttrValueF(char* buffer, int length, CFileObj* file, const char* name, int index);
/* Sets a value from a text of at most 2048 characters as a user edit; "#INSERT" and "#DELETE"
 * (any case) insert or remove the row at the index. 1 stored, 0 nothing stored, -1 refused. */
ORVIX_API int OrvixFileSetAttrValueAux(CFileObj* file, const char* name, const char* value, int index, int variant,
                                       const char* unit);
ORVIX_API int OrvixFileSetAttrValue(CFileObj* file, const char* name, const char* value, int index);
/* Resizes a dimension parameter row by row; 1 changed, 0 already that size, -1 refused (also for
 * a size above the setting App.Api.MaxValuesPerParameter, by default 10000000). */
ORVIX_API int OrvixFileSetAttrSize(CFileObj* file, const char* name, int size);
/* The number of values (the engine run first); -1 and "failed to create attr." appended to
 * the last error (replacing it for the Ex form) when there is no such parameter. */
ORVIX_API int OrvixFileGetAttrSize(CFileObj* file, const char* name);
ORVIX_API int OrvixFileGetAttrSizeEx(CFileObj* file, const char* name);
/* The size of dimension 0 or 1 (0 for another). */
ORVIX_API int OrvixFileGetAttrDimSize(CFileObj* file, const char* name, int dimension);
/* The values as doubles (the no value -1.0e8); *count the capacity in, the number of values out. */
ORVIX_API int OrvixFileGetFloatArray(CFileObj* file, const char* name, double* values, int* count, int variant,
                                     const char* unit);
/* Saves under the file's own name. */
ORVIX_API int OrvixFileSave(CFileObj* file);
ORVIX_API int OrvixFileSaveAs(CFileObj* file, const char* newName);
/* Saves into the database under a new name (flag 0x80: save mode 0x80; 0x20: calculated
 * values too), or writes "#XML:path", "#SKEL:path", "#FILELIST:path" or "#FILESET:path". */
ORVIX_API int OrvixFileSaveAsEx(CFileObj* file, const char* newName, int flags);
/* Gives the handle back and asks the file to close: 1 closed, 0 stays open, 2 cancelled. */
ORVIX_API int OrvixFileClose(CFileObj* file);
/* Gives the handle back and discards the file unless it is still held or referred to: 1
 * discarded, 0 still open; -1 (with the reason) for a handle the client no longer holds. */
ORVIX_API int OrvixFileDelete(CFileObj* file);

/* A value of an attribute as text in the calling thread's slot; NULL for a bad handle. */
ORVIX_API const char* AttrGetStr(CAttr* attr, int index, int variant, const char* unit);
/* The values as doubles: 1 when all were stored; 0 with the required count in *count (and
 * the reason in the last error) when the array is too small. */
ORVIX_API int AttrGetFloatArray(CAttr* attr, double* values, int* count, int variant, const char* unit);

/* ---- Object database ------------------------------------------------------------------- */

/* The Db* entries fail only by their result (0, NULL or -1) and set no last-error text; the
 * database shows its own messages. A database, node, find or memory-block handle that is not
 * a live one of its kind gives the entry's failure result, as NULL does. Paths are the type
 * folder, the folders and the name joined by backslashes (one leading backslash allowed) and
 * at most 511 characters once encoded; returned names and paths are decoded. Texts returned
 * live in a buffer of the entry until its next call. */

/* A database callback: (database, event code, the event's text or data, user data). */
typedef void (*DbSysCallbackFn)(CDbSystem* db, int event, const void* data, void* userData);
/* The size of each buffer DbSysGetUserInfo fills (the zero included); longer values are cut. */
#define DB_USERINFO_SIZE 64

/* Opens the database of a location (open flags 1 read, 2 write, 4 create first); NULL when
 * it does not open. */
ORVIX_API CDbSystem* DbSysOpen(COrvixCore* core, const char* location, int flags);
ORVIX_API void DbSysClose(CDbSystem* db);
ORVIX_API int DbSysIsOpen(CDbSystem* db);
/* 0 only for a database opened for writing whose store is writable and not read-only by the
 * access tests. */
ORVIX_API int DbSysIsReadOnly(CDbSystem* db);
/* The location text. */
ORVIX_API const char* DbSysGetName(CDbSystem* db);
/* A database property; "#VERSION_SQLITE" gives the linked SQLite's version, also with no
 * database. DbSysSetInfo refuses that key (0), any key in a database that refuses writes under
 * its group, and "locked", "group" and "filter" unless the active profile is privileged and may
 * control the database's group. */
ORVIX_API const char* DbSysGetInfo(CDbSystem* db, const char* key);
ORVIX_API int DbSysSetInfo(CDbSystem* db, const char* key, const char* value);
/* The owner, group, permission text and date of a stored object into buffers of
 * DB_USERINFO_SIZE bytes (a NULL buffer is skipped). */
ORVIX_API int DbSysGetUserInfo(CDbSystem* db, const char* path, char* owner, char* group, char* permissions,
                               char* date);
/* Changes them (NULL leaves a value); refused, after a message, on a read-only database or
 * when the active profile may not own the record's group or the new group. */
ORVIX_API int DbSysSetUserInfo(CDbSystem* db, const char* path, const char* owner, const char* group,
                               const char* permissions, const char* date);
/* Creates an object (flag 1: a folder; flag 8: a node only, stored at its first close, data
 * not needed) at a path that begins with the prefix. */
ORVIX_API QuelmNode* DbSysNewNode(CDbSystem* db, const char* prefix, const char* path, int flags, const char* data);
ORVIX_API QuelmNode* DbSysGetNode(CDbSystem* db, const char* unused, const char* path);
/* The node of a stored object of a known type folder, its data loaded. */
ORVIX_API QuelmNode* DbSysOpenFile(CDbSystem* db, const char* table, const char* path);
/* Deletes the object of a path (its result) under the same tests as every delete: the profile
 * may change the type, the folder grants delete, the record's group allows it; a folder is left
 * alone (0). */
ORVIX_API int DbSysDeleteNode(CDbSystem* db, const char* unused, const char* path);
ORVIX_API int DbSysAddType(CDbSystem* db, const char* table, const char* type);
/* Checks an object name or path (flags modulo 8: 1 and 4 a single name; 8 empty allowed; 0x10
 * show the refusal; 0x20 refuse _ % ' < >; 0x40 refuse white space at the end). */
ORVIX_API int DbSysNameValid(CDbSystem* db, const char* name, int flags);
/* Enters (mask not 0) or removes (mask 0) a callback. */
ORVIX_API int DbSysCallback(CDbSystem* db, DbSysCallbackFn callback, int mask, void* userData);
/* 0 synchronous writes on, 1 off, 2 begin and 3 end a transaction, 4 end a run of copies. */
ORVIX_API int DbSysPragma(CDbSystem* db, int code);
ORVIX_API int DbSysCompact(CDbSystem* db);
ORVIX_API int DbSysRepair(CDbSystem* db);
/* The check of an open database: warns of triggers and views the file holds (never run by
 * the program) and of obsolete name encodings; 1, or 0 without a database. */
ORVIX_API int DbSysVerify(CDbSystem* db);
ORVIX_API int DbSysConvert(COrvixCore* core, const char* source, const char* target, int unused);
/* The tree fills need a window: 0 or NULL without one. */
ORVIX_API int DbSysDisplayTree(CDbSystem* db, const char* path, void* item, void* tree, const char* type, int flags);
ORVIX_API int DbSysDisplayDir(CDbSystem* db, const char* path, void* tree, const char* type, int flags);
ORVIX_API void* DbTreeCtrlAddName(void* tree, void* parent, const char* name, int kind);
/* The dialogs are asked for through the file system's dialog hook; with none (headless) they
 * count as cancelled. Open and Save As give the chosen path. */
ORVIX_API const char* DbSysDialogOpen(CDbSystem* db, const char* root, const char* typeFolder, const char* start,
                                      const char* defaultName);
ORVIX_API const char* DbSysDialogSave(CDbSystem* db, const char* root, const char* typeFolder, const char* start,
                                      const char* defaultName);
/* 0 after showing why the import cannot run. */
ORVIX_API int DbSysDialogImport(CDbSystem* destination, CDbSystem* source, int flags);
/* Exports into a new database file; an existing file at the target is never emptied by the
 * checks. */
ORVIX_API int DbSysDialogExport(CDbSystem* db, const char* target);
ORVIX_API int DbSysDialogExplore(CDbSystem* db, const char* start, const char* const* types, int flags);
ORVIX_API int DbSysDialogDiff(CDbSystem* db, const char* location, int unused);
/* Flag 1: only whether the store keeps database properties. */
ORVIX_API int DbSysDialogDbInfo(CDbSystem* db, int flags);
ORVIX_API int DbSysDialogCheck(CDbSystem* db);
/* Flag 1: only whether the active group is privileged; refused: 2. */
ORVIX_API int DbSysDialogAdmin(CDbSystem* db, int flags);
/* Repairs a desktop-database file; fails, as the library that repairs them is not there. */
ORVIX_API int repairDatabase(const char* path);

/* Nodes. */
ORVIX_API int DbNodeRelease(QuelmNode* node);
/* The flag word (1 object, 2 new); -1 for a bad node. */
ORVIX_API int DbNodeGetType(QuelmNode* node);
ORVIX_API int DbNodeIsFile(QuelmNode* node);
ORVIX_API int DbNodeHasChildren(QuelmNode* node);
/* Selector modulo 8: 1 the name, 4 the type, 6 the folder path, 7 the full path; + 8 the
 * stored (encoded) text. */
ORVIX_API const char* DbNodeGetName(QuelmNode* node, int selector);
/* Flags 1 or 2 on an object: a checked save, then unload (its result); else 1. */
ORVIX_API int DbNodeClose(QuelmNode* node, int flags);
ORVIX_API int DbFileClose(QuelmNode* node, int flags);
ORVIX_API const char* DbFileGetData(QuelmNode* node);
ORVIX_API int DbFileSetData(QuelmNode* node, const char* text);

/* Finds: flags 1 objects, 2 folders, 3 both, 4 recursive, 8 the argument's folder too, 0x10
 * exact, 0x400 the readable types, 0x800 the pattern is one read-only SELECT of two columns
 * over readable type tables. Fields: 0 the text, 1 name, 2 folder below the type, 3 path
 * below the type, 4 type, 5 type and name, 6 folder, 8 owner, 9 group, 10 permissions,
 * 11 date, 12 data, 13 "1" for a folder. */
ORVIX_API QuelmFind* DbFindOpen(CDbSystem* db, const char* pattern, int flags);
ORVIX_API void DbFindClose(QuelmFind* find);
ORVIX_API int DbFindCount(QuelmFind* find);
ORVIX_API int DbFindSeek(QuelmFind* find, int index);
ORVIX_API int DbFindOffset(QuelmFind* find, int offset);
ORVIX_API const char* DbFindInfo(QuelmFind* find, int field);
ORVIX_API QuelmFind* DbFindDup(QuelmFind* find);

/* Memory blocks; DBFree of anything but a live block does nothing. */
ORVIX_API void* DBAlloc(int size);
ORVIX_API void DBFree(void* block);
ORVIX_API char* DBStrDup(const char* text);

/* ---- Catalog ---------------------------------------------------------------------------- */

/* Writes the function-dependency dump of the loaded catalogs to a file (a disk path),
   replacing it; 1, or 0 with no started core or when the file cannot be written. */
ORVIX_API int OrvixWriteDependencyDump(const char* path);
/* 1 when name is not NULL, its first character is '#', its second 'R' and its fourth ':'. */
ORVIX_API int RemoteNameHasPrefix(const char* name);
/* A remote name's final parameter: each leading "#RD:pointer:" skipped (a pointer name keeps
 * ":INTERNAL"); NULL for NULL or a remote prefix other than "#RD:"; the name itself when it has
 * no remote prefix. Points into name. */
ORVIX_API const char* RemoteNameStripPrefix(const char* name);
/* 1 when the catalog lists the parameter (remote prefix stripped) and, with a type, lists it
 * for that object type; else 0. */
ORVIX_API int HasListing(const char* name, CObjType* type);

/* ---- Engine ----------------------------------------------------------------------------- */

/* Every engine entry takes the live core's engine; a NULL or foreign engine records
 * "<entry>: NULL engine pointer." or "<entry>: invalid Orvix engine pointer." and fails, as
 * does every entry once the core is closed (OrvixEngineFinishUpdates below). */
/* The core's engine; NULL for a NULL, foreign or closed core. */
ORVIX_API CEngineBase* OrvixGetEngine(COrvixCore* core);
/* Raise and lower the update lock (no update runs while it is above 0); the lock after the
 * change, -1 on failure; lowering a free lock fails with -1 and leaves it at 0. */
ORVIX_API int OrvixEngineLockUpdate(CEngineBase* engine);
ORVIX_API int OrvixEngineUnlockUpdate(CEngineBase* engine);
/* 1 while the update lock is above 0, else 0; -1 on failure. */
ORVIX_API int OrvixEngineIsLocked(CEngineBase* engine);
/* Runs the pending calculations to the end unless the update lock is held; 1, or 0 when the
 * engine is shut down; -1 on failure. */
ORVIX_API int OrvixEngineRun(CEngineBase* engine);
/* Non-zero switches automatic update on, 0 off, as a user action (logged; nothing once the
 * engine is shut down or on failure). */
ORVIX_API void OrvixEngineSetAutorun(CEngineBase* engine, int flags);
/* 1 with automatic update on, 0 off, -1 on failure. */
ORVIX_API int OrvixEngineGetAutorun(CEngineBase* engine);
/* Flags 0 silence the engine's status texts, any other value lets them through again (the
 * calls nest; a free lock stays free); 1 when they were not silenced before, 0 when they
 * were; -1 once the engine is shut down or on failure. */
ORVIX_API int OrvixEngineShowStatus(CEngineBase* engine, int flags);

/* ---- Files ------------------------------------------------------------------------------ */

/* 1 when name can be a file name: not empty, none of backslash, | / : < > * " ?, and no
 * white space at its end. */
ORVIX_API int DiskFileNameValid(const char* name);
/* A name in the disk-name form of the entity codec: characters a file name cannot hold become
 * "&#xNN;", and blanks that end a path part "&#x20;". The text itself when nothing changes,
 * else the calling thread's text, valid until the function's next call; NULL for NULL. */
ORVIX_API const char* DiskFileNameEncode(const char* name);
/* The name with the "&#xNN;" forms and "&amp;" decoded; texts as DiskFileNameEncode. */
ORVIX_API const char* DiskFileNameDecode(const char* name);
/* 1 when encoding the name would change nothing. */
ORVIX_API int DiskFileNameIsEncoded(const char* name);

/* ---- File objects ------------------------------------------------------------------------ */

/* 1 when file is a handle a client may use: an open file registered with the live core's file
 * system, the core not closing, its API reference count 0 to 9999, its science version 0 or
 * from 19940101 on (no upper bound) and its state live. A stale pointer is never followed;
 * 0 otherwise. */
ORVIX_API int OrvixFileIsValid(CFileObj* file);

/* ---- Attributes ------------------------------------------------------------------------- */

/* Stores a text typed by a client at a flat index (negative: the current cell) in a variant
 * (70, 71; 0, -1, -2 the parameter's own) and unit ("#U_TEMPLATE", "#U_CATALOG" or a unit of
 * the parameter's dimension; empty or NULL the template's) as a user edit: validated,
 * converted, recorded for undo, propagated. 1 stored, 0 nothing stored (same text, unit), -1
 * refused; "NaN" and "#ENTRY_CUSTOM" (any case) cannot be typed through the API (the reason
 * in the last error). -1 for a handle that is not a live attribute. */
ORVIX_API int AttrSetStr(CAttr* attr, const char* text, int index, int variant, const char* unit);
/* The flat index of a cell (column + row x first size; -1 or 0x80000000 for the current
 * index); 0 for a bad handle. */
ORVIX_API int AttrGetFlatIndex(CAttr* attr, int col, int row);
/* Edit rights: 1 yes, 0 no or a bad handle. */
ORVIX_API int AttrCanUserEdit(CAttr* attr);
ORVIX_API int AttrCanUserEditIndex(CAttr* attr, int index);
ORVIX_API int AttrCanUserChangeFn(CAttr* attr, int strict);
ORVIX_API int AttrCanUserResize(CAttr* attr);
/* Whether the text is a valid value at the index; 0 for a bad handle. */
ORVIX_API int AttrIsValidValue(CAttr* attr, const char* text, int index, int flags);
/* Links a visual of the interface to the attribute (and to the ":IDX" companion of a remote
 * attribute): 1, or 0 for a NULL visual or one the interface does not know, a bad handle or
 * while the engine's update lock is held. */
ORVIX_API int AttrAddVisual(CAttr* attr, void* visual);
/* Detaches the visual from the attribute and the attribute from the visual: 1; 0 for a bad handle. */
ORVIX_API int AttrRemoveVisual(CAttr* attr, void* visual);
/* Whether the object at the pointer entry of the index is a file that may be saved; 0 for a bad handle. */
ORVIX_API int AttrCanFileSave(CAttr* attr, int index);
ORVIX_API int AttrIsRemote(CAttr* attr);
ORVIX_API int AttrIsInterlocked(CAttr* attr);

/* ---- Science utilities ------------------------------------------------------------------ */

/* low when value < low, else high when value > high, else value. */
ORVIX_API int Clip(int value, int low, int high);
/* The decoded value of name="..." in an XML text. With the value shorter than *length:
 * copied into buffer, result 1. Too long: buffer untouched, result 0. Name not found: empty
 * buffer, result 1. *length becomes the decoded length (0 on bad arguments, result 0). */
ORVIX_API int XmlStringGetAttributeValue(const char* xml, const char* name, char* buffer, int* length);

/* ==== Automation and the table views: the engine's last entry, the database and its finds,
 * the catalog's kinds, templates, the status bar and its progress control, and the thin
 * object and attribute entries. ==== */

/* ---- Engine ----------------------------------------------------------------------------- */

/* Runs the pending calculations as OrvixEngineRun does; 1, or 0 on failure. */
ORVIX_API int OrvixEngineFinishUpdates(CEngineBase* engine);

/* ---- Catalog ---------------------------------------------------------------------------- */

/* The catalog's kind code of a parameter: 1 Bit, 2 Bol, 3 Dte, 4 Flt, 5 Lst, 6 Pic, 7 ObR,
 * 8 Rmt, 9 Sta, 10 Str, 11 SbR, 12 Ovr, 13 Int (an integral Flt); 0 on failure or when the
 * catalog lacks it ("Parameter not found."). */
ORVIX_API int OrvixCatalogGetAttrType(COrvixCore* core, const char* name);
/* The tag of that code ("Bit" .. "Int"; "" for 0); NULL on failure. */
ORVIX_API const char* OrvixCatalogGetAttrTag(COrvixCore* core, const char* name);
/* How many of the listing's two dimension texts are neither empty nor "1"; -1 on failure. */
ORVIX_API int OrvixCatalogGetAttrDimCount(COrvixCore* core, const char* name);

/* ---- Database of the file system --------------------------------------------------------- */

/* The database handle is the file system (OrvixGetDatabase). Failures record
 * "<entry>: <reason>" (NULL, foreign handle) and give the result named. */
/* Closes what may close; 0 with "files still remaining open." while an ordinary file stays
 * open (the old database kept), 0 when the old one does not close; else 1 when the location
 * ("#DefaultDatabase": the start database) opened, 0 when not; -1 for a bad handle. */
ORVIX_API int OrvixDatabaseOpen(CFileSys* db, const char* location);
/* Closes what may close, then the database: 1, or 0 while files stay open or on failure. */
ORVIX_API int OrvixDatabaseClose(CFileSys* db, const char* location);
/* 1 when no database is open or it refuses writes (also for NULL), else 0; -1 for a foreign handle. */
ORVIX_API int OrvixDatabaseGetReadOnly(CFileSys* db);
ORVIX_API COrvixCore* OrvixDatabaseGetApp(CFileSys* db);
/* A field (DbFindInfo codes) of the stored file of that exact name; NULL when none. */
ORVIX_API const char* OrvixDatabaseFileInfo(CFileSys* db, const char* name, int type);
ORVIX_API void OrvixDatabaseFileInfoF(char* buffer, int length, CFileSys* db, const char* name, int type);
/* Deletes the stored object of the path unless its type is never saved: 1, else 0. */
ORVIX_API int OrvixDatabaseFileDelete(CFileSys* db, const char* path, int flags);
/* A find over the open database (DbFindOpen patterns and flags); closed with OrvixDatabaseFindClose. */
ORVIX_API QuelmFind* OrvixDatabaseFindOpen(CFileSys* db, const char* pattern, int flags);
ORVIX_API int OrvixDatabaseFindCount(QuelmFind* find);
/* A field of the result at the index; NULL past the last result (no last error). */
ORVIX_API const char* OrvixDatabaseFindInfo(QuelmFind* find, int index, int type);
ORVIX_API void OrvixDatabaseFindInfoF(char* buffer, int length, QuelmFind* find, int index, int type);
ORVIX_API void OrvixDatabaseFindClose(QuelmFind* find);

/* ---- Templates, status bar and progress --------------------------------------------------- */

/* Save and load a user template by name (the users' folder): the core's result, 0 on failure. */
ORVIX_API int OrvixTemplateSave(COrvixCore* core, const char* name);
ORVIX_API int OrvixTemplateLoad(COrvixCore* core, const char* name);
/* Passes a status text (or title key) to the interface unless the engine is shut down or its
 * message lock is raised (then 0); the interface's answer. The handle is not used. */
ORVIX_API int OrvixStatusbarMessage(void* statusbar, const char* key, int update);
/* The progress control of the interface's status bar (NULL: the main window's). Without one
 * every entry fails with "NULL statusbar pointer." and 0. Create: 1, or 0 when the status
 * bar cannot show one; SetRange/SetStep: the control's answer, -1 without a control; StepIt:
 * the previous position; Destroy: 1, or -1 without a control. */
ORVIX_API int OrvixProgressCreate(void* statusbar, int lower, int upper, int step);
ORVIX_API int OrvixProgressSetRange(void* statusbar, int lower, int upper);
ORVIX_API int OrvixProgressSetStep(void* statusbar, int step);
ORVIX_API int OrvixProgressStepIt(void* statusbar);
ORVIX_API int OrvixProgressDestroy(void* statusbar);

/* ---- Objects and attributes of the table views -------------------------------------------- */

/* Thin entries: a handle that is not a live object or attribute gives the value named; no
 * last-error text. Texts live in the calling thread's slot of the entry. */
ORVIX_API CSubObj* ObjGetFile(CSubObj* object);
/* A file is its own object. */
ORVIX_API CSubObj* FileGetObj(CFileObj* file);
/* The attribute of that name, created when the catalog lists it for the object's type. */
ORVIX_API CAttr* ObjGetAttr(CSubObj* object, const char* name);
/* An existing attribute only. */
ORVIX_API CAttr* ObjFindAttr(CSubObj* object, const char* name);
ORVIX_API CAttr* ObjGetAttrEx(CSubObj* object, const char* name, int flags);
/* The table (folder) of an object type and the type of a table; "" when unknown. */
ORVIX_API const char* ObjCatalogNameToTable(const char* typeName);
ORVIX_API const char* ObjCatalogTableToName(const char* table);
ORVIX_API const char* AttrGetName(CAttr* attr);
ORVIX_API const char* AttrGetTitle(CAttr* attr);
ORVIX_API CSubObj* AttrGetObj(CAttr* attr);
ORVIX_API int AttrGetSize(CAttr* attr);
ORVIX_API int AttrGetIndex(CAttr* attr, int dimension);
/* Makes the index current in the dimension (0 or 1); 1, or 0 when refused. */
ORVIX_API int AttrSetIndex(CAttr* attr, int index, int dimension);
ORVIX_API void AttrChanged(CAttr* attr, int flags);
ORVIX_API int AttrHasListing(CAttr* attr);
ORVIX_API int AttrIsDimension(CAttr* attr);
/* Inserts or removes a row of the root dimension at the index: 1 done, -1 failed. */
ORVIX_API int AttrDoInsert(CAttr* attr, int index, int flags);
ORVIX_API int AttrDoRemove(CAttr* attr, int index, int flags);
/* Runs the listing's interlock function; 1, also for NULL. */
ORVIX_API int AttrRunInterlock(CAttr* attr);
/* A typed text as the stored text, and a stored text as the display text. */
ORVIX_API const char* AttrTextToValue(CAttr* attr, const char* text, int index);
ORVIX_API const char* AttrValueToText(CAttr* attr, const char* text, int index);
/* Queues every function that reads the attribute, then tells its change; 1, also for NULL. */
ORVIX_API int EngineCalcAttr(CAttr* attr);
/* The kind code of the attribute's listing (OrvixCatalogGetAttrType's codes), 0 without one. */
ORVIX_API int AttrGetType(CAttr* attr);
/* Chooses the attribute's calculation function by name: 1 changed, else 0. */
ORVIX_API int AttrSetFn(CAttr* attr, const char* fn);
/* Marks the attribute's file modified; the flag before, 0 without a file. -1 for a bad handle. */
ORVIX_API int AttrSetModified(CAttr* attr);
/* Loads a file into the pointer entry at the index, or saves the file it points to under a
 * name asked for; the result, 0 when the entry cannot take or hold a file. */
ORVIX_API int AttrFileLoad(CAttr* attr, int index);
ORVIX_API int AttrFileSave(CAttr* attr, int index);
/* Whether a partly typed text can still become a valid value (0 for a NULL text). */
ORVIX_API int AttrValidateSubstring(CAttr* attr, const char* text, int index);
/* Whether the user may edit the attribute and a file may be loaded at the index. */
ORVIX_API int AttrCanFileLoad(CAttr* attr, int index);
/* The target parameter a remote attribute's listing names; NULL for other attributes. */
ORVIX_API const char* AttrGetRemoteName(CAttr* attr);
/* The attribute behind a remote attribute at the index (lookup flags), the attribute itself
 * for other kinds. */
ORVIX_API CAttr* AttrGetRemote(CAttr* attr, int index, int flags);
/* The object the pointer entry at the index refers to; NULL for kinds without pointers. */
ORVIX_API CSubObj* AttrGetPtr(CAttr* attr, int index);
/* Flag 1 scrolls every visual of the attribute, flag 2 every visual of the attributes it
 * dimensions, with the source and position; 1, -1 for a bad handle. */
ORVIX_API int AttrScrollControls(CAttr* attr, const char* source, int position, int flags);
/* Actions by code, with the integer argument a and the pointer argument p: 1 click at a
 * (flags p), 2 load a file at a, 3 save the file at a, 4 insert and 5 remove at a (flags
 * p), 6 run the interlock function, 7 make a current in dimension p, 8 mark modified, 9
 * open the view of the object at a, 10 the stored text of the typed text p at a, 11 the
 * display text of the stored text p at a. The result (a text for 10 and 11); -1 for other
 * codes. A bad handle gives 0 for codes 2, 3, 7, 9, 10 and 11 and -1 for the others. */
ORVIX_API intptr_t AttrDoAction(CAttr* attr, int code, int a, void* p);
/* Properties by code 1 to 25 with the arguments a and b (a text for code 22): 1 the owner's
 * file, 2 the name, 3 the owning object, 4 the number of values, 5 the kind code, 6 the
 * pointer entry at a names an object, 7 a drop-down editor at a, 8 a file may be loaded at
 * a, 9 saved at a, 10 the function may be changed (b), 11 user edit, 12 user edit at a, 13
 * user resize, 14 the current index of dimension b, 15 the root parameter of dimension b,
 * 16 the size of dimension b, 17 listed, 18 a dimension, 19 interlocked, 20 remote, 21 not
 * a Bit, 22 the text b can still become valid at a, 23 the state word, 24 the number of
 * dimensions, 25 the listing names a calculation function. 0 for a bad handle, -1 for other
 * codes. */
ORVIX_API intptr_t AttrGetProperty(CAttr* attr, int code, int a, intptr_t b);

/* Whether the template's visual preference of a parameter is shown for the object; 0 for a
 * bad object or preference. */
ORVIX_API int ObjNeedToDisplayVisual(CSubObj* object, void* pref, const char* name, int flags);
/* 1 for a file that only upward pointers refer to (and for NULL or a dead handle), 0 for
 * any other object. */
ORVIX_API int ObjIsTopLevel(CSubObj* object);
/* ObjLoadBegin and ObjLoadEnd of a file object; 0 for NULL or an object that is no file. */
ORVIX_API int FileLoadBegin(CSubObj* object);
ORVIX_API int FileLoadEnd(CSubObj* object);

/* ---- Views, the interface object and dialogs of the table views --------------------------- */

/* These reach the interface through the notification callback; a host without windows
 * (headless) answers nothing, and each gives its result for a NULL handle. */
typedef struct OrvixRect {
    int left, top, right, bottom;
} OrvixRect;
/* Offsets a rectangle of the view from logical to device coordinates by the view's scroll
 * position; nothing for a NULL or unknown view or a NULL rectangle. */
ORVIX_API void ViewRectLPtoDP(void* view, OrvixRect* rect);
/* The object the attribute view shows, and its file; NULL for a NULL or unknown view. */
ORVIX_API CSubObj* ViewGetObj(void* view);
ORVIX_API CSubObj* ViewGetFile(void* view);
/* The interface's palette and font; NULL when there is none. */
ORVIX_API void* InterfaceGetPalette(void);
ORVIX_API void* InterfaceGetFont(void);
/* 0 the cell column width, 1 the line height; 0 for other codes or without an interface. */
ORVIX_API int InterfaceGetMetrics(int which);
/* Colours as 0x00BBGGRR: 0 and 7 black, 1 white, 2 0x404040, 3 and 5 0x808080, 6 0x0000FF,
 * 4 the system's button shadow and 8 to 11 the interface's scheme colours (-1 without an
 * interface); -1 for other indexes. */
ORVIX_API int InterfaceGetColor(int index);
/* 0 the width of the attribute's drop-down editor, 1 179 for a text parameter (followed to
 * its remote target), 178 for other kinds, 0 without a listing, 2 the editor's item height;
 * 0 for other codes or a bad handle. */
ORVIX_API int InterfaceDropMetrics(CAttr* attr, int which);
/* Shows and focuses the drop-down editor that fits; nothing for a NULL window. */
ORVIX_API void InterfaceDropCtrlShow(void* window, intptr_t argument);
/* The window of the drop-down editor that fits the kind of the attribute's remote target;
 * NULL for kinds without one, an editor not made yet or a bad handle. */
ORVIX_API void* InterfaceDropCtrlGet(CAttr* attr);
/* Creates the drop-down editor of the attribute in the rectangle; nothing for a bad handle. */
ORVIX_API void InterfaceDropCtrlCreate(const OrvixRect* rect, void* parent, CAttr* attr, void* target, int flags);
/* Asks before the stored object of a name is overwritten: 1 overwrite, 0 skip, -1 stop;
 * *state keeps yes-to-all and no-to-all between calls (0 at the start). */
ORVIX_API int DialogOverwrite(const char* name, int* state);
/* A message box for a common-dialog error code; the box's result, 0 without an interface. */
ORVIX_API int DialogCDError(unsigned code);

/* The grid clipboard's text checks. ClipboardVerifyLines: the number of leading lines of the
 * text (at most count) that each hold exactly fields tab-separated fields; 0 when the zero byte
 * is not within the first length bytes; the end of the text counts as further one-field lines.
 * ClipboardCountLines: the number of lines, each CR or LF counting one with a CR or LF right
 * after it, an unterminated last line one more. */
ORVIX_API int ClipboardVerifyLines(const char* text, int length, int count, int fields);
ORVIX_API int ClipboardCountLines(const char* text, unsigned length);

#ifdef __cplusplus
}
#endif

#endif
