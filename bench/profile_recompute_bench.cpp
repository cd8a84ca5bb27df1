// The recompute of a profile through the engine, its soil loss, sediment delivery and net
// factors asked for: in full, every function the profile holds queued again and the engine run
// until it settles; after an edit, the steepness of one topography layer changed through the
// edit road and the engine run. Two profiles of ten segments and ten years: the typical one (one
// management, a two-year corn-soybean rotation on growth-chart crops, held at ten years) and
// the ridging one (a two-year and a five-year rotation without crops). Aims for the typical
// profile on one core: under 50 ms in full, under 10 ms after the edit.
//   build/release/bench/bench_profile_recompute_bench --benchmark_repetitions=3 (under taskset -c 2)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "bench/slope_profile.h"
#include "framework/api/orvix.h"
#include "framework/core/engine.h"
#include "framework/core/orvix_core.h"

namespace {

using bench::SlopeProfile;

/// The profile with its reported outputs bound and calculated once.
struct Recompute {
    SlopeProfile profile;
    bool ready = false;

    /// The ridging profile.
    Recompute() { Bind(); }
    /// The profile on the layers and objects, held at ten years.
    Recompute(std::vector<bench::ManLayer> layers, const bench::MakeObjects& objects)
        : profile(std::move(layers), objects, bench::kSimDays) {
        Bind();
    }
    void Bind() {
        if (!profile.Started()) return;
        for (const char* name : {"SLOPE_SOIL_LOSS", "SLOPE_DELIVERY", "NET_K_FACTOR", "NET_LS_FACTOR",
                                 "NET_C_FACTOR", "NET_CONTOUR_EFFECT"})
            profile.Attr(name);
        profile.Run();
        ready = profile.Days() == bench::kSimDays && profile.Segments() == bench::kSegments;
    }
    /// The distinct functions of the profile's parameters, each after the functions whose
    /// outputs it read (by name among those free to go): queued in an order that does not hang
    /// on where they lie in memory, and that runs each once.
    std::vector<CFn*> Functions() {
        std::set<CFn*> fns;
        POSITION pos = profile.Slope()->Attrs().GetStartPosition();
        while (pos) {
            std::string name;
            CAttr* attr = nullptr;
            profile.Slope()->Attrs().GetNextAssoc(pos, name, attr);
            if (attr && attr->GetFn()) fns.insert(attr->GetFn());
        }
        std::map<CFn*, std::set<CFn*>> before;  // the functions each one waits for
        for (CFn* fn : fns) {
            before[fn];
            fn->Inputs().ForEach([&](CAttr* input, unsigned) {
                CFn* writer = input->GetFn();
                if (writer && writer != fn && fns.count(writer)) before[fn].insert(writer);
            });
        }
        auto byName = [](CFn* a, CFn* b) { return a->GetName() < b->GetName(); };
        std::vector<CFn*> order;
        while (!before.empty()) {
            std::vector<CFn*> free;
            for (const auto& [fn, waits] : before)
                if (waits.empty()) free.push_back(fn);
            if (free.empty())  // a loop: the rest by name
                for (const auto& entry : before) free.push_back(entry.first);
            CFn* next = *std::min_element(free.begin(), free.end(), byName);
            order.push_back(next);
            before.erase(next);
            for (auto& entry : before) entry.second.erase(next);
        }
        return order;
    }
};

/// The typical profile: one management of the two-year corn-soybean rotation over the whole slope.
std::unique_ptr<Recompute> Typical() {
    return std::make_unique<Recompute>(std::vector<bench::ManLayer>{{"managements\\bench-corn-soybean", 150}},
                                       [](SlopeProfile& profile) { return profile.ChartCrops(); });
}
std::unique_ptr<Recompute> Ridging() { return std::make_unique<Recompute>(); }

void FullRecompute(benchmark::State& state, Recompute& world) {
    if (!world.ready) return state.SkipWithError("the profile did not start with ten segments and ten years");
    const std::vector<CFn*> fns = world.Functions();
    CEngine& engine = OrvixCore()->Engine();
    for (auto _ : state) {
        for (CFn* fn : fns) engine.AddRunFnTask(fn, nullptr, 0);
        world.profile.Run();
    }
    state.counters["functions"] = static_cast<double>(fns.size());
    // The chain reached its end: the soil loss has a value.
    state.counters["soil_loss"] = world.profile.Attr("SLOPE_SOIL_LOSS")->GetFloat(0, 0, kVariantInterval, "U_TON_P_AC_YR");
}

void SteepnessEdit(benchmark::State& state, Recompute& world) {
    if (!world.ready) return state.SkipWithError("the profile did not start with ten segments and ten years");
    CAttr* steep = world.profile.Attr("TOPO_STEEP");
    bool high = false;
    for (auto _ : state) {
        high = !high;
        AttrSetStr(steep, high ? "8.5" : "8", 4, kVariantInterval, "U_PERCENT_SLOPE");
        world.profile.Run();
    }
}

void BM_TypicalFullRecompute(benchmark::State& state) { FullRecompute(state, *Typical()); }
void BM_TypicalSteepnessEdit(benchmark::State& state) { SteepnessEdit(state, *Typical()); }
void BM_ProfileFullRecompute(benchmark::State& state) { FullRecompute(state, *Ridging()); }
void BM_ProfileSteepnessEdit(benchmark::State& state) { SteepnessEdit(state, *Ridging()); }
BENCHMARK(BM_TypicalFullRecompute)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypicalSteepnessEdit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfileFullRecompute)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfileSteepnessEdit)->Unit(benchmark::kMillisecond);

}  // namespace
