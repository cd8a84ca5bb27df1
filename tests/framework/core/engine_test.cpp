// The engine: duplicate tasks, functions run at once or just run while queued, automatic
// update off with forced functions, ranks and the modal scope, the failure path of a function
// returning -1, wedges, the run bound, resets, shut-down, the task comments of a logged run and
// a look-up from inside a running function.
#include "framework/core/engine.h"

#include <memory>

#include "framework/catalog/str_attr.h"
#include "tests/framework/core/engine_core.h"
#include "tests/support/test_env.h"

namespace {

using enginetest::g_notices;
using enginetest::g_runs;
using enginetest::ReadParam;
using enginetest::WriteParam;

// Drives a live engine with small calculation functions that append their names to g_runs, while
// the core's callback collects messages in g_notices; the tests compare both lists with the state
// of queue and outputs. The catalog ties each output to its function. A function has to run once,
// or be given inputs by hand, before an edit can find it as a reader. After that Edit marks
// outputs old and queues their functions, Update makes one pass, and Run goes on until nothing
// more can run.
int EngineFnA(CAttr*, CSubObj* object) {
    g_runs.push_back("FN_A:" + object->GetName());
    WriteParam(object, "OUT_A", ReadParam(object, "IN") + "a");
    return 1;
}
ORVIX_REGISTER_FN(EngineFnA);
int EngineFnB(CAttr*, CSubObj* object) {
    g_runs.push_back("FN_B:" + object->GetName());
    WriteParam(object, "OUT_B", ReadParam(object, "OUT_A") + "b");
    return 1;
}
ORVIX_REGISTER_FN(EngineFnB);
int EngineFnForced(CAttr*, CSubObj*) {
    g_runs.push_back("FN_FORCED");
    return 1;
}
ORVIX_REGISTER_FN(EngineFnForced);
int EngineFnPlain(CAttr*, CSubObj*) {
    g_runs.push_back("FN_PLAIN");
    return 1;
}
ORVIX_REGISTER_FN(EngineFnPlain);
int EngineFnFails(CAttr*, CSubObj*) {
    g_runs.push_back("FN_FAILS");
    return -1;
}
ORVIX_REGISTER_FN(EngineFnFails);
// Throws before anything is added to g_runs, so a run of this function shows in the logs and
// message boxes but not in the run list.
int EngineFnThrows(CAttr*, CSubObj*) { throw std::runtime_error("broken"); }
ORVIX_REGISTER_FN(EngineFnThrows);
/// Reads the other's output: the two wait on each other once both are not current.
int EngineFnLeft(CAttr*, CSubObj* object) {
    WriteParam(object, "LEFT", ReadParam(object, "RIGHT"));
    return 1;
}
ORVIX_REGISTER_FN(EngineFnLeft);
int EngineFnRight(CAttr*, CSubObj* object) {
    WriteParam(object, "RIGHT", ReadParam(object, "LEFT"));
    return 1;
}
ORVIX_REGISTER_FN(EngineFnRight);
/// Reads one parameter, writes the other and queues what reads it, as an output store does:
/// FN_PING and FN_PONG trigger each other without end.
int Bounce(CSubObj* object, const char* reads, const char* writes) {
    // The value is dropped: the read is there to make this parameter an input of the running
    // function, so that the other function's store can trigger it.
    ReadParam(object, reads);
    CAttr* out = object->GetAttr(writes, GA_FIND_ONLY);
    // Must come before the readers are queued. A reader whose input is not current is out of
    // scope, so without this the two functions would wait on each other instead of running in
    // turns.
    out->SetCurrent(1);
    out->AddParamsDepFnsToList(0, 0);
    return 1;
}
/// Two outputs from IN, both read by FN_JOIN through look-ups that bind them.
int EngineFnPair(CAttr*, CSubObj* object) {
    g_runs.push_back("FN_PAIR");
    const std::string in = ReadParam(object, "IN");
    WriteParam(object, "PAIR_X", in + "x");
    WriteParam(object, "PAIR_Y", in + "y");
    return 1;
}
ORVIX_REGISTER_FN(EngineFnPair);
int EngineFnJoin(CAttr*, CSubObj* object) {
    // Noted before the look-ups, so a run of FN_PAIR started from inside this function appears
    // after FN_JOIN in the list.
    g_runs.push_back("FN_JOIN");
    std::string joined;
    for (const char* name : {"PAIR_X", "PAIR_Y"})
        if (CAttr* attr = object->GetAttr(name, GA_CREATE | GA_BOUND)) {
            // Makes the looked-up output an input of FN_JOIN, so that an edit of IN reaches JOINED
            // by way of FN_PAIR.
            FnRecordInput(attr);
            joined += attr->GetStr(0);
        }
    WriteParam(object, "JOINED", joined);
    return 1;
}
ORVIX_REGISTER_FN(EngineFnJoin);
int EngineFnPing(CAttr*, CSubObj* object) { return Bounce(object, "PONG", "PING"); }
ORVIX_REGISTER_FN(EngineFnPing);
int EngineFnPong(CAttr*, CSubObj* object) { return Bounce(object, "PING", "PONG"); }
ORVIX_REGISTER_FN(EngineFnPong);

// FN_A reads IN and writes OUT_A, FN_B reads OUT_A and writes OUT_B; FN_FORCED runs even with
// automatic update off. SOIL, its LAYER, PLOT_B and PLOT_C share the slope's listings.
const char kCatalog[] = R"(
  <Objects>
    <Sub Name="LAYER" Flags="OBJT_NONE"/>
    <Obj Name="PLOT_B" Flags="OBJT_NONE"/>
    <Obj Name="PLOT_C" Flags="OBJT_NONE"/>
  </Objects>
  <Obj Name="SLOPE">
    <Str Name="IN"/>
    <Str Name="OUT_A" Fn="FN_A"/>
    <Str Name="OUT_B" Fn="FN_B"/>
    <Str Name="FORCED" Fn="FN_FORCED"/>
    <Str Name="PLAIN" Fn="FN_PLAIN"/>
    <Str Name="USER_VALUE"/>
    <Str Name="FAILS" Fn="FN_FAILS"/>
    <Str Name="THROWS" Fn="FN_THROWS"/>
    <Str Name="LEFT" Fn="FN_LEFT"/>
    <Str Name="RIGHT" Fn="FN_RIGHT"/>
    <Str Name="PING" Fn="FN_PING"/>
    <Str Name="PONG" Fn="FN_PONG"/>
    <Str Name="EXTRA"/>
    <Str Name="PAIR_X" Fn="FN_PAIR"/>
    <Str Name="PAIR_Y" Fn="FN_PAIR"/>
    <Str Name="JOINED" Fn="FN_JOIN"/>
  </Obj>
  <Obj Name="SOIL"><AllowAttr Attr="OUT_A"/></Obj>
  <Obj Name="PLOT_B">
    <AllowAttr Attr="IN"/>
    <AllowAttr Attr="OUT_A"/>
  </Obj>
  <Obj Name="PLOT_C">
    <AllowAttr Attr="IN"/>
    <AllowAttr Attr="OUT_A"/>
  </Obj>
  <Sub Name="LAYER"><AllowAttr Attr="IN"/></Sub>
  <CalcFns>
    <Fn Name="FN_A" Code="EngineFnA"/>
    <Fn Name="FN_B" Code="EngineFnB"/>
    <Fn Name="FN_FORCED" Code="EngineFnForced" Flags="FNF_FORCE_AUTOUPDATE"/>
    <Fn Name="FN_PLAIN" Code="EngineFnPlain"/>
    <Fn Name="FN_FAILS" Code="EngineFnFails"/>
    <Fn Name="FN_THROWS" Code="EngineFnThrows"/>
    <Fn Name="FN_LEFT" Code="EngineFnLeft"/>
    <Fn Name="FN_RIGHT" Code="EngineFnRight"/>
    <Fn Name="FN_PING" Code="EngineFnPing"/>
    <Fn Name="FN_PONG" Code="EngineFnPong"/>
    <Fn Name="FN_PAIR" Code="EngineFnPair"/>
    <Fn Name="FN_JOIN" Code="EngineFnJoin"/>
  </CalcFns>
)";

// Compares whole entries of the form code, colon, text; a part of an entry does not match.
bool Noticed(const std::string& entry) {
    return std::find(g_notices.begin(), g_notices.end(), entry) != g_notices.end();
}

/// The texts of the message boxes the core's callback was asked to show, in order.
std::vector<std::string> Shown() {
    // The colon is part of the prefix, so a longer code that begins with the same digits is not
    // taken for a message box.
    const std::string prefix = std::to_string(NOTIFY_MESSAGE_BOX) + ":";
    std::vector<std::string> shown;
    for (const std::string& entry : g_notices)
        if (entry.rfind(prefix, 0) == 0) shown.push_back(entry.substr(prefix.size()));
    return shown;
}

struct EngineFixture : enginetest::EngineCore {
    EngineFixture() : EngineCore(kCatalog) {}
};

// Adds a slope whose chain is already calculated: IN is "x", OUT_A "xa" and OUT_B "xab". Tests
// start with known inputs, current outputs and an empty run list.
struct ChainFixture : EngineFixture {
    CSubObj* slope = nullptr;
    CAttr *in = nullptr, *outA = nullptr, *outB = nullptr;

    void SetUp() override {
        EngineFixture::SetUp();
        slope = NewObject("SLOPE");
        in = Param(slope, "IN", "x");
        outA = Param(slope, "OUT_A");
        outB = Param(slope, "OUT_B");
        // A fatal failure in SetUp keeps the test body from running, so the tests can use these
        // pointers without checking them again.
        ASSERT_TRUE(in && outA && outB && outA->GetFn() && outB->GetFn());
        // FN_A goes first because FN_B reads the OUT_A it writes.
        outA->GetFn()->Calc(nullptr, 0);  // the first runs learn the inputs
        outB->GetFn()->Calc(nullptr, 0);
        g_runs.clear();
    }
};

TEST_F(ChainFixture, AnEditRecomputesTheChainInOrder) {
    Edit(in, "y");
    // One edit queues both functions: FN_A reads IN, and marking OUT_A old leads on to its reader
    // FN_B.
    ASSERT_EQ(engine.Tasks().GetSize(), 2);
    EXPECT_EQ(outA->GetState(), 0);
    EXPECT_EQ(outB->GetState(), 0);
    engine.Run();
    EXPECT_EQ(g_runs, (std::vector<std::string>{"FN_A:SLOPE", "FN_B:SLOPE"}));
    EXPECT_EQ(outB->GetStr(0), "yab");
    EXPECT_EQ(outA->GetState(), 1);
    EXPECT_EQ(outB->GetState(), 1);
    EXPECT_TRUE(engine.IsIdle());
    EXPECT_FALSE(Noticed("1794:STR_ENGINE_FINISHED"));
    // Run leaves the queue empty without the finished text. This further pass finds nothing to do,
    // returns 0 and sends it.
    EXPECT_EQ(engine.Update(), 0);
    EXPECT_TRUE(Noticed("1794:STR_ENGINE_FINISHED")) << "the next idle pass says so";
}

// A task is identified by its function and flags, and the trigger does not count. AddRunFnTask
// returns 1 when it queued a task and 0 when it did not, which covers duplicates and a null
// function.
TEST_F(ChainFixture, DuplicateTasksAreQueuedOnce) {
    CFn* fn = outA->GetFn();
    EXPECT_EQ(engine.AddRunFnTask(fn, in, 0), 1);
    EXPECT_EQ(engine.AddRunFnTask(fn, in, 0), 0) << "same function and flags";
    EXPECT_EQ(engine.AddRunFnTask(fn, outB, 0), 0) << "another trigger is still the same task";
    EXPECT_EQ(engine.AddRunFnTask(fn, in, 2), 1) << "other flags";
    EXPECT_EQ(engine.AddRunFnTask(nullptr, in, 0), 0);
    EXPECT_EQ(engine.Tasks().GetSize(), 2);
    Edit(in, "z");  // FN_A is queued already, so the recursion stops there
    EXPECT_EQ(engine.Tasks().GetSize(), 2);
}

// A look-up binds a not-current output by a preliminary run of its function: the output is
// current while the function's task still waits. An edit that meets that task marks the
// output old again and goes on to its readers.
TEST_F(ChainFixture, AnEditAfterALookUpRanAQueuedFunctionMarksTheLookedUpOutputOld) {
    Edit(in, "y");
    // The look-up runs FN_A early and gives "ya", but the task of FN_A stays queued. The next edit
    // therefore meets an existing task, the case in which the recursion normally stops.
    ASSERT_EQ(slope->GetAttr("OUT_A", GA_BOUND)->GetStr(0), "ya");
    EXPECT_EQ(outA->GetState(), 1);
    Edit(in, "z");
    EXPECT_EQ(outA->GetState(), 0) << "the value of the look-up is old";
    // OUT_A is old again, so this look-up calculates a second time instead of returning the
    // earlier "ya".
    EXPECT_EQ(slope->GetAttr("OUT_A", GA_BOUND)->GetStr(0), "za");
    engine.Run();
    EXPECT_EQ(outB->GetStr(0), "zab");
    EXPECT_TRUE(engine.IsIdle());
    Edit(in, "w");
    EXPECT_EQ(outA->GetState(), 0) << "once run by its task the function is queued the usual way";
    engine.Run();
    EXPECT_EQ(outB->GetStr(0), "wab");
}

// A running function that looks up a bound output that is not current runs that output's
// function in full: every sibling is current after one run and its queued task is done.
TEST_F(EngineFixture, ALookUpInsideARunningFunctionRunsTheLookedUpFunctionOnceInFull) {
    CSubObj* slope = NewObject("SLOPE");
    CAttr* in = Param(slope, "IN", "x");
    CAttr* joined = slope->GetAttr("JOINED", GA_CREATE | GA_BOUND);
    ASSERT_NE(joined, nullptr);
    // Settles whatever the look-up queued, so that the edit below starts from an empty queue.
    engine.Run();
    // With IN "x" the pair holds "xx" and "xy", and FN_JOIN appends them in that order.
    ASSERT_EQ(joined->GetStr(0), "xxxy");
    Edit(in, "y");
    ASSERT_EQ(joined->GetState(), 0);
    g_runs.clear();
    // Called directly while the tasks of FN_PAIR and FN_JOIN wait. The look-up of PAIR_X runs
    // FN_PAIR, which makes PAIR_Y current too, so the second look-up needs no run.
    joined->GetFn()->Calc(nullptr, 0);
    EXPECT_EQ(g_runs, (std::vector<std::string>{"FN_JOIN", "FN_PAIR"})) << "one run for both outputs";
    EXPECT_EQ(joined->GetStr(0), "yxyy");
    for (const char* name : {"PAIR_X", "PAIR_Y"}) EXPECT_EQ(slope->GetAttr(name, GA_FIND_ONLY)->GetState(), 1) << name;
    engine.Run();
    // Still the two runs from above: both queued tasks ended with the direct calculation, so Run
    // adds none.
    EXPECT_EQ(g_runs.size(), 2u) << "nothing is left to run";
    EXPECT_TRUE(engine.IsIdle());
}

// Of a waiting function only the output its look-up made current goes old at the next edit:
// a value stored into a sibling while the task waits stays, and a looked-up output that goes
// leaves nothing behind for the next edit.
TEST_F(ChainFixture, AnEditThatMeetsAWaitingFunctionLeavesItsOtherOutputsAlone) {
    CAttr* pairX = Param(slope, "PAIR_X");
    CAttr* pairY = Param(slope, "PAIR_Y");
    // Both outputs must share one function object, otherwise they would not be siblings of the
    // same waiting task.
    ASSERT_TRUE(pairX && pairY && pairX->GetFn() == pairY->GetFn());
    // Teaches FN_PAIR that it reads IN; without this run the edit below would not reach it.
    pairX->GetFn()->Calc(nullptr, 0);
    Edit(in, "y");
    ASSERT_EQ(pairX->GetState(), 0);
    ASSERT_EQ(slope->GetAttr("PAIR_X", GA_BOUND)->GetStr(0), "yx");
    // Stored directly, without queueing readers, while the task of FN_PAIR still waits. This is
    // the value that the next edit must not mark old.
    pairY->StoreStr("stored", 0);
    pairY->SetCurrent(1);
    Edit(in, "z");
    EXPECT_EQ(pairX->GetState(), 0);
    EXPECT_EQ(pairY->GetState(), 1);
    EXPECT_EQ(pairY->GetStr(0), "stored");

    // Looks PAIR_X up again so that it counts once more as made current by a look-up when it is
    // deleted below.
    ASSERT_EQ(slope->GetAttr("PAIR_X", GA_BOUND)->GetStr(0), "zx");
    // The object gives up the attribute before it is deleted, so its attribute list holds no
    // pointer to freed memory. The edit that follows must not touch the deleted output either.
    slope->Attrs().RemoveKey("PAIR_X");
    delete pairX;
    Edit(in, "w");
    engine.Run();
    // The waiting task runs in full at last and replaces "stored" with the value calculated from
    // "w".
    EXPECT_EQ(pairY->GetStr(0), "wy");
    EXPECT_EQ(pairY->GetState(), 1);
    EXPECT_TRUE(engine.IsIdle());
}

// A full run outside the engine does the work of the function's queued task: the task goes,
// and a later edit queues the function again through the usual road.
TEST_F(ChainFixture, AFunctionRunAtOnceEndsItsQueuedTask) {
    Edit(in, "y");
    // This direct run takes FN_A's task out of the queue and leaves the one of FN_B, whose input
    // OUT_A is now "ya".
    outA->GetFn()->Calc(in, 0);
    ASSERT_EQ(engine.Tasks().GetSize(), 1);
    EXPECT_EQ(engine.Tasks().First()->GetTaskFn(), outB->GetFn());
    Edit(in, "z");
    EXPECT_EQ(outA->GetState(), 0);
    EXPECT_EQ(engine.Tasks().GetSize(), 2);
    engine.Run();
    // The first FN_A is the direct call, the second its new task. FN_B was queued earlier than
    // that task but runs last, because OUT_A was not current until FN_A had finished.
    EXPECT_EQ(g_runs, (std::vector<std::string>{"FN_A:SLOPE", "FN_A:SLOPE", "FN_B:SLOPE"}));
    EXPECT_EQ(outB->GetStr(0), "zab");
}

// The task that ran stays in the queue until the next pass; an edit in between is not lost in it.
TEST_F(ChainFixture, AnEditBeforeTheNextPassQueuesTheFunctionThatJustRanAgain) {
    Edit(in, "y");
    // A single pass runs one function, here FN_A, and returns 1.
    ASSERT_EQ(engine.Update(), 1);
    ASSERT_EQ(g_runs, std::vector<std::string>{"FN_A:SLOPE"});
    // The finished task of FN_A is still in the queue here. If it counted as a duplicate, "z"
    // would never be calculated and OUT_A would stay at "ya".
    Edit(in, "z");
    EXPECT_EQ(outA->GetState(), 0);
    engine.Run();
    EXPECT_EQ(outA->GetStr(0), "za");
    EXPECT_EQ(outB->GetStr(0), "zab");
}

TEST_F(ChainFixture, AutomaticUpdateOffRunsOnlyPriorityWork) {
    CAttr* forced = Param(slope, "FORCED");
    engine.SetAutocalc(0);
    Edit(in, "y");
    // Two tasks are waiting, but with automatic update off and no priority work a pass runs
    // nothing and returns 0.
    EXPECT_EQ(engine.Update(), 0);
    EXPECT_TRUE(g_runs.empty());
    EXPECT_TRUE(Noticed("1794:STR_ENGINE_AUTOCALC_OFF"));

    // Queued with flags 0: the priority comes from FNF_FORCE_AUTOUPDATE, which the catalog sets
    // for FN_FORCED.
    engine.AddRunFnTask(forced->GetFn(), nullptr, 0);
    // The forced task makes passes run: the first runnable task in queue order, then one per
    // pass while a priority task is queued or a done task waits.
    while (engine.Update()) {
    }
    // FN_FORCED was queued last and runs last. Its presence lets passes go ahead but does not move
    // it in front of the others.
    EXPECT_EQ(g_runs, (std::vector<std::string>{"FN_A:SLOPE", "FN_B:SLOPE", "FN_FORCED"}));
    EXPECT_TRUE(engine.IsIdle());

    Edit(in, "w");
    // With the forced task gone, passes hold back again.
    EXPECT_EQ(engine.Update(), 0);
    engine.Run();
    EXPECT_EQ(outB->GetStr(0), "wab") << "Run calculates although automatic update is off";
    EXPECT_EQ(engine.AutoUpdate(), 0);
}

TEST_F(EngineFixture, RanksDecideTheOrderAmongTasksInScope) {
    CSubObj* object = NewObject("SLOPE");
    Param(object, "IN", "x");
    CAttr* a = Param(object, "OUT_A");
    CAttr* b = Param(object, "OUT_B");
    CAttr* plain = Param(object, "PLAIN");
    // Queued from the lowest rank to the highest, so the expected order is the exact reverse of
    // the queue and cannot come about by position.
    engine.AddRunFnTask(b->GetFn(), nullptr, ETF_LOW);
    engine.AddRunFnTask(a->GetFn(), nullptr, 0);
    engine.AddRunFnTask(plain->GetFn(), nullptr, ETF_PRIORITY);
    engine.Run();
    EXPECT_EQ(g_runs, (std::vector<std::string>{"FN_PLAIN", "FN_A:SLOPE", "FN_B:SLOPE"}));
}

// Taking a task out of the middle of the queue leaves the others linked in their order.
TEST_F(EngineFixture, APurgeInTheMiddleKeepsTheRestInOrder) {
    std::vector<CAttr*> outputs;
    for (const char* name : {"SLOPE", "PLOT_B", "PLOT_C"}) {
        CSubObj* object = NewObject(name);
        Param(object, "IN", "x");
        outputs.push_back(Param(object, "OUT_A"));
        ASSERT_NE(outputs.back(), nullptr) << name;
        engine.AddRunFnTask(outputs.back()->GetFn(), nullptr, 0);
    }
    // Each of the three objects has its own FN_A, so purging by object takes out exactly one task,
    // the one at position 1.
    CSubObj* middle = outputs[1]->GetFn()->GetObject();
    engine.PurgeTasks(MATCH_OBJ, middle);
    ASSERT_EQ(engine.Tasks().GetSize(), 2);
    // PLOT_C's task has moved up from position 2 to 1, and an index past the end now gives null.
    EXPECT_EQ(engine.FindTask(MATCH_FN, outputs[2]->GetFn()), 1);
    EXPECT_EQ(engine.Tasks()[2], nullptr);
    engine.Run();
    EXPECT_EQ(g_runs, (std::vector<std::string>{"FN_A:SLOPE", "FN_A:PLOT_C"}));
    EXPECT_TRUE(engine.IsIdle());
}

// A task whose function reads an attribute without a live object can never run: the next
// pass drops it, and the tasks queued with it still run.
TEST_F(EngineFixture, ATaskReadingAnAttributeWithoutObjectIsDropped) {
    CSubObj* object = NewObject("SLOPE");
    Param(object, "IN", "x");
    CAttr* plain = Param(object, "PLAIN");
    CAttr* a = Param(object, "OUT_A");
    ASSERT_TRUE(plain && a);
    // Owned by the test and attached to no object. It has to outlive Run, since the function keeps
    // it as an input.
    auto orphan = std::make_unique<CStrAttr>(&core, "EXTRA", nullptr);
    plain->GetFn()->AddInput(orphan.get());
    // Queueing accepts the task and returns 1; the unusable input is dealt with during the pass,
    // not here.
    EXPECT_EQ(engine.AddRunFnTask(plain->GetFn(), nullptr, 0), 1);
    EXPECT_EQ(engine.AddRunFnTask(a->GetFn(), nullptr, 0), 1);
    engine.Run();
    EXPECT_EQ(g_runs, (std::vector<std::string>{"FN_A:SLOPE"}));
    EXPECT_TRUE(engine.IsIdle());
}

TEST_F(EngineFixture, AModalViewHoldsBackFunctionsOutsideItThatReadInsideIt) {
    CSubObj* slope = NewObject("SLOPE");
    CSubObj* modal = NewObject("SOIL");
    // A child of the modal object, held by the test instead of the fixture's list, so it is
    // destroyed when the test body ends, before its owner.
    auto inner = std::make_unique<CSubObj>(&core, "LAYER", modal, nullptr, 0, OBJC_NO_START_FN);
    CAttr* in = Param(inner.get(), "IN", "x");
    CAttr* outside = Param(slope, "OUT_A");
    CAttr* inside = Param(modal, "OUT_A");
    // Both functions read the same parameter inside the modal object. What sets them apart is
    // where the function itself belongs: the slope or the modal object.
    outside->GetFn()->AddInput(in);
    inside->GetFn()->AddInput(in);
    // These two tasks are built without being queued, so InScope can be asked directly while the
    // modal state changes between the calls.
    CEngineTask_RunFn outsideTask(&engine, outside->GetFn(), nullptr, 0, 1);
    CEngineTask_RunFn insideTask(&engine, inside->GetFn(), nullptr, 0, 2);
    EXPECT_EQ(outsideTask.InScope(), 1) << "no modal view";
    core.modalObj = modal;
    EXPECT_EQ(outsideTask.InScope(), 0);
    EXPECT_EQ(insideTask.InScope(), 1);
    core.modalOutsideCalc = true;
    EXPECT_EQ(outsideTask.InScope(), 1) << "the modal object lets outside functions read it";
    core.modalOutsideCalc = false;
    in->SetCurrent(0);
    EXPECT_EQ(insideTask.InScope(), 0) << "an input that is not current";
    in->SetCurrent(1);

    // Held back by the modal view, the engine waits without calling it wedged.
    engine.AddRunFnTask(outside->GetFn(), nullptr, 0);
    // The task stays in the queue and no wedge is reported, because closing the modal view can
    // still release it. The run after modalObj is cleared shows that it does.
    engine.Run();
    EXPECT_EQ(engine.Tasks().GetSize(), 1);
    EXPECT_FALSE(Noticed("1280:calc-wedged"));
    core.modalObj = nullptr;
    engine.Run();
    EXPECT_TRUE(engine.IsIdle());
}

TEST_F(EngineFixture, AFailingFunctionIsReportedAndTheFilesStayOpen) {
    CSubObj* file = NewObject("SLOPE");
    CAttr* edited = Param(file, "USER_VALUE", "kept");
    CAttr* out = Param(file, "FAILS");
    // Switched off first to reveal a reset: one that drops the tasks turns automatic update back
    // on, so a 0 at the end shows that none took place. Run calculates regardless of this setting.
    engine.SetAutocalc(0);
    engine.AddRunFnTask(out->GetFn(), nullptr, 0);
    engine.Run();
    EXPECT_EQ(g_runs, std::vector<std::string>{"FN_FAILS"});
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_NE(Shown()[0].find("ERR_ENGINE_EXCEPTION"), std::string::npos) << Shown()[0];
    EXPECT_TRUE(engine.IsIdle());
    // The failure path must leave the update lock at 0, or later passes would be held back.
    EXPECT_EQ(engine.UpdateLock(), 0);
    EXPECT_EQ(engine.AutoUpdate(), 0) << "no reset: automatic update stays as it was";
    EXPECT_TRUE(Noticed("1280:calc-exception"));
    EXPECT_FALSE(Noticed(std::to_string(NOTIFY_FILE_CLOSE_VIEWS)));
    EXPECT_EQ(edited->GetStr(0), "kept");
    // The dump names the failing task although the queue is empty by now.
    EXPECT_NE(StackDump().find("<task name='FN_FAILS'>"), std::string::npos);
}

TEST_F(EngineFixture, ErrorTextNamesTheTaskAndTheErrorLog) {
    // Gives the message a text with placeholders: %1 takes the name of the task and %2 the name of
    // the error log, as the expected sentence below shows.
    core.Titles().AddLine(core.Titles().Program(), "ERR_ENGINE_EXCEPTION\tTask %1 failed; see %2.");
    CAttr* out = Param(NewObject("SLOPE"), "FAILS");
    engine.AddRunFnTask(out->GetFn(), nullptr, 0);
    engine.Run();
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_NE(Shown()[0].find("Task FN_FAILS failed; see errors.log."), std::string::npos) << Shown()[0];
}

// A failure needs no reset, so none that is refused can leave the engine locked.
TEST_F(EngineFixture, AFailureWithoutARunningCoreLeavesTheEngineFree) {
    // In this state a reset asked for with ENGINE_RESET_IF_RUNNING is refused, so the engine has
    // to become idle and unlocked without one.
    core.ClearState(DLLSTATE_APPRUNNING);
    CAttr* out = Param(NewObject("SLOPE"), "FAILS");
    engine.AddRunFnTask(out->GetFn(), nullptr, 0);
    engine.Run();
    EXPECT_EQ(engine.UpdateLock(), 0);
    EXPECT_TRUE(engine.IsIdle());
}

TEST_F(EngineFixture, AnExceptionOutOfAFunctionIsReportedOnceAndUpdatesGoOn) {
    CAttr* out = Param(NewObject("SLOPE"), "THROWS");
    CAttr* plain = Param(NewObject("PLOT_B"), "OUT_A");
    engine.AddRunFnTask(out->GetFn(), nullptr, 0);
    // Queued behind the throwing function, so its run proves that the engine carried on after the
    // exception.
    engine.AddRunFnTask(plain->GetFn(), nullptr, 0);
    engine.Run();
    EXPECT_EQ(engine.UpdateLock(), 0) << "CFn::Calc lowered its lock";
    EXPECT_TRUE(engine.IsIdle()) << "the task after it ran";
    EXPECT_EQ(g_runs, std::vector<std::string>{"FN_A:PLOT_B"});
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_NE(Shown()[0].find("ERR_ENGINE_EXCEPTION"), std::string::npos) << Shown()[0];
    // The text of the exception goes to the message log, while the error log names the function
    // that threw it.
    EXPECT_NE(testenv::ReadFile(LogPath(LOG_MSSG)).find("cause = broken"), std::string::npos);
    EXPECT_NE(testenv::ReadFile(LogPath(LOG_ERROR)).find("Exception in calc fn 'FN_THROWS'."), std::string::npos);
}

TEST_F(EngineFixture, FunctionsWaitingOnEachOtherWedgeTheEngine) {
    CSubObj* object = NewObject("SLOPE");
    CAttr* left = Param(object, "LEFT");
    CAttr* right = Param(object, "RIGHT");
    // The inputs are given by hand because neither function has run. With both outputs not
    // current, each function waits for the other and neither can ever come into scope.
    left->GetFn()->AddInput(right);
    right->GetFn()->AddInput(left);
    left->SetCurrent(0);
    right->SetCurrent(0);
    engine.AddRunFnTask(left->GetFn(), nullptr, 0);
    engine.AddRunFnTask(right->GetFn(), nullptr, 0);

    // An open modal view may be the reason why tasks wait, so the engine does not report a wedge
    // while there is one.
    core.modalObj = object;
    engine.Run();
    EXPECT_FALSE(Noticed("1280:calc-wedged")) << "with a modal view open they wait";
    core.modalObj = nullptr;

    engine.Run();
    EXPECT_TRUE(Noticed("1280:calc-wedged"));
    ASSERT_FALSE(Shown().empty());
    EXPECT_NE(Shown().back().find("ERR_ENGINE_WEDGED"), std::string::npos) << Shown().back();
    EXPECT_TRUE(engine.IsIdle()) << "the reset dropped the queue";
    // The dump still shows FN_LEFT although the reset has already emptied the queue.
    EXPECT_NE(StackDump().find("<task name='FN_LEFT'>"), std::string::npos);
}

TEST_F(EngineFixture, FunctionsTriggeringEachOtherEndAtTheRunBound) {
    // Raised so that the log has room for all the runs and still holds the stop entry written at
    // their end.
    core.Titles().SetTitle("App.LogFiles.MaxSize.LOG_HIST", "10000000", TITLE_SESSION);
    CSubObj* object = NewObject("SLOPE");
    CAttr* ping = Param(object, "PING");
    CAttr* pong = Param(object, "PONG");
    // Each function needs one run to learn its input. From then on a store of PING queues FN_PONG
    // and a store of PONG queues FN_PING.
    ping->GetFn()->Calc(nullptr, 0);
    pong->GetFn()->Calc(nullptr, 0);
    engine.AddRunFnTask(ping->GetFn(), nullptr, 0);
    engine.Run();
    EXPECT_TRUE(Noticed("1280:calc-wedged"));
    EXPECT_TRUE(engine.IsIdle());
    // Unlike functions that wait on each other, these two can run at any time, so it is the bound
    // of 1000 runs that ends them. The log writes an underscore as &und; in names.
    EXPECT_NE(CommandLog().find("action='stopped' task='FN&und;PING' runs='1000'"), std::string::npos);
}

TEST_F(EngineFixture, LockAndReentryHoldPassesBack) {
    CAttr* out = Param(NewObject("SLOPE"), "PLAIN");
    engine.AddRunFnTask(out->GetFn(), nullptr, 0);
    engine.LockUpdate();
    EXPECT_TRUE(engine.IsLocked());
    // Returns without running anything while the lock is held, and keeps the task. After the
    // unlock the same task runs without being queued again.
    engine.Run();
    EXPECT_TRUE(g_runs.empty());
    engine.UnlockUpdate();
    EXPECT_FALSE(engine.IsLocked());
    engine.Run();
    EXPECT_EQ(g_runs, std::vector<std::string>{"FN_PLAIN"});
}

TEST_F(EngineFixture, AutocalcIsLoggedAndShownOnTheDialogBarUnlessAskedNotTo) {
    // Without AUTOCALC_ON the call switches automatic update off; AUTOCALC_USER makes the log
    // entry a user element instead of an app element.
    engine.SetAutocalc(AUTOCALC_USER);
    EXPECT_EQ(engine.AutoUpdate(), 0);
    engine.SetAutocalc(AUTOCALC_ON | AUTOCALC_NO_WINDOW);
    EXPECT_EQ(engine.AutoUpdate(), 1);
    // Two switches but one notice: AUTOCALC_NO_WINDOW suppresses the second, so the entry that
    // remains is the 0 sent when switching off.
    EXPECT_EQ(std::count_if(g_notices.begin(), g_notices.end(),
                            [](const std::string& n) { return n.rfind("1795", 0) == 0; }),
              1);
    EXPECT_TRUE(Noticed("1795:0"));
    std::string log = CommandLog();
    EXPECT_NE(log.find("<user name='Autocalc' type='CalcOff' />"), std::string::npos) << log;
    EXPECT_NE(log.find("<app name='Autocalc' type='CalcOn' />"), std::string::npos) << log;
    engine.Shutdown();
    engine.SetAutocalc(0);
    EXPECT_EQ(engine.AutoUpdate(), 1) << "nothing changes once shut down";
}

TEST_F(EngineFixture, ResetClearsTheCurrentFunctionAndTheViewsContextUnlessRefused) {
    CAttr* out = Param(NewObject("SLOPE"), "PLAIN");
    int context = 0;
    // The reset is judged by the pointer alone, so the address of any local variable will do as a
    // context.
    core.viewsContext = &context;
    engine.SetCurrentCalcFn(out->GetFn());
    core.ClearState(DLLSTATE_APPRUNNING);
    // Refused because the core is not running: the result is 0, and both the current function and
    // the context stay as they were.
    EXPECT_EQ(engine.Reset(ENGINE_RESET_IF_RUNNING), 0);
    EXPECT_EQ(engine.GetCurrentCalcFn(), out->GetFn());
    EXPECT_EQ(core.viewsContext, &context);
    EXPECT_EQ(engine.Reset(0), 1) << "flags 0 skip the base and its refusal";
    EXPECT_EQ(engine.GetCurrentCalcFn(), nullptr);
    EXPECT_EQ(core.viewsContext, nullptr);
}

TEST_F(EngineFixture, ShowStatusNestsAndSilencesStatusTexts) {
    // The results 1, 0, 0, 0 of the four calls match the state each one finds: shown at first,
    // then silenced. Two calls to silence need two calls to show again, so the text sent in
    // between is lost and the one after the fourth call arrives.
    EXPECT_EQ(engine.ShowStatus(0), 1);
    EXPECT_EQ(engine.ShowStatus(0), 0);
    engine.SetStatusText("STR_X", 1);
    EXPECT_FALSE(Noticed("1794:STR_X"));
    EXPECT_EQ(engine.ShowStatus(1), 0);
    EXPECT_EQ(engine.ShowStatus(1), 0);
    engine.SetStatusText("STR_X", 1);
    EXPECT_TRUE(Noticed("1794:STR_X"));
    engine.Shutdown();
    // After shut-down the result is -1, which sets it apart from both states.
    EXPECT_EQ(engine.ShowStatus(0), -1);
}

TEST_F(ChainFixture, PurgesFindAndResetsKeepTheQueueConsistent) {
    Edit(in, "y");
    // FN_A is at position 0 and FN_B at 1. A search by object or by file gives the first match,
    // and the slope, being a top-level object, serves as its own file here.
    EXPECT_EQ(engine.FindTask(MATCH_FN, outB->GetFn()), 1);
    EXPECT_EQ(engine.FindTask(MATCH_OBJ, slope), 0);
    EXPECT_EQ(engine.FindTask(MATCH_FILE, slope), 0);
    engine.PurgeFnTasks(outA->GetFn());
    EXPECT_EQ(engine.Tasks().GetSize(), 1);
    engine.PurgeObjTasks(slope);
    EXPECT_TRUE(engine.IsIdle());

    Edit(in, "z");
    int lastId = engine.TaskId();
    EXPECT_GT(lastId, 0);
    engine.SetAutocalc(0);
    EXPECT_EQ(engine.Reset(0), 1) << "CEngine's own reset with flags 0 clears only the current function";
    // The id is unchanged, so Reset with flags 0 did not start the numbering over.
    EXPECT_EQ(engine.TaskId(), lastId);
    // With ENGINE_RESET_DROP_TASKS the queue is emptied and automatic update, switched off above,
    // comes back on. Once the core is no longer running, the same kind of request returns 0.
    EXPECT_EQ(engine.ResetIfAllowed(ENGINE_RESET_DROP_TASKS | ENGINE_RESET_IF_RUNNING), 1);
    EXPECT_TRUE(engine.IsIdle());
    EXPECT_EQ(engine.AutoUpdate(), 1);
    core.ClearState(DLLSTATE_APPRUNNING);
    EXPECT_EQ(engine.ResetIfAllowed(ENGINE_RESET_IF_RUNNING), 0);
}

TEST_F(ChainFixture, AfterShutDownNothingIsQueuedOrRun) {
    // Closing the core also shuts down its engine. From then on edits queue nothing, passes return
    // 0 and a search gives -1, its answer for no match.
    core.CloseOrvix();
    EXPECT_TRUE(engine.IsShutDown());
    Edit(in, "y");
    EXPECT_TRUE(engine.Tasks().IsEmpty());
    EXPECT_EQ(engine.Update(), 0);
    EXPECT_EQ(engine.FindTask(MATCH_OBJ, slope), -1);
}

TEST_F(ChainFixture, ATriggerThatGoesLeavesItsTaskWithoutOne) {
    CAttr* extra = Param(slope, "EXTRA", "e");
    engine.AddRunFnTask(outA->GetFn(), extra, 0);
    // Taken out of the object first and then deleted, so the task is the one remaining place that
    // could hold a stale pointer.
    slope->Attrs().RemoveKey("EXTRA");
    delete extra;
    // The queue hands out tasks by their base type, and the trigger belongs to the derived one.
    auto* task = dynamic_cast<CEngineTask_RunFn*>(engine.Tasks()[0]);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->GetTrigger(), nullptr);
    // The function still runs without a trigger: losing it clears the pointer but does not cancel
    // the task.
    engine.Run();
    EXPECT_EQ(g_runs, std::vector<std::string>{"FN_A:SLOPE"});
}

TEST_F(ChainFixture, ALoggedRunWritesPassesTaskCommentsAndCalcElements) {
    // Comes before the switches and the edit, so that the log also covers the queueing and not
    // just the run.
    SetLogging(true);
    engine.SetAutocalc(AUTOCALC_USER);
    engine.SetAutocalc(AUTOCALC_ON);
    Edit(in, "y");
    engine.Run();
    std::string log = CommandLog();
    // Each fragment is searched for on its own, so their order in the log is not checked. Task 1
    // has the edited IN as its trigger, and task 2 has OUT_A, the output through which the edit
    // reached FN_B.
    for (const char* part : {
             "<user name='Autocalc' type='CalcOff' />",
             "<app name='Autocalc' type='CalcOn' />",
             "<app name='CAttr::AddParamsDepFnsToList' attr='IN'><args trigger='0' flags='0'/>",
             "<app name='CFn::AddDepFnsToUpdateList' fn='FN&und;A'><args trigger='0' flags='0'/>",
             "<app name='CEngineBase::Update'>",
             "<app name='CEngineTask::Run'><members name='FN&und;A' flags='0'/>",
             "<!-- task-begin task='FN&und;A' id='1' fn='FN&und;A' attr='IN' flags='0' -->",
             "<app name='CFn::Calc' fn='FN&und;A' file=''><args trigger='IN' flags='0'/>\n</app>",
             "<!-- task-end task='FN&und;A' id='1' -->",
             "<!-- task-begin task='FN&und;B' id='2' fn='FN&und;B' attr='OUT&und;A' flags='0' -->",
         })
        EXPECT_NE(log.find(part), std::string::npos) << part;
}

}  // namespace
