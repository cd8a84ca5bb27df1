// The storm-sequence sources of a single-storm object: its internal slope kept in step with
// the owner and the source inputs, the source check, the default sources and their checks.
#include "science/hydrology/storm_sources.h"

#include "framework/catalog/attr.h"
#include "framework/catalog/float_array.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/fileset.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/layer_controls.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/common/veg_rows.h"
#include "science/hydrology/hydrology_state.h"
#include "science/hydrology/single_storm.h"

namespace {

constexpr const char* kStormSequence = "SINGLE_STORM_MODEL_CHOICE_STORM_SEQUENCE";
constexpr const char* kDefaultClimate = "climates\\default";
constexpr const char* kReturnPeriods = "SS_YEARLY_RETURN_PERIODS";
/// Lookup flags of a parameter the synchronisation reads or writes: found or created, bound,
/// not recorded.
constexpr int kFindOrCreate = 3;
/// Task flags of the readers of a new management: queued as a management change.
constexpr int kManagementQueue = 4;

/// The names of the soil or the management side of the sources.
struct SourceNames {
    const char* source;     ///< the single-storm object's source pointer
    const char* builtin;    ///< the built-in storm-sequence object
    const char* slopePtr;   ///< the slope's own pointer
    const char* segPtr;     ///< the slope's segment pointer
    const char* controlPtr; ///< the simulation control's pointer
    const char* toDefault;  ///< the message of a default typed by the user
    const char* resetPeriod;///< the message of a return period set back to its default
};

const SourceNames kSoil = {"SINGLE_STORM_SOURCE_SOIL_PTR", kStormSourceSoilName, "SOIL_PTR", "SEG_SOIL",
                           "SIM_CNTRL_INITIAL_SOIL_PTR", "MB_SS_SET_SOIL_TO_DEFAULT",
                           "MB_SS_SET_SOIL_RESET_RETURN_PERIOD"};
const SourceNames kMan = {"SINGLE_STORM_SOURCE_MAN_PTR", kStormSourceManName, "MAN_PTR", "SEG_MAN",
                          "SIM_CNTRL_MAN_PTR", "MB_SS_SET_MAN_TO_DEFAULT", "MB_SS_SET_MAN_RESET_RETURN_PERIOD"};

CAttr* Find(CSubObj* object, const char* name) {
    return object ? GetParamEx(name, object, kFindOrCreate | GA_QUIET) : nullptr;
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

/// Stores a text at index 0 and, when it changed, queues the readers with the flags and tells
/// the change.
int PutText(CAttr* attr, const std::string& text, int queueFlags = 0) {
    if (!attr) return 0;
    const int result = attr->SetStr(text.c_str(), 0, 0, kVariantInterval, "");
    if (result > 0) {
        attr->AddParamsDepFnsToList(TRIGGER_CHANGE, queueFlags);
        attr->Changed(0);
    }
    return result;
}

/// PutText on a value entered from outside its calculation, with its interlock run.
int PutEntered(CAttr* attr, const std::string& text, int queueFlags, bool interlock) {
    if (!attr) return 0;
    const int result = attr->SetStr(text.c_str(), 0, 0, kVariantInterval, "");
    attr->SetCustom(true);
    if (interlock) attr->RunInterlockFn();
    if (result > 0) {
        attr->AddParamsDepFnsToList(TRIGGER_CHANGE, queueFlags);
        attr->Changed(0);
    }
    return result;
}

/// One year at every return period.
int ResetReturnPeriods(CAttr* periods) {
    if (!periods) return 0;
    const int result = CAttr::SetAllFloat(periods, 1, "U_YEARS");
    if (result > 0) AnnounceChange(periods);
    return result;
}

/// The source length or steepness copied to the internal slope unless it agrees within 0.01 %.
int SyncNumber(CAttr* source, CAttr* target, const char* unit) {
    if (!source || !target) return 0;
    const double value = ValueAt(source, 0, unit, kNoValueFloat);
    if (value == kNoValueFloat || FloatEqualTol(value, ValueAt(target, 0, unit, kNoValueFloat), -0.01)) return 0;
    const int result = target->SetFloat(value, 0, 0, kVariantInterval, unit);
    if (result > 0) AnnounceChange(target);
    return result;
}

/// The owner's climate name and contour-system pointer (null where its type gives none).
std::string OwnerClimate(CSubObj* owner, CAttr*& contour) {
    contour = nullptr;
    if (CSubObj::IsType(owner, "SLOPE")) {
        contour = Find(owner, "CONTOUR_SYSTEM_PTR");
        return TextAt(Find(owner, "CLIMATE_PTR"), 0);
    }
    if (CSubObj::IsType(owner, "WORKSHEET")) {
        contour = Find(ObjectAt(Find(owner, "WORK_ALT_SLOPE_PTR"), 0), "CONTOUR_SYSTEM_PTR");
        return TextAt(Find(owner, "CLIMATE_PTR"), 0);
    }
    if (CSubObj::IsType(owner, "PLAN")) return TextAt(Find(owner, "CLIMATE_PTR"), 0);
    if (CSubObj::IsType(owner, "SIMULATION_CONTROL_OBJ")) return TextAt(Find(owner, "SIM_CNTRL_CLIMATE_PTR"), 0);
    return std::string();
}

int SyncClimateAndContour(CSubObj* owner, CSubObj* internal, CAttr* periods) {
    CAttr* ownerContour = nullptr;
    const std::string climate = OwnerClimate(owner, ownerContour);
    int result = 0;
    CAttr* internalClimate = Find(internal, "CLIMATE_PTR");
    // An owner that names no climate leaves the internal slope's climate as it is.
    if (internalClimate && !climate.empty() && climate != internalClimate->GetStr(0)) {
        const std::string previous = internalClimate->GetStr(0);
        result |= PutText(internalClimate, climate);
        if (previous != kDefaultClimate) result |= ResetReturnPeriods(periods);
    }
    CAttr* internalContour = Find(internal, "CONTOUR_SYSTEM_PTR");
    if (ownerContour && internalContour && ownerContour->GetStr(0) != internalContour->GetStr(0)) {
        result |= PutText(internalContour, ownerContour->GetStr(0));
        internalContour->GetObj(0);
    }
    return result;
}

int SyncManagement(CAttr* source, CSubObj* internal, CAttr* periods) {
    CAttr* manPtr = Find(internal, "MAN_PTR");
    if (!source || !manPtr || source->GetStr(0) == manPtr->GetStr(0)) return 0;
    const std::string text = source->GetStr(0);
    int result = PutEntered(manPtr, text, kManagementQueue, true);
    if (CAttr* segMan = Find(internal, "SEG_MAN")) {
        const int stored = segMan->SetStr(text.c_str(), 0, 0, kVariantInterval, "");
        segMan->SetCustom(true);
        segMan->RunInterlockFn();
        if (CSubObj* management = ObjectAt(segMan, 0))
            ManOpVegUniqueIndexFix(Find(management, "MAN_OP_VEG_UNIQUE_INDEX"), Find(management, "VEG_PTR"),
                                   Find(management, "MAN_OP_VEG_MAX_INDEX"));
        if (stored > 0) {
            segMan->AddParamsDepFnsToList(TRIGGER_CHANGE, kManagementQueue);
            segMan->Changed(0);
        }
        result |= stored;
    }
    return result | ResetReturnPeriods(periods);
}

int SyncSoil(CAttr* source, CSubObj* internal, CAttr* periods) {
    CAttr* soilPtr = Find(internal, "SOIL_PTR");
    if (!source || !soilPtr || source->GetStr(0) == soilPtr->GetStr(0)) return 0;
    const std::string text = source->GetStr(0);
    int result = PutEntered(soilPtr, text, 0, false);
    result |= PutEntered(Find(internal, "SEG_SOIL"), text, 0, true);
    return result | ResetReturnPeriods(periods);
}

/// The default source of one side: the built-in object, the owner's own as the last resort.
std::string DefaultSourceName(CSubObj* singleStorm, const SourceNames& names) {
    if (!singleStorm) return names.builtin;
    if (singleStorm->CoreFindOpenFile(names.builtin)) return names.builtin;
    ImportBuiltinFileset();
    if (singleStorm->CoreFindOpenFile(names.builtin)) return names.builtin;
    CSubObj* owner = LiveOwnerOf(singleStorm);
    CSubObj* slope = CSubObj::IsType(owner, "SLOPE") ? owner
                     : CSubObj::IsType(owner, "WORKSHEET")
                         ? ObjectAt(GetParamIfListed("WORK_ALT_SLOPE_PTR", owner), 0)
                         : nullptr;
    if (CSubObj::IsType(slope, "SLOPE")) {
        GetParamIfListed(names.segPtr, slope);
        return TextAt(GetParamIfListed(names.slopePtr, slope), 0);
    }
    if (CSubObj::IsType(owner, "SIMULATION_CONTROL_OBJ"))
        return TextAt(GetParamIfListed(names.controlPtr, owner), 0);
    return names.builtin;
}

int SourcePointerFn(CSubObj* singleStorm, const SourceNames& names) {
    CAttr* output = FnOutput(names.source, singleStorm);
    if (!singleStorm || !output) return -1;
    if (GetParamStr("SINGLE_STORM_MODEL_CHOICE", singleStorm, 0) != kStormSequence) return 0;
    std::string text = output->GetStr(0);
    if (!singleStorm->CoreFindOpenFile(text) || Contains(text, "default") || Contains(text, "ENTRY_NONE") ||
        Contains(text, "ENTRY_NULL"))
        text = DefaultSourceName(singleStorm, names);
    return output->SetStr(text.c_str(), 0, 0, kVariantInterval, "");
}

int ValidateSource(CAttr* attr, const char* text, int index, int flags, const SourceNames& names, bool man) {
    if (!attr || !text) return 0;
    const int at = index < 0 ? 0 : index;
    std::string& remembered = HydrologyState::Get().StormSourceText(man);
    if (remembered.empty()) remembered = attr->GetStr(at);
    if (remembered == text) return 1;
    CSubObj* singleStorm = attr->GetOwnerObj();
    // A default stands in for the text: the text itself is refused on every road, since a store
    // that accepted it would put it back over the default.
    const bool isDefault = Contains(text, "default");
    const std::string value = isDefault ? DefaultSourceName(singleStorm, names) : std::string(text);
    if (isDefault && (flags & 2)) AppMessageBox(names.toDefault, "", "");
    bool stored = false;
    if (isDefault && attr->GetStr(at) != value) stored = attr->StoreStr(value.c_str(), at) > 0;
    if (value != remembered) {
        const std::string previous = remembered;
        remembered = value;
        if (attr->GetStr(at) != value) stored = attr->StoreStr(value.c_str(), at) > 0 || stored;
        CAttr* periods = previous.rfind("default", 0) == 0 ? Find(singleStorm, kReturnPeriods) : nullptr;
        const double listed = CatalogDefaultOf(kReturnPeriods, "U_YEARS");
        if (periods && !FloatEqualTol(ValueAt(periods, 0, "U_YEARS", listed), listed, -0.01)) {
            if (periods->SetFloat(listed, 0, 0, kVariantInterval, "U_YEARS") > 0) AnnounceChange(periods);
            AppMessageBox(names.resetPeriod, "", "");
        }
    }
    if (stored) {
        AnnounceChange(attr);
        attr->NotifyViews();
    }
    return isDefault ? 0 : 1;
}

}  // namespace

int SingleStormSourceSync(CSubObj* singleStorm) {
    if (!singleStorm) return 0;
    const CEngineUpdateLock lock(AppEngine());
    CSubObj* owner = LiveOwnerOf(singleStorm);
    CAttr* manSource = Find(singleStorm, kMan.source);
    CAttr* soilSource = Find(singleStorm, kSoil.source);
    CAttr* horizSource = Find(singleStorm, "SINGLE_STORM_SOURCE_SLOPE_HORIZ");
    CAttr* steepSource = Find(singleStorm, "SINGLE_STORM_SOURCE_SLOPE_STEEP");
    CAttr* periods = Find(singleStorm, kReturnPeriods);
    CSubObj* internal = ObjectAt(Find(singleStorm, "SINGLE_STORM_SOURCE_INTERNAL_SLOPE_PTR"), 0);
    if (!internal) return 0;
    int result = SyncClimateAndContour(owner, internal, periods);
    result |= SyncManagement(manSource, internal, periods);
    result |= SyncSoil(soilSource, internal, periods);
    result |= SyncNumber(horizSource, Find(internal, "SLOPE_HORIZ"), "U_FOOT");
    result |= SyncNumber(steepSource, Find(internal, "SLOPE_STEEP"), "U_GRADE_SLOPE");
    return result;
}

int FnSingleStormSourceCheck(CAttr*, CSubObj* singleStorm) {
    CAttr* check = FnOutput("SINGLE_STORM_SOURCE_CHECK", singleStorm);
    if (!singleStorm || !check) return -1;
    for (const char* input : {kMan.source, kSoil.source, "SINGLE_STORM_SOURCE_SLOPE_HORIZ",
                              "SINGLE_STORM_SOURCE_SLOPE_STEEP"})
        GetParam(input, singleStorm);
    const int was = check->GetInt(0, 0);
    const int result = was == 0 || was == 1 ? CAttr::SetIntAt(check, was == 0 ? 1 : 0, 0, 0) : 0;
    return result | SingleStormSourceSync(singleStorm);
}

int FnSingleStormSourceSoilPtr(CAttr*, CSubObj* singleStorm) { return SourcePointerFn(singleStorm, kSoil); }

int FnSingleStormSourceManPtr(CAttr*, CSubObj* singleStorm) { return SourcePointerFn(singleStorm, kMan); }

std::string SSDefaultSourceSoilName(CSubObj* singleStorm, CAttr*) { return DefaultSourceName(singleStorm, kSoil); }

std::string SSDefaultSourceManName(CSubObj* singleStorm, CAttr*) { return DefaultSourceName(singleStorm, kMan); }

int ValidateSSSourceSoilPtr(CAttr* attr, const char* text, int index, int flags) {
    return ValidateSource(attr, text, index, flags, kSoil, false);
}

int ValidateSSSourceManPtr(CAttr* attr, const char* text, int index, int flags) {
    return ValidateSource(attr, text, index, flags, kMan, true);
}
