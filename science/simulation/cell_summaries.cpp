// The yearly detachment values of a cell from its combination's days, and its soil
// conditioning index and tillage intensity from its combinations.
#include "science/simulation/cell_summaries.h"

#include <string>
#include <vector>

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
#include "science/common/constants.h"
#include "science/common/weighted_day_mean.h"
#include "science/simulation/sim_cells.h"

namespace {

// Besides sizing both name lists, this is the position of the detachment output in the list
// FnCellAvgAnnDetachVals builds, since that one is added after the six means.
constexpr int kFractions = 6;
/// The cell's means and the combination's daily values they weigh, in the same order.
constexpr const char* kFractionOutputs[kFractions] = {
    "CELL_AVG_ANN_TOTAL_SURF_COVER",     "CELL_AVG_ANN_SLOPE_LENGTH_EXPON", "CELL_AVG_ANN_SURF_COVER_EFF_VAL",
    "CELL_AVG_ANN_RILL_INTERRILL_RATIO", "CELL_AVG_ANN_RILL_RATIO_A2",      "CELL_AVG_ANN_RILL_RATIO_A4"};
// Paired with the outputs by position alone: a name moved in one list must move in the other, or a
// mean lands in the wrong output.
constexpr const char* kFractionInputs[kFractions] = {
    "SIM_DAY_TOTAL_SURF_COVER",     "SIM_DAY_SLOPE_LENGTH_EXPON", "SIM_DAY_SURF_COVER_EFF_VAL",
    "SIM_DAY_RILL_INTERRILL_RATIO", "SIM_DAY_RILL_RATIO_A2",      "SIM_DAY_RILL_RATIO_A4"};
constexpr const char* kDetachOutput = "CELL_AVG_ANN_DETACH_RATE";

}  // namespace

// One missing value gives up the whole mean instead of averaging the rest, so a result always
// covers all combinations. Values 40, 60 and 80 give 60; 40, 60 and a no value give the no value.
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

int FnCellAvgAnnDetachVals(CAttr*, CSubObj* cell) {
    if (!cell) return 0;
    std::vector<CAttr*> outputs;
    // Outputs not found are kept as null entries, so that position k still matches input k; each
    // write checks for null.
    for (const char* name : kFractionOutputs) outputs.push_back(FnOutput(name, cell));
    outputs.push_back(FnOutput(kDetachOutput, cell));
    // Puts one value in all seven outputs. The no value takes the not-ready store, any other value
    // the ordinary write.
    auto storeAll = [&](double value) {
        int result = 0;
        for (CAttr* output : outputs)
            if (output) result |= value == kNoValueFloat ? SimNotReadyStore(output) > 0 : WriteEvery(output, value, nullptr);
        return result;
    };
    // The cell's own status is tested first, and the readiness check runs only when that status is
    // ready. The outputs are set before the cell is reported.
    if (ChoiceOrDefault(GetParam("CELL_STATUS", cell)) != "CELL_STATUS_READY" || !SimObjReadyToCalc(cell, 0, 0)) {
        const int result = storeAll(kNoValueFloat);
        SimNotReadyReport(cell);
        return result;
    }
    const std::string type = ChoiceOrDefault(GetParam("CELL_TYPE", cell));
    // A cell of another type gets a real 0, not the no value: the question does not apply to it,
    // so nothing is missing.
    if (type != "CELL_TYPE_HILLSLOPE_TOP" && type != "CELL_TYPE_HILLSLOPE_GENERAL") return storeAll(0);
    CSubObj* climate = ObjectAt(GetParam("CELL_CLIMATE_PTR", cell), 0);
    if (climate) GetParamIfListed("EI_DAILY_IN_USE", climate);
    const int n = GetParamSize("CELL_DAY_IN_SIM", cell);
    CSubObj* combo = ObjectAt(GetParam("CELL_COMBO_PTR", cell), 0);
    // Unlike the not-ready case, this stores the no value without a report. It also keeps n above
    // 0 for the yearly rate at the end.
    if (n <= 0 || !combo) return storeAll(kNoValueFloat);

    // Read once, because the same daily weights serve all six means.
    std::vector<double> erosivity = DayColumn(GetParam("SIM_DAY_EROSIVITY_COMBO", combo), 0, n, "U_ENGLISH_EROS_STORM", 0);
    int result = 0;
    for (int k = 0; k < kFractions; ++k) {
        const double mean = WeightedDayMean(erosivity, DayColumn(GetParam(kFractionInputs[k], combo), 0, n, nullptr, kNoValueFloat));
        if (outputs[k]) result |= WriteEvery(outputs[k], mean, nullptr);
    }
    double detached = 0;
    for (double value : DayColumn(GetParam("CELL_SIM_DAY_DETACH", cell), 0, n, "U_TON_P_AC", kNoValueFloat))
        if (value != kNoValueFloat) detached += value;
    // Scales the sum over the simulated days to one year: 3 tons per acre over 730 days give 3 x
    // 365 / 730 = 1.5 a year.
    if (outputs[kFractions]) result |= WriteEvery(outputs[kFractions], detached * kYearDays / n, "U_TON_P_AC_YR");
    return result;
}

// Both outputs follow the same path: the no value when not ready, 0 for an external cell,
// otherwise the mean from CellComboAverage, which may itself be the no value.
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
    // The combinations of an external cell are not read at all, so a missing value there cannot
    // turn its 0 into the no value.
    const double stir = external ? 0 : CellComboAverage("COMBO_SCI_STIR_VAL", cell);
    const double index = external ? 0 : CellComboAverage("COMBO_SCI_RESULT", cell);
    if (stirOut) result |= WriteEvery(stirOut, stir, nullptr);
    if (indexOut) result |= WriteEvery(indexOut, index, nullptr);
    return result;
}

ORVIX_REGISTER_FN(FnCellAvgAnnDetachVals);
ORVIX_REGISTER_FN(FnCellSCIResult);
