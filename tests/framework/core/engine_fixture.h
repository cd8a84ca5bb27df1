// A small world for engine tests: a live core with its engine, session logs in a fresh
// folder, the table catalog whose engine links reach the core's engine, and test science
// functions registered in the function catalog that read and write text parameters.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "framework/catalog/fn.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/str_attr.h"
#include "framework/core/engine.h"
#include "framework/core/engine_task.h"
#include "framework/core/notify_host.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/util/compiler_warnings.h"
#include "tests/support/fake_catalog.h"
#include "tests/framework/core/engine_core.h"
#include "tests/support/message_host.h"

namespace enginetest {

/// The table catalog with the engine methods going to the live core's engine and the trace
/// elements written to the command log.
class EngineLinks : public testenv::FakeCatalog {
public:
    void LockUpdate() override {
        FakeCatalog::LockUpdate();
        AppEngine()->LockUpdate();
    }
    void UnlockUpdate() override {
        FakeCatalog::UnlockUpdate();
        AppEngine()->UnlockUpdate();
    }
    int QueueRunFn(CFn* fn, CAttr* trigger, int flags) override { return AppEngine()->AddRunFnTask(fn, trigger, flags); }
    int RunFn(CFn* fn, CAttr* trigger, int flags) override { return fn->Calc(trigger, flags); }
    void RemoveTasksOf(CSubObj* object) override { AppEngine()->PurgeTasks(MATCH_OBJ, object); }
    CFn* CurrentFn() override { return GetCurrentCalcFn(); }
    void Trace(const char* name, const std::string& text, bool engineLoggingOnly) override {
        CAttrLinks::Trace(name, text, engineLoggingOnly);
    }
};

struct EngineFixture : ::testing::Test {
    testenv::TextHost texts{"engine"};
    COrvixCore core;
    EngineLinks links;
    CEngine& engine = core.Engine();
    std::vector<std::string> registered;
    std::vector<CSubObj*> objects;

    void SetUp() override {
        texts.InitLogs();
        core.SetState(DLLSTATE_APPRUNNING);
        core.SetNotifyCallback(RecordNotice);
        g_runs.clear();
        g_notices.clear();
    }
    void TearDown() override {
        for (auto it = objects.rbegin(); it != objects.rend(); ++it) delete *it;
        engine.Shutdown();
        for (const std::string& name : registered) {
            delete core.FnCatalog()[name];
            core.FnCatalog().RemoveKey(name);
        }
    }

    EROVAN2_FALSE_RESTRICT_OFF
    void SetLogging(bool on) {
        texts.titles.SetTitle("App.Engine.Logging", on ? "1" : "0", TITLE_SESSION);
        links.titles["App.Engine.Logging"] = on ? "1" : "0";
    }
    EROVAN2_FALSE_RESTRICT_ON

    /// Registers a science function in the function catalog and in the table catalog.
    void Register(const std::string& name, CalcFnPtr fn, unsigned flags = 0) {
        core.FnCatalog().Register(name, reinterpret_cast<void*>(fn), FN_KIND_CALC, flags);
        links.Fn(name, flags);
        registered.push_back(name);
    }
    CSubObj* NewObject(const char* type, CSubObj* owner = nullptr) {
        auto* object = new CSubObj(&core, type, owner, nullptr, 0, owner ? OBJC_NO_START_FN : OBJC_TOP_LEVEL);
        objects.push_back(object);
        return object;
    }
    /// A text parameter of the object, calculated by fn when one is given, current.
    CAttr* Param(CSubObj* object, const char* name, const char* fn = "", const char* value = "") {
        testenv::FakeListing& listing = links.Listing(name, object->GetName());
        listing.fn = fn;
        CAttr* attr = new CStrAttr(&core, name, object);
        attr->StoreStr(value, 0);
        attr->BindCalcFn();
        attr->SetCurrent(1);
        return attr;
    }
    /// A user edit of a value: store, then queue what depends on it.
    void Edit(CAttr* attr, const char* value) {
        attr->StoreStr(value, 0);
        attr->AddParamsDepFnsToList(0, 0);
    }
    std::string CommandLog() { return texts.ReadSessionFile("commands.xml"); }
    std::string StackDump() { return texts.ReadSessionFile("stack.xml"); }
};

}  // namespace enginetest
