// The C-plus factor and the ponding adjustment of a combination, day by day.
#include <cmath>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/layer_controls.h"
#include "science/common/slope_params.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/outputs.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/values.h"
#include "science/erosion/c_plus.h"
#include "science/erosion/combo_factors.h"
#include "science/hydrology/design_storm_runoff.h"

namespace {

/// The erosivity (U_ENGLISH_EROS_STORM) of the design storm whose runoff sets the ponding.
constexpr double kPondingStormErosivity = 200;
/// The curve number of the one-day form's design storm.
constexpr double kOneDayCurveNumber = 89;

}  // namespace

double ComboEffectiveContourFactor(double factor, double critical, double length) {
    // The tolerance lets a position a hair below 0 count as 0, which means the practice fails from
    // the top, not that it holds throughout.
    if (critical < -kZeroBelow) return factor;
    // Written as a negation so that a length that is not a number also gives 1. It also keeps the
    // division by the length away from 0.
    if (!(length > kZeroBelow)) return 1;
    // With factor 0.6, critical position 50 and length 200, the upper 50 ft take 0.6 and the other
    // 150 ft take 1: (30 + 150) / 200 = 0.9.
    return EffectiveContourFactor(factor, critical, 0, length);
}

int FnSimDayCPlus(CAttr*, CSubObj* combo) {
    CAttr* output = SizedOutput("SIM_DAY_C_PLUS", combo);
    if (!combo || !output) return 0;
    int result = 0;
    // When the combination is not ready, the helper sets the result to return and no factor is
    // read.
    if (!ComboReadyOrNoValues(combo, {output}, result)) return result;
    const int days = ComboDays(combo);
    const double length = ValueOr(GetParam("COMBO_LENGTH", combo), 0, "U_FOOT", 0);
    // Looked up only to record the dependency; the value plays no part in the product.
    GetParam("COMBO_LENGTH_TO_BOTTOM", combo);
    CAttr* erosivity = GetParam("SIM_DAY_EROSIVITY_COMBO", combo);
    CAttr* cover = GetParam("SIM_DAY_C_FACTOR", combo);
    CAttr* contour = GetParam("SIM_DAY_CONTOUR_FACTOR", combo);
    CAttr* critical = GetParam("SIM_DAY_CRITICAL_LENGTH", combo);
    CAttr* ridge = GetParam("SIM_DAY_RIDGE_EFFECT", combo);
    // Without its factors a day's C-plus is not known.
    if (!cover || !contour || !critical || !ridge) return WriteEvery(output, kNoValueFloat, nullptr);
    const ColumnView e = DayColumnView(erosivity, 0, days, nullptr);
    const ColumnView c = DayColumnView(cover, 0, days, "U_FRACTION");
    const ColumnView f = DayColumnView(contour, 0, days, "U_FRACTION");
    const ColumnView position = DayColumnView(critical, 0, days, "U_FOOT");
    const ColumnView re = DayColumnView(ridge, 0, days, "U_NONE");
    // Days skipped below keep this 0, so a day without erosivity has a C-plus of 0 whatever its
    // cover.
    std::vector<double> values(days, 0.0);
    for (int i = 0; i < days; ++i)
        if (!(e[i] < kZeroBelow)) values[i] = re[i] * c[i] * ComboEffectiveContourFactor(f[i], position[i], length);
    return WriteValues(output, values, "U_FRACTION");
}

// Three forms are tried in order: the single day, the frozen climate, then day by day. The single
// day comes first, so the frozen choice does not affect it.
int FnSimDayPondingAdjustment(CAttr*, CSubObj* combo) {
    CAttr* output = SizedOutput("SIM_DAY_PONDING_ADJUSTMENT", combo);
    if (!combo || !output) return 0;
    CSubObj* climate = ComboClimate(combo);
    CAttr* frozen = climate ? GetParamIfListed("CHOOSE_FROZEN_EI", climate) : nullptr;
    // Another look-up made for its dependency alone.
    if (climate) GetParamIfListed("EI_DAILY_IN_USE", climate);
    CAttr* steep = GetParam("SIM_DAY_STEEP", combo);
    const DesignStormRunoff storm(combo, DesignStormRunoff::ComboInputs{});
    if (ComboIsOneDay(combo)) {
        // The one-day form takes its runoff at the fixed curve number and does not read
        // SIM_DAY_CN.
        const double runoff = storm.Depth(0, 0, true, kOneDayCurveNumber, kPondingStormErosivity);
        GetParam("SIM_DAY_EI_COMBO", combo);
        return WriteValues(output, {PondingAdjustment(std::fabs(ValueAt(steep, 0, "U_PERCENT_SLOPE", 0)), runoff)},
                           "U_FRACTION");
    }
    // A multiplier of 1 leaves the detachment as it is.
    if (frozen && frozen->GetCount() > 0 && frozen->GetInt(0, 0) == 1) return WriteEvery(output, 1.0, "U_FRACTION");
    const int days = ComboDays(combo);
    if (days <= 0) return 0;
    const ColumnView p = DayColumnView(steep, 0, days, "U_PERCENT_SLOPE");
    const ColumnView cn = DayColumnView(GetParam("SIM_DAY_CN", combo), 0, days, "U_NONE");
    std::vector<double> values(days);
    // The sign of the steepness is dropped because PondingAdjustment gives 0.4 to anything not
    // above 0. At 0.1 percent and 3.03 inches of runoff the terms are about 2 and 1, giving about
    // 0.61; at 1 percent both are 1 and the result is 1.
    for (int i = 0; i < days; ++i)
        values[i] = PondingAdjustment(std::fabs(p[i]), storm.Depth(i, 0, true, cn[i], kPondingStormErosivity));
    return WriteValues(output, values, "U_FRACTION");
}

ORVIX_REGISTER_FN(FnSimDayCPlus);
ORVIX_REGISTER_FN(FnSimDayPondingAdjustment);
