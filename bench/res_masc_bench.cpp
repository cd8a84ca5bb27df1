// Cost of the daily residue calculation with MASC (and with the bulk-density accounting alone)
// against every soil-carbon model off, on the benchmarks' ridging slope of ten segments over ten
// years. A model that is on computes every segment (none takes an earlier one's days), so the
// figure to compare is the time per day-step pass; the passes and segments are reported too.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/slope_profile.h"
#include "science/residue/res_seg_calc.h"

namespace {

enum Models { kOff, kMasc, kBulkDensity };

/// Switches the slope's model object of the pointer on.
bool SwitchOn(bench::SlopeProfile& profile, const char* pointer, const char* flag) {
    CSubObj* model = profile.Attr(pointer)->GetObj(0);
    if (!model || bench::SlopeProfile::Attr(model, flag)->DoCmdSetStr("Yes", 0, 0, -2, nullptr) != 1) return false;
    profile.Run();
    return true;
}

void ResSegCalcModels(benchmark::State& state) {
    bench::SlopeProfile profile;
    const std::vector<CFn*> fns = profile.Functions(state, {"SEG_SIM_DAY_FRAC_SURF_COVER"});
    if (fns.empty()) return;
    const int models = static_cast<int>(state.range(0));
    if ((models == kMasc && !SwitchOn(profile, "SLOPE_MASC_OBJ_PTR", "MASC_DO_CALC")) ||
        (models == kBulkDensity && !SwitchOn(profile, "SLOPE_BULK_DENSITY_OBJ_PTR", "BULK_DENSITY_DO_CALC"))) {
        state.SkipWithError("the model did not switch on");
        return;
    }
    profile.Run();
    double seconds = 0;
    long passes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(fns[0]->Calc(nullptr, 0));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        passes += ResSegCalcLastStats().passes;
    }
    const ResSegCalcStats& stats = ResSegCalcLastStats();
    state.counters["passes"] = stats.passes;
    state.counters["segments_computed"] = stats.computed;
    state.counters["segments_reused"] = stats.reused;
    state.counters["ms_per_pass"] = passes > 0 ? seconds * 1e3 / static_cast<double>(passes) : 0;
}

}  // namespace

BENCHMARK(ResSegCalcModels)->Arg(kOff)->Arg(kMasc)->Arg(kBulkDensity)->Unit(benchmark::kMillisecond);
