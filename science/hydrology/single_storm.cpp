// The lookup of the single-storm object that governs an object of a simulation, and the
// single-storm object's start function and model choice.
#include "science/hydrology/single_storm.h"

#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/notify.h"
#include "science/common/layer_controls.h"
#include "science/common/values.h"

namespace {

/// The inputs of the storm-sequence internal slope, which the user sets only for that model.
const char* const kSourceInputs[] = {"SINGLE_STORM_SOURCE_MAN_PTR", "SINGLE_STORM_SOURCE_SOIL_PTR",
                                     "SINGLE_STORM_SOURCE_SLOPE_HORIZ", "SINGLE_STORM_SOURCE_SLOPE_STEEP",
                                     "SINGLE_STORM_TILLAGE_RESET_PORTION"};

// A path read from a slope: through its coefficient object to the model's coefficients, ending at
// the initial-abstraction coefficient.
constexpr const char* kLambda = "#RD:SLOPE_COEFF_OBJ_PTR:#RD:COEFF_EROVAN_MODEL_PTR:ERV_COEFF_CN_INITIAL_ABSTRACTION_COEFF";

}  // namespace

// An owner that is not a CSubObj fails the cast and gives null, just as one no longer alive does.
CSubObj* LiveOwnerOf(CSubObj* object) {
    auto* owner = object ? dynamic_cast<CSubObj*>(object->GetOwner()) : nullptr;
    return CSubObj::IsLive(owner) ? owner : nullptr;
}

// Accepting a null object lets lookups be chained without a test between the steps.
CSubObj* ListedTarget(const char* pointer, CSubObj* object, int index) {
    return object ? ObjectAt(GetParamIfListed(pointer, object), index) : nullptr;
}

// Null has two meanings, told apart by broken: false for an owner type that has no such slope,
// true for a worksheet or plan whose pointers do not reach one.
CSubObj* SSCoefficientSlope(CSubObj* owner, bool& broken) {
    broken = false;
    if (CSubObj::IsType(owner, "SLOPE")) return owner;
    // A plan needs one step more than a worksheet; after this line both continue from a worksheet.
    CSubObj* worksheet = CSubObj::IsType(owner, "PLAN") ? ListedTarget("PLAN_WORK_SUMMARY_WORK_PTR", owner) : owner;
    if (!CSubObj::IsType(owner, "WORKSHEET") && !CSubObj::IsType(owner, "PLAN")) return nullptr;
    CSubObj* slope = CSubObj::IsType(worksheet, "WORKSHEET") ? ListedTarget("WORK_ALT_SLOPE_PTR", worksheet) : nullptr;
    broken = !CSubObj::IsType(slope, "SLOPE");
    return broken ? nullptr : slope;
}

// A result of 0 may be a real coefficient, an unsupported owner or a broken chain, so callers need
// broken to recognise the last. The simulation control clears it here because it bypasses
// SSCoefficientSlope.
double SSLambdaOf(CSubObj* owner, bool& broken) {
    if (CSubObj::IsType(owner, "SIMULATION_CONTROL_OBJ")) {
        broken = false;
        return ValueOr(GetParamIfListed("SIM_CNTRL_CN_INITIAL_ABSTRACTION_COEFF", owner), 0, nullptr, 0);
    }
    CSubObj* slope = SSCoefficientSlope(owner, broken);
    return slope ? ValueOr(GetParam(kLambda, slope), 0, nullptr, 0) : 0;
}

CSubObj* GetRootSingleStormObj(CSubObj* object) {
    if (!object) return nullptr;
    // Climbs until an owner is missing or is not a CSubObj; an object without an owner is its own
    // top.
    CSubObj* top = object;
    while (auto* owner = dynamic_cast<CSubObj*>(top->GetOwner())) top = owner;
    if (CSubObj::IsType(top, "WORKSHEET") || CSubObj::IsType(top, "SLOPE") || CSubObj::IsType(top, "PLAN"))
        return GetParamPtr("SINGLE_STORM_EROSIVITY_PTR", top);
    if (CSubObj::IsType(top, "MAN_SET_OBJ"))
        return GetParamPtr("SIM_CNTRL_STORM_SEQUENCE_PTR", GetParamPtr("MAN_SET_SIM_CNTRL_OBJ_PTR", top));
    return nullptr;
}

int FnSingleStormObj(CAttr*, CSubObj* singleStorm) {
    if (!singleStorm || !singleStorm->GetOwner()) return -1;
    const std::string choice = GetParamStr("SINGLE_STORM_MODEL_CHOICE", singleStorm, 0);
    const bool sequence = choice == "SINGLE_STORM_MODEL_CHOICE_STORM_SEQUENCE";
    // Only these three choices touch the inputs; under any other choice their editable state stays
    // as it was.
    if (sequence || choice == "SINGLE_STORM_MODEL_CHOICE_NORMAL" ||
        choice == "SINGLE_STORM_MODEL_CHOICE_USER_ENTERED")
        for (const char* name : kSourceInputs)
            if (CAttr* input = singleStorm->FindAttr(name)) input->SetEditable(sequence);
    // Sent after the inputs have been switched, so whatever reacts to it finds the new editable
    // state.
    singleStorm->CoreNotify(NOTIFY_ENTITY_INVALIDATE, singleStorm);
    if (CAttr* holder = singleStorm->GetOwnerAttr()) holder->NotifyViews();
    return 0;
}

// Neither reads nor writes the choice; the constant return value is its whole effect.
int FnSingleStormModelChoice(CAttr*, CSubObj*) {
    return 1;
}
