// Cost of the perennial model's cohort turnover over ten years: every day one cohort is born at
// the front and the oldest dies at the back of each list (60 shoot, 45 active-root and 900
// woody-root cohorts), in the state's double-ended lists and, for comparison, in vectors.
#include <benchmark/benchmark.h>

#include "science/vegetation/perennial/modveg.h"

namespace {

constexpr int kDays = 3650;
constexpr int kShoots = 60;
constexpr int kActiveRoots = 45;
constexpr int kWoodyRoots = 900;

// The prefill sets the steady cohort counts; each simulated day then adds one cohort and removes
// one per list, so the lists keep their lengths and later iterations time the same work as the
// first.
void TenYearsInTheState(benchmark::State& state) {
    CModVegObj model;
    model.Reset(nullptr);
    for (int i = 0; i < kShoots; ++i) model.AppendDay(i, 1, 0, 0, 1, 1, 1);
    for (int i = 0; i < kActiveRoots; ++i) model.AddActiveRootCohort(i, 1, 1);
    for (int i = 0; i < kWoodyRoots; ++i) model.AddWoodyRootCohort(i, 1);
    for (auto _ : state) {
        for (int day = 0; day < kDays; ++day) {
            model.AppendDay(kShoots, 1, 0, 0, 1, 1, 1);
            // The size is read after the append: 60 shoots have become 61, so index 60 is the back
            // of the list.
            model.RemoveLiveCohort(model.liveCohorts.GetSize() - 1);
            model.AddActiveRootCohort(kActiveRoots, 1, 1);
            model.activeRootCohorts.RemoveLast();
            model.AddWoodyRootCohort(kWoodyRoots, 1);
            model.woodyRootCohorts.RemoveLast();
        }
        benchmark::DoNotOptimize(model.woodyRootCohorts[0].mass);
    }
    // The inverted rate gives seconds per simulated day, despite the counter's name: an iteration
    // of 3.65 ms over 3650 days shows as 1u.
    state.counters["ns_per_day"] =
        benchmark::Counter(static_cast<double>(kDays),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <class Shoot, class Active, class Woody>
void TenYearsIn(benchmark::State& state) {
    Shoot shoots;
    Active active;
    Woody woody;
    // Zeroed cohorts suffice, since only their number affects the turnover; 3650 days replace even
    // the 900 woody roots within the first iteration.
    shoots.SetSize(kShoots, {});
    active.SetSize(kActiveRoots, {});
    woody.SetSize(kWoodyRoots, {});
    for (auto _ : state) {
        for (int day = 0; day < kDays; ++day) {
            shoots.InsertFront({1, 0, kShoots, 0, 1, 1, 1, 0});
            shoots.RemoveLast();
            active.InsertFront({1, kActiveRoots, 1, 0});
            active.RemoveLast();
            // In a vector, a front insertion shifts every later element, here 900 cohorts a day.
            woody.InsertFront({1, kWoodyRoots, 0});
            woody.RemoveLast();
        }
        benchmark::DoNotOptimize(woody[0].mass);
    }
    state.counters["ns_per_day"] =
        benchmark::Counter(static_cast<double>(kDays),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Runs the list operations alone, without the model's methods, so the two timings differ by more
// than the container.
void TenYearsInVectors(benchmark::State& state) {
    TenYearsIn<CModVegSeries<CModVegShootCohort>, CModVegSeries<CModVegActiveRootCohort>,
               CModVegSeries<CModVegWoodyRootCohort>>(state);
}

}  // namespace

BENCHMARK(TenYearsInTheState)->Unit(benchmark::kMicrosecond);
BENCHMARK(TenYearsInVectors)->Unit(benchmark::kMicrosecond);
