// The daily critical length of a slope of ten segments over ten years on a one-year ridging
// rotation: one run of the function, each segment's cycle walked twice with its searches.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/slope_profile.h"

namespace {

using bench::SlopeProfile;

bool OneYear(SlopeProfile& profile) {
    return profile.Ridger("operations\\bench-ridger", 4) &&
           profile.Management("managements\\bench-one-year", {{120, "operations\\bench-ridger"}});
}

void BM_SegSimDayCriticalLength(benchmark::State& state) {
    SlopeProfile profile({{"managements\\bench-one-year", 150}}, OneYear, bench::kSimDays);
    if (profile.Started()) {
        const auto season = [](int d) { return std::sin(2 * M_PI * (d % 365 - 120) / 365.0); };
        // Runoff on every third day, growing down the slope; roughness falling and rising by
        // segment so that both the rougher and the smoother cases and their searches run.
        profile.Fill("SEG_SIM_DAY_VARIED_RAINFALL_EXCESS", [](int d, int) { return d % 3 ? 0 : 0.6; }, "U_RATE_IN_P_HR");
        profile.Fill("SEG_SIM_DAY_VARIED_DISCHARGE",
                     [&](int d, int s) { return d % 3 ? 0 : (0.002 + 0.004 * s) * (1.2 + season(d)); }, nullptr);
        profile.Fill("SEG_SIM_DAY_MANNINGS_N", [](int d, int s) { return 0.02 + 0.01 * ((s + d / 30) % 3); }, nullptr);
        profile.Fill("SEG_SIM_DAY_ADJUSTED_CN", [](int, int) { return 80; }, nullptr);
    }
    profile.Time(state, profile.Functions(state, {"SEG_SIM_DAY_CRITICAL_LENGTH"}));
}

BENCHMARK(BM_SegSimDayCriticalLength)->Unit(benchmark::kMillisecond);

}  // namespace
