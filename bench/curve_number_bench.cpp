// The daily curve numbers of a slope of ten segments over the simulation days its duration
// function gives a slope without managements (one year): one run of the curve-number
// function on a core started on the built-in catalogs, its inputs stored series, with the
// water balance off and on.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/bench_core.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/float_array.h"
#include "framework/core/file_sys.h"
#include "framework/database/db_sys.h"
#include "framework/database/memory_store.h"
#include "framework/util/text_helpers.h"

namespace {

constexpr int kSegments = 10;
/// Room for the storm days' series; the slope's own day count is what the run reads.
constexpr int kStormDays = 3650;

/// A started core with a stored soil and climate and a slope whose daily inputs are filled.
struct CurveNumberWorld {
    bench::BenchCore base{"curve-number"};
    std::unique_ptr<CSubObj> slope;
    bool started = base.started;

    explicit CurveNumberWorld(bool balance) {
        if (!started) return;
        auto store = std::make_unique<CMemoryStore>();
        DbSysNewNode(store.get(), "soils", "soils\\bench", 0, "<Obj><Type>SOIL</Type></Obj>");
        DbSysNewNode(store.get(), "climates", "climates\\bench", 0, "<Obj><Type>CLIMATE</Type></Obj>");
        base.core->FileSys().AttachStore(std::move(store), "memory");
        base.Running();
        slope = base.TopLevel("SLOPE", "profiles\\bench");
        Attr("SEGMENT")->SetDimSize(kSegments);
        Attr("CLIMATE_PTR")->SetStr("climates\\bench", 0, 0, kVariantInterval, nullptr);
        for (int s = 0; s < kSegments; ++s) Attr("SEG_SOIL")->StoreStr("soils\\bench", s);
        Fill("SEG_SIM_DAY_FRAC_SURF_COVER", 0.4, "U_FRACTION");
        Fill("SEG_SIM_DAY_ROUGHNESS", 0.5, "U_INCH");
        Fill("SEG_SIM_DAY_DENSITY", 0.8, nullptr);
        Fill("SEG_SIM_DAY_SUB_BIOMASS_SUM", 2500, nullptr);
        Fill("SEG_SIM_DAY_NON_EROD_COVER", 0.1, "U_FRACTION");
        Fill("SEG_SIM_DAY_VEGETATION_N", 0.02, nullptr);
        Fill("SEG_SIM_DAY_RUNOFF_ADJUSTMENT", 1.2, nullptr);
        if (balance) {
            Attr("LATITUDE", Attr("CLIMATE_PTR")->GetObj(0))->SetFloat(40, 0, 0, kVariantInterval, "U_DEGREES");
            CSubObj* water = Attr("SLOPE_WATER_BALANCE_OBJ_PTR")->GetObj(0);
            Attr("USE_WATER_BALANCE_FOR_RUNOFF", water)->SetStr("Yes", 0, 0, kVariantInterval, nullptr);
            CSubObj* days = Attr("STORM_SEQ_SIM_DAY_PTR")->GetObj(0);
            Attr("STORM_SEQ_SIM_DAY_MODEL_CHOICE", days)
                ->SetStr("SINGLE_STORM_MODEL_CHOICE_USER_ENTERED", 0, 0, kVariantInterval, nullptr);
            Attr("STORM_SEQ_EROS_DAY_IN_SIM", days)->SetDimSize(kStormDays);
            CAttr* doWB = Attr("STORM_SEQ_SIM_DAY_DO_WB", days);
            for (int d = 0; d < kStormDays; ++d) CAttr::SetIntAt(doWB, 1, d, 0);
            CFloatArray rain(kStormDays);
            for (int d = 0; d < kStormDays; ++d) rain[d] = d % 7 == 0 ? 20 : 0;
            rain.WriteAttr(kStormDays, Attr("STORM_SEQ_SIM_DAY_PPT_DEPTH_WB", days), 0, kVariantInterval, "U_MM");
        }
    }
    CAttr* Attr(const char* name, CSubObj* object = nullptr) {
        return (object ? object : slope.get())->GetAttr(name, GA_CREATE | GA_BOUND);
    }
    void Fill(const char* name, double value, const char* unit) {
        CAttr* attr = Attr(name);
        attr->SetCalcFn("");  // held: the roughness and density have functions of their own
        attr->SetCustom(true);
        CFloatArray values(attr->GetCount());
        FloatArrayFill(values, value);
        values.WriteAttr(values.GetSize(), attr, 0, kVariantInterval, unit);
    }
};

void RunCurveNumbers(benchmark::State& state, bool balance) {
    CurveNumberWorld world(balance);
    CAttr* output = world.started ? world.Attr("SEG_SIM_DAY_CN") : nullptr;
    if (!output || !output->GetFn()) {
        state.SkipWithError("no curve-number function");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(output->GetFn()->Calc(nullptr, 0));
    const int days = world.Attr("DAY_IN_SIM")->GetSize();
    if (days < 1 || output->GetCount() != days * kSegments) state.SkipWithError("the slope has no days or segments");
    CAttr* store = world.Attr("SEG_SIM_DAY_WATER_BALANCE");
    if (balance && store->GetFloat(days - 1, 0, kVariantInterval, nullptr) == kNoValueFloat)
        state.SkipWithError("the balance did not run");
    state.counters["segment_days"] = days * kSegments;
}

void BM_SegSimDayCNBalanceOff(benchmark::State& state) { RunCurveNumbers(state, false); }
void BM_SegSimDayCNBalanceOn(benchmark::State& state) { RunCurveNumbers(state, true); }
BENCHMARK(BM_SegSimDayCNBalanceOff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SegSimDayCNBalanceOn)->Unit(benchmark::kMillisecond);

}  // namespace
