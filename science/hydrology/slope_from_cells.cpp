// The by-cell form of the daily segment functions of the hydrology.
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

SlopeCellsDailyCopy& InstalledCopy() {
    static SlopeCellsDailyCopy copy = nullptr;
    return copy;
}

}  // namespace

void HydrologySetCellsDailyCopy(SlopeCellsDailyCopy copy) { InstalledCopy() = copy; }

int SlopeDailyFromCells(CSubObj* slope, std::initializer_list<CellSeriesCopy> copies) {
    SlopeCellsDailyCopy copy = InstalledCopy();
    if (!copy || !CSubObj::IsType(SlopeSimulationObj(slope), "SIMULATION_OBJ")) return -1;
    RArray<CAttr*> outputs;
    if (CFn* fn = GetCurrentCalcFn()) fn->GetAffectedAttrs(outputs);
    int result = 0;
    for (const CellSeriesCopy& c : copies) {
        CAttr* output = SizedOutput(c.target);
        if (!output) continue;
        const int copied = copy(c.source, output, c.unit, c.unit, c.dayOffset, 1.0, outputs, slope);
        if (copied < 0) return -1;
        result |= copied;
    }
    AttrsSetNoValue(outputs, result);
    return result;
}
