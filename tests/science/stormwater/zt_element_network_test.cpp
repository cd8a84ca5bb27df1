// The element network through the engine on the fixture's stand-alone design (area 1 of
// 1000 ft2 discharging to area 2 of 500 ft2, which discharges offsite): core values, design
// indices, incoming runoff and drain elements with their multipliers, an emptied list,
// routing values and treatment areas; an edit of a discharge number through the edit road
// rebuilding the lists in the next run; a design its user names "Downstream pond" keeping its
// roles; and the loader of an area whose values hold the no value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/sub_ptr_attr.h"
#include "framework/util/text_helpers.h"
#include "science/stormwater/zt_element_network.h"
#include "science/stormwater/zt_objects.h"
#include "science/stormwater/zt_routing_records.h"
#include "tests/science/stormwater/stormwater_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::StormwaterCore;

// Checks how the discharge numbers of a design's areas become lists of incoming elements, and how
// areas and flags follow from those lists. The shared path is to edit the design, ask for the
// outputs of the two table elements, the offsite and the downstream element, run the engine and
// read the lists by their counts. Changes must precede the run that is to show them. The last two
// tests go one step further and load an element's values and soil layers from the network the
// engine has built.
constexpr const char* kRunoffCount = "ZT_RRAT_ELEM_NUM_INCOMING_RUNOFF_ELEM";
constexpr const char* kRunoffList = "ZT_RRAT_ELEM_INCOMING_RUNOFF_ELEM_PTR";
constexpr const char* kRunoffMult = "ZT_RRAT_ELEM_INCOMING_RUNOFF_MULT";
constexpr const char* kDrainCount = "ZT_RRAT_ELEM_NUM_INCOMING_DRAIN_ELEM";
constexpr const char* kDrainList = "ZT_RRAT_ELEM_INCOMING_DRAIN_ELEM_PTR";

// Counts the runs for all elements together. It is global because a registered function receives
// just its attribute and element, and a test must set it to 0 after its preparing runs.
int g_passRuns = 0;

/// A pass-through run of the test's own: it records what the offsite element waits for.
int TestZtPassOn(CAttr*, CSubObj* element) {
    ++g_passRuns;
    // Recording the table elements' done flags ties this function to them, so a flag that changes
    // later makes the engine run it again. For the downstream element nothing is recorded, and it
    // runs no more.
    ZtRecordTableCalcDone(element);
    return 1;
}
// The registered name must match the Code entry in kPassOn, through which the catalog finds the
// function.
ORVIX_REGISTER_FN(TestZtPassOn);

// Adds one calculated number to the element type. The Fn name on the number and in the CalcFns
// entry must agree, or the number has no function to run.
constexpr const char* kPassOn = R"(<Sub Name="ZT_RRAT_ELEMENT_OBJ">
    <Flt Name="TEST_ZT_PASSED_ON" Fn="FN_TEST_ZT_PASS_ON" Unit="U_NONE" Min="0" Default="0" Max="1"/>
  </Sub>
  <CalcFns><Fn Name="FN_TEST_ZT_PASS_ON" Code="TestZtPassOn"/></CalcFns>
)";

class ZtElementNetwork : public ::testing::Test {
protected:
    // The additional definitions are given at construction, so the types already know them when
    // SetUp opens the design.
    StormwaterCore catalog{std::string(testenv::kLooseElementHolder) + kPassOn};
    testenv::MessageCapture messages;
    CSubObj* design = nullptr;

    // No run happens here: several tests first change the design and want the first network built
    // from the changed values.
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        ASSERT_TRUE(catalog.imported);
        design = catalog.StandAloneDesign();
        ASSERT_NE(design, nullptr);
    }
    CSubObj* Table(int k) { return StormwaterCore::Param(design, "ZT_INFIL_TABLE_ELEMENT_OBJ_PTR")->GetObj(k); }
    CSubObj* Offsite() { return StormwaterCore::Sub(design, "ZT_INFIL_OFFSITE_ELEMENT_OBJ_PTR"); }
    CSubObj* Downstream() { return StormwaterCore::Sub(design, "ZT_INFIL_DOWNSTREAM_ELEMENT_OBJ_PTR"); }
    std::vector<CSubObj*> Elements() { return {Table(0), Table(1), Offsite(), Downstream()}; }
    /// Asks for every network output of every element, then runs the engine.
    void RunNetwork() {
        for (CSubObj* element : Elements())
            for (const char* name : {"ZT_RRAT_ELEMENT_TYPE", "ZT_RRAT_ELEM_DESIGN_INDEX", kRunoffCount, kDrainCount,
                                     "ZT_RRAT_ELEM_INCOMING_CN", "ZT_RRAT_ELEM_IS_TREATMENT_AREA"})
                StormwaterCore::Param(element, name);
        catalog.Run();
    }
    static double Number(CSubObj* element, const char* name, int index = 0) {
        return StormwaterCore::Param(element, name)->GetFloat(index, 0, kVariantInterval, nullptr);
    }
    static std::string Text(CSubObj* element, const char* name) {
        return StormwaterCore::Param(element, name)->GetStr(0);
    }
    // The count decides how many entries are read, not the list's size, since an emptied list
    // still keeps one empty entry.
    static std::vector<CSubObj*> Listed(CSubObj* element, const char* list, const char* count) {
        std::vector<CSubObj*> found;
        CAttr* attr = StormwaterCore::Param(element, list);
        for (int i = 0; i < static_cast<int>(Number(element, count)); ++i) found.push_back(attr->GetLoadedObj(i));
        return found;
    }
    static void Edit(CSubObj* object, const char* name, const char* text, int index) {
        // The edit has to be accepted as a change, with result 1. A failed assertion leaves this
        // helper only, so the calling test goes on after the failure is reported.
        ASSERT_EQ(StormwaterCore::Param(object, name)->DoCmdSetStr(text, index, 0, -2, nullptr), 1) << name;
    }
    // The index k counts areas from 0, while the text is a discharge number counting from 1:
    // SetDrainNumber(0, "2") drains area 1 into area 2, which is Table(1).
    void SetDrainNumber(int k, const char* text) {
        CSubObj* inputs = StormwaterCore::Param(design, "ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR")->GetObj(k);
        Edit(inputs, "ZT_INFIL_PRACT_INPUTS_DRAIN_DISCH_ELEMENT_NUM", text, 0);
    }
};

TEST_F(ZtElementNetwork, AreasFeedTheElementsTheirDischargeNumbersName) {
    // The pointer is kept from before the run so that the check below can tell whether the run
    // replaced the practice inputs and lost the drain number.
    CSubObj* inputs = StormwaterCore::Param(design, "ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR")->GetObj(0);
    SetDrainNumber(0, "2");
    RunNetwork();
    ASSERT_EQ(StormwaterCore::Param(design, "ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR")->GetObj(0), inputs)
        << "the area keeps its practice inputs";
    ASSERT_EQ(Number(inputs, "ZT_INFIL_PRACT_INPUTS_DRAIN_DISCH_ELEMENT_NUM"), 2);
    EXPECT_EQ(Text(Table(0), "ZT_RRAT_ELEMENT_TYPE"), "ZT_RRAT_ELEMENT_TYPE_NORMAL");
    EXPECT_EQ(Text(Offsite(), "ZT_RRAT_ELEMENT_TYPE"), "ZT_RRAT_ELEMENT_TYPE_OFFSITE");
    EXPECT_EQ(Text(Downstream(), "ZT_RRAT_ELEMENT_TYPE"), "ZT_RRAT_ELEMENT_TYPE_DOWNSTREAM");
    EXPECT_EQ(Number(Table(0), "ZT_RRAT_ELEM_SURFACE_AREA"), 1000);
    EXPECT_EQ(Number(Table(1), "ZT_RRAT_ELEM_CONT_FRAC"), 1) << "100 % read as a fraction";
    // The part after the colon counts from 0, so area 2 has index 1. The offsite element is no
    // table entry and has an empty index.
    EXPECT_EQ(Text(Table(1), "ZT_RRAT_ELEM_DESIGN_INDEX"), "-1:1");
    EXPECT_EQ(Text(Offsite(), "ZT_RRAT_ELEM_DESIGN_INDEX"), "");

    EXPECT_EQ(Listed(Table(1), kRunoffList, kRunoffCount), std::vector<CSubObj*>{Table(0)});
    EXPECT_EQ(Listed(Table(1), kDrainList, kDrainCount), std::vector<CSubObj*>{Table(0)})
        << "area 1's drain number 2 makes it a drain element of area 2 too";
    EXPECT_EQ(Number(Table(1), kRunoffMult), 1);
    EXPECT_EQ(Number(Table(0), kRunoffCount), 0);
    EXPECT_EQ(Listed(Offsite(), kRunoffList, kRunoffCount), std::vector<CSubObj*>{Table(1)});
    // The element's own index comes first, then those of its incoming elements, each closed by a
    // bar. Area 1 appears once although it is both a runoff and a drain element.
    EXPECT_EQ(Text(Table(1), "ZT_RRAT_ELEM_INCOMING_ELEM_DESIGN_INDICES"), "-1:1|-1:0|");

    EXPECT_EQ(Number(Table(0), "ZT_RRAT_ELEM_INCOMING_SURFACE_AREA"), 1000);
    // 500 of its own plus 1 x 1000 from area 1 gives 1500; the drain entry for the same area does
    // not add the 1000 again. The offsite element adds no area and passes on the 1500.
    EXPECT_EQ(Number(Table(1), "ZT_RRAT_ELEM_INCOMING_SURFACE_AREA"), 1500) << "its own and area 1's";
    EXPECT_EQ(Number(Offsite(), "ZT_RRAT_ELEM_INCOMING_SURFACE_AREA"), 1500);
    EXPECT_EQ(Number(Downstream(), "ZT_RRAT_ELEM_INCOMING_CN"), kNoValueFloat)
        << "no incoming elements and no own area";
    EXPECT_EQ(Number(Table(1), "ZT_RRAT_ELEM_IS_TREATMENT_AREA"), 1) << "a practice fed by area 1";
    EXPECT_EQ(Number(Table(0), "ZT_RRAT_ELEM_IS_TREATMENT_AREA"), 0) << "nothing flows into area 1";
    EXPECT_EQ(Number(Offsite(), "ZT_RRAT_ELEM_IS_TREATMENT_AREA"), 0);
}

TEST_F(ZtElementNetwork, ADischargeNumberEditedThroughTheEditRoadRebuildsTheListsInTheNextRun) {
    RunNetwork();
    ASSERT_EQ(Listed(Table(1), kRunoffList, kRunoffCount), std::vector<CSubObj*>{Table(0)});

    // Discharge number 0 sends area 1 offsite, past area 2, so the offsite list must gain it and
    // area 2's list must lose it.
    Edit(design, "ZT_INFIL_AREA_DISCH_AREA_NUM", "0", 0);
    RunNetwork();
    EXPECT_EQ(Number(Table(1), kRunoffCount), 0);
    CAttr* emptied = StormwaterCore::Param(Table(1), kRunoffList);
    ASSERT_EQ(emptied->GetSize(), 1) << "one empty entry kept";
    EXPECT_EQ(emptied->GetStr(0), "");
    // The multiplier of the remaining empty entry is reset too; the earlier 1 must not stay behind
    // for an element that is gone.
    EXPECT_EQ(Number(Table(1), kRunoffMult), -1.0e8);
    // The vector comparison also fixes the order: the entries follow the table, area 1 before area
    // 2.
    EXPECT_EQ(Listed(Offsite(), kRunoffList, kRunoffCount), (std::vector<CSubObj*>{Table(0), Table(1)}));
    EXPECT_EQ(Number(Table(1), "ZT_RRAT_ELEM_IS_TREATMENT_AREA"), 0) << "nothing flows into it any more";

    // Back to the starting route. Area 1 has to take the place of the empty entry; if it were
    // added behind it, the first entry and its multiplier would be wrong.
    Edit(design, "ZT_INFIL_AREA_DISCH_AREA_NUM", "2", 0);
    RunNetwork();
    EXPECT_EQ(Listed(Table(1), kRunoffList, kRunoffCount), std::vector<CSubObj*>{Table(0)});
    EXPECT_EQ(Number(Table(1), kRunoffMult), 1) << "the emptied list counted as empty";
    EXPECT_EQ(Listed(Offsite(), kRunoffList, kRunoffCount), std::vector<CSubObj*>{Table(1)});
}

TEST_F(ZtElementNetwork, ADesignNamedLikeADownstreamElementKeepsItsRoles) {
    // The member is pointed at the clone, so the helpers, which start from design, all work on the
    // renamed design from here on.
    design = CSubObj::CloneAs(design, "zt-rrat-runs\\Downstream pond", 0);
    ASSERT_NE(design, nullptr);
    RunNetwork();
    // Shows first that the design's name really is part of the element's name; without that the
    // role checks below would prove nothing about names.
    EXPECT_NE(Text(Table(1), "ZT_RRAT_ELEMENT_NAME").find("Downstream pond"), std::string::npos);
    EXPECT_EQ(Text(Table(0), "ZT_RRAT_ELEMENT_TYPE"), "ZT_RRAT_ELEMENT_TYPE_NORMAL");
    EXPECT_EQ(Text(Table(1), "ZT_RRAT_ELEM_DESIGN_INDEX"), "-1:1");
    EXPECT_EQ(Number(Table(1), "ZT_RRAT_ELEM_INCOMING_SURFACE_AREA"), 1500);
    EXPECT_EQ(ZtRratElemRole(Table(1)), ZtElemRole::Table);
}

TEST_F(ZtElementNetwork, AnIncludedAreaCountsAsNoTreatmentArea) {
    // Index 1 is area 2, the element that counts as a treatment area in the unchanged fixture. The
    // kept runoff count shows that the unit type, not a lost inflow, turns the flag off.
    StormwaterCore::Param(design, "ZT_INFIL_AREA_PRACT_UNIT_TYPE")->StoreStr("ZT_INFIL_PRACT_UNIT_TYPE_INCLUDE", 1);
    RunNetwork();
    EXPECT_EQ(Number(Table(1), kRunoffCount), 1) << "area 1 still flows into it";
    EXPECT_EQ(Number(Table(1), "ZT_RRAT_ELEM_IS_TREATMENT_AREA"), 0) << "its area counts as 0";
}

TEST_F(ZtElementNetwork, ANegativeRunoffMultiplierCountsAsOne) {
    RunNetwork();
    // An element whose incoming list a test fills, its routing values still calculated.
    CSubObj* element = StormwaterCore::MakeSub(design, "TEST_ZT_LOOSE_ELEMENT_PTR", kZtElementType);
    // With their calculation functions cleared, the count, the list and the multiplier keep what
    // the test stores, while the surface area is still calculated from them.
    for (const char* name : {kRunoffCount, kRunoffList, kRunoffMult})
        element->GetAttr(name, GA_CREATE | GA_BOUND | GA_THIS_ONLY)->SetCalcFn("");
    auto* list = dynamic_cast<CSubPtrAttr*>(StormwaterCore::Param(element, kRunoffList));
    ASSERT_NE(list, nullptr);
    // The list needs room for one entry before an object can be put at index 0.
    list->SetDimSize(1);
    // Held as the network holds it: the list refers to the table's element.
    list->SetObj(Table(0), 0);
    StormwaterCore::Param(element, kRunoffCount)->SetFloat(1, 0, 0, kVariantInterval, nullptr);
    for (const double mult : {-2.0, 0.5}) {
        StormwaterCore::Param(element, kRunoffMult)->SetFloat(mult, 0, 0, kVariantInterval, nullptr);
        catalog.Run();
        // With the single incoming element of 1000, a multiplier of -2 is taken as 1 and gives
        // 1000, while 0.5 is used as it is and gives 500.
        EXPECT_EQ(Number(element, "ZT_RRAT_ELEM_INCOMING_SURFACE_AREA"), 1000 * (mult < 0 ? 1 : mult)) << mult;
    }
}

TEST_F(ZtElementNetwork, TheOffsiteElementPassesOnAfterEveryAreaHasRun) {
    RunNetwork();
    // Both numbers need one run before counting starts, because the function records the flags it
    // waits for only while it runs.
    StormwaterCore::Param(Offsite(), "TEST_ZT_PASSED_ON");
    StormwaterCore::Param(Downstream(), "TEST_ZT_PASSED_ON");
    catalog.Run();
    g_passRuns = 0;
    // Every run of an element flips its done flag: area 0's is stored as it stands, area 1's flipped.
    for (int k : {0, 1}) {
        CAttr* done = StormwaterCore::Param(Table(k), "ZT_RRAT_ELEM_CALC_DONE");
        const bool yes = done->GetStr(0) == "Yes";
        // Area 0 gets its own value back: Yes stays Yes, No stays No. For area 1 the comparison is
        // turned round, so Yes becomes No and No becomes Yes. The check accepts 0 as well as 1
        // because area 0's edit changes nothing.
        ASSERT_GE(done->DoCmdSetStr(yes == (k == 0) ? "Yes" : "No", 0, 0, -2, nullptr), 0);
        catalog.Run();
    }
    // The counter covers both elements: nothing for area 0's unchanged flag, one offsite run for
    // area 1's, and nothing from the downstream element.
    EXPECT_EQ(g_passRuns, 1) << "the offsite element runs again after area 1's switch; the downstream one waits for none";
}

TEST_F(ZtElementNetwork, ALimitationsDesignHasNoTreatmentArea) {
    // The type is stored before the first run. Area 2 is still fed by area 1 and would count in an
    // ordinary design, so a 0 there comes from the design's type.
    StormwaterCore::Param(design, "ZT_DESIGN_INIT_TYPE")->StoreStr("ZT_DESIGN_INIT_TYPE_LIMITATIONS", 0);
    RunNetwork();
    for (CSubObj* element : Elements()) EXPECT_EQ(Number(element, "ZT_RRAT_ELEM_IS_TREATMENT_AREA"), 0);
}

TEST_F(ZtElementNetwork, AnAreaOfNoValuesLoadsAsMissing) {
    // Only index 1, area 2, loses its values. Missing values must load as 0, not as the marker
    // number, which would spoil any sum or product made with it.
    for (const char* name :
         {"ZT_INFIL_AREA_INTERCEPTION", "ZT_INFIL_AREA_DEPRESSION_STORAGE", "ZT_INFIL_AREA_POLLUTANT_FRAC"})
        StormwaterCore::Param(design, name)->SetFloat(kNoValueFloat, 1, 0, kVariantInterval, nullptr);
    RunNetwork();
    EXPECT_EQ(Number(Table(1), "ZT_RRAT_ELEM_CONT_FRAC"), 0);

    CElementValsObj elem;
    // The loader reads from the element, so it comes after the run that has calculated the
    // element's type and its fractions.
    elem.LoadElement(Table(1));
    EXPECT_EQ(elem.elemType, "ZT_RRAT_ELEMENT_TYPE_NORMAL");
    EXPECT_EQ(elem.interceptDepth, 0);
    EXPECT_EQ(elem.deprStorage, 0);
    EXPECT_EQ(elem.contFrac, 0);
    // Even with these values missing there is at least one layer, which the look at index
    // numLayers - 1 below depends on.
    ASSERT_GE(elem.layers->numLayers, 1);
    EXPECT_DOUBLE_EQ(elem.layers->layerBottom[0], 0.001);
    EXPECT_EQ(std::string(elem.layers->layerNames[elem.layers->numLayers - 1]), "RESTRICTIVE--Bottom");
}

TEST_F(ZtElementNetwork, TheFixtureAreasLoadTheirColumns) {
    RunNetwork();
    CElementValsObj bioretention;
    bioretention.LoadElement(Table(1));
    EXPECT_EQ(bioretention.design, design);
    EXPECT_EQ(bioretention.area, 500);
    EXPECT_EQ(bioretention.restrictType, "ZT_INFIL_BASE_AREA_TYPE_RESTRICTIVE_LAYER_CLAY_GT_40");
    EXPECT_EQ(bioretention.soilIntakeFamily, "INTAKE_FAMILY_SILT_LOAM");
    EXPECT_EQ(CSubObj::GetFilename(bioretention.areaObj), "soils\\fixture silt loam");
    const CZtInfilAreaLayersObj& layers = *bioretention.layers;
    // The practice's open 6 in and 12 in of stone, copied into the area's inputs, lie between
    // the surface and the soil, which fills the rest of the 24 in above the restrictive layer.
    ASSERT_EQ(layers.numLayers, 5) << "surface, the two practice layers, soil, restrictive";
    // A name joins where the layer comes from, SCM or SOIL, with its material by two hyphens; the
    // open layer has NO_MATL in place of a material file.
    EXPECT_EQ(std::string(layers.layerNames[1]), "SCM--NO_MATL");
    EXPECT_DOUBLE_EQ(layers.layerThickness[1], 6);
    EXPECT_EQ(std::string(layers.layerNames[2]), "SCM--zt-rrat-materials\\fixture-stone");
    EXPECT_DOUBLE_EQ(layers.layerThickness[2], 12);
    EXPECT_EQ(std::string(layers.layerNames[3]), "SOIL--soils\\fixture silt loam");
    // The soil takes what the practice leaves: 24 - (6 + 12) = 6 in.
    EXPECT_DOUBLE_EQ(layers.layerThickness[3], 24 - 18);
    EXPECT_EQ(bioretention.soilHsg, "B");
    EXPECT_EQ(bioretention.treatMethod, 0) << "the controls' treatment switch";
}

}  // namespace
