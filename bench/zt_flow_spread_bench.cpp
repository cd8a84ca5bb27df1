// The flow spread simulation of the default object (7 gpm through a 4 in inlet on 2 % over
// 25 ft) on a design's own flow spread object.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/bench_core.h"
#include "framework/catalog/attr.h"
#include "science/stormwater/zt_flow_spread.h"

namespace {

void BM_DefaultFlowSpread(benchmark::State& state) {
    bench::BenchCore core{"zt-flow-spread"};
    if (!core.started) {
        state.SkipWithError("no core");
        return;
    }
    core.Running();
    std::unique_ptr<CSubObj> design = core.TopLevel("ZT_INFIL_OBJ", "zt-rrat-runs\\bench");
    CSubObj* spread = bench::BenchAttr(design.get(), "ZT_RRAT_FLOW_SPREAD_OBJ_PTR")->GetObj(0);
    if (!spread) {
        state.SkipWithError("no flow spread object");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(FnZtRratFlowSpread(nullptr, spread));
    CAttr* area = bench::BenchAttr(spread, "ZT_RRAT_FLOW_SPREAD_TOTAL_AREA");
    state.counters["total_area_ft2"] = area->GetFloat(0, 0, kVariantInterval, "U_FT2");
    state.counters["rows"] = bench::BenchAttr(spread, "ZT_RRAT_FLOW_SPREAD_TIME")->GetCount();
}
BENCHMARK(BM_DefaultFlowSpread)->Unit(benchmark::kMillisecond);

}  // namespace
