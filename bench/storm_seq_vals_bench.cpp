// The placing of storms on 30 years of simulation days: the sequence's 364 storms of a year by
// their day of the year, indexed once, beside the scan of every event for every day that the
// index replaces; and a rain record with a storm on every day laid by model-day differences.
#include <benchmark/benchmark.h>

#include <vector>

#include "science/common/constants.h"
#include "science/hydrology/storm_seq_vals.h"

namespace {

constexpr int kFirstDay = 730486;  // model 1 January 2001
constexpr int kDays = 30 * kYearDays;

std::vector<int> SimulationDays() {
    std::vector<int> days(kDays);
    for (int i = 0; i < kDays; ++i) days[static_cast<size_t>(i)] = kFirstDay + i;
    return days;
}

/// A storm on every day of one year but its last.
std::vector<int> SequenceEvents() {
    std::vector<int> events;
    for (int i = 0; i < kYearDays - 1; ++i) events.push_back(kFirstDay + i);
    return events;
}

void BM_SequenceEventsIndexedByDayOfTheYear(benchmark::State& state) {
    const std::vector<int> days = SimulationDays(), events = SequenceEvents();
    for (auto _ : state) benchmark::DoNotOptimize(SequenceEventOfDays(events, days));
}
BENCHMARK(BM_SequenceEventsIndexedByDayOfTheYear)->Unit(benchmark::kMicrosecond);

/// The comparison of every simulation day with every event, first match winning.
void BM_SequenceEventsScannedForEveryDay(benchmark::State& state) {
    const std::vector<int> days = SimulationDays(), events = SequenceEvents();
    for (auto _ : state) {
        std::vector<int> placed(days.size(), -1);
        for (size_t d = 0; d < days.size(); ++d)
            for (size_t e = 0; e < events.size(); ++e)
                if (events[e] % kYearDays == days[d] % kYearDays) {
                    placed[d] = static_cast<int>(e);
                    break;
                }
        benchmark::DoNotOptimize(placed);
    }
}
BENCHMARK(BM_SequenceEventsScannedForEveryDay)->Unit(benchmark::kMicrosecond);

void BM_DailyRainEventsLaidByDayDifferences(benchmark::State& state) {
    const std::vector<int> days = SimulationDays();
    for (auto _ : state) benchmark::DoNotOptimize(PlaceRainEvents(days, days));
}
BENCHMARK(BM_DailyRainEventsLaidByDayDifferences)->Unit(benchmark::kMicrosecond);

}  // namespace
