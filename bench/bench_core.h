// Bench support: a core started on the built-in catalogs on a data root of its own, which goes
// with it, and the top-level objects a bench makes on it without their start functions.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"

namespace bench {

struct BenchCore {
    std::string root;
    std::unique_ptr<COrvixCore> core;
    bool started = false;

    /// Started on a fresh folder named for the bench, with the registry file in it.
    explicit BenchCore(const char* name) {
        std::string folder = std::string("/tmp/erovan2-") + name + "-bench-XXXXXX";
        root = mkdtemp(folder.data());
        setenv("EROVAN2_REGISTRY", (root + "/registry").c_str(), 1);
        core = std::make_unique<COrvixCore>();
        const std::string dirRoot = "/DirRoot=" + root;
        const char* argv[] = {"bench", dirRoot.c_str()};
        started = core->Init(2, argv) == core.get();
    }
    ~BenchCore() {
        core.reset();
        std::filesystem::remove_all(root);
    }
    /// Marks the core running, once the bench has attached its stores.
    void Running() { core->SetState(DLLSTATE_APPRUNNING); }
    /// A top-level object of the type under the file name, made without its start function.
    std::unique_ptr<CSubObj> TopLevel(const char* type, const char* filename) {
        auto object = std::make_unique<CSubObj>(core.get(), type, nullptr, nullptr, 0,
                                                OBJC_TOP_LEVEL | OBJC_NO_START_FN);
        object->SetFilename(filename);
        return object;
    }
};

/// The object's parameter, bound (made when the catalog lists it).
inline CAttr* BenchAttr(CSubObj* object, const char* name) {
    return object->GetAttr(name, GA_CREATE | GA_BOUND);
}
/// The parameter made an input of the object, so that no function of its own resizes it.
inline CAttr* BenchInput(CSubObj* object, const char* name) {
    CAttr* attr = BenchAttr(object, name);
    attr->SetCalcFn("");
    attr->SetCustom(true);
    return attr;
}

}  // namespace bench
