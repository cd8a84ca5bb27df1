// Cost of storing values into a numeric attribute of 3650 x 10 values (a daily series of ten
// years by ten layers): one SetFloat at a time that changes nothing, one that changes every
// value (outside and inside a running function), the row writer one value and one day
// column at a time, and the bulk write of the whole array, against writing a raw
// std::vector<double>. Each reports items_per_second, one item being one value.
#include "framework/catalog/float_attr.h"

#include <benchmark/benchmark.h>

#include <vector>

#include "framework/core/sub_obj.h"

namespace {

constexpr int kDays = 3650;
constexpr int kLayers = 10;
constexpr int kValues = kDays * kLayers;

/// An object holding one float attribute sized 3650 x 10, filled with zeros.
struct Series {
    CSubObj object{nullptr, "SLOPE", nullptr, nullptr, 0, OBJC_TOP_LEVEL};
    CFloat* attr = new CFloat(nullptr, "SERIES", &object, "3650", "10");
    Series() { attr->AdjustToSize(true); }
};

void RawVector(benchmark::State& state) {
    std::vector<double> values(kValues, 0.0);
    double x = 0.0;
    for (auto _ : state) {
        x += 1.0;
        for (int row = 0; row < kLayers; ++row)
            for (int col = 0; col < kDays; ++col) values[col + row * kDays] = x + col;
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(values.data());
    state.SetItemsProcessed(state.iterations() * kValues);
}

void SetFloatNoChange(benchmark::State& state) {
    Series series;
    for (auto _ : state) {
        for (int row = 0; row < kLayers; ++row)
            for (int col = 0; col < kDays; ++col)
                benchmark::DoNotOptimize(series.attr->SetFloat(0.0, col, row, kVariantInterval, ""));
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

/// One SetFloat per value, each changing it.
void StoreEveryValue(Series& series, double x) {
    for (int row = 0; row < kLayers; ++row)
        for (int col = 0; col < kDays; ++col)
            benchmark::DoNotOptimize(series.attr->SetFloat(x + col, col, row, kVariantInterval, ""));
}

void SetFloatChange(benchmark::State& state) {
    Series series;
    double x = 0.0;
    for (auto _ : state) StoreEveryValue(series, x += 1.0);
    state.SetItemsProcessed(state.iterations() * kValues);
}

/// As SetFloatChange, with the changes held back as a running calculation function holds them.
void SetFloatChangeInRun(benchmark::State& state) {
    Series series;
    double x = 0.0;
    for (auto _ : state) {
        CDeferredChanges run;
        StoreEveryValue(series, x += 1.0);
        run.Send();
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

/// The loop of RawVector through a row writer per layer.
void RowWriter(benchmark::State& state) {
    Series series;
    double x = 0.0;
    for (auto _ : state) {
        x += 1.0;
        for (int row = 0; row < kLayers; ++row) {
            CFloatRowWriter writer(*series.attr, row);
            for (int col = 0; col < kDays; ++col) writer.Set(col, x + col);
        }
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

/// A day column per layer through the row writer's span write, the columns being filled
/// before timing starts (two sets in turn); against RawCopyOnly.
void RowWriterSpan(benchmark::State& state) {
    Series series;
    std::vector<double> values[2] = {std::vector<double>(kValues, 0.0), std::vector<double>(kValues, 1.0)};
    int turn = 0;
    for (auto _ : state) {
        for (int row = 0; row < kLayers; ++row) {
            CFloatRowWriter writer(*series.attr, row);
            benchmark::DoNotOptimize(writer.Set(0, values[turn].data() + row * kDays, kDays));
        }
        turn = 1 - turn;
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

void BulkWrite(benchmark::State& state) {
    Series series;
    CFloatArray values(kValues);
    double x = 0.0;
    for (auto _ : state) {
        x += 1.0;
        for (int i = 0; i < kValues; ++i) values.GetData()[i] = x + i;
        benchmark::DoNotOptimize(values.WriteAttr(kValues, series.attr, 0, kVariantInterval, ""));
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

/// The bulk write alone, the array being filled before timing starts (two arrays in turn).
void BulkWriteOnly(benchmark::State& state) {
    Series series;
    CFloatArray values[2] = {CFloatArray(kValues), CFloatArray(kValues)};
    FloatArrayFill(values[1], 1.0);
    int turn = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(values[turn].WriteAttr(kValues, series.attr, 0, kVariantInterval, ""));
        turn = 1 - turn;
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

/// The raw copy that matches BulkWriteOnly.
void RawCopyOnly(benchmark::State& state) {
    std::vector<double> target(kValues, 0.0);
    std::vector<double> values[2] = {std::vector<double>(kValues, 0.0), std::vector<double>(kValues, 1.0)};
    int turn = 0;
    for (auto _ : state) {
        for (int i = 0; i < kValues; ++i) target[i] = values[turn][i];
        benchmark::ClobberMemory();
        turn = 1 - turn;
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

}  // namespace

BENCHMARK(RawVector);
BENCHMARK(SetFloatNoChange);
BENCHMARK(SetFloatChange);
BENCHMARK(SetFloatChangeInRun);
BENCHMARK(RowWriter);
BENCHMARK(RowWriterSpan);
BENCHMARK(BulkWrite);
BENCHMARK(RawCopyOnly);
BENCHMARK(BulkWriteOnly);
