// Test support of the management science: a core started on the built-in catalogs with an
// in-memory database, operations stored and opened by name, process lists read and set,
// and every message taken with scripted answers.
#pragma once
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/catalog_loader.h"
#include "framework/catalog/sub_ptr_attr.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "tests/framework/catalog/ptr_core.h"
#include "tests/support/message_capture.h"

namespace testenv {

class OperationCore : public PtrCore {
public:
    /// A core on the built-in catalogs, or on the catalog text given.
    explicit OperationCore(const std::string& catalog = std::string(ModelCatalogText())) : PtrCore(catalog) {}

    /// Stores an operation whose processes are the kinds given, and opens it.
    CFileObj* Operation(const std::string& fullName, const std::vector<std::string>& kinds) {
        CFileObj* file = File(fullName);
        if (file) SetKinds(file, kinds);
        return file;
    }
    static CSubPtrAttr* Processes(CSubObj* operation) {
        return dynamic_cast<CSubPtrAttr*>(operation->GetAttr("OP_PROCESS_PTR", GA_CREATE | GA_BOUND));
    }
    static void SetKinds(CSubObj* operation, const std::vector<std::string>& kinds) {
        CSubPtrAttr* list = Processes(operation);
        list->SetDimSize(static_cast<int>(kinds.size()));
        for (size_t i = 0; i < kinds.size(); ++i) list->StoreStr(kinds[i].c_str(), static_cast<int>(i));
    }
    static std::vector<std::string> Kinds(CSubObj* operation) {
        std::vector<std::string> kinds;
        CSubPtrAttr* list = Processes(operation);
        for (int i = 0; i < list->GetCount(); ++i) kinds.push_back(list->GetStr(i));
        return kinds;
    }
    /// The sub-object of a process entry.
    static CSubObj* Process(CSubObj* operation, int index) { return Processes(operation)->GetObj(index); }
    static CAttr* Param(CSubObj* object, const char* name) {
        return object->GetAttr(name, GA_CREATE | GA_BOUND);
    }
    static double Value(CSubObj* object, const char* name, const char* unit, int index = 0) {
        return Param(object, name)->GetFloat(index, 0, kVariantInterval, unit);
    }
    /// Stores a value as an edit marks it: entered.
    static void Set(CSubObj* object, const char* name, double value, const char* unit, int index = 0) {
        CAttr* attr = Param(object, name);
        attr->SetFloat(value, index, 0, kVariantInterval, unit);
        attr->SetCustom(true);
    }
    void Run() { core.Engine().Run(); }

    MessageCapture messages;
};

}  // namespace testenv
