// The daily vegetation values of a slope of ten segments over ten years: one run of the
// segment vegetation function on a core started on the built-in catalogs, five segments on a
// two-year corn-soybean rotation and five on a one-year wheat, each group walked once (after
// its spin-up) and copied to its other segments and cycles.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/sub_ptr_attr.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/database/db_sys.h"
#include "framework/database/memory_store.h"
#include "framework/util/text_helpers.h"

namespace {

constexpr int kSegments = 10;
constexpr int kDays = 3650;

struct VegWorld {
    std::string root;
    std::unique_ptr<COrvixCore> core;
    std::unique_ptr<CSubObj> slope;
    bool started = false;

    VegWorld() {
        char folder[] = "/tmp/erovan2-veg-params-bench-XXXXXX";
        root = mkdtemp(folder);
        setenv("EROVAN2_REGISTRY", (root + "/registry").c_str(), 1);
        core = std::make_unique<COrvixCore>();
        const std::string dirRoot = "/DirRoot=" + root;
        const char* argv[] = {"bench", dirRoot.c_str()};
        started = core->Init(2, argv) == core.get();
        if (!started) return;
        auto store = std::make_unique<CMemoryStore>();
        for (const char* name : {"corn", "beans", "wheat"})
            DbSysNewNode(store.get(), "vegetations", (std::string("vegetations\\") + name).c_str(), 0,
                         "<Obj><Type>VEGETATION</Type></Obj>");
        for (const char* name : {"plant", "kill"})
            DbSysNewNode(store.get(), "operations", (std::string("operations\\") + name).c_str(), 0,
                         "<Obj><Type>OPERATION</Type></Obj>");
        for (const char* name : {"cornsoy", "wheat"})
            DbSysNewNode(store.get(), "managements", (std::string("managements\\") + name).c_str(), 0,
                         "<Obj><Type>MANAGEMENT</Type></Obj>");
        core->FileSys().AttachStore(std::move(store), "memory");
        core->SetState(DLLSTATE_APPRUNNING);
        Processes("operations\\plant", "OP_PROCESS_BEGIN_GROWTH");
        Processes("operations\\kill", "OP_PROCESS_KILL_CROP");
        for (const char* name : {"vegetations\\corn", "vegetations\\beans", "vegetations\\wheat"}) Chart(name);
        Rows("managements\\cornsoy", {120, 280, 500, 640},
             {"vegetations\\corn", "", "vegetations\\beans", ""});
        Rows("managements\\wheat", {200, 280}, {"", "vegetations\\wheat"});

        slope.reset(new CSubObj(core.get(), "SLOPE", nullptr, nullptr, 0, OBJC_TOP_LEVEL | OBJC_NO_START_FN));
        slope->SetFilename("profiles\\bench");
        Attr("MAN_LAYER")->SetDimSize(2);
        Attr("MAN_PTR")->SetStr("managements\\cornsoy", 0, 0, kVariantInterval, nullptr);
        Attr("MAN_PTR")->SetStr("managements\\wheat", 1, 0, kVariantInterval, nullptr);
        Attr("SEGMENT")->SetDimSize(kSegments);
        for (int s = 0; s < kSegments; ++s) {
            const int layer = s < kSegments / 2 ? 0 : 1;
            Attr("SEG_MAN")->SetStr(layer ? "managements\\wheat" : "managements\\cornsoy", s, 0, kVariantInterval,
                                    nullptr);
            Attr("SEG_MAN_LAYER")->SetFloat(layer, s, 0, kVariantInterval, nullptr);
        }
    }
    ~VegWorld() {
        slope.reset();
        core.reset();
        std::filesystem::remove_all(root);
    }
    CAttr* Attr(const char* name, CSubObj* object = nullptr) {
        return (object ? object : slope.get())->GetAttr(name, GA_CREATE | GA_BOUND);
    }
    CSubObj* Open(const char* name) { return core->FileSys().FileOpen(name, FO_REUSE, nullptr); }
    void Processes(const char* operation, const char* kind) {
        auto* list = dynamic_cast<CSubPtrAttr*>(Attr("OP_PROCESS_PTR", Open(operation)));
        list->SetDimSize(1);
        list->StoreStr(kind, 0);
    }
    /// A growth chart of four rows over 160 days.
    void Chart(const char* name) {
        CSubObj* vegetation = Open(name);
        CAttr* dates = Attr("VEG_DATE", vegetation);
        dates->SetDimSize(4);
        const int days[] = {0, 50, 100, 160};
        const double canopy[] = {0, 30, 80, 90}, mass[] = {0, 2000, 6000, 7000};
        for (int r = 0; r < 4; ++r) {
            CAttr::SetIntAt(dates, days[r], r, 0);
            Attr("CANOPY_COVER", vegetation)->SetFloat(canopy[r], r, 0, kVariantInterval, "U_PERCENT");
            Attr("FALL_HEIGHT", vegetation)->SetFloat(days[r] / 40.0, r, 0, kVariantInterval, "U_FOOT");
            Attr("VEG_BIOMASS", vegetation)->SetFloat(mass[r], r, 0, kVariantInterval, "U_POUND_P_AC");
            Attr("ROOT_MASS", vegetation)->SetFloat(mass[r] / 5, r, 0, kVariantInterval, "U_POUND_P_AC");
        }
    }
    void Rows(const char* name, const std::vector<int>& days, const std::vector<std::string>& vegetations) {
        CSubObj* management = Open(name);
        Attr("OP_DATE", management)->SetDimSize(static_cast<int>(days.size()));
        for (size_t i = 0; i < days.size(); ++i) {
            const int row = static_cast<int>(i);
            CAttr::SetIntAt(Attr("OP_DATE", management), days[i], row, 0);
            Attr("OP_PTR", management)
                ->SetStr(vegetations[i].empty() ? "operations\\kill" : "operations\\plant", row, 0, kVariantInterval,
                         nullptr);
            Attr("VEG_PTR", management)->SetStr(vegetations[i].c_str(), row, 0, kVariantInterval, nullptr);
        }
    }
};

void BM_SegSimDaysVegParams(benchmark::State& state) {
    VegWorld world;
    CAttr* output = world.started ? world.Attr("SEG_SIM_DAY_CANOPY_COVER") : nullptr;
    if (!output || !output->GetFn()) {
        state.SkipWithError("no vegetation function");
        return;
    }
    world.Attr("DAY_IN_SIM")->SetDimSize(kDays);
    world.Attr("DAY_IN_THIS_MAN")->SetFloat(730, 0, 0, kVariantInterval, nullptr);
    world.Attr("DAY_IN_THIS_MAN")->SetFloat(365, 1, 0, kVariantInterval, nullptr);
    for (auto _ : state) benchmark::DoNotOptimize(output->GetFn()->Calc(nullptr, 0));
    const int days = world.Attr("DAY_IN_SIM")->GetSize();
    if (output->GetCount() != days * kSegments) state.SkipWithError("the slope has no days or segments");
    state.counters["segment_days"] = days * kSegments;
}
BENCHMARK(BM_SegSimDaysVegParams)->Unit(benchmark::kMillisecond);

}  // namespace
