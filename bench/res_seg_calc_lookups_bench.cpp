// How often one edit runs the daily residue calculation on the benchmarks' ridging slope, with
// the bulk-density accounting on: after an edit of the slope's burial level, the outputs of the
// calculation are looked up one after another before the engine runs (as a window or the C API
// reads them), then the engine runs. Reports the calculation's runs per edit for 1 and for 9
// outputs looked up, and the time of the whole edit.
#include <benchmark/benchmark.h>

#include "bench/slope_profile.h"
#include "science/residue/res_day_outputs.h"
#include "science/residue/res_seg_calc.h"

namespace {

void ResSegCalcRunsPerEdit(benchmark::State& state) {
    bench::SlopeProfile profile;
    const std::vector<CFn*> fns = profile.Functions(state, {"SEG_SIM_DAY_FRAC_SURF_COVER"});
    if (fns.empty()) return;
    CSubObj* bulk = profile.Attr("SLOPE_BULK_DENSITY_OBJ_PTR")->GetObj(0);
    if (!bulk || bench::SlopeProfile::Attr(bulk, "BULK_DENSITY_DO_CALC")->DoCmdSetStr("Yes", 0, 0, -2, nullptr) != 1) {
        state.SkipWithError("the bulk-density accounting did not switch on");
        return;
    }
    const int lookups = static_cast<int>(state.range(0));
    for (int slot = 0; slot < lookups; ++slot) profile.Attr(ResDayOutName(slot));
    profile.Run();
    CAttr* level = profile.Attr("SLOPE_RES_BURIAL_LEVEL");
    const char* levels[2] = {"BURY_-10%", "BURY_NORMAL"};
    long edits = 0;
    const long before = ResSegCalcRunCount();
    for (auto _ : state) {
        level->DoCmdSetStr(levels[edits++ % 2], 0, 0, -2, nullptr);
        for (int slot = 0; slot < lookups; ++slot) profile.Attr(ResDayOutName(slot));
        profile.Run();
    }
    state.counters["runs_per_edit"] = edits > 0 ? static_cast<double>(ResSegCalcRunCount() - before) / edits : 0;
}

}  // namespace

BENCHMARK(ResSegCalcRunsPerEdit)->Arg(1)->Arg(9)->Unit(benchmark::kMillisecond);
