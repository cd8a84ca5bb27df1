// Cost of one production calibration of a perennial (FnModVegNetProdPot: at most eleven
// evaluations, each production years to a steady state and an ideal and a potential-forage
// year), on the default perennial and on a grass of 60-day shoots and 300-day woody roots.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/bench_core.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/database/db_sys.h"
#include "framework/database/memory_store.h"
#include "science/vegetation/perennial/modveg_calib.h"

namespace {

CAttr* Param(CSubObj* object, const char* name) { return object->GetAttr(name, GA_CREATE | GA_BOUND); }

/// A core on a memory store holding a residue of default coefficients and a vegetation that
/// names it, the vegetation's perennial with its daily inputs calculated before the timing.
struct PerennialBench {
    bench::BenchCore core{"modveg-calib"};
    CSubObj* perennial = nullptr;

    /// Shoot lifespan (days, every month) and woody-root lifespan when given.
    PerennialBench(int shootLifespan = 0, int woodyLifespan = 0) {
        if (!core.started) return;
        auto store = std::make_unique<CMemoryStore>();
        CMemoryStore* memory = store.get();
        core.core->FileSys().AttachStore(std::move(store), "memory");
        core.Running();
        if (!DbSysNewNode(memory, "residues", "residues\\bench", 0, "<Obj>\n</Obj>\n") ||
            !DbSysNewNode(memory, "vegetations", "vegetations\\bench", 0,
                          "<Obj><ObR><Name>VEG_RES</Name><Data>residues\\bench</Data></ObR></Obj>\n"))
            return;
        CFileObj* vegetation = core.core->FileSys().FileOpen("vegetations\\bench", FO_REUSE, nullptr);
        perennial = vegetation ? Param(vegetation, "VEG_PERENNIAL_PTR")->GetObj(0) : nullptr;
        if (!perennial) return;
        if (shootLifespan > 0) {
            CAttr* monthly = Param(perennial, "MODVEG_MONTHLY_SHOOT_LIFESPAN");
            for (int month = 0; month < monthly->GetCount(); ++month)
                monthly->SetFloat(shootLifespan, month, 0, kVariantInterval, "U_DAYS");
        }
        if (woodyLifespan > 0)
            Param(perennial, "VEG_PERENN_WOODY_ROOTS_LIFESPAN")->SetFloat(woodyLifespan, 0, 0, kVariantInterval, "U_DAYS");
        core.core->Engine().Run();
        Param(perennial, "VEG_PERENN_NET_PROD_RATE");
        Param(perennial, "MODVEG_DAILY_SHOOT_LIFESPAN");
    }
    ~PerennialBench() {
        if (core.core) core.core->FileSys().DeleteAllFiles();
    }
};

void Calibrate(benchmark::State& state, int shootLifespan, int woodyLifespan) {
    PerennialBench bench(shootLifespan, woodyLifespan);
    if (!bench.perennial) {
        state.SkipWithError("no perennial");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(FnModVegNetProdPot(nullptr, bench.perennial));
}

void CalibrateDefaultPerennial(benchmark::State& state) { Calibrate(state, 0, 0); }
void CalibrateGrass60DayShoots300DayWoodyRoots(benchmark::State& state) { Calibrate(state, 60, 300); }

}  // namespace

BENCHMARK(CalibrateDefaultPerennial)->Unit(benchmark::kMillisecond);
BENCHMARK(CalibrateGrass60DayShoots300DayWoodyRoots)->Unit(benchmark::kMillisecond);
