// The runoff events of 30 years of simulation days with a storm sequence of 20 events a year:
// the event days found through the sequence's days of the year indexed once, beside the scan of
// every sequence event for every day and every one of 10 segments that the index replaces.
#include <benchmark/benchmark.h>

#include <vector>

#include "science/common/constants.h"
#include "science/hydrology/runoff_events.h"

namespace {

constexpr int kFirstDay = 730486;  // model 1 January 2001
constexpr int kDays = 30 * kYearDays;
constexpr int kSegments = 10;

struct Inputs {
    std::vector<int> days, sequence;
    std::vector<double> erosivity;
    Inputs() {
        for (int i = 0; i < kDays; ++i) days.push_back(kFirstDay + i);
        for (int e = 0; e < 20; ++e) sequence.push_back(kFirstDay + 18 * e + 3);
        erosivity.assign(days.size(), 1);
    }
};

void BM_SequenceEventDatesIndexed(benchmark::State& state) {
    const Inputs in;
    for (auto _ : state) benchmark::DoNotOptimize(SequenceEventDates(in.days, in.sequence, in.erosivity));
}
BENCHMARK(BM_SequenceEventDatesIndexed)->Unit(benchmark::kMicrosecond);

/// Every day compared with every sequence event, once per segment, the dates then made
/// distinct by a search of those found.
void BM_SequenceEventDatesScanned(benchmark::State& state) {
    const Inputs in;
    for (auto _ : state) {
        std::vector<int> dates;
        for (int s = 0; s < kSegments; ++s)
            for (size_t d = 0; d < in.days.size(); ++d)
                for (int event : in.sequence)
                    if (event % kYearDays == in.days[d] % kYearDays && in.erosivity[d] > kZeroBelow) {
                        bool seen = false;
                        for (int date : dates) seen = seen || date == in.days[d];
                        if (!seen) dates.push_back(in.days[d]);
                    }
        benchmark::DoNotOptimize(dates);
    }
}
BENCHMARK(BM_SequenceEventDatesScanned)->Unit(benchmark::kMicrosecond);

}  // namespace
