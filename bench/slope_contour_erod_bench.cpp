// The daily contour effect and the daily erodibility of a slope of ten segments over ten years
// on the stored profile of the slope benchmarks (two-year and five-year ridging rotations): one
// run of the contour effect with its spin-up, and one run of the erodibility functions.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/slope_profile.h"

namespace {

using bench::SlopeProfile;

/// The daily inputs of the contour effect: cover through the seasons, a residue ridge and a
/// design storm whose excess varies, the critical length halfway down the slope.
void FillContourInputs(SlopeProfile& profile) {
    const auto value = [](double v) { return [v](int, int) { return v; }; };
    const auto season = [](int d) { return std::sin(2 * M_PI * (d % 365 - 120) / 365.0); };
    profile.Fill("SEG_SIM_DAY_FRAC_SURF_COVER", [&](int d, int) { return 40 + 30 * season(d); }, "U_PERCENT");
    profile.Fill("SEG_SIM_DAY_CC", [&](int d, int) { return 0.7 - 0.2 * season(d); }, nullptr);
    profile.Fill("SEG_SIM_DAY_VEG_RIDGE_HEIGHT", value(0), "U_INCH");
    profile.Fill("SEG_SIM_DAY_RES_RIDGE_HEIGHT", value(0.2), "U_INCH");
    profile.Fill("SEG_SIM_DAY_CRITICAL_LENGTH", value(75), "U_FOOT");
    profile.Fill("SEG_SIM_DAY_DESIGN_STORM_RAINFALL_EXCESS", [&](int d, int) { return 0.5 + 0.4 * season(d); },
                 "U_RATE_IN_P_HR");
    profile.Fill("SEG_SIM_DAY_ADJUSTED_CN", value(80), nullptr);
}

void BM_SegSimDayContourEffect(benchmark::State& state) {
    SlopeProfile profile;
    if (profile.Started()) FillContourInputs(profile);
    profile.Time(state, profile.Functions(state, {"SEG_SIM_DAY_CONTOUR_FACTOR"}));
}

/// The climate-year erodibility of the segments and the soil layer, and the simulation days'
/// with irrigation water on every fourth day.
void BM_ErodibilityFunctions(benchmark::State& state) {
    SlopeProfile profile;
    if (profile.Started())
        profile.Fill("SEG_SIM_DAY_TOTAL_WATER_DEPTH", [](int d, int) { return d % 4 ? 0.1 : 1.5; }, "U_INCH");
    profile.Time(state, profile.Functions(state, {"SEG_EROD_DAILY", "PC_EROD_DAILY", "SEG_SIM_DAY_ERODIBILITY"}));
}

BENCHMARK(BM_SegSimDayContourEffect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ErodibilityFunctions)->Unit(benchmark::kMillisecond);

}  // namespace
