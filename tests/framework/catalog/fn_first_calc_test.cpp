// The first-calculation flag of a function instance: set for the run that received it, seen
// by the running function, restored around a nested run and clear between runs.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "framework/catalog/fn.h"
#include "tests/framework/core/engine_core.h"

namespace {

/// The flag the running function saw, one entry per run.
std::vector<bool> g_seen;
/// Set to nest a run of FN_INNER inside the next run of FN_OUTER.
CFn* g_inner = nullptr;

int FnTestFirstCalcSeen(CAttr*, CSubObj*) {
    CFn* running = GetCurrentCalcFn();
    g_seen.push_back(running && running->IsFirstCalc());
    return 1;
}
int FnTestFirstCalcNests(CAttr*, CSubObj*) {
    CFn* running = GetCurrentCalcFn();
    g_seen.push_back(running && running->IsFirstCalc());
    if (CFn* inner = std::exchange(g_inner, nullptr)) inner->Calc(nullptr, 0);
    g_seen.push_back(running && running->IsFirstCalc());
    return 1;
}
ORVIX_REGISTER_FN(FnTestFirstCalcSeen);
ORVIX_REGISTER_FN(FnTestFirstCalcNests);

const char kCatalog[] = R"(
  <Obj Name="SLOPE">
    <Str Name="IN"/>
    <Str Name="OUT" Fn="FN_SEEN"/>
    <Str Name="OUTER" Fn="FN_NESTS"/>
  </Obj>
  <CalcFns>
    <Fn Name="FN_SEEN" Code="FnTestFirstCalcSeen"/>
    <Fn Name="FN_NESTS" Code="FnTestFirstCalcNests"/>
  </CalcFns>
)";

struct FnFirstCalc : enginetest::EngineCore {
    FnFirstCalc() : EngineCore(kCatalog) {}
    CSubObj* object = nullptr;
    void SetUp() override {
        EngineCore::SetUp();
        g_seen.clear();
        g_inner = nullptr;
        object = NewObject("SLOPE");
    }
};

TEST_F(FnFirstCalc, TheFlagHoldsOnlyDuringTheRunThatReceivedIt) {
    CFn* fn = Param(object, "OUT")->GetFn();
    ASSERT_NE(fn, nullptr);
    EXPECT_FALSE(fn->IsFirstCalc());
    // Each combination of the flags: the first-calculation bit alone decides.
    const std::vector<int> flags{0, FN_CALC_FIRST, FN_CALC_PRELIMINARY, FN_CALC_PRELIMINARY | FN_CALC_FIRST, 0};
    for (int flag : flags) {
        EXPECT_EQ(fn->Calc(nullptr, flag), 1);
        EXPECT_FALSE(fn->IsFirstCalc()) << "cleared after the run with flags " << flag;
    }
    EXPECT_EQ(g_seen, (std::vector<bool>{false, true, false, true, false}));
    engine.Run();  // the preliminary runs queued a full one, which is no first calculation
    ASSERT_FALSE(g_seen.empty());
    EXPECT_FALSE(g_seen.back());
}

TEST_F(FnFirstCalc, TheLookUpOfAnOutputNotCurrentIsTheFirstCalculation) {
    CAttr* out = Param(object, "OUT");
    out->SetCurrent(0);
    g_seen.clear();
    object->GetAttr("OUT", GA_BOUND);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_TRUE(g_seen[0]);
    EXPECT_FALSE(out->GetFn()->IsFirstCalc());
    engine.Run();
    for (size_t i = 1; i < g_seen.size(); ++i) EXPECT_FALSE(g_seen[i]) << "an engine task's run, " << i;
}

TEST_F(FnFirstCalc, ANestedRunHasItsOwnFlagAndTheOuterKeepsItsOwn) {
    CFn* outer = Param(object, "OUTER")->GetFn();
    CFn* inner = Param(object, "OUT")->GetFn();
    ASSERT_TRUE(outer && inner);
    g_inner = inner;
    EXPECT_EQ(outer->Calc(nullptr, FN_CALC_FIRST), 1);
    // outer before, inner, outer after
    EXPECT_EQ(g_seen, (std::vector<bool>{true, false, true}));
    EXPECT_FALSE(outer->IsFirstCalc());
}

}  // namespace
