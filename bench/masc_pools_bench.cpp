// Cost of summing a MASC component over the 26 residue layers of a segment, as the residue
// calculation does for every layer, day and segment: the parsed-selector form against the
// text form, which parses the name on every call.
#include <benchmark/benchmark.h>

#include "science/common/masc_pools.h"

namespace {

constexpr int kLayers = 26;

struct FilledPools {
    CResMASCValsObj masc;
    FilledPools() {
        masc.Init(kLayers);
        CMascLAClass& free = *masc.freeClass;
        for (int layer = 0; layer < kLayers; ++layer) {
            free.omOA[layer] = 1 + layer, free.omOB[layer] = 2, free.omOY[layer] = 3;
            free.excessSmall->omOO[layer] = 0.5, free.freeSmall->omOO[layer] = 0.25;
        }
    }
};

void SumOfSelector(benchmark::State& state) {
    FilledPools pools;
    const MascComponent component = MascComponentFromName("OM_SUM_ALL");
    for (auto _ : state) {
        benchmark::DoNotOptimize(MascLAComponentSum(*pools.masc.freeClass, 0, kLayers - 1, component));
    }
}

void SumOfText(benchmark::State& state) {
    FilledPools pools;
    for (auto _ : state) {
        benchmark::DoNotOptimize(MascLAComponentSum(*pools.masc.freeClass, 0, kLayers - 1, "OM_SUM_ALL"));
    }
}

}  // namespace

BENCHMARK(SumOfSelector);
BENCHMARK(SumOfText);
