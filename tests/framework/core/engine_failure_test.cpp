// A calculation function that fails, by returning -1 or by throwing: reported once, its
// outputs and every output computed from them hold the no value, the tasks that do not
// depend on it still run, and the engine goes on without a reset until an edit lets the
// function succeed and brings every value back.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/catalog/float_attr.h"
#include "framework/catalog/param_access.h"
#include "tests/framework/core/engine_core.h"

namespace {

using enginetest::g_notices;
using enginetest::g_runs;

double Read(CSubObj* object, const char* name) { return GetParamFloat(name, object, 0, 0, kVariantInterval, nullptr); }
void Write(const char* name, double value) { GetOutputParam(name)->SetFloat(value, 0, 0, kVariantInterval, nullptr); }

/// FN_RETURNS writes twice IN, and returns -1 for an IN below 0; FN_THROWS the same with an
/// exception; FN_AFTER_RETURNS and FN_AFTER_THROWS add 1 to their outputs; FN_OTHER, on
/// another object, copies that object's IN.
int FailReturns(CAttr*, CSubObj* object) {
    g_runs.push_back("RETURNS");
    const double in = Read(object, "IN");
    if (in < 0) return -1;
    Write("RETURNED", 2 * in);
    return 1;
}
ORVIX_REGISTER_FN(FailReturns);
int FailThrows(CAttr*, CSubObj* object) {
    g_runs.push_back("THROWS");
    const double in = Read(object, "IN");
    if (in < 0) throw std::runtime_error("a negative input");
    Write("THROWN", 2 * in);
    return 1;
}
ORVIX_REGISTER_FN(FailThrows);
int FailAfterReturns(CAttr*, CSubObj* object) {
    g_runs.push_back("AFTER_RETURNS");
    Write("AFTER_RETURNED", Read(object, "RETURNED") + 1);
    return 1;
}
ORVIX_REGISTER_FN(FailAfterReturns);
int FailAfterThrows(CAttr*, CSubObj* object) {
    g_runs.push_back("AFTER_THROWS");
    Write("AFTER_THROWN", Read(object, "THROWN") + 1);
    return 1;
}
ORVIX_REGISTER_FN(FailAfterThrows);
int FailOther(CAttr*, CSubObj* object) {
    g_runs.push_back("OTHER");
    Write("OTHER", Read(object, "IN"));
    return 1;
}
ORVIX_REGISTER_FN(FailOther);

const char kCatalog[] = R"(
  <Objects><Obj Name="PLOT_B" Flags="OBJT_NONE"/></Objects>
  <Obj Name="SLOPE">
    <Flt Name="IN" Min="NaN" Max="NaN" Default="1"/>
    <Flt Name="RETURNED" Fn="FN_RETURNS"/>
    <Flt Name="THROWN" Fn="FN_THROWS"/>
    <Flt Name="AFTER_RETURNED" Fn="FN_AFTER_RETURNS"/>
    <Flt Name="AFTER_THROWN" Fn="FN_AFTER_THROWS"/>
  </Obj>
  <Obj Name="PLOT_B">
    <AllowAttr Attr="IN"/>
    <Flt Name="OTHER" Fn="FN_OTHER"/>
  </Obj>
  <CalcFns>
    <Fn Name="FN_RETURNS" Code="FailReturns"/>
    <Fn Name="FN_THROWS" Code="FailThrows"/>
    <Fn Name="FN_AFTER_RETURNS" Code="FailAfterReturns"/>
    <Fn Name="FN_AFTER_THROWS" Code="FailAfterThrows"/>
    <Fn Name="FN_OTHER" Code="FailOther"/>
  </CalcFns>
)";

/// How many notices of the core's callback hold the text (a message box shows it).
long Notices(const std::string& text) {
    return std::count_if(g_notices.begin(), g_notices.end(),
                         [&](const std::string& entry) { return entry.find(text) != std::string::npos; });
}

struct FailureFixture : enginetest::EngineCore {
    FailureFixture() : EngineCore(kCatalog) {}
    CSubObj* slope = nullptr;
    CSubObj* plot = nullptr;

    void SetUp() override {
        EngineCore::SetUp();
        core.Titles().AddLine(core.Titles().Program(), "ERR_ENGINE_EXCEPTION\tFunction %1 failed; see %2.");
        slope = NewObject("SLOPE");
        plot = NewObject("PLOT_B");
        SetIn(slope, 1);
        SetIn(plot, 5);
        for (const char* name : {"AFTER_RETURNED", "AFTER_THROWN"}) slope->GetAttr(name, GA_CREATE | GA_BOUND);
        plot->GetAttr("OTHER", GA_CREATE | GA_BOUND);
        engine.Run();
        ASSERT_TRUE(engine.IsIdle());
        g_runs.clear();
        g_notices.clear();
    }
    /// A user's edit of IN: stored, then what reads it queued.
    static void SetIn(CSubObj* object, double value) {
        CAttr* in = object->GetAttr("IN", GA_CREATE | GA_BOUND);
        ASSERT_NE(in, nullptr);
        Edit(in, std::to_string(value).c_str());
    }
    double Value(CSubObj* object, const char* name) {
        return object->GetAttr(name, GA_FIND_ONLY)->GetFloat(0, 0, kVariantInterval, nullptr);
    }
    bool Ran(const char* name) { return std::find(g_runs.begin(), g_runs.end(), name) != g_runs.end(); }
};

struct FailureCase {
    const char* failing;     ///< the failing function's output
    const char* dependant;   ///< the output computed from it
    const char* fnName;
};

class FailureKinds : public FailureFixture, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailureKinds, OneReportNoValuesDownstreamAndTheRestRuns) {
    const FailureCase& c = GetParam();
    ASSERT_EQ(Value(slope, c.dependant), 3.0);
    // The failing function is queued before the independent one.
    SetIn(slope, -1);
    SetIn(plot, 7);
    engine.Run();

    EXPECT_TRUE(engine.IsIdle()) << "nothing waits and nothing was dropped";
    EXPECT_EQ(Value(plot, "OTHER"), 7.0) << "the function on the other object ran";
    EXPECT_EQ(Value(slope, c.failing), kNoValueFloat) << "no old value";
    EXPECT_EQ(Value(slope, c.dependant), kNoValueFloat) << "what depends on it has no value either";
    // Both functions read IN, so both fail: each is reported once, its dependant not at all.
    EXPECT_EQ(Notices(" failed; see errors.log."), 2);
    EXPECT_EQ(Notices(std::string("Function ") + c.fnName + " failed; see errors.log."), 1) << "reported once";
    EXPECT_NE(StackDump().find("<stack>"), std::string::npos) << "each report writes the stack dump";
    EXPECT_EQ(engine.UpdateLock(), 0);
    EXPECT_EQ(engine.AutoUpdate(), 1);

    // No reset: the next edit calculates, and once the function succeeds every value is back.
    SetIn(plot, 8);
    engine.Run();
    EXPECT_EQ(Value(plot, "OTHER"), 8.0);
    g_notices.clear();
    SetIn(slope, 2);
    engine.Run();
    EXPECT_TRUE(engine.IsIdle());
    EXPECT_EQ(Value(slope, c.failing), 4.0);
    EXPECT_EQ(Value(slope, c.dependant), 5.0);
    EXPECT_EQ(Notices(" failed; see errors.log."), 0);
    g_runs.clear();
    engine.Run();
    EXPECT_TRUE(g_runs.empty()) << "a second run changes nothing";
}

INSTANTIATE_TEST_SUITE_P(ReturnsAndThrows, FailureKinds,
                         ::testing::Values(FailureCase{"RETURNED", "AFTER_RETURNED", "FN_RETURNS"},
                                           FailureCase{"THROWN", "AFTER_THROWN", "FN_THROWS"}));

// A failing function whose output a running function looks up (bound during that run) fails
// the same way: its output holds the no value, not the catalog default, and the reader's
// output has none either; one report.
TEST_F(FailureFixture, AFailureOfALookedUpFunctionLeavesTheNoValue) {
    CSubObj* fresh = NewObject("SLOPE");
    SetIn(fresh, -3);
    CAttr* after = Param(fresh, "AFTER_THROWN");
    ASSERT_NE(after, nullptr);
    engine.AddRunFnTask(after->GetFn(), nullptr, 0);
    engine.Run();
    EXPECT_EQ(after->GetFloat(0, 0, kVariantInterval, nullptr), kNoValueFloat);
    EXPECT_EQ(Value(fresh, "THROWN"), kNoValueFloat);
    EXPECT_EQ(Notices("Function FN_THROWS failed; see errors.log."), 1);
    EXPECT_EQ(Notices(" failed; see errors.log."), 1);
    EXPECT_TRUE(engine.IsIdle());
    SetIn(fresh, 1);
    engine.Run();
    EXPECT_EQ(after->GetFloat(0, 0, kVariantInterval, nullptr), 3.0);
}

}  // namespace
