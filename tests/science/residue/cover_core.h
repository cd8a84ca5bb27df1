// Test support of the rock and non-erodible cover: the slope-layer core with operations made of
// processes of any kind and their parameters.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "framework/catalog/sub_ptr_attr.h"
#include "tests/science/soil/layer_core.h"

namespace testenv {

/// A process of an operation: its kind and (parameter, value, unit) settings.
struct CoverProcess {
    const char* kind;
    std::vector<std::pair<const char*, double>> values;
    const char* unit = nullptr;
};

class CoverCore : public LayerCore {
public:
    using LayerCore::Operation;
    /// A stored operation of the processes, each parameter stored in its catalog unit unless the
    /// process names one.
    CFileObj* Operation(const std::string& name, const std::vector<CoverProcess>& processes) {
        CFileObj* operation = File("operations\\" + name);
        auto* pointers = dynamic_cast<CSubPtrAttr*>(Param(operation, "OP_PROCESS_PTR"));
        pointers->SetDimSize(static_cast<int>(processes.size()));
        for (size_t i = 0; i < processes.size(); ++i) {
            const int at = static_cast<int>(i);
            pointers->StoreStr(processes[i].kind, at);
            for (const auto& [param, value] : processes[i].values)
                Param(pointers->GetObj(at), param)->SetFloat(value, 0, 0, kVariantInterval, processes[i].unit);
        }
        return operation;
    }
};

}  // namespace testenv
