// A goal's option scores over 200 practices stored in a SQLite database, three options each: the
// first calculation, which opens every practice, and a recalculation after a weight edit, which
// reuses the open practices. Each reports the options listed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/bench_core.h"
#include "framework/catalog/attr.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/database/db_sys.h"
#include "framework/database/sqlite_store.h"
#include "science/stormwater/zt_objectives.h"

namespace {

constexpr int kPractices = 200;

/// The stored text of a practice with three options scoring the first characteristics.
std::string PracticeXml(const std::string& name) {
    std::string scores;
    for (int o = 0; o < 3; ++o)
        for (int j = 0; j < 21; ++j) scores += std::to_string(j < 3 ? (j + o) % 5 : 0) + " ";
    return "<Obj><Science>20231213</Science><Filename>zt-rrat-scms\\" + name +
           "</Filename>\n<SbR><Name>ZT_INFIL_PRACT_COMP_CHAR_OBJ_PTR</Name><Data>'ZT_INFIL_PRACT_COMP_CHAR_SUB_OBJ'</Data><Sub>\n"
           "<Flt><Name>ZT_INFIL_PRACT_CHAR_OPTION_NUM</Name><Dims>3</Dims><Data>1 2 3</Data></Flt>\n"
           "<Str><Name>ZT_INFIL_PRACT_CHAR_OPTION_NAME</Name><Dims>ZT_INFIL_PRACT_CHAR_OPTION_NUM</Dims>"
           "<Data>'a' 'b' 'c'</Data></Str>\n"
           "<Flt><Name>ZT_INFIL_PRACT_CHAR_SCORE_INT</Name><Dims>ZT_INFIL_PRACT_CHAR_NAME,ZT_INFIL_PRACT_CHAR_OPTION_NUM</Dims>"
           "<Data>" + scores + "</Data></Flt>\n</Sub></SbR>\n</Obj>\n";
}

/// A core on a SQLite database with the practices and a goal, the goal's options bound.
struct ObjectivesBench {
    bench::BenchCore core{"zt-objectives"};
    CSubObj* goal = nullptr;
    bool ready = false;

    ObjectivesBench() {
        if (!core.started) return;
        CFileSys& files = core.core->FileSys();
        const std::string path = core.root + "/objectives.gdb";
        if (!SqliteCreateDatabaseFile(path, {"zt-rrat-scms", "zt-rrat-goals"}) || !files.DBOpen(path.c_str())) return;
        core.Running();
        for (int i = 0; i < kPractices; ++i) {
            const std::string name = "practice " + std::to_string(i);
            if (!DbSysNewNode(files.Store(), "zt-rrat-scms", ("zt-rrat-scms\\" + name).c_str(), 0, PracticeXml(name).c_str()))
                return;
        }
        if (!DbSysNewNode(files.Store(), "zt-rrat-goals", "zt-rrat-goals\\bench", 0, "<Obj>\n</Obj>\n")) return;
        goal = files.FileOpen("zt-rrat-goals\\bench", FO_REUSE, nullptr);
        ready = goal != nullptr;
    }
    ~ObjectivesBench() {
        if (core.core) core.core->FileSys().DeleteAllFiles();
    }
    /// Sets the first weight through the edit road and lets the engine run.
    void Weigh(int weight) {
        CAttr* weights = bench::BenchAttr(goal, "ZT_INFIL_GOAL_CHAR_SCORE_INT");
        weights->DoCmdSetStr(std::to_string(weight).c_str(), 0, 0, -2, nullptr);
        core.core->Engine().Run();
    }
    int Options() { return bench::BenchAttr(goal, "ZT_INFIL_GOAL_SCM_OPTION_NAME")->GetCount(); }
    double Best() { return bench::BenchAttr(goal, "ZT_INFIL_GOAL_SCM_OPTION_SCORE")->GetFloat(0, 0, kVariantInterval, nullptr); }
};

void BM_GoalScoresFirstCalculation(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        ObjectivesBench bench;
        if (!bench.ready) {
            state.SkipWithError("no database");
            return;
        }
        state.ResumeTiming();
        bench.Weigh(1);
        state.PauseTiming();
        state.counters["options"] = bench.Options();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GoalScoresFirstCalculation)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_GoalScoresRecalculation(benchmark::State& state) {
    ObjectivesBench bench;
    if (!bench.ready) {
        state.SkipWithError("no database");
        return;
    }
    bench.Weigh(1);
    int weight = 1;
    double best = 0;
    for (auto _ : state) {
        bench.Weigh(weight = weight == 1 ? 2 : 1);
        best += bench.Best();
    }
    state.counters["options"] = bench.Options();
    state.counters["mean_best"] = best / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GoalScoresRecalculation)->Unit(benchmark::kMillisecond);

}  // namespace
