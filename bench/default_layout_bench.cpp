// Time of building the whole built-in template, as every start does: a new template asked for
// the object preference of every object type of the built-in catalogs.
#include <benchmark/benchmark.h>

#include "bench/bench_core.h"
#include "framework/core/preferences.h"
#include "gui/templates/default_layout.h"

namespace {

void BM_BuildDefaultTemplate(benchmark::State& state) {
    bench::BenchCore started("default-layout");
    if (!started.started) {
        state.SkipWithError("the core did not start");
        return;
    }
    DefaultLayoutList();  // read once per process, as at start-up
    for (auto _ : state) {
        started.core->SetDefaultTemplate();
        benchmark::DoNotOptimize(started.core->CurrentTemplate());
    }
}
BENCHMARK(BM_BuildDefaultTemplate)->Unit(benchmark::kMillisecond);

void BM_BuildEveryListedType(benchmark::State& state) {
    bench::BenchCore started("default-layout-types");
    if (!started.started) {
        state.SkipWithError("the core did not start");
        return;
    }
    for (auto _ : state) {
        CPreferences preferences(started.core.get());
        for (const std::string& type : DefaultLayoutTypes()) preferences.GetObjectPref(type.c_str());
        benchmark::DoNotOptimize(preferences.ObjectPrefs().size());
    }
}
BENCHMARK(BM_BuildEveryListedType)->Unit(benchmark::kMillisecond);

}  // namespace
