// The engine's run of a function that reads an attribute nobody has bound yet (recorded
// without building it): an edit of the function's other input is run by Run() itself, with no
// wedge and no task left, while an input whose own function waits in the queue still holds the
// reader back until that function ran.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/framework/core/engine_core.h"

namespace {

using enginetest::g_notices;
using enginetest::g_runs;
using enginetest::ReadParam;
using enginetest::WriteParam;

/// Reads IN and, without binding it, the unbound source; writes OUT.
int EngineQueueFnReader(CAttr*, CSubObj* object) {
    g_runs.push_back("FN_Q_READER");
    CAttr* source = object->GetAttr("Q_UNBOUND", GA_CREATE);
    FnRecordInput(source);
    WriteParam(object, "Q_OUT", ReadParam(object, "Q_IN") + "+" + ReadParam(object, "Q_MID"));
    return 1;
}
ORVIX_REGISTER_FN(EngineQueueFnReader);
int EngineQueueFnSource(CAttr*, CSubObj*) {
    g_runs.push_back("FN_Q_SOURCE");
    return 1;
}
ORVIX_REGISTER_FN(EngineQueueFnSource);
/// Q_MID follows Q_IN, so that an edit of Q_IN queues it ahead of the reader.
int EngineQueueFnMid(CAttr*, CSubObj* object) {
    g_runs.push_back("FN_Q_MID");
    WriteParam(object, "Q_MID", ReadParam(object, "Q_IN") + "m");
    return 1;
}
ORVIX_REGISTER_FN(EngineQueueFnMid);

const char kCatalog[] = R"(
  <Obj Name="QSITE">
    <Str Name="Q_IN"/>
    <Str Name="Q_MID" Fn="FN_Q_MID"/>
    <Str Name="Q_OUT" Fn="FN_Q_READER"/>
    <Str Name="Q_UNBOUND" Fn="FN_Q_SOURCE"/>
  </Obj>
  <CalcFns>
    <Fn Name="FN_Q_READER" Code="EngineQueueFnReader"/>
    <Fn Name="FN_Q_SOURCE" Code="EngineQueueFnSource"/>
    <Fn Name="FN_Q_MID" Code="EngineQueueFnMid"/>
  </CalcFns>
)";

struct EngineQueueUnbound : enginetest::EngineCore {
    EngineQueueUnbound() : EngineCore(kCatalog) {}
    CSubObj* site = nullptr;
    CAttr *in = nullptr, *mid = nullptr, *out = nullptr;

    void SetUp() override {
        EngineCore::SetUp();
        site = NewObject("QSITE");
        in = Param(site, "Q_IN", "x");
        mid = Param(site, "Q_MID");
        out = Param(site, "Q_OUT");
        ASSERT_TRUE(in && mid && out && mid->GetFn() && out->GetFn());
        mid->GetFn()->Calc(nullptr, 0);
        out->GetFn()->Calc(nullptr, 0);  // learns its inputs, the unbound one among them
        CAttr* unbound = site->GetAttr("Q_UNBOUND", GA_FIND_ONLY);
        ASSERT_NE(unbound, nullptr);
        ASSERT_FALSE(unbound->IsBound());
        ASSERT_EQ(unbound->GetState(), 0) << "never bound: not current, and no task of its own";
        g_runs.clear();
        g_notices.clear();
    }
    bool Wedged() const {
        return std::find(g_notices.begin(), g_notices.end(), std::to_string(NOTIFY_SESSION_EVENT) + ":calc-wedged") !=
               g_notices.end();
    }
};

TEST_F(EngineQueueUnbound, AnEditOfTheReadersInputIsRunByTheRunAlone) {
    Edit(in, "y");
    ASSERT_EQ(engine.FindTask(MATCH_FN, out->GetFn()) >= 0, true) << "the edit queued the reader";
    engine.Run();
    EXPECT_TRUE(engine.IsIdle());
    EXPECT_FALSE(Wedged());
    EXPECT_EQ(g_runs, (std::vector<std::string>{"FN_Q_MID", "FN_Q_READER"}))
        << "the waiting function first, then the reader; the unbound source is not built";
    EXPECT_EQ(site->GetAttr("Q_OUT", GA_FIND_ONLY)->GetStr(0), "y+ym") << "the stored value, read without a look-up";
    EXPECT_EQ(out->GetState(), 1);
}

TEST_F(EngineQueueUnbound, AnInputWhoseFunctionWaitsStillHoldsTheReaderBack) {
    Edit(in, "z");
    // Queued in the order reader, then its input's function: the reader waits for it anyway.
    CFn* reader = out->GetFn();
    engine.PurgeFnTasks(reader);
    engine.PurgeFnTasks(mid->GetFn());
    ASSERT_EQ(engine.AddRunFnTask(reader, in, 0), 1);
    ASSERT_EQ(engine.AddRunFnTask(mid->GetFn(), in, 0), 1);
    mid->SetCurrent(0);
    EXPECT_EQ(engine.Update(), 1);
    EXPECT_EQ(g_runs, (std::vector<std::string>{"FN_Q_MID"})) << "the reader is held back while Q_MID waits";
    engine.Run();
    EXPECT_EQ(g_runs, (std::vector<std::string>{"FN_Q_MID", "FN_Q_READER"}));
    EXPECT_EQ(out->GetStr(0), "z+zm");
    EXPECT_TRUE(engine.IsIdle());
    EXPECT_FALSE(Wedged());
}

}  // namespace
