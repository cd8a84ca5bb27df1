// A small world for file-system tests: a core whose file system holds an in-memory store,
// a few object types of our own, a table catalog whose file questions go to the file
// system, captured messages and a notification callback with a registry in memory.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/obj_type.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/orvix_core.h"
#include "framework/database/db_sys.h"
#include "framework/database/memory_store.h"
#include "framework/util/disk_file.h"
#include "tests/framework/core/file_sys_core.h"
#include "tests/support/fake_catalog.h"
#include "tests/support/message_host.h"
#include "tests/support/test_env.h"

namespace filesystest {

/// The table catalog with the object types taken from the process's types and files
/// opened through the live core's file system.
class FileLinks : public testenv::FakeCatalog {
public:
    explicit FileLinks(CFileSys& files) : m_files(files) {}
    bool FindObjType(std::string_view name, uint32_t& flags, std::string& startFn) override {
        CObjType* type = ObjTypeFindByName(name);
        if (!type) return false;
        flags = type->GetFlags();
        startFn.clear();
        return true;
    }
    CSubObj* OpenFile(const std::string& fullName, int flags) override {
        return m_files.FileOpen(fullName.c_str(), flags, nullptr);
    }
    CSubObj* OpenByRefName(const std::string& name) override { return m_files.OpenByRefName(name.c_str()); }
    CSubObj* FindOpenFile(const std::string& fullName) override { return m_files.FindOpenFile(fullName.c_str()); }

private:
    CFileSys& m_files;
};

struct FileSysFixture : ::testing::Test, FileSysHelpers<FileSysFixture> {
    testenv::TextHost texts{"filesys"};
    COrvixCore core;
    CFileSys& files = core.FileSys();
    FileLinks links{files};
    testenv::MessageCapture messages;
    std::shared_ptr<CMemoryDatabase> database = std::make_shared<CMemoryDatabase>();
    CMemoryStore* store = nullptr;
    int typesBefore = 0;
    std::vector<DbDialogRequest> dialogs;
    std::vector<std::string> dialogAnswers;  ///< what the dialogs choose, in turn ("" cancels)

    void SetUp() override {
        g_codes.clear();
        g_registry.clear();
        core.SetNotifyCallback(RecordNotice);
        typesBefore = core.ObjTypes().GetSize();
        AddType("PROFILE", "profiles", OBJT_ISFILE);
        AddType("SOIL", "soils", OBJT_ISFILE);
        AddType("WEATHER", "weathers", OBJT_ISFILE | OBJT_UNIQUE);
        AddType("SCRATCH", "scratch", OBJT_ISFILE | OBJT_NOSAVE);
        AddType("COMBO_OBJ", "combos", OBJT_ISFILE);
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
    void TearDown() override {
        files.DeleteAllFiles();
        DbSysRegisterScheme("memory", nullptr);
        while (core.ObjTypes().GetSize() > typesBefore) {
            delete core.ObjTypes()[core.ObjTypes().GetSize() - 1];
            core.ObjTypes().RemoveAt(core.ObjTypes().GetSize() - 1);
        }
    }

    void AddType(const char* name, const char* folder, unsigned flags) {
        core.ObjTypes().AddType(new CObjType(name, "", "", 0, folder, flags));
    }
};

}  // namespace filesystest
