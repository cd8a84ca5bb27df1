// The time-area routing and design results of a stormwater design of ten areas (five sealed
// areas each discharging onto a bioretention area that drains offsite) through a 10 h type II
// storm routed over 72 h at 0.25 h: the whole design after a storm-depth edit, and after one
// area's layer-depth edit.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/bench_core.h"
#include "framework/catalog/attr.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/fileset.h"
#include "framework/database/memory_store.h"

namespace {

// Must stay even: sealed areas sit at even indexes and each one discharges to the area after it.
// With ten, the last sealed area is index 8 and its target is area number 10.
constexpr int kAreas = 10;

CAttr* Attr(CSubObj* object, const char* name) { return bench::BenchAttr(object, name); }

/// The fixture's stand-alone design grown to ten areas, its results asked for once.
struct TenAreaDesign {
    bench::BenchCore core{"zt-time-area"};
    CSubObj* design = nullptr;
    CSubObj* storm = nullptr;
    // Stays false on each early return of the constructor, so the benchmarks report an error
    // instead of following null pointers.
    bool ready = false;

    TenAreaDesign() {
        if (!core.started) return;
        auto owned = std::make_unique<CMemoryStore>();
        // Taken before the move, which leaves the unique_ptr empty; the fixture reader below still
        // needs the store.
        CMemoryStore* store = owned.get();
        core.core->FileSys().AttachStore(std::move(owned), "memory");
        core.Running();
        // Built from the compile-time path of this source: the first parent step gives the bench
        // directory, the second the directory above it, where tests/ lies. The source tree must
        // therefore still be in place when the program runs.
        const std::string fixture =
            (std::filesystem::path(__FILE__).parent_path().parent_path() /
             "tests/fixtures/science/stormwater/stormwater_site.xml")
                .string();
        if (!ReadFilesetFile(fixture.c_str(), store)) return;
        design = core.core->FileSys().FileOpen("zt-rrat-runs\\fixture", FO_REUSE, nullptr);
        CSubObj* controls = core.core->FileSys().FileOpen("zt-rrat-controls\\fixture", FO_REUSE, nullptr);
        if (!design || !controls) return;
        // Two hops lead from the control object to its storm object and on to the type II storm,
        // whose depth the first benchmark edits.
        storm = Attr(Attr(controls, "ZT_RRAT_STORM_OBJ_PTR")->GetObj(0), "ZT_RRAT_STORM_TYPE_II_PTR")->GetObj(0);
        CAttr* areas = Attr(design, "ZT_INFIL_AREA_NUM");
        // The dimension is set to ten before the loop writes rows 0 to 9.
        areas->SetDimSize(kAreas);
        for (int k = 0; k < kAreas; ++k) {
            // Even rows are sealed and odd rows are bioretention. Row 0 is area number 1 and
            // discharges to k + 2 = 2, which is row 1; odd rows store 0, the offsite case.
            const bool sealed = k % 2 == 0;
            areas->SetFloat(k + 1, k, 0, kVariantInterval, nullptr);
            const struct {
                const char* name;
                std::string text;
            } values[] = {
                {"ZT_INFIL_AREA_AREA", sealed ? "1000" : "500"},
                {"ZT_INFIL_AREA_PRACT_OBJ_PTR",
                 sealed ? "zt-rrat-scms\\fixture-impervious" : "zt-rrat-scms\\fixture-bioretention"},
                {"ZT_INFIL_AREA_SOIL_PTR", "soils\\fixture silt loam"},
                {"ZT_INFIL_AREA_PRACT_UNIT_TYPE",
                 sealed ? "ZT_INFIL_PRACT_UNIT_TYPE_JUST_SURF" : "ZT_INFIL_PRACT_UNIT_TYPE_SURF_AND_SUB"},
                {"ZT_INFIL_AREA_DEPRESSION_STORAGE", "0.05"},
                {"ZT_INFIL_AREA_POLLUTANT_FRAC", "100"},
                {"ZT_INFIL_AREA_DISCH_AREA_NUM", sealed ? std::to_string(k + 2) : "0"},
            };
            for (const auto& value : values) {
                CAttr* attr = Attr(design, value.name);
                attr->OnSizeChanged(4);
                attr->StoreStr(value.text.c_str(), k);
            }
            // Element k of the pointer attribute holds the layer inputs of area k, so each area
            // gets its own layer table.
            CSubObj* inputs = Attr(design, "ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR")->GetObj(k);
            // A sealed area has one 6 in layer. A bioretention area has two: 6 in with no material
            // entry, then 12 in of stone that carries the drain.
            const int layers = sealed ? 1 : 2;
            Attr(inputs, "ZT_INFIL_PRACT_LAYER_INPUTS_LAYER_NUM")->SetDimSize(layers);
            for (const char* name : {"ZT_INFIL_PRACT_LAYER_INPUTS_MATL_OBJ_PTR", "ZT_INFIL_PRACT_LAYER_INPUTS_DEPTH_DESIGN",
                                     "ZT_INFIL_PRACT_LAYER_INPUTS_HAS_DRAIN", "ZT_INFIL_PRACT_LAYER_INPUTS_HAS_IMP_BOTTOM"})
                Attr(inputs, name)->OnSizeChanged(4);
            for (int i = 0; i < layers; ++i) {
                Attr(inputs, "ZT_INFIL_PRACT_LAYER_INPUTS_LAYER_NUM")->SetFloat(i + 1, i, 0, kVariantInterval, nullptr);
                const char* material = sealed ? "zt-rrat-materials\\fixture-sealed"
                                              : (i == 0 ? "#ENTRY_NONE" : "zt-rrat-materials\\fixture-stone");
                Attr(inputs, "ZT_INFIL_PRACT_LAYER_INPUTS_MATL_OBJ_PTR")->StoreStr(material, i);
                // The same expression covers both kinds of area: 6 for the single sealed layer, 6
                // for the upper bioretention layer and 12 for the stone below it. The 12 is also
                // one of the two depths the second benchmark switches between.
                Attr(inputs, "ZT_INFIL_PRACT_LAYER_INPUTS_DEPTH_DESIGN")
                    ->SetFloat(sealed ? 6 : (i == 0 ? 6 : 12), i, 0, kVariantInterval, "U_INCH");
                Attr(inputs, "ZT_INFIL_PRACT_LAYER_INPUTS_HAS_DRAIN")->StoreStr(!sealed && i == 1 ? "Yes" : "No", i);
                Attr(inputs, "ZT_INFIL_PRACT_LAYER_INPUTS_HAS_IMP_BOTTOM")->StoreStr(sealed ? "Yes" : "No", i);
            }
            // Sealed areas have no drain, so just the bioretention areas are given a drain
            // discharge element, with 0 as its number.
            if (!sealed)
                Attr(inputs, "ZT_INFIL_PRACT_INPUTS_DRAIN_DISCH_ELEMENT_NUM")->SetFloat(0, 0, 0, kVariantInterval, nullptr);
        }
        // The returned pointers are dropped: the lookups are made for their own effect, asking for
        // these results before the engine runs.
        for (const char* name : {"ZT_INFIL_NET_RUNOFF_VOL", "ZT_INFIL_AREA_INFLOW_VOL", "ZT_INFIL_TIME"})
            Attr(design, name);
        Run();
        // Both tests guard the timings: the result table must hold one element per area, and the
        // net runoff read at index 0 must be positive. A design that failed to compute is then
        // skipped, not timed as a fast one.
        ready = Attr(design, "ZT_INFIL_TABLE_ELEMENT_OBJ_PTR")->GetCount() == kAreas &&
                Attr(design, "ZT_INFIL_NET_RUNOFF_VOL")->GetFloat(0, 0, kVariantInterval, nullptr) > 0;
    }
    void Run() { core.core->Engine().Run(); }
    /// A value typed through the edit road.
    static void Edit(CSubObj* object, const char* name, const char* text, int index) {
        Attr(object, name)->DoCmdSetStr(text, index, 0, -2, nullptr);
    }
};

void BM_DesignAfterStormDepthEdit(benchmark::State& state) {
    // Built ahead of the timed loop, so the start of the core, the fixture load and the first full
    // run stay out of the measurement.
    TenAreaDesign world;
    if (!world.ready) {
        state.SkipWithError("the design did not build");
        return;
    }
    bool wet = false;
    for (auto _ : state) {
        // The depth switches 1.2, 1, 1.2 and so on, so no iteration repeats the value of the one
        // before it and each run has a changed input to work from.
        TenAreaDesign::Edit(world.storm, "ZT_RRAT_STORM_TYPE2_DEPTH", wet ? "1" : "1.2", 0);
        wet = !wet;
        world.Run();
    }
}
BENCHMARK(BM_DesignAfterStormDepthEdit)->Unit(benchmark::kMillisecond);

void BM_DesignAfterOneLayerDepthEdit(benchmark::State& state) {
    TenAreaDesign world;
    if (!world.ready) {
        state.SkipWithError("the design did not build");
        return;
    }
    // Index 9 is odd, hence a bioretention area, which is what makes layer index 1, the stone,
    // available to the edit below.
    CSubObj* inputs = Attr(world.design, "ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR")->GetObj(kAreas - 1);
    bool deep = false;
    for (auto _ : state) {
        // The constructor stored 12, so the first edit writes 14 and later ones alternate; each
        // iteration thus changes the depth.
        TenAreaDesign::Edit(inputs, "ZT_INFIL_PRACT_LAYER_INPUTS_DEPTH_DESIGN", deep ? "12" : "14", 1);
        deep = !deep;
        world.Run();
    }
}
BENCHMARK(BM_DesignAfterOneLayerDepthEdit)->Unit(benchmark::kMillisecond);

}  // namespace
