// The segment forms of the daily cover on the default slope of ten segments over ten years (two
// ridging rotations): net canopy, canopy subfactor, roughness, density and soil moisture, each
// one run of its function over every segment and day, from stored daily inputs.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/slope_profile.h"

namespace {

using bench::SlopeProfile;

/// The default profile with its canopy, standing residue, flat cover and rain stored.
void Inputs(SlopeProfile& profile) {
    if (!profile.Started()) return;
    const auto season = [](int d) { return 0.5 + 0.5 * std::sin(2 * M_PI * (d % 365 - 120) / 365.0); };
    profile.Fill("SEG_SIM_DAY_CANOPY_COVER", [&](int d, int) { return 80 * season(d); }, "U_PERCENT");
    profile.Fill("SEG_SIM_DAY_CANOPY_HEIGHT", [&](int d, int) { return 3 * season(d); }, "U_FOOT");
    profile.Fill("SEG_SIM_DAY_STAND_RES_CAN_COV", [&](int d, int) { return 20 * (1 - season(d)); }, "U_PERCENT");
    profile.Fill("SEG_SIM_DAY_STAND_RES_CAN_HT", [](int, int) { return 0.5; }, "U_FOOT");
    profile.Fill("SEG_SIM_DAY_FRAC_SURF_COVER", [&](int d, int) { return 0.3 + 0.4 * season(d); }, "U_FRACTION");
    profile.Fill("SEG_SIM_DAY_TILL_DEPTH_BIOMASS_SUM", [](int, int) { return 400; }, nullptr);
    profile.Year("DAILY_PRECIP", [](int d) { return d % 4 ? 0 : 6; }, "U_MM");
}

void BM_SegCover(benchmark::State& state, const char* output) {
    SlopeProfile profile;
    Inputs(profile);
    profile.Time(state, profile.Functions(state, {output}));
}

BENCHMARK_CAPTURE(BM_SegCover, NetCanopy, "SEG_SIM_DAY_NET_CANOPY_COVER")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SegCover, CanopySubfactor, "SEG_SIM_DAY_CC")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SegCover, Roughness, "SEG_SIM_DAY_ROUGHNESS")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SegCover, Density, "SEG_SIM_DAY_DENSITY")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SegCover, SoilMoisture, "SEG_SIM_DAY_SOIL_MOISTURE")->Unit(benchmark::kMillisecond);

}  // namespace
