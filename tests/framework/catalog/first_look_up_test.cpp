// The first look-up of an output from inside another function's run: a function whose outputs
// follow from its recorded inputs alone runs once, in full (as the engine's own task while one
// runs), and a sibling output read next is current; any other function runs preliminarily
// and again in full, since what it reads unrecorded may still change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/param_access.h"
#include "tests/framework/core/engine_core.h"

namespace {

using enginetest::g_runs;

double Read(const char* name, CSubObj* object) { return GetParamFloat(name, object, 0, 0, kVariantInterval, nullptr); }
void Write(const char* name, double value) { GetOutputParam(name)->SetFloat(value, 0, 0, kVariantInterval, nullptr); }

/// The run's name, and the task the engine runs meanwhile ("-" for none).
void Note(const char* name) {
    const CEngineTask* task = AppEngine() ? AppEngine()->CurTask() : nullptr;
    g_runs.push_back(std::string(name) + (task ? " in " + task->GetName() : std::string(" in -")));
}

/// A pair of outputs from IN.
int FirstPair(const char* name, const char* a, const char* b, CSubObj* object) {
    Note(name);
    const double in = Read("IN", object);
    Write(a, 2 * in);
    Write(b, 3 * in);
    return 1;
}
int FirstKeptPair(CAttr*, CSubObj* object) { return FirstPair("KEPT", "KEPT_A", "KEPT_B", object); }
ORVIX_REGISTER_KEEPING_FN(FirstKeptPair);
int FirstLoosePair(CAttr*, CSubObj* object) { return FirstPair("LOOSE", "LOOSE_A", "LOOSE_B", object); }
ORVIX_REGISTER_FN(FirstLoosePair);
/// The sum of both outputs of a pair.
int FirstSumKept(CAttr*, CSubObj* object) {
    Note("SUM");
    Write("SUM_KEPT", Read("KEPT_A", object) + Read("KEPT_B", object));
    return 1;
}
ORVIX_REGISTER_FN(FirstSumKept);
int FirstSumLoose(CAttr*, CSubObj* object) {
    Note("SUM");
    Write("SUM_LOOSE", Read("LOOSE_A", object) + Read("LOOSE_B", object));
    return 1;
}
ORVIX_REGISTER_FN(FirstSumLoose);

const char kCatalog[] = R"(
  <Obj Name="SLOPE">
    <Flt Name="IN" Min="NaN" Max="NaN" Default="1"/>
    <Flt Name="KEPT_A" Fn="FN_KEPT_PAIR"/>
    <Flt Name="KEPT_B" Fn="FN_KEPT_PAIR"/>
    <Flt Name="LOOSE_A" Fn="FN_LOOSE_PAIR"/>
    <Flt Name="LOOSE_B" Fn="FN_LOOSE_PAIR"/>
    <Flt Name="SUM_KEPT" Fn="FN_SUM_KEPT"/>
    <Flt Name="SUM_LOOSE" Fn="FN_SUM_LOOSE"/>
  </Obj>
  <CalcFns>
    <Fn Name="FN_KEPT_PAIR" Code="FirstKeptPair"/>
    <Fn Name="FN_LOOSE_PAIR" Code="FirstLoosePair"/>
    <Fn Name="FN_SUM_KEPT" Code="FirstSumKept"/>
    <Fn Name="FN_SUM_LOOSE" Code="FirstSumLoose"/>
  </CalcFns>
)";

struct FirstLookUp : enginetest::EngineCore {
    FirstLookUp() : EngineCore(kCatalog) {}
    static double Value(CSubObj* object, const char* name) {
        return object->GetAttr(name, GA_FIND_ONLY)->GetFloat(0, 0, kVariantInterval, nullptr);
    }
    /// The slope with IN at 5, and the sum queued as a task without having run.
    CSubObj* Queued(const char* sum) {
        CSubObj* slope = NewObject("SLOPE");
        Edit(GetParamEx("IN", slope, GA_CREATE | GA_BOUND), "5");
        CAttr* output = Param(slope, sum);
        EXPECT_TRUE(output && output->GetFn());
        engine.AddRunFnTask(output->GetFn(), nullptr, 0);
        g_runs.clear();
        return slope;
    }
};

using Runs = std::vector<std::string>;

TEST_F(FirstLookUp, InATaskAFunctionOfRecordedInputsRunsOnceAsTheEnginesTask) {
    CSubObj* slope = Queued("SUM_KEPT");
    engine.Run();
    // Not twice: a preliminary run inside the reader's, then its queued run, which the
    // sibling's look-up brings forward.
    EXPECT_EQ(g_runs, (Runs{"SUM in FN_SUM_KEPT", "KEPT in FN_KEPT_PAIR"}));
    EXPECT_EQ(Value(slope, "SUM_KEPT"), 25.0);
    EXPECT_TRUE(engine.IsIdle());

    g_runs.clear();
    Edit(GetParamEx("IN", slope, GA_CREATE | GA_BOUND), "7");
    engine.Run();
    EXPECT_EQ(Value(slope, "SUM_KEPT"), 35.0) << "the pair's inputs are recorded as a full run's";
    EXPECT_EQ(std::count(g_runs.begin(), g_runs.end(), "KEPT in FN_KEPT_PAIR"), 1);
}

TEST_F(FirstLookUp, AnyOtherFunctionRunsPreliminarilyAndThenInFull) {
    CSubObj* slope = Queued("SUM_LOOSE");
    engine.Run();
    EXPECT_EQ(g_runs, (Runs{"SUM in FN_SUM_LOOSE", "LOOSE in FN_SUM_LOOSE", "LOOSE in FN_LOOSE_PAIR"}));
    EXPECT_EQ(Value(slope, "SUM_LOOSE"), 25.0);
    EXPECT_TRUE(engine.IsIdle());
}

// A look-up while nothing calculates runs the sum preliminarily; the pair it reads runs once,
// in full, and the sum's own queued run finds both outputs current.
TEST_F(FirstLookUp, OutsideATaskAFunctionOfRecordedInputsRunsOnceInFull) {
    CSubObj* slope = NewObject("SLOPE");
    Edit(GetParamEx("IN", slope, GA_CREATE | GA_BOUND), "5");
    g_runs.clear();
    ASSERT_NE(slope->GetAttr("SUM_KEPT", GA_CREATE | GA_BOUND), nullptr);
    engine.Run();
    EXPECT_EQ(g_runs, (Runs{"SUM in -", "KEPT in -", "SUM in FN_SUM_KEPT"}));
    EXPECT_EQ(Value(slope, "SUM_KEPT"), 25.0);
    EXPECT_TRUE(engine.IsIdle());
}

// A user who takes one output of a queued pair over takes the function off every output: the
// sibling, left waiting for a run that no longer comes, is what it holds, and its reader runs.
TEST_F(FirstLookUp, AnOutputLeftWithoutItsFunctionIsCurrentAndItsReaderRuns) {
    CSubObj* slope = Queued("SUM_LOOSE");
    engine.Run();
    Edit(GetParamEx("IN", slope, GA_CREATE | GA_BOUND), "7");
    CAttr* held = slope->GetAttr("LOOSE_A", GA_FIND_ONLY);
    CAttr* sibling = slope->GetAttr("LOOSE_B", GA_FIND_ONLY);
    ASSERT_EQ(sibling->GetState(), 0) << "the pair is queued again";
    held->SetCalcFn("");
    EXPECT_EQ(sibling->GetFn(), nullptr);
    EXPECT_EQ(sibling->GetState(), 1);
    g_runs.clear();
    engine.AddRunFnTask(slope->GetAttr("SUM_LOOSE", GA_FIND_ONLY)->GetFn(), nullptr, 0);
    engine.Run();
    EXPECT_TRUE(engine.IsIdle()) << "nothing waits";
    EXPECT_EQ(Value(slope, "SUM_LOOSE"), 25.0) << "both outputs as the last run left them";
}

// Looked up one after the other while its task waits, the outputs of a function of recorded inputs
// take what its first preliminary run wrote: the science runs once there, and once more as the task.
TEST_F(FirstLookUp, SiblingsLookedUpWhileTheTaskWaitsShareOnePreliminaryRun) {
    CSubObj* slope = NewObject("SLOPE");
    Edit(GetParamEx("IN", slope, GA_CREATE | GA_BOUND), "5");
    CAttr* a = slope->GetAttr("KEPT_A", GA_CREATE | GA_BOUND);
    CAttr* b = slope->GetAttr("KEPT_B", GA_CREATE | GA_BOUND);
    engine.Run();
    Edit(GetParamEx("IN", slope, GA_CREATE | GA_BOUND), "7");
    g_runs.clear();
    EXPECT_EQ(GetParamFloat("KEPT_A", slope, 0, 0, kVariantInterval, nullptr), 14.0);
    EXPECT_EQ(GetParamFloat("KEPT_B", slope, 0, 0, kVariantInterval, nullptr), 21.0);
    EXPECT_EQ(g_runs, (Runs{"KEPT in -"})) << "the sibling took the preliminary run's value";
    Edit(GetParamEx("IN", slope, GA_CREATE | GA_BOUND), "8");
    EXPECT_EQ(GetParamFloat("KEPT_B", slope, 0, 0, kVariantInterval, nullptr), 24.0) << "an edit since makes it old again";
    engine.Run();
    EXPECT_EQ(a->GetFloat(0, 0, kVariantInterval, nullptr), 16.0);
    EXPECT_EQ(b->GetFloat(0, 0, kVariantInterval, nullptr), 24.0);
    EXPECT_TRUE(engine.IsIdle());
}

}  // namespace
