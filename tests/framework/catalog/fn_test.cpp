// Function instances: Calc with its notices, trace element, currentness and exception path;
// marking dependants; preliminary runs; output interlocks; removing inputs by prefix;
// handing outputs to another function; terms for the stack dump; recording of inputs.
#include "framework/catalog/fn.h"

#include "framework/catalog/fn_catalog.h"
#include "framework/util/exceptions.h"
#include "tests/framework/core/engine_core.h"
#include "tests/support/message_host.h"
#include "tests/support/test_env.h"

namespace {

using enginetest::ReadParam;
using enginetest::WriteParam;

// The value FnTestPlain returns. Tests change it to play a successful or failed run, and SetUp
// puts it back to 1.
int g_result = 1;
// The function that was current inside FnTestPlain, kept because GetCurrentCalcFn() is null again
// once the run has ended.
CFn* g_runningSeen = nullptr;
/// "IL_NAME:PARAM" of each interlock call, in order.
std::vector<std::string> g_interlocks;
/// The message boxes the core's callback received, as the message host describes them.
std::vector<std::string> g_shown;

int FnTestPlain(CAttr*, CSubObj*) {
    g_runningSeen = GetCurrentCalcFn();
    return g_result;
}
// OUT follows IN while OUT2 is constant. OUT3 has this function in the catalog too, but is not
// written here.
int FnTestCopy(CAttr*, CSubObj* object) {
    WriteParam(object, "OUT", ReadParam(object, "IN"));
    WriteParam(object, "OUT2", "2");
    return 1;
}
int FnTestThrows(CAttr*, CSubObj*) { throw CE2Exception(E2_NOT_FINITE, "not finite"); }
// Tries to replace the function that is running. The result of SetCalcFn becomes the result of the
// run, so a refusal shows up as a Calc that returns 0.
int FnTestChangesItsOwnOutput(CAttr*, CSubObj* object) {
    return object->GetAttr("SELF_OUT", GA_FIND_ONLY)->SetCalcFn("FN_COPY");
}
// The parameter name is logged with the interlock because OUT and OUT3 share this function, and a
// test needs to see which of them it ran for.
void FnTestInterlockOne(CAttr* attr, CSubObj*) { g_interlocks.push_back("IL_ONE:" + attr->GetName()); }
void FnTestInterlockTwo(CAttr* attr, CSubObj*) { g_interlocks.push_back("IL_TWO:" + attr->GetName()); }
ORVIX_REGISTER_FN(FnTestPlain);
ORVIX_REGISTER_FN(FnTestCopy);
ORVIX_REGISTER_FN(FnTestThrows);
ORVIX_REGISTER_FN(FnTestChangesItsOwnOutput);
ORVIX_REGISTER_FN(FnTestInterlockOne);
ORVIX_REGISTER_FN(FnTestInterlockTwo);
/// Binds the sibling output of the function whose run it follows, as an interlock reading
/// that function's results does.
void FnTestInterlockReadsSibling(CAttr*, CSubObj* object) {
    // The count lasts across calls because the nested call arrives through a new run of the
    // function. Without it, each bind of SIBLING_B could start a run whose interlock binds it
    // again. It is back at 0 when the outer call ends, ready for the next test.
    static int depth = 0;
    if (depth > 0) return;  // the bind's run comes back here
    g_interlocks.push_back("IL_SIBLING");
    ++depth;
    object->GetAttr("SIBLING_B", GA_BOUND);
    --depth;
}
ORVIX_REGISTER_FN(FnTestInterlockReadsSibling);
// One run writes both outputs, so an IN of "v" gives "va" and "vb".
int FnTestSiblings(CAttr*, CSubObj* object) {
    WriteParam(object, "SIBLING_A", ReadParam(object, "IN") + "a");
    WriteParam(object, "SIBLING_B", ReadParam(object, "IN") + "b");
    return 1;
}
ORVIX_REGISTER_FN(FnTestSiblings);

// Message boxes are described while their data is at hand. Every notice is then passed on, so
// g_notices still gets the full sequence that BusyNotices() filters.
int RecordNoticeAndMessage(int code, void* data) {
    if (code == NOTIFY_MESSAGE_BOX && data) g_shown.push_back(testenv::TextHost::Describe(data));
    return enginetest::RecordNotice(code, data);
}

// FN_COPY computes OUT and OUT2 from IN; OUT and OUT3 share the interlock IL_ONE, OUT2 has
// IL_TWO. SWITCH may also take FN_PLAIN, SELF_OUT also FN_COPY.
const char kCatalog[] = R"(
  <Objects>
    <Obj Name="COMBO_OBJ" Table="combos" Flags="OBJT_ISFILE"/>
  </Objects>
  <Obj Name="SLOPE">
    <Str Name="IN"/>
    <Str Name="OUT" Fn="FN_COPY"/>
    <Str Name="OUT2" Fn="FN_COPY"/>
    <Str Name="OUT3" Fn="FN_COPY"/>
    <Str Name="PLAIN_OUT" Fn="FN_PLAIN"/>
    <Str Name="LOOP" Fn="FN_PLAIN"/>
    <Str Name="CONC" Fn="FN_CONCUR"/>
    <Str Name="SWITCH" Fn="FN_COPY"/>
    <CalcFn Attr="SWITCH" Name="FN_PLAIN"/>
    <Str Name="SELF_OUT" Fn="FN_SELF"/>
    <CalcFn Attr="SELF_OUT" Name="FN_COPY"/>
    <Str Name="CELL_1"/>
    <Str Name="COMBO_X"/>
    <Str Name="MY_CELL_1"/>
    <Str Name="ZED"/>
    <Str Name="ALPHA"/>
    <Str Name="OWN"/>
    <InterlockFn Attr="OUT" Name="IL_ONE" Code="FnTestInterlockOne"/>
    <InterlockFn Attr="OUT2" Name="IL_TWO" Code="FnTestInterlockTwo"/>
    <InterlockFn Attr="OUT3" Name="IL_ONE" Code="FnTestInterlockOne"/>
    <Str Name="SIBLING_A" Fn="FN_SIBLINGS"/>
    <Str Name="SIBLING_B" Fn="FN_SIBLINGS"/>
    <InterlockFn Attr="SIBLING_A" Name="IL_SIBLING" Code="FnTestInterlockReadsSibling"/>
  </Obj>
  <Obj Name="SOIL">
    <Str Name="ELSEWHERE"/>
  </Obj>
  <CalcFns>
    <Fn Name="FN_PLAIN" Code="FnTestPlain"/>
    <Fn Name="FN_COPY" Code="FnTestCopy"/>
    <Fn Name="FN_CONCUR" Code="FnTestPlain" Flags="FNF_CONCUR"/>
    <Fn Name="FN_THROWS" Code="FnTestThrows"/>
    <Fn Name="FN_SELF" Code="FnTestChangesItsOwnOutput"/>
    <Fn Name="FN_SIBLINGS" Code="FnTestSiblings"/>
  </CalcFns>
)";

struct FnFixture : enginetest::EngineCore {
    FnFixture() : EngineCore(kCatalog) {}
    CSubObj* object = nullptr;
    void SetUp() override {
        EngineCore::SetUp();
        // Set after the base set-up, so that this callback is the one in force during the test.
        core.SetNotifyCallback(RecordNoticeAndMessage);
        // These globals outlive a test, so each one starts from the same values.
        g_result = 1;
        g_runningSeen = nullptr;
        g_interlocks.clear();
        g_shown.clear();
        object = NewObject("SLOPE");
    }
    /// The busy notices among the notifications, in order.
    static std::vector<std::string> BusyNotices() {
        std::vector<std::string> busy;
        // Notices are stored as text, so the codes are converted before comparing. Begin is "1792"
        // and end is "1793" in the expectations below.
        for (const std::string& notice : enginetest::g_notices)
            if (notice == std::to_string(NOTIFY_BUSY_BEGIN) || notice == std::to_string(NOTIFY_BUSY_END))
                busy.push_back(notice);
        return busy;
    }
    // The 1 makes a missing name return null without a report.
    CFnListing* FnListing(const char* name) { return core.FnCatalog().Find(name, 1); }
};

TEST_F(FnFixture, ARunWithoutInputsOrOutputsStillLogsAndReturnsTheResult) {
    // Made directly rather than through the object's instances, so no parameter has it as its
    // function, and the test must delete it.
    CFn* fn = new CFn(&core, "FN_PLAIN", object);
    for (int result : {1, 0, -1}) {
        g_result = result;
        EXPECT_EQ(fn->Calc(nullptr, 0), result);
    }
    EXPECT_EQ(g_runningSeen, fn) << "the running function is the current one";
    EXPECT_EQ(GetCurrentCalcFn(), nullptr) << "and the previous one comes back";
    // A lock count of 0 means that each run released what it took, also when the result was 0 or
    // -1.
    EXPECT_EQ(engine.UpdateLock(), 0);
    // One begin and one end for each of the three runs, whatever the result.
    EXPECT_EQ(BusyNotices(), (std::vector<std::string>{"1792", "1793", "1792", "1793", "1792", "1793"}));
    // The log writes the underscore of the name as an entity, and a null trigger as an empty
    // attribute. The three entries are identical because the result is not part of them.
    EXPECT_EQ(testenv::CountOf(CommandLog(), "<app name='CFn::Calc' fn='FN&und;PLAIN' file=''><args trigger='' flags='0'/>\n</app>\n"), 3u);
    delete fn;
}

TEST_F(FnFixture, OutputsBecomeCurrentTogetherAndInputsAreRecorded) {
    CAttr* in = Param(object, "IN", "v");
    CAttr* out = Param(object, "OUT");
    CAttr* out2 = Param(object, "OUT2");
    CFn* fn = out->GetFn();
    ASSERT_EQ(fn, out2->GetFn()) << "one instance for both outputs";
    // Both outputs start as not current, so the state 1 checked below can only come from the run.
    out->SetCurrent(0);
    out2->SetCurrent(0);
    EXPECT_EQ(fn->Calc(in, 0), 1);
    EXPECT_EQ(out->GetStr(0), "v");
    EXPECT_EQ(out->GetState(), 1);
    EXPECT_EQ(out2->GetState(), 1);
    // The link is kept on both sides: the function lists its input, and the input lists the
    // function as a dependant.
    EXPECT_TRUE(fn->Inputs().Has(in));
    EXPECT_TRUE(in->Dependents().Has(fn));
    EXPECT_FALSE(fn->Inputs().Has(out)) << "outputs are never inputs";
    RArray<CAttr*> affected;
    fn->GetAffectedAttrs(affected);
    // The catalog also gives FN_COPY to OUT3 and SWITCH, but only the two outputs this test asked
    // for are reported.
    EXPECT_EQ(affected.GetSize(), 2);

    // Calc has returned, so there is no running function to record for, and the count stays at 1.
    FnRecordInput(in);
    EXPECT_EQ(fn->Inputs().GetCount(), 1) << "nothing records while no function runs";
}

TEST_F(FnFixture, AFailedRunKeepsTheOutputsAsTheyWere) {
    g_result = -1;
    CAttr* out = Param(object, "PLAIN_OUT");
    // Starting from not current shows that a result of -1 does not mark the output current, as a
    // result of 1 would.
    out->SetCurrent(0);
    EXPECT_EQ(out->GetFn()->Calc(nullptr, 0), -1);
    EXPECT_EQ(out->GetState(), 0);
}

TEST_F(FnFixture, APreliminaryRunQueuesItselfAndLeavesOutputsNotCurrent) {
    CAttr* out = Param(object, "PLAIN_OUT");
    // The run itself succeeds and returns 1, but its result is provisional: the output stays not
    // current and a full run waits in the queue.
    EXPECT_EQ(out->GetFn()->Calc(out, FN_CALC_PRELIMINARY), 1);
    EXPECT_TRUE(out->GetFn()->IsPreliminary());
    EXPECT_EQ(out->GetState(), 0);
    ASSERT_EQ(catalog.QueuedFns(), std::vector<std::string>{"FN_PLAIN"});
    // The queued full run makes the output current and clears the preliminary mark.
    engine.Run();
    EXPECT_EQ(out->GetState(), 1);
    EXPECT_FALSE(out->GetFn()->IsPreliminary());

    CAttr* concurrent = Param(object, "CONC");
    // The output starts as current so that the test can see a preliminary run of an FNF_CONCUR
    // function leave that state alone.
    concurrent->SetCurrent(1);
    concurrent->GetFn()->Calc(nullptr, FN_CALC_PRELIMINARY);
    EXPECT_TRUE(engine.Tasks().IsEmpty()) << "a concurrent function is not run again";
    EXPECT_EQ(concurrent->GetState(), 1);
}

TEST_F(FnFixture, AnExceptionIsReportedAndRaisedAsCalcException) {
    CFn* fn = new CFn(&core, "FN_THROWS", object);
    try {
        fn->Calc(nullptr, 0);
        ADD_FAILURE() << "no exception";
    } catch (const CE2Exception& e) {
        // The caller sees E2_CALC_EXCEPTION, not the E2_NOT_FINITE that the function threw. The
        // first cause survives only as text in the message box.
        EXPECT_EQ(e.Code(), E2_CALC_EXCEPTION);
    }
    // The exception path must undo the same things as a normal return: the update lock, the
    // current function and the busy state. A lone "1792" below would mean that the busy state was
    // never ended.
    EXPECT_EQ(engine.UpdateLock(), 0);
    EXPECT_EQ(GetCurrentCalcFn(), nullptr);
    EXPECT_EQ(BusyNotices(), (std::vector<std::string>{"1792", "1793"}));
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_NE(g_shown[0].find("Fn = FN_THROWS;\ncause = not finite"), std::string::npos) << g_shown[0];
    EXPECT_NE(CommandLog().find("<!-- Exception in calc fn 'FN&und;THROWS'. -->"), std::string::npos);
    delete fn;
}

TEST_F(FnFixture, MarkingDependantsSparesAnOutputThatIsAlsoAnInput) {
    CAttr* out = Param(object, "PLAIN_OUT");
    CAttr* loop = Param(object, "LOOP");
    CFn* fn = out->GetFn();
    ASSERT_EQ(fn, loop->GetFn());
    // LOOP is now both an output and an input of FN_PLAIN.
    fn->AddInput(loop);
    // PLAIN_OUT loses its current state, but LOOP keeps it because the function reads it. FN_PLAIN
    // is queued as a dependant of its own output.
    fn->AddDepFnsToUpdateList(0, 0);
    EXPECT_EQ(out->GetState(), 0);
    EXPECT_EQ(loop->GetState(), 1);
    EXPECT_EQ(catalog.QueuedFns(), std::vector<std::string>{"FN_PLAIN"}) << "the function reads its own output LOOP";
}

// An interlock that binds a not-current output of the function it follows runs that function
// again, preliminarily, inside the full run: the full run still ends as one, every output
// current and nothing queued.
TEST_F(FnFixture, AFullRunStaysFullWhenItsInterlockRunsItPreliminarily) {
    Param(object, "IN", "v");
    CAttr* a = Param(object, "SIBLING_A");
    CAttr* b = Param(object, "SIBLING_B");
    CFn* fn = a->GetFn();
    ASSERT_TRUE(fn && b->GetFn() == fn);
    // SIBLING_B has to be not current, otherwise the interlock's bind would have no reason to run
    // the function again.
    a->SetCurrent(0);
    b->SetCurrent(0);
    // The full run writes "va" and "vb", then the interlock of SIBLING_A binds SIBLING_B and
    // starts the nested preliminary run. When that returns, the outer run must still count as
    // full, or the outputs would stay not current and a run would stay queued.
    EXPECT_EQ(fn->Calc(nullptr, 0), 1);
    // Logged once: the nested run reaches the interlock too, but the depth guard returns before
    // the entry is written.
    EXPECT_EQ(g_interlocks, std::vector<std::string>{"IL_SIBLING"});
    EXPECT_EQ(a->GetState(), 1);
    EXPECT_EQ(b->GetState(), 1);
    EXPECT_EQ(b->GetStr(0), "vb");
    EXPECT_FALSE(fn->IsPreliminary());
    EXPECT_TRUE(engine.Tasks().IsEmpty());
}

TEST_F(FnFixture, EachInterlockFunctionRunsOnceTheTriggersFirst) {
    Param(object, "IN", "v");
    CAttr* out = Param(object, "OUT");
    CAttr* out2 = Param(object, "OUT2");
    CAttr* third = Param(object, "OUT3");
    ASSERT_EQ(out->GetFn(), third->GetFn());
    // OUT2 is the trigger, so IL_TWO goes first. The three outputs have only two different
    // interlock functions, hence two calls.
    out->GetFn()->Calc(out2, 0);
    ASSERT_EQ(g_interlocks.size(), 2u);
    EXPECT_EQ(g_interlocks[0], "IL_TWO:OUT2");
    // IL_ONE may run for either of the outputs that share it; the order among outputs other than
    // the trigger is not fixed.
    EXPECT_TRUE(g_interlocks[1] == "IL_ONE:OUT" || g_interlocks[1] == "IL_ONE:OUT3") << g_interlocks[1];
    EXPECT_NE(CommandLog().find("<app name='CAttr::RunInterlockFn' attr='OUT2'"), std::string::npos);

    g_interlocks.clear();
    // The flag is set on the catalog entry after the instance was made and still takes effect, so
    // the run consults the entry and not a copy taken at creation.
    FnListing("FN_COPY")->flags |= FNF_NO_RUN_INTERLOCKS;
    third->GetFn()->Calc(nullptr, 0);
    EXPECT_TRUE(g_interlocks.empty());
}

TEST_F(FnFixture, CellInputsAreRemovedByPrefix) {
    CFn* fn = Param(object, "PLAIN_OUT")->GetFn();
    CAttr* cell = Param(object, "CELL_1");
    CAttr* combo = Param(object, "COMBO_X");
    CAttr* mine = Param(object, "MY_CELL_1");
    for (CAttr* input : {cell, combo, mine}) fn->AddInput(input);
    // CELL_1 and COMBO_X are removed, which makes 2. MY_CELL_1 contains the same text but does not
    // begin with it, so it stays.
    EXPECT_EQ(fn->RemoveCellInputs(), 2);
    EXPECT_TRUE(fn->Inputs().Has(mine));
    EXPECT_FALSE(fn->Inputs().Has(cell));
    // The parameter must forget the function as well, or a later change to it would still mark the
    // function as a dependant.
    EXPECT_FALSE(cell->Dependents().Has(fn));
}

TEST_F(FnFixture, SetCalcFnHandsTheOutputsToTheNewFunction) {
    CAttr* out = Param(object, "SWITCH");
    ASSERT_EQ(out->SetCalcFn("FN_PLAIN"), 1) << "an alternative the listing allows";
    // A 0 here means that nothing had to change.
    EXPECT_EQ(out->SetCalcFn("FN_PLAIN"), 0) << "the same name";
    // Set by hand so that its clearing on the return to the default can be seen.
    out->SetCustom(true);
    // Queues a run of the instance that the next call deletes. The task has to go with it, or the
    // engine would be left holding a dead pointer.
    engine.AddRunFnTask(out->GetFn(), nullptr, 0);
    EXPECT_EQ(out->SetCalcFn("FN_COPY"), 1);
    EXPECT_EQ(out->GetCalcFnName(), "FN_COPY");
    ASSERT_NE(out->GetFn(), nullptr);
    EXPECT_EQ(out->GetFn()->GetName(), "FN_COPY");
    EXPECT_FALSE(out->IsCustom()) << "back to the listing's default";
    // SWITCH was the only output this test gave FN_PLAIN, so the instance has none left once it is
    // handed over.
    EXPECT_EQ(object->FnInstances().PLookup("FN_PLAIN"), nullptr) << "the old instance is gone";
    EXPECT_TRUE(engine.Tasks().IsEmpty()) << "with its queued run";
    EXPECT_EQ(out->GetState(), 1) << "the new function ran";
}

TEST_F(FnFixture, SetCalcFnOnTheRunningFunctionIsRefused) {
    CAttr* out = Param(object, "SELF_OUT");
    // FN_COPY is an allowed alternative for SELF_OUT, so the 0 comes from the function being in
    // the middle of its run. Replacing it then would remove the instance whose Calc is still on
    // the stack.
    EXPECT_EQ(out->GetFn()->Calc(nullptr, 0), 0);
    EXPECT_EQ(out->GetCalcFnName(), "FN_SELF");
}

TEST_F(FnFixture, AnInstanceOnACombinationObjectMarksItsFunction) {
    CSubObj* combo = NewObject("COMBO_OBJ");
    EXPECT_EQ(FnListing("FN_PLAIN")->flags & FNF_COMBO_FN, 0u);
    // Construction alone sets the flag, without a run. It goes on the shared catalog entry, not on
    // this instance.
    CFn* fn = new CFn(&core, "FN_PLAIN", combo);
    EXPECT_NE(FnListing("FN_PLAIN")->flags & FNF_COMBO_FN, 0u);
    delete fn;
}

TEST_F(FnFixture, TermsAreWrittenSortedAndWellFormed) {
    CFn* fn = Param(object, "PLAIN_OUT")->GetFn();
    std::string none;
    fn->WriteTermsXml(none);
    EXPECT_EQ(none, "<!-- no terms -->\n");
    // The ampersand checks that the file name is escaped in the output, while the backslash passes
    // through unchanged.
    object->SetFilename("profiles\\a&b");
    // The inputs are added in reverse order, so the sorted result cannot come from the order of
    // insertion.
    fn->AddInput(Param(object, "ZED"));
    fn->AddInput(Param(object, "ALPHA"));
    std::string terms;
    fn->WriteTermsXml(terms);
    EXPECT_EQ(terms,
              "<terms>\n"
              "<term name='fnSubObjType=SLOPE'  file='profiles\\a&amp;b' term='SLOPE:ALPHA' />\n"
              "<term name='fnSubObjType=SLOPE'  file='profiles\\a&amp;b' term='SLOPE:ZED' />\n"
              "</terms>\n");
}

TEST_F(FnFixture, InputsReadyFollowsTheInputsObjects) {
    CSubObj* other = NewObject("SOIL");
    CFn* fn = Param(object, "PLAIN_OUT")->GetFn();
    // A function without inputs counts as ready.
    EXPECT_EQ(fn->InputsReady(), 1);
    fn->AddInput(Param(object, "OWN"));
    // One input is on the function's own object and one on another object. Both objects are ready,
    // so the answer stays 1.
    fn->AddInput(Param(other, "ELSEWHERE"));
    EXPECT_EQ(fn->InputsReady(), 1);
}

}  // namespace
