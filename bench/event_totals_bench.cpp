// The event totals of 30 years of simulation days with 20 runoff events a year on 10 segments:
// the events placed in their months by a search over the months' first dates and spread over
// their day spans in one walk, beside the scan of every month and every event for every day
// that the walk replaces.
#include <benchmark/benchmark.h>

#include <vector>

#include "science/common/constants.h"
#include "science/hydrology/event_runoff_totals.h"

namespace {

constexpr int kFirstDay = 730486;  // model 1 January 2001
constexpr int kDays = 30 * kYearDays;
constexpr int kSegments = 10;

struct Inputs {
    std::vector<int> days, events, monthStarts;
    std::vector<double> depth;  ///< per event
    Inputs() {
        for (int i = 0; i < kDays; ++i) days.push_back(kFirstDay + i);
        for (int y = 0; y < 30; ++y)
            for (int e = 0; e < 20; ++e) events.push_back(kFirstDay + y * kYearDays + 18 * e + 3);
        for (int m = 0; m < 30 * 12; ++m) monthStarts.push_back(kFirstDay + m * kYearDays / 12);
        depth.assign(events.size(), 2);
    }
};

void BM_EventTotalsWalked(benchmark::State& state) {
    const Inputs in;
    for (auto _ : state) {
        std::vector<std::vector<double>> months(kSegments, std::vector<double>(in.monthStarts.size(), 0));
        std::vector<std::vector<double>> spread(kSegments, std::vector<double>(in.days.size(), 0));
        const std::vector<EventSpan> spans = EventDaySpans(in.events, in.days.front(), in.days.back());
        for (size_t e = 0; e < in.events.size(); ++e) {
            const int month = PeriodOfDate(in.monthStarts, in.days.back() + 1, in.events[e]);
            for (int s = 0; s < kSegments; ++s) {
                months[static_cast<size_t>(s)][static_cast<size_t>(month)] += in.depth[e];
                for (int t = spans[e].firstDay; t < spans[e].firstDay + spans[e].days; ++t)
                    spread[static_cast<size_t>(s)][static_cast<size_t>(t)] = in.depth[e] / spans[e].days;
            }
        }
        benchmark::DoNotOptimize(months);
        benchmark::DoNotOptimize(spread);
    }
}
BENCHMARK(BM_EventTotalsWalked)->Unit(benchmark::kMicrosecond);

/// Every day compared with every event, and the month of a matched day found by a scan of
/// every month.
void BM_EventTotalsScanned(benchmark::State& state) {
    const Inputs in;
    for (auto _ : state) {
        std::vector<std::vector<double>> months(kSegments, std::vector<double>(in.monthStarts.size(), 0));
        for (int s = 0; s < kSegments; ++s)
            for (int day : in.days)
                for (size_t e = 0; e < in.events.size(); ++e) {
                    if (in.events[e] != day) continue;
                    for (size_t m = 0; m < in.monthStarts.size(); ++m) {
                        const int end = m + 1 < in.monthStarts.size() ? in.monthStarts[m + 1] : in.days.back() + 1;
                        if (day >= in.monthStarts[m] && day < end) months[static_cast<size_t>(s)][m] += in.depth[e];
                    }
                }
        benchmark::DoNotOptimize(months);
    }
}
BENCHMARK(BM_EventTotalsScanned)->Unit(benchmark::kMicrosecond);

}  // namespace
