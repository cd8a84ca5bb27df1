// Function instances: Calc with its notices, trace element, currentness and exception path;
// marking dependants; preliminary runs; output interlocks; removing inputs by prefix;
// handing outputs to another function; terms for the stack dump; recording of inputs.
#include "framework/catalog/fn.h"

#include "framework/util/exceptions.h"
#include "tests/framework/core/engine_fixture.h"
#include "tests/support/test_env.h"

namespace {

using enginetest::EngineFixture;
using enginetest::ReadParam;
using enginetest::WriteParam;

int g_result = 1;
CFn* g_runningSeen = nullptr;

int FnPlain(CAttr*, CSubObj*) {
    g_runningSeen = GetCurrentCalcFn();
    return g_result;
}
int FnCopy(CAttr*, CSubObj* object) {
    WriteParam(object, "OUT", ReadParam(object, "IN"));
    WriteParam(object, "OUT2", "2");
    return 1;
}
int FnThrows(CAttr*, CSubObj*) { throw CE2Exception(E2_NOT_FINITE, "not finite"); }

struct FnFixture : EngineFixture {
    CSubObj* object = nullptr;
    void SetUp() override {
        EngineFixture::SetUp();
        g_result = 1;
        g_runningSeen = nullptr;
        Register("FN_PLAIN", FnPlain);
        Register("FN_COPY", FnCopy);
        object = NewObject("SLOPE");
    }
};

TEST_F(FnFixture, ARunWithoutInputsOrOutputsStillLogsAndReturnsTheResult) {
    CFn* fn = new CFn(&core, "FN_PLAIN", object);
    for (int result : {1, 0, -1}) {
        g_result = result;
        EXPECT_EQ(fn->Calc(nullptr, 0), result);
    }
    EXPECT_EQ(g_runningSeen, fn) << "the running function is the current one";
    EXPECT_EQ(GetCurrentCalcFn(), nullptr) << "and the previous one comes back";
    EXPECT_EQ(links.locks, 0);
    EXPECT_EQ(links.notified, (std::vector<int>{1792, 1793, 1792, 1793, 1792, 1793}));
    EXPECT_EQ(testenv::CountOf(CommandLog(), "<app name='CFn::Calc' fn='FN&und;PLAIN' file=''><args trigger='' flags='0'/>\n</app>\n"), 3u);
    delete fn;
}

TEST_F(FnFixture, OutputsBecomeCurrentTogetherAndInputsAreRecorded) {
    CAttr* in = Param(object, "IN", "", "v");
    CAttr* out = Param(object, "OUT", "FN_COPY");
    CAttr* out2 = Param(object, "OUT2", "FN_COPY");
    CFn* fn = out->GetFn();
    ASSERT_EQ(fn, out2->GetFn()) << "one instance for both outputs";
    out->SetCurrent(0);
    out2->SetCurrent(0);
    EXPECT_EQ(fn->Calc(in, 0), 1);
    EXPECT_EQ(out->GetStr(0), "v");
    EXPECT_EQ(out->GetState(), 1);
    EXPECT_EQ(out2->GetState(), 1);
    EXPECT_TRUE(fn->Inputs().Has(in));
    EXPECT_TRUE(in->Dependents().Has(fn));
    EXPECT_FALSE(fn->Inputs().Has(out)) << "outputs are never inputs";
    RArray<CAttr*> affected;
    fn->GetAffectedAttrs(affected);
    EXPECT_EQ(affected.GetSize(), 2);

    FnRecordInput(in);
    EXPECT_EQ(fn->Inputs().GetCount(), 1) << "nothing records while no function runs";
}

TEST_F(FnFixture, AFailedRunKeepsTheOutputsAsTheyWere) {
    g_result = -1;
    CAttr* out = Param(object, "OUT", "FN_PLAIN");
    out->SetCurrent(0);
    EXPECT_EQ(out->GetFn()->Calc(nullptr, 0), -1);
    EXPECT_EQ(out->GetState(), 0);
}

TEST_F(FnFixture, APreliminaryRunQueuesItselfAndLeavesOutputsNotCurrent) {
    CAttr* out = Param(object, "OUT", "FN_PLAIN");
    EXPECT_EQ(out->GetFn()->Calc(out, FN_CALC_PRELIMINARY), 1);
    EXPECT_TRUE(out->GetFn()->IsPreliminary());
    EXPECT_EQ(out->GetState(), 0);
    ASSERT_EQ(engine.Tasks().GetSize(), 1);
    engine.Run();
    EXPECT_EQ(out->GetState(), 1);
    EXPECT_FALSE(out->GetFn()->IsPreliminary());

    Register("FN_CONCUR", FnPlain, FNF_CONCUR);
    links.Fn("FN_CONCUR", FNF_CONCUR);
    CAttr* concurrent = Param(object, "CONC", "FN_CONCUR");
    concurrent->SetCurrent(1);
    concurrent->GetFn()->Calc(nullptr, FN_CALC_PRELIMINARY);
    EXPECT_TRUE(engine.Tasks().IsEmpty()) << "a concurrent function is not run again";
    EXPECT_EQ(concurrent->GetState(), 1);
}

TEST_F(FnFixture, AnExceptionIsReportedAndRaisedAsCalcException) {
    Register("FN_THROWS", FnThrows);
    CFn* fn = new CFn(&core, "FN_THROWS", object);
    try {
        fn->Calc(nullptr, 0);
        ADD_FAILURE() << "no exception";
    } catch (const CE2Exception& e) {
        EXPECT_EQ(e.Code(), E2_CALC_EXCEPTION);
    }
    EXPECT_EQ(engine.UpdateLock(), 0);
    EXPECT_EQ(GetCurrentCalcFn(), nullptr);
    EXPECT_EQ(links.notified, (std::vector<int>{1792, 1793}));
    ASSERT_EQ(testenv::TextHost::shown.size(), 1u);
    EXPECT_NE(testenv::TextHost::shown[0].find("Fn = FN_THROWS;\ncause = not finite"), std::string::npos);
    EXPECT_NE(CommandLog().find("<!-- Exception in calc fn 'FN&und;THROWS'. -->"), std::string::npos);
    delete fn;
}

TEST_F(FnFixture, MarkingDependantsSparesAnOutputThatIsAlsoAnInput) {
    CAttr* out = Param(object, "OUT", "FN_PLAIN");
    CAttr* loop = Param(object, "LOOP", "FN_PLAIN");
    CFn* fn = out->GetFn();
    fn->AddInput(loop);
    fn->AddDepFnsToUpdateList(0, 0);
    EXPECT_EQ(out->GetState(), 0);
    EXPECT_EQ(loop->GetState(), 1);
    EXPECT_EQ(engine.Tasks().GetSize(), 1) << "the function reads its own output LOOP";
}

TEST_F(FnFixture, EachInterlockFunctionRunsOnceTheTriggersFirst) {
    Param(object, "IN", "", "v");
    CAttr* out = Param(object, "OUT", "FN_COPY");
    CAttr* out2 = Param(object, "OUT2", "FN_COPY");
    CAttr* third = Param(object, "OUT3", "FN_COPY");
    for (auto [name, interlock] : {std::pair{"OUT", "IL_ONE"}, {"OUT2", "IL_TWO"}, {"OUT3", "IL_ONE"}}) {
        links.listings[name].interlock = true;
        links.listings[name].interlockFn = interlock;
    }
    out->GetFn()->Calc(out2, 0);
    ASSERT_EQ(links.interlocks.size(), 2u);
    EXPECT_EQ(links.interlocks[0], "IL_TWO:OUT2");
    EXPECT_TRUE(links.interlocks[1] == "IL_ONE:OUT" || links.interlocks[1] == "IL_ONE:OUT3");
    EXPECT_NE(CommandLog().find("<app name='CAttr::RunInterlockFn' attr='OUT2'"), std::string::npos);

    links.interlocks.clear();
    FnCatalog()["FN_COPY"]->flags |= FNF_NO_RUN_INTERLOCKS;
    third->GetFn()->Calc(nullptr, 0);
    EXPECT_TRUE(links.interlocks.empty());
}

TEST_F(FnFixture, CellInputsAreRemovedByPrefix) {
    CFn* fn = Param(object, "OUT", "FN_PLAIN")->GetFn();
    CAttr* cell = Param(object, "CELL_1");
    CAttr* combo = Param(object, "COMBO_X");
    CAttr* mine = Param(object, "MY_CELL_1");
    for (CAttr* input : {cell, combo, mine}) fn->AddInput(input);
    EXPECT_EQ(fn->RemoveCellInputs(), 2);
    EXPECT_TRUE(fn->Inputs().Has(mine));
    EXPECT_FALSE(fn->Inputs().Has(cell));
    EXPECT_FALSE(cell->Dependents().Has(fn));
}

TEST_F(FnFixture, SetCalcFnHandsTheOutputsToTheNewFunction) {
    CAttr* out = Param(object, "OUT", "FN_PLAIN");
    EXPECT_EQ(out->SetCalcFn("FN_PLAIN"), 0) << "the same name";
    out->SetCustom(true);
    links.Listing("OUT", "SLOPE").fn = "FN_COPY";  // the listing's default becomes FN_COPY
    engine.AddRunFnTask(out->GetFn(), nullptr, 0);
    EXPECT_EQ(out->SetCalcFn("FN_COPY"), 1);
    EXPECT_EQ(out->GetCalcFnName(), "FN_COPY");
    ASSERT_NE(out->GetFn(), nullptr);
    EXPECT_EQ(out->GetFn()->GetName(), "FN_COPY");
    EXPECT_FALSE(out->IsCustom()) << "back to the listing's default";
    EXPECT_EQ(object->FnInstances().PLookup("FN_PLAIN"), nullptr) << "the old instance is gone";
    EXPECT_TRUE(engine.Tasks().IsEmpty()) << "with its queued run";
    EXPECT_EQ(out->GetState(), 1) << "the new function ran";
}

int FnChangesItsOwnOutput(CAttr*, CSubObj* object) {
    return object->GetAttr("OUT", GA_FIND_ONLY)->SetCalcFn("FN_COPY");
}

TEST_F(FnFixture, SetCalcFnOnTheRunningFunctionIsRefused) {
    Register("FN_SELF", FnChangesItsOwnOutput);
    CAttr* out = Param(object, "OUT", "FN_SELF");
    EXPECT_EQ(out->GetFn()->Calc(nullptr, 0), 0);
    EXPECT_EQ(out->GetCalcFnName(), "FN_SELF");
}

TEST_F(FnFixture, AnInstanceOnACombinationObjectMarksItsFunction) {
    CSubObj* combo = NewObject("COMBO_OBJ");
    EXPECT_EQ(FnCatalog()["FN_PLAIN"]->flags & FNF_COMBO_FN, 0u);
    CFn* fn = new CFn(&core, "FN_PLAIN", combo);
    EXPECT_NE(FnCatalog()["FN_PLAIN"]->flags & FNF_COMBO_FN, 0u);
    delete fn;
}

TEST_F(FnFixture, TermsAreWrittenSortedAndWellFormed) {
    CFn* fn = Param(object, "OUT", "FN_PLAIN")->GetFn();
    std::string none;
    fn->WriteTermsXml(none);
    EXPECT_EQ(none, "<!-- no terms -->\n");
    object->SetFilename("profiles\\a&b");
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
    CFn* fn = Param(object, "OUT", "FN_PLAIN")->GetFn();
    EXPECT_EQ(fn->InputsReady(), 1);
    fn->AddInput(Param(object, "OWN"));
    fn->AddInput(Param(other, "ELSEWHERE"));
    EXPECT_EQ(fn->InputsReady(), 1);
}

}  // namespace
