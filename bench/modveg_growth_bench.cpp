// Cost of the perennial model's daily science: ten years of growth days (birth, death and
// decay, ray and canopy heights) of an established grass with forage protection, and ten
// years of decay-only days on what a year of growth left behind.
#include <benchmark/benchmark.h>

#include "science/vegetation/perennial/modveg.h"
#include "science/vegetation/perennial/modveg_growth.h"
#include "tests/science/vegetation/perennial/modveg_stand.h"

namespace {

constexpr int kDays = 3650;

/// A seeded grass stand with its forage settings.
struct Stand {
    CModVegObj state;
    CModVegForageRemObj forage;
    Stand() {
        testenv::MakeGrassStand(state);
        state.startDay = 0;
        forage.portionAffected = 0.7;
        ModVegSeedStartValues(nullptr, 500, 300, 200, state, &forage, 100);
    }
};

void GrowDays(CModVegObj& state, CModVegForageRemObj& forage, int days) {
    for (int day = 0; day < days; ++day) {
        ModVegGrowthDay(nullptr, 0, day, day, 0.8, 1.0, state, &forage);
        ModVegRayHeightUpdate(state, &forage);
    }
}

void TenYearsOfGrowthDays(benchmark::State& bench) {
    const Stand start;
    for (auto _ : bench) {
        Stand stand = start;
        GrowDays(stand.state, stand.forage, kDays);
        benchmark::DoNotOptimize(stand.state.standingTotal);
    }
    bench.counters["ns_per_day"] =
        benchmark::Counter(kDays, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void TenYearsOfDecayDays(benchmark::State& bench) {
    Stand grown;
    GrowDays(grown.state, grown.forage, 365);
    grown.state.Step(nullptr);
    for (auto _ : bench) {
        CModVegObj state = grown.state;
        for (int day = 0; day < kDays; ++day) state.DecayDay(0.8, day % kModVegDaysInYear);
        benchmark::DoNotOptimize(state.flatTotal);
    }
    bench.counters["ns_per_day"] =
        benchmark::Counter(kDays, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(TenYearsOfGrowthDays)->Unit(benchmark::kMillisecond);
BENCHMARK(TenYearsOfDecayDays)->Unit(benchmark::kMillisecond);
