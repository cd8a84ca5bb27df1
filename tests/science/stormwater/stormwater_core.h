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

/// Catalog lines of a pointer through which a design holds a routing element outside its
/// element lists.
inline constexpr const char* kLooseElementHolder = R"(<Sub Name="ZT_INFIL_OBJ">
    <SbR Name="TEST_ZT_LOOSE_ELEMENT_PTR" Default="ZT_RRAT_ELEMENT_OBJ"/>
    <Choices Attr="TEST_ZT_LOOSE_ELEMENT_PTR">"ZT_RRAT_ELEMENT_OBJ"</Choices>
  </Sub>)";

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
    /// A routing element the design holds outside its element lists (the core's catalog takes
    /// kLooseElementHolder).
    /// Its network outputs are released from their functions, as a user may, so that the values
    /// a test stores in them stay.
    static CSubObj* LooseElement(CSubObj* design) {
        CSubObj* element = MakeSub(design, "TEST_ZT_LOOSE_ELEMENT_PTR", "ZT_RRAT_ELEMENT_OBJ");
        for (const char* name :
             {"ZT_RRAT_ELEMENT_NUM_VALS", "ZT_RRAT_ELEMENT_NAME", "ZT_RRAT_ELEMENT_TYPE", "ZT_RRAT_ELEM_UNIT_TYPE",
              "ZT_RRAT_ELEM_SURFACE_AREA", "ZT_RRAT_ELEM_CONT_FRAC", "ZT_RRAT_ELEM_CONT_TIMING",
              "ZT_RRAT_ELEM_UNIT_SPECIAL", "ZT_RRAT_ELEM_SCM_OBJ_PTR", "ZT_RRAT_ELEM_DESIGN_INDEX",
              "ZT_RRAT_ELEM_NUM_INCOMING_RUNOFF_ELEM", "ZT_RRAT_ELEM_NUM_INCOMING_DRAIN_ELEM",
              "ZT_RRAT_ELEM_INCOMING_RUNOFF_ELEM_PTR", "ZT_RRAT_ELEM_INCOMING_DRAIN_ELEM_PTR",
              "ZT_RRAT_ELEM_INCOMING_RUNOFF_MULT", "ZT_RRAT_ELEM_INCOMING_DRAIN_MULT",
              "ZT_RRAT_ELEM_INCOMING_ELEM_DESIGN_INDICES", "ZT_RRAT_ELEM_INCOMING_CN",
              "ZT_RRAT_ELEM_INCOMING_SURFACE_AREA", "ZT_RRAT_ELEM_INCOMING_CONT_SURFACE_AREA",
              "ZT_RRAT_ELEM_INCOMING_HOTSPOT_SURFACE_AREA", "ZT_RRAT_ELEM_INCOMING_TREATMENT_SURFACE_AREA",
              "ZT_RRAT_ELEM_IS_TREATMENT_AREA"})
            element->GetAttr(name, GA_CREATE | GA_BOUND | GA_THIS_ONLY)->SetCalcFn("");
        return element;
    }
    bool imported = false;
};

}  // namespace testenv
