// The gamma fraction and quantile of the storm-sequence statistics: a quantile on the grid
// remembered for its shape and scale, a quantile that must build its grid first, and one
// fraction summed over a fresh grid of 30,001 points, the cost each bisection step would pay
// if every fraction summed its grid again.
#include <benchmark/benchmark.h>

#include "science/hydrology/hydrology_state.h"
#include "science/hydrology/storm_statistics.h"

namespace {

/// 0.9 takes 13 bisection steps between 0 and 20.
constexpr double kProbability = 0.9;

void BM_GammaQuantileOnTheRememberedGrid(benchmark::State& state) {
    HydrologyState::Get().Reset();
    GammaFractionBelow(1, 0.5, 1);
    int steps = 0;
    for (auto _ : state) benchmark::DoNotOptimize(GammaQuantile(kProbability, 0.5, 1, 0, 20, &steps));
    state.counters["steps"] = steps;
}
BENCHMARK(BM_GammaQuantileOnTheRememberedGrid)->Unit(benchmark::kMicrosecond);

void BM_GammaQuantileBuildingItsGrid(benchmark::State& state) {
    for (auto _ : state) {
        HydrologyState::Get().Reset();
        benchmark::DoNotOptimize(GammaQuantile(kProbability, 0.5, 1, 0, 20));
    }
}
BENCHMARK(BM_GammaQuantileBuildingItsGrid)->Unit(benchmark::kMicrosecond);

void BM_GammaFractionSummingAFreshGrid(benchmark::State& state) {
    for (auto _ : state) {
        HydrologyState::Get().Reset();
        benchmark::DoNotOptimize(GammaFractionBelow(1.38916015625, 0.5, 1));
    }
}
BENCHMARK(BM_GammaFractionSummingAFreshGrid)->Unit(benchmark::kMicrosecond);

}  // namespace
