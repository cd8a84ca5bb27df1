// Science-version changes applied to loaded attributes and objects, and the two tables.
#include "framework/catalog/science_changes.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/listing.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/util/orvix_thread.h"
#include "framework/util/text_helpers.h"

namespace {

// Brings attributes loaded from files of an earlier science version up to date and runs cleanup
// functions on objects. For attributes, DoAllScienceChanges takes the shared table and then the
// model table, and ApplyRow edits the attribute in place or reports it dropped. Cleanup rows are
// passed over there and handled by RunAllScienceCleanupFns, which works on whole objects. Both
// paths use the rows whose version is at or above that of the file's data. The attribute path
// needs the core's loading object and changes nothing without it. This constant lies above any
// eight-digit date in use, so its rows hold for files of every such version.
constexpr int kEveryObject = 99999999;

std::string TrimBlanks(std::string_view text) {
    size_t first = text.find_first_not_of(" \t");
    // Text of blanks alone must end here, as substr with npos as its start would throw. Line
    // breaks are not trimmed.
    if (first == std::string_view::npos) return {};
    size_t last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

/// "a, b" split at the first comma with blanks and tabs trimmed; false without a comma.
bool SplitPair(const char* text, std::string& first, std::string& second) {
    // A string_view must not be built from null, so null is read as empty text, which has no comma
    // and gives false. "HALF_MONTH_STR, 1" gives "HALF_MONTH_STR" and "1"; a further comma would
    // stay in the second part. Both outputs are untouched on false.
    std::string_view whole = text ? text : "";
    size_t comma = whole.find(',');
    if (comma == std::string_view::npos) return false;
    first = TrimBlanks(whole.substr(0, comma));
    second = TrimBlanks(whole.substr(comma + 1));
    return true;
}

/// The first row at or above the version. Rows are in ascending order except the block of
/// every-object rows, so the search stops at the first row that reaches it.
int FirstRowAtOrAbove(const ScienceChange* table, int count, int version) {
    for (int row = 0; row < count; ++row)
        if (table[row].version >= version) return row;
    // No row reached the version, so the caller's loop from this start does not run at all.
    return count;
}

/// The start row of a table for a science version, kept for the two catalog tables in the
/// thread's named values so that the attributes of one file do not search again. Keyed by
/// the version itself, so a file freed and another made at its address cannot reuse a
/// stale row.
int StartRow(const ScienceChange* table, int count, int version) {
    bool model = table == kModelScienceChanges;
    // The tables are told apart by address. Any other table is searched afresh, since the two
    // pairs of named values belong to the catalog tables.
    if (!model && table != kSharedScienceChanges) return FirstRowAtOrAbove(table, count, version);
    COrvixThread* thread = OrvixThreadCurrent();
    if (!thread) return FirstRowAtOrAbove(table, count, version);
    int& cachedVersion = thread->GetInt(model ? "DoScienceChanges model version" : "DoScienceChanges shared version");
    int& cachedRow = thread->GetInt(model ? "DoScienceChanges model row" : "DoScienceChanges shared row");
    // The row is stored plus one, so that 0 can mean nothing stored yet. Version 20030813 first
    // matches row 9 of the model table, so 10 is kept and 9 returned. One version is held per
    // table, and a different version replaces it.
    if (cachedVersion != version || cachedRow <= 0) {
        cachedRow = FirstRowAtOrAbove(table, count, version) + 1;
        cachedVersion = version;
    }
    return cachedRow - 1;
}

// Clears both dimension roots after the dimension texts were replaced, so that no root of an old
// text stays in use.
void ClearRoots(CAttr* attr) {
    attr->Dims().root[0] = nullptr;
    attr->Dims().root[1] = nullptr;
}

void RenameChoice(CAttr* attr, const char* text, CSubObj* file) {
    std::string oldName, newName;
    if (attr->GetListing() && SplitPair(text, oldName, newName)) {
        // The comparison is exact, including case, and all entries equal to the old name are
        // replaced, not just the first.
        for (int i = 0, count = attr->GetCount(); i < count; ++i)
            if (attr->GetStr(i) == oldName) attr->SetStr(newName.c_str(), i, 0, kVariantInterval, nullptr);
    }
    // Reached for any row naming this attribute, even when the listing is missing, the text has no
    // comma or no entry matched.
    file->SetState(0);
}

/// True when the first object type of the parameter's listing is the loading object's type.
bool InFirstType(CAttr* attr, CSubObj* loading) {
    CListing* listing = attr->CatalogListing(attr->GetName());
    // Without a listing the answer is false, which makes a first-type row drop the attribute and a
    // moved row go on to the pointer.
    if (!listing) return false;
    CStringArray types = listing->objTypes;
    return types.GetSize() > 0 && types[0] == loading->GetName();
}

/// Copies the loaded value into the parameter of the object that the pointer parameter of
/// the loading object names; false when the parameter stays where it is.
bool MoveToReferredObject(CAttr* attr, const char* pointerName, CSubObj* loading) {
    // The parameter already sits in the object type that its listing names first, so it stays.
    if (InFirstType(attr, loading)) return false;
    CAttr* pointer = pointerName ? loading->GetAttr(pointerName, 0) : nullptr;
    CSubObj* target = pointer ? pointer->GetObj(0) : nullptr;
    CAttr* moved = target ? target->GetAttr(attr->GetName().c_str(), 0) : nullptr;
    if (moved) moved->CopyFrom(attr, false);
    // Also reached when the pointer, its object or the parameter there is missing; the attribute
    // then leaves the loading object without a copy being made.
    return true;
}


/// Applies one row whose version holds; false when the attribute is dropped.
bool ApplyRow(CAttr* attr, const ScienceChange& row, CSubObj* loading, CSubObj* file) {
    // This kind is handled before the name test because its row names a dimension, not a
    // parameter. It applies to any attribute that uses the dimension, in either position, and
    // clears the root of the changed position alone.
    if (row.kind == SCI_CHANGE_DIM_NAME) {
        for (int d = 0; d < 2; ++d) {
            if (attr->Dims().Text(d) != row.name) continue;
            attr->Dims().SetText(d, row.text ? row.text : "");
            attr->Dims().root[d] = nullptr;
        }
        return true;
    }
    if (row.kind == SCI_CHANGE_VERSION || row.kind == SCI_CHANGE_UNUSED || row.kind == SCI_CHANGE_CLEANUP) return true;
    // The name is read again for each row, so after a rename the later rows match the new name. A
    // row meant for the old name must therefore stand before the rename.
    if (attr->GetName() != row.name) return true;
    switch (row.kind) {
        case SCI_CHANGE_CALC_FN:
            attr->SetCalcFn(row.text ? row.text : "");
            return true;
        case SCI_CHANGE_DIMS: {
            std::string d0, d1;
            // Text without a comma leaves the dimensions and their roots as they were.
            if (SplitPair(row.text, d0, d1)) {
                attr->Dims().SetText(0, d0);
                attr->Dims().SetText(1, d1);
                ClearRoots(attr);
            }
            return true;
        }
        case SCI_CHANGE_CHOICE:
            RenameChoice(attr, row.text, file);
            return true;
        case SCI_CHANGE_FIXED_SIZE:
            // The size is held to at least 1, whatever the text converts to; "26" gives 26.
            attr->SetDimSize(std::max(1, TextToInt(row.text ? row.text : "")));
            return true;
        case SCI_CHANGE_MOVED:
            // The result is turned round: a moved parameter is dropped here, one that stays is
            // kept.
            return !MoveToReferredObject(attr, row.text, loading);
        case SCI_CHANGE_OBSOLETE:
            // Without text the attribute is dropped whatever its class, as for EI_DIST_IN_USE.
            // With text it is dropped only when its class name equals the text, so an attribute of
            // another class under the same name survives.
            return row.text && *row.text && std::string_view(attr->GetClassName()) != row.text;
        case SCI_CHANGE_NAME:
            attr->SetName(row.text ? row.text : "");
            return true;
        case SCI_CHANGE_FIRST_TYPE:
            // Keeps the attribute only in objects of its first listed type. MONTHS is dropped when
            // the loading object is of another type.
            return InFirstType(attr, loading);
        case SCI_CHANGE_CUSTOM:
            attr->SetCustom(TextToInt(row.text ? row.text : "") != 0);
            return true;
        default:
            return true;
    }
}

}  // namespace

// Returns 0 when a row drops the attribute, and the rows after it are not applied. A missing
// attribute, table, loading object or file gives 1, which keeps the attribute unchanged.
int DoScienceChanges(CAttr* attr, const ScienceChange* table, int count) {
    if (!attr || !table) return 1;
    CSubObj* loading = attr->GetCore() ? attr->GetCore()->LoadingObj() : nullptr;
    CSubObj* file = loading ? loading->GetFile() : nullptr;
    if (!file) return 1;
    int version = file->GetDataScienceVersion();
    for (int row = StartRow(table, count, version); row < count; ++row) {
        // Needed although the start row was searched, because the last model row stands below the
        // every-object block. For version 20240101 the start is the first row of that block, and
        // the closing row of 20231213 must still be skipped.
        if (table[row].version < version) continue;
        if (!ApplyRow(attr, table[row], loading, file)) return 0;
    }
    return 1;
}

int DoAllScienceChanges(CAttr* attr) {
    if (!attr || !attr->GetCore() || !attr->GetCore()->LoadingObj()) return 1;
    // The shared table comes first, so the model rows see its dimension names; an attribute
    // dropped here never reaches the model table.
    if (!DoScienceChanges(attr, kSharedScienceChanges, kSharedScienceChangeCount)) return 0;
    return DoScienceChanges(attr, kModelScienceChanges, kModelScienceChangeCount);
}

CSubObj* RunScienceCleanupFns(CSubObj* object, const ScienceChange* table, int count) {
    CSubObj* file = object ? object->GetFile() : nullptr;
    if (!file || !table) return file;
    int version = file->GetDataScienceVersion();
    // Searches from the first row and tests each version itself, without the start row kept in the
    // thread. The loop does not stop at a match, so an object named in several rows gets each of
    // their functions in table order.
    for (int row = 0; row < count; ++row) {
        const ScienceChange& change = table[row];
        if (change.kind != SCI_CHANGE_CLEANUP || change.version < version || object->GetName() != change.name) continue;
        CFnListing* fn = FnCatalog().Find(change.text ? change.text : "", 1);
        // The kind must be checked before the cast below, because calling a function of another
        // signature through CleanupFnPtr would be undefined. An unknown name, another kind or a
        // null function skips the row and leaves the object unmarked by it.
        if (!fn || fn->GetKind() != FN_KIND_CLEANUP || !fn->GetFunction()) continue;
        reinterpret_cast<CleanupFnPtr>(fn->GetFunction())(object);
        object->Set(OBJ_CLEANED);
    }
    // The file is returned whether or not a cleanup ran; null means that the object was null or
    // has no file.
    return file;
}

void RunAllScienceCleanupFns(CSubObj* object) {
    RunScienceCleanupFns(object, kModelScienceChanges, kModelScienceChangeCount);
    RunScienceCleanupFns(object, kSharedScienceChanges, kSharedScienceChangeCount);
}

// The rows of the parameters and functions that exist; a row naming a parameter or function
// that does not exist does nothing. The every-object block stands before the last row.
const ScienceChange kModelScienceChanges[] = {
    {20000505, SCI_CHANGE_CHOICE, "OP_TILLAGE_TYPE", "TILLAGE_TYPE_SHOVEL, TILLAGE_TYPE_MIX_INV"},
    {20000521, SCI_CHANGE_FIXED_SIZE, "SEG0_RES_LAYER", "26"},
    {20000531, SCI_CHANGE_DIMS, "PERIOD_TEMP", "HALF_MONTH_STR, 1"},
    {20000617, SCI_CHANGE_OBSOLETE, "EI_DIST_IN_USE", nullptr},
    {20001026, SCI_CHANGE_CALC_FN, "SOIL_HORIZ", "FN_SOIL_VALUES"},
    {20010302, SCI_CHANGE_CLEANUP, "OPERATION", "OperationCleanupFn"},
    {20010504, SCI_CHANGE_CALC_FN, "SOIL_HORIZ", ""},
    {20010627, SCI_CHANGE_CUSTOM, "OP_DATE", "1"},
    {20030601, SCI_CHANGE_CLEANUP, "ROTATION_BUILDER", "RotBuildCleanupFn"},
    {20030813, SCI_CHANGE_CLEANUP, "STRIP_BARRIER_SYSTEM", "StripBarrierCleanupFn"},
    {20110825, SCI_CHANGE_NAME, "VEG_KORVEL_INITIAL_RAY_HT", "VEG_MODVEG_INITIAL_RAY_HT"},
    {20110825, SCI_CHANGE_NAME, "KORVEL_J", "MODVEG_J"},
    {20121022, SCI_CHANGE_CHOICE, "VEG_PERENN_FORAGE_CHOICE",
     "VEG_PERENN_FORAGE_CHOICE_RATE_TIME, VEG_PERENN_FORAGE_CHOICE_RATE_DURON"},
    {20121022, SCI_CHANGE_CHOICE, "VEG_CHOICE_WHERE_GET_VALUES",
     "VEG_CHOICE_WHERE_GET_VALUES_PERENNIAL_APPLY_WITH_OPS, VEG_CHOICE_WHERE_GET_VALUES_PERENNIAL_APPLY_WO_OPS"},
    {20121022, SCI_CHANGE_CHOICE, "VEG_SENES_MAX_BIOMASS_CHOICE",
     "VEG_SENES_MAX_BIOMASS_CHOICE_ENTER_BY_HAND, VEG_SENES_MAX_BIOMASS_CHOICE_CALC_FROM_CANOPY_DESC"},
    {20140727, SCI_CHANGE_CLEANUP, "ZT_INFIL_LANDUSE_OBJ", "ZtInfilLanduseCleanupFn"},
    {20140727, SCI_CHANGE_CLEANUP, "ZT_INFIL_COMP_GOAL_OBJ", "ZtInfilPractCompGoalCleanupFn"},
    {20140727, SCI_CHANGE_CLEANUP, "ZT_INFIL_PRACT_COMP_CHAR_SUB_OBJ", "ZtInfilPractCompCharCleanupFn"},
    {kEveryObject, SCI_CHANGE_CLEANUP, "VEGETATION", "VegetationCleanupFn"},
    {kEveryObject, SCI_CHANGE_CLEANUP, "SLOPE", "SlopeCleanupFn"},
    {kEveryObject, SCI_CHANGE_CLEANUP, "MANAGEMENT", "ManagementCleanupFn"},
    {kEveryObject, SCI_CHANGE_CLEANUP, "SOIL", "SoilCleanupFn"},
    {kEveryObject, SCI_CHANGE_CLEANUP, "CLIMATE", "ClimateCleanupFn"},
    {kEveryObject, SCI_CHANGE_CLEANUP, "RESIDUE", "ResidueCleanupFn"},
    {kEveryObject, SCI_CHANGE_CLEANUP, "HYD_ELEMENT_FLOW_PATH", "HydElementFlowPathCleanupFn"},
    {kEveryObject, SCI_CHANGE_CLEANUP, "VEG_PERENNIAL", "VegPerennCleanupFn"},
    {kEveryObject, SCI_CHANGE_CLEANUP, "VEG_CANOPY_MASS_VALUES", "VegCanopyMassValuesCleanupFn"},
    {kEveryObject, SCI_CHANGE_CLEANUP, "SLOPE_YIELD_INPUTS", "SlopeYieldInputsCleanupFn"},
    {kEveryObject, SCI_CHANGE_CLEANUP, "ZT_INFIL_OBJ", "ZtInfilObjCleanupFn"},
    {kEveryObject, SCI_CHANGE_CLEANUP, "ZT_INFIL_PRACT_OBJ", "ZtInfilPractCleanupFn"},
    {kEveryObject, SCI_CHANGE_CLEANUP, "ZT_INFIL_PRACT_LAYER_INPUTS_OBJ", "ZtInfilPractInputsCleanupFn"},
    {kEveryObject, SCI_CHANGE_CLEANUP, "FUEL", "FuelCleanupFn"},
    {20231213, SCI_CHANGE_VERSION, "", nullptr},
};
// Taken from the array itself, so an added row is counted without a change here. A new dated row
// must go in ascending order before the every-object block, or the start search can pass over it.
const int kModelScienceChangeCount = sizeof(kModelScienceChanges) / sizeof(kModelScienceChanges[0]);

const ScienceChange kSharedScienceChanges[] = {
    {20000307, SCI_CHANGE_DIM_NAME, "DAYS_IN_YEAR2", "DAYS_IN_YEAR"},
    {20000307, SCI_CHANGE_FIRST_TYPE, "MONTHS", nullptr},
    {20000307, SCI_CHANGE_FIRST_TYPE, "HALF_MONTH", nullptr},
    {20020221, SCI_CHANGE_VERSION, "", nullptr},
};
// For a file version above 20020221 the search returns this count, and no shared row is applied.
const int kSharedScienceChangeCount = sizeof(kSharedScienceChanges) / sizeof(kSharedScienceChanges[0]);
