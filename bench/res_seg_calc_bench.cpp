// Cost of the daily residue calculation of the typical profile (five segments, a two-year
// corn-soybean rotation and continuous no-till wheat, ten years), soil-carbon models off: the
// whole function run, and its output writing alone (the same number of columns through the
// bulk write) against the float store itself and plain copies into std::vector<double>.
// Reports the passes of the day step, the values stored and stores per second.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/typical_core.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/float_attr.h"
#include "framework/catalog/fn.h"
#include "framework/core/engine.h"
#include "framework/core/orvix_core.h"
#include "science/common/day_columns.h"
#include "science/residue/res_day_outputs.h"
#include "science/residue/res_seg_calc.h"

namespace {

using bench::TypicalCore;

/// The function bound on the slope, the engine settled; null with a skip.
CFn* ResidueFunction(TypicalCore& core, benchmark::State& bench) {
    if (!core.Slope()) {
        bench.SkipWithError("the typical profile did not start");
        return nullptr;
    }
    CAttr* output = core.Attr("SEG_SIM_DAY_FRAC_SURF_COVER");
    core.Attr("RES_LAYER_SIM_DAY_BURIED");
    core.Run();
    if (!output->GetFn() || core.Attr("DAY_IN_SIM")->GetSize() != fixture::kTypicalDays ||
        core.Attr("SEGMENT")->GetSize() != fixture::kTypicalSegments) {
        bench.SkipWithError("no residue function or not the typical profile");
        return nullptr;
    }
    return output->GetFn();
}

void ResSegCalcTypical(benchmark::State& bench) {
    TypicalCore core("res-seg-calc");
    CFn* fn = ResidueFunction(core, bench);
    if (!fn) return;
    for (auto _ : bench) benchmark::DoNotOptimize(fn->Calc(nullptr, 0));
    const ResSegCalcStats& stats = ResSegCalcLastStats();
    bench.counters["passes"] = stats.passes;
    bench.counters["segments_computed"] = stats.computed;
    bench.counters["segments_reused"] = stats.reused;
    bench.counters["values_written"] = static_cast<double>(stats.values);
}

/// The columns a run writes: every daily output of each segment, the first segment's values per
/// position and every segment's bulk-density positions.
struct Column {
    CAttr* attr;
    int column, firstRow;
};

std::vector<Column> Columns(TypicalCore& core) {
    const int days = fixture::kTypicalDays, segments = fixture::kTypicalSegments;
    std::vector<Column> columns;
    for (int slot = 0; slot < kOutCount; ++slot)
        for (int s = 0; s < segments; ++s) columns.push_back({core.Attr(ResDayOutName(slot)), s, 0});
    for (int slot = 0; slot < kLayerCount; ++slot) {
        CAttr* attr = core.Attr(ResLayerOutName(slot));
        const bool bySeg = slot >= kLayerBdAdjBiomass;
        for (int s = 0; s < (bySeg ? segments : 1); ++s)
            for (int j = 0; j < attr->Dims().GetSize(1); ++j) columns.push_back({attr, j, s * days});
    }
    return columns;
}

/// Two series of a column's days that differ everywhere, written in turn so that every store changes.
struct Alternate {
    std::vector<double> series[2];
    explicit Alternate(int days) : series{std::vector<double>(days), std::vector<double>(days)} {
        for (int d = 0; d < days; ++d) series[0][d] = 0.25 + d * 1e-4, series[1][d] = 0.5 + d * 1e-4;
    }
    const std::vector<double>& operator[](int k) const { return series[k]; }
};

/// Writing passes over every column of a run, each column through store(column, values, days).
template <typename Store>
void WritingPasses(benchmark::State& bench, Store store) {
    TypicalCore core("res-seg-calc");
    if (!ResidueFunction(core, bench)) return;
    const int days = fixture::kTypicalDays;
    const std::vector<Column> columns = Columns(core);
    const Alternate values(days);
    long stored = 0;
    int parity = 0;
    for (auto _ : bench) {
        parity ^= 1;
        for (const Column& c : columns) benchmark::DoNotOptimize(store(c, values[parity].data(), days));
        stored += static_cast<long>(columns.size()) * days;
    }
    bench.counters["stores_per_second"] = benchmark::Counter(static_cast<double>(stored), benchmark::Counter::kIsRate);
    bench.counters["columns"] = static_cast<double>(columns.size());
}

/// Each column through the bulk write.
void ResSegCalcWriting(benchmark::State& bench) {
    WritingPasses(bench, [](const Column& c, const double* values, int days) {
        CBulkWrite write(c.attr, nullptr);
        write.Column(c.column, values, days, c.firstRow);
        return write.Done();
    });
}

/// The same columns through the float store itself, one SetFloats each: the bulk write's floor.
void ResSegCalcWritingStores(benchmark::State& bench) {
    WritingPasses(bench, [](const Column& c, const double* values, int days) {
        return dynamic_cast<CFloat*>(c.attr)->SetFloats(values, days, c.column, kVariantInterval, nullptr,
                                                        c.firstRow);
    });
}

void ResSegCalcWritingRaw(benchmark::State& bench) {
    TypicalCore core("res-seg-calc");
    if (!ResidueFunction(core, bench)) return;
    const int days = fixture::kTypicalDays;
    const size_t count = Columns(core).size();
    std::vector<std::vector<double>> targets(count, std::vector<double>(days));
    const Alternate values(days);
    long stored = 0;
    int parity = 0;
    for (auto _ : bench) {
        parity ^= 1;
        for (std::vector<double>& target : targets) {
            for (int d = 0; d < days; ++d) target[d] = values[parity][d];
            benchmark::DoNotOptimize(target.data());
        }
        stored += static_cast<long>(count) * days;
    }
    bench.counters["stores_per_second"] = benchmark::Counter(static_cast<double>(stored), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(ResSegCalcTypical)->Unit(benchmark::kMillisecond);
// A fixed count of writing passes keeps the run short (each pass changes every store).
BENCHMARK(ResSegCalcWriting)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(ResSegCalcWritingStores)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(ResSegCalcWritingRaw)->Unit(benchmark::kMillisecond)->Iterations(40);
