// The by-cell form of the daily and event segment functions of the hydrology.
#include "science/hydrology/slope_from_cells.h"

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "science/common/outputs.h"
#include "science/common/seg_day_helpers.h"
#include "science/simulation/sim_cells.h"

namespace {

template <class Copy>
Copy& Installed() {
    static Copy copy = nullptr;
    return copy;
}

/// The running function's outputs filled by the copies (each given the output, the pending
/// list and the result so far); what no copy filled set to the no value. -1 without the slope's
/// simulation or when a copy fails.
template <class Copies>
int FillFromCells(CSubObj* slope, Copies copies) {
    if (!CSubObj::IsType(SlopeSimulationObj(slope), "SIMULATION_OBJ")) return -1;
    RArray<CAttr*> outputs;
    if (CFn* fn = GetCurrentCalcFn()) fn->GetAffectedAttrs(outputs);
    int result = 0;
    if (!copies(outputs, result)) return -1;
    AttrsSetNoValue(outputs, result);
    return result;
}

/// One copy into the output of the name: false when it failed.
template <class Copy>
bool CopyInto(const char* target, int& result, Copy copy) {
    CAttr* output = SizedOutput(target);
    if (!output) return true;
    const int copied = copy(output);
    if (copied < 0) return false;
    result |= copied;
    return true;
}

}  // namespace

void HydrologySetCellsDailyCopy(SlopeCellsDailyCopy copy) { Installed<SlopeCellsDailyCopy>() = copy; }
void HydrologySetCellsEventCopy(SlopeCellsEventCopy copy) { Installed<SlopeCellsEventCopy>() = copy; }
void HydrologySetCellsYearlyCopy(SlopeCellsYearlyCopy copy) { Installed<SlopeCellsYearlyCopy>() = copy; }

int SlopeDailyFromCells(CSubObj* slope, std::initializer_list<CellSeriesCopy> copies) {
    SlopeCellsDailyCopy copy = Installed<SlopeCellsDailyCopy>();
    if (!copy) return -1;
    return FillFromCells(slope, [&](RArray<CAttr*>& outputs, int& result) {
        for (const CellSeriesCopy& c : copies)
            if (!CopyInto(c.target, result, [&](CAttr* output) {
                    return copy(c.source, output, c.unit, c.unit, c.dayOffset, 1.0, outputs, slope);
                }))
                return false;
        return true;
    });
}

int SlopeEventsFromCells(CSubObj* slope, std::initializer_list<CellEventCopy> events,
                         std::initializer_list<CellEventCopy> yearly) {
    SlopeCellsEventCopy copy = Installed<SlopeCellsEventCopy>();
    SlopeCellsYearlyCopy yearlyCopy = Installed<SlopeCellsYearlyCopy>();
    if (!copy) return -1;
    return FillFromCells(slope, [&](RArray<CAttr*>& outputs, int& result) {
        for (const CellEventCopy& c : events)
            if (!CopyInto(c.target, result, [&](CAttr* output) { return copy(c.source, output, c.unit, c.unit, 1.0, outputs, slope); }))
                return false;
        // Without the yearly copy its outputs stay pending and take the no value.
        if (yearlyCopy)
            for (const CellEventCopy& c : yearly)
                if (!CopyInto(c.target, result, [&](CAttr* output) { return yearlyCopy(slope, c.source, output, 1.0, outputs); }))
                    return false;
        return true;
    });
}
