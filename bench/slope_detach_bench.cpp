// The daily detachment and the soil loss of a slope of ten segments: one run of the detachment
// function and one run of each of the five soil-loss functions over ten years of days, on a
// core started on the built-in catalogs, their daily factors stored series.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/float_array.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"

namespace {

constexpr int kSegments = 10;
constexpr int kDays = 3650;

/// The daily factors the functions read, with the value every day and segment holds.
struct Input {
    const char* name;
    double value;
    const char* unit;
};
constexpr Input kInputs[] = {
    {"SEG_SIM_DAY_EROSIVITY", 0.3, nullptr},
    {"SEG_SIM_DAY_EROSION_LENGTH_TO_BOTTOM", 150, "U_FOOT"},
    {"SEG_SIM_DAY_PONDING_ADJUSTMENT", 1, nullptr},
    {"SEG_SIM_DAY_ERODIBILITY", 0.3, nullptr},
    {"SEG_SIM_DAY_C_FACTOR_TOP", 0.4, nullptr},
    {"SEG_SIM_DAY_C_FACTOR_BOTTOM", 0.4, nullptr},
    {"SEG_SIM_DAY_C_FACTOR_CRIT", 0.4, nullptr},
    {"SEG_SIM_DAY_CONTOUR_FACTOR", 0.8, nullptr},
    {"SEG_SIM_DAY_RIDGE_EFFECT", 1, nullptr},
    {"SEG_SIM_DAY_CRITICAL_LENGTH", 90, "U_FOOT"},
    {"SEG_SIM_DAY_SLOPE_LENGTH_EXPON", 0.5, nullptr},
    {"SEG_SIM_DAY_LS_TOP_VAL", 0.8, nullptr},
    {"SEG_SIM_DAY_LS_BOTTOM_VAL", 1.2, nullptr},
    {"SEG_SIM_DAY_SOIL_LOSS", 0.01, nullptr},
};

/// A started core and a slope of ten segments whose daily factors are filled.
struct DetachWorld {
    std::string root;
    std::unique_ptr<COrvixCore> core;
    std::unique_ptr<CSubObj> slope;
    bool started = false;

    DetachWorld() {
        char folder[] = "/tmp/erovan2-detach-bench-XXXXXX";
        root = mkdtemp(folder);
        setenv("EROVAN2_REGISTRY", (root + "/registry").c_str(), 1);
        core = std::make_unique<COrvixCore>();
        const std::string dirRoot = "/DirRoot=" + root;
        const char* argv[] = {"bench", dirRoot.c_str()};
        started = core->Init(2, argv) == core.get();
        if (!started) return;
        core->SetState(DLLSTATE_APPRUNNING);
        slope.reset(new CSubObj(core.get(), "SLOPE", nullptr, nullptr, 0, OBJC_TOP_LEVEL | OBJC_NO_START_FN));
        slope->SetFilename("profiles\\bench");
        Attr("SEGMENT")->SetDimSize(kSegments);
        for (const auto& input : kInputs) Attr(input.name);
        for (const char* name : {"SLOPE_SIM_HAS_CHANGED", "SEG_MAN", "SEG_SOIL", "JULIAN_DAY_FIRST_OP_FIRST_MAN",
                                 "SEG_HORIZ", "SEG_LENGTH_TO_BOTTOM", "SEG_STEEP", "SEG_TILE_DRAIN_DETACH_ADJUST"})
            Attr(name);
    }
    /// Ten years of days and the inputs filled; called once every input and output is bound,
    /// since binding runs the duration function, which sizes the day axis by the managements.
    void SizeAndFill() {
        Attr("DAY_IN_SIM")->SetDimSize(kDays);
        for (const auto& input : kInputs) Fill(input.name, input.value, input.unit);
    }
    ~DetachWorld() {
        slope.reset();
        core.reset();
        std::filesystem::remove_all(root);
    }
    CAttr* Attr(const char* name) { return slope->GetAttr(name, GA_CREATE | GA_BOUND); }
    void Fill(const char* name, double value, const char* unit) {
        CAttr* attr = Attr(name);
        CFloatArray values(attr->GetCount());
        FloatArrayFill(values, value);
        values.WriteAttr(values.GetSize(), attr, 0, kVariantInterval, unit);
    }
};

/// Runs the functions of the named outputs once per iteration.
void RunFunctions(benchmark::State& state, std::initializer_list<const char*> outputs) {
    DetachWorld world;
    std::vector<CFn*> fns;
    for (const char* name : outputs) {
        CAttr* output = world.started ? world.Attr(name) : nullptr;
        if (!output || !output->GetFn()) {
            state.SkipWithError((std::string("no function for ") + name).c_str());
            return;
        }
        fns.push_back(output->GetFn());
    }
    world.SizeAndFill();
    for (auto _ : state)
        for (CFn* fn : fns) benchmark::DoNotOptimize(fn->Calc(nullptr, 0));
    // The detachment's own reads bring the day axis back to what the slope's managements give
    // (one year here); the counter says how many segment days a run covered.
    state.counters["segment_days"] = world.Attr("DAY_IN_SIM")->GetSize() * kSegments;
}

void BM_SegSimDayDetach(benchmark::State& state) { RunFunctions(state, {"SEG_SIM_DAY_DETACH"}); }
void BM_SoilLossFunctions(benchmark::State& state) {
    RunFunctions(state, {"SEG_SOIL_LOSS", "SLOPE_SOIL_LOSS", "TOPO_PIECE_SOIL_LOSS", "SOIL_PIECE_SOIL_LOSS",
                         "MAN_PIECE_SOIL_LOSS"});
}
BENCHMARK(BM_SegSimDayDetach)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoilLossFunctions)->Unit(benchmark::kMillisecond);

}  // namespace
