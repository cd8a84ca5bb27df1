// The daily detachment and the soil loss of a slope of ten segments over ten years: one run of
// the detachment function and one run of each of the five soil-loss functions on the stored
// profile of the slope benchmarks, their daily factors stored series.
#include <benchmark/benchmark.h>

#include "bench/slope_profile.h"

namespace {

using bench::SlopeProfile;

/// The daily factors the functions read: the critical length sweeps down the slope over each
/// year, so that every segment takes the split form on some days.
void FillFactors(SlopeProfile& profile) {
    const auto value = [](double v) { return [v](int, int) { return v; }; };
    const auto toBottom = [](int, int s) { return 15.0 * (s + 1); };
    profile.FillSegments("SEG_LENGTH_TO_BOTTOM", toBottom, "U_FOOT");
    profile.FillSegments("SEG_TILE_DRAIN_DETACH_ADJUST", value(1), "U_FRACTION");
    profile.Fill("SEG_SIM_DAY_EROSIVITY", [](int d, int) { return d % 3 ? 0.3 : 0; }, "U_ENGLISH_EROS_STORM");
    profile.Fill("SEG_SIM_DAY_EROSION_LENGTH_TO_BOTTOM", toBottom, "U_FOOT");
    profile.Fill("SEG_SIM_DAY_PONDING_ADJUSTMENT", value(1), nullptr);
    profile.Fill("SEG_SIM_DAY_ERODIBILITY", value(0.3), "U_ENGLISH_EROD");
    profile.Fill("SEG_SIM_DAY_C_FACTOR_TOP", value(0.4), "U_FRACTION");
    profile.Fill("SEG_SIM_DAY_C_FACTOR_BOTTOM", value(0.4), "U_FRACTION");
    profile.Fill("SEG_SIM_DAY_C_FACTOR_CRIT", value(0.4), nullptr);
    profile.Fill("SEG_SIM_DAY_CONTOUR_FACTOR", value(0.8), nullptr);
    profile.Fill("SEG_SIM_DAY_RIDGE_EFFECT", value(1), nullptr);
    profile.Fill("SEG_SIM_DAY_CRITICAL_LENGTH", [](int d, int) { return 5 + 140 * (d % 365) / 365.0; }, "U_FOOT");
    profile.Fill("SEG_SIM_DAY_SLOPE_LENGTH_EXPON", value(0.5), nullptr);
    profile.Fill("SEG_SIM_DAY_LS_TOP_VAL", value(0.8), nullptr);
    profile.Fill("SEG_SIM_DAY_LS_BOTTOM_VAL", value(1.2), nullptr);
    profile.Fill("SEG_SIM_DAY_SOIL_LOSS", value(0.01), "U_TON_P_AC");
}

void BM_SegSimDayDetach(benchmark::State& state) {
    SlopeProfile profile;
    if (profile.Started()) FillFactors(profile);
    profile.Time(state, profile.Functions(state, {"SEG_SIM_DAY_DETACH"}));
}
void BM_SoilLossFunctions(benchmark::State& state) {
    SlopeProfile profile;
    if (profile.Started()) FillFactors(profile);
    profile.Time(state, profile.Functions(state, {"SEG_SOIL_LOSS", "SLOPE_SOIL_LOSS", "TOPO_PIECE_SOIL_LOSS",
                                                  "SOIL_PIECE_SOIL_LOSS", "MAN_PIECE_SOIL_LOSS"}));
}
BENCHMARK(BM_SegSimDayDetach)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoilLossFunctions)->Unit(benchmark::kMillisecond);

}  // namespace
