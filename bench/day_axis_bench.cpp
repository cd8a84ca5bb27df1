// The day axis of a 100-year simulation (36,500 dates): written with one bulk store against one
// notified store per day, each run moving the first day so that every date changes.
#include <benchmark/benchmark.h>

#include <numeric>
#include <vector>

#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/catalog_flags.h"
#include "framework/catalog/date_attr.h"
#include "framework/catalog/listing.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"

namespace {

constexpr int kDays = 100 * 365;

/// A slope with its day axis sized to 100 years.
struct Slope {
    COrvixCore core;
    CSubObj* object = nullptr;
    CDate* axis = nullptr;
    Slope() {
        CListing* listing = ListingMake(KIND_DTE);
        listing->Init("DAY_IN_SIM", "SLOPE", "U_MMDDYY", "", "1", "1");
        core.AttrCatalog().Add(listing);
        object = new CSubObj(&core, "SLOPE", nullptr, nullptr, 0, OBJC_TOP_LEVEL);
        axis = dynamic_cast<CDate*>(object->GetAttr("DAY_IN_SIM", GA_CREATE));
        axis->SetDimSize(kDays);
    }
    ~Slope() { delete object; }
};

void DayAxisOneBulkStore(benchmark::State& state) {
    Slope slope;
    std::vector<int> days(kDays);
    int firstDay = 0;
    for (auto _ : state) {
        firstDay = firstDay == 0 ? 120 : 0;
        std::iota(days.begin(), days.end(), firstDay);
        benchmark::DoNotOptimize(slope.axis->SetDates(days.data(), kDays, 0, kVariantInterval, nullptr));
    }
    state.SetItemsProcessed(state.iterations() * kDays);
}

void DayAxisOneStorePerDay(benchmark::State& state) {
    Slope slope;
    int firstDay = 0;
    for (auto _ : state) {
        firstDay = firstDay == 0 ? 120 : 0;
        for (int k = 0; k < kDays; ++k)
            benchmark::DoNotOptimize(slope.axis->SetFloat(firstDay + k, k, 0, kVariantInterval, nullptr));
    }
    state.SetItemsProcessed(state.iterations() * kDays);
}

}  // namespace

BENCHMARK(DayAxisOneBulkStore)->Unit(benchmark::kMicrosecond);
BENCHMARK(DayAxisOneStorePerDay)->Unit(benchmark::kMicrosecond);
