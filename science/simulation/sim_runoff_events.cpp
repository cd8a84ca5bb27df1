// The runoff events of a simulation at its outlet: the event values of the cell that drains into
// the outlet cell, copied entry by entry, and the soil layers' erodibility of the first hillslope
// cell upstream on each event's management day; the no value where the simulation is not ready
// or its network has no outlet with such a cell above it.
#include "science/simulation/sim_runoff_events.h"

#include <algorithm>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/layer_controls.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/simulation/sim_cells.h"

namespace {

/// The event values X of CELL_RUNOFF_EVENT_X copied to SIM_RUNOFF_EVENT_X; DATE first, the root.
constexpr const char* kEventValues[] = {
    "DATE",
    "SIM_DAY_INDEX",
    "PPT_DEPTH",
    "DURATION",
    "RAIN_DATA_DURATION",
    "PPT_START_TIME",
    "PPT_TIME_TO_PEAK",
    "NUM_EVENTS",
    "NORMAL_RUNOFF_DEPTH",
    "RUNOFF_DEPTH",
    "ADJUST_NET_RUNOFF_DEPTH",
    "ADJUST_NET_INFIL",
    "EVENT_EROSIVITY",
    "RUNOFF_RATE",
    "SED_DEL",
    "RUNOFF_DEL_RATE",
    "MANNINGS_N",
    "OP_DEPTH",
    "TILL_SINCE_LAST",
    "ADJUST_RUNOFF_DEPTH",
    "ADJUST_DISCHARGE",
    "SED_CONC"};
constexpr const char* kClassMass = "SED_CLASS_MASS";

/// The soil layers' values of an event, each from the combination's value of its residue layer
/// on the event's management day, read in the output's unit.
struct LayerCopy {
    const char* output;
    const char* source;
    const char* unit;
};
constexpr LayerCopy kLayerCopies[] = {
    {"SIM_RUNOFF_EVENT_SOIL_LAYER_CHEN_BULK_DENSITY", "RES_LAYER_MAN_DAY_CHEN_BULK_DENSITY", "U_G_P_CM3"},
    {"SIM_RUNOFF_EVENT_SOIL_LAYER_CHEN_CRITICAL_SHEAR", "RES_LAYER_MAN_DAY_CHEN_CRITICAL_SHEAR", "U_N_P_M2"},
    {"SIM_RUNOFF_EVENT_SOIL_LAYER_CHEN_ERODIBILITY", "RES_LAYER_MAN_DAY_CHEN_ERODIBILITY", "U_SEC_P_M"},
    {"SIM_RUNOFF_EVENT_SOIL_LAYER_EPHGEE_TIME_SINCE_TILLAGE", "RES_LAYER_MAN_DAY_EPHGEE_TIME_SINCE_TILLAGE", "U_DAYS"},
    {"SIM_RUNOFF_EVENT_SOIL_LAYER_EPHGEE_CRITICAL_SHEAR", "RES_LAYER_MAN_DAY_EPHGEE_CRITICAL_SHEAR", "U_N_P_M2"},
    {"SIM_RUNOFF_EVENT_SOIL_LAYER_EPHGEE_ERODIBILITY", "RES_LAYER_MAN_DAY_EPHGEE_ERODIBILITY", "U_SEC_P_M"},
    {"SIM_RUNOFF_EVENT_SOIL_LAYER_VOSK_BULK_DENSITY", "RES_LAYER_MAN_DAY_VOSK_CHANNEL_BD", "U_G_P_CM3"},
    {"SIM_RUNOFF_EVENT_SOIL_LAYER_VOSK_CRITICAL_SHEAR", "RES_LAYER_MAN_DAY_VOSK_CRITICAL_SHEAR", "U_N_P_M2"},
    {"SIM_RUNOFF_EVENT_SOIL_LAYER_VOSK_ERODIBILITY", "RES_LAYER_MAN_DAY_VOSK_ERODIBILITY", "U_SEC_P_M"},
    {"SIM_RUNOFF_EVENT_SOIL_LAYER_WELLS_CRITICAL_SHEAR", "RES_LAYER_MAN_DAY_WELLS_CRITICAL_SHEAR", "U_N_P_M2"},
    {"SIM_RUNOFF_EVENT_SOIL_LAYER_WELLS_ERODIBILITY", "RES_LAYER_MAN_DAY_WELLS_ERODIBILITY", "U_CM3_P_N_S"},
    {"SIM_RUNOFF_EVENT_SOIL_LAYER_VOID_RATIO", "RES_LAYER_MAN_DAY_VOID_RATIO", "U_NONE"}};
/// The combination's first two residue layers are not soil layers of the simulation.
constexpr int kFirstSoilLayer = 2;

std::string SimName(const char* value) { return std::string("SIM_RUNOFF_EVENT_") + value; }
std::string CellName(const char* value) { return std::string("CELL_RUNOFF_EVENT_") + value; }

/// The lists cut to one entry and every output the no value.
int StoreNotReady(CSubObj* simulation) {
    int result = 0;
    for (const char* root : {"SIM_RUNOFF_EVENT_DATE", "SIM_NUM_SED_CLASSES"})
        if (CAttr* output = FnOutput(root, simulation)) {
            const int before = output->GetCount();
            output->SetDimSize(1);
            result |= output->GetCount() != before ? 1 : 0;
        }
    for (const char* value : kEventValues)
        if (CAttr* output = SizedOutput(SimName(value).c_str(), simulation)) result |= SimNotReadyStore(output) > 0;
    for (const char* name : {"SIM_NUM_SED_CLASSES", "SIM_RUNOFF_EVENT_SED_CLASS_MASS"})
        if (CAttr* output = SizedOutput(name, simulation)) result |= SimNotReadyStore(output) > 0;
    return result;
}

/// The layer list cut to one entry and every layer output the no value.
int StoreLayersNotReady(CSubObj* simulation) {
    int result = 0;
    if (CAttr* layers = FnOutput("SIM_SOIL_LAYERS", simulation)) {
        const int before = layers->GetCount();
        layers->SetDimSize(1);
        result |= layers->GetCount() != before ? 1 : 0;
        result |= SimNotReadyStore(layers) > 0;
    }
    for (const LayerCopy& copy : kLayerCopies)
        if (CAttr* output = SizedOutput(copy.output, simulation)) result |= SimNotReadyStore(output) > 0;
    return result;
}

bool IsHillslope(CSubObj* cell) {
    const std::string type = GetParamStr("CELL_TYPE", cell, 0);
    return type == "CELL_TYPE_HILLSLOPE_TOP" || type == "CELL_TYPE_HILLSLOPE_GENERAL";
}

/// The first hillslope cell upstream of the outlet along first uphill links, in at most as
/// many steps as the simulation has cells (a loop of other cells ends); null without.
CSubObj* FirstHillslopeUpstream(CSubObj* simulation) {
    const int steps = GetParamSize("SIM_CELL_PTR", simulation);
    CSubObj* cell = SimFirstUphillCell(simulation, SimOutletCell(simulation));
    for (int step = 0; cell && step < steps; ++step) {
        if (IsHillslope(cell)) return cell;
        cell = SimFirstUphillCell(simulation, cell);
    }
    return nullptr;
}

/// The management day of a simulation day in the combination's management set; -1 without.
int ManagementDayOf(CSubObj* combo, int simDay) {
    CSubObj* set = ObjectAt(GetParamIfListed("COMBO_MAN_SET_PTR", combo), 0);
    CAttr* index = set ? GetParamIfListed("MAN_SET_MAN_DAY_INDEX_IN_SIM", set) : nullptr;
    const int column = IntAt(GetParamIfListed("COMBO_MAN_SET_INDEX", combo), 0, 0);
    if (!index || simDay < 0 || simDay >= index->Dims().GetSize(0) || column >= index->Dims().GetSize(1)) return -1;
    return index->GetIntAt(simDay, column);
}

}  // namespace

CSubObj* SimOutletCell(CSubObj* simulation) {
    CAttr* types = simulation ? GetParam("SIM_CELL_TYPE", simulation) : nullptr;
    CAttr* cells = simulation ? GetParam("SIM_CELL_PTR", simulation) : nullptr;
    for (int i = 0, n = types ? types->GetCount() : 0; i < n; ++i)
        if (types->GetStr(i) == "CELL_TYPE_EXTERNAL") return cells ? ObjectAt(cells, i) : nullptr;
    return nullptr;
}

CSubObj* SimFirstUphillCell(CSubObj* simulation, CSubObj* cell) {
    CAttr* uphill = cell ? GetParamIfListed("CELL_UPHILL_CELL_NAME", cell) : nullptr;
    if (!uphill || uphill->GetCount() < 1) return nullptr;
    GetParam("SIM_CELL_PTR", simulation);
    return SimFindCellByName(simulation, uphill->GetStr(0).c_str(), true);
}

int FnSimRunoffEventVals(CAttr*, CSubObj* simulation) {
    if (!simulation) return 0;
    if (!SimObjReadyToCalc(simulation, 0, 0)) {
        const int result = StoreNotReady(simulation);
        SimNotReadyReport(simulation);
        return result;
    }
    CSubObj* source = SimFirstUphillCell(simulation, SimOutletCell(simulation));
    if (!source) return StoreNotReady(simulation);
    CSubObj* control = ObjectAt(GetParam("SIM_CNTRL_OBJ_PTR", simulation), 0);
    const int classes = control ? WholeOr(GetParamIfListed("SIM_CNTRL_NUM_SED_BINS", control), 0, nullptr, 0) : 0;
    int result = 0;
    if (CAttr* labels = FnOutput("SIM_NUM_SED_CLASSES", simulation)) {
        labels->SetDimSize(classes);
        result |= FnIndexFromOne(labels, simulation) > 0;
    }
    CAttr* dates = GetParamIfListed(CellName("DATE").c_str(), source);
    if (CAttr* root = FnOutput("SIM_RUNOFF_EVENT_DATE", simulation)) {
        const int before = root->GetCount();
        root->SetDimSize(dates ? dates->GetCount() : 0);
        result |= root->GetCount() != before ? 1 : 0;
    }
    for (const char* value : kEventValues) {
        CAttr* output = SizedOutput(SimName(value).c_str(), simulation);
        CAttr* from = GetParamIfListed(CellName(value).c_str(), source);
        if (!output) continue;
        result |= from ? AttrCopyScaled(from, output, nullptr, nullptr, 0, 0, 0, 1.0) > 0 : SimNotReadyStore(output) > 0;
    }
    if (CAttr* output = SizedOutput(SimName(kClassMass).c_str(), simulation)) {
        CAttr* from = GetParamIfListed(CellName(kClassMass).c_str(), source);
        const int held = from ? from->Dims().GetSize(1) : 0;
        for (int c = 0; c < classes; ++c) {
            if (c < held) {
                result |= AttrCopyScaled(from, output, nullptr, nullptr, c, c, 0, 1.0) > 0;
                continue;
            }
            for (int i = 0; i < output->Dims().GetSize(0); ++i)
                result |= output->SetFloat(kNoValueFloat, i, c, kVariantInterval, nullptr) > 0;
        }
    }
    return result;
}

int FnSimRunoffEventErodibilityVals(CAttr*, CSubObj* simulation) {
    if (!simulation) return 0;
    if (!SimObjReadyToCalc(simulation, 0, 0)) {
        const int result = StoreLayersNotReady(simulation);
        SimNotReadyReport(simulation);
        return result;
    }
    CSubObj* source = FirstHillslopeUpstream(simulation);
    CSubObj* combo = source ? ObjectAt(GetParam("CELL_COMBO_PTR", source), 0) : nullptr;
    if (!combo) return StoreLayersNotReady(simulation);
    const int layers = std::max(0, GetParamSize("MAN_RES_LAYERS", combo) - kFirstSoilLayer);
    int result = 0;
    if (CAttr* labels = FnOutput("SIM_SOIL_LAYERS", simulation)) {
        labels->SetDimSize(layers);
        result |= FnIndexFromOne(labels, simulation) > 0;
    }
    // The events that have an entry of the simulation's event list; the entries beyond the
    // combination's events have no value.
    CAttr* simDays = GetParamIfListed("COMBO_RUNOFF_EVENT_SIM_DAY_INDEX", combo);
    const int comboEvents = GetParamSize("COMBO_RUNOFF_EVENT_DATE", combo);
    std::vector<int> manDays;
    for (int j = 0; j < comboEvents; ++j) manDays.push_back(ManagementDayOf(combo, IntAt(simDays, j, -1)));
    for (const LayerCopy& copy : kLayerCopies) {
        CAttr* output = SizedOutput(copy.output, simulation);
        if (!output) continue;
        CAttr* from = GetParamIfListed(copy.source, combo);
        const int events = output->Dims().GetSize(0);
        for (int j = 0; j < events; ++j)
            for (int l = 0; l < layers; ++l) {
                const bool held = from && j < comboEvents && manDays[j] >= 0 && manDays[j] < from->Dims().GetSize(0);
                const double value = held ? from->GetFloat(manDays[j], l + kFirstSoilLayer, kVariantInterval, copy.unit)
                                          : kNoValueFloat;
                result |= output->SetFloat(value, j, l, kVariantInterval, value == kNoValueFloat ? nullptr : copy.unit) > 0;
            }
    }
    return result;
}

ORVIX_REGISTER_FN(FnSimRunoffEventVals);
ORVIX_REGISTER_FN(FnSimRunoffEventErodibilityVals);
