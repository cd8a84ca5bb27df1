// The embedded designs built and removed through the engine on a design made from the fixture's
// stand-alone design (area 1 of 1000 ft2 discharging to area 2 of 500 ft2): an include practice
// entered through the edit road copies the fixture's stored design and routes it with its
// multiplier in the same run, is not copied again, and goes with an ordinary practice; a parent
// that cannot be copied leaves no design; a split practice makes a two-area design whose inner
// inputs never embed, routed with the outer design's elements it lists; the written object XML
// of an outer design reads back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/database/db_sys.h"
#include "framework/core/sub_obj.h"
#include "framework/util/mem_file.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/stormwater/zt_embedded.h"
#include "science/stormwater/zt_objects.h"
#include "tests/science/stormwater/stormwater_core.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_env.h"

namespace {

using testenv::StormwaterCore;

constexpr const char* kEmbedded = "ZT_INFIL_PRACT_NEW_EMBED_INTERNAL_DESIGN_OBJ_PTR";
constexpr const char* kStoreType = "ZT_INFIL_PRACT_NEW_EMBED_INTERNAL_DESIGN_STORE_TYPE";
constexpr const char* kParentPtr = "ZT_INFIL_PRACT_EMBED_PARENT_DESIGN_PTR";
constexpr const char* kParentName = "ZT_INFIL_PRACT_INPUTS_STORE_PARENT_DESIGN_NAME";
constexpr const char* kMult = "ZT_INFIL_PRACT_INCLUDED_DESIGN_MULT";
constexpr const char* kRunoffCount = "ZT_RRAT_ELEM_NUM_INCOMING_RUNOFF_ELEM";
constexpr const char* kRunoffList = "ZT_RRAT_ELEM_INCOMING_RUNOFF_ELEM_PTR";
constexpr const char* kRunoffMult = "ZT_RRAT_ELEM_INCOMING_RUNOFF_MULT";
constexpr const char* kDrainCount = "ZT_RRAT_ELEM_NUM_INCOMING_DRAIN_ELEM";
constexpr const char* kDrainList = "ZT_RRAT_ELEM_INCOMING_DRAIN_ELEM_PTR";
constexpr const char* kDrainMult = "ZT_RRAT_ELEM_INCOMING_DRAIN_MULT";
constexpr const char* kChanged = "ZT_DESIGN_CHANGED_EMBEDDED";
constexpr const char* kFixtureDesign = "zt-rrat-runs\\fixture";

class ZtEmbedBuild : public ::testing::Test {
protected:
    StormwaterCore catalog;
    testenv::MessageCapture messages;
    CSubObj* design = nullptr;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        ASSERT_TRUE(catalog.imported);
        design = catalog.OuterDesignWithSpreadPractice();
        ASSERT_NE(design, nullptr);
        CFileObj* include = catalog.File("zt-rrat-scms\\include");
        ASSERT_NE(include, nullptr);
        Edit(include, "ZT_INFIL_PRACT_UNIT_TYPE", "ZT_INFIL_PRACT_UNIT_TYPE_INCLUDE");
    }
    static void Edit(CSubObj* object, const char* name, const std::string& text, int index = 0) {
        StormwaterCore::Edit(object, name, text, index);
    }
    static CSubObj* Inputs(CSubObj* of, int k) {
        return StormwaterCore::Param(of, "ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR")->GetObj(k);
    }
    static CSubObj* Table(CSubObj* of, int k) {
        return StormwaterCore::Param(of, "ZT_INFIL_TABLE_ELEMENT_OBJ_PTR")->GetObj(k);
    }
    static double Number(CSubObj* object, const char* name, int index = 0) {
        return StormwaterCore::Param(object, name)->GetFloat(index, 0, kVariantInterval, nullptr);
    }
    static std::string Text(CSubObj* object, const char* name, int index = 0) {
        return StormwaterCore::Param(object, name)->GetStr(index);
    }
    void SetPractice(int k, const std::string& practice, const std::string& unitType) {
        StormwaterCore::SetPractice(design, k, practice, unitType);
    }
    /// Area 1 made an include practice of the fixture's design with the multiplier.
    void IncludeFixture(const std::string& mult) {
        SetPractice(0, "zt-rrat-scms\\include", "ZT_INFIL_PRACT_UNIT_TYPE_INCLUDE");
        Edit(Inputs(design, 0), kParentPtr, kFixtureDesign);
        Edit(Inputs(design, 0), kMult, mult);
    }
    /// Asks for the network outputs of a design's two elements.
    static void AskNetwork(CSubObj* of) {
        for (int k = 0; k < 2; ++k)
            for (const char* name : {"ZT_RRAT_ELEMENT_TYPE", kRunoffCount, kDrainCount, "ZT_RRAT_ELEM_INCOMING_SURFACE_AREA"})
                StormwaterCore::Param(Table(of, k), name);
    }
    /// Asks for the network outputs of the design's elements and the embedding of an area's
    /// practice inputs, then runs the engine.
    void Run(int area = 0) {
        AskNetwork(design);
        StormwaterCore::Param(Inputs(design, area), kStoreType);
        catalog.Run();
    }
    static CSubObj* EmbeddedOf(CSubObj* inputs) {
        CAttr* pointer = inputs->GetAttr(kEmbedded, GA_FIND_ONLY | GA_THIS_ONLY);
        return pointer && pointer->GetCount() > 0 ? pointer->GetLoadedObj(0) : nullptr;
    }
};

TEST_F(ZtEmbedBuild, AnIncludedDesignIsRoutedWithItsMultiplierInTheSameRunAndGoesWithAnOrdinaryPractice) {
    Run();
    ASSERT_DOUBLE_EQ(Number(Table(design, 1), "ZT_RRAT_ELEM_INCOMING_SURFACE_AREA"), 1500) << "before: its own 500 and area 1's 1000";
    const int changedBefore = StormwaterCore::Param(design, kChanged)->GetInt(0, 0);

    // The stored design's last area drains downstream, so that its outflow leaves through the
    // included design's downstream element.
    Edit(catalog.StandAloneDesign(), "ZT_INFIL_AREA_DISCH_AREA_NUM", "-1", 1);
    IncludeFixture("2");
    Run();
    CSubObj* inputs = Inputs(design, 0);
    EXPECT_EQ(Text(inputs, kStoreType), "EMBED_INCLUDE");
    EXPECT_EQ(Text(inputs, kParentName), kFixtureDesign);
    CSubObj* embedded = EmbeddedOf(inputs);
    ASSERT_TRUE(CSubObj::IsType(embedded, kZtDesignType));
    EXPECT_EQ(ZtGetEmbeddedDesign(inputs), embedded);
    EXPECT_EQ(ZtDesignRole(embedded), ZtRole::Embedded);
    EXPECT_DOUBLE_EQ(Number(embedded, "ZT_INFIL_AREA_AREA", 1), 500) << "a copy of the stored design";
    EXPECT_NE(StormwaterCore::Param(design, kChanged)->GetInt(0, 0), changedBefore);

    CSubObj* element = Table(design, 0);
    EXPECT_EQ(Text(element, "ZT_RRAT_ELEMENT_TYPE"), "ZT_RRAT_ELEMENT_TYPE_INCLUDE");
    CSubObj* downstream = StormwaterCore::Sub(embedded, "ZT_INFIL_DOWNSTREAM_ELEMENT_OBJ_PTR");
    ASSERT_EQ(Number(element, kRunoffCount), 1);
    EXPECT_EQ(StormwaterCore::Param(element, kRunoffList)->GetLoadedObj(0), downstream)
        << "the included design's downstream outflow";
    EXPECT_DOUBLE_EQ(Number(element, kRunoffMult), 2);
    EXPECT_DOUBLE_EQ(Number(element, "ZT_RRAT_ELEM_INCOMING_SURFACE_AREA"), 3000) << "twice the 1500 it includes";
    EXPECT_DOUBLE_EQ(Number(Table(design, 1), "ZT_RRAT_ELEM_INCOMING_SURFACE_AREA"), 3500)
        << "the outer design follows in the same run";

    // Another multiplier: the stored parent name still names the parent, so the function runs
    // again without copying it again.
    Edit(inputs, kMult, "3");
    Run();
    EXPECT_EQ(EmbeddedOf(inputs), embedded) << "not copied again";
    ASSERT_TRUE(CSubObj::IsLive(downstream));
    EXPECT_EQ(StormwaterCore::Sub(embedded, "ZT_INFIL_DOWNSTREAM_ELEMENT_OBJ_PTR"), downstream) << "not replaced";
    EXPECT_EQ(StormwaterCore::Param(Table(design, 0), kRunoffList)->GetLoadedObj(0), downstream);
    EXPECT_DOUBLE_EQ(Number(Table(design, 0), kRunoffMult), 3);
    EXPECT_DOUBLE_EQ(Number(Table(design, 1), "ZT_RRAT_ELEM_INCOMING_SURFACE_AREA"), 5000);

    // An ordinary practice again: the included design goes and the outer design follows.
    const int changedIncluded = StormwaterCore::Param(design, kChanged)->GetInt(0, 0);
    SetPractice(0, "zt-rrat-scms\\fixture-impervious", "ZT_INFIL_PRACT_UNIT_TYPE_JUST_SURF");
    Run();
    EXPECT_FALSE(CSubObj::IsLive(embedded)) << "the included design is deleted";
    EXPECT_EQ(EmbeddedOf(inputs), nullptr);
    EXPECT_EQ(Text(inputs, kStoreType), "");
    EXPECT_EQ(Text(inputs, kParentPtr), "");
    EXPECT_EQ(Number(inputs, kMult), kNoValueFloat);
    EXPECT_NE(StormwaterCore::Param(design, kChanged)->GetInt(0, 0), changedIncluded);
    element = Table(design, 0);
    EXPECT_EQ(Text(element, "ZT_RRAT_ELEMENT_TYPE"), "ZT_RRAT_ELEMENT_TYPE_NORMAL");
    EXPECT_EQ(Number(element, kRunoffCount), 0);
    // The area keeps the size its included copies gave it (three of 1500 ft2): an ordinary
    // practice takes a size only where there is none.
    EXPECT_DOUBLE_EQ(Number(design, "ZT_INFIL_AREA_AREA", 0), 4500);
    EXPECT_DOUBLE_EQ(Number(Table(design, 1), "ZT_RRAT_ELEM_INCOMING_SURFACE_AREA"), 5000);
}

TEST_F(ZtEmbedBuild, RemovingAnIncludedDesignEmptiesTheElementsIncomingListsAndDropsItsQueuedWork) {
    IncludeFixture("2");
    Run();
    CSubObj* inputs = Inputs(design, 0);
    CSubObj* embedded = EmbeddedOf(inputs);
    ASSERT_TRUE(CSubObj::IsType(embedded, kZtDesignType));
    ASSERT_EQ(Number(Table(design, 0), kRunoffCount), 1);
    // Work of the included design queued when it goes.
    Edit(embedded, "ZT_INFIL_AREA_AREA", "700", 0);
    ASSERT_FALSE(catalog.core.Engine().IsIdle());

    SetPractice(0, "zt-rrat-scms\\fixture-impervious", "ZT_INFIL_PRACT_UNIT_TYPE_JUST_SURF");
    Run();
    EXPECT_FALSE(CSubObj::IsLive(embedded));
    EXPECT_TRUE(catalog.core.Engine().IsIdle()) << "the included design's queued work went with it";
    CSubObj* element = Table(design, 0);
    for (const char* list : {kRunoffList, kDrainList}) {
        SCOPED_TRACE(list);
        ASSERT_EQ(StormwaterCore::Param(element, list)->GetSize(), 1);
        EXPECT_EQ(Text(element, list), "");
    }
    EXPECT_EQ(Number(element, kRunoffCount), 0) << "nothing flows into area 1 any more";
    EXPECT_EQ(Text(element, kRunoffMult), "NaN");
    EXPECT_EQ(Text(element, kDrainMult), "NaN");
}

TEST_F(ZtEmbedBuild, AParentThatCannotBeCopiedLeavesNoDesignAndOneReport) {
    const int lockBefore = catalog.core.Engine().UpdateLock();
    SetPractice(0, "zt-rrat-scms\\include", "ZT_INFIL_PRACT_UNIT_TYPE_INCLUDE");
    CSubObj* inputs = Inputs(design, 0);
    // A parent whose stored record no longer reads as a design: it cannot be opened.
    ASSERT_NE(DbSysNewNode(&catalog.Store(), "zt-rrat-runs", "zt-rrat-runs\\broken", 0, "not an object"), nullptr);
    Edit(inputs, kParentPtr, "zt-rrat-runs\\broken");
    Run();
    EXPECT_EQ(catalog.core.Engine().UpdateLock(), lockBefore) << "the update lock is back where it was";
    EXPECT_EQ(EmbeddedOf(inputs), nullptr);
    EXPECT_EQ(Text(inputs, kStoreType), "");
    EXPECT_EQ(Text(inputs, kParentName), "");
    // Shown once: every ask is shown once per arguments, and all name the parent.
    int asks = 0;
    for (const auto& asked : testenv::MessageCapture::asked) {
        if (asked.text != "MB_ZT_INCLUDED_DESIGN_NOT_COPIED") continue;
        ++asks;
        EXPECT_NE(asked.options & MSG_ONCE_PER_ARGS, 0);
        EXPECT_EQ(asked.arg1, "zt-rrat-runs\\broken");
    }
    EXPECT_GE(asks, 1);
    EXPECT_EQ(Text(Table(design, 0), "ZT_RRAT_ELEMENT_TYPE"), "ZT_RRAT_ELEMENT_TYPE_NORMAL")
        << "the area is routed without an included design";
}

TEST_F(ZtEmbedBuild, ASplitPracticeMakesTwoAreasWhoseInputsNeverEmbedAndIsRoutedWithTheOuterDesign) {
    Run();
    CSubObj* upstream = Table(design, 0);
    ASSERT_DOUBLE_EQ(Number(Table(design, 1), "ZT_RRAT_ELEM_INCOMING_SURFACE_AREA"), 1500);
    SetPractice(1, "zt-rrat-scms\\spread", "ZT_INFIL_PRACT_UNIT_TYPE_SURF_AND_SUB_W_SPREAD");
    CSubObj* inputs = Inputs(design, 1);
    Run(1);
    EXPECT_EQ(Text(inputs, kStoreType), "EMBED_SPLIT");
    CSubObj* embedded = EmbeddedOf(inputs);
    ASSERT_TRUE(CSubObj::IsType(embedded, kZtDesignType));
    ASSERT_EQ(StormwaterCore::Param(embedded, "ZT_INFIL_AREA_NUM")->GetSize(), 2);
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(Text(embedded, "ZT_INFIL_AREA_PRACT_OBJ_PTR", k), "zt-rrat-scms\\spread");
        EXPECT_EQ(Text(embedded, "ZT_INFIL_AREA_SOIL_PTR", k), "soils\\fixture silt loam");
        EXPECT_EQ(Number(embedded, "ZT_INFIL_AREA_DISCH_AREA_NUM", k), -1);
        CSubObj* inner = Inputs(embedded, k);
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(Text(inner, "ZT_INFIL_PRACT_INPUTS_SPREAD_HOW_CALC"), "ZT_INFIL_PRACT_INPUTS_SPREAD_HOW_CALC_BY_HAND");
        EXPECT_EQ(Text(inner, kStoreType), "") << "no nesting";
        EXPECT_EQ(EmbeddedOf(inner), nullptr);
    }
    const double total = Number(embedded, "ZT_INFIL_AREA_AREA", 0) + Number(embedded, "ZT_INFIL_AREA_AREA", 1);
    EXPECT_DOUBLE_EQ(total, 500) << "the two areas share the area they split";

    // Routed end to end: the split design's first element lists area 1's element of the
    // outer design, which spreads onto it, by reference; the outer design's element stays.
    for (const char* edit : {"", "800"}) {
        SCOPED_TRACE(edit);
        if (*edit) Edit(design, "ZT_INFIL_AREA_AREA", edit, 0);
        AskNetwork(embedded);
        StormwaterCore::Param(design, "ZT_INFIL_AREA_CONTRIBUTING_AREA");
        Run(1);
        ASSERT_TRUE(CSubObj::IsLive(upstream));
        EXPECT_EQ(Table(design, 0), upstream) << "the outer design's element is not replaced";
        EXPECT_EQ(upstream->GetOwnerAttr(), StormwaterCore::Param(design, "ZT_INFIL_TABLE_ELEMENT_OBJ_PTR"));
        const double upper = *edit ? 800 : 1000;
        EXPECT_DOUBLE_EQ(Number(upstream, "ZT_RRAT_ELEM_INCOMING_SURFACE_AREA"), upper);
        CSubObj* host = Table(embedded, 0);
        ASSERT_EQ(Number(host, kRunoffCount), 1);
        EXPECT_EQ(StormwaterCore::Param(host, kRunoffList)->GetLoadedObj(0), upstream);
        EXPECT_DOUBLE_EQ(Number(host, "ZT_RRAT_ELEM_INCOMING_SURFACE_AREA"),
                         upper + Number(embedded, "ZT_INFIL_AREA_AREA", 0));
        EXPECT_DOUBLE_EQ(Number(Table(embedded, 1), "ZT_RRAT_ELEM_INCOMING_SURFACE_AREA"),
                         Number(embedded, "ZT_INFIL_AREA_AREA", 1));
        EXPECT_EQ(Text(Table(design, 1), "ZT_RRAT_ELEMENT_TYPE"), "ZT_RRAT_ELEMENT_TYPE_INCLUDE");
        EXPECT_DOUBLE_EQ(Number(Table(design, 1), "ZT_RRAT_ELEM_INCOMING_SURFACE_AREA"), upper + 500)
            << "the whole network reaches the outlet through the split design";
        EXPECT_DOUBLE_EQ(Number(design, "ZT_INFIL_AREA_CONTRIBUTING_AREA", 1), upper + 500);
    }

    // The spread given by hand: the split design goes, area 1's element with the outer design.
    Edit(inputs, "ZT_INFIL_PRACT_INPUTS_SPREAD_HOW_CALC", "ZT_INFIL_PRACT_INPUTS_SPREAD_HOW_CALC_BY_HAND");
    StormwaterCore::Param(design, "ZT_INFIL_AREA_CONTRIBUTING_AREA");
    Run(1);
    EXPECT_FALSE(CSubObj::IsLive(embedded));
    EXPECT_EQ(Text(inputs, kStoreType), "");
    ASSERT_TRUE(CSubObj::IsLive(upstream));
    EXPECT_EQ(Table(design, 0), upstream);
    EXPECT_EQ(Text(Table(design, 1), "ZT_RRAT_ELEMENT_TYPE"), "ZT_RRAT_ELEMENT_TYPE_NORMAL");
    EXPECT_DOUBLE_EQ(Number(Table(design, 1), "ZT_RRAT_ELEM_INCOMING_SURFACE_AREA"), 1300);
}

TEST_F(ZtEmbedBuild, TheSiteLimitationsDesignNeverEmbeds) {
    CSubObj* limits = StormwaterCore::Sub(catalog.Site(), "ZT_SITE_LIMITATIONS_DESIGN_OBJ_PTR");
    ASSERT_NE(limits, nullptr);
    ASSERT_EQ(ZtDesignRole(limits), ZtRole::SiteLimitations);
    // Entered by a user, an include practice is refused here; held by a file, it never embeds.
    CAttr* practice = StormwaterCore::Param(limits, "ZT_INFIL_AREA_PRACT_OBJ_PTR");
    EXPECT_EQ(practice->DoCmdSetStr("zt-rrat-scms\\include", 0, 0, -2, nullptr), -1);
    CAttr* unit = StormwaterCore::Param(catalog.Open("zt-rrat-scms\\include"), "ZT_INFIL_PRACT_UNIT_TYPE");
    unit->SetStr("ZT_INFIL_PRACT_UNIT_TYPE_JUST_SURF", 0, 0, kVariantInterval, "");
    ASSERT_GE(practice->StoreStr("zt-rrat-scms\\include", 0), 0);
    unit->SetStr("ZT_INFIL_PRACT_UNIT_TYPE_INCLUDE", 0, 0, kVariantInterval, "");
    CSubObj* inputs = Inputs(limits, 0);
    ASSERT_NE(inputs, nullptr);
    Edit(inputs, kParentPtr, kFixtureDesign);
    StormwaterCore::Param(inputs, kStoreType);
    catalog.Run();
    EXPECT_EQ(Text(inputs, kStoreType), "");
    EXPECT_EQ(EmbeddedOf(inputs), nullptr);
}

TEST_F(ZtEmbedBuild, TheObjectXmlOfAnOuterDesignPassesXmllintAndReadsBackTheSameIncludedDesign) {
    IncludeFixture("2");
    Run();
    CSubObj* embedded = EmbeddedOf(Inputs(design, 0));
    ASSERT_TRUE(CSubObj::IsType(embedded, kZtDesignType));
    std::string xml;
    ASSERT_TRUE(design->GetXMLString(xml));
    if (testenv::HaveTool("xmllint")) {
        RMemFile written;
        design->WriteXml(&written, 0x2A8);  // the stored form with its header and entities
        const std::string path = testenv::WriteFile("zt-embedded-xml/outer.xml", written.GetString());
        const testenv::CommandResult lint = testenv::Run("xmllint --noout '" + path + "' 2>&1");
        EXPECT_EQ(lint.exitCode, 0) << lint.output;
    }

    CFileObj* again = catalog.File("zt-rrat-runs\\outer again", xml.c_str());
    ASSERT_NE(again, nullptr);
    catalog.Run();
    CSubObj* read = ZtGetEmbeddedDesign(Inputs(again, 0));
    ASSERT_TRUE(CSubObj::IsType(read, kZtDesignType));
    for (const char* name : {"ZT_INFIL_AREA_AREA", "ZT_INFIL_AREA_DISCH_AREA_NUM", "ZT_INFIL_DESIGN_TOTAL_AREA"})
        for (int k = 0; k < 2; ++k) EXPECT_EQ(Number(read, name, k), Number(embedded, name, k)) << name << k;
    for (int k = 0; k < 2; ++k)
        EXPECT_EQ(Text(read, "ZT_INFIL_AREA_PRACT_OBJ_PTR", k), Text(embedded, "ZT_INFIL_AREA_PRACT_OBJ_PTR", k));
    EXPECT_EQ(Text(Inputs(again, 0), kStoreType), "EMBED_INCLUDE");
    EXPECT_EQ(Text(Inputs(again, 0), kParentName), kFixtureDesign);
}

}  // namespace
