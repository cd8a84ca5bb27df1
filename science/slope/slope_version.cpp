// The slope's version switch and the interlocks of its climate pointer and of its internal
// base management's load and save triggers.
#include "science/slope/slope_version.h"

#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/file_obj.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/notify.h"
#include "science/hydrology/single_storm.h"
#include "science/management/operation.h"
#include "science/common/slope_params.h"
#include "science/slope/slope_state.h"

namespace {

// Keeps the version switch and the five model options under it in step, in both directions, and
// answers the climate pointer and the two internal management triggers. The interlock looks at the
// name of the edited attribute: the switch pushes values down to the options, and an option marks
// the switch as set by the user. Stores go through helpers that announce real changes only. The
// climate part shares one mark in SlopeState with every slope and needs a synchronisation function
// installed beforehand.
constexpr const char* kVersion = "SLOPE_WHICH_VERSION_USE";
constexpr const char* kSedSorting = "SLOPE_USE_NEW_SED_SORTING";
constexpr const char* kBiomassRedist = "SLOPE_TILLAGE_BIOMASS_REDIST_METHOD";
/// Lookup flags of the switches: found or created and bound, not recorded.
constexpr int kFindOrCreate = 0x1003;

// Null until SetSingleStormSourceSync installs a function; InterlockClimatePtr tests it before
// each use.
SingleStormSourceSyncFn s_sourceSync = nullptr;

/// The slope of an owner: itself, or the slope that holds the sub-object.
CSubObj* SlopeOf(CSubObj* owner) {
    if (!owner || CSubObj::IsType(owner, "SLOPE")) return owner;
    // Goes up one level only, so an option's sub-object must sit directly under its slope. The
    // result is null when there is no owner or the owner is not a CSubObj.
    return dynamic_cast<CSubObj*>(owner->GetOwner());
}

CAttr* Switch(CSubObj* object, const char* name) {
    CAttr* attr = object ? GetParamEx(name, object, kFindOrCreate) : nullptr;
    // A null object gives null without a message, which lets SubSwitch pass on a pointer that
    // holds nothing; the message is for an object whose parameter could not be had.
    if (object && !attr) AppMessageBox(kParamNotFoundMessage, name);
    return attr;
}

/// A switch of the sub-object that a slope pointer holds.
CAttr* SubSwitch(CSubObj* slope, const char* pointer, const char* name) {
    CAttr* holder = Switch(slope, pointer);
    return Switch(holder ? holder->GetObj(0) : nullptr, name);
}

void PutText(CAttr* attr, const char* text) {
    // Equal text is neither stored nor announced, and a store that reports no change is not
    // announced either.
    if (attr && attr->GetStr(0) != text && attr->StoreStr(text, 0) > 0) AnnounceChange(attr);
}

void PutFlag(CAttr* attr, bool on) {
    if (attr && CAttr::SetIntAt(attr, on ? 1 : 0, 0, 0) > 0) AnnounceChange(attr);
}

/// The sub-object held by the companion of an internal pointer ("MAN_BASE_PTR:INTERNAL").
CAttr* InternalHolder(CSubObj* slope) {
    // GA_CREATE asks for the companion to be made when the slope lacks it, so loading can start
    // from a slope that never had an internal management.
    return slope ? slope->GetAttr("MAN_BASE_PTR:INTERNAL", GA_CREATE | GA_BOUND) : nullptr;
}

}  // namespace

void FnInterlockSlopeVersion(CAttr* attr, CSubObj* owner) {
    CSubObj* slope = SlopeOf(owner);
    if (!attr || !slope) return;
    CAttr* version = Switch(slope, kVersion);
    CAttr* sorting = Switch(slope, kSedSorting);
    CAttr* redist = Switch(slope, kBiomassRedist);
    // All the options are looked up before the direction is decided, so they are found or created
    // even when the call only marks the switch.
    CAttr* waterBalance = SubSwitch(slope, "SLOPE_WATER_BALANCE_OBJ_PTR", "USE_WATER_BALANCE_FOR_RUNOFF");
    CAttr* masc = SubSwitch(slope, "SLOPE_MASC_OBJ_PTR", "MASC_DO_CALC");
    CAttr* bulkDensity = SubSwitch(slope, "SLOPE_BULK_DENSITY_OBJ_PTR", "BULK_DENSITY_DO_CALC");
    // Any attribute other than the switch counts as an edited option. Returning here keeps the
    // other options as they are.
    if (attr->GetName() != kVersion) {
        PutText(version, "SLOPE_WHICH_VERSION_USE_USER_SET");
        return;
    }
    const std::string choice = version ? version->GetStr(0) : std::string();
    const bool old = choice == "SLOPE_WHICH_VERSION_USE_VOSK";
    // A user-set, empty or unknown choice changes no option. With "..._VOSK" old is true, so the
    // sorting and the three models get 0 and the redistribution "..._OLD"; with "..._KOV" they get
    // 1 and "..._NEW".
    if (!old && choice != "SLOPE_WHICH_VERSION_USE_KOV") return;
    PutFlag(sorting, !old);
    PutText(redist, old ? "SLOPE_TILLAGE_BIOMASS_REDIST_METHOD_OLD" : "SLOPE_TILLAGE_BIOMASS_REDIST_METHOD_NEW");
    for (CAttr* model : {waterBalance, masc, bulkDensity}) PutFlag(model, !old);
}

void SetSingleStormSourceSync(SingleStormSourceSyncFn sync) {
    s_sourceSync = sync;
}

void InterlockClimatePtr(CAttr* attr, CSubObj* slope) {
    if (!attr || !slope) return;
    SlopeState& state = SlopeState::Get();
    // Must come before the test of the mark below, so that a pointer with stored data can refill
    // the source within this same call.
    if (attr->HasStoredData()) state.SetClimateSourceFilled(false);
    CSubObj* storm = GetRootSingleStormObj(slope);
    CAttr* model = storm ? GetParamEx("SINGLE_STORM_MODEL_CHOICE", storm, kFindOrCreate) : nullptr;
    if (!model || ChoiceOrDefault(model) != "SINGLE_STORM_MODEL_CHOICE_STORM_SEQUENCE") return;
    // With no function installed the mark stays clear, and a later call can still fill the source.
    if (state.ClimateSourceFilled() || !s_sourceSync) return;
    s_sourceSync(storm);
    state.SetClimateSourceFilled(true);
}

void InterlockSlopeInternalLoadManTrigger(CAttr* attr, CSubObj* slope) {
    if (!attr || !slope || attr->GetName() != "SLOPE_INTERNAL_LOAD_MAN_TRIGGER") return;
    if (CAttr* holder = InternalHolder(slope)) holder->LoadFromFile(0, nullptr);
    CAttr* base = Switch(slope, "MAN_BASE_PTR");
    if (!base) return;
    if (base->GetStr(0) != "#ENTRY_INTERNAL") base->StoreStr("#ENTRY_INTERNAL", 0);
    // Announced, and the interlock run, even when the text was already "#ENTRY_INTERNAL": the load
    // above may have replaced the management behind an unchanged text. The load has to come first
    // so that both see the new one.
    AnnounceChange(base);
    base->RunInterlockFn();
}

void InterlockSlopeInternalSaveManTrigger(CAttr* attr, CSubObj* slope) {
    if (!attr || !slope || attr->GetName() != "SLOPE_INTERNAL_SAVE_MAN_TRIGGER") return;
    CAttr* holder = InternalHolder(slope);
    if (auto* management = dynamic_cast<CFileObj*>(holder ? holder->GetObj(0) : nullptr)) management->SaveAs("");
    // Each object from the slope up through its owners invalidates itself, stopping at the first
    // owner that is not a CSubObj. This happens even when there was no management to save.
    for (CSubObj* object = slope; object; object = dynamic_cast<CSubObj*>(object->GetOwner()))
        object->CoreNotify(NOTIFY_ENTITY_INVALIDATE, object);
}
