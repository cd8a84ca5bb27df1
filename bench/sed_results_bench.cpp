// The sediment class results of a slope of ten segments in the segment approach (fifty sediment
// classes, five native classes a segment) over ten years of days: one run of each of the class
// masses, the detachment results, the segments' size and type fractions, the flow path's size
// fractions, the net sediment of the flow path and of the slope, the native make-up of the
// enrichment and the net values of segments and of the slope, on a core started on the
// built-in catalogs, their inputs stored series.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_core.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/float_array.h"

namespace {

constexpr int kSegments = 10;
constexpr int kDays = 3650;
constexpr int kNatives = 5;
constexpr int kClasses = kSegments * kNatives;

/// A started core and a slope of ten segments and one flow path, its inputs filled.
struct SedWorld {
    bench::BenchCore base{"sed-results"};
    std::unique_ptr<CSubObj> slope;
    bool started = base.started;

    SedWorld() {
        if (!started) return;
        base.Running();
        slope = base.TopLevel("SLOPE", "profiles\\bench");
        Input("SEGMENT")->SetDimSize(kSegments);
        Input("NUM_FLOW_PATHS")->SetDimSize(1);
        Input("DAY_IN_SIM")->SetDimSize(kDays);
        Input("SLOPE_NUM_SED_CLASSES")->SetDimSize(kClasses);
        Input("SLOPE_ADJ_NUM_PARTICLE_SIZE_CLASSES")->SetDimSize(kNatives);
        Input("SED_NATIVE_PART_CLASS_NAMES");
        Input("SED_BIN_NAMES");
    }
    CAttr* Attr(const char* name) { return slope->GetAttr(name, GA_CREATE | GA_BOUND); }
    /// The parameter made an input of the slope, so that no function of its own resizes it.
    CAttr* Input(const char* name) {
        CAttr* attr = Attr(name);
        attr->SetCalcFn("");
        attr->SetCustom(true);
        return attr;
    }
    /// Fills an input at every flat index.
    void Fill(const char* name, const std::function<double(int)>& value) {
        CAttr* attr = Input(name);
        attr->OnSizeChanged(4);
        CFloatArray values(attr->GetSize());
        for (int i = 0; i < values.GetSize(); ++i) values[i] = value(i);
        values.WriteAttr(values.GetSize(), attr, 0, kVariantInterval, nullptr);
    }
    /// Fills the inputs once every output is bound: loads on every other day. Binding the
    /// inputs in the first pass gives the slope its profile's one segment again; the second
    /// pass fills them at ten.
    void FillInputs() {
        for (int pass = 0; pass < 2; ++pass) FillPass();
    }
    void FillPass() {
        Input("DAY_IN_SIM")->SetDimSize(kDays);
        Input("SEGMENT")->SetDimSize(kSegments);
        Fill("SIM_DAY_BY_SEG", [](int i) { return i; });
        Fill("SEG_SIM_DAY_SED_LOAD", [](int i) { return i % 2 ? 2.0 : 0.0; });
        Fill("SEG_SIM_DAY_SED_DEL", [](int i) { return i % 2 ? 0.5 : 0.0; });
        Fill("SEG_SIM_DAY_PARTICLE_FRAC", [](int) { return 1.0 / kClasses; });
        for (const char* name : {"SED_NATIVE_PART_CLAY_FRAC", "SED_NATIVE_PART_SILT_FRAC", "SED_NATIVE_PART_SAND_FRAC"})
            Fill(name, [](int) { return 1.0 / 3; });
        Fill("SED_NATIVE_PART_OM_FRAC", [](int) { return 0.02; });
        Fill("SEG_SIM_DAY_SIZE_CLASS_DETACH_MASS", [](int i) { return i % 3 ? 0.1 : 0.0; });
        Fill("SEG_SIM_DAY_SIZE_CLASS_DETACH_FALL_VEL", [](int) { return 0.01; });
        Fill("SEG_SIM_DAY_SIZE_CLASS_DETACH_DIA", [](int) { return 0.2; });
        Fill("FLOW_PATH_SIZE_CLASS_OUT", [](int) { return 1.0 / kClasses; });
        Fill("FLOW_PATH_SED_LOAD_OUT_P_WIDTH", [](int i) { return i % 2 ? 2.0 : 0.0; });
        Fill("FLOW_PATH_SED_LOAD_IN_P_WIDTH", [](int i) { return i % 2 ? 1.0 : 0.0; });
        Fill("FLOW_PATH_RUNOFF_OUT_P_WIDTH", [](int) { return 1.0; });
        Fill("SED_NATIVE_MASS_FRAC", [](int) { return 0.2; });
        Fill("SEG_SIM_DAY_DETACHMENT_RATE_NET", [](int i) { return i % 3 ? 0.1 : 0.0; });
        Fill("SIM_DAY_EI", [](int i) { return i % 5 ? 0.001 : 0.0; });
        for (const char* name : {"SEG_SIM_DAY_SLOPE_LENGTH_EXPON", "SEG_SIM_DAY_NET_SURF_COV", "SEG_SIM_DAY_SURF_COVER_EFF",
                                 "SEG_SIM_DAY_RILL_INTERRILL_RATIO", "SEG_SIM_DAY_RILL_RATIO_A2",
                                 "SEG_SIM_DAY_RILL_RATIO_A4", "SEG_SIM_DAY_RIDGE_EFFECT", "SEG_SIM_DAY_CONTOUR_FACTOR",
                                 "SEG_SIM_DAY_C_FACTOR", "SEG_SIM_DAY_C_PLUS", "SEG_SIM_DAY_LS_BOTTOM_VAL",
                                 "SEG_SIM_DAY_ERODIBILITY", "SEG_SIM_DAY_CRITICAL_LENGTH"})
            Fill(name, [](int i) { return 0.5 + 0.01 * (i % 7); });
    }
};

/// Runs the function of the named output once per iteration.
void RunFunction(benchmark::State& state, const char* output) {
    SedWorld world;
    CAttr* attr = world.started ? world.Attr(output) : nullptr;
    if (!attr || !attr->GetFn()) {
        state.SkipWithError((std::string("no function for ") + output).c_str());
        return;
    }
    world.FillInputs();
    CFn* fn = attr->GetFn();
    for (auto _ : state) benchmark::DoNotOptimize(fn->Calc(nullptr, 0));
    state.counters["days"] = world.Attr("DAY_IN_SIM")->GetSize();
    state.counters["classes"] = world.Attr("SLOPE_NUM_SED_CLASSES")->GetSize();
    state.counters["entries"] = world.Attr("SEG_SIM_DAY_PARTICLE_FRAC")->GetSize();
    state.counters["segments"] = world.Attr("SEGMENT")->GetSize();
}

void BM_SedClassMasses(benchmark::State& state) { RunFunction(state, "SEG_SIM_DAY_SED_CLASS_MASS_P_WIDTH"); }
void BM_DetachResults(benchmark::State& state) { RunFunction(state, "SEG_SIZE_CLASS_DETACH_PORTION"); }
void BM_SegSizeFractions(benchmark::State& state) { RunFunction(state, "SEG_SIM_DAY_CLAY_SIZE_FRAC"); }
void BM_SegTypeFractions(benchmark::State& state) { RunFunction(state, "SEG_SIM_DAY_CLAY_FRAC"); }
void BM_FlowPathSizeFractions(benchmark::State& state) { RunFunction(state, "FLOW_PATH_SIM_DAY_CLAY_SIZE_FRAC"); }
void BM_FlowPathNetSed(benchmark::State& state) { RunFunction(state, "FLOW_PATH_NET_SED_CLASS_OUT_FRAC"); }
void BM_SlopeNetSed(benchmark::State& state) { RunFunction(state, "SLOPE_NET_PART_TYPE_FRAC"); }
void BM_SedNativeNet(benchmark::State& state) { RunFunction(state, "SED_NATIVE_NET_PART_TYPE_FRAC"); }
void BM_SegNetVals(benchmark::State& state) { RunFunction(state, "SEG_AVG_ANN_SURF_COVER"); }
void BM_SlopeNetVals(benchmark::State& state) { RunFunction(state, "NET_C_FACTOR"); }
BENCHMARK(BM_SedClassMasses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetachResults)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SegSizeFractions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SegTypeFractions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlowPathSizeFractions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlowPathNetSed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SlopeNetSed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SedNativeNet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SegNetVals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SlopeNetVals)->Unit(benchmark::kMillisecond);

}  // namespace
