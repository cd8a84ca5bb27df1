// Cost of the profile soil conditioning index on the stored profile of the slope benchmarks
// (ten segments, ten years) with organic mass series that change from day to day: the five
// profile functions run in turn, and the organic matter subfactor, which reads five daily
// arrays of every segment, alone.
#include <benchmark/benchmark.h>

#include <initializer_list>
#include <vector>

#include "bench/slope_profile.h"

namespace {

using bench::SlopeProfile;

struct OrganicMassProfile : SlopeProfile {
    OrganicMassProfile() {
        if (!Started()) return;
        const auto cycle = [](double base, double step, int period) {
            return [=](int d, int s) { return base + step * ((d + s) % period); };
        };
        Fill("SEG_SIM_DAY_FULL_DEPTH_BURIED_RES", cycle(800, 40, 9), "U_POUND_P_AC");
        Fill("SEG_SIM_DAY_PLU_DEPTH_DEAD_ROOTS", cycle(300, 15, 7), "U_POUND_P_AC");
        Fill("SEG_SIM_DAY_PLU_DEPTH_LIVE_ROOTS", cycle(200, 25, 11), "U_POUND_P_AC");
        Fill("SEG_SIM_DAY_STAND_MASS_SUM", cycle(100, 50, 5), "U_POUND_P_AC");
        Fill("SEG_SIM_DAY_COVER_MASS_SUM", cycle(1500, 100, 13), "U_POUND_P_AC");
    }
    /// The functions of the index outputs (on the slope's index object, SEG_ outputs on the
    /// slope), bound; empty with a skip.
    std::vector<CFn*> IndexFunctions(benchmark::State& state, std::initializer_list<const char*> outputs) {
        std::vector<CFn*> fns;
        CSubObj* index = Started() ? Attr("SOIL_COND_INDEX_PTR")->GetObj(0) : nullptr;
        if (!index) {
            state.SkipWithError("the profile or its index object did not start");
            return fns;
        }
        for (const char* name : outputs) {
            CAttr* output = name[0] == 'S' && name[1] == 'E' && name[2] == 'G' ? Attr(name) : Attr(index, name);
            if (!output || !output->GetFn()) {
                state.SkipWithError("an index output without its function");
                return {};
            }
            fns.push_back(output->GetFn());
        }
        return fns;
    }
};

void Profile(benchmark::State& state, std::initializer_list<const char*> outputs) {
    OrganicMassProfile profile;
    profile.Time(state, profile.IndexFunctions(state, outputs));
}

void BM_SoilCondIndexProfile(benchmark::State& state) {
    Profile(state, {"SOIL_COND_INDEX_FO_SUBFACTOR", "SOIL_COND_INDEX_ER_SUBFACTOR", "SOIL_COND_INDEX_OM_SUBFACTOR",
                    "SOIL_COND_INDEX_RESULT", "SEG_SCI"});
}
void BM_SoilCondIndexOMSubfactor(benchmark::State& state) { Profile(state, {"SOIL_COND_INDEX_OM_SUBFACTOR"}); }

}  // namespace

BENCHMARK(BM_SoilCondIndexProfile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoilCondIndexOMSubfactor)->Unit(benchmark::kMillisecond);
