// The climate's daily series: the disaggregation of twelve months into 365 days alone, and a
// climate on a core started on the built-in catalogs recomputed by the engine after an edit
// of one temperature, of one precipitation, and of one value of each of its inputs (every
// climate function runs).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/core/engine.h"
#include "framework/core/file_sys.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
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
    std::string root;
    std::unique_ptr<COrvixCore> core;
    std::unique_ptr<CSubObj> climate;
    bool started = false;

    ClimateWorld() {
        char folder[] = "/tmp/erovan2-hydrology-bench-XXXXXX";
        root = mkdtemp(folder);
        setenv("EROVAN2_REGISTRY", (root + "/registry").c_str(), 1);
        core = std::make_unique<COrvixCore>();
        const std::string dirRoot = "/DirRoot=" + root;
        const char* argv[] = {"bench", dirRoot.c_str()};
        started = core->Init(2, argv) == core.get();
        if (!started) return;
        core->FileSys().AttachStore(std::make_unique<CMemoryStore>(), "memory");
        core->SetState(DLLSTATE_APPRUNNING);
        climate.reset(
            new CSubObj(core.get(), "CLIMATE", nullptr, nullptr, 0, OBJC_TOP_LEVEL | OBJC_NO_START_FN));
        climate->SetFilename("climates\\bench");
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
        core->Engine().Run();
    }
    ~ClimateWorld() {
        climate.reset();
        core.reset();
        std::filesystem::remove_all(root);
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
        world.core->Engine().Run();
    }
    if (!world.core->Engine().IsIdle()) state.SkipWithError("work left");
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
