// Cost of finding a parameter by name as a science function does, over 64 listed parameters
// with names of catalog length held bound by one object: the full object lookup with the
// flags of GetParam against GetParam itself, which answers a parameter the object holds by
// one hash look-up. Each reports items_per_second (one item one lookup) and the heap
// allocations per lookup.
#include "framework/catalog/param_access.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/listing.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"

namespace {

std::atomic<long> g_allocations{0};

}  // namespace

// Out of line, so the compiler never pairs an inlined allocation with the free below.
[[gnu::noinline]] void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kParams = 64;

/// An object of type SLOPE holding kParams bound float parameters of the attribute catalog.
struct Profile {
    COrvixCore core;
    std::vector<std::string> names;
    CSubObj* object = nullptr;
    Profile() {
        for (int i = 0; i < kParams; ++i) {
            names.push_back("SLOPE_SEGMENT_PARAMETER_" + std::to_string(i));
            CListing* listing = ListingMake(KIND_FLT);
            listing->Init(names.back(), "SLOPE", "U_NONE", "", "1", "1");
            core.AttrCatalog().Add(listing);
        }
        object = new CSubObj(&core, "SLOPE", nullptr, nullptr, 0, OBJC_TOP_LEVEL);
        for (const std::string& name : names) object->GetAttr(name.c_str(), kGetParamFlags);
    }
    ~Profile() { delete object; }
};

template <class Lookup>
void Run(benchmark::State& state, Lookup lookup) {
    Profile profile;
    long before = g_allocations;
    int64_t lookups = 0;
    for (auto _ : state) {
        for (const std::string& name : profile.names) benchmark::DoNotOptimize(lookup(name.c_str(), profile.object));
        lookups += kParams;
    }
    state.SetItemsProcessed(lookups);
    state.counters["allocs_per_lookup"] = static_cast<double>(g_allocations - before) / static_cast<double>(lookups);
}

void FullObjectLookup(benchmark::State& state) {
    Run(state, [](const char* name, CSubObj* object) { return object->GetAttr(name, kGetParamFlags); });
}

void GetParamOfHeldParameter(benchmark::State& state) {
    Run(state, [](const char* name, CSubObj* object) { return GetParam(name, object); });
}

}  // namespace

BENCHMARK(FullObjectLookup);
BENCHMARK(GetParamOfHeldParameter);
