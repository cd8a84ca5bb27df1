// The flow-path routing and the sediment delivery of a slope of ten segments: one run of the
// routing of one flow path in five sediment classes, and one run of each of the five delivery
// functions, over ten years of days on a core started on the built-in catalogs, their inputs
// stored series.
#include <benchmark/benchmark.h>

#include <initializer_list>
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

/// The inputs the functions read, with the value each of their entries holds.
struct Filled {
    const char* name;
    double value;
};
constexpr Filled kInputs[] = {
    {"SEG_SIM_DAY_SED_LOAD", 2},          {"SEG_SIM_DAY_DESIGN_STORM_SED_LOAD", 3},
    {"SEG_SIM_DAY_DEGRAD_LOAD", 1},       {"SEG_SIM_DAY_DISCHARGE", 0.001},
    {"SEG_SIM_DAY_DESIGN_STORM_DISCHARGE", 0.01}, {"SEG_SIM_DAY_PARTICLE_FRAC", 0.2},
    {"SED_NATIVE_FALL_VEL", 0.001},       {"SEG_SIM_DAY_SED_DEL", 0.5},
    {"SEG_SIM_DAY_DETACH", 0.4},          {"SEG_SIM_DAY_ERODING_FRACTION", 0.5},
    {"SEG_LENGTH_TO_BOTTOM", 150},        {"SECTION_SIM_DAY_HAVE_EROSIVITY", 1},
    {"SLOPE_ADJ_NUM_PARTICLE_SIZE_CLASSES", 5}, {"NUM_FLOW_PATH_BELOW_SECTION", 1},
    {"BOTTOM_SEG_IN_SECTION", kSegments - 1},   {"SECTION_LENGTH", 150},
};

/// A started core and a slope of ten segments, one section and one flow path, its inputs filled.
struct DeliveryWorld {
    bench::BenchCore base{"delivery"};
    std::unique_ptr<CSubObj> slope;
    bool started = base.started;

    DeliveryWorld() {
        if (!started) return;
        base.Running();
        slope = base.TopLevel("SLOPE", "profiles\\bench");
        Input("SEGMENT")->SetDimSize(kSegments);
        Input("NUM_SECTIONS")->SetDimSize(1);
        Input("NUM_FLOW_PATHS")->SetDimSize(1);
        Input("DAY_IN_SIM")->SetDimSize(kDays);
    }
    CAttr* Attr(const char* name) { return bench::BenchAttr(slope.get(), name); }
    CAttr* Input(const char* name) { return bench::BenchInput(slope.get(), name); }
    /// Fills the inputs once every output is bound, and the day axis sized for them.
    void Fill() {
        Input("DAY_IN_SIM")->SetDimSize(kDays);
        for (const auto& input : kInputs) {
            CAttr* attr = Input(input.name);
            attr->OnSizeChanged(4);
            CFloatArray values(attr->GetSize());
            FloatArrayFill(values, input.value);
            values.WriteAttr(values.GetSize(), attr, 0, kVariantInterval, nullptr);
        }
    }
};

/// Runs the functions of the named outputs once per iteration.
void RunFunctions(benchmark::State& state, std::initializer_list<const char*> outputs) {
    DeliveryWorld world;
    std::vector<CFn*> fns;
    for (const char* name : outputs) {
        CAttr* output = world.started ? world.Attr(name) : nullptr;
        if (!output || !output->GetFn()) {
            state.SkipWithError((std::string("no function for ") + name).c_str());
            return;
        }
        fns.push_back(output->GetFn());
    }
    world.Fill();
    for (auto _ : state)
        for (CFn* fn : fns) benchmark::DoNotOptimize(fn->Calc(nullptr, 0));
    state.counters["days"] = world.Attr("DAY_IN_SIM")->GetSize();
    state.counters["classes"] = world.Attr("SLOPE_NUM_SED_CLASSES")->GetSize();
}

void BM_FlowPathRouting(benchmark::State& state) { RunFunctions(state, {"FLOW_PATH_SED_LOAD_OUT_P_WIDTH"}); }
void BM_DeliveryFunctions(benchmark::State& state) {
    RunFunctions(state, {"SEG_SED_LOAD", "TOPO_PIECE_SED_DELIVERY", "SOIL_PIECE_SED_DELIVERY",
                         "MAN_PIECE_SED_DELIVERY", "SLOPE_DELIVERY"});
}
BENCHMARK(BM_FlowPathRouting)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeliveryFunctions)->Unit(benchmark::kMillisecond);

}  // namespace
