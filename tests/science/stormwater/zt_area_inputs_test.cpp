// The inputs of a design's areas and its total area through the engine on the fixture: the
// site's area shared out over the surface areas of its designs, kept through a save and reopen
// and following an edit; the total of a stand-alone design; the area inputs by role; the fit of
// an included design into the area that holds it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/core/file_obj.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/stormwater/zt_area_inputs.h"
#include "tests/science/stormwater/stormwater_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::StormwaterCore;

constexpr double N = kNoValueFloat;
constexpr const char* kArea = "ZT_INFIL_AREA_AREA";
constexpr const char* kAdjust = "ZT_INFIL_DESIGN_AREA_ADJUST_ELEM";
constexpr const char* kTotal = "ZT_INFIL_DESIGN_TOTAL_AREA";
constexpr const char* kSiteTotal = "ZT_SITE_TOTAL_AREA";
constexpr const char* kUnit = "ZT_INFIL_AREA_PRACT_UNIT_TYPE";
constexpr const char* kSoil = "ZT_INFIL_AREA_SOIL_PTR";
constexpr const char* kDepth = "ZT_INFIL_AREA_DEPTH_SOIL_TO_IMPERVIOUS";
constexpr const char* kLayer = "ZT_INFIL_AREA_TYPE_RESTRICTIVE_LAYER";
constexpr const char* kSpecial = "ZT_INFIL_AREA_PRACT_UNIT_SPECIAL";
constexpr const char* kMult = "ZT_INFIL_PRACT_INCLUDED_DESIGN_MULT";
constexpr const char* kSurf = "ZT_INFIL_PRACT_UNIT_TYPE_JUST_SURF";
constexpr const char* kSurfSub = "ZT_INFIL_PRACT_UNIT_TYPE_SURF_AND_SUB";
constexpr const char* kSub = "ZT_INFIL_PRACT_UNIT_TYPE_JUST_SUB";
constexpr const char* kVol = "ZT_INFIL_PRACT_UNIT_TYPE_VOL_USE";
constexpr const char* kInc = "ZT_INFIL_PRACT_UNIT_TYPE_INCLUDE";

class ZtAreaInputs : public ::testing::Test {
protected:
    StormwaterCore catalog;
    testenv::MessageCapture messages;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        ASSERT_TRUE(catalog.imported);
    }
    static CAttr* Param(CSubObj* object, const char* name) { return StormwaterCore::Param(object, name); }
    static double Number(CSubObj* object, const char* name, int index = 0, const char* unit = nullptr) {
        return Param(object, name)->GetFloat(index, 0, kVariantInterval, unit);
    }
    static std::string Text(CSubObj* object, const char* name, int index = 0) { return Param(object, name)->GetStr(index); }
    static std::vector<double> Sizes(CSubObj* design) {
        std::vector<double> sizes;
        CAttr* attr = Param(design, kArea);
        for (int k = 0; k < attr->GetCount(); ++k) sizes.push_back(attr->GetFloat(k, 0, kVariantInterval, "U_FT2"));
        return sizes;
    }
    static CSubObj* Table(CSubObj* design, int k) { return Param(design, "ZT_INFIL_TABLE_ELEMENT_OBJ_PTR")->GetObj(k); }
    static CSubObj* Inputs(CSubObj* design, int k) { return Param(design, "ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR")->GetObj(k); }
    /// The design's areas sized to the count with unit types and sizes as a file holds them,
    /// their readers queued.
    static void Areas(CSubObj* design, const std::vector<const char*>& units, const std::vector<double>& sizes) {
        const int n = static_cast<int>(units.size());
        CAttr* numbers = Param(design, "ZT_INFIL_AREA_NUM");
        numbers->SetDimSize(n);
        for (int k = 0; k < n; ++k) numbers->SetFloat(k + 1, k, 0, kVariantInterval, nullptr);
        for (const char* name : {kUnit, kArea, "ZT_INFIL_AREA_DISCH_AREA_NUM", "ZT_INFIL_AREA_PRACT_OBJ_PTR",
                                 "ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR", kSoil, kDepth, kLayer, kSpecial})
            Param(design, name)->OnSizeChanged(4);
        for (int k = 0; k < n; ++k) {
            Param(design, kUnit)->SetStr(units[k], k, 0, kVariantInterval, "");
            Param(design, kArea)->SetFloat(sizes[k], k, 0, kVariantInterval, "U_FT2");
        }
        for (const char* name : {kUnit, kArea}) Param(design, name)->AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
    }
    /// Asks for the design's sizes, total and first element's results, then runs the engine.
    void Run(CSubObj* design) {
        Param(design, kTotal);
        Param(design, kArea);
        Param(design, "ZT_INFIL_NET_RUNOFF_VOL");
        catalog.Run();
    }
    int Count(const char* key) {
        int count = 0;
        for (const auto& asked : messages.asked) count += asked.text == key;
        return count;
    }
};

TEST_F(ZtAreaInputs, TheSitesAreaIsSharedOutOverTheSurfaceAreasOfItsDesignsAndFollowsAnEditAfterAReopen) {
    CFileObj* site = catalog.Site();
    CSubObj* design = catalog.MainDesign();
    CSubObj* limits = StormwaterCore::Sub(site, "ZT_SITE_LIMITATIONS_DESIGN_OBJ_PTR");
    ASSERT_TRUE(design && limits);
    Run(design);
    Run(limits);
    EXPECT_EQ(Number(design, kTotal, 0, "U_FT2"), 1500);
    EXPECT_EQ(Sizes(design), (std::vector<double>{1000, 500}));
    EXPECT_EQ(Number(limits, kTotal, 0, "U_FT2"), 1500) << "the site-limitations design covers the site too";
    EXPECT_EQ(Number(limits, kAdjust), 1) << "its only surface area takes up the difference";
    EXPECT_EQ(Sizes(limits), (std::vector<double>{1500}));
    EXPECT_FALSE(Param(design, kTotal)->CanUserEdit()) << "the site's area, not the user's";
    const double netBefore = Number(design, "ZT_INFIL_NET_RUNOFF_VOL");
    ASSERT_GT(netBefore, 0);

    ASSERT_EQ(Param(site, kSiteTotal)->DoCmdSetStr("1800", 0, 0, -2, nullptr), 1);
    Run(design);
    EXPECT_EQ(Number(design, kTotal, 0, "U_FT2"), 1800);
    EXPECT_EQ(Sizes(design), (std::vector<double>{1000, 800})) << "the adjusting area takes the 300 ft2";
    catalog.Run();
    EXPECT_NEAR(Number(Table(design, 1), "ZT_RRAT_ELEM_SURFACE_AREA", 0, "U_FT2"), 800, 1e-9);
    EXPECT_GT(Number(design, "ZT_INFIL_NET_RUNOFF_VOL"), netBefore) << "more rain on the larger area";
    Run(limits);
    EXPECT_EQ(Sizes(limits), (std::vector<double>{1800}));

    // Saved and opened again: the designs keep following the site.
    std::string xml;
    ASSERT_TRUE(site->GetXMLString(xml));
    CFileObj* reopened = catalog.File("zt-rrat-sites\\reopened", xml.c_str());
    ASSERT_NE(reopened, nullptr);
    CSubObj* again = StormwaterCore::Sub(reopened, "ZT_SITE_MAIN_DESIGN_OBJ_PTR");
    ASSERT_NE(again, nullptr);
    Run(again);
    EXPECT_EQ(Number(again, kTotal, 0, "U_FT2"), 1800);
    EXPECT_EQ(Sizes(again), (std::vector<double>{1000, 800}));
    ASSERT_EQ(Param(reopened, kSiteTotal)->DoCmdSetStr("1600", 0, 0, -2, nullptr), 1);
    Run(again);
    EXPECT_EQ(Number(again, kTotal, 0, "U_FT2"), 1600);
    EXPECT_EQ(Sizes(again), (std::vector<double>{1000, 600}));
    EXPECT_NEAR(Number(Table(again, 1), "ZT_RRAT_ELEM_SURFACE_AREA", 0, "U_FT2"), 600, 1e-9);
}

TEST_F(ZtAreaInputs, ATotalStoredWithAnOlderSiteAreaFollowsTheSiteOnLoad) {
    // A file whose design total is not its site's area (as the site's area was once saved
    // without the design following it): the total loaded is not the user's.
    std::string xml;
    ASSERT_TRUE(catalog.Site()->GetXMLString(xml));
    const std::string stored = "<Flt><Name>ZT_SITE_TOTAL_AREA</Name><Data>1500</Data>";
    ASSERT_NE(xml.find(stored), std::string::npos);
    xml.replace(xml.find(stored), stored.size(), "<Flt><Name>ZT_SITE_TOTAL_AREA</Name><Data>2100</Data>");
    CFileObj* reopened = catalog.File("zt-rrat-sites\\older", xml.c_str());
    ASSERT_NE(reopened, nullptr);
    CSubObj* design = StormwaterCore::Sub(reopened, "ZT_SITE_MAIN_DESIGN_OBJ_PTR");
    Run(design);
    EXPECT_EQ(Number(design, kTotal, 0, "U_FT2"), 2100);
}

TEST_F(ZtAreaInputs, AStandAloneDesignsTotalIsTheUsersWithAnAdjustingAreaElseTheSumOfItsSurfaceAndIncludeAreas) {
    CSubObj* design = catalog.StandAloneDesign();
    const struct {
        const char* what;
        std::vector<const char*> units;
        std::vector<double> sizes;
        int adjust;
        const char* typed;  // the user's total, null for none
        double total;
        std::vector<double> expected;
    } cases[] = {
        {"typed total kept", {kSurf, kSurfSub}, {1000, 500}, 2, "2000", 2000, {1000, 1000}},
        {"sum of the surface areas", {kSurf, kSurfSub}, {1000, 500}, 0, nullptr, 1500, {1000, 500}},
        // A volume area has no size; a subsurface area lies under the others.
        {"volume and subsurface areas left out", {kSurf, kVol, kSub}, {700, 300, 400}, 0, nullptr, 700, {700, N, 400}},
        {"an include area counts", {kSurf, kInc}, {700, 250}, 0, nullptr, 950, {700, 250}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Param(design, kAdjust)->SetFloat(c.adjust, 0, 0, kVariantInterval, nullptr);
        Param(design, kAdjust)->AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
        Areas(design, c.units, c.sizes);
        Run(design);
        if (c.typed) ASSERT_EQ(Param(design, kTotal)->DoCmdSetStr(c.typed, 0, 0, -2, nullptr), 1);
        Run(design);
        EXPECT_EQ(Number(design, kTotal, 0, "U_FT2"), c.total);
        EXPECT_EQ(Sizes(design), c.expected);
        EXPECT_EQ(Param(design, kTotal)->CanUserEdit(), c.adjust != 0) << "editable only while it is the user's";
    }
}

TEST_F(ZtAreaInputs, TheAreasInputsFollowTheDesignsRole) {
    CSubObj* design = catalog.StandAloneDesign();
    Param(design, kAdjust)->SetFloat(0, 0, 0, kVariantInterval, nullptr);
    Param(design, kAdjust)->AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
    Areas(design, {kSurf, kVol, kSub}, {N, 300, 0});
    Param(design, kDepth)->SetFloat(0, 2, 0, kVariantInterval, "U_INCH");
    Run(design);
    // Missing sizes, depths and soils get the catalog defaults; a volume area has none of them.
    EXPECT_EQ(Sizes(design), (std::vector<double>{1000, N, 1000}));
    EXPECT_EQ(Number(design, kDepth, 0, "U_INCH"), 24);
    EXPECT_EQ(Number(design, kDepth, 1, "U_INCH"), N);
    EXPECT_EQ(Number(design, kDepth, 2, "U_INCH"), 24);
    EXPECT_EQ(Text(design, kSoil, 1), "");
    EXPECT_EQ(Text(design, kLayer, 1), "");
    EXPECT_EQ(Text(design, kSpecial, 2), "ZT_INFIL_AREA_PRACT_UNIT_SPECIAL_NONE");

    // The site-limitations design: its one area covers the site, with the default soil, depth
    // and restrictive layer.
    CSubObj* limits = StormwaterCore::Sub(catalog.Site(), "ZT_SITE_LIMITATIONS_DESIGN_OBJ_PTR");
    ASSERT_NE(limits, nullptr);
    Run(limits);
    EXPECT_EQ(Sizes(limits), (std::vector<double>{1500}));
    EXPECT_EQ(Number(limits, kDepth, 0, "U_INCH"), 24);
    EXPECT_EQ(Text(limits, kLayer, 0), "ZT_INFIL_BASE_AREA_TYPE_RESTRICTIVE_LAYER_DEFAULT");
    EXPECT_EQ(Text(limits, kSoil, 0), "soils\\default");
}

class ZtIncludedDesignFit : public ZtAreaInputs {
protected:
    /// The parent: the fixture's stand-alone design with a host area of 1000 ft2 and an
    /// adjusting area of 200 ft2 (its total the user's 1200 ft2), the host's copies multiplied
    /// by mult. The included design: a design file of the given sizes and unit type, without an
    /// adjusting area, so that its total is their sum.
    void Fit(const std::vector<double>& sizes, const char* mult, const char* unit = kSurf) {
        parent = catalog.StandAloneDesign();
        Areas(parent, {kInc, kSurf}, {1000, 200});
        Param(parent, kAdjust)->SetFloat(2, 0, 0, kVariantInterval, nullptr);
        if (Number(parent, kTotal, 0, "U_FT2") != 1200)
            ASSERT_EQ(Param(parent, kTotal)->DoCmdSetStr("1200", 0, 0, -2, nullptr), 1);
        StormwaterCore::Edit(Inputs(parent, 0), kMult, mult);
        const std::string name = "zt-rrat-runs\\included-" + std::to_string(++copies);
        included = CSubObj::CloneAs(parent, name.c_str(), 0);
        ASSERT_NE(included, nullptr);
        Param(included, kAdjust)->SetFloat(0, 0, 0, kVariantInterval, nullptr);
        Areas(included, std::vector<const char*>(sizes.size(), unit), sizes);
        catalog.Run();
        ASSERT_EQ(Sizes(parent), (std::vector<double>{1000, 200}));
        messages.asked.clear();
        ZtFitIncludedDesign(included, parent, 0);
    }
    CSubObj* parent = nullptr;
    CSubObj* included = nullptr;
    int copies = 0;
};

TEST_F(ZtIncludedDesignFit, TheCopiesFitIntoTheHostAreaAndMostOfTheParentsAdjustingArea) {
    // Room: 1000 + 95 % of 200 = 1190 ft2.
    Fit({300, 200}, "3");
    EXPECT_EQ(Number(Inputs(parent, 0), kMult), 2) << "three copies of 500 do not fit, two do";
    EXPECT_EQ(Sizes(included), (std::vector<double>{300, 200}));
    EXPECT_EQ(Count("MB_INCLUDED_DESIGN_REDUCE_MULT"), 1);
    EXPECT_EQ(Count("MB_INCLUDED_DESIGN_REDUCE_INCLUDED_AREA"), 0);

    Fit({1000, 500}, "3");
    EXPECT_EQ(Number(Inputs(parent, 0), kMult), 1);
    const std::vector<double> sizes = Sizes(included);
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_NEAR(sizes[0], 1000 * 1190.0 / 1500, 1e-9) << "scaled into the room";
    EXPECT_NEAR(sizes[1], 500 * 1190.0 / 1500, 1e-9);
    EXPECT_EQ(Count("MB_INCLUDED_DESIGN_REDUCE_INCLUDED_AREA"), 1);

    // Copies that fit, and a design without sizes, change nothing.
    Fit({300, 200}, "2");
    EXPECT_EQ(Number(Inputs(parent, 0), kMult), 2);
    EXPECT_TRUE(messages.asked.empty());
    Fit({N, N}, "3", kVol);
    EXPECT_EQ(Number(Inputs(parent, 0), kMult), 3);
    EXPECT_EQ(Sizes(included), (std::vector<double>{N, N}));
    EXPECT_TRUE(messages.asked.empty());
}

}  // namespace
