// The C-plus factor and the ponding adjustment of a profile's segments, day by day, calculated
// along its segments or copied from its cells' combinations.
#include "science/erosion/c_plus.h"
#include "science/common/constants.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/util/text_helpers.h"
#include "science/erosion/combo_cells.h"
#include "science/erosion/seg_factor_inputs.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/seg_state.h"
#include "science/slope/slope_cells.h"
#include "science/hydrology/design_storm_runoff.h"
#include "science/common/day_columns.h"
#include "science/common/day_repeats.h"
#include "science/common/moved_segments.h"
#include "science/slope/profile_geometry.h"
#include "science/common/layer_controls.h"
#include "science/common/values.h"

namespace {

/// The erosivity (U_ENGLISH_EROS_STORM) of the design storm whose runoff sets the ponding.
constexpr double kPondingStormErosivity = 200;

/// Reads what the segment factors depend on without using it, so that the engine reruns them
/// when the profile is rebuilt.
void RecordProfileInputs(CSubObj* slope, CSubObj* climate) {
    for (const char* name : {"SLOPE_SIM_HAS_CHANGED", "SEG_MAN", "SEG_SOIL"}) GetParamIfListed(name, slope);
    if (climate) GetParamIfListed("RUNOFF_RAINFALL_CHOICE", climate);
}

/// Whether the ponding adjustment applies: not on a frozen-soil climate, else as the slope's
/// WANT_PONDING_ADJUSTMENT says (on when the slope has none).
bool WantPonding(CSubObj* slope, CSubObj* climate) {
    CAttr* frozen = climate ? GetParamIfListed("CHOOSE_FROZEN_EI", climate) : nullptr;
    if (frozen && frozen->GetCount() > 0 && frozen->GetInt(0, 0) == 1) return false;
    CAttr* want = GetParamIfListed("WANT_PONDING_ADJUSTMENT", slope);
    return !want || want->GetCount() == 0 || want->GetInt(0, 0) != 0;
}

/// The steepness term of the ponding adjustment, (0.01 / S)^0.3 of the steepness S as a
/// fraction.
double PondingSteepnessTerm(double steepness) {
    return std::pow(0.01 / (steepness / 100), 0.3);
}

/// The runoff term of the ponding adjustment, (R / 3.03)^0.6 of the runoff depth R (none below 0).
double PondingRunoffTerm(double runoff) {
    const double depth = std::max(0.0, runoff);
    return std::pow(depth / 3.03, 0.6);
}

/// The ponding adjustment of a steepness above 0 by its terms.
double PondingOfTerms(double steepnessTerm, double runoffTerm) {
    const double value = std::exp(-0.49 * (steepnessTerm * runoffTerm - 1));
    return std::clamp(value, 0.4, 1.0);
}

/// The slope by cells: each segment's C-plus copied from its cell's combination.
int CPlusFromCells(CSubObj* slope, CAttr* output) {
    SlopeCellCombos cells = SlopeCellCombosOf(slope);
    if (!cells.simulation) return -1;
    if (!cells.ready) return SlopeCellsNotReady(cells);
    int result = SlopeCellsSetDaily("SIM_DAY_C_PLUS", output, "U_FRACTION", "U_FRACTION", 0, 1.0, cells.outputs, slope);
    if (result < 0) return -1;
    AttrsSetNoValue(cells.outputs, result);
    return result;
}

/// The slope by cells: each segment's ponding adjustment from its cell's combination, and the
/// net weighted by the combinations' shares of the annual erosivity.
int PondingFromCells(CSubObj* slope, CAttr* output, CAttr* net) {
    SlopeCellCombos cells = SlopeCellCombosOf(slope);
    if (!cells.simulation) return -1;
    if (!cells.ready) return SlopeCellsNotReady(cells);
    const int days = output->Dims().GetSize(0);
    double weights = 0, weighted = 0;
    int result = 0;
    CBulkWrite write(output, "U_FRACTION");
    for (int s = 0; s < static_cast<int>(cells.combos.size()); ++s) {
        CSubObj* combo = cells.combos[s];
        CAttr* ponding = combo ? GetParam("SIM_DAY_PONDING_ADJUSTMENT", combo) : nullptr;
        if (!ponding) {
            result |= SlopeCellUnresolved(output, s, slope);
            continue;
        }
        CAttr* shares = GetParam("SIM_DAY_EI_COMBO", combo);
        std::vector<double> column(days);
        for (int i = 0; i < days; ++i) {
            column[i] = ValueAt(ponding, i, "U_FRACTION", kNoValueFloat);
            const double e = ValueAt(shares, i, "U_FRACTION", 0);
            if (column[i] == kNoValueFloat || e == kNoValueFloat) continue;
            weights += e;
            weighted += e * column[i];
        }
        write.Column(s, column);
    }
    result |= write.Done() | net->SetFloat(weights > kZeroBelow ? weighted / weights : 1.0, 0, 0, kVariantInterval,
                                           "U_FRACTION");
    PtrArrayRemove(cells.outputs, output);
    PtrArrayRemove(cells.outputs, net);
    AttrsSetNoValue(cells.outputs, result);
    return result;
}

}  // namespace

double EffectiveContourFactor(double factor, double critical, double top, double bottom) {
    if (factor > 0.99999 || critical >= bottom) return factor;
    if (critical <= top) return 1;
    return ((critical - top) * factor + (bottom - critical)) / (bottom - top);
}

double PondingAdjustment(double steepness, double runoff) {
    return steepness > 0 ? PondingOfTerms(PondingSteepnessTerm(steepness), PondingRunoffTerm(runoff)) : 0.4;
}

int FnSegSimDayCPlus(CAttr*, CSubObj* slope) {
    if (!slope) return -1;
    CAttr* output = SizedOutput("SEG_SIM_DAY_C_PLUS");
    if (!output) return -1;
    if (ErosionSlopeByCell(slope)) return CPlusFromCells(slope, output);
    RecordProfileInputs(slope, GetParamPtr("CLIMATE_PTR", slope));
    CAttr* horiz = GetParam("SEG_HORIZ", slope);
    CAttr* toBottom = GetParam("SEG_LENGTH_TO_BOTTOM", slope);
    CAttr* cover = GetParam("SEG_SIM_DAY_C_FACTOR", slope);
    CAttr* contour = GetParam("SEG_SIM_DAY_CONTOUR_FACTOR", slope);
    CAttr* critical = GetParam("SEG_SIM_DAY_CRITICAL_LENGTH", slope);
    CAttr* ridge = GetParam("SEG_SIM_DAY_RIDGE_EFFECT", slope);
    const int days = std::min(std::max(0, GetParamSize("DAY_IN_SIM", slope)), output->Dims().GetSize(0));
    const int segments = std::min(horiz ? horiz->GetCount() : 0, output->Dims().GetSize(1));
    // A segment's factor follows from its own lengths and days alone.
    MovedSegments moved(segments);
    moved.PerSegment(horiz).PerSegment(toBottom).Daily(cover).Daily(contour).Daily(critical).Daily(ridge);
    std::vector<double> values(days);
    CBulkWrite write(output, "U_FRACTION");
    for (int s = 0; s < segments; ++s) {
        if (!moved.Moved(s)) continue;
        const double bottom = ValueAt(toBottom, s, kLengthUnit, 0);
        const double top = bottom - ValueAt(horiz, s, kLengthUnit, 0);
        const ColumnView c = DayColumnView(cover, s, days, "U_FRACTION");
        const ColumnView f = DayColumnView(contour, s, days, "U_FRACTION");
        const ColumnView position = DayColumnView(critical, s, days, kLengthUnit);
        const ColumnView re = DayColumnView(ridge, s, days, "U_NONE");
        for (int i = 0; i < days; ++i) values[i] = re[i] * c[i] * EffectiveContourFactor(f[i], position[i], top, bottom);
        write.Column(s, values);
    }
    return write.Done();
}

int FnSegSimDayPondingAdjustment(CAttr*, CSubObj* slope) {
    if (!slope) return -1;
    CAttr* output = SizedOutput("SEG_SIM_DAY_PONDING_ADJUSTMENT");
    CAttr* net = SizedOutput("NET_PONDING_ADJUSTMENT");
    if (!output || !net) return -1;
    if (ErosionSlopeByCell(slope)) return PondingFromCells(slope, output, net);
    CSubObj* climate = GetParamPtr("CLIMATE_PTR", slope);
    RecordProfileInputs(slope, climate);
    const bool want = WantPonding(slope, climate);
    CAttr* horiz = GetParam("SEG_HORIZ", slope);
    const int days = std::min(std::max(0, GetParamSize("DAY_IN_SIM", slope)), output->Dims().GetSize(0));
    const int segments = std::min(horiz ? horiz->GetCount() : 0, output->Dims().GetSize(1));
    std::vector<double> values(days, 1.0);
    CBulkWrite write(output, "U_FRACTION");
    if (!want) {
        for (int s = 0; s < segments; ++s) write.Column(s, values);
        return write.Done() | net->SetFloat(1.0, 0, 0, kVariantInterval, "U_FRACTION");
    }
    const DesignStormRunoff storm(slope);
    CAttr* steep = GetParam("SEG_STEEP", slope);
    CAttr* erosivity = GetParam("SEG_SIM_DAY_EROSIVITY", slope);
    CAttr* curveNumber = GetParam("SEG_SIM_DAY_CN", slope);
    // A segment's adjustment follows from its own steepness, erosivity and curve numbers (the
    // lengths give only the count). The net of more than one segment is the no value whatever
    // they hold; one segment is computed always, for its net.
    MovedSegments moved(segments);
    moved.PerSegment(horiz).PerSegment(steep).Daily(erosivity).Daily(curveNumber);
    double weights = 0, weighted = 0;
    // The segments' runoff is often the same on a day: each day's runoff term is kept, with the
    // runoff it is of, for the segments after.
    KeptByDay<1, double> runoffTerms(days);
    for (int s = 0; s < segments; ++s) {
        if (segments >= 2 && !moved.Moved(s)) continue;
        const double steepness = std::fabs(ValueAt(steep, s, kPercentSlopeUnit, 0));
        const ColumnView e = DayColumnView(erosivity, s, days, "U_ENGLISH_EROS_STORM");
        const std::vector<double> runoff =
            storm.Depths(s, DayColumn(curveNumber, s, days, "U_NONE"), true, kPondingStormErosivity);
        const double term = steepness > 0 ? PondingSteepnessTerm(steepness) : 0;
        const RepeatedDays repeats(days, {runoff.data()});
        for (int i = 0; i < days; ++i) {
            const int earlier = repeats.Earlier(i);
            if (earlier >= 0) {
                values[i] = values[earlier];
            } else if (steepness > 0) {
                const double from[] = {runoff[i]};
                values[i] = PondingOfTerms(
                    term, runoffTerms.Get(i, from, [&] { return PondingRunoffTerm(runoff[i]); }));
            } else {
                values[i] = 0.4;
            }
            if (e[i] == kNoValueFloat) continue;
            weights += e[i];
            weighted += e[i] * values[i];
        }
        write.Column(s, values);
    }
    // A net value of several segments means nothing: the no value.
    const double netValue = segments >= 2 ? kNoValueFloat : weights >= kZeroBelow ? weighted / weights : 1.0;
    return write.Done() | net->SetFloat(netValue, 0, 0, kVariantInterval, "U_FRACTION");
}
