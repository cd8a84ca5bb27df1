/* The function API's entries for automation and the table views: the engine's last entry,
 * the database and its finds, the catalog's kinds, templates, the status bar and its progress
 * control, and the thin object and attribute entries. */
#ifndef ORVIX_AUTOMATION_H
#define ORVIX_AUTOMATION_H

#include "framework/api/orvix.h"

#ifdef __cplusplus
extern "C" {
#endif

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

#ifdef __cplusplus
}
#endif

#endif
