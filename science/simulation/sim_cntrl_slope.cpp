// The simulation control of a slope computed by cells and the simulation's values from the
// slope. The slope's settings are read as inputs of the running build; everything on the
// control, the simulation and the storm objects is found or created quietly.
#include "science/simulation/sim_cntrl_slope.h"

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/catalog/sub_ptr_attr.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "science/simulation/man_instance.h"
#include "science/simulation/sim_cells.h"
#include "science/simulation/sim_obj.h"
#include "science/simulation/sim_params.h"

namespace {

SimStormSourceSyncFn& StormSourceSync() {
    static SimStormSourceSyncFn sync = nullptr;
    return sync;
}

constexpr const char* kStormSequence = "SINGLE_STORM_MODEL_CHOICE_STORM_SEQUENCE";
constexpr const char* kUserEntered = "SINGLE_STORM_MODEL_CHOICE_USER_ENTERED";

/// The first value of a slope parameter in the unit, read as an input; 0 without it.
double SlopeFirst(const char* name, CSubObj* slope, const char* unit) {
    CAttr* attr = GetParam(name, slope);
    return attr && attr->GetCount() > 0 ? attr->GetFloat(0, 0, kVariantInterval, unit) : 0;
}

/// The control of the name: the one the simulation's pointer holds when it names it, else the
/// open one, else the model control renamed to it.
CSubObj* ControlOf(CSubObj* simulation, CAttr* pointer, const std::string& name) {
    if (pointer->GetStr(0) == name)
        if (CSubObj* held = pointer->GetObj(0)) return held;
    return GeneratedFileObj(simulation->CoreFiles(), name, "sim-controls");
}

/// What the synchronisation of a storm object settles, as texts: its choice, sources, user data
/// and return periods, and its internal slope's climate, contour system, management, soil,
/// length and steepness.
std::vector<std::string> StormState(CSubObj* storm) {
    std::vector<std::string> state;
    if (!storm) return state;
    auto add = [&state](CSubObj* object, const char* name) {
        CAttr* attr = object ? ParamIn(name, object, false) : nullptr;
        for (int i = 0; attr && i < attr->GetCount(); ++i) state.push_back(attr->GetStr(i));
        state.emplace_back("|");
    };
    for (const char* name :
         {"SINGLE_STORM_MODEL_CHOICE", "SINGLE_STORM_SOURCE_MAN_PTR", "SINGLE_STORM_SOURCE_SOIL_PTR",
          "SINGLE_STORM_USER_DATA_PTR", "SS_YEARLY_RETURN_PERIODS"})
        add(storm, name);
    CSubObj* internal = HeldObj(ParamIn("SINGLE_STORM_SOURCE_INTERNAL_SLOPE_PTR", storm, false));
    for (const char* name :
         {"CLIMATE_PTR", "CONTOUR_SYSTEM_PTR", "MAN_PTR", "SOIL_PTR", "SLOPE_HORIZ", "SLOPE_STEEP"})
        add(internal, name);
    return state;
}

/// The storm step: the control's storm object follows the slope's (copied on a run with the
/// engine's run flag), a storm sequence takes the slope's sources and is synchronised, a
/// user-entered storm takes the slope's data. Skipped without either storm object. A copy that
/// the synchronisation brings back to what the control held before is no change. A control
/// newly attached to the simulation whose storm model is not the slope's takes the slope's
/// storm object on an update too (a profile switched to cells), never keeping its default one.
void StormStep(CSubObj* slope, CSubObj* control, bool attached, QuietStores& stores) {
    CAttr* slopePointer = GetParam("SINGLE_STORM_EROSIVITY_PTR", slope);
    CSubObj* storm = slopePointer ? slopePointer->GetObj(0) : nullptr;
    if (!storm) return;
    const std::string model = GetParamStr("SINGLE_STORM_MODEL_CHOICE", storm, 0);
    CAttr* controlPointer = stores.Param("SIM_CNTRL_STORM_SEQUENCE_PTR", control);
    if (!controlPointer) return;
    std::vector<std::string> before;
    CSubObj* held = controlPointer->GetObj(0);
    const bool otherModel = held && ChoiceIn("SINGLE_STORM_MODEL_CHOICE", held, false) != model;
    const bool copied = EngineRunFlag() || (attached && otherModel);
    if (copied) {
        before = StormState(HeldObj(controlPointer));
        controlPointer->CopyFrom(slopePointer, true);
    }
    CSubObj* controlStorm = controlPointer->GetObj(0);
    if (!controlStorm) return;
    const std::string choice = ChoiceIn("SINGLE_STORM_MODEL_CHOICE", controlStorm, false);
    if (choice == kStormSequence) {
        stores.Text("SINGLE_STORM_SOURCE_MAN_PTR", controlStorm,
                    GetParamStr("SINGLE_STORM_SOURCE_MAN_PTR", storm, 0));
        stores.Text("SINGLE_STORM_SOURCE_SOIL_PTR", controlStorm,
                    GetParamStr("SINGLE_STORM_SOURCE_SOIL_PTR", storm, 0));
        const int synced = StormSourceSync() ? StormSourceSync()(controlStorm) : 0;
        if (synced > 0 && (!copied || StormState(controlStorm) != before)) stores.Count(1);
        // The source slope, its climate and its soil open before the storm sequence is computed.
        CSubObj* source = HeldObj(stores.Param("SINGLE_STORM_SOURCE_INTERNAL_SLOPE_PTR", controlStorm));
        if (!source) return;
        for (const char* name : {"CLIMATE_PTR", "SOIL_PTR"})
            if (CAttr* pointer = ParamIn(name, source, false)) pointer->GetObj(0);
    } else if (choice == kUserEntered) {
        const std::string data = GetParamStr("SINGLE_STORM_USER_DATA_PTR", storm, 0);
        CAttr* controlData = stores.Param("SINGLE_STORM_USER_DATA_PTR", controlStorm);
        if (controlData && controlData->GetStr(0) != data)
            controlData->SetStr(data.c_str(), 0, 0, kVariantInterval, nullptr);
    }
}

/// A switch of a slope's sub-object as 1 or 0 on the control's object of the same kind.
void SwitchToControl(const char* name, CSubObj* slopeObject, CSubObj* controlObject, QuietStores& stores) {
    if (!slopeObject || !controlObject) return;
    const int on = GetParamBool(name, slopeObject, 0);
    if (on < 0) return;
    stores.CountFlag(name, controlObject, on != 0);
}

/// The control's soil-carbon object takes the slope's switch; its aggregate object is the
/// slope's own, held by the control too.
void SoilModels(CSubObj* slope, CSubObj* control, QuietStores& stores) {
    CSubObj* carbon = GetParamPtr("SLOPE_CQESTR_OBJ_PTR", slope);
    // The control's own object, made where a new control has none loaded yet.
    CAttr* controlCarbon = stores.Param("SIM_CNTRL_CQESTR_OBJ_PTR", control);
    SwitchToControl("CQESTR_DO_CALC", carbon, controlCarbon ? controlCarbon->GetObj(0) : nullptr, stores);
    CSubObj* masc = GetParamPtr("SLOPE_MASC_OBJ_PTR", slope);
    auto* controlMasc = dynamic_cast<CSubPtrAttr*>(stores.Param("SIM_CNTRL_MASC_OBJ_PTR", control));
    if (!masc || !controlMasc) return;
    if (controlMasc->GetCount() < 1) controlMasc->SetDimSize(1);
    controlMasc->SetObj(masc, 0);
    SwitchToControl("MASC_DO_CALC", masc, controlMasc->GetLoadedObj(0), stores);
}

}  // namespace

void SimSetStormSourceSync(SimStormSourceSyncFn sync) {
    StormSourceSync() = sync;
}

std::string SimCntrlNameFor(CSubObj* simulation) {
    return "sim-controls\\" + SimCellNameBase(simulation);
}

std::string SlopeWaterBalanceChoice(CSubObj* slope) {
    CSubObj* waterBalance = slope ? GetParamPtr("SLOPE_WATER_BALANCE_OBJ_PTR", slope) : nullptr;
    const int use = waterBalance ? GetParamBool("USE_WATER_BALANCE_FOR_RUNOFF", waterBalance, 0) : -1;
    if (use < 0) return "SLOPE_DO_WATER_BALANCE_COEFF";
    return use ? "SLOPE_DO_WATER_BALANCE_YES" : "SLOPE_DO_WATER_BALANCE_NO";
}

int SimCntrlSetFromSlope(CSubObj* slope, CSubObj* simulation) {
    if (!slope || !simulation) return -1;
    QuietStores stores;
    CAttr* pointer = stores.Param("SIM_CNTRL_OBJ_PTR", simulation);
    if (!pointer) return -1;
    const std::string name = SimCntrlNameFor(simulation);
    const bool attached = pointer->GetStr(0) != name;
    CSubObj* control = ControlOf(simulation, pointer, name);
    if (!control) {
        AppMessageBox(kParamNotFoundMessage, "SIM_CNTRL_OBJ_PTR");
        return -1;
    }
    if (auto* file = dynamic_cast<CFileObj*>(control)) file->SetClone(true);

    stores.CountText("SIM_CNTRL_SLOPE_LENGTH_APPROACH", control,
                     GetParamStr("SLOPE_LENGTH_APPROACH", slope, 0));
    const std::string climate = GetParamStr("CLIMATE_PTR", slope, 0);
    stores.CountText("SIM_CNTRL_CLIMATE_PTR", control, climate);
    // A slope computed by cells always sorts its sediment by size bins; these stores tell nobody.
    stores.Text("SLOPE_SEDIMENT_APPROACH_CHOICE", slope, "SLOPE_SEDIMENT_APPROACH_CHOICE_BY_BIN");
    stores.Text("SLOPE_SEDIMENT_APPROACH", slope, "SEDIMENT_APPROACH_BY_BIN");
    stores.CountNumber("SIM_CNTRL_NUM_SED_BINS", control,
                       static_cast<int>(SlopeFirst("SLOPE_BIN_NUM_SED_CLASSES", slope, nullptr)), nullptr);
    stores.CountText("SIM_CNTRL_TILLAGE_BIOMASS_REDIST_METHOD", control,
                     GetParamStr("SLOPE_TILLAGE_BIOMASS_REDIST_METHOD", slope, 0));
    if (stores.failed) return -1;

    StormStep(slope, control, attached, stores);

    const std::string soil = GetParamStr("SEG_SOIL", slope, 0);
    stores.CountText("SIM_CNTRL_INITIAL_SOIL_PTR", control, soil);
    SoilModels(slope, control, stores);
    stores.CountText("SIM_CNTRL_DO_WATER_BALANCE", control, SlopeWaterBalanceChoice(slope));
    const int sorting = GetParamBool("SLOPE_USE_NEW_SED_SORTING", slope, 0);
    stores.CountFlag("SIM_CNTRL_USE_NEW_SED_ENRICHMENT", control, sorting > 0);
    GetParamSize("MAN_PTR", slope);
    const std::string management = GetParamSize("SEG_MAN", slope) > 0 ? GetParamStr("SEG_MAN", slope, 0) : "";
    stores.CountText("SIM_CNTRL_MAN_PTR", control, management);
    if (stores.failed) return -1;

    // Marked custom, so that a saved simulation names its control.
    pointer->SetStr(name.c_str(), 0, 0, kVariantInterval, nullptr);
    pointer->SetCustom(true);
    stores.CountText("SIM_CLIMATE_PTR", simulation, climate);
    stores.CountText("SIM_CELL_INITIAL_SOIL_PTR", simulation, soil);
    stores.CountNumber("SIM_CELL_INITIAL_LENGTH", simulation, SlopeFirst("SEG_HORIZ", slope, "U_FOOT"),
                       "U_FOOT");
    stores.CountNumber("SIM_CELL_INITIAL_STEEP", simulation,
                       SlopeFirst("SEG_STEEP", slope, "U_PERCENT_SLOPE"), "U_PERCENT_SLOPE");
    stores.CountNumber("SIM_CELL_INITIAL_ROW_GRADE", simulation,
                       SlopeFirst("SEG_ROW_GRADE", slope, "U_PERCENT_SLOPE"), "U_PERCENT_SLOPE");
    CAttr* instances = stores.Param("SIM_MAN_INSTANCE_PTR", simulation);
    if (stores.failed) return -1;
    if (CSubObj* instance = instances->GetObj(0)) {
        stores.Count(ManInstanceSetFromSlope(slope, instance, 0) > 0 ? 1 : 0);
    }
    return stores.changed;
}
