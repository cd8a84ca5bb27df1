// Engine tests on a started core: a catalog text of the test's own read through the real
// loader, the core's engine and session logs, the notifications the core sends, and helpers
// that read, write and edit text parameters as the science does.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/fn_registry.h"
#include "framework/core/engine.h"
#include "framework/core/engine_task.h"
#include "framework/core/notify_host.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/util/compiler_warnings.h"
#include "tests/support/catalog_core.h"
#include "tests/support/test_env.h"

namespace enginetest {

/// What the test functions did, in order: "FN_NAME" per run.
inline std::vector<std::string> g_runs;
/// Notifications the core's callback received: "code" or "code:text" (a message box with its text).
inline std::vector<std::string> g_notices;

EROVAN2_FALSE_RESTRICT_OFF
inline int RecordNotice(int code, void* data) {
    std::string entry = std::to_string(code);
    if (code == NOTIFY_STATUS_TEXT && data) entry += std::string(":") + static_cast<NotifyStatusText*>(data)->text;
    if (code == NOTIFY_SESSION_EVENT && data) entry += std::string(":") + static_cast<const char*>(data);
    if (code == NOTIFY_AUTOCALC_BAR && data) entry += ":" + std::to_string(*static_cast<int*>(data));
    if (code == NOTIFY_MESSAGE_BOX && data) entry += std::string(":") + static_cast<NotifyMessageBox*>(data)->text;
    g_notices.push_back(entry);
    return HeadlessNotify(code, data);
}
EROVAN2_FALSE_RESTRICT_ON

/// Reads a parameter as the parameter access of the science does: recorded as an input.
inline std::string ReadParam(CSubObj* object, const char* name) {
    CAttr* attr = object->GetAttr(name, GA_FIND_ONLY);
    if (!attr) return {};
    FnRecordInput(attr);
    return attr->GetStr(0);
}

inline void WriteParam(CSubObj* object, const char* name, const std::string& value) {
    if (CAttr* attr = object->GetAttr(name, GA_FIND_ONLY)) attr->StoreStr(value.c_str(), 0);
}

/// A started core on the catalog text given by the derived test, its notifications recorded.
class EngineCore : public ::testing::Test {
protected:
    explicit EngineCore(const std::string& catalogText) : catalog(catalogText) {}

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        core.SetState(DLLSTATE_APPRUNNING);  // as the application sets it once it runs
        core.SetNotifyCallback(RecordNotice);
        g_runs.clear();
        g_notices.clear();
    }

    testenv::CatalogCore catalog;
    COrvixCore& core = catalog.core;
    CEngine& engine = catalog.Engine();

    void SetLogging(bool on) { core.Titles().SetTitle("App.Engine.Logging", on ? "1" : "0", TITLE_SESSION); }
    CSubObj* NewObject(const char* type) { return catalog.Obj(type); }
    /// The object's parameter holding the value, then bound to its catalog function and current.
    static CAttr* Param(CSubObj* object, const char* name, const char* value = "") {
        CAttr* attr = object->GetAttr(name, GA_CREATE);
        EXPECT_NE(attr, nullptr) << name;
        if (!attr) return nullptr;
        attr->StoreStr(value, 0);
        attr->BindCalcFn();
        attr->SetCurrent(1);
        return attr;
    }
    /// A user edit of a value: store, then queue what depends on it.
    static void Edit(CAttr* attr, const char* value) {
        attr->StoreStr(value, 0);
        attr->AddParamsDepFnsToList(0, 0);
    }
    std::string CommandLog() { return testenv::ReadFile(core.Logs().Path(LOG_HIST)); }
    std::string StackDump() { return testenv::ReadFile(core.Logs().Path(LOG_STACK)); }
    std::string LogPath(int log) { return core.Logs().Path(log); }
};

}  // namespace enginetest
