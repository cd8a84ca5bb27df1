// The walk over what depends on a change: the order in which functions are queued and
// outputs marked on a branching graph, against a recursive model of the walk, and a chain
// longer than the default stack held while the walk recursed (the Release engine bench
// recomputes a chain of 100,000).
#include "framework/catalog/attr.h"

#include "framework/catalog/fn_registry.h"
#include "tests/framework/core/engine_core.h"
#include "tests/support/test_env.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {


/// What each object's function reads.
std::map<const CSubObj*, std::vector<CAttr*>> g_reads;
int g_graphRuns = 0;

/// Reads the object's sources and writes one more than the longest path to them (a text
/// that is no number counts 0) to every output of the object's function.
int DependantsFnGraph(CAttr*, CSubObj* object) {
    ++g_graphRuns;
    int depth = 0;
    for (CAttr* source : g_reads[object]) {
        FnRecordInput(source);
        depth = std::max(depth, std::atoi(source->GetStr(0).c_str()));
    }
    for (const char* name : {"OUT", "OUT_P", "OUT_Q"})
        if (CAttr* out = object->GetAttr(name, GA_FIND_ONLY)) out->StoreStr(std::to_string(depth + 1).c_str(), 0);
    return 1;
}
ORVIX_REGISTER_FN(DependantsFnGraph);

const char kCatalog[] = R"(
  <Obj Name="ROOT"><Str Name="IN"/></Obj>
  <Obj Name="NODE">
    <Str Name="OUT" Fn="FN_GRAPH"/>
    <Str Name="OUT_P" Fn="FN_GRAPH"/>
    <Str Name="OUT_Q" Fn="FN_GRAPH"/>
  </Obj>
  <CalcFns><Fn Name="FN_GRAPH" Code="DependantsFnGraph"/></CalcFns>
)";

/// A name as the command log writes it.
std::string Logged(std::string name) {
    for (std::size_t at; (at = name.find('_')) != std::string::npos;) name.replace(at, 1, "&und;");
    return name;
}

/// The walk as a recursion: the trace lines it writes, in order, and the functions it
/// queues; a function already queued is not followed.
struct RecursiveWalk {
    std::vector<std::string> visits;
    std::vector<CFn*> queued;
    std::set<CFn*> seen;

    void FromAttr(CAttr* attr) {
        visits.push_back("attr='" + Logged(attr->GetName()) + "'");
        std::vector<CFn*> readers;
        attr->Dependents().ForEach([&](CFn* fn, unsigned) { readers.push_back(fn); });
        for (CFn* fn : readers)
            if (seen.insert(fn).second) {
                queued.push_back(fn);
                FromFn(fn);
            }
    }
    void FromFn(CFn* fn) {
        visits.push_back("fn='" + Logged(fn->GetName()) + "'");
        std::vector<CAttr*> outputs;
        fn->Outputs().ForEach([&](const std::string&, CAttr* output) { outputs.push_back(output); });
        for (CAttr* output : outputs) FromAttr(output);
    }
};

struct DependantsFixture : enginetest::EngineCore {
    DependantsFixture() : EngineCore(kCatalog) {}
    CAttr* in = nullptr;

    void SetUp() override {
        EngineCore::SetUp();
        in = Param(NewObject("ROOT"), "IN", "x");
    }
    void TearDown() override {
        g_reads.clear();
        g_graphRuns = 0;
    }

    /// A node object whose function reads the sources; two outputs when pair is set.
    CFn* Node(std::vector<CAttr*> sources, bool pair = false) {
        CSubObj* object = NewObject("NODE");
        g_reads[object] = std::move(sources);
        CAttr* out = Param(object, pair ? "OUT_P" : "OUT");
        if (pair) Param(object, "OUT_Q");
        out->GetFn()->Calc(nullptr, 0);
        return out->GetFn();
    }
    static CAttr* Out(CFn* fn, const char* name = "OUT") { return fn->GetObject()->GetAttr(name, GA_FIND_ONLY); }

    /// The traced steps of the walk in the command log, in order: "attr='NAME'" or "fn='NAME'".
    std::vector<std::string> TracedVisits() {
        std::vector<std::string> visits;
        const std::string log = CommandLog();
        for (const char* step : {"name='CAttr::AddParamsDepFnsToList' ", "name='CFn::AddDepFnsToUpdateList' "}) {
            for (std::size_t at = 0; (at = log.find(step, at)) != std::string::npos;) {
                at += std::strlen(step);
                std::size_t end = log.find('\'', log.find('\'', at) + 1) + 1;
                visits.push_back(std::to_string(at) + " " + log.substr(at, end - at));
            }
        }
        // In the order they were written.
        std::sort(visits.begin(), visits.end(), [](const std::string& a, const std::string& b) {
            return std::stoul(a) < std::stoul(b);
        });
        for (std::string& visit : visits) visit.erase(0, visit.find(' ') + 1);
        return visits;
    }
};

TEST_F(DependantsFixture, TheWalkQueuesAndTracesInTheOrderOfTheRecursion) {
    // A graph that branches and joins: shared readers are queued once, and a function with
    // two outputs goes on from both.
    CFn* n0 = Node({in});
    CFn* n1 = Node({in});
    CFn* n2 = Node({Out(n0)}, true);
    CFn* n3 = Node({Out(n0), Out(n1)});
    CFn* n4 = Node({Out(n2, "OUT_P"), Out(n3)});
    CFn* n5 = Node({in, Out(n4)});
    CFn* n6 = Node({Out(n1), Out(n2, "OUT_Q")});
    CFn* n7 = Node({Out(n6), Out(n2, "OUT_P"), Out(n5)});
    g_graphRuns = 0;

    RecursiveWalk model;
    model.FromAttr(in);
    ASSERT_EQ(model.queued.size(), 8u);

    SetLogging(true);
    in->StoreStr("y", 0);
    in->AddParamsDepFnsToList(0, 0);
    std::vector<CFn*> queued;
    for (CEngineTask* task : engine.Tasks()) queued.push_back(task->GetTaskFn());
    EXPECT_EQ(queued, model.queued);
    EXPECT_EQ(TracedVisits(), model.visits);
    for (CFn* fn : model.queued)
        fn->Outputs().ForEach([](const std::string& name, CAttr* out) { EXPECT_EQ(out->GetState(), 0) << name; });

    engine.Run();
    EXPECT_TRUE(engine.IsIdle());
    EXPECT_EQ(g_graphRuns, 8) << "each function once";
    for (CFn* fn : model.queued)
        fn->Outputs().ForEach([](const std::string& name, CAttr* out) { EXPECT_EQ(out->GetState(), 1) << name; });
    EXPECT_EQ(Out(n7)->GetStr(0), "5");
}

TEST_F(DependantsFixture, ALongChainIsQueuedAndRecomputed) {
    const int length = 20000;
    CAttr* source = in;
    CFn* last = nullptr;
    for (int i = 0; i < length; ++i) {
        last = Node({source});
        source = Out(last);
    }
    g_graphRuns = 0;
    in->StoreStr("y", 0);
    in->AddParamsDepFnsToList(0, 0);
    ASSERT_EQ(engine.Tasks().GetSize(), length);
    EXPECT_EQ(Out(last)->GetState(), 0);
    engine.Run();
    EXPECT_TRUE(engine.IsIdle());
    EXPECT_EQ(Out(last)->GetState(), 1);
    EXPECT_EQ(g_graphRuns, length);
    EXPECT_EQ(Out(last)->GetStr(0), std::to_string(length));
}

}  // namespace
