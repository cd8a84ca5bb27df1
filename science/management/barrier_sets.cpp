// The barrier management set of a slope: the position choices and distances, the dates taken
// from the base management, the system's layout by spacing or number, the clear button, the
// marks that highlight a set waiting to be applied, the base table, the validations of the
// setting and removing operations, and the copying and clearing of management rows.
#include "science/management/barrier_sets.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/file_sys.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/core/sub_obj.h"
#include "framework/core/visual_pref.h"
#include "framework/util/message.h"
#include "framework/util/notify.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/outputs.h"
#include "science/common/slope_params.h"
#include "science/common/values.h"
#include "science/management/management.h"
#include "science/management/operation.h"
#include "science/management/view_object_pref.h"

namespace {

// Keeps a slope's barrier set consistent as its inputs change. Calculated functions fill the
// distances, dates and base table, while interlocks answer edits and end in Changed, which
// highlights the inputs and flags the set as waiting to be applied. Applying the system turns a
// spacing or a number into build rows and flags the set for its own apply step. Two marks steer
// recalculation: the custom mark protects entered dates, and the user-set position choice protects
// entered distances.
constexpr const char* kFoot = "U_FOOT";
constexpr const char* kNone = "#ENTRY_NONE";
constexpr const char* kUserSet = "BARRIER_MAN_SET_WHERE_CHOICE_USER_SET";
constexpr const char* kBySpacing = "BARRIER_SYSTEM_MAN_SET_CHOICE_SPACING";
constexpr const char* kByNumber = "BARRIER_SYSTEM_MAN_SET_CHOICE_NUMBER";
constexpr const char* kCombApply = "WORK_WI_COMB_INPUTS_APPLY";
// Stored in a cell that is to hold no number. It is far below zero, so a test for a negative value
// recognises it as missing.
constexpr double kNoNumber = -1.0e8;
// One bit of a visual's Flags; the other bits belong to other settings and have to survive a
// change of the highlight.
constexpr unsigned kHighlight = 8;
constexpr int kFindAllFolders = 7;
// The row limit passed to the layout by spacing, also shown in the refusal message.
constexpr int kRowsMax = 100;

// This list and kSetNames must hold exactly ten names each, because TenNames binds only to arrays
// of that size; adding a name means changing that type and the other list too.
const char* const kSystemNames[] = {
    "BARRIER_SYSTEM_MAN_SET_CHOICE",   "BARRIER_SYSTEM_MAN_NUM_BARRIERS", "BARRIER_SYSTEM_MAN_SPACING",
    "BARRIER_SYSTEM_MAN_BARRIER_AT_BOTTOM", "BARRIER_SYSTEM_MAN_BARRIER_PTR", "BARRIER_SYSTEM_MAN_SET_ON_DATE",
    "BARRIER_SYSTEM_MAN_ON_OP_PTR",    "BARRIER_SYSTEM_MAN_SET_OFF_DATE", "BARRIER_SYSTEM_MAN_OFF_OP_PTR",
    "BARRIER_SYSTEM_MAN_SET_APPLY"};
const char* const kSetNames[] = {
    "BARRIER_MAN_SET_BARRIER_PTR", "NUM_BARRIER_SET_BUILD_MANS", "BARRIER_MAN_SET_WIDTH",
    "BARRIER_MAN_SET_WHERE_CHOICE", "BARRIER_MAN_SET_DIST_FROM_TOP", "BARRIER_MAN_SET_ON_DATE",
    "BARRIER_MAN_SET_ON_OP_PTR",   "BARRIER_MAN_SET_OFF_DATE",   "BARRIER_MAN_SET_OFF_OP_PTR",
    "BARRIER_MAN_SET_APPLY"};
using TenNames = const char* const (&)[10];
using Names = std::initializer_list<const char*>;

CSubObj* OwnerOf(CSubObj* object) { return object ? dynamic_cast<CSubObj*>(object->GetOwner()) : nullptr; }
CSubObj* SlopeOf(CSubObj* set) {
    CSubObj* owner = OwnerOf(set);
    return CSubObj::IsType(owner, "SLOPE") ? owner : nullptr;
}

bool IsNoBarrier(const std::string& text) { return text.empty() || StrEqualNoCase(text, kNone); }

// A null operation or a missing process list gives false, so callers may pass the object of an
// empty row. The process name is compared with its case.
bool HasProcess(CSubObj* operation, const char* process) {
    CAttr* processes = operation ? GetParamEx(kOpProcessPtr, operation, 3) : nullptr;
    for (int j = 0, n = processes ? processes->GetCount() : 0; j < n; ++j)
        if (processes->GetStr(j) == process) return true;
    return false;
}

// The name is kept on the core, not on the set, so it can be an edit made elsewhere; callers
// compare it with the names they care about. It is empty without a core.
std::string LastEditName(CSubObj* object) {
    COrvixCore* core = object ? object->GetCore() : nullptr;
    return core ? core->lastUserEditName : std::string();
}

// This and the two writers below ignore a null attribute, which lets callers pass the result of a
// lookup straight in. The store's result is dropped, so use them only where no change result is
// reported.
void PutText(CAttr* attr, const std::string& text, int index) {
    if (attr) attr->SetStr(text.c_str(), index, 0, kVariantInterval, nullptr);
}
void PutFeet(CAttr* attr, double feet, int index) {
    if (attr) attr->SetFloat(feet, index, 0, kVariantInterval, kFoot);
}
void PutTrue(CAttr* attr, bool on) {
    if (attr) CAttr::SetIntAt(attr, on ? 1 : 0, 0, 0);
}

/// Sizes a root to the count and labels it from 1.
void SizeRows(CAttr* root, int count) {
    if (!root) return;
    root->SetDimSize(count);
    FnIndexFromOne(root);
}

/// Sets or clears the highlight of the ten names' visuals, the template's modified mark kept.
template <typename NameList>
void Highlight(CSubObj* set, const NameList& names, bool on) {
    COrvixCore* core = set ? set->GetCore() : nullptr;
    CPreferences* current = core ? core->CurrentTemplate() : nullptr;
    const bool modified = current && current->modified;
    if (CObjectPref* pref = ViewObjectPrefOf(set)) {
        for (const char* name : names) {
            CVisualPref* visual = pref->FindVisualPref(name, kFindAllFolders);
            // A visual already in the wanted state is skipped, so the preference is marked only
            // when something really changes.
            if (!visual || ((visual->Flags & kHighlight) != 0) == on) continue;
            // Only the highlight bit moves: flags of 5 become 13 when it is set and return to 5
            // when it is cleared.
            visual->Flags = on ? visual->Flags | kHighlight : visual->Flags & ~kHighlight;
            pref->Mark();
        }
    }
    if (current) current->modified = modified;
}

/// The changed mark of the system or the set: highlighted, waiting to be applied, the file
/// modified and the views redrawn.
void Changed(CSubObj* set, TenNames names, const char* applyName) {
    if (!set) return;
    Highlight(set, names, true);
    // Two flags are raised: the apply flag the caller names, for the system or for the set, and
    // the ready flag that both share.
    PutTrue(NeededAttr(set, applyName), true);
    PutTrue(NeededAttr(set, "BARRIER_MAN_SET_READY_TO_APPLY"), true);
    // The pending mark is cleared only when the last edit was to one of the names in this group;
    // an edit elsewhere leaves it alone.
    const std::string edited = LastEditName(set);
    for (const char* name : names)
        if (edited == name) set->Clear(OBJ_APPLY_PENDING);
    set->Changed(0x400);
    set->CoreNotify(NOTIFY_ENTITY_INVALIDATE, set);
    // The slope's attribute holding the set has views of its own, which are told separately. A set
    // without an owner skips this step.
    if (CSubObj* owner = OwnerOf(set))
        if (CAttr* holder = owner->GetAttr("SLOPE_BARRIER_MAN_SET_BUILD_PTR", GA_FIND_ONLY | GA_QUIET))
            holder->NotifyViews();
}

/// Validates a setting or removing operation by the process it must carry.
int ValidateBarrierOp(const char* text, const char* process, const char* refusal, CAttr* attr) {
    // Choosing no operation is accepted, as there is no process to check. An empty text is not
    // covered here and goes on to the file lookup.
    if (!text || StrEqualNoCase(text, kNone)) return 1;
    CSubObj* operation = attr ? attr->CoreOpenFile(text, FO_REUSE | FO_QUIET) : nullptr;
    // An operation that cannot be opened is refused without the process message, which is kept for
    // one that opens but lacks the process.
    if (!operation) return 0;
    if (HasProcess(operation, process)) return 1;
    AppMessageBox(refusal, CSubObj::GetFilename(operation).c_str(), "", 0, 0);
    return 0;
}

}  // namespace

// The user-set choice gives -1, a signal and not a fraction: callers test the sign and leave the
// distance alone. An empty or unknown choice counts as the bottom, 1.0. The 0.25 choice on a 200
// ft slope puts the barrier at 50 ft.
double BarrierWhereFraction(const std::string& choice) {
    static const struct {
        const char* choice;
        double fraction;
    } kFractions[] = {
        {"BARRIER_MAN_SET_WHERE_CHOICE_01_FROM_TOP", 0.1},   {"BARRIER_MAN_SET_WHERE_CHOICE_02_FROM_TOP", 0.2},
        {"BARRIER_MAN_SET_WHERE_CHOICE_025_FROM_TOP", 0.25}, {"BARRIER_MAN_SET_WHERE_CHOICE_03_FROM_TOP", 0.3},
        {"BARRIER_MAN_SET_WHERE_CHOICE_033_FROM_TOP", 1.0 / 3}, {"BARRIER_MAN_SET_WHERE_CHOICE_04_FROM_TOP", 0.4},
        {"BARRIER_MAN_SET_WHERE_CHOICE_05_FROM_TOP", 0.5},   {"BARRIER_MAN_SET_WHERE_CHOICE_06_FROM_TOP", 0.6},
        {"BARRIER_MAN_SET_WHERE_CHOICE_066_FROM_TOP", 2.0 / 3}, {"BARRIER_MAN_SET_WHERE_CHOICE_07_FROM_TOP", 0.7},
        {"BARRIER_MAN_SET_WHERE_CHOICE_075_FROM_TOP", 0.75}, {"BARRIER_MAN_SET_WHERE_CHOICE_08_FROM_TOP", 0.8},
        {"BARRIER_MAN_SET_WHERE_CHOICE_09_FROM_TOP", 0.9},   {"BARRIER_MAN_SET_WHERE_CHOICE_BOTTOM", 1.0},
        {kUserSet, -1.0},
    };
    for (const auto& entry : kFractions)
        if (choice == entry.choice) return entry.fraction;
    return 1.0;
}

// Works up from the bottom of the slope. For 100 ft and a spacing of 25 ft, min(4, floor(99 / 25)
// = 3) gives 3 spacings and so 4 rows: at 25, 50, 75 and 100 ft with a barrier at the bottom, or
// at 12.5, 37.5, 62.5 and 87.5 ft without one.
BarrierLayout BarrierLayoutBySpacing(double length, double spacing, bool bottom, int maxRows) {
    BarrierLayout layout;
    // The negated test rejects NaN as well as a spacing too small to divide by. The layout returns
    // with change false and no refusal, so the caller stops without a message.
    if (!(spacing >= kZeroBelow)) return layout;
    // The lowest whole number of spacings that leaves at least a foot above the first barrier;
    // none at all (one row at the length) when not even the slope itself is a foot long.
    const double most = std::min(std::trunc(length / spacing), std::floor((length - 1) / spacing));
    // Rows are one more than spacings. The comparison is made on the double before the cast below,
    // since a tiny spacing could give a count that does not fit an int.
    if (most + 1 > maxRows) {
        layout.refusal = "MB_BARRIER_SYSTEM_TOO_MANY";
        return layout;
    }
    layout.change = true;
    // A length of 0.5 ft with a spacing of 25 ft gives floor(-0.02) = -1. Change is already true,
    // so the caller goes on and supplies the single row itself.
    if (most < 0) return layout;
    const int spaces = static_cast<int>(most);
    double first = length - spaces * spacing;
    // Without a barrier at the bottom the space left over is shared equally above the first row
    // and below the last.
    if (!bottom) first /= 2;
    for (int k = 0; k <= spaces; ++k) layout.feet.push_back(first + k * spacing);
    return layout;
}

// Each barrier takes one foot and the rest is split into equal gaps. For 103 ft and 3 barriers off
// the bottom the gap is 100 / 4 = 25, giving 26, 52 and 78 ft with 25 ft left below; at the bottom
// the gap is 100 / 3 and the last one falls at 103 ft.
BarrierLayout BarrierLayoutByNumber(double length, int number, bool bottom) {
    BarrierLayout layout;
    if (number <= 0) return layout;
    // At one foot each, the barriers need at least as many feet as their number; a shorter slope
    // would make the gap negative.
    if (length < number) {
        layout.refusal = "MB_BARRIER_SYSTEM_SLOPE_TOO_SHORT";
        return layout;
    }
    layout.change = true;
    // The divisor is the number of gaps: one above each barrier, and one more below the last when
    // it does not stand at the bottom.
    const double gap = (length - number) / (bottom ? number : number + 1);
    for (int k = 0; k < number; ++k) layout.feet.push_back((k + 1) * (gap + 1));
    return layout;
}

void BarrierSystemSetChanged(CSubObj* set) { Changed(set, kSystemNames, "BARRIER_SYSTEM_MAN_SET_APPLY"); }
void BarrierManSetChanged(CSubObj* set) { Changed(set, kSetNames, "BARRIER_MAN_SET_APPLY"); }
void BarrierSystemSetUnhighlight(CSubObj* set) { Highlight(set, kSystemNames, false); }
void BarrierManSetUnhighlight(CSubObj* set) { Highlight(set, kSetNames, false); }

// The dates are passed in as attributes of their own and copied first, which also sets the number
// of rows; the remaining row parameters follow by name. Nothing is done unless all four arguments
// are given.
void ManCopyRows(CSubObj* source, CAttr* sourceDates, CSubObj* target, CAttr* targetDates) {
    if (!source || !sourceDates || !target || !targetDates) return;
    CEngineUpdateLock lock(target->CoreEngine());
    const int rows = sourceDates->GetCount();
    targetDates->SetDimSize(rows);
    bool datesChanged = false;
    // The compound OR stores every row; a short-circuit form would stop storing after the first
    // change.
    for (int i = 0; i < rows; ++i) datesChanged |= CAttr::SetIntAt(targetDates, sourceDates->GetIntAt(i, 0), i, 0) > 0;
    // Equal dates are neither marked as an entry nor announced.
    if (datesChanged) {
        targetDates->SetCustom(true);
        AnnounceChange(targetDates);
    }
    std::vector<std::string> names;
    ManRowParamNames(names);
    // The dates have just been stored from sourceDates, so OP_DATE is taken out of the list to
    // keep the copy by name from writing them a second time.
    names.erase(std::remove(names.begin(), names.end(), "OP_DATE"), names.end());
    AttrsCopyByNames(source, target, names, true);
}

// Blanks one row in place without removing it, so the rows after it keep their positions. What
// counts as blank follows the kind in each attribute's listing.
void ManRowClear(CSubObj* management, int row) {
    static const char* const kCleared[] = {
        "OP_DATE", "OP_PTR", "OPERATION_BUILDER_PTR", "VEG_PTR", "MAN_OP_VEG_NUM_HARV_UNITS", "MAN_OP_DEPTH",
        "MAN_OP_SPEED", "EXT_RES_PTR", "PERM_BARRIER_PTR", "RES_ADDED", "MAN_OP_FLAT_RES_REMOVE",
        "MAN_OP_STAND_RES_REMOVE", "MAN_OP_VEG_NEW_BIOMASS_REM_SEASON", "MAN_OP_VEG_NEW_BIOMASS_REM_RATE",
        "MAN_OP_VEG_NEW_BIOMASS_REMOVAL_HT_IMPACT", "MAN_OP_VEG_NEW_BIOMASS_MIN_HT_FULL_REMOVAL",
        "MAN_OP_VEG_NEW_BIOMASS_REM_STARTHT", "MAN_OP_VEG_NEW_BIOMASS_REM_ENDHT",
        "MAN_OP_VEG_NEW_BIOMASS_REM_DURON", "MAN_OP_VEG_NEW_BIOMASS_REM_DUROFF",
        "MAN_OP_VEG_NEW_BIOMASS_REM_FORAGE_STARTMASS", "MAN_OP_VEG_NEW_BIOMASS_REM_FORAGE_USEPORTION",
        "MAN_OP_VEG_NEW_BIOMASS_POST_FORAGE_CLIP_HT", "MAN_OP_VEG_NEW_BIOMASS_REM_LIVE_PORTION_REQUIRED",
        "MAN_OP_VEG_NEW_BIOMASS_PORTION_AVAIL_UNAFFECTED", "MAN_OP_VEG_NEW_BIOMASS_PORTION_AFFECTED_TO_STAND_RES",
        "MAN_OP_VEG_NEW_BIOMASS_PORTION_AFFECTED_TO_SURF_RES",
        "MAN_OP_VEG_NEW_BIOMASS_REM_PORTION_AFFECTED_TO_EXTERNAL",
        "MAN_OP_VEG_NEW_BIOMASS_PORTION_FORAGE_TO_SURF_RES", "MAN_OP_VEG_NEW_BIOMASS_PORTION_STAND_TO_SURF_RES",
        "MAN_OP_VEG_PERENN_START_LIVE_ABOVEGROUND_MASS", "MAN_OP_VEG_PERENN_START_STORAGE_BIOMASS",
        "MAN_OP_VEG_PERENN_START_ROOTMASS", "MAN_OP_VEG_PERENN_START_OLD_ROOTMASS",
        "MAN_OP_VEG_NEW_BIOMASS_FINAL_ROUGH", "MAN_OP_VEG_NEW_BIOMASS_SURF_COVER_LEFT",
        "STANDING_RES_ADDED_BY_DESC", "MAN_OP_VEG_RETARD_CLASS", "MAN_OP_VEG_CROP_YEAR_END_START",
        "MAN_OP_FUEL_USE_PTR", "MAN_OP_SLOPE_HORIZ", "MAN_OP_SLOPE_STEEP"};
    if (!management) return;
    for (const char* name : kCleared) {
        CAttr* attr = GetParamEx(name, management, 3);
        const CListing* listing = attr ? attr->GetListing() : nullptr;
        // The row is checked against each attribute's own count, so one that is too short is
        // skipped while the rest are still cleared.
        if (!listing || row < 0 || row >= attr->GetCount()) continue;
        // Dates and numbers take kNoNumber, lists and object references an empty text; attributes
        // of any other kind keep their value.
        if (listing->kind == KIND_DTE || listing->kind == KIND_FLT)
            attr->SetFloat(kNoNumber, row, 0, kVariantInterval, nullptr);
        else if (listing->kind == KIND_LST || listing->kind == KIND_OBR)
            attr->StoreStr("", row);
    }
}

int FnBarrierManSetDistFromTop(CAttr*, CSubObj* set) {
    CAttr* distances = FnOutput("BARRIER_MAN_SET_DIST_FROM_TOP");
    CSubObj* slope = SlopeOf(set);
    if (!slope || !distances) return 0;
    const double length = ValueAt(GetParam("SLOPE_HORIZ", slope), 0, kFoot, 0);
    CAttr* choices = GetParam("BARRIER_MAN_SET_WHERE_CHOICE", set);
    int result = 0;
    for (int i = 0, n = distances->GetCount(); i < n; ++i) {
        const double fraction = BarrierWhereFraction(TextAt(choices, i));
        // A user-set row has a negative fraction and keeps the distance it holds. Negative store
        // results are raised to 0 so that they cannot spoil the OR.
        if (fraction >= 0) result |= std::max(0, distances->SetFloat(fraction * length, i, 0, kVariantInterval, kFoot));
    }
    return result;
}

int FnBarrierManSetDates(CAttr* trigger, CSubObj* set) {
    CAttr* onDates = FnOutput("BARRIER_MAN_SET_ON_DATE");
    CAttr* offDates = FnOutput("BARRIER_MAN_SET_OFF_DATE");
    CSubObj* slope = SlopeOf(set);
    if (!slope) return -1;
    // Dates the user (or the system's layout) entered stay as they are.
    const bool entered = (trigger && trigger->IsCustom()) || (onDates && onDates->IsCustom()) ||
                         (offDates && offDates->IsCustom());
    // The combined apply as the last edit counts like an entered date. Returning 0 reports no
    // change, while -1 is used when the base management or an output is not there.
    if (LastEditName(set) == kCombApply || entered) return 0;
    CSubObj* base = ObjectAt(GetParam("MAN_BASE_PTR", slope), 0);
    CAttr* dates = base ? GetParam("OP_DATE", base) : nullptr;
    CAttr* operations = base ? GetParam("OP_PTR", base) : nullptr;
    if (!dates || !operations || !onDates || !offDates) return -1;
    const int rows = dates->GetCount();
    // Row 0 stands in when no operation disturbs the surface. With five rows of which row 2 is the
    // first to do so, every setting date is taken from row 2 and every removing date from row 4,
    // the last.
    int first = 0;
    for (int j = 0; j < rows; ++j)
        if (HasProcess(operations->GetObj(j), kProcessDisturbSurf)) {
            first = j;
            break;
        }
    // A base management without rows gives 0 for both dates.
    const int on = rows > 0 ? dates->GetIntAt(first, 0) : 0;
    const int off = rows > 0 ? dates->GetIntAt(rows - 1, 0) : 0;
    int result = 0;
    for (int i = 0; i < onDates->GetCount(); ++i) result |= std::max(0, CAttr::SetIntAt(onDates, on, i, 0));
    for (int i = 0; i < offDates->GetCount(); ++i) result |= std::max(0, CAttr::SetIntAt(offDates, off, i, 0));
    return result;
}

// Has two separate jobs. A change in the base management reruns the apply interlock if any barrier
// is chosen and ends there; otherwise the number and spacing inputs are brought in line with the
// layout choice.
int FnBarrierManSetBuildObj(CAttr* trigger, CSubObj* set) {
    CSubObj* slope = SlopeOf(set);
    if (!slope) return -1;
    if (LastEditName(set) == kCombApply) return 0;
    static const char* const kBaseParams[] = {"OP_DATE", "OP_PTR", "VEG_PTR", "EXT_RES_PTR", "RES_ADDED",
                                              "RES_ADDED_COVER"};
    CSubObj* base = ObjectAt(GetParam("MAN_BASE_PTR", slope), 0);
    // The values are not used here. The same array is searched below for the trigger's name, so a
    // name added to it takes part in both steps.
    for (const char* name : kBaseParams)
        if (base) GetParam(name, base);
    const std::string triggerName = trigger ? trigger->GetName() : std::string();
    const bool baseChanged = triggerName == "MAN_BASE_PTR" ||
                             std::find_if(std::begin(kBaseParams), std::end(kBaseParams), [&](const char* name) {
                                 return triggerName == name;
                             }) != std::end(kBaseParams);
    if (baseChanged) {
        CAttr* barriers = GetParam("BARRIER_MAN_SET_BARRIER_PTR", set);
        bool any = false;
        for (int i = 0, n = barriers ? barriers->GetCount() : 0; i < n; ++i)
            any |= !StrEqualNoCase(barriers->GetStr(i), kNone);
        if (any) {
            if (CAttr* apply = NeededAttr(set, "BARRIER_MAN_SET_APPLY")) apply->RunInterlockFn();
            // The return leaves number and spacing untouched on this path. When no barrier is
            // chosen the function carries on with them.
            return 1;
        }
    }
    CAttr* number = NeededAttr(set, "BARRIER_SYSTEM_MAN_NUM_BARRIERS");
    CAttr* spacing = NeededAttr(set, "BARRIER_SYSTEM_MAN_SPACING");
    if (!number || !spacing) return -1;
    const std::string choice = ChoiceOrDefault(GetParam("BARRIER_SYSTEM_MAN_SET_CHOICE", set));
    int result = 0;
    // Opens the input the choice uses and locks the other. Switching from number to spacing fills
    // a spacing that holds kNoNumber with its catalog default, keeps one that is zero or more, and
    // sets the number to kNoNumber, so a later switch back starts from the default.
    auto use = [&](CAttr* used, CAttr* unused, const char* usedName, const char* unit) {
        used->SetEditable(true);
        if (ValueAt(used, 0, unit, kNoNumber) < 0)
            result |= std::max(0, used->SetFloat(CatalogDefaultOf(usedName, unit), 0, 0, kVariantInterval, unit));
        unused->SetEditable(false);
        result |= std::max(0, unused->SetFloat(kNoNumber, 0, 0, kVariantInterval, nullptr));
    };
    if (choice == kByNumber) use(number, spacing, "BARRIER_SYSTEM_MAN_NUM_BARRIERS", nullptr);
    else if (choice == kBySpacing) use(spacing, number, "BARRIER_SYSTEM_MAN_SPACING", kFoot);
    return result;
}

// Lays the managements of the slope side by side, one column each, with as many rows as the
// longest one needs. All outputs must be present before anything is sized or written.
int FnManBarrierSetBaseTable(CAttr*, CSubObj* set) {
    CSubObj* slope = SlopeOf(set);
    CAttr* mans = FnOutput("BARRIER_MAN_SET_NUM_MANS");
    CAttr* tableRows = FnOutput("BARRIER_MAN_SET_TABLE_ROWS");
    CAttr* opDates = FnOutput("BARRIER_MAN_SET_OP_DATE");
    CAttr* opNames = FnOutput("BARRIER_MAN_SET_OP_NAME");
    CAttr* vegNames = FnOutput("BARRIER_MAN_SET_VEG_NAME");
    CAttr* manNames = FnOutput("BARRIER_MAN_SET_MAN_NAME");
    CAttr* manEnds = FnOutput("BARRIER_MAN_SET_MAN_HORIZ");
    if (!slope) return -1;
    if (!mans || !tableRows || !opDates || !opNames || !vegNames || !manNames || !manEnds) return -1;
    CAttr* ends = GetParam("MAN_HORIZ", slope);
    CAttr* layers = GetParam("MAN_PTR", slope);
    const int count = ends ? ends->GetCount() : 0;
    SizeRows(mans, count);
    int rows = 0;
    std::vector<CSubObj*> managements(count, nullptr);
    for (int h = 0; h < count; ++h) {
        managements[h] = ObjectAt(layers, h);
        if (CAttr* dates = managements[h] ? GetParam("OP_DATE", managements[h]) : nullptr)
            rows = std::max(rows, dates->GetCount());
    }
    // With no dated rows in any management the table keeps its present size, and the cells are
    // only blanked below.
    if (rows > 0) {
        CEngineUpdateLock lock(set->CoreEngine());
        SizeRows(tableRows, rows);
    }
    // Every cell is blanked before the fill, so the rows below a shorter management do not keep
    // entries from an earlier layout.
    for (int i = 0; i < opDates->GetCount(); ++i) opDates->SetFloat(kNoNumber, i, 0, kVariantInterval, nullptr);
    for (CAttr* texts : {opNames, vegNames})
        for (int i = 0; i < texts->GetCount(); ++i) texts->StoreStr("", i);
    // Read back after the resize, because this is the column length that all the flat indexes
    // below depend on.
    const int tableSize = tableRows->GetCount();
    for (int h = 0; h < count; ++h) {
        PutText(manNames, TextAt(layers, h), h);
        // Read in the cumulative variant to get where the layer ends; the interval variant would
        // store each layer's own length instead.
        manEnds->SetFloat(ends->GetFloat(h, 0, kVariantCumulative, kFoot), h, 0, kVariantInterval, kFoot);
        CSubObj* management = managements[h];
        CAttr* dates = management ? GetParam("OP_DATE", management) : nullptr;
        CAttr* operations = management ? GetParam("OP_PTR", management) : nullptr;
        CAttr* vegetations = management ? GetParam("VEG_PTR", management) : nullptr;
        // The limit to the table's rows keeps a longer management from spilling into the next
        // column.
        for (int j = 0, n = dates ? std::min(dates->GetCount(), tableSize) : 0; j < n; ++j) {
            // With 6 table rows, row 3 of management 2 is cell 3 + 2 * 6 = 15.
            const int flat = j + h * tableSize;
            CAttr::SetIntAt(opDates, dates->GetIntAt(j, 0), flat, 0);
            PutText(opNames, TextAt(operations, j), flat);
            PutText(vegNames, TextAt(vegetations, j), flat);
        }
    }
    return 1;
}

// Position choice and distance are two views of one value, and an edit to either rewrites the
// other for the edited row only. A typed distance turns the choice to user-set, so that
// FnBarrierManSetDistFromTop will not calculate over it.
void InterlockBarrierManSetLocation(CAttr* attr, CSubObj* set) {
    if (!attr || !set) return;
    const int row = attr->GetCurIndex(0);
    if (attr->GetName() == "BARRIER_MAN_SET_WHERE_CHOICE") {
        CSubObj* slope = SlopeOf(set);
        if (!slope) return;
        const double fraction = BarrierWhereFraction(attr->GetStr(row));
        // Picking the user-set choice returns here, before the set is marked as changed, since the
        // distance stays the same.
        if (fraction < 0) return;
        const double length = ValueAt(UnrecordedParam(slope, "SLOPE_HORIZ"), 0, kFoot, 0);
        PutFeet(NeededAttr(set, "BARRIER_MAN_SET_DIST_FROM_TOP"), fraction * length, row);
    } else if (attr->GetName() == "BARRIER_MAN_SET_DIST_FROM_TOP") {
        PutText(NeededAttr(set, "BARRIER_MAN_SET_WHERE_CHOICE"), kUserSet, row);
    }
    BarrierManSetChanged(set);
}

void InterlockBarrierManSetGeneric(CAttr* attr, CSubObj* set) {
    // The custom mark is what makes FnBarrierManSetDates leave an edited date alone from now on.
    if (attr) attr->SetCustom(true);
    BarrierManSetChanged(set);
}

void InterlockBarrierManSystemSetGeneric(CAttr* attr, CSubObj* set) {
    if (attr) attr->SetCustom(true);
    // Differs from the handler above in the group it marks: the system's inputs and apply flag
    // instead of the set's own.
    BarrierSystemSetChanged(set);
}

// Turns the system's inputs into rows of the build table, overwriting the rows there. Everything
// that can refuse or stop the layout is settled before the table is resized.
void InterlockBarrierSystemManSetApply(CAttr*, CSubObj* set) {
    CSubObj* slope = SlopeOf(set);
    if (!slope) return;
    const double length = ValueAt(UnrecordedParam(slope, "SLOPE_HORIZ"), 0, kFoot, 0);
    CAttr* bottomAttr = UnrecordedParam(set, "BARRIER_SYSTEM_MAN_BARRIER_AT_BOTTOM");
    // A missing attribute counts as a barrier at the bottom.
    const bool bottom = !bottomAttr || bottomAttr->GetInt(0, 0) != 0;
    const std::string choice = TextAt(UnrecordedParam(set, "BARRIER_SYSTEM_MAN_SET_CHOICE"), 0);
    const std::string barrier = TextAt(UnrecordedParam(set, "BARRIER_SYSTEM_MAN_BARRIER_PTR"), 0);
    BarrierLayout layout;
    // Change without any feet is the starting state, so choosing no barrier still goes through and
    // leaves one row carrying that entry.
    layout.change = true;
    if (barrier.find("ENTRY_NONE") == std::string::npos) {
        if (choice == kBySpacing)
            layout = BarrierLayoutBySpacing(
                length, ValueAt(UnrecordedParam(set, "BARRIER_SYSTEM_MAN_SPACING"), 0, kFoot, 0), bottom, kRowsMax);
        else if (choice == kByNumber)
            layout = BarrierLayoutByNumber(
                length, WholeOr(UnrecordedParam(set, "BARRIER_SYSTEM_MAN_NUM_BARRIERS"), 0, nullptr, 0), bottom);
    }
    if (!layout.refusal.empty()) {
        AppMessageBox(layout.refusal.c_str(), std::to_string(kRowsMax).c_str(), "", 0, 0);
        return;
    }
    // A zero spacing or number ends up here, and the existing rows stay.
    if (!layout.change) return;
    // The single row stands at the full slope length, the bottom.
    if (layout.feet.empty()) layout.feet.push_back(length);
    CEngineUpdateLock lock(set->CoreEngine());
    const int rows = static_cast<int>(layout.feet.size());
    // The root is sized before the row attributes are looked up, so that they have a cell for each
    // row of the layout.
    SizeRows(NeededAttr(set, "NUM_BARRIER_SET_BUILD_MANS"), rows);
    const std::string onOp = TextAt(UnrecordedParam(set, "BARRIER_SYSTEM_MAN_ON_OP_PTR"), 0);
    const std::string offOp = TextAt(UnrecordedParam(set, "BARRIER_SYSTEM_MAN_OFF_OP_PTR"), 0);
    const int onDate = IntAt(UnrecordedParam(set, "BARRIER_SYSTEM_MAN_SET_ON_DATE"), 0, 1);
    const int offDate = IntAt(UnrecordedParam(set, "BARRIER_SYSTEM_MAN_SET_OFF_DATE"), 0, 1);
    CAttr* barriers = NeededAttr(set, "BARRIER_MAN_SET_BARRIER_PTR");
    CAttr* onOps = NeededAttr(set, "BARRIER_MAN_SET_ON_OP_PTR");
    CAttr* offOps = NeededAttr(set, "BARRIER_MAN_SET_OFF_OP_PTR");
    CAttr* onDates = NeededAttr(set, "BARRIER_MAN_SET_ON_DATE");
    CAttr* offDates = NeededAttr(set, "BARRIER_MAN_SET_OFF_DATE");
    CAttr* widths = NeededAttr(set, "BARRIER_MAN_SET_WIDTH");
    CAttr* wheres = NeededAttr(set, "BARRIER_MAN_SET_WHERE_CHOICE");
    CAttr* distances = NeededAttr(set, "BARRIER_MAN_SET_DIST_FROM_TOP");
    // All eight are checked before the first write, so a missing one cannot leave rows that are
    // only partly filled.
    if (!barriers || !onOps || !offOps || !onDates || !offDates || !widths || !wheres || !distances) return;
    for (int k = 0; k < rows; ++k) {
        PutText(barriers, barrier, k);
        PutText(onOps, onOp, k);
        PutText(offOps, offOp, k);
        CAttr::SetIntAt(onDates, onDate, k, 0);
        CAttr::SetIntAt(offDates, offDate, k, 0);
        // One foot matches the width that BarrierLayoutByNumber allows for each barrier.
        PutFeet(widths, 1.0, k);
        // The user-set choice gives a negative fraction, which keeps FnBarrierManSetDistFromTop
        // from replacing the distance stored next.
        PutText(wheres, kUserSet, k);
        PutFeet(distances, layout.feet[k], k);
    }
    // A second pass, so a change is announced only after every column is complete. The custom mark
    // also protects the two date columns from FnBarrierManSetDates.
    for (CAttr* attr : {barriers, onOps, offOps, onDates, offDates, widths, wheres, distances}) {
        attr->SetCustom(true);
        AnnounceChange(attr);
    }
    // The system's request is done, but its result still has to be applied: BarrierManSetChanged
    // below raises the set's own apply flag and highlights its inputs.
    PutTrue(NeededAttr(set, "BARRIER_SYSTEM_MAN_SET_APPLY"), false);
    PutTrue(NeededAttr(set, "BARRIER_MAN_SET_READY_TO_APPLY"), true);
    BarrierSystemSetUnhighlight(set);
    BarrierManSetChanged(set);
}

void InterlockBarrierSystemManSetClear(CAttr*, CSubObj* set) {
    if (!set) return;
    CEngineUpdateLock lock(set->CoreEngine());
    // Both groups lose their highlight first; at the end only the set's apply button gets it back,
    // as the one step still open.
    BarrierSystemSetUnhighlight(set);
    BarrierManSetUnhighlight(set);
    for (const char* name : {"BARRIER_SYSTEM_MAN_SET_CHOICE", "BARRIER_SYSTEM_MAN_NUM_BARRIERS",
                             "BARRIER_SYSTEM_MAN_BARRIER_AT_BOTTOM", "BARRIER_SYSTEM_MAN_SPACING",
                             "BARRIER_SYSTEM_MAN_SET_ON_DATE", "BARRIER_SYSTEM_MAN_SET_OFF_DATE"})
        if (CAttr* attr = NeededAttr(set, name)) attr->SetToDefault(0, 0);
    for (const char* name : {"BARRIER_SYSTEM_MAN_BARRIER_PTR", "BARRIER_SYSTEM_MAN_ON_OP_PTR",
                             "BARRIER_SYSTEM_MAN_OFF_OP_PTR"})
        PutText(NeededAttr(set, name), kNone, 0);
    // The table shrinks to one row before the row attributes are reset, so writing row 0 is enough
    // to clear the references below.
    SizeRows(NeededAttr(set, "NUM_BARRIER_SET_BUILD_MANS"), 1);
    for (const char* name : {"BARRIER_MAN_SET_BARRIER_PTR", "BARRIER_MAN_SET_ON_OP_PTR", "BARRIER_MAN_SET_OFF_OP_PTR"})
        PutText(NeededAttr(set, name), kNone, 0);
    for (const char* name : {"BARRIER_MAN_SET_WHERE_CHOICE", "BARRIER_MAN_SET_WIDTH", "BARRIER_MAN_SET_DIST_FROM_TOP",
                             "BARRIER_MAN_SET_ON_DATE", "BARRIER_MAN_SET_OFF_DATE"})
        if (CAttr* attr = NeededAttr(set, name))
            for (int i = 0; i < attr->GetCount(); ++i) attr->SetToDefault(i, 0);
    // The clear button is an attribute too and is put back to its default with the rest.
    if (CAttr* clear = NeededAttr(set, "BARRIER_SYSTEM_MAN_SET_CLEAR")) clear->SetToDefault(0, 0);
    // Clearing changes only the inputs, so the emptied set is flagged as waiting to be applied
    // like any other edit.
    PutTrue(NeededAttr(set, "BARRIER_MAN_SET_APPLY"), true);
    Highlight(set, Names{"BARRIER_MAN_SET_APPLY"}, true);
    PutTrue(NeededAttr(set, "BARRIER_MAN_SET_READY_TO_APPLY"), true);
}

// A setting operation must carry the process that adds a permanent barrier, whatever else it does.
int ValidateBarrierManSetOnOpPtr(CAttr* attr, const char* text, int, int) {
    return ValidateBarrierOp(text, "OP_PROCESS_ADD_PERM_BARRIER", "MB_OP_NO_SET_PERM_BARRIER", attr);
}

// The counterpart for removal: an operation that only adds a barrier is refused here, with a
// message of its own.
int ValidateBarrierManSetOffOpPtr(CAttr* attr, const char* text, int, int) {
    return ValidateBarrierOp(text, "OP_PROCESS_REMOVE_PERM_BARRIER", "MB_OP_NO_REMOVE_PERM_BARRIER", attr);
}

ORVIX_REGISTER_FN(FnBarrierManSetBuildObj);
ORVIX_REGISTER_FN(FnManBarrierSetBaseTable);
ORVIX_REGISTER_FN(FnBarrierManSetDates);
ORVIX_REGISTER_FN(FnBarrierManSetDistFromTop);
ORVIX_REGISTER_FN(InterlockBarrierManSetLocation);
ORVIX_REGISTER_FN(InterlockBarrierManSetGeneric);
ORVIX_REGISTER_FN(InterlockBarrierManSystemSetGeneric);
ORVIX_REGISTER_FN(InterlockBarrierSystemManSetApply);
ORVIX_REGISTER_FN(InterlockBarrierSystemManSetClear);
ORVIX_REGISTER_FN(ValidateBarrierManSetOnOpPtr);
ORVIX_REGISTER_FN(ValidateBarrierManSetOffOpPtr);
