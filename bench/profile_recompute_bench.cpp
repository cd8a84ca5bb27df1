// The recompute of a typical profile through the engine: ten segments, ten years (a two-year
// and a five-year rotation), its soil loss and sediment delivery asked for. In full, every
// function the profile holds queued again and the engine run until it settles; after an edit,
// the steepness of one topography layer changed through the edit road and the engine run.
#include <benchmark/benchmark.h>

#include <set>
#include <vector>

#include "bench/slope_profile.h"
#include "framework/api/orvix.h"
#include "framework/core/engine.h"
#include "framework/core/orvix_core.h"

namespace {

/// The profile with its reported outputs bound and calculated once.
struct Recompute {
    bench::SlopeProfile profile;
    bool ready = false;

    Recompute() {
        if (!profile.Started()) return;
        for (const char* name : {"SLOPE_SOIL_LOSS", "SLOPE_DELIVERY"}) profile.Attr(name);
        profile.Run();
        ready = profile.Days() == bench::kSimDays && profile.Segments() == bench::kSegments;
    }
    /// The distinct functions of the profile's parameters.
    std::vector<CFn*> Functions() {
        std::set<CFn*> fns;
        POSITION pos = profile.Slope()->Attrs().GetStartPosition();
        while (pos) {
            std::string name;
            CAttr* attr = nullptr;
            profile.Slope()->Attrs().GetNextAssoc(pos, name, attr);
            if (attr && attr->GetFn()) fns.insert(attr->GetFn());
        }
        return {fns.begin(), fns.end()};
    }
};

void BM_ProfileFullRecompute(benchmark::State& state) {
    Recompute world;
    if (!world.ready) return state.SkipWithError("the profile did not start with ten segments and ten years");
    const std::vector<CFn*> fns = world.Functions();
    CEngine& engine = OrvixCore()->Engine();
    for (auto _ : state) {
        for (CFn* fn : fns) engine.AddRunFnTask(fn, nullptr, 0);
        world.profile.Run();
    }
    state.counters["functions"] = static_cast<double>(fns.size());
}
BENCHMARK(BM_ProfileFullRecompute)->Unit(benchmark::kMillisecond);

void BM_ProfileSteepnessEdit(benchmark::State& state) {
    Recompute world;
    if (!world.ready) return state.SkipWithError("the profile did not start with ten segments and ten years");
    CAttr* steep = world.profile.Attr("TOPO_STEEP");
    bool high = false;
    for (auto _ : state) {
        high = !high;
        AttrSetStr(steep, high ? "8.5" : "8", 4, kVariantInterval, "U_PERCENT_SLOPE");
        world.profile.Run();
    }
}
BENCHMARK(BM_ProfileSteepnessEdit)->Unit(benchmark::kMillisecond);

}  // namespace
