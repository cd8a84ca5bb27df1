// Kept runs: a calculation registered as keeping its last run, queued by a change that left
// everything it read and wrote as its last full run left them, keeps that run's outputs; any
// real change, a run asked without a trigger, a parameter stored over and back, trigger-only
// parameters, the run after a preliminary look-up and the check of kept runs for tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/framework/core/engine_core.h"

namespace {

using enginetest::g_runs;
using enginetest::ReadParam;
using enginetest::WriteParam;

/// What FN_KEEP_HIDDEN adds to its output without recording where it came from.
std::string g_hidden;

int FnKeptFirstLetter(CAttr*, CSubObj* object) {
    g_runs.push_back("FIRST");
    WriteParam(object, "LETTER", ReadParam(object, "WORD").substr(0, 1));
    return 1;
}
int FnKeptShout(CAttr*, CSubObj* object) {
    g_runs.push_back("SHOUT");
    ReadParam(object, "KEPT_TEST_TRIGGER");
    WriteParam(object, "SHOUT", ReadParam(object, "LETTER") + ReadParam(object, "MARK"));
    return 1;
}
int FnPlainAsk(CAttr*, CSubObj* object) {
    g_runs.push_back("ASK");
    WriteParam(object, "ASK", ReadParam(object, "LETTER") + "?");
    return 1;
}
int FnKeptHidden(CAttr*, CSubObj* object) {
    g_runs.push_back("HIDDEN");
    WriteParam(object, "HIDDEN", ReadParam(object, "MARK") + g_hidden);
    return 1;
}
int FnKeptAsking(CAttr*, CSubObj* object) {
    g_runs.push_back("ASKING");
    GetCurrentCalcFn()->IsPreliminary();
    WriteParam(object, "ASKING", ReadParam(object, "LETTER") + "...");
    return 1;
}
ORVIX_REGISTER_KEEPING_FN(FnKeptFirstLetter);
ORVIX_REGISTER_KEEPING_FN(FnKeptAsking);
ORVIX_REGISTER_KEEPING_FN(FnKeptShout);
ORVIX_REGISTER_FN(FnPlainAsk);
ORVIX_REGISTER_KEEPING_FN(FnKeptHidden);
ORVIX_REGISTER_TRIGGER_PARAM(KEPT_TEST_TRIGGER);

// LETTER is WORD's first letter; SHOUT is LETTER and MARK, ASK is LETTER and "?", HIDDEN is MARK
// and a text the function does not record, ASKING is LETTER and "..." from a function that asks
// whether its run is preliminary.
const char kCatalog[] = R"(
  <Obj Name="SLOPE">
    <Str Name="WORD"/>
    <Str Name="MARK"/>
    <Str Name="KEPT_TEST_TRIGGER"/>
    <Str Name="LETTER" Fn="FN_FIRST"/>
    <Str Name="SHOUT" Fn="FN_SHOUT"/>
    <Str Name="ASK" Fn="FN_ASK"/>
    <Str Name="HIDDEN" Fn="FN_HIDDEN"/>
    <Str Name="ASKING" Fn="FN_ASKING"/>
  </Obj>
  <CalcFns>
    <Fn Name="FN_FIRST" Code="FnKeptFirstLetter"/>
    <Fn Name="FN_SHOUT" Code="FnKeptShout"/>
    <Fn Name="FN_ASK" Code="FnPlainAsk"/>
    <Fn Name="FN_HIDDEN" Code="FnKeptHidden"/>
    <Fn Name="FN_ASKING" Code="FnKeptAsking"/>
  </CalcFns>
)";

/// The differences the check of kept runs reported, "FN_NAME:what".
std::vector<std::string> g_differences;
void RecordDifference(const CFn& fn, const std::string& what) { g_differences.push_back(fn.GetName() + ":" + what); }

struct KeptRunFixture : enginetest::EngineCore {
    KeptRunFixture() : EngineCore(kCatalog) {}
    CSubObj* slope = nullptr;
    CAttr* word = nullptr;
    CAttr* mark = nullptr;

    void SetUp() override {
        EngineCore::SetUp();
        // The suite checks every kept run; these tests keep them for real unless they say so.
        CFn::SetKeptRunCheck(nullptr);
        g_differences.clear();
        MakeSlope();
    }
    /// A new slope with WORD "apple" and MARK "!", calculated.
    void MakeSlope() {
        g_hidden = "";
        slope = NewObject("SLOPE");
        word = Param(slope, "WORD", "apple");
        mark = Param(slope, "MARK", "!");
        Param(slope, "KEPT_TEST_TRIGGER", "0");
        for (const char* name : {"LETTER", "SHOUT", "ASK", "HIDDEN", "ASKING"}) slope->GetAttr(name, GA_CREATE | GA_BOUND);
        engine.Run();
        g_runs.clear();
    }
    void TearDown() override { CFn::SetKeptRunCheck(testenv::KeptRunCheck()); }
    std::string Value(const char* name) { return slope->GetAttr(name, GA_FIND_ONLY)->GetStr(0); }
    bool Ran(const char* name) { return std::count(g_runs.begin(), g_runs.end(), name) > 0; }
    void QueueWithoutTrigger(const char* output) {
        engine.AddRunFnTask(slope->GetAttr(output, GA_FIND_ONLY)->GetFn(), nullptr, 0);
    }
    /// The attribute stored over and back, then its readers queued as by a change.
    void StoreOverAndBack(CAttr* attr) {
        const std::string was = attr->GetStr(0);
        attr->StoreStr("something else", 0);
        attr->StoreStr(was.c_str(), 0);
        attr->AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
    }
};

TEST_F(KeptRunFixture, AReaderWhoseInputsCameOutTheSameKeepsItsLastRun) {
    ASSERT_EQ(Value("SHOUT"), "a!");
    Edit(word, "avocado");  // the same first letter
    engine.Run();
    EXPECT_TRUE(Ran("FIRST"));
    EXPECT_TRUE(Ran("ASK")) << "a function that does not keep its last run runs";
    EXPECT_FALSE(Ran("SHOUT"));
    EXPECT_EQ(Value("SHOUT"), "a!");
    EXPECT_EQ(slope->GetAttr("SHOUT", GA_FIND_ONLY)->GetState(), 1) << "a kept output is current";
    EXPECT_TRUE(engine.IsIdle());

    // The kept run still reads LETTER: a real change runs it.
    Edit(word, "banana");
    engine.Run();
    EXPECT_TRUE(Ran("SHOUT"));
    EXPECT_EQ(Value("SHOUT"), "b!");
}

TEST_F(KeptRunFixture, WhatRunsItAgain) {
    struct Case {
        const char* what;
        std::function<void(KeptRunFixture&)> change;
    };
    const Case cases[] = {
        {"an input changed", [](KeptRunFixture& f) { Edit(f.mark, "?!"); }},
        {"its output stored by someone else",
         [](KeptRunFixture& f) {
             WriteParam(f.slope, "SHOUT", "x");
             Edit(f.word, "avocado");
         }},
        {"a run asked without a trigger",
         [](KeptRunFixture& f) { f.QueueWithoutTrigger("SHOUT"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeSlope();
        c.change(*this);
        engine.Run();
        EXPECT_TRUE(Ran("SHOUT"));
        EXPECT_EQ(Value("SHOUT"), "a" + mark->GetStr(0));
    }
}

TEST_F(KeptRunFixture, AValueStoredOverAndBackAndATriggerOnlyParameterChangeNothing) {
    StoreOverAndBack(mark);
    engine.Run();
    EXPECT_FALSE(Ran("SHOUT"));
    EXPECT_FALSE(Ran("HIDDEN"));

    Edit(slope->GetAttr("KEPT_TEST_TRIGGER", GA_FIND_ONLY), "1");
    engine.Run();
    EXPECT_FALSE(Ran("SHOUT")) << "queued by its trigger, kept: nothing it uses changed";
    EXPECT_EQ(Value("SHOUT"), "a!");
}

// A look-up of an output that is not current runs its function preliminarily; the queued run
// that follows keeps that run when nothing it read moved since, unless the science asked
// whether it ran preliminarily.
TEST_F(KeptRunFixture, TheRunAfterAPreliminaryLookUpKeepsItUnlessTheScienceAsked) {
    Edit(word, "banana");
    for (const char* name : {"LETTER", "SHOUT", "ASKING"}) {
        CAttr* output = slope->GetAttr(name, GA_FIND_ONLY);
        ASSERT_EQ(output->GetState(), 0) << name;
        output->Bind();
    }
    EXPECT_EQ(Value("SHOUT"), "b!");
    EXPECT_EQ(g_runs, (std::vector<std::string>{"FIRST", "SHOUT", "ASKING"}));
    g_runs.clear();
    engine.Run();
    EXPECT_FALSE(Ran("SHOUT"));
    EXPECT_FALSE(Ran("FIRST"));
    EXPECT_TRUE(Ran("ASKING"));
    EXPECT_EQ(Value("SHOUT"), "b!");
    EXPECT_EQ(Value("ASKING"), "b...");
    EXPECT_EQ(slope->GetAttr("SHOUT", GA_FIND_ONLY)->GetState(), 1);
    EXPECT_TRUE(engine.IsIdle());
}

TEST_F(KeptRunFixture, TheCheckOfKeptRunsRunsThemAndTellsOfAResultThatMoved) {
    CFn::SetKeptRunCheck(RecordDifference);
    g_hidden = "*";  // read by FN_HIDDEN without being recorded
    StoreOverAndBack(mark);
    engine.Run();
    EXPECT_TRUE(Ran("SHOUT"));
    EXPECT_TRUE(Ran("HIDDEN"));
    EXPECT_EQ(g_differences, std::vector<std::string>{"FN_HIDDEN:HIDDEN"});
    EXPECT_EQ(Value("HIDDEN"), "!*");

    // Without the check, such a function keeps what it had.
    CFn::SetKeptRunCheck(nullptr);
    g_hidden = "+";
    StoreOverAndBack(mark);
    engine.Run();
    EXPECT_EQ(Value("HIDDEN"), "!*");
}

}  // namespace
