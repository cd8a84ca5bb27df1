// The daily erosion inputs of a slope of ten segments over ten years on the stored profile of the
// slope benchmarks (two-year and five-year ridging rotations): one run each of the erosivity,
// the days' erosivity shares, the operation depths and the segment positions with the day index.
#include <benchmark/benchmark.h>

#include "bench/slope_profile.h"

namespace {

using bench::SlopeProfile;

void BM_SimDayErosivity(benchmark::State& state) {
    SlopeProfile profile;
    profile.Time(state, profile.Functions(state, {"SEG_SIM_DAY_EROSIVITY"}));
}

void BM_SegSimDayEI(benchmark::State& state) {
    SlopeProfile profile;
    profile.Time(state, profile.Functions(state, {"SEG_SIM_DAY_EI"}));
}

void BM_SegSimDayOpDepth(benchmark::State& state) {
    SlopeProfile profile;
    profile.Time(state, profile.Functions(state, {"SEG_SIM_DAY_OP_DEPTH"}));
}

void BM_SegPositionsAndDayIndex(benchmark::State& state) {
    SlopeProfile profile;
    profile.Time(state, profile.Functions(state, {"SEG_LENGTH_TO_BOTTOM", "SIM_DAY_BY_SEG"}));
}

BENCHMARK(BM_SimDayErosivity)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SegSimDayEI)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SegSimDayOpDepth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SegPositionsAndDayIndex)->Unit(benchmark::kMillisecond);

}  // namespace
