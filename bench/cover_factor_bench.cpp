// The surface-cover effect, the surface-cover subfactor and the cover-management factor of a
// slope of five segments over ten years: one run of each function, and of the three in turn,
// on the stored profile of the slope benchmarks cut into five segments, with the residue,
// canopy, roughness, density, moisture, rock and erosion inputs stored series that change
// from day to day.
#include <benchmark/benchmark.h>

#include "bench/slope_profile.h"

namespace {

using bench::SlopeProfile;

constexpr int kCoverSegments = 5;

/// The profile of the slope benchmarks in five segments with the inputs of the cover chain.
struct CoverProfile : SlopeProfile {
    CoverProfile()
        : SlopeProfile({{"managements\\bench-two-year", 120}, {"managements\\bench-five-year", 30}},
                       &SlopeProfile::Ridging, 0, kCoverSegments) {
        if (!Started()) return;
        const auto cycle = [](double base, double step, int period) {
            return [=](int d, int s) { return base + step * ((d + s) % period); };
        };
        Fill("SEG_SIM_DAY_FRAC_SURF_COVER", cycle(0, 0.1, 8), "U_FRACTION");
        Fill("SEG_SIM_DAY_LIVE_SURF_COVER", cycle(0, 0.05, 10), "U_FRACTION");
        Fill("SEG_SIM_DAY_ROCK_COVER", cycle(0, 0.02, 3), "U_FRACTION");
        Fill("SEG_SIM_DAY_NON_EROD_COVER", cycle(0, 0.01, 4), "U_FRACTION");
        Fill("SEG_SIM_DAY_ROUGHNESS", cycle(8, 1, 6), "U_MM");
        Fill("SEG_SIM_DAY_ROUGHNESS_END", cycle(10, 0, 1), "U_MM");
        Fill("SEG_SIM_DAY_SURF_COV_LENGTH_VAL", cycle(0.4, 0.05, 4), nullptr);
        Fill("SEG_SIM_DAY_LIVE_ROOTS_SUM", cycle(0, 20, 9), nullptr);
        Fill("SEG_SIM_DAY_DEAD_ROOTS_SUM", cycle(0, 35, 4), nullptr);
        Fill("SEG_SIM_DAY_DENSITY", cycle(0.45, 0.05, 8), nullptr);
        Fill("SEG_SIM_DAY_RILL_EXP", cycle(0.05, 0.001, 10), nullptr);
        Fill("SEG_SIM_DAY_EROSION_LENGTH_TO_BOTTOM", [](int, int s) { return 30.0 * (s + 1); }, "U_FOOT");
        Fill("SEG_SIM_DAY_SLOPE_LENGTH_EXPON", cycle(0.4, 0.02, 5), nullptr);
        Fill("SEG_SIM_DAY_CRITICAL_LENGTH", [](int d, int) { return 5 + 140 * (d % 365) / 365.0; }, "U_FOOT");
        Fill("SEG_SIM_DAY_PLU", cycle(0.6, 0.04, 10), nullptr);
        Fill("SEG_SIM_DAY_SR", cycle(0.7, 0.03, 10), nullptr);
        Fill("SEG_SIM_DAY_CC", cycle(0.5, 0.05, 11), nullptr);
        Fill("SEG_SIM_DAY_SOIL_MOISTURE", cycle(0.8, 0.02, 10), nullptr);
    }
};

void Chain(benchmark::State& state, std::initializer_list<const char*> outputs) {
    CoverProfile profile;
    profile.Time(state, profile.Functions(state, outputs));
}

void BM_SegSimDaySurfCovEff(benchmark::State& state) { Chain(state, {"SEG_SIM_DAY_SURF_COVER_EFF"}); }
void BM_SegSimDaySCCalc(benchmark::State& state) { Chain(state, {"SEG_SIM_DAY_SC"}); }
void BM_SegSimDayCFactorCalc(benchmark::State& state) { Chain(state, {"SEG_SIM_DAY_C_FACTOR"}); }
void BM_CoverChain(benchmark::State& state) {
    Chain(state, {"SEG_SIM_DAY_SURF_COVER_EFF", "SEG_SIM_DAY_SC", "SEG_SIM_DAY_C_FACTOR"});
}
BENCHMARK(BM_SegSimDaySurfCovEff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SegSimDaySCCalc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SegSimDayCFactorCalc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoverChain)->Unit(benchmark::kMillisecond);

}  // namespace
