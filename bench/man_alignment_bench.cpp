// The alignment of the managements of a slope of three layers over thirty years: one run of
// each of the four functions that lay the layers' operations over the simulation days (the
// occurrence columns, the period rows, the alignment table and the segments' period texts) on
// the stored profile of the slope benchmarks. Rotations of two, three and five years give the
// thirty years.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/slope_profile.h"

namespace {

using bench::SlopeProfile;

constexpr int kYears = 30;

/// The ridging rotations of two and five years and a three-year one that plants corn, soybean
/// and wheat and kills each.
bool Layers(SlopeProfile& profile) {
    if (!profile.Ridging() || !profile.Operation("operations\\bench-plant", "OP_PROCESS_BEGIN_GROWTH") ||
        !profile.Operation("operations\\bench-kill", "OP_PROCESS_KILL_CROP"))
        return false;
    for (const char* name : {"vegetations\\bench-corn", "vegetations\\bench-beans", "vegetations\\bench-wheat"})
        if (!profile.File(name)) return false;
    return profile.Management("managements\\bench-three-year",
                              {{120, "operations\\bench-plant"},
                               {280, "operations\\bench-kill"},
                               {485, "operations\\bench-plant"},
                               {645, "operations\\bench-kill"},
                               {830, "operations\\bench-plant"},
                               {1010, "operations\\bench-kill"}},
                              {"vegetations\\bench-corn", "", "vegetations\\bench-beans", "",
                               "vegetations\\bench-wheat", ""});
}

void BM_ManAlignmentFunctions(benchmark::State& state) {
    SlopeProfile profile({{"managements\\bench-two-year", 60},
                          {"managements\\bench-three-year", 45},
                          {"managements\\bench-five-year", 45}},
                         Layers);
    profile.Time(state,
                 profile.Functions(state, {"MAN_SIM_DAY_THIS_OP", "MAN_PERIOD_DATES", "SLOPE_MAN_ALIGN_DATE",
                                           "SEG_MAN_PERIOD_OP_NAME"}),
                 kYears * 365);
    if (profile.Started()) {
        state.counters["layers"] = profile.Attr("MAN_LAYER")->GetSize();
        state.counters["periods"] = profile.Attr("MAN_PERIOD_DATES")->GetSize();
        state.counters["align_rows"] = profile.Attr("SLOPE_MAN_ALIGN_DATE")->GetSize();
        // The latest simulation day of an occurrence: the columns reach the thirtieth year.
        CAttr* occurrences = profile.Attr("MAN_SIM_DAY_THIS_OP");
        double last = -1;
        for (int k = 0; k < occurrences->GetCount(); ++k)
            last = std::max(last, occurrences->GetFloatAt(k, kVariantInterval, nullptr));
        state.counters["last_op_day"] = last;
    }
}
BENCHMARK(BM_ManAlignmentFunctions)->Unit(benchmark::kMillisecond);

}  // namespace
