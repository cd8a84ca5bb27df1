// Costs inside the daily loops of the slope science: a wrapped copy of a 3650-day column within
// one day-by-segment attribute against a raw copy of the same doubles, and the input-segment
// aggregate of every segment on every day (3650 days x 10 segments, one input each).
#include <benchmark/benchmark.h>

#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/catalog_flags.h"
#include "framework/catalog/float_attr.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "science/common/input_segs.h"
#include "science/common/seg_day_helpers.h"

namespace {

// Ten years of 365 days, so the 365-day shift step used below divides it evenly and comes back to
// 0 after ten iterations.
constexpr int kDays = 3650;
constexpr int kSegments = 10;

/// A slope with a day-by-segment series and the input-segment table.
struct Slope {
    COrvixCore core;
    CSubObj* object = nullptr;
    CAttr* series = nullptr;
    Slope() {
        // The listings go into the core's catalog before the object is created, because its
        // attributes are then fetched by these names. The series and the input tables name
        // DAY_IN_SIM and SEGMENT as their dimensions.
        Declare(KIND_INT, "DAY_IN_SIM", "1", "1");
        Declare(KIND_INT, "SEGMENT", "1", "1");
        Declare(KIND_INT, "NUM_INPUT_SEGS", "8", "1");
        Declare(KIND_FLT, "SEG_SIM_DAY_SERIES", "DAY_IN_SIM", "SEGMENT");
        Declare(KIND_INT, "SEG_INPUT_SEG_NUM", "SEGMENT", "NUM_INPUT_SEGS");
        Declare(KIND_FLT, "SEG_INPUT_SEG_PORTION", "SEGMENT", "NUM_INPUT_SEGS");
        object = new CSubObj(&core, "SLOPE", nullptr, nullptr, 0, OBJC_TOP_LEVEL);
        // Both dimensions are declared with size 1, so they are set to 3650 and 10 before the
        // loops below write up to day 3649 and segment 9.
        object->GetAttr("DAY_IN_SIM", GA_CREATE)->SetDimSize(kDays);
        object->GetAttr("SEGMENT", GA_CREATE)->SetDimSize(kSegments);
        series = GetParam("SEG_SIM_DAY_SERIES", object);
        CAttr* numbers = GetParam("SEG_INPUT_SEG_NUM", object);
        CAttr* portions = GetParam("SEG_INPUT_SEG_PORTION", object);
        for (int seg = 0; seg < kSegments; ++seg) {
            for (int slot = 0; slot < 8; ++slot) {
                // Slot 0 names the segment above: segment 3 gets 2. Segment 0 gets -1, the same
                // value as the seven other slots of every segment.
                numbers->SetFloat(slot == 0 ? seg - 1 : -1, seg, slot, kVariantInterval, nullptr);
                portions->SetFloat(0.5, seg, slot, kVariantInterval, nullptr);
            }
            for (int day = 0; day < kDays; ++day)
                series->SetFloat(day + seg, day, seg, kVariantInterval, nullptr);
        }
    }
    // The object was built on a pointer to core, so it is deleted here in the body, before the
    // core member is itself destroyed.
    ~Slope() { delete object; }
    void Declare(int kind, const char* name, const char* d0, const char* d1) {
        CListing* listing = ListingMake(kind);
        listing->Init(name, "SLOPE", kind == KIND_FLT ? "U_FRACTION" : "U_NONE", "", d0, d1);
        core.AttrCatalog().Add(listing);
    }
};

void CopyRowsWrapped(benchmark::State& state) {
    Slope slope;
    int shift = 0;
    for (auto _ : state) {
        // The shift runs 365, 730, up to 3285, then 0, so nine of every ten copies wrap past the
        // last day and one does not.
        shift = (shift + 365) % kDays;
        benchmark::DoNotOptimize(AttrCopyRowsWrapped(0, 1, 0, shift, kDays, kDays, slope.series));
    }
    state.SetItemsProcessed(state.iterations() * kDays);
}

void RawCopyOfTheDoubles(benchmark::State& state) {
    std::vector<double> source(kDays), target(kDays);
    for (int day = 0; day < kDays; ++day) source[day] = day;
    int shift = 0;
    for (auto _ : state) {
        shift = (shift + 365) % kDays;
        // The target index wraps by comparison instead of a division per day. With shift 365,
        // source[3284] lands in target[3649] and source[3285] in target[0].
        for (int k = 0, to = shift; k < kDays; ++k, to = to + 1 == kDays ? 0 : to + 1) target[to] = source[k];
        benchmark::DoNotOptimize(target.data());
        // Together with the escaped pointer above, this makes the stores count as observed;
        // otherwise the compiler could drop the copy.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kDays);
}

void InputSegAggregateOfEveryDay(benchmark::State& state) {
    Slope slope;
    for (auto _ : state) {
        // Built inside the timed loop, so each iteration pays for one construction along with its
        // 36,500 aggregates.
        CInputSegs inputs(slope.object);
        double total = 0;
        for (int day = 0; day < kDays; ++day)
            for (int seg = 0; seg < kSegments; ++seg)
                total += inputs.Aggregate(seg, slope.series, day, InputSegMode::Sum, nullptr);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kDays * kSegments);
}

}  // namespace

BENCHMARK(CopyRowsWrapped);
BENCHMARK(RawCopyOfTheDoubles);
BENCHMARK(InputSegAggregateOfEveryDay)->Unit(benchmark::kMillisecond);
