// The combinations behind a slope calculated by cells.
#include "science/erosion/combo_cells.h"

#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/layer_controls.h"
#include "science/common/slope_params.h"
#include "framework/util/message.h"
#include "science/common/day_columns.h"
#include "science/common/seg_day_helpers.h"
#include "science/simulation/sim_cells.h"

// Resolves each segment of a slope to its cell's combination by cell name, and handles the cases
// where that fails. The caller checks the simulation first, then readiness, and only then copies
// from the combinations. Outputs are listed before anything can fail, so the not-ready path knows
// which ones to fill.
SlopeCellCombos SlopeCellCombosOf(CSubObj* slope) {
    SlopeCellCombos cells;
    if (CFn* fn = GetCurrentCalcFn()) fn->GetAffectedAttrs(cells.outputs);
    cells.simulation = slope ? GetParamPtr("SLOPE_SIMULATION_OBJ_PTR", slope) : nullptr;
    if (!CSubObj::IsType(cells.simulation, "SIMULATION_OBJ")) {
        cells.simulation = nullptr;
        return cells;
    }
    CAttr* names = GetParam("HILLSLOPE_SEG_CELL_NAMES", slope);
    for (int i = 0, n = names ? names->GetCount() : 0; i < n; ++i) {
        CSubObj* cell = SimFindCellByName(cells.simulation, names->GetStr(i).c_str(), true);
        CSubObj* combo = cell ? GetParamPtr("CELL_COMBO_PTR", cell) : nullptr;
        // Null entries are kept too, so that a position in the list is still the segment's number.
        cells.combos.push_back(combo);
        if (combo && !SimObjReadyToCalc(combo, 0, 0)) {
            // Only the first combination that is not ready is reported; the loop goes on to look
            // up the rest.
            if (cells.ready) SimNotReadyReport(combo);
            cells.ready = false;
        }
    }
    return cells;
}

int SlopeCellsNotReady(SlopeCellCombos& cells) {
    int result = 0;
    for (CAttr* output : cells.outputs)
        if (output) result |= SimNotReadyStore(output) > 0;
    // Emptied once stored, so the list again holds only outputs still to fill.
    cells.outputs.RemoveAll();
    return result;
}

int SlopeCellUnresolved(CAttr* output, int segment, CSubObj* slope) {
    AppMessageBox("MB_SLOPE_SEGMENT_CELL_UNRESOLVED", CSubObj::GetFilename(slope).c_str(), nullptr, MSG_ONCE_PER_ARGS,
                  0);
    // The message has already been shown by here, even without an output to fill.
    if (!output) return 0;
    CBulkWrite write(output, nullptr);
    // Only this segment's column is written, so the other segments keep their values.
    write.Column(segment, std::vector<double>(output->Dims().GetSize(0), kNoValueFloat));
    return write.Done();
}
