// The operation's process-list check and the object functions, class-name functions and
// validator of its process sub-objects.
#include <algorithm>
#include <cmath>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/catalog/sub_ptr_attr.h"
#include "framework/core/engine.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/notify.h"
#include "framework/util/text_helpers.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/management/operation.h"

// A null object gives null, so callers can chain lookups without testing each step. Because of the
// create flag, even a plain read through this helper can add the parameter to the object.
CAttr* OpAttr(CSubObj* object, const char* name) {
    return object ? object->GetAttr(name, GA_CREATE | GA_BOUND | GA_QUIET) : nullptr;
}

// The message appears only when there is an object that lacks the parameter. A null object returns
// null silently, unlike in OpStoreFloat, which reports that case too.
CAttr* NeededAttr(CSubObj* object, const char* name) {
    CAttr* attr = OpAttr(object, name);
    if (!attr && object) AppMessageBox(kParamNotFoundMessage, name);
    return attr;
}

double OpFloat(CSubObj* object, const char* name, const char* unit) {
    CAttr* attr = OpAttr(object, name);
    return attr ? attr->GetFloat(0, 0, kVariantInterval, unit) : kNoValueFloat;
}

// Returns -1, after a message, when there is no attribute to store into, which includes a null
// object.
int OpStoreFloat(CSubObj* object, const char* name, double value, const char* unit, int index) {
    CAttr* attr = OpAttr(object, name);
    if (!attr) {
        AppMessageBox(kParamNotFoundMessage, name);
        return -1;
    }
    // The entered flag goes on before the store and stays on whatever result SetFloat returns.
    attr->SetCustom(true);
    return attr->SetFloat(value, index, 0, kVariantInterval, unit);
}

// The callers size the list first, so index is expected to lie within it. The entry's previous
// content is not consulted; values worth keeping must be passed in as XML.
CSubObj* PutProcess(CSubPtrAttr* processes, int index, const std::string& kind, const std::string& xml) {
    constexpr int kNewEvenForTheSameType = 0x4;
    // Empty XML means a sub-object created from the kind alone, otherwise the entry is built from
    // the XML. Either call counts as successful only when it returns exactly 1.
    const bool made = xml.empty()
                          ? processes->CreateSubObj(kind.c_str(), index, 0, kNewEvenForTheSameType) == 1
                          : processes->MakeEntryInternal(index, xml.c_str(), kind.c_str()) == 1;
    // When nothing could be made, the kind is still written as the entry's text, so the list keeps
    // its length and order. The GetObj below then decides whether the caller receives an object or
    // null.
    if (!made) processes->StoreStr(kind.c_str(), index);
    return processes->GetObj(index);
}

// The check settles after one repair: the appended kill-crop is found on the next run, which then
// returns false without a message.
bool CheckOperationProcesses(CSubObj* operation) {
    CAttr* processes = GetParam(kOpProcessPtr, operation);
    if (!processes || processes->FindChoice(kProcessBiomassRemoval) < 0 ||
        processes->FindChoice(kProcessBeginGrowth) >= 0 || processes->FindChoice(kProcessKillCrop) >= 0)
        return false;
    AppMessageBox("MB_BAD_OP_VEG_REMOVE", CSubObj::GetFilename(operation).c_str(), "", 0, 0);
    // The count is taken before the list grows, so it is also the index of the new last entry.
    // With a disturbance and a biomass removal, count is 2, the size becomes 3 and kill-crop lands
    // at index 2.
    const int count = processes->GetCount();
    processes->SetDimSize(count + 1);
    processes->StoreStr(kProcessKillCrop, count);
    return true;
}

// Shares the check with InterlockOpProcessPtr but ignores whether the list grew, so a repair made
// here is not announced by this function.
int FnOperationObj(CAttr*, CSubObj* operation) {
    CheckOperationProcesses(operation);
    return 0;
}

// Announces only when an entry was really appended; an unchanged list causes no further
// notification.
void InterlockOpProcessPtr(CAttr*, CSubObj* operation) {
    if (CheckOperationProcesses(operation))
        AnnounceChange(GetParamEx(kOpProcessPtr, operation, GA_FIND_ONLY));
}

// All three depths are read once, and the tests compare these first readings, not the corrected
// values. With depth 5, minimum 6 and maximum 4, depth is stored as 6, then as 4, and the minimum
// becomes 2.
int FnOpProcessDisturbSurfObj(CAttr*, CSubObj* process) {
    const double depth = GetParamFloat("OP_INCORP_DEPTH", process, 0, 0, kVariantInterval, "U_INCH");
    const double minimum = GetParamFloat("TILL_DEPTH_MIN", process, 0, 0, kVariantInterval, "U_INCH");
    const double maximum = GetParamFloat("TILL_DEPTH_MAX", process, 0, 0, kVariantInterval, "U_INCH");
    if (minimum > depth) {
        AppMessageBox("MB_BAD_OP_TILL_DEPTH", "", "", 0, 0);
        OpStoreFloat(process, "OP_INCORP_DEPTH", minimum, "U_INCH");
    }
    if (depth > maximum) {
        AppMessageBox("MB_BAD_OP_TILL_DEPTH", "", "", 0, 0);
        OpStoreFloat(process, "OP_INCORP_DEPTH", maximum, "U_INCH");
    }
    // Limits that contradict each other are resolved in favour of the maximum: the minimum drops
    // to half of it.
    if (maximum < minimum) {
        AppMessageBox("MB_BAD_OP_MAX_TILL_DEPTH", "", "", 0, 0);
        OpStoreFloat(process, "TILL_DEPTH_MIN", maximum * 0.5, "U_INCH");
    }
    return 0;
}

namespace {

/// The eight values a new-biomass removal method may use, in the order they are set.
const char* const kForageValues[] = {
    "OP_BIOMASS_NEW_REM_FORAGE_SEASON",    "OP_BIOMASS_NEW_REM_FORAGE_STARTHT",
    "OP_BIOMASS_NEW_REM_FORAGE_ENDHT",     "OP_BIOMASS_NEW_REM_FORAGE_DURON",
    "OP_BIOMASS_NEW_REM_FORAGE_DUROFF",    "OP_BIOMASS_NEW_REM_OP_FORAGE_RATE",
    "OP_BIOMASS_NEW_REM_FORAGE_STARTMASS", "OP_BIOMASS_NEW_REM_FORAGE_USEPORTION",
};

/// Each method with the values it uses, one mark per value of kForageValues.
struct ForageMethod {
    // Must match the text of OP_BIOMASS_NEW_REM_CHOICE exactly, including case.
    const char* name;
    // Position i stands for kForageValues[i], so both orders must change together. The string
    // needs eight characters, because the loop in FnOpProcessNewBiomassRemoval indexes 0 to 7. For
    // example, "..xx...." uses ENDHT and DURON.
    const char* uses;
};
const ForageMethod kForageMethods[] = {
    {"VEG_PERENN_FORAGE_CHOICE_ENDHT_DURON", "..xx...."},
    {"VEG_PERENN_FORAGE_CHOICE_ENDHT_RATE", "..x..x.."},
    {"VEG_PERENN_FORAGE_CHOICE_RATE_DURON", "...x.x.."},
    {"VEG_PERENN_FORAGE_CHOICE_SEASON_STARTHT_ENDHT_RATE", "xxx..x.."},
    {"VEG_PERENN_FORAGE_CHOICE_SEASON_STARTHT_ENDHT_DURON", "xxxx...."},
    {"VEG_PERENN_FORAGE_CHOICE_SEASON_DURON_DUROFF_RATE", "x..xxx.."},
    {"VEG_PERENN_FORAGE_CHOICE_USE_PORTION_RATE", ".....x.x"},
    {"VEG_PERENN_FORAGE_CHOICE_USE_PORTION_DURON", "...x...x"},
    {"VEG_PERENN_FORAGE_CHOICE_SEASON_STARTHT_USE_PORTION_RATE", "xx...x.x"},
    {"VEG_PERENN_FORAGE_CHOICE_SEASON_STARTHT_USE_PORTION_DURON", "xx.x...x"},
    {"VEG_PERENN_FORAGE_CHOICE_SEASON_STARTMASS_USE_PORTION_RATE", "x....xxx"},
    {"VEG_PERENN_FORAGE_CHOICE_SEASON_STARTMASS_USE_PORTION_DURON", "x..x..xx"},
};

/// A value in use keeps a stored value of 0 or more and otherwise takes the catalog default;
/// a value not in use becomes the no value.
int KeepOrDefault(CSubObj* process, const char* name, bool inUse) {
    // Returns -1 without a parameter. The null unit is used for reading, for the default and for
    // storing, so the number is never converted between units on the way.
    CAttr* attr = GetParam(name, process);
    if (!attr) return -1;
    double value = kNoValueFloat;
    if (inUse) {
        value = attr->GetFloat(0, 0, kVariantInterval, nullptr);
        // The negated comparison also catches NaN, which a test for below zero would miss. Without
        // a listing the unusable value is stored back as it was.
        if (!(value >= 0) && attr->GetListing()) value = attr->GetListing()->GetDefaultFloat(nullptr);
    }
    return attr->SetFloat(value, 0, 0, kVariantInterval, nullptr);
}

}  // namespace

int FnOpProcessNewBiomassRemoval(CAttr*, CSubObj* process) {
    const std::string method = GetParamStr("OP_BIOMASS_NEW_REM_CHOICE", process, 0);
    // An empty or unlisted method matches no row and leaves this mask in place, so all eight
    // values are cleared. A new method therefore needs its own row in kForageMethods.
    const char* uses = "........";
    for (const ForageMethod& row : kForageMethods)
        if (method == row.name) uses = row.uses;
    for (int i = 0; i < 8; ++i) KeepOrDefault(process, kForageValues[i], uses[i] == 'x');
    // These two values depend on the surface switch alone, whatever the method. Switching it off
    // discards what was entered, and switching it on again brings the defaults.
    const bool disturbs = GetParamBool("OP_BIOMASS_NEW_REM_DISTURBS_SURFACE", process, 0) == 1;
    KeepOrDefault(process, "OP_BIOMASS_NEW_REM_FINAL_ROUGH", disturbs);
    KeepOrDefault(process, "OP_BIOMASS_NEW_REM_RES_SURF_COVER_LEFT", disturbs);
    // Only an empty text is filled with the default; a choice already made stays.
    if (CAttr* impact = GetParam("OP_BIOMASS_NEW_REM_REMOVAL_HT_IMPACT", process);
        impact && impact->GetStr(0).empty() && impact->GetListing())
        impact->SetStr(impact->GetListing()->GetDefaultText().c_str(), 0, 0, kVariantInterval, nullptr);
    // Notification comes last, after all the values are stored, so views that refresh do not show
    // a half-updated process.
    process->CoreNotify(NOTIFY_ENTITY_INVALIDATE, process);
    if (CAttr* holder = process->GetOwnerAttr()) holder->NotifyViews();
    return 0;
}

int FnOpProcessAddOtherRes(CAttr*, CSubObj* process) {
    // The result is dropped on purpose: as in RecordInputs, the read itself makes the parameter an
    // input of this function.
    GetParam("OP_PERC_EXT_RES_SURF", process);
    const bool hasResidue = GetParamPtr("OP_ADD_OTHER_RES_PTR", process) != nullptr;
    // A mass can be edited only while a residue is chosen. Its stored value is left alone when
    // editing is turned off.
    if (CAttr* mass = OpAttr(process, "OP_ADD_OTHER_RES_MASS")) mass->SetEditable(hasResidue);
    return 0;
}

namespace {

/// Reads the parameters so that they become inputs of the running function.
int RecordInputs(CSubObj* process, std::initializer_list<const char*> names) {
    for (const char* name : names) GetParam(name, process);
    return 0;
}

/// The class-name list of a coefficient list: five entries titled "RES_CLASS_NAMES:<i>".
int SetResClassNames(CSubObj* process, const char* name) {
    CEngineUpdateLock lock(process->CoreEngine());
    CAttr* names = FnOutput(name, process);
    if (!names) return -1;
    constexpr int kResClassCount = 5;
    // The resize and its notification are skipped when the list already has five entries.
    if (names->Dims().GetSize(0) != kResClassCount) {
        names->Dims().SetSize(0, kResClassCount);
        names->OnSizeChanged(6);
    }
    int result = 0;
    for (int i = 0; i < kResClassCount; ++i) {
        const std::string key = "RES_CLASS_NAMES:" + std::to_string(i);
        const char* title =
            process->GetCore() ? process->GetCore()->Titles().Lookup(key.c_str(), 0x487) : nullptr;
        // A missing title is stored as empty text, which replaces any earlier name. Results are
        // combined bitwise, so a -1 from one entry survives the later ones: 0 | -1 | 1 is still
        // -1.
        result |= names->SetStr(title ? title : "", i, 0, kVariantInterval, nullptr);
    }
    return result;
}

}  // namespace

int FnOpProcessBiomassRemoval(CAttr*, CSubObj* process) {
    return RecordInputs(process, {"OP_BIOMASS_REM_AMOUNT", "OP_BIOMASS_REM_LOSSES"});
}

int FnOpProcessRemoveRes(CAttr*, CSubObj* process) {
    return RecordInputs(process, {"OP_ALL_RES_REM", "OP_RES_REM_FLAT_RES_REM", "OP_RES_REM_STAND_RES_REM"});
}

int FnOpProcessFlattenRes(CAttr*, CSubObj* process) {
    return RecordInputs(process, {"OP_FLATTEN_RES_CLASS_NAMES", "OP_FLATTEN_RES_FLATTEN_COEFF"});
}

int FnOpProcessAddNonErodCover(CAttr*, CSubObj* process) {
    return RecordInputs(process, {"OP_ADD_NON_EROD_COVER", "OP_ADD_NON_EROD_HALF_LIFE"});
}

int FnOpProcessRemoveNonErodCover(CAttr*, CSubObj* process) {
    return RecordInputs(process, {"OP_REM_NON_EROD_REMOVE"});
}

int FnSetFlattenResOpResClassNames(CAttr*, CSubObj* process) {
    return SetResClassNames(process, "OP_FLATTEN_RES_CLASS_NAMES");
}

int FnSetDistSurfOpResClassNames(CAttr*, CSubObj* process) {
    return SetResClassNames(process, "OP_DIST_SURF_RES_CLASS_NAMES");
}

// The other two portions are read at index 0 whatever index is being edited, since the process
// holds one value of each.
int ValidateOpPerennForageAffected(CAttr* attr, const char* text, int index, int) {
    static const ForageAffectedPortions kPortions = {
        "OP_BIOMASS_NEW_REM_PORTION_AFFECTED_TO_SURF_RES",
        "OP_BIOMASS_NEW_REM_PORTION_AFFECTED_TO_STAND_RES",
        "OP_BIOMASS_NEW_REM_PORTION_AFFECTED_TO_EXTERNAL",
    };
    return ForageAffectedWithinRoom(attr, text, index, kPortions, 0);
}

// Nothing is computed here; the work is left to the functions that depend on the switch.
void InterlockOpProcessNewBiomassRemovalApply(CAttr* attr, CSubObj*) {
    if (!attr) return;
    attr->SetCustom(true);
    attr->AddParamsDepFnsToList(0, 0);
    attr->Changed(0);
}

int ForageAffectedWithinRoom(CAttr* attr, const char* text, int index, const ForageAffectedPortions& portions,
                             int othersAt) {
    CSubObj* owner = attr ? attr->GetOwnerObj() : nullptr;
    if (!owner) return 1;
    double room = 1.0;
    // The edited portion is skipped so that its old value does not use up its own room. Negative
    // portions count as zero and cannot enlarge the room. With the others at 0.3 and 0.5 the room
    // is 0.2, so a typed 25 percent is refused and 0.2 is stored.
    for (const char* name : portions)
        if (attr->GetName() != name)
            room -= std::max(0.0, ValueOr(GetParamEx(name, owner, GA_FIND_ONLY | GA_QUIET), othersAt, "U_FRACTION", 0));
    // The text is converted to a fraction to match the room. In that example the subtraction gives
    // slightly less than 0.2 in binary, so a typed 20 percent passes only thanks to the tolerance.
    const double value = CAttr::TextToFloat(attr, text, index, "U_FRACTION");
    // A tolerance far below what can be typed keeps an exact fill-up from being refused.
    if (value <= room + 1e-9) return 1;
    AppMessageBox("MB_BAD_FORAGE_AFFECTED_VAL", "", "", 0, 0);
    attr->SetFloat(room, index, 0, kVariantInterval, "U_FRACTION");
    return 0;
}
