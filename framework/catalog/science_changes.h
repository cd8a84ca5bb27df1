// Science-version changes: the rows that bring an attribute stored under an older catalog to
// the current one while it loads (new names, dimensions, functions, choice names, dropped
// parameters), and the clean-up functions run on a loaded object; one table for the model
// catalog and one for the shared catalog.
#pragma once

class CAttr;
class CSubObj;

/// What a change row does (see DoScienceChanges).
enum ScienceChangeKind : int {
    SCI_CHANGE_CALC_FN = 0,      ///< the function name becomes the text (empty: now an input)
    SCI_CHANGE_DIMS = 1,         ///< "d0, d1": new dimension texts, cached roots cleared
    SCI_CHANGE_CHOICE = 2,       ///< "old, new": values equal to old become new
    SCI_CHANGE_VERSION = 3,      ///< marks the table's catalog version
    SCI_CHANGE_FIXED_SIZE = 4,   ///< the first root dimension gets the size of the text
    SCI_CHANGE_UNUSED = 5,       ///< no effect
    SCI_CHANGE_MOVED = 6,        ///< moved to the object the pointer parameter of the text names
    SCI_CHANGE_CLEANUP = 7,      ///< run the clean-up function of the text on objects of the type
    SCI_CHANGE_OBSOLETE = 8,     ///< dropped (with a text: only attributes of that class)
    SCI_CHANGE_DIM_NAME = 9,     ///< a dimension parameter's new name
    SCI_CHANGE_NAME = 10,        ///< the parameter's new name
    SCI_CHANGE_FIRST_TYPE = 11,  ///< kept only in the first object type of its listing
    SCI_CHANGE_CUSTOM = 12,      ///< the custom mark from the text read as an integer
};

/// One change: it applies to objects stored at or below `version` (99999999: every object).
struct ScienceChange {
    int version;
    int kind;
    const char* name;  ///< the parameter; for kind 7 an object type, for kind 9 a dimension
    const char* text;  ///< the argument, or null
};

/// The model catalog's changes and the shared catalog's, with their row counts.
extern const ScienceChange kModelScienceChanges[];
extern const int kModelScienceChangeCount;
extern const ScienceChange kSharedScienceChanges[];
extern const int kSharedScienceChangeCount;

/// Applies the rows at or above the science version of the file being loaded to an attribute
/// of the object being loaded: 1 keeps the attribute, 0 drops it. Nothing applies (1) without
/// an attribute, an object being loaded or its file.
int DoScienceChanges(CAttr* attr, const ScienceChange* table, int count);
/// Both tables, shared first, as the post-load check of an attribute asks: 1 keeps it.
int DoAllScienceChanges(CAttr* attr);

/// Runs the clean-up functions of the kind-7 rows at or above the file's science version that
/// name the object's type, marking the object cleaned; returns the object's file, or null
/// (and does nothing) when it has none.
CSubObj* RunScienceCleanupFns(CSubObj* object, const ScienceChange* table, int count);
/// Both tables, model first, as the end of an object's load asks.
void RunAllScienceCleanupFns(CSubObj* object);
