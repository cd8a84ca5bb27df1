// The inputs and the non-finite guard that the segment factors share.
#include "science/erosion/seg_factor_inputs.h"

#include <cmath>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/core/engine.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/outputs.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/seg_state.h"
#include "science/common/slope_params.h"
#include "science/simulation/sim_cells.h"
#include "science/slope/slope_cells.h"
#include "science/common/values.h"

// Holds the steps that segment factor functions have in common: telling whether the slope is
// calculated by cells, filling the running function's outputs from the segment cells, and
// replacing numbers that are not finite. ErosionCellCopies accounts for every output of the
// function, since each is copied, left to the caller or set to the no value. ErosionFiniteGuard
// filters values one at a time and remembers a bad one, so Report belongs after the last value.
bool ErosionSlopeByCell(CSubObj* slope) {
    return ChoiceOrDefault(GetParam("SLOPE_APPROACH", slope)) == "SLOPE_APPROACH_BY_CELL";
}

int ErosionCellCopies(CSubObj* slope, std::initializer_list<CellColumnCopy> copies,
                      std::initializer_list<const char*> kept) {
    if (!SlopeSimulationObj(slope)) return -1;
    RArray<CAttr*> outputs;
    if (CFn* fn = GetCurrentCalcFn()) fn->GetAffectedAttrs(outputs);
    int result = 0;
    for (const CellColumnCopy& copy : copies) {
        const int copied = SlopeCellsSetDaily(copy.comboParam, SizedOutput(copy.output, slope), copy.unit, copy.unit,
                                              copy.dayOffset, 1.0, outputs, slope);
        if (copied < 0) return -1;
        result |= copied;
    }
    // Kept outputs leave the list before the rest are cleared, so what the caller stores in them
    // is not overwritten.
    for (const char* name : kept) PtrArrayRemove(outputs, static_cast<const CAttr*>(FnOutput(name, slope)));
    AttrsSetNoValue(outputs, result);
    return result;
}

double ErosionFiniteGuard::operator()(double value) {
    if (std::isfinite(value)) return value;
    m_bad = true;
    return kNoValueFloat;
}

void ErosionFiniteGuard::Report() const {
    if (m_bad)
        AppMessageBox("MB_EROSION_FACTOR_NOT_A_NUMBER", CSubObj::GetFilename(m_slope).c_str(), m_output.c_str(),
                      MSG_ONCE_PER_ARGS, 0);
}
