// The soil conditioning index and tillage intensity of a cell from its combinations.
#include "science/simulation/cell_summaries.h"

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/day_columns.h"
#include "science/common/layer_controls.h"
#include "science/common/outputs.h"
#include "science/common/slope_params.h"
#include "science/common/values.h"
#include "science/simulation/sim_cells.h"

double CellComboAverage(const char* name, CSubObj* cell) {
    CAttr* combos = cell ? GetParamIfListed("CELL_COMBO_PTR", cell) : nullptr;
    const int m = combos ? combos->GetCount() : 0;
    if (m == 0) return kNoValueFloat;
    double sum = 0;
    for (int i = 0; i < m; ++i) {
        CSubObj* combo = combos->GetObj(i);
        const double value = combo ? ValueAt(GetParamIfListed(name, combo), 0, nullptr, kNoValueFloat) : kNoValueFloat;
        if (value == kNoValueFloat) return kNoValueFloat;
        sum += value;
    }
    return sum / m;
}

int FnCellSCIResult(CAttr*, CSubObj* cell) {
    if (!cell) return 0;
    CAttr* stirOut = FnOutput("CELL_SCI_STIR_VAL", cell);
    CAttr* indexOut = FnOutput("CELL_SCI_RESULT", cell);
    int result = 0;
    if (!SimObjReadyToCalc(cell, 0, 0)) {
        for (CAttr* output : {stirOut, indexOut})
            if (output) result |= SimNotReadyStore(output) > 0;
        SimNotReadyReport(cell);
        return result;
    }
    const bool external = ChoiceOrDefault(GetParam("CELL_TYPE", cell)) == "CELL_TYPE_EXTERNAL";
    const double stir = external ? 0 : CellComboAverage("COMBO_SCI_STIR_VAL", cell);
    const double index = external ? 0 : CellComboAverage("COMBO_SCI_RESULT", cell);
    if (stirOut) result |= WriteEvery(stirOut, stir, nullptr);
    if (indexOut) result |= WriteEvery(indexOut, index, nullptr);
    return result;
}

ORVIX_REGISTER_FN(FnCellSCIResult);
