// The engine's cost per task: an edit that makes a chain of 100 to 100,000 functions
// recompute one after another, and one input read by as many functions, each run by
// OrvixEngineRun's loop; against calling the same science functions directly. The chain of
// 100,000 also shows that such a chain is queued and recomputed.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/catalog/fn.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/str_attr.h"
#include "framework/core/engine.h"
#include "framework/core/engine_task.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"

namespace {

/// Where each object's function reads its input.
std::unordered_map<const CSubObj*, CAttr*> g_source;

/// The science of every benchmarked function: read the source, write the output.
int FnBenchStep(CAttr*, CSubObj* object) {
    CAttr* source = g_source[object];
    FnRecordInput(source);
    object->FindAttr("OUT")->StoreStr(source->GetStr(0).c_str(), 0);
    return 1;
}

struct World {
    COrvixCore core;
    std::unique_ptr<CSubObj> root{new CSubObj(&core, "SLOPE", nullptr, nullptr, 0, OBJC_TOP_LEVEL)};
    CAttr* input = new CStrAttr(&core, "IN", root.get());
    std::vector<std::unique_ptr<CSubObj>> objects;

    /// chained: each function reads the previous one's output; else all read the input.
    World(bool chained, int functions) {
        core.FnCatalog().Register("FN_BENCH_STEP", reinterpret_cast<void*>(FnBenchStep), FN_KIND_CALC, 0);
        input->StoreStr("x", 0);
        input->SetCurrent(1);
        CAttr* source = input;
        for (int i = 0; i < functions; ++i) {
            auto* object = new CSubObj(&core, "SEG", root.get(), nullptr, 0, OBJC_NO_START_FN);
            objects.emplace_back(object);
            CAttr* out = new CStrAttr(&core, "OUT", object);
            out->SetCalcFn("FN_BENCH_STEP");
            out->BindCalcFn();
            g_source[object] = source;
            out->GetFn()->Calc(nullptr, 0);
            if (chained) source = out;
        }
    }
    ~World() {
        objects.clear();
        root.reset();
        g_source.clear();
    }
    void EditAndRun(int n) {
        input->StoreStr(n % 2 ? "a" : "b", 0);
        input->AddParamsDepFnsToList(TRIGGER_EDIT, 0);
        core.Engine().Run();
    }
};

/// Time per function run, shown in seconds with an SI prefix ("1.2u" is 1.2 microseconds).
void Report(benchmark::State& state) {
    state.counters["per_task"] = benchmark::Counter(
        static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void RunEdits(benchmark::State& state, bool chained) {
    World world(chained, static_cast<int>(state.range(0)));
    int n = 0;
    for (auto _ : state) world.EditAndRun(++n);
    if (!world.core.Engine().IsIdle()) state.SkipWithError("work left");
    Report(state);
}

void BM_EngineChain(benchmark::State& state) { RunEdits(state, true); }
void BM_EngineFanOut(benchmark::State& state) { RunEdits(state, false); }

/// The science alone: the same functions called directly, in chain order (its own cost grows
/// with the count too, as its look-ups leave the caches).
void BM_ScienceOnly(benchmark::State& state) {
    World world(true, static_cast<int>(state.range(0)));
    for (auto _ : state)
        for (auto& object : world.objects) benchmark::DoNotOptimize(FnBenchStep(nullptr, object.get()));
    Report(state);
}

BENCHMARK(BM_EngineChain)->Unit(benchmark::kMillisecond)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_EngineFanOut)->Unit(benchmark::kMillisecond)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_ScienceOnly)->Unit(benchmark::kMillisecond)->Arg(100)->Arg(1000)->Arg(100000);

}  // namespace
