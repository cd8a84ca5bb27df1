// Per-row defaults that follow a row's operation: the vegetation and external residue of
// growth and residue-adding rows, the slope length, steepness and soil of surface-disturbing
// rows and the barrier of barrier-adding rows; the check of a typed harvest-unit count; and the
// two catalog functions that compute nothing.
#include <strings.h>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/number_text.h"
#include "framework/util/text_helpers.h"
#include "science/management/man_rows.h"
#include "science/management/management.h"
#include "science/management/operation.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/veg_rows.h"

namespace {

// Works out, for each row of a management's operation list, what the processes of that row's
// operation imply for the row's other columns. Three catalog functions walk the rows, fetch the
// process list through RowProcessList, and OR the store results into one changed flag. A row that
// has the matching process keeps a usable entry and gets a default otherwise; a row that lacks it
// is emptied. A row whose operation has no process list is skipped, because nothing can be decided
// about it. The check of typed harvest units reads the same columns but stores nothing.
constexpr const char* kProcessAddPermBarrier = "OP_PROCESS_ADD_PERM_BARRIER";

/// Stores a text at a row: the store's result.
int StoreText(CAttr* attr, const char* text, int row) {
    return attr->SetStr(text, row, 0, kVariantInterval, nullptr);
}

/// Resets a row to the listing's default: 1 when the text changed, else 0.
int ResetRow(CAttr* attr, int row) {
    // The text is compared before and after, so a row that already held the default reports 0 and
    // does not count as a change.
    const std::string before = attr->GetStr(row);
    attr->SetToDefault(row, 0);
    return attr->GetStr(row) != before ? 1 : 0;
}

/// The processes of the operation of a row, null when the row has no operation (told by
/// hasOperation) or the operation has no process list.
CAttr* RowProcessList(CAttr* operations, int row, bool& hasOperation) {
    CSubObj* operation = operations->GetObj(row);
    // A null return alone would be ambiguous: callers clear a row without an operation but leave a
    // row whose operation merely lacks the list.
    hasOperation = operation != nullptr;
    return operation ? GetParam(kOpProcessPtr, operation) : nullptr;
}

/// The name of the residue a residue-adding process names, empty when it names none usable.
std::string ProcessResidueName(CSubObj* process) {
    CSubObj* residue = process ? GetParamPtr("OP_ADD_OTHER_RES_PTR", process) : nullptr;
    const std::string name = residue ? CSubObj::GetFilename(residue) : std::string();
    // A bare folder prefix names no residue, so it counts as empty, just like the explicit none
    // entry; case is ignored.
    if (name.empty() || strcasecmp(name.c_str(), "#ENTRY_NONE") == 0 ||
        strcasecmp(name.c_str(), "residues\\") == 0)
        return std::string();
    // A residue whose file is absent or being destroyed counts as unnamed, so the row falls back
    // to the listing's default rather than pointing at a vanishing object.
    CSubObj* file = residue->GetFile();
    return file && !file->IsDestroying() ? name : std::string();
}

// Empties the vegetation when no process begins growth. Otherwise only a text that means none is
// reset, so a vegetation already chosen for the row survives every recalculation.
int VegDefault(CAttr* vegetations, CAttr* processes, int row) {
    if (processes->FindChoice(kProcessBeginGrowth) < 0) return StoreText(vegetations, "", row);
    return VegTextIsNone(vegetations->GetStr(row)) ? ResetRow(vegetations, row) : 0;
}

int ExtResDefault(CAttr* residues, CAttr* processes, int row) {
    if (processes->FindChoice(kProcessAddOtherRes) < 0) return StoreText(residues, "", row);
    const std::string text = residues->GetStr(row);
    // Only an empty text, the bare folder and the stock default may be replaced; any other residue
    // is kept as the row's own choice.
    if (!text.empty() && strcasecmp(text.c_str(), "residues\\") != 0 &&
        strcasecmp(text.c_str(), "residues\\default") != 0)
        return 0;
    // The residue named by the operation's first residue-adding process takes precedence; the
    // listing's default is used only when that process names none usable.
    const std::string name = ProcessResidueName(FirstProcess(processes, kProcessAddOtherRes));
    return name.empty() ? ResetRow(residues, row) : StoreText(residues, name.c_str(), row);
}

/// True when a pointer names an object whose name is not empty.
bool NamesObject(CAttr* pointers, int row) {
    CSubObj* object = pointers->GetObj(row);
    return object && !CSubObj::GetFilename(object).empty();
}

}  // namespace

int FnManOpAndExtRes(CAttr*, CSubObj* management) {
    CAttr* operations = GetParam("OP_PTR", management);
    CAttr* vegetations = GetOutputParam("VEG_PTR");
    CAttr* residues = GetOutputParam("EXT_RES_PTR");
    if (!operations || !vegetations || !residues) return 0;
    int result = 0;
    for (int row = 0, n = operations->GetCount(); row < n; ++row) {
        bool hasOperation = false;
        CAttr* processes = RowProcessList(operations, row, hasOperation);
        // Without an operation only the residue is emptied here; the row's vegetation text is not
        // touched.
        if (!hasOperation) {
            result |= StoreText(residues, "", row);
            continue;
        }
        if (!processes) continue;
        result |= VegDefault(vegetations, processes, row);
        result |= ExtResDefault(residues, processes, row);
    }
    return result;
}

int FnManOpSlopeLengthAndSteep(CAttr*, CSubObj* management) {
    CAttr* operations = GetParam("OP_PTR", management);
    CAttr* lengths = GetOutputParam("MAN_OP_SLOPE_HORIZ");
    CAttr* steepnesses = GetOutputParam("MAN_OP_SLOPE_STEEP");
    CAttr* soils = GetOutputParam("MAN_OP_SOIL_PTR");
    if (!operations || !lengths || !steepnesses || !soils) return 0;
    int result = 0;
    for (int row = 0, n = operations->GetCount(); row < n; ++row) {
        bool hasOperation = false;
        CAttr* processes = RowProcessList(operations, row, hasOperation);
        // Only a row with an operation but no list is skipped. A row without an operation goes on
        // with null processes and is stored as no value, no value and an empty soil.
        if (hasOperation && !processes) continue;
        double length = kNoValueFloat, steepness = kNoValueFloat;
        const char* soil = "";
        if (processes && processes->FindChoice(kProcessDisturbSurf) >= 0) {
            const double entered = lengths->GetFloat(row, 0, kVariantInterval, "U_FOOT");
            const double enteredSteep = steepnesses->GetFloat(row, 0, kVariantInterval, "U_PERCENT_SLOPE");
            // The three values are kept only as a set: a row with length 50 and steepness 9 but no
            // named soil is stored as 0, 0 and "#ENTRY_NONE".
            if (entered >= 0 && enteredSteep >= 0 && NamesObject(soils, row)) continue;
            length = steepness = 0;
            soil = "#ENTRY_NONE";
        }
        result |= lengths->SetFloat(length, row, 0, kVariantInterval, "U_FOOT");
        result |= steepnesses->SetFloat(steepness, row, 0, kVariantInterval, "U_PERCENT_SLOPE");
        result |= StoreText(soils, soil, row);
    }
    return result;
}

int FnManOpPermBarrier(CAttr*, CSubObj* management) {
    GetParam("OP_DATE", management);
    CAttr* operations = GetParam("OP_PTR", management);
    CAttr* barriers = GetOutputParam("PERM_BARRIER_PTR");
    if (!operations || !barriers) return 0;
    int result = 0;
    for (int row = 0, n = operations->GetCount(); row < n; ++row) {
        bool hasOperation = false;
        CAttr* processes = RowProcessList(operations, row, hasOperation);
        if (hasOperation && !processes) continue;
        // Null processes can only mean a row without an operation at this point, so such a row
        // loses its barrier along with rows whose operation adds none.
        if (!processes || processes->FindChoice(kProcessAddPermBarrier) < 0) {
            result |= StoreText(barriers, "", row);
            continue;
        }
        const std::string text = barriers->GetStr(row);
        if (text.empty() || strcasecmp(text.c_str(), "permeable-barriers\\") == 0)
            result |= ResetRow(barriers, row);
    }
    return result;
}

int ValidateManOpVegNumHarvUnits(CAttr* attr, const char* text, int row, int) {
    CSubObj* management = attr ? attr->GetOwnerObj() : nullptr;
    if (!management) return 0;
    CAttr* operations = GetParamEx("OP_PTR", management, 3);
    CSubObj* operation =
        operations && row >= 0 && row < operations->GetCount() ? operations->GetObj(row) : nullptr;
    CAttr* processes = operation ? GetParamEx(kOpProcessPtr, operation, 3) : nullptr;
    // The count matters only where growth begins, so other rows accept any text. A row index
    // outside the operation list ends here too, since it yields no operation.
    if (!processes || processes->FindChoice(kProcessBeginGrowth) < 0) return 1;
    CAttr* vegetations = GetParamEx("VEG_PTR", management, 3);
    if (!vegetations) {
        AppMessageBox(kParamNotFoundMessage, "VEG_PTR");
        return 0;
    }
    CSubObj* vegetation = row < vegetations->GetCount() ? vegetations->GetObj(row) : nullptr;
    // A growth row without a vegetation has nothing to check the count against, so the text is
    // refused, without a message.
    if (!vegetation) return 0;
    return VegRefusesYieldBelowBase(vegetation, CAttr::TextToFloat(attr, text, row, "U_NUM_P_ACRE")) ? 0 : 1;
}

bool VegRefusesYieldBelowBase(CSubObj* vegetation, double typed) {
    if (GetParamStr("VEG_CHOICE_WHERE_GET_VALUES", vegetation, 0) !=
        "VEG_CHOICE_WHERE_GET_VALUES_ENTER_DIRECT")
        return false;
    CAttr* reference = GetParamEx("VEG_NUM_HARV_UNITS", vegetation, 3);
    const double base =
        reference ? reference->GetFloat(0, 0, kVariantInterval, "U_NUM_P_ACRE") : kNoValueFloat;
    int fullRow = 0;
    const double top = AttrMaxIndex(GetParamEx("CANOPY_COVER", vegetation, 3), fullRow, "U_PERCENT");
    // The comparison is strict: at a top cover of 100 a base of 120 refuses a typed 110 but lets
    // 120 pass. Below full canopy any typed yield is accepted.
    if (top > 99.99 && base > typed) {
        const std::string shown = base == kNoValueFloat ? std::string("NaN") : FloatNumberText(base, "%6.2f");
        AppMessageBox("MB_BAD_BASE_VEG_FILE", CSubObj::GetFilename(vegetation).c_str(), shown.c_str());
        return true;
    }
    return false;
}

int FnDayToStartAndEndSim(CAttr*, CSubObj*) {
    return 0;
}

int FnManSubObjPtr(CAttr*, CSubObj*) {
    return 0;
}
