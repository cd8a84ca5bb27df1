// The combinations behind a slope calculated by cells, as the erosion factors of its segments
// copy them: each segment's combination through its cell, whether every one of them is ready,
// and the outputs of the running function that a copy has still to fill.
#pragma once
#include <vector>

#include "framework/util/containers.h"

class CAttr;
class CSubObj;

/// The segments' combinations of a slope by cells, read through the recording look-ups.
struct SlopeCellCombos {
    CSubObj* simulation = nullptr;   ///< SLOPE_SIMULATION_OBJ_PTR, null when it is none
    std::vector<CSubObj*> combos;    ///< by segment; null where the cell or its combination is missing
    bool ready = true;               ///< every combination found may be calculated
    RArray<CAttr*> outputs;          ///< the running function's outputs not yet filled
};

/// The combinations of the slope's segment cells (HILLSLOPE_SEG_CELL_NAMES) and the running
/// function's outputs.
SlopeCellCombos SlopeCellCombosOf(CSubObj* slope);
/// A combination that is not ready: every output left on the list takes the no value, and
/// the not-ready message is shown once. The OR of the stores.
int SlopeCellsNotReady(SlopeCellCombos& cells);
/// A segment whose cell does not resolve: its column of the daily output takes the no value
/// and the message for it is shown once. The OR of the stores.
int SlopeCellUnresolved(CAttr* output, int segment, CSubObj* slope);
