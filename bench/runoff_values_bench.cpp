// The daily runoff values of a slope of ten segments over ten years on the stored profile of
// the slope benchmarks: one run of the routing by sections and one by the network of input
// segments, with curve numbers, roughness and erosivity that vary by day and segment.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/slope_profile.h"

namespace {

using bench::SlopeProfile;

void FillRunoffInputs(SlopeProfile& profile) {
    const auto season = [](int d) { return std::sin(2 * M_PI * (d % 365 - 120) / 365.0); };
    profile.Fill("SEG_SIM_DAY_ADJUSTED_CN", [&](int d, int s) { return 75 + 5 * season(d) + s; }, nullptr);
    profile.Fill("SEG_SIM_DAY_MANNINGS_N", [](int, int s) { return s % 3 ? 0.05 : 0.3; }, nullptr);
    profile.Fill("SEG_SIM_DAY_TRANSPORT_FACTOR", [](int, int) { return 1.0; }, nullptr);
    profile.Fill("SEG_SIM_DAY_EROSIVITY", [](int d, int) { return d % 3 ? 0.0 : 2.0; }, "U_ENGLISH_EROS_STORM");
}

/// Every output of the function, bound as a profile holds them.
std::vector<CFn*> RunoffFunction(benchmark::State& state, SlopeProfile& profile) {
    return profile.Functions(
        state, {"SEG_SIM_DAY_RUNOFF", "SEG_SIM_DAY_RAINFALL_EXCESS", "SEG_SIM_DAY_DISCHARGE",
                "SEG_SIM_DAY_VARIED_RAINFALL_EXCESS", "SEG_SIM_DAY_VARIED_DISCHARGE", "SLOPE_SIM_DAY_VARIED_RUNOFF",
                "SEG_SIM_DAY_DESIGN_STORM_DISCHARGE", "SEG_SIM_DAY_DESIGN_STORM_RAINFALL_EXCESS",
                "SEG_SIM_DAY_DESIGN_STORM_TRANSPORT_TOP", "SEG_SIM_DAY_DESIGN_STORM_TRANSPORT_BOTTOM",
                "SEG_SIM_DAY_DESIGN_STORM_TRANSPORT_UNIT_PLOT", "SEG_SIM_DAY_DESIGN_STORM_DTCDX",
                "SEG_SIM_DAY_EROSION_LENGTH_TO_BOTTOM", "SEG_SIM_DAY_STRIP_ADD_WIDTH",
                "SEG_SIM_DAY_UNRESTRICT_STRIP_ADD_WIDTH", "SEG_SIM_DAY_WEDGE_DEPOS_MASS", "SEG_SIM_DAY_STRIP_FLOW_DEPTH"});
}

void BM_SegSimDayRunoffValuesBySections(benchmark::State& state) {
    SlopeProfile profile;
    if (profile.Started()) FillRunoffInputs(profile);
    const std::vector<CFn*> fns = RunoffFunction(state, profile);
    if (!fns.empty()) profile.Time(state, {fns.front()});
}

void BM_SegSimDayRunoffValuesBySegment(benchmark::State& state) {
    SlopeProfile profile;
    if (profile.Started()) {
        FillRunoffInputs(profile);
        CAttr* approach = profile.Attr("SLOPE_APPROACH");
        approach->SetStr("SLOPE_APPROACH_BY_SEGMENT", 0, 0, kVariantInterval, nullptr);
        AnnounceChange(approach);
        CAttr* inputs = SlopeProfile::Input(profile.Slope(), "SEG_INPUT_SEG_NUM");
        for (int s = 0; s < bench::kSegments; ++s) inputs->SetFloat(s - 1, s, 0, kVariantInterval, nullptr);
        AnnounceChange(inputs);
    }
    const std::vector<CFn*> fns = RunoffFunction(state, profile);
    if (!fns.empty()) profile.Time(state, {fns.front()});
}

BENCHMARK(BM_SegSimDayRunoffValuesBySections)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SegSimDayRunoffValuesBySegment)->Unit(benchmark::kMillisecond);

}  // namespace
