// Test support of the vegetation science: a core started on the built-in catalogs with an
// in-memory database, vegetations stored and opened by name, and their sub-objects and
// parameters reached by name.
#pragma once
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/catalog_loader.h"
#include "framework/catalog/sub_ptr_attr.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "tests/framework/catalog/ptr_core.h"
#include "tests/support/message_capture.h"

namespace testenv {

/// The catalog text with the perennial model's runs and calibration unbound: the series they
/// calculate are then stored values, which tests of the functions that read them set.
inline std::string CatalogWithoutModelRuns(std::string text = std::string(ModelCatalogText())) {
    for (const char* fn : {" Fn=\"FN_MODVEG_IDEAL_RUN\"", " Fn=\"FN_MODVEG_POTENTIAL_RUN\"",
                           " Fn=\"FN_MODVEG_ACTUAL_RUN\"", " Fn=\"FN_MODVEG_NET_PROD_POT\""})
        StrReplace(text, fn, "");
    return text;
}

class VegetationCore : public PtrCore {
public:
    explicit VegetationCore(const std::string& catalog = std::string(ModelCatalogText())) : PtrCore(catalog) {}

    /// Stores a vegetation record (empty: every parameter at its default) and opens it.
    CFileObj* Vegetation(const std::string& name, const std::string& record = "<Obj>\n</Obj>\n") {
        return File("vegetations\\" + name, record.c_str());
    }
    static CAttr* Param(CSubObj* object, const char* name) {
        return object->GetAttr(name, GA_CREATE | GA_BOUND);
    }
    /// The sub-object held by a sub-object pointer parameter.
    static CSubObj* Sub(CSubObj* owner, const char* pointer) {
        auto* holder = dynamic_cast<CSubPtrAttr*>(Param(owner, pointer));
        return holder ? holder->GetObj(0) : nullptr;
    }
    /// The perennial sub-object of a vegetation stored with every default and opened; null when
    /// either is missing.
    CSubObj* Perennial(const std::string& name) {
        CFileObj* vegetation = Vegetation(name);
        return vegetation ? Sub(vegetation, "VEG_PERENNIAL_PTR") : nullptr;
    }
    static double Value(CSubObj* object, const char* name, int index = 0, const char* unit = nullptr) {
        return Param(object, name)->GetFloat(index, 0, kVariantInterval, unit);
    }
    /// An edit through the edit road, as the interface makes it; 1 stored, 0 unchanged, -1 refused.
    static int Edit(CSubObj* object, const char* name, const std::string& text, int index = 0,
                    const char* unit = "") {
        return Param(object, name)->DoCmdSetStr(text.c_str(), index, 0, -2, unit);
    }
    void Run() { core.Engine().Run(); }

    MessageCapture messages;
};

}  // namespace testenv
