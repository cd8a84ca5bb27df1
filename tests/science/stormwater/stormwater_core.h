// Test support of the stormwater module: a core on the built-in catalogs (with elements of the
// test's own added) whose in-memory database holds the small stormwater site of
// tests/fixtures/science/stormwater, imported through the fileset reader.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/fileset.h"
#include "framework/core/sub_obj.h"
#include "science/stormwater/zt_incoming.h"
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
    /// Types the text into an entry through the edit road, unless the entry holds it already.
    static void Edit(CSubObj* object, const char* name, const std::string& text, int index = 0) {
        CAttr* attr = Param(object, name);
        if (attr->GetStr(index) == text) return;
        ASSERT_EQ(attr->DoCmdSetStr(text.c_str(), index, 0, -2, nullptr), 1) << name << " = " << text;
    }
    /// An area's practice entered through the edit road, with the unit type the design keeps of
    /// it stored as a calculation stores it (the user never edits it).
    static void SetPractice(CSubObj* design, int k, const std::string& practice, const std::string& unitType) {
        Edit(design, "ZT_INFIL_AREA_PRACT_OBJ_PTR", practice, k);
        CAttr* unit = Param(design, "ZT_INFIL_AREA_PRACT_UNIT_TYPE");
        unit->SetStr(unitType.c_str(), k, 0, kVariantInterval, nullptr);
        unit->AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
    }
    /// The design's adjusting area set to none through the edit road, so that the sizes a test
    /// gives its areas stay as given (an adjusting area takes up every change of the others).
    static void DropAdjustingArea(CSubObj* design) { Edit(design, "ZT_INFIL_DESIGN_AREA_ADJUST_ELEM", "0"); }
    /// The fixture's stand-alone design copied under another name, and the practice
    /// "zt-rrat-scms\\spread": the fixture's bioretention practice whose inflow spreads.
    CSubObj* OuterDesignWithSpreadPractice() {
        CSubObj* design = CSubObj::CloneAs(StandAloneDesign(), "zt-rrat-runs\\outer", 0);
        CFileObj* spread = CSubObj::CloneAs(Open("zt-rrat-scms\\fixture-bioretention"), "zt-rrat-scms\\spread", 0);
        if (!design || !spread) return nullptr;
        DropAdjustingArea(design);
        Edit(spread, "ZT_INFIL_PRACT_UNIT_TYPE", "ZT_INFIL_PRACT_UNIT_TYPE_SURF_AND_SUB_W_SPREAD");
        return design;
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
        ReleaseFlowOutputs(element);
        return element;
    }
    /// The element's routing outputs released from the routing, as a user may, so that the
    /// values a test stores in them stay.
    static void ReleaseFlowOutputs(CSubObj* element) {
        for (int h = 0; h < kZtTimeAreaHandles; ++h) {
            const char* name = CStarElemTimeAreaAffectedsObj::Name(h);
            element->GetAttr(name, GA_CREATE | GA_THIS_ONLY)->SetCalcFn("");
            element->GetAttr(name, GA_CREATE | GA_BOUND | GA_THIS_ONLY);
        }
    }
    /// One layer of an area's practice inputs.
    struct InputLayer {
        const char* material;  ///< "#ENTRY_NONE" for an open layer
        double depth;          ///< in
        bool drain, impBottom;
    };
    /// Stores an area's practice-inputs layers as the copy from its practice gives them.
    static void StoreInputLayers(CSubObj* design, int area, const std::vector<InputLayer>& layers) {
        CSubObj* inputs = Param(design, "ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR")->GetObj(area);
        const int n = static_cast<int>(layers.size());
        CAttr* numbers = Param(inputs, "ZT_INFIL_PRACT_LAYER_INPUTS_LAYER_NUM");
        numbers->SetDimSize(n);
        for (int i = 0; i < n; ++i) {
            numbers->SetFloat(i + 1, i, 0, kVariantInterval, nullptr);
            CAttr* material = Param(inputs, "ZT_INFIL_PRACT_LAYER_INPUTS_MATL_OBJ_PTR");
            material->OnSizeChanged(4);
            material->StoreStr(layers[static_cast<size_t>(i)].material, i);
            for (const char* name : {"ZT_INFIL_PRACT_LAYER_INPUTS_DEPTH_DESIGN", "ZT_INFIL_PRACT_LAYER_INPUTS_HAS_DRAIN",
                                     "ZT_INFIL_PRACT_LAYER_INPUTS_HAS_IMP_BOTTOM"})
                Param(inputs, name)->OnSizeChanged(4);
            Param(inputs, "ZT_INFIL_PRACT_LAYER_INPUTS_DEPTH_DESIGN")
                ->SetFloat(layers[static_cast<size_t>(i)].depth, i, 0, kVariantInterval, "U_INCH");
            Param(inputs, "ZT_INFIL_PRACT_LAYER_INPUTS_HAS_DRAIN")->StoreStr(layers[static_cast<size_t>(i)].drain ? "Yes" : "No", i);
            Param(inputs, "ZT_INFIL_PRACT_LAYER_INPUTS_HAS_IMP_BOTTOM")
                ->StoreStr(layers[static_cast<size_t>(i)].impBottom ? "Yes" : "No", i);
        }
    }
    /// Stores a maximum depth (in) for each layer of a practice, as its file would hold it, so
    /// that the areas that copy the practice may take deeper design depths.
    static void StorePracticeMaxDepth(CSubObj* practice, double maximum) {
        CAttr* limits = Param(practice, "ZT_INFIL_PRACT_LAYER_DEPTH_MAX");
        for (int i = 0; i < limits->GetCount(); ++i) limits->SetFloat(maximum, i, 0, kVariantInterval, "U_INCH");
    }
    /// The fixture design's practice inputs: area 1 a sealed 6 in layer over an impervious
    /// bottom, area 2 an open 6 in layer over 12 in of stone whose drain discharges offsite.
    static void StoreFixtureInputs(CSubObj* design) {
        StoreInputLayers(design, 0, {{"zt-rrat-materials\\fixture-sealed", 6, false, true}});
        StoreInputLayers(design, 1, {{"#ENTRY_NONE", 6, false, false}, {"zt-rrat-materials\\fixture-stone", 12, true, false}});
        CSubObj* inputs = Param(design, "ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR")->GetObj(1);
        Param(inputs, "ZT_INFIL_PRACT_INPUTS_DRAIN_DISCH_ELEMENT_NUM")->SetFloat(0, 0, 0, kVariantInterval, nullptr);
    }
    bool imported = false;
};

}  // namespace testenv
