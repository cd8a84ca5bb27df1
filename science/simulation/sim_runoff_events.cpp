// The runoff events of a simulation at its outlet: the event values of the cell that drains into
// the outlet cell, copied entry by entry; the no value where the simulation is not ready or its
// network has no outlet with a cell above it.
#include "science/simulation/sim_runoff_events.h"

#include <string>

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

ORVIX_REGISTER_FN(FnSimRunoffEventVals);
