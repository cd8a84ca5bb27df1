// Cost of the daily residue of the typical profile computed by cells: one call of a cell's
// combination against one computed segment of the same profile computed linearly (the
// slope's whole run divided by the segments it computed, reused ones aside).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/bench_core.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/orvix_core.h"
#include "framework/database/db_sys.h"
#include "framework/database/memory_store.h"
#include "science/residue/res_seg_calc.h"
#include "science/simulation/sim_cells.h"
#include "tests/fixtures/science/typical_profile.h"

namespace {

/// A core on the built-in catalogs with an in-memory database holding the typical profile.
class TypicalCore {
public:
    TypicalCore() : m_bench("res-by-cell") {
        if (!m_bench.started) return;
        auto store = std::make_unique<CMemoryStore>();
        m_store = store.get();
        COrvixCore& core = *m_bench.core;
        core.FileSys().AttachStore(std::move(store), "memory");
        m_bench.Running();
        m_slope = fixture::TypicalProfile(
            [this, &core](const std::string& name, const std::string& xml) -> CFileObj* {
                const std::string table = name.substr(0, name.find('\\'));
                if (!DbSysNewNode(m_store, table.c_str(), name.c_str(), 0, xml.c_str())) return nullptr;
                return core.FileSys().FileOpen(name.c_str(), FO_REUSE, nullptr);
            },
            [&core] { core.Engine().Run(); });
    }
    ~TypicalCore() {
        if (m_bench.core && m_store) m_bench.core->FileSys().DeleteAllFiles();
    }
    CSubObj* Slope() const { return m_slope; }
    CAttr* Attr(const char* name) const { return fixture::typical::Attr(m_slope, name); }
    void Run() { m_bench.core->Engine().Run(); }

private:
    bench::BenchCore m_bench;
    CMemoryStore* m_store = nullptr;
    CSubObj* m_slope = nullptr;
};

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
    TypicalCore core;
    CFn* fn = SlopeResidue(core, bench);
    if (!fn) return;
    for (auto _ : bench) benchmark::DoNotOptimize(fn->Calc(nullptr, 0));
    bench.counters["segments_computed"] = ResSegCalcLastStats().computed;
}

void ResidueOneCellCombination(benchmark::State& bench) {
    TypicalCore core;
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
