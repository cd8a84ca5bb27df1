// Test support for pointer, sub-object pointer and remote attributes: a core started on a
// catalog of the test's own whose files are stored in its in-memory database and opened
// through its file system, with the notifications the core's callback was told.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "framework/catalog/ptr_attr.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/database/db_sys.h"
#include "framework/database/memory_store.h"
#include "tests/support/catalog_core.h"

namespace testenv {

class PtrCore : public CatalogCore {
public:
    explicit PtrCore(const std::string& modelCatalog) : CatalogCore(modelCatalog) {
        told().clear();
        if (Started()) core.SetNotifyCallback(Record);
    }

    /// Stores an object under its full name ("table\\name") and opens it.
    CFileObj* File(const std::string& fullName, const char* xml = "<Obj>\n</Obj>\n") {
        const std::string table = fullName.substr(0, fullName.find('\\'));
        EXPECT_NE(DbSysNewNode(&Store(), table.c_str(), fullName.c_str(), 0, xml), nullptr) << fullName;
        return Open(fullName);
    }
    /// Opens a stored object (an open one is returned as it is).
    CFileObj* Open(const std::string& fullName) {
        CFileObj* file = core.FileSys().FileOpen(fullName.c_str(), FO_REUSE, nullptr);
        EXPECT_NE(file, nullptr) << fullName;
        return file;
    }
    /// The count of an attribute in a file's bag of referring attributes, and the bag's size.
    static unsigned BagCount(CSubObj* file, CAttr* attr) { return Bag(file) ? Bag(file)->Count(attr) : 0; }
    static int BagSize(CSubObj* file) { return Bag(file) ? Bag(file)->GetCount() : -1; }

    /// The notifications the core's callback was told, with their data, since the start.
    static std::vector<std::pair<int, void*>>& told() {
        static std::vector<std::pair<int, void*>> list;
        return list;
    }
    static bool WasTold(int code, const void* data) {
        for (const auto& [c, d] : told())
            if (c == code && d == data) return true;
        return false;
    }

private:
    static CBag<CAttr*>* Bag(CSubObj* file) {
        auto* fileObj = dynamic_cast<CFileObj*>(file);
        return fileObj ? &fileObj->Referrers() : nullptr;
    }
    static int Record(int code, void* data) {
        told().emplace_back(code, data);
        return 0;
    }
};

}  // namespace testenv
