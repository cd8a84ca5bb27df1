// Test support of the stormwater module: a core on the built-in catalogs (with elements of the
// test's own added) whose in-memory database holds the small stormwater site of
// tests/fixtures/science/stormwater, imported through the fileset reader.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "framework/core/fileset.h"
#include "framework/core/sub_obj.h"
#include "tests/science/soil/layer_core.h"
#include "tests/support/test_env.h"

namespace testenv {

/// The fileset of the stormwater fixture.
inline std::string StormwaterFixturePath() {
    return SourceDir() + "/tests/fixtures/science/stormwater/stormwater_site.xml";
}

class StormwaterCore : public LayerCore {
public:
    explicit StormwaterCore(const std::string& extra = "") : LayerCore(extra) {
        if (Started()) imported = ReadFilesetFile(StormwaterFixturePath().c_str(), &Store());
    }

    /// The site of the fixture, opened.
    CFileObj* Site() { return Open("zt-rrat-sites\\fixture"); }
    /// The main design of the fixture's site.
    CSubObj* MainDesign() { return Sub(Site(), "ZT_SITE_MAIN_DESIGN_OBJ_PTR"); }
    /// The stand-alone design of the fixture.
    CFileObj* StandAloneDesign() { return Open("zt-rrat-runs\\fixture"); }
    /// The object an entry of the object's own sub-object pointer holds (created from the entry
    /// text when missing), after the entry text is set to the type. The pointer is the object's
    /// own even where its owner is of the same type.
    static CSubObj* MakeSub(CSubObj* object, const char* pointer, const char* type, int index = 0) {
        CAttr* attr = object->GetAttr(pointer, GA_CREATE | GA_BOUND | GA_THIS_ONLY);
        if (attr->GetStr(index) != type) attr->StoreStr(type, index);
        return attr->GetObj(index);
    }
    bool imported = false;
};

}  // namespace testenv
