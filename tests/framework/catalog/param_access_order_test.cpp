// What a running function reads through the parameter access is up to date and recorded:
// an output whose function waits in the queue is calculated before the read, whatever the
// function's flags; and a parameter looked up and found absent is an input on its name,
// whose coming queues the reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/float_attr.h"
#include "framework/catalog/param_access.h"
#include "tests/framework/core/engine_core.h"

namespace {

using enginetest::g_runs;

/// The object R reads from.
CSubObj* g_source = nullptr;

double Read(const char* name, CSubObj* object) { return GetParamFloat(name, object, 0, 0, kVariantInterval, nullptr); }
void Write(const char* name, double value) { GetOutputParam(name)->SetFloat(value, 0, 0, kVariantInterval, nullptr); }

/// W: X is ten times W_IN.
int OrderW(CAttr*, CSubObj* object) {
    g_runs.push_back("W");
    Write("X", 10 * Read("W_IN", object));
    return 1;
}
ORVIX_REGISTER_FN(OrderW);
/// R, on another object: Y is X of the source plus 1.
int OrderR(CAttr*, CSubObj*) {
    g_runs.push_back("R");
    Write("Y", Read("X", g_source) + 1);
    return 1;
}
ORVIX_REGISTER_FN(OrderR);
/// OPTIONAL_READ: OPTIONAL when the object has it, else -1, found without creating it.
int OrderOptional(CAttr*, CSubObj* object) {
    g_runs.push_back("OPTIONAL");
    CAttr* optional = GetParamEx("OPTIONAL", object, GA_QUIET);
    Write("OPTIONAL_READ", optional ? optional->GetFloat(0, 0, kVariantInterval, nullptr) : -1);
    return 1;
}
ORVIX_REGISTER_FN(OrderOptional);

const char kCatalog[] = R"(
  <Objects><Obj Name="PLOT_B" Flags="OBJT_NONE"/></Objects>
  <Obj Name="SLOPE">
    <Flt Name="W_IN" Min="NaN" Max="NaN" Default="1"/>
    <Flt Name="X" Fn="FN_W"/>
    <Flt Name="OPTIONAL" Min="NaN" Max="NaN" Default="0"/>
    <Flt Name="OPTIONAL_READ" Fn="FN_OPTIONAL"/>
  </Obj>
  <Obj Name="PLOT_B"><Flt Name="Y" Fn="FN_R"/></Obj>
  <CalcFns>
    <Fn Name="FN_W" Code="OrderW" Flags="FNF_CONCUR FNF_FORCE_AUTOUPDATE"/>
    <Fn Name="FN_R" Code="OrderR"/>
    <Fn Name="FN_OPTIONAL" Code="OrderOptional"/>
  </CalcFns>
)";

struct OrderFixture : enginetest::EngineCore {
    OrderFixture() : EngineCore(kCatalog) {}
    void TearDown() override { g_source = nullptr; }
    static double Value(CSubObj* object, const char* name) {
        return object->GetAttr(name, GA_FIND_ONLY)->GetFloat(0, 0, kVariantInterval, nullptr);
    }
    static void SetFloat(CSubObj* object, const char* name, double value) {
        CAttr* attr = GetParamEx(name, object, GA_CREATE | GA_BOUND);
        ASSERT_NE(attr, nullptr) << name;
        Edit(attr, std::to_string(value).c_str());
    }
};

// W's output holds stored values of its own (a concurrent function's, as a file keeps them);
// R has never run and is queued before W. R's read of X runs W first.
TEST_F(OrderFixture, AReadOfAnOutputWhoseFunctionWaitsRunsThatFunctionFirst) {
    CSubObj* source = NewObject("SLOPE");
    g_source = source;
    SetFloat(source, "W_IN", 1);
    CAttr* x = source->GetAttr("X", GA_CREATE | GA_BOUND);
    ASSERT_NE(x, nullptr);
    engine.Run();
    ASSERT_EQ(x->GetFloat(0, 0, kVariantInterval, nullptr), 10.0);
    x->SetCustom(true);

    CSubObj* reader = NewObject("PLOT_B");
    CAttr* y = Param(reader, "Y");
    ASSERT_TRUE(y && y->GetFn());
    engine.AddRunFnTask(y->GetFn(), nullptr, 0);
    SetFloat(source, "W_IN", 2);
    ASSERT_EQ(catalog.QueuedFns(), (std::vector<std::string>{"FN_R", "FN_W"}));
    g_runs.clear();
    engine.Run();
    EXPECT_EQ(g_runs, (std::vector<std::string>{"R", "W"})) << "W ran once, for R's read";
    EXPECT_EQ(Value(source, "X"), 20.0);
    EXPECT_EQ(Value(reader, "Y"), 21.0) << "R read W's new X";
    EXPECT_TRUE(engine.IsIdle());

    g_runs.clear();
    engine.Run();
    EXPECT_TRUE(g_runs.empty()) << "a second run changes nothing";
    EXPECT_EQ(Value(reader, "Y"), 21.0);
}

// The parameter is absent when the function reads it; created and set later through the
// look-up of the function API and an edit, it queues the function, whose output follows.
TEST_F(OrderFixture, AnAbsentParameterThatComesQueuesItsReader) {
    CSubObj* slope = NewObject("SLOPE");
    CAttr* read = slope->GetAttr("OPTIONAL_READ", GA_CREATE | GA_BOUND);
    ASSERT_NE(read, nullptr);
    engine.Run();
    ASSERT_EQ(read->GetFloat(0, 0, kVariantInterval, nullptr), -1.0);
    ASSERT_EQ(slope->GetAttr("OPTIONAL", GA_FIND_ONLY | GA_QUIET), nullptr);

    g_runs.clear();
    SetFloat(slope, "OPTIONAL", 7);
    engine.Run();
    EXPECT_EQ(g_runs, std::vector<std::string>{"OPTIONAL"});
    EXPECT_EQ(read->GetFloat(0, 0, kVariantInterval, nullptr), 7.0);
    EXPECT_TRUE(engine.IsIdle());
}

}  // namespace
