// The engine stack dump: the document's lines, the order of tasks with equal names, the
// state lines of tasks, and a dump replacing the previous one, however large.
#include "framework/core/engine.h"

#include "tests/framework/core/engine_core.h"
#include "tests/support/test_env.h"

namespace {

// Checks the text that EngineStackDump writes by reading it back through StackDump and comparing
// exact fragments, spaces included. The tests queue tasks and leave them waiting, since the dump
// describes the queue, so the calculation function has nothing to do. Task ids show the order of
// queueing while the dump sorts by name and position, which lets one expected text prove both.
int EngineStackNothing(CAttr*, CSubObj*) { return 1; }
ORVIX_REGISTER_FN(EngineStackNothing);

const char kCatalog[] = R"(
  <Obj Name="SLOPE">
    <Str Name="OUT_A" Fn="FN_A"/>
    <Str Name="OUT_B" Fn="FN_B"/>
  </Obj>
  <Obj Name="SOIL">
    <Str Name="SOIL_OUT_A" Fn="FN_A"/>
  </Obj>
  <CalcFns>
    <Fn Name="FN_A" Code="EngineStackNothing"/>
    <Fn Name="FN_B" Code="EngineStackNothing"/>
  </CalcFns>
)";

struct EngineStack : enginetest::EngineCore {
    EngineStack() : EngineCore(kCatalog) {}
};

TEST_F(EngineStack, AnIdleEngineDumpsItsMembersAndEmptySections) {
    EngineStackDump(&engine);
    std::string dump = StackDump();
    EXPECT_EQ(dump.rfind("<?xml version='1.0'?>\n<stack>\n<metadata>\n<meta name='Info'  content='Stack Dump' />\n", 0), 0u)
        << dump;
    // The double spaces belong to the expected text. The last entry runs from the end of the
    // members to the closing tag, so it also proves that all three task sections are empty.
    for (const char* line : {
             "<meta name='EngineStateFlags'       content='0' />\n",
             "<meta name='m_Tasks.GetSize()'      content='0' />\n",
             "<meta name='m_pCurTask'             content='NULL' />\n",
             "<meta name='m_bAutoUpdate'          content='1' />\n",
             "<meta name='m_nTaskID'              content='0' />\n",
             "</members>\n<tasks>\n</tasks>\n<tasks-done>\n</tasks-done>\n<tasks-dirty>\n</tasks-dirty>\n</stack>\n",
         })
        EXPECT_NE(dump.find(line), std::string::npos) << line;
}

TEST_F(EngineStack, TasksAreOrderedByNameAndPositionText) {
    CSubObj* first = NewObject("SLOPE");
    CSubObj* second = NewObject("SOIL");
    CAttr* b = Param(first, "OUT_B");
    CAttr* a1 = Param(first, "OUT_A");
    CAttr* a2 = Param(second, "SOIL_OUT_A");
    // The ids follow this order: FN_B gets 1, the slope's FN_A 2 and the soil's FN_A 3. Sorted by
    // name and then position, the dump lists them as 2, 3, 1.
    engine.AddRunFnTask(b->GetFn(), nullptr, 0);
    engine.AddRunFnTask(a1->GetFn(), nullptr, 0);
    engine.AddRunFnTask(a2->GetFn(), nullptr, ETF_LOW | ETF_PRIORITY);
    // Added after queueing, because the dump takes the inputs as they are when it is written. This
    // gives task 2 its term and makes it the one entry under tasks-dirty.
    a1->GetFn()->AddInput(b);
    EngineStackDump(&engine);
    std::string dump = StackDump();
    std::string tasks = dump.substr(dump.find("<tasks>\n"), dump.find("</tasks>\n") - dump.find("<tasks>\n"));
    EXPECT_EQ(tasks,
              "<tasks>\n"
              "<task name='FN_A'>\n<state allowrun='1' taskid='2' />\n<terms>\n"
              "<term name='fnSubObjType=SLOPE'  file='' term='SLOPE:OUT_B' />\n</terms>\n</task>\n"
              "<task name='FN_A'>\n<state allowrun='1' priority='6' taskid='3' />\n<!-- no terms -->\n</task>\n"
              "<task name='FN_B'>\n<state allowrun='1' taskid='1' />\n<!-- no terms -->\n</task>\n");
    std::string dirty = dump.substr(dump.find("<tasks-dirty>\n"));
    EXPECT_EQ(testenv::CountOf(dirty, "<task name="), 1u) << "only tasks whose function has inputs";

    engine.PurgeFnTasks(a1->GetFn());
    EngineStackDump(&engine);
    EXPECT_EQ(testenv::CountOf(StackDump(), "<?xml"), 1u) << "the second dump replaced the first";
    // The two tasks left have no inputs, so tasks-dirty adds no further entry to the count.
    EXPECT_EQ(testenv::CountOf(StackDump(), "<task name="), 2u);
}

TEST_F(EngineStack, PositionsSortAsText) {
    std::vector<CAttr*> outs;
    // Eleven tasks take positions 0 to 10 and ids 1 to 11, so an id is its position plus one.
    // Eleven is the smallest number that gives a position with two digits.
    for (int i = 0; i < 11; ++i) {
        CAttr* out = Param(NewObject("SLOPE"), "OUT_A");
        engine.AddRunFnTask(out->GetFn(), nullptr, 0);
    }
    EngineStackDump(&engine);
    std::string dump = StackDump();
    size_t tenth = dump.find("taskid='11'");
    size_t third = dump.find("taskid='3'");
    ASSERT_NE(tenth, std::string::npos);
    EXPECT_LT(tenth, third) << "position 10 sorts before position 2";
}

TEST_F(EngineStack, ADumpLargerThanTheLogCapDoesNotSilenceTheNextOne) {
    // Set low enough that a dump with a single task already exceeds the cap.
    core.Titles().SetTitle("App.LogFiles.MaxSize.DEFAULT", "100", TITLE_SESSION);
    CAttr* out = Param(NewObject("SLOPE"), "OUT_A");
    engine.AddRunFnTask(out->GetFn(), nullptr, 0);
    EngineStackDump(&engine);
    std::string first = StackDump();
    EXPECT_EQ(first.find("PANIC"), std::string::npos) << first;
    EXPECT_NE(first.find("</stack>\n"), std::string::npos) << "written whole";
    engine.PurgeFnTasks(out->GetFn());
    EngineStackDump(&engine);
    std::string second = StackDump();
    // A task count of 0 can come from the second dump alone, as the first was written with one
    // task queued.
    EXPECT_NE(second.find("<meta name='m_Tasks.GetSize()'      content='0' />"), std::string::npos) << second;
    EXPECT_EQ(testenv::CountOf(second, "<?xml"), 1u);
}

}  // namespace
