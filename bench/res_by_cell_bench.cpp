// Cost of the daily residue of the typical profile computed by cells: one call of a cell's
// combination against one computed segment of the same profile computed linearly (the
// slope's whole run divided by the segments it computed, reused ones aside).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/typical_core.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/orvix_core.h"
#include "science/residue/res_seg_calc.h"
#include "science/simulation/sim_cells.h"

namespace {

using bench::TypicalCore;

/// The residue function of the slope, its engine settled; null with a skip.
CFn* SlopeResidue(TypicalCore& core, benchmark::State& bench) {
    if (!core.Slope()) {
        bench.SkipWithError("the typical profile did not start");
        return nullptr;
    }
    CAttr* output = core.Attr("SEG_SIM_DAY_FRAC_SURF_COVER");
    core.Attr("RES_LAYER_SIM_DAY_BURIED");
    core.Run();
    if (!output->GetFn()) bench.SkipWithError("no residue function");
    return output->GetFn();
}

void ResidueOneComputedSegment(benchmark::State& bench) {
    TypicalCore core("res-by-cell");
    CFn* fn = SlopeResidue(core, bench);
    if (!fn) return;
    for (auto _ : bench) benchmark::DoNotOptimize(fn->Calc(nullptr, 0));
    bench.counters["segments_computed"] = ResSegCalcLastStats().computed;
}

void ResidueOneCellCombination(benchmark::State& bench) {
    TypicalCore core("res-by-cell");
    if (!SlopeResidue(core, bench)) return;
    CAttr* approach = fixture::typical::Input(core.Slope(), "SLOPE_APPROACH");
    approach->SetStr("SLOPE_APPROACH_BY_CELL", 0, 0, kVariantInterval, nullptr);
    AnnounceChange(approach);
    core.Run();
    CSubObj* simulation = core.Attr("SLOPE_SIMULATION_OBJ_PTR")->GetObj(0);
    CAttr* names = core.Attr("HILLSLOPE_SEG_CELL_NAMES");
    CSubObj* cell = simulation && names->GetCount() > 0
                        ? SimFindCellByName(simulation, names->GetStr(0).c_str(), false)
                        : nullptr;
    CAttr* combos = cell ? fixture::typical::Attr(cell, "CELL_COMBO_PTR") : nullptr;
    CSubObj* combo = combos && combos->GetCount() > 0 ? combos->GetObj(0) : nullptr;
    if (!combo) {
        bench.SkipWithError("the slope built no cell combination");
        return;
    }
    CAttr* output = fixture::typical::Attr(combo, "MAN_DAY_FRAC_SURF_COVER");
    fixture::typical::Attr(combo, "RES_LAYER_MAN_DAY_BURIED");
    core.Run();
    CFn* fn = output->GetFn();
    if (!fn) {
        bench.SkipWithError("no combination residue function");
        return;
    }
    for (auto _ : bench) benchmark::DoNotOptimize(fn->Calc(nullptr, 0));
    bench.counters["management_days"] = output->GetCount();
}

}  // namespace

BENCHMARK(ResidueOneComputedSegment)->Unit(benchmark::kMillisecond);
BENCHMARK(ResidueOneCellCombination)->Unit(benchmark::kMillisecond);
