// Cost of the profile work done on every edit: a reconciliation of a slope whose length changed
// (20 topography, soil and management layers each, 5 flow paths), which scales every family and
// rebuilds the segments, and the segment build alone on the reconciled profile.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "science/slope/profile_geometry.h"
#include "science/slope/segments.h"

namespace {

constexpr int kLayers = 20;
constexpr int kFlowPaths = 5;

/// A core on the built-in catalogs in a data root of its own, with one slope.
struct Profile {
    COrvixCore core;
    CSubObj* slope = nullptr;
    bool started = false;

    Profile() {
        const std::filesystem::path root = std::filesystem::temp_directory_path() / "erovan2-segments-bench";
        std::filesystem::create_directories(root);
        setenv("EROVAN2_REGISTRY", (root / "registry").c_str(), 1);
        const std::string dirRoot = "/DirRoot=" + root.string();
        const char* argv[] = {"bench", dirRoot.c_str()};
        started = core.Init(2, argv) == &core;
        if (!started) return;
        slope = new CSubObj(&core, "SLOPE", nullptr, nullptr, 0, OBJC_TOP_LEVEL | OBJC_NO_START_FN);
        // Layer breaks of the three families offset from each other, so that segments multiply.
        Put("TOPO_HORIZ", Lengths(7.5), "U_FOOT");
        Put("TOPO_STEEP", std::vector<double>(kLayers, 6), "U_PERCENT_SLOPE");
        Put("TOPO_VERT", std::vector<double>(kLayers, 0.45), "U_FOOT");
        Put("SOIL_HORIZ", Lengths(7.5), "U_FOOT");
        Put("MAN_HORIZ", Lengths(7.5), "U_FOOT");
        Attr("SOIL_HORIZ")->SetFloat(5, 0, 0, kVariantInterval, "U_FOOT");
        Attr("MAN_HORIZ")->SetFloat(2.5, 0, 0, kVariantInterval, "U_FOOT");
        Put("FLOW_PATH_HORIZ", {20, 50, 80, 110, 140}, "U_FOOT");
        SlopeTotalsFromTopoLayers(slope);
        SlopeSegmentLayers(slope, Attr("SLOPE_HORIZ"));
    }
    ~Profile() { delete slope; }
    CAttr* Attr(const char* name) { return slope->GetAttr(name, GA_CREATE | GA_BOUND); }
    static std::vector<double> Lengths(double each) { return std::vector<double>(kLayers, each); }
    void Put(const char* name, const std::vector<double>& values, const char* unit) {
        CAttr* attr = Attr(name);
        attr->SetCustom(true);
        attr->SetDimSize(static_cast<int>(values.size()));
        for (int i = 0; i < static_cast<int>(values.size()); ++i)
            attr->SetFloat(values[i], i, 0, kVariantInterval, unit);
    }
};

void ReconcileALengthEdit(benchmark::State& state) {
    Profile profile;
    if (!profile.started) return state.SkipWithError("the core did not start");
    CAttr* length = profile.Attr("SLOPE_HORIZ");
    double feet = 150;
    for (auto _ : state) {
        feet = feet == 150 ? 160 : 150;
        length->SetFloat(feet, 0, 0, kVariantInterval, "U_FOOT");
        SlopeSegmentLayers(profile.slope, length);
    }
    state.counters["segments"] = profile.Attr("SEGMENT")->GetSize();
}

void BuildSegments(benchmark::State& state) {
    Profile profile;
    if (!profile.started) return state.SkipWithError("the core did not start");
    const SegmentParams params = SlopeSegmentParams(profile.slope);
    for (auto _ : state) benchmark::DoNotOptimize(SlopeBuildSegments(profile.slope, params));
    state.counters["segments"] = profile.Attr("SEGMENT")->GetSize();
}

}  // namespace

BENCHMARK(ReconcileALengthEdit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BuildSegments)->Unit(benchmark::kMicrosecond);
