// The engine: duplicate tasks, automatic update off with forced functions, ranks and the
// modal scope, the failure path of a function returning -1, wedges, the run bound, resets,
// shut-down and the task comments of a logged run.
#include "framework/core/engine.h"

#include "tests/framework/core/engine_fixture.h"
#include "tests/support/test_env.h"

namespace {

using enginetest::EngineFixture;
using enginetest::g_notices;
using enginetest::g_runs;
using enginetest::ReadParam;
using enginetest::WriteParam;

int FnA(CAttr*, CSubObj* object) {
    g_runs.push_back("FN_A:" + object->GetName());
    WriteParam(object, "OUT_A", ReadParam(object, "IN") + "a");
    return 1;
}
int FnB(CAttr*, CSubObj* object) {
    g_runs.push_back("FN_B:" + object->GetName());
    WriteParam(object, "OUT_B", ReadParam(object, "OUT_A") + "b");
    return 1;
}
int FnForced(CAttr*, CSubObj*) {
    g_runs.push_back("FN_FORCED");
    return 1;
}
int FnFails(CAttr*, CSubObj*) {
    g_runs.push_back("FN_FAILS");
    return -1;
}
int FnThrows(CAttr*, CSubObj*) { throw std::runtime_error("broken"); }
/// Reads the other's output: the two wait on each other once both are not current.
int FnLeft(CAttr*, CSubObj* object) {
    WriteParam(object, "LEFT", ReadParam(object, "RIGHT"));
    return 1;
}
int FnRight(CAttr*, CSubObj* object) {
    WriteParam(object, "RIGHT", ReadParam(object, "LEFT"));
    return 1;
}
/// Reads one parameter, writes the other and queues what reads it, as an output store does:
/// FnPing and FnPong trigger each other without end.
int Bounce(CSubObj* object, const char* reads, const char* writes) {
    ReadParam(object, reads);
    CAttr* out = object->GetAttr(writes, GA_FIND_ONLY);
    out->SetCurrent(1);
    out->AddParamsDepFnsToList(0, 0);
    return 1;
}
int FnPing(CAttr*, CSubObj* object) { return Bounce(object, "PONG", "PING"); }
int FnPong(CAttr*, CSubObj* object) { return Bounce(object, "PING", "PONG"); }

bool Noticed(const std::string& entry) {
    return std::find(g_notices.begin(), g_notices.end(), entry) != g_notices.end();
}

struct ChainFixture : EngineFixture {
    CSubObj* slope = nullptr;
    CAttr *in = nullptr, *outA = nullptr, *outB = nullptr;

    void SetUp() override {
        EngineFixture::SetUp();
        Register("FN_A", FnA);
        Register("FN_B", FnB);
        slope = NewObject("SLOPE");
        in = Param(slope, "IN", "", "x");
        outA = Param(slope, "OUT_A", "FN_A");
        outB = Param(slope, "OUT_B", "FN_B");
        outA->GetFn()->Calc(nullptr, 0);  // the first runs learn the inputs
        outB->GetFn()->Calc(nullptr, 0);
        g_runs.clear();
    }
};

TEST_F(ChainFixture, AnEditRecomputesTheChainInOrder) {
    Edit(in, "y");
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
    EXPECT_EQ(engine.Update(), 0);
    EXPECT_TRUE(Noticed("1794:STR_ENGINE_FINISHED")) << "the next idle pass says so";
}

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

TEST_F(ChainFixture, AutomaticUpdateOffRunsOnlyPriorityWork) {
    Register("FN_FORCED", FnForced, FNF_FORCE_AUTOUPDATE);
    CAttr* forced = Param(slope, "FORCED", "FN_FORCED");
    engine.SetAutocalc(0);
    Edit(in, "y");
    EXPECT_EQ(engine.Update(), 0);
    EXPECT_TRUE(g_runs.empty());
    EXPECT_TRUE(Noticed("1794:STR_ENGINE_AUTOCALC_OFF"));

    engine.AddRunFnTask(forced->GetFn(), nullptr, 0);
    // The forced task makes passes run: the first runnable task in queue order, then one per
    // pass while a priority task is queued or a done task waits.
    while (engine.Update()) {
    }
    EXPECT_EQ(g_runs, (std::vector<std::string>{"FN_A:SLOPE", "FN_B:SLOPE", "FN_FORCED"}));
    EXPECT_TRUE(engine.IsIdle());

    Edit(in, "w");
    EXPECT_EQ(engine.Update(), 0);
    engine.Run();
    EXPECT_EQ(outB->GetStr(0), "wab") << "Run calculates although automatic update is off";
    EXPECT_EQ(engine.AutoUpdate(), 0);
}

TEST_F(EngineFixture, RanksDecideTheOrderAmongTasksInScope) {
    Register("FN_FORCED", FnForced);
    Register("FN_A", FnA);
    Register("FN_B", FnB);
    CSubObj* object = NewObject("SLOPE");
    Param(object, "IN", "", "x");
    CAttr* a = Param(object, "OUT_A", "FN_A");
    CAttr* b = Param(object, "OUT_B", "FN_B");
    CAttr* forced = Param(object, "FORCED", "FN_FORCED");
    engine.AddRunFnTask(b->GetFn(), nullptr, ETF_LOW);
    engine.AddRunFnTask(a->GetFn(), nullptr, 0);
    engine.AddRunFnTask(forced->GetFn(), nullptr, ETF_PRIORITY);
    engine.Run();
    EXPECT_EQ(g_runs, (std::vector<std::string>{"FN_FORCED", "FN_A:SLOPE", "FN_B:SLOPE"}));
}

// Taking a task out of the middle of the queue leaves the others linked in their order.
TEST_F(EngineFixture, APurgeInTheMiddleKeepsTheRestInOrder) {
    Register("FN_A", FnA);
    std::vector<CAttr*> outputs;
    for (const char* name : {"FIRST", "MIDDLE", "LAST"}) {
        CSubObj* object = NewObject(name);
        Param(object, "IN", "", "x");
        outputs.push_back(Param(object, "OUT_A", "FN_A"));
        engine.AddRunFnTask(outputs.back()->GetFn(), nullptr, 0);
    }
    CSubObj* middle = outputs[1]->GetFn()->GetObject();
    engine.PurgeTasks(MATCH_OBJ, middle);
    ASSERT_EQ(engine.Tasks().GetSize(), 2);
    EXPECT_EQ(engine.FindTask(MATCH_FN, outputs[2]->GetFn()), 1);
    EXPECT_EQ(engine.Tasks()[2], nullptr);
    engine.Run();
    EXPECT_EQ(g_runs, (std::vector<std::string>{"FN_A:FIRST", "FN_A:LAST"}));
    EXPECT_TRUE(engine.IsIdle());
}

TEST_F(EngineFixture, AModalViewHoldsBackFunctionsOutsideItThatReadInsideIt) {
    Register("FN_A", FnA);
    CSubObj* slope = NewObject("SLOPE");
    CSubObj* modal = NewObject("SOIL");
    CSubObj* inner = NewObject("LAYER", modal);
    CAttr* in = Param(inner, "IN", "", "x");
    CAttr* outside = Param(slope, "OUT_A", "FN_A");
    CAttr* inside = Param(modal, "OUT_A", "FN_A");
    outside->GetFn()->AddInput(in);
    inside->GetFn()->AddInput(in);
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
    engine.Run();
    EXPECT_EQ(engine.Tasks().GetSize(), 1);
    EXPECT_FALSE(Noticed("1280:calc-wedged"));
    core.modalObj = nullptr;
    engine.Run();
    EXPECT_TRUE(engine.IsIdle());
}

TEST_F(EngineFixture, AFailingFunctionIsReportedAndTheFilesStayOpen) {
    Register("FN_FAILS", FnFails);
    CSubObj* file = NewObject("SLOPE");
    CAttr* edited = Param(file, "USER_VALUE", "", "kept");
    CAttr* out = Param(file, "OUT", "FN_FAILS");
    engine.SetAutocalc(0);
    engine.AddRunFnTask(out->GetFn(), nullptr, 0);
    engine.Run();
    EXPECT_EQ(g_runs, std::vector<std::string>{"FN_FAILS"});
    ASSERT_EQ(testenv::TextHost::shown.size(), 1u);
    EXPECT_NE(testenv::TextHost::shown[0].find("ERR_ENGINE_EXCEPTION"), std::string::npos);
    EXPECT_TRUE(engine.IsIdle()) << "the queue was dropped";
    EXPECT_EQ(engine.UpdateLock(), 0);
    EXPECT_EQ(engine.AutoUpdate(), 1) << "a reset turns automatic update on";
    EXPECT_TRUE(Noticed("1280:calc-exception"));
    EXPECT_FALSE(Noticed(std::to_string(NOTIFY_FILE_CLOSE_VIEWS)));
    EXPECT_EQ(edited->GetStr(0), "kept");
    EXPECT_NE(StackDump().find("<task name='FN_FAILS'>"), std::string::npos);
}

TEST_F(EngineFixture, ErrorTextNamesTheTaskAndTheErrorLog) {
    texts.titles.AddLine(texts.titles.Program(), "ERR_ENGINE_EXCEPTION\tTask %1 failed; see %2.");
    Register("FN_FAILS", FnFails);
    CAttr* out = Param(NewObject("SLOPE"), "OUT", "FN_FAILS");
    engine.AddRunFnTask(out->GetFn(), nullptr, 0);
    engine.Run();
    ASSERT_EQ(testenv::TextHost::shown.size(), 1u);
    EXPECT_NE(testenv::TextHost::shown[0].find("Task FN_FAILS failed; see errors.log."), std::string::npos)
        << testenv::TextHost::shown[0];
}

TEST_F(EngineFixture, AFailureWithoutARunningCoreKeepsTheEngineLocked) {
    core.ClearState(DLLSTATE_APPRUNNING);
    Register("FN_FAILS", FnFails);
    CAttr* out = Param(NewObject("SLOPE"), "OUT", "FN_FAILS");
    engine.AddRunFnTask(out->GetFn(), nullptr, 0);
    engine.Run();
    EXPECT_EQ(engine.UpdateLock(), kEngineFailedLock);
    EXPECT_EQ(engine.Update(), 0);
    EXPECT_EQ(engine.Tasks().GetSize(), 1);
}

TEST_F(EngineFixture, AnExceptionOutOfATaskStopsUpdatesUntilAReset) {
    Register("FN_THROWS", FnThrows);
    CAttr* out = Param(NewObject("SLOPE"), "OUT", "FN_THROWS");
    engine.AddRunFnTask(out->GetFn(), nullptr, 0);
    engine.Run();
    EXPECT_EQ(engine.EngineErrorState(), ENGINE_TASK_EXCEPTION);
    EXPECT_EQ(engine.UpdateLock(), 0) << "CFn::Calc lowered its lock";
    EXPECT_EQ(engine.Update(), 0);
    EXPECT_NE(texts.ReadSessionFile("messages.log").find("Exception in Update()."), std::string::npos);
    EXPECT_NE(texts.ReadSessionFile("errors.log").find("Exception in calc fn 'FN_THROWS'."), std::string::npos);
    EXPECT_EQ(engine.Reset(ENGINE_RESET_DROP_TASKS), 1);
    EXPECT_TRUE(engine.IsIdle());
}

TEST_F(EngineFixture, FunctionsWaitingOnEachOtherWedgeTheEngine) {
    Register("FN_LEFT", FnLeft);
    Register("FN_RIGHT", FnRight);
    CSubObj* object = NewObject("SLOPE");
    CAttr* left = Param(object, "LEFT", "FN_LEFT");
    CAttr* right = Param(object, "RIGHT", "FN_RIGHT");
    left->GetFn()->AddInput(right);
    right->GetFn()->AddInput(left);
    left->SetCurrent(0);
    right->SetCurrent(0);
    engine.AddRunFnTask(left->GetFn(), nullptr, 0);
    engine.AddRunFnTask(right->GetFn(), nullptr, 0);

    core.modalObj = object;
    engine.Run();
    EXPECT_FALSE(Noticed("1280:calc-wedged")) << "with a modal view open they wait";
    core.modalObj = nullptr;

    engine.Run();
    EXPECT_TRUE(Noticed("1280:calc-wedged"));
    ASSERT_FALSE(testenv::TextHost::shown.empty());
    EXPECT_NE(testenv::TextHost::shown.back().find("ERR_ENGINE_WEDGED"), std::string::npos);
    EXPECT_TRUE(engine.IsIdle()) << "the reset dropped the queue";
    EXPECT_NE(StackDump().find("<task name='FN_LEFT'>"), std::string::npos);
}

TEST_F(EngineFixture, FunctionsTriggeringEachOtherEndAtTheRunBound) {
    texts.titles.SetTitle("App.LogFiles.MaxSize.LOG_HIST", "10000000", TITLE_SESSION);
    Register("FN_PING", FnPing);
    Register("FN_PONG", FnPong);
    CSubObj* object = NewObject("SLOPE");
    CAttr* ping = Param(object, "PING", "FN_PING");
    CAttr* pong = Param(object, "PONG", "FN_PONG");
    ping->GetFn()->Calc(nullptr, 0);
    pong->GetFn()->Calc(nullptr, 0);
    engine.AddRunFnTask(ping->GetFn(), nullptr, 0);
    engine.Run();
    EXPECT_TRUE(Noticed("1280:calc-wedged"));
    EXPECT_TRUE(engine.IsIdle());
    EXPECT_NE(CommandLog().find("action='stopped' task='FN&und;PING' runs='1000'"), std::string::npos);
}

TEST_F(EngineFixture, LockAndReentryHoldPassesBack) {
    Register("FN_FORCED", FnForced);
    CAttr* out = Param(NewObject("SLOPE"), "OUT", "FN_FORCED");
    engine.AddRunFnTask(out->GetFn(), nullptr, 0);
    engine.LockUpdate();
    EXPECT_TRUE(engine.IsLocked());
    engine.Run();
    EXPECT_TRUE(g_runs.empty());
    engine.UnlockUpdate();
    EXPECT_FALSE(engine.IsLocked());
    engine.Run();
    EXPECT_EQ(g_runs, std::vector<std::string>{"FN_FORCED"});
}

TEST_F(EngineFixture, AutocalcIsLoggedAndShownOnTheDialogBarUnlessAskedNotTo) {
    engine.SetAutocalc(AUTOCALC_USER);
    EXPECT_EQ(engine.AutoUpdate(), 0);
    engine.SetAutocalc(AUTOCALC_ON | AUTOCALC_NO_WINDOW);
    EXPECT_EQ(engine.AutoUpdate(), 1);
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
    Register("FN_FORCED", FnForced);
    CAttr* out = Param(NewObject("SLOPE"), "OUT", "FN_FORCED");
    int context = 0;
    core.viewsContext = &context;
    engine.SetCurrentCalcFn(out->GetFn());
    core.ClearState(DLLSTATE_APPRUNNING);
    EXPECT_EQ(engine.Reset(ENGINE_RESET_IF_RUNNING), 0);
    EXPECT_EQ(engine.GetCurrentCalcFn(), out->GetFn());
    EXPECT_EQ(core.viewsContext, &context);
    EXPECT_EQ(engine.Reset(0), 1) << "flags 0 skip the base and its refusal";
    EXPECT_EQ(engine.GetCurrentCalcFn(), nullptr);
    EXPECT_EQ(core.viewsContext, nullptr);
}

TEST_F(EngineFixture, ShowStatusNestsAndSilencesStatusTexts) {
    EXPECT_EQ(engine.ShowStatus(0), 1);
    EXPECT_EQ(engine.ShowStatus(0), 0);
    engine.SetStatusText("STR_X", 1);
    EXPECT_FALSE(Noticed("1794:STR_X"));
    EXPECT_EQ(engine.ShowStatus(1), 0);
    EXPECT_EQ(engine.ShowStatus(1), 0);
    engine.SetStatusText("STR_X", 1);
    EXPECT_TRUE(Noticed("1794:STR_X"));
    engine.Shutdown();
    EXPECT_EQ(engine.ShowStatus(0), -1);
}

TEST_F(ChainFixture, PurgesFindAndResetsKeepTheQueueConsistent) {
    Edit(in, "y");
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
    EXPECT_EQ(engine.TaskId(), lastId);
    EXPECT_EQ(engine.ResetIfAllowed(ENGINE_RESET_DROP_TASKS | ENGINE_RESET_IF_RUNNING), 1);
    EXPECT_TRUE(engine.IsIdle());
    EXPECT_EQ(engine.AutoUpdate(), 1);
    core.ClearState(DLLSTATE_APPRUNNING);
    EXPECT_EQ(engine.ResetIfAllowed(ENGINE_RESET_IF_RUNNING), 0);
}

TEST_F(ChainFixture, AfterShutDownNothingIsQueuedOrRun) {
    core.CloseOrvix();
    EXPECT_TRUE(engine.IsShutDown());
    Edit(in, "y");
    EXPECT_TRUE(engine.Tasks().IsEmpty());
    EXPECT_EQ(engine.Update(), 0);
    EXPECT_EQ(engine.FindTask(MATCH_OBJ, slope), -1);
}

TEST_F(ChainFixture, ATriggerThatGoesLeavesItsTaskWithoutOne) {
    CAttr* extra = Param(slope, "EXTRA", "", "e");
    engine.AddRunFnTask(outA->GetFn(), extra, 0);
    slope->Attrs().RemoveKey("EXTRA");
    delete extra;
    auto* task = dynamic_cast<CEngineTask_RunFn*>(engine.Tasks()[0]);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->GetTrigger(), nullptr);
    engine.Run();
    EXPECT_EQ(g_runs, std::vector<std::string>{"FN_A:SLOPE"});
}

TEST_F(ChainFixture, ALoggedRunWritesPassesTaskCommentsAndCalcElements) {
    SetLogging(true);
    engine.SetAutocalc(AUTOCALC_USER);
    engine.SetAutocalc(AUTOCALC_ON);
    Edit(in, "y");
    engine.Run();
    std::string log = CommandLog();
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
