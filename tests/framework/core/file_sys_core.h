// File-system tests on a started core: the built-in file types with a few of the test's own
// read through the real catalog loader, an in-memory store, captured messages and dialogs,
// and a notification callback with a registry in memory.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/util/notify.h"
#include "framework/core/orvix_core.h"
#include "framework/database/db_sys.h"
#include "framework/database/memory_store.h"
#include "framework/util/disk_file.h"
#include "tests/support/catalog_core.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_env.h"

namespace filesystest {

/// Notifications received, and the per-user values kept for codes 768 and 769.
inline std::vector<int> g_codes;
inline std::map<std::string, std::string> g_registry;
inline std::string g_registryAnswer;

inline int RecordNotice(int code, void* data) {
    g_codes.push_back(code);
    auto* text = static_cast<NotifyText*>(data);
    if (code == NOTIFY_REGISTRY_GET) {
        auto it = g_registry.find(text->name);
        g_registryAnswer = it == g_registry.end() ? "" : it->second;
        text->value = g_registryAnswer.c_str();
        return it != g_registry.end();
    }
    if (code == NOTIFY_REGISTRY_SET) {
        g_registry[text->name] = text->value;
        return 1;
    }
    return 0;
}

/// Object types of the tests beside the built-in SLOPE ("profiles"), SOIL ("soils") and
/// MANAGEMENT ("managements").
inline std::string TestTypes(const std::string& more) {
    return R"(<Objects>
    <Obj Name="WEATHER" Table="weathers" Flags="OBJT_ISFILE | OBJT_UNIQUE"/>
    <Obj Name="SCRATCH" Table="scratch" Flags="OBJT_ISFILE | OBJT_NOSAVE"/>
    <Obj Name="COMBO_OBJ" Table="combos" Flags="OBJT_ISFILE"/>
    <Obj Name="KEPT" Table="kept" Flags="OBJT_ISFILE | OBJT_NOCLOSE"/>
)" + more + "</Objects>\n";
}

/// The helpers of both file-system fixtures; Derived holds the core and the database.
template <class Derived>
class FileSysHelpers {
public:
    void SetBadFileMap(bool on) {
        Self().core.Titles().SetTitle("App.Files.BadFileMapEnabled", on ? "Yes" : "No", TITLE_SESSION);
    }
    /// Lets "memory://..." locations open stores over the fixture's database.
    void RegisterMemoryScheme() {
        QuelmRegisterStoreType("memory", [this](const std::string&, CDbSystem* owner) -> QuelmDataStore* {
            return new CMemoryStore(Self().database, owner);
        });
    }
    /// Stores a record directly, as another session would have.
    void Store(const std::string& fullName, const std::string& data = "<Obj>\n</Obj>\n") {
        CMemoryStore writer(Self().database);
        ASSERT_NE(DbSysNewNode(&writer, PathFirstPart(fullName.c_str()).c_str(), fullName.c_str(), 0, data.c_str()),
                  nullptr);
    }
    /// Sets a text parameter of an object as an edit does, marked as the user's value; 1 when set.
    static int Edit(CSubObj* object, const char* name, const char* text) {
        CAttr* attr = object->GetAttr(name, GA_CREATE);
        if (!attr || attr->SetStrFromText(text, 0) != 1) return 0;
        attr->SetCustom(true);
        return 1;
    }
    std::string CommandLog() { return testenv::ReadFile(Self().core.Logs().Path(LOG_HIST)); }
    static int Count(int code) { return static_cast<int>(std::count(g_codes.begin(), g_codes.end(), code)); }

private:
    Derived& Self() { return static_cast<Derived&>(*this); }
};

class FileSysCore : public ::testing::Test, public FileSysHelpers<FileSysCore> {
    friend FileSysHelpers<FileSysCore>;

protected:
    /// elements: the test's own parameters and functions; types: its own object types.
    explicit FileSysCore(const std::string& elements = "", const std::string& types = "")
        : catalog(TestTypes(types) + elements) {}

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        g_codes.clear();
        g_registry.clear();
        core.SetNotifyCallback(RecordNotice);
        // Messages go through the core's own host with the capture's recorder as its hook, so
        // that titles and notifications stay the core's.
        core.SetMessageHook(MessageAppHost()->hook);
        MessageSetAppHost(coreHost);
        // A store over the fixture's database, in place of the catalog fixture's own store,
        // so that other stores can open the same records.
        auto owned = std::make_unique<CMemoryStore>(database);
        store = owned.get();
        files.AttachStore(std::move(owned), "memory");
        files.SetDialog([this](const DbDialogRequest& request) {
            dialogs.push_back(request);
            if (dialogAnswers.empty()) return std::string();
            std::string answer = dialogAnswers.front();
            dialogAnswers.erase(dialogAnswers.begin());
            return answer;
        });
        SetBadFileMap(true);
    }
    void TearDown() override { QuelmRegisterStoreType("memory", nullptr); }

    /// Goes after the capture and before the core: a test that closed the core gets the
    /// core's host back from the capture, which the closed core no longer takes away.
    struct ClosedCoreHostGuard {
        COrvixCore& core;
        MessageHost* host;
        ~ClosedCoreHostGuard() {
            if (core.IsClosed() && MessageAppHost() == host) MessageSetAppHost(nullptr);
        }
    };

    testenv::CatalogCore catalog;
    COrvixCore& core = catalog.core;
    CFileSys& files = core.FileSys();
    MessageHost* coreHost = MessageAppHost();
    ClosedCoreHostGuard closedCoreHostGuard{core, coreHost};
    testenv::MessageCapture messages;
    std::shared_ptr<CMemoryDatabase> database = std::make_shared<CMemoryDatabase>();
    CMemoryStore* store = nullptr;
    std::vector<DbDialogRequest> dialogs;
    std::vector<std::string> dialogAnswers;  ///< what the dialogs choose, in turn ("" cancels)

    /// Makes active a signed access profile of the group with the lines after "[#Objects]".
    void ActivateProfile(const std::string& group, const std::string& objects) {
        testenv::ActivateProfile(core, group, objects);
    }
};

}  // namespace filesystest
