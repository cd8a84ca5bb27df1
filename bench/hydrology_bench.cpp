// The climate's daily series: the disaggregation of twelve months into 365 days alone, and a
// climate on a core started on the built-in catalogs recomputed by the engine after an edit
// of one temperature, of one precipitation, and of one value of each of its inputs (every
// climate function runs).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/bench_core.h"
#include "framework/catalog/attr.h"
#include "framework/core/engine.h"
#include "framework/core/file_sys.h"
#include "framework/database/memory_store.h"
#include "framework/util/number_text.h"
#include "science/hydrology/disaggregate.h"

namespace {

const double kPrecip[12] = {60, 55, 80, 95, 110, 120, 100, 90, 85, 70, 65, 60};
const double kTemp[12] = {-8, -5, 2, 9, 15, 20, 23, 22, 17, 10, 3, -4};

void BM_DisaggregateMonthsToDays(benchmark::State& state) {
    CFloatArray months(12), days(kDaysInYear);
    for (int m = 0; m < 12; ++m) months[m] = kPrecip[m];
    for (auto _ : state) {
        ClimateDisaggregateToDays(12, months, days, true, true);
        benchmark::DoNotOptimize(days.GetData());
    }
}
BENCHMARK(BM_DisaggregateMonthsToDays);

/// A started core on a data root of its own with one climate whose every series is bound.
struct ClimateWorld {
    bench::BenchCore base{"hydrology"};
    std::unique_ptr<CSubObj> climate;
    bool started = base.started;

    ClimateWorld() {
        if (!started) return;
        base.core->FileSys().AttachStore(std::make_unique<CMemoryStore>(), "memory");
        base.Running();
        climate = base.TopLevel("CLIMATE", "climates\\bench");
        for (const char* output :
             {"DAILY_PRECIP", "ANNUAL_PPT", "DAILY_TEMP", "DAILY_BLANEY_CRIDDLE_ET", "DAILY_PAN_EVAP",
              "DAILY_CLIMATE_INSOLATION_PORTION", "DAILY_CQESTR_DEGREE_DAYS", "DAILY_CLIMATE_RUNOFF_ADJUST",
              "DAILY_SNOW_ADJUSTED_PRECIP"})
            climate->GetAttr(output, GA_CREATE | GA_BOUND);
        for (int m = 0; m < 12; ++m) {
            Edit("PRECIP", m, kPrecip[m]);
            Edit("TEMP", m, kTemp[m]);
        }
        Edit("LATITUDE", 0, 40);
        base.core->Engine().Run();
    }
    void Edit(const char* name, int index, double value) {
        climate->GetAttr(name, GA_CREATE | GA_BOUND)
            ->DoCmdSetStr(FloatNumberText(value, nullptr), index, 0, -2, "");
    }
};

/// One value of an input; the edits alternate between value and value + 0.5.
struct InputEdit {
    const char* name;
    int index;
    double value;
};

/// Edits the inputs and runs the engine until it is idle, once per iteration.
void RunEdits(benchmark::State& state, std::initializer_list<InputEdit> edits) {
    ClimateWorld world;
    if (!world.started) {
        state.SkipWithError("the core did not start");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        const double step = ++n % 2 ? 0.5 : 0;
        for (const InputEdit& edit : edits) world.Edit(edit.name, edit.index, edit.value + step);
        world.base.core->Engine().Run();
    }
    if (!world.base.core->Engine().IsIdle()) state.SkipWithError("work left");
}

void BM_ClimateEditOneTemperature(benchmark::State& state) {
    RunEdits(state, {{"TEMP", 3, 9}});
}
void BM_ClimateEditOnePrecipitation(benchmark::State& state) {
    RunEdits(state, {{"PRECIP", 3, 95}});
}
void BM_ClimateEditEveryInput(benchmark::State& state) {
    RunEdits(state, {{"TEMP", 3, 9},
                     {"PRECIP", 3, 95},
                     {"LATITUDE", 0, 40},
                     {"PAN_EVAP_MONTHLY", 3, 4},
                     {"EROS_DENSITY_MONTHLY", 3, 2}});
}
BENCHMARK(BM_ClimateEditOneTemperature)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClimateEditOnePrecipitation)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClimateEditEveryInput)->Unit(benchmark::kMicrosecond);

}  // namespace
