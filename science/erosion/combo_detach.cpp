// The soil that the ten-year design storm detaches from a combination on each eroding day: the
// average rate, the point rates at its top and bottom, the interrill rate, the unit plot's
// rate, and the interrill and rill portions of its first eroding day.
#include <cmath>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/layer_controls.h"
#include "science/common/slope_params.h"
#include "framework/util/message.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/finite_guard.h"
#include "science/common/outputs.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/values.h"
#include "science/erosion/combo_factors.h"
#include "science/erosion/design_storm_detach.h"

namespace {

constexpr double kUnitPlot = 72.6;  // ft
constexpr const char* kRateUnit = "U_POUND_P_FT";
constexpr int kRates = 5, kPortions = 4;
// The order is fixed by the code below: rates[0] to rates[4] are written to these names by
// position, and the one-day form takes positions 0 and 3.
constexpr const char* kRateOutputs[kRates] = {
    "SIM_DAY_DESIGN_STORM_DETACH_RATE_AVG", "SIM_DAY_DESIGN_STORM_POINT_DETACH_RATE_TOP",
    "SIM_DAY_DESIGN_STORM_POINT_DETACH_RATE_BOTTOM", "SIM_DAY_DESIGN_STORM_INTERRILL_RATE",
    "SIM_DAY_DESIGN_STORM_UNIT_PLOT_DETACHMENT_RATE_AVG"};
// The combination's own pair comes first, then the unit plot's, matching portions[0] to
// portions[3].
constexpr const char* kPortionOutputs[kPortions] = {
    "COMBO_DETACH_INTERRILL_PORTION", "COMBO_DETACH_RILL_PORTION", "COMBO_DETACH_UNIT_PLOT_INTERRILL_PORTION",
    "COMBO_DETACH_UNIT_PLOT_RILL_PORTION"};

/// The day's inputs of the combination.
struct DetachInputs {
    // These are read by simulation day, and so is the cover. The erodibility alone is read by
    // management day.
    CAttr *steep = nullptr, *erosivity = nullptr, *toTop = nullptr, *toBottom = nullptr, *exponent = nullptr;
    // The cover stays null in the one-day form, which returns before it is looked up.
    CAttr *erodibility = nullptr, *cover = nullptr;
    // One value for all days; it stays 0 without a climate.
    double erosivity10 = 0;
};

/// The one-day form: index 0 of the average and interrill rates, without cover or width.
int OneDay(CSubObj* combo, const DetachInputs& in, CAttr* average, CAttr* interrill) {
    // The slope part is given by its two distances from the top of the erosion length: 50 to 200
    // ft means a length of 150 ft starting at 50.
    const double top = ValueAt(in.toTop, 0, "U_FOOT", 0), bottom = ValueAt(in.toBottom, 0, "U_FOOT", 0);
    const StormSlope slope = StormSlopeOf(ValueAt(in.steep, 0, "U_PERCENT_SLOPE", 0));
    const StormRates rates =
        StormRatesBeforeWidth(slope, ValueAt(in.erodibility, 0, "U_ENGLISH_EROD", 0), in.erosivity10, 1.0,
                              ValueAt(in.exponent, 0, nullptr, 0), top, bottom - top);
    // The rates of the one day are per foot of width of a unit length.
    const double width = StormWidthFactor(1.0);
    CFiniteGuard guard;
    double values[] = {rates.average * width, rates.interrill * width};
    guard.Values(values, 2);
    guard.Report("MB_DESIGN_STORM_DETACH_NOT_FINITE", CSubObj::GetFilename(combo).c_str(), nullptr, MSG_ONCE_PER_ARGS);
    // The single | makes both writes run whatever the first returns. The other rates and the
    // portions are not written in this form.
    return WriteValues(average, {values[0]}, nullptr) | WriteValues(interrill, {values[1]}, nullptr);
}

}  // namespace

// Each day with erosivity is turned into rates by StormRatesBeforeWidth and then scaled by the
// width factor. Days without erosivity keep 0. The values are gathered first and written at the
// end, one write for each output.
int FnSimDayDetachmentRateAvg(CAttr*, CSubObj* combo) {
    CAttr* rateOut[kRates];
    CAttr* portionOut[kPortions];
    for (int k = 0; k < kRates; ++k) rateOut[k] = SizedOutput(kRateOutputs[k], combo);
    for (int k = 0; k < kPortions; ++k) portionOut[k] = SizedOutput(kPortionOutputs[k], combo);
    if (!combo) return 0;
    // An external combination has no soil loss of its own, so zeros replace whatever its outputs
    // held.
    if (ComboIsExternal(combo)) {
        int result = 0;
        for (CAttr* output : rateOut) result |= WriteEvery(output, 0, nullptr);
        for (CAttr* output : portionOut) result |= WriteEvery(output, 0, nullptr);
        return result;
    }
    DetachInputs in;
    CSubObj* climate = ComboClimate(combo);
    in.erosivity10 = climate ? ValueOr(GetParamIfListed("EI_10_YEAR", climate), 0, nullptr, 0) : 0;
    in.erodibility = GetParam("MAN_DAY_ERODIBILITY", combo);
    in.steep = GetParam("SIM_DAY_STEEP", combo);
    in.erosivity = GetParam("SIM_DAY_EROSIVITY_COMBO", combo);
    in.toTop = GetParam("SIM_DAY_EROSION_LENGTH_TO_TOP", combo);
    in.toBottom = GetParam("SIM_DAY_EROSION_LENGTH_TO_BOTTOM", combo);
    in.exponent = GetParam("SIM_DAY_SLOPE_LENGTH_EXPON", combo);
    // Must come after the inputs above are filled, as OneDay reads them, and before the day loop,
    // which needs the days of a simulation.
    if (ComboIsOneDay(combo)) return OneDay(combo, in, rateOut[0], rateOut[3]);
    in.cover = GetParam("SIM_DAY_C_PLUS", combo);
    CSubObj* control = ComboPointed(combo, "COMBO_SIM_CNTRL_PTR");
    CAttr* switchAttr = control ? GetParamIfListed("SIM_CNTRL_USE_NEW_SED_ENRICHMENT", control) : nullptr;
    // Sorting is on unless the switch holds an explicit 0: a missing control, a missing switch or
    // an empty one leaves it on. When it is off, the four portions are written as 0.
    const bool sorting = !switchAttr || switchAttr->GetCount() == 0 || switchAttr->GetInt(0, 0) != 0;
    const int days = ComboDays(combo);
    // Filled with 0 in advance, so the skipped days need no write of their own.
    std::vector<std::vector<double>> rates(kRates, std::vector<double>(days, 0.0));
    double portions[kPortions] = {0, 0, 0, 0};
    bool portionsDone = false;
    for (int d = 0; d < days; ++d) {
        // The erosivity only decides whether the day erodes. The size of the rates comes from the
        // ten-year storm, so two eroding days with equal soil, slope and cover get equal rates.
        if (!(ValueAt(in.erosivity, d, nullptr, 0) > kZeroBelow)) continue;
        const double top = ValueAt(in.toTop, d, "U_FOOT", 0), bottom = ValueAt(in.toBottom, d, "U_FOOT", 0);
        const double length = bottom - top;
        const StormSlope slope = StormSlopeOf(ValueAt(in.steep, d, "U_PERCENT_SLOPE", 0));
        // The erodibility is stored by management day, so the simulation day has to be translated
        // first; the other inputs take d directly.
        const double k = ValueAt(in.erodibility, ComboManDayIndex(combo, d), "U_ENGLISH_EROD", 0);
        const double c = ValueAt(in.cover, d, "U_FRACTION", 0), m = ValueAt(in.exponent, d, nullptr, 0);
        const StormRates day = StormRatesBeforeWidth(slope, k, in.erosivity10, c, m, top, length);
        // One factor, from the combination's own length, scales all five rates, the unit plot's
        // included.
        const double width = StormWidthFactor(length);
        rates[0][d] = day.average * width;
        // The rate at the top needs a call of its own, evaluated at that distance, while the point
        // rate in the day's result serves as the one at the bottom.
        rates[1][d] = StormPointRateBeforeWidth(slope, k, in.erosivity10, c, m, top) * width;
        rates[2][d] = day.point * width;
        rates[3][d] = day.interrill * width;
        rates[4][d] = day.unitPlot * width;
        // The portions are single values, so the first eroding day fixes them and the slope of
        // later days has no effect. With no eroding day they stay 0.
        if (sorting && !portionsDone) {
            // Both calls use the day's slope and differ in the distance: the combination's own
            // bottom against the 72.6 ft of the unit plot.
            const DetachPortions own = DetachPortionsOf(slope, bottom), plot = DetachPortionsOf(slope, kUnitPlot);
            portions[0] = own.interrill;
            portions[1] = own.rill;
            portions[2] = plot.interrill;
            portions[3] = plot.rill;
            portionsDone = true;
        }
    }
    CFiniteGuard guard;
    int result = 0;
    for (int k = 0; k < kRates; ++k) {
        // A series passes through the guard before it is written. The same guard takes the
        // portions, so one report at the end covers everything.
        guard.Values(rates[k].data(), days);
        result |= WriteValues(rateOut[k], rates[k], kRateUnit);
    }
    guard.Values(portions, kPortions);
    for (int k = 0; k < kPortions; ++k) result |= WriteValues(portionOut[k], {portions[k]}, nullptr);
    guard.Report("MB_DESIGN_STORM_DETACH_NOT_FINITE", CSubObj::GetFilename(combo).c_str(), nullptr, MSG_ONCE_PER_ARGS);
    return result;
}

ORVIX_REGISTER_FN(FnSimDayDetachmentRateAvg);
