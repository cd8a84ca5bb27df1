// The management's object function, the clean-up that brings a loaded management up to date,
// and the depth, speed and residue removal of its rows.
#include <strings.h>
#include "science/common/constants.h"
#include <cfloat>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/values.h"
#include "science/common/veg_rows.h"
#include "science/management/man_rows.h"
#include "science/management/management.h"
#include "science/management/operation.h"
#include "science/management/rotation_builder.h"

namespace {

// Keeps the per-row columns of a management in step with the processes of each row's operation.
// FnManagementObj and FnCleanOpParamsArray calculate row outputs and return their combined store
// results. ManagementCleanupFn instead repairs stored columns in a fixed order: rows without an
// operation are removed first, then residue, depth and speed, retard classes, yields and barriers
// are corrected. The repair steps share one Repairs object, which gathers changed columns and
// announces them when the clean-up ends. Both paths use the same small process helpers, which
// treat a null process list as having no match.
constexpr int kFirstIndexedVersion = 20160629;

/// The four perennial start values of a row and the begin-growth values they default to.
const std::pair<const char*, const char*> kPerennialStarts[] = {
    {"MAN_OP_VEG_PERENN_START_LIVE_ABOVEGROUND_MASS", "OP_PROCESS_BEGIN_PERENN_START_LIVE_BIOMASS"},
    {"MAN_OP_VEG_PERENN_START_STORAGE_BIOMASS", "OP_PROCESS_BEGIN_PERENN_START_STORAGE_BIOMASS"},
    {"MAN_OP_VEG_PERENN_START_ROOTMASS", "OP_PROCESS_BEGIN_PERENN_START_ROOTMASS"},
    {"MAN_OP_VEG_PERENN_START_OLD_ROOTMASS", "OP_PROCESS_BEGIN_PERENN_START_OLD_ROOTMASS"},
};

/// Whether a row's begin-growth process gives its perennial start values.
bool TakesPerennialStarts(CSubObj* management, int row, CAttr* processes) {
    if (!processes || processes->FindChoice(kProcessBeginGrowth) < 0) return false;
    CSubObj* vegetation = RowObject(management, "VEG_PTR", row);
    return vegetation && GetParamStr("VEG_CHOICE_WHERE_GET_VALUES", vegetation, 0) ==
                             "VEG_CHOICE_WHERE_GET_VALUES_PERENNIAL_APPLY_WO_OPS";
}

// Fills the four start columns for each row. A row that takes start values keeps a stored value of
// 0 or more, and a negative one is replaced from the begin-growth process, or by 0 if that process
// has no object. Other rows are set to no value. For example, a stored 1200 stays, while a
// negative entry becomes 900 when the process holds 900.
int PerennialStartValues(CSubObj* management) {
    CAttr* operations = GetParam("OP_PTR", management);
    int result = 0;
    for (int row = 0, n = operations ? operations->GetCount() : 0; row < n; ++row) {
        CSubObj* operation = operations->GetObj(row);
        CAttr* processes = operation ? GetParam(kOpProcessPtr, operation) : nullptr;
        const bool takes = TakesPerennialStarts(management, row, processes);
        CSubObj* begin = takes ? FirstProcess(processes, kProcessBeginGrowth) : nullptr;
        for (const auto& [rowValue, processValue] : kPerennialStarts) {
            CAttr* output = GetOutputParam(rowValue);
            if (!output) continue;
            double value = kNoValueFloat;
            if (takes) {
                // The output is read before it is written, so a value already entered for the row
                // survives the recalculation.
                value = output->GetFloat(row, 0, kVariantInterval, "U_POUND_P_AC");
                if (value < 0)
                    value = begin ? GetParamFloat(processValue, begin, 0, 0, kVariantInterval, "U_POUND_P_AC")
                                  : 0;
            }
            result |= output->SetFloat(value, row, 0, kVariantInterval, "U_POUND_P_AC");
        }
    }
    return result;
}

/// Writes a row value as a repair does: entered, and remembered for the announcement.
struct Repairs {
    // A set, so a column repaired in many rows is announced once. It is ordered by pointer, so the
    // order of announcements carries no meaning.
    std::set<CAttr*> written;
    void Float(CAttr* attr, double value, int row, const char* unit) {
        if (!attr) return;
        attr->SetCustom(true);
        // A store that returns 0 or less leaves the column out of the announcements, although the
        // entered flag is already set.
        if (attr->SetFloat(value, row, 0, kVariantInterval, unit) > 0) written.insert(attr);
    }
    void Text(CAttr* attr, const std::string& text, int row) {
        if (!attr) return;
        attr->SetCustom(true);
        if (attr->StoreStr(text.c_str(), row) > 0) written.insert(attr);
    }
    // Announcing from the destructor delays the news until the Repairs object goes out of scope,
    // after the later repair steps have run, so listeners do not react to half-repaired rows.
    ~Repairs() {
        for (CAttr* attr : written) AnnounceChange(attr);
    }
};

/// A stored pointer column: one the management does not hold has nothing to repair.
CAttr* StoredPointers(CSubObj* management, const char* name) {
    return management->GetAttr(name, GA_FIND_ONLY | GA_BOUND | GA_QUIET);
}

// Shows a message for each row whose operation has no object and removes the row through the date
// list. The row number advances only past a good row, because after a removal the next row moves
// into the same position.
void RemoveMissingOperations(CSubObj* management, CAttr* dates, CAttr* operations) {
    for (int row = 0; row < operations->GetCount();) {
        if (operations->GetObj(row)) {
            ++row;
            continue;
        }
        std::string name = operations->GetStr(row);
        if (name.empty()) name = "(name is blank)";
        name += "\n\nin row " + std::to_string(row + 1);
        AppMessageBox("MB_NO_OP_FILE", name.c_str(), CSubObj::GetFilename(management).c_str(), 0, 0);
        // The loop relies on the operation list shrinking along with the dates. If the removal
        // fails or the count does not drop, it stops here, as it would otherwise meet the same row
        // forever.
        const int before = operations->GetCount();
        if (dates->Remove(row, 0) < 0 || operations->GetCount() >= before) return;
    }
}

/// Added residue by mass gets a value, by cover or effect none. A row without its residue is
/// skipped: the later repairs still run.
void RepairResidueAdded(CSubObj* management, CAttr* operations, Repairs& repairs) {
    CAttr* residues = StoredPointers(management, "EXT_RES_PTR");
    CAttr* added = NeededAttr(management, "RES_ADDED");
    if (!residues || !added) return;
    for (int row = 0, n = operations->GetCount(); row < n; ++row) {
        CAttr* processes = RowProcesses(operations->GetObj(row));
        if (!processes || processes->FindChoice(kProcessAddOtherRes) < 0) continue;
        CSubObj* residue = residues->GetObj(row);
        // A missing residue object skips just this row and leaves its added amount untouched.
        if (!residue) continue;
        const std::string choice = GetParamStr("RES_MASS_COVER_CHOICE", residue, 0);
        if (choice == "RES_MASS_COVER_CHOICE_BY_MASS") {
            // The tolerance leaves a value just below zero alone; a clearly negative mass, which
            // includes a missing one, becomes 0.
            if (added->GetFloat(row, 0, kVariantInterval, "U_POUND_P_AC") < -kZeroBelow)
                repairs.Float(added, 0, row, "U_POUND_P_AC");
        } else if (choice == "RES_MASS_COVER_CHOICE_BY_COVER" ||
                   choice == "RES_MASS_COVER_CHOICE_BY_EFFECT") {
            repairs.Float(added, kNoValueFloat, row, "U_POUND_P_AC");
        }
    }
}

/// True when the value lies inside the parameter's catalog range.
bool InCatalogRange(CAttr* attr, double value) {
    // Both limits start at the same far-negative number, so an attribute without a listing finds
    // ordinary values out of range.
    double low = -1.0e8, high = -1.0e8;
    if (CListing* listing = attr->GetListing()) listing->Limits(low, high);
    return value >= low && value <= high;
}

// Sets depth and speed by the number of surface disturbances in the row's operation. None means
// neither value applies, one allows both, and more than one allows a speed but no single depth.
// Values outside the catalog range are replaced from the operation or its first disturbing
// process.
void RepairDepthAndSpeed(CAttr* dates, CAttr* operations, CAttr* depths, CAttr* speeds, Repairs& repairs) {
    depths->OnSizeChanged(0);
    speeds->OnSizeChanged(0);
    for (int row = 0, n = dates->GetCount(); row < n && row < operations->GetCount(); ++row) {
        CSubObj* operation = operations->GetObj(row);
        if (!operation) continue;
        CAttr* processes = RowProcesses(operation);
        if (!processes) {
            // The message does not end the repair; the remaining rows are still handled.
            AppMessageBox(kParamNotFoundMessage, kOpProcessPtr);
            continue;
        }
        const int disturbances = ProcessCount(processes, kProcessDisturbSurf);
        if (disturbances == 0) {
            repairs.Float(depths, kNoValueFloat, row, "U_INCH");
            repairs.Float(speeds, kNoValueFloat, row, "U_MILES_P_HR");
            continue;
        }
        const double depth = depths->GetFloat(row, 0, kVariantInterval, "U_INCH");
        // A clearly negative depth is left as it is. With a catalog range of 0 to 12, a depth of
        // 15 is replaced by the process's OP_INCORP_DEPTH, while a no-value depth stays.
        if (depth >= -kZeroBelow && !InCatalogRange(depths, depth)) {
            CSubObj* first = FirstProcess(processes, kProcessDisturbSurf);
            repairs.Float(depths, first ? OpFloat(first, "OP_INCORP_DEPTH", "U_INCH") : 0, row, "U_INCH");
        }
        // Unlike depth, speed has no exception for negative values, so a missing speed that falls
        // outside the range is filled from the operation.
        if (!InCatalogRange(speeds, speeds->GetFloat(row, 0, kVariantInterval, "U_MILES_P_HR")))
            repairs.Float(speeds, OpFloat(operation, "OP_SPEED", "U_MILES_P_HR"), row, "U_MILES_P_HR");
        // This comes last so that it overrides a depth just filled in above.
        if (disturbances > 1) repairs.Float(depths, kNoValueFloat, row, "U_INCH");
    }
}

/// A column of classes shorter or longer than the rows is fitted: each begin-growth row takes
/// the first non-empty stored class from one search position shared by all rows.
void RepairRetardClasses(CAttr* operations, CAttr* classes, Repairs& repairs) {
    // The count has to be taken before OnSizeChanged, since it tells whether the column was out of
    // step and how many entries to search.
    const int stored = classes->GetCount();
    const int rows = operations->GetCount();
    if (stored == rows) return;
    classes->OnSizeChanged(0);
    std::vector<std::string> entries;
    // Entries that the resized column no longer holds are read as empty, which keeps the index
    // inside the column.
    for (int k = 0; k < stored; ++k) entries.push_back(k < classes->GetCount() ? classes->GetStr(k) : "");
    // The position stays on the entry it finds. With stored classes empty, C, D and growth in rows
    // 0 and 3, both rows receive C.
    int k = 0;
    for (int row = 0; row < rows; ++row) {
        CAttr* processes = RowProcesses(operations->GetObj(row));
        if (!processes) continue;
        if (processes->FindChoice(kProcessBeginGrowth) < 0) {
            repairs.Text(classes, "", row);
            continue;
        }
        while (k < stored && entries[k].empty()) ++k;
        // When the search runs out of entries, the catalog default text is used.
        repairs.Text(classes, k < stored ? entries[k] : classes->GetListing()->GetDefaultText(), row);
    }
}

// Works in two passes: the first settles the harvest units of each row, and the second derives a
// missing yield mass from them. Swapping the passes would compute masses from units not yet
// checked.
void RepairYields(CSubObj* management, Repairs& repairs) {
    CAttr* vegetations = StoredPointers(management, "VEG_PTR");
    CAttr* units = NeededAttr(management, "MAN_OP_VEG_NUM_HARV_UNITS");
    CAttr* masses = NeededAttr(management, "MAN_OP_VEG_STORE_YIELD_MASS");
    if (!vegetations || !units || !masses) return;
    for (int row = 0, n = vegetations->GetCount(); row < n; ++row) {
        CSubObj* vegetation = vegetations->GetObj(row);
        if (vegetation && PtrTextNamesOne(vegetations->GetStr(row))) {
            double yield = units->GetFloat(row, 0, kVariantInterval, "U_NUM_P_ACRE");
            // The final true keeps the check quiet, so loading a management does not bring up a
            // message about an implausible yield.
            ManOpVegStoredYieldCheck(management, vegetation, yield, units, row, true);
        } else {
            repairs.Float(units, kNoValueFloat, row, "U_NUM_P_ACRE");
        }
    }
    for (int row = 0, n = vegetations->GetCount(); row < n; ++row) {
        if (!PtrTextNamesOne(vegetations->GetStr(row))) continue;
        CSubObj* vegetation = vegetations->GetObj(row);
        if (!vegetation) continue;
        const double u = units->GetFloat(row, 0, kVariantInterval, "U_NUM_P_ACRE");
        const double v = OpFloat(vegetation, "VEG_NUM_HARV_UNITS", "U_NUM_P_ACRE");
        // The test asks whether the row's units differ from the vegetation's by more than one part
        // in 10000. At 150 units, a difference of 0.01 is ignored and 0.02 counts. If the mass is
        // also missing, 150 units of 56 pounds give 8400 pounds per acre.
        if (std::fabs(u) * 0.01 < std::fabs(u - v) * 100 &&
            masses->GetFloat(row, 0, kVariantInterval, "U_POUND_P_AC") < 0)
            repairs.Float(masses, OpFloat(vegetation, "VEG_MASS_PER_HARV_UNIT", "U_POUND") * u, row,
                          "U_POUND_P_AC");
    }
}

// A barrier name belongs only to a row whose operation adds a barrier: elsewhere it is cleared,
// and where it is lacking the default is stored.
void RepairBarriers(CSubObj* management, CAttr* operations, Repairs& repairs) {
    CAttr* barriers = StoredPointers(management, "PERM_BARRIER_PTR");
    if (!barriers) return;
    for (int row = 0, n = operations->GetCount(); row < n; ++row) {
        CAttr* processes = RowProcesses(operations->GetObj(row));
        if (!processes) continue;
        const bool named = PtrTextNamesOne(barriers->GetStr(row));
        if (processes->FindChoice("OP_PROCESS_ADD_PERM_BARRIER") < 0) {
            if (named) repairs.Text(barriers, "", row);
        } else if (!named) {
            // SetToDefault bypasses the Repairs helpers, so the entered flag and the pending
            // announcement are set by hand.
            barriers->SetCustom(true);
            barriers->SetToDefault(row, 0);
            repairs.written.insert(barriers);
        }
    }
}

}  // namespace

CSubObj* RowObject(CSubObj* management, const char* pointer, int row) {
    return ObjectAt(GetParam(pointer, management), row);
}

CAttr* RowProcesses(CSubObj* operation) {
    return operation ? GetParam(kOpProcessPtr, operation) : nullptr;
}

// Counts entries by their text, so an entry is counted even if its object is missing; a null list
// gives 0.
int ProcessCount(CAttr* processes, const char* kind) {
    int count = 0;
    for (int j = 0, n = processes ? processes->GetCount() : 0; j < n; ++j)
        count += processes->GetStr(j) == kind;
    return count;
}

// The first matching entry ends the search, so the result is null when that entry has no object,
// even if a later one matches. Callers must test for null.
CSubObj* FirstProcess(CAttr* processes, const char* kind) {
    for (int j = 0, n = processes ? processes->GetCount() : 0; j < n; ++j)
        if (processes->GetStr(j) == kind) return processes->GetObj(j);
    return nullptr;
}

// An empty text and the #ENTRY_NONE marker in any letter case both count as naming nothing.
bool PtrTextNamesOne(const std::string& text) {
    return !text.empty() && strcasecmp(text.c_str(), "#ENTRY_NONE") != 0;
}

int FnManagementObj(CAttr* trigger, CSubObj* management) {
    CAttr* dates = GetParam("OP_DATE", management);
    // These reads stand before the preliminary check, so a preliminary run makes them too,
    // although their results are not used.
    GetParam("FIRE_OTHER_ROTATION_BUILDER", management);
    GetParam("ROTATION_BUILDER_PTR", management);
    CFn* running = GetCurrentCalcFn();
    if (running && running->IsPreliminary()) return 0;
    int result = 0;
    // Dates are put in order only when the date column itself set off the calculation.
    if (trigger && trigger->GetName() == "OP_DATE") DateListMakeAscending(dates);
    if (trigger && trigger->GetName() == "FIRE_OTHER_ROTATION_BUILDER")
        result = ManagementOpenRotationBuilder(management);
    return result | PerennialStartValues(management);
}

void ManagementCleanupFn(CSubObj* management) {
    CSubObj* file = management ? management->GetFile() : nullptr;
    if (!file) return;
    const int version = file->GetDataScienceVersion();
    CAttr* dates = NeededAttr(management, "OP_DATE");
    CAttr* operations = NeededAttr(management, "OP_PTR");
    if (!dates || !operations) return;
    // Removal comes first because it shifts rows; the repairs below address columns by row number
    // and need that numbering to hold still.
    RemoveMissingOperations(management, dates, operations);
    Repairs repairs;
    RepairResidueAdded(management, operations, repairs);
    CAttr* depths = NeededAttr(management, "MAN_OP_DEPTH");
    CAttr* speeds = NeededAttr(management, "MAN_OP_SPEED");
    // Depth and speed are repaired together or not at all, as one walk over the rows serves both.
    if (depths && speeds) RepairDepthAndSpeed(dates, operations, depths, speeds, repairs);
    if (CAttr* classes = NeededAttr(management, "MAN_OP_VEG_RETARD_CLASS"))
        RepairRetardClasses(operations, classes, repairs);
    RepairYields(management, repairs);
    RepairBarriers(management, operations, repairs);
    // Managements saved with a data version below 20160629 have their vegetation indexes checked:
    // 20160628 goes through the check, 20160629 does not.
    if (version < kFirstIndexedVersion) ManOpVegIndexCheck(management);
}

// Recalculates depth, speed and the two residue removal percentages of each row from its
// operation's processes. The attrs, values and outputs arrays run in parallel, so position 0 is
// depth in all three and a reordering must touch them together.
int FnCleanOpParamsArray(CAttr*, CSubObj* management) {
    CAttr* operations = GetParam("OP_PTR", management);
    const struct {
        const char* name;
        const char* unit;
    } outputs[] = {{"MAN_OP_DEPTH", "U_INCH"},
                   {"MAN_OP_SPEED", "U_MILES_P_HR"},
                   {"MAN_OP_FLAT_RES_REMOVE", "U_PERCENT"},
                   {"MAN_OP_STAND_RES_REMOVE", "U_PERCENT"}};
    CAttr* attrs[4];
    // The four outputs are resolved before the first row is written, so a missing one ends the
    // function with no column changed.
    for (int o = 0; o < 4; ++o)
        if (!(attrs[o] = GetOutputParam(outputs[o].name))) {
            AppMessageBox(kParamNotFoundMessage, outputs[o].name);
            return -1;
        }
    int result = 0;
    for (int row = 0, n = operations ? operations->GetCount() : 0; row < n; ++row) {
        // Starting from no value clears whatever the row held when its operation has no process of
        // the matching kind.
        double values[4] = {kNoValueFloat, kNoValueFloat, kNoValueFloat, kNoValueFloat};
        CSubObj* operation = operations->GetObj(row);
        if (!operation) return 0;
        CAttr* processes = RowProcesses(operation);
        // The list is walked only if it holds at least one of the two kinds, which also keeps a
        // null list from being used below.
        const bool walk =
            ProcessCount(processes, kProcessDisturbSurf) + ProcessCount(processes, kProcessRemoveRes) > 0;
        bool firstDisturb = true;
        for (int j = 0, count = walk ? processes->GetCount() : 0; j < count; ++j) {
            CSubObj* process = processes->GetObj(j);
            if (!process) return -1;
            const std::string kind = processes->GetStr(j);
            if (kind != kProcessDisturbSurf && kind != kProcessRemoveRes) continue;
            if (kind == kProcessDisturbSurf) {
                // A second disturbance takes the depth back to no value but keeps the speed.
                // Processes at 4 and 6 inches therefore leave no depth, matching what the load
                // repair does.
                values[0] = firstDisturb
                                ? GetParamFloat("OP_INCORP_DEPTH", process, 0, 0, kVariantInterval, "U_INCH")
                                : kNoValueFloat;
                if (firstDisturb)
                    values[1] = GetParamFloat("OP_SPEED", operation, 0, 0, kVariantInterval, "U_MILES_P_HR");
                firstDisturb = false;
            } else {
                // With several removal processes, the percentages of the last one in the list
                // stand.
                values[2] =
                    GetParamFloat("OP_RES_REM_FLAT_RES_REM", process, 0, 0, kVariantInterval, "U_PERCENT");
                values[3] =
                    GetParamFloat("OP_RES_REM_STAND_RES_REM", process, 0, 0, kVariantInterval, "U_PERCENT");
            }
        }
        for (int o = 0; o < 4; ++o)
            result |= attrs[o]->SetFloat(values[o], row, 0, kVariantInterval, outputs[o].unit);
    }
    return result;
}
