// The treatment areas of a design on the fixture: the default adjusting area of a site design,
// the adjusting area taking up the difference (the excess walk included), the number of areas and the row edits through the edit road with the links renumbered, the load
// step that records the number of areas, and the checks of practices, sizes, the adjusting
// area and discharge numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/core/file_obj.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/outputs.h"
#include "science/stormwater/zt_design_areas.h"
#include "tests/science/stormwater/stormwater_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::StormwaterCore;

// Stands in the size lists for an area that has no size of its own, as with the volume areas. It
// is compared exactly with what `Sizes` reads back, so an expected list can hold it beside real
// ft2 values.
constexpr double N = kNoValueFloat;

constexpr const char* kArea = "ZT_INFIL_AREA_AREA";
// Holds a one-based area number, with 0 for no adjusting area, while the indexes passed to the
// helpers start at 0. Area 3 is therefore index 2.
constexpr const char* kAdjust = "ZT_INFIL_DESIGN_AREA_ADJUST_ELEM";
constexpr const char* kTotal = "ZT_INFIL_DESIGN_TOTAL_AREA";
constexpr const char* kUnit = "ZT_INFIL_AREA_PRACT_UNIT_TYPE";
// Both link fields hold one-based area numbers, and 0 names no area. The discharge number is an
// array on the design, one entry per area, while the drain number sits on each area's own inputs
// object and is reached through `Inputs`. Row edits have to renumber both.
constexpr const char* kDischarge = "ZT_INFIL_AREA_DISCH_AREA_NUM";
constexpr const char* kDrain = "ZT_INFIL_PRACT_INPUTS_DRAIN_DISCH_ELEMENT_NUM";
// Works in both directions: typing it resizes the area rows, and inserting or deleting a row
// writes the new count back to it.
constexpr const char* kDesired = "ZT_INFIL_DESIRED_NUM_AREAS";
// The unit type decides whether an area counts towards the total. In the cases below surface areas
// share the total, while volume and subsurface areas are left out of the sum and give nothing when
// there is an excess.
constexpr const char* kSurf = "ZT_INFIL_PRACT_UNIT_TYPE_JUST_SURF";
constexpr const char* kSub = "ZT_INFIL_PRACT_UNIT_TYPE_JUST_SUB";
constexpr const char* kVol = "ZT_INFIL_PRACT_UNIT_TYPE_VOL_USE";
constexpr const char* kInc = "ZT_INFIL_PRACT_UNIT_TYPE_INCLUDE";
constexpr const char* kSpread = "ZT_INFIL_PRACT_UNIT_TYPE_SURF_AND_SUB_W_SPREAD";

// Each test stages a design by storing values directly with `Areas` and `Set`, then acts through
// `Type`, a row command or a direct call of the adjusting functions, and reads the outcome with
// `Number`, `Sizes` and `Count`. Staging has to come first, because an edit is judged against the
// sizes, total and adjusting area stored at that moment. Captured messages pile up within a test,
// so a case that looks at them clears the list before its edit.
class ZtDesignAreas : public ::testing::Test {
protected:
    StormwaterCore catalog;
    testenv::MessageCapture messages;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        ASSERT_TRUE(catalog.imported);
    }
    static CAttr* Param(CSubObj* object, const char* name) { return StormwaterCore::Param(object, name); }
    static double Number(CSubObj* object, const char* name, int index = 0) {
        return Param(object, name)->GetFloat(index, 0, kVariantInterval, nullptr);
    }
    // Enters text as an edit, with its checks and follow-up changes, where `Set` only stores a
    // number. The result is what the tests compare: 1 for an entry that was taken, -1 for one that
    // was refused.
    static int Type(CSubObj* object, const char* name, const std::string& text, int index = 0) {
        return Param(object, name)->DoCmdSetStr(text.c_str(), index, 0, -2, nullptr);
    }
    /// The design's areas sized to the count, as a file holds them: unit types and sizes.
    static void Areas(CSubObj* design, const std::vector<const char*>& units, const std::vector<double>& sizes = {}) {
        // The area numbers are the leading dimension, so they are resized and filled with 1 to n
        // before the dependent arrays are told to follow. Writing a unit type or size first could
        // address a row that does not exist yet.
        const int n = static_cast<int>(units.size());
        CAttr* numbers = Param(design, "ZT_INFIL_AREA_NUM");
        numbers->SetDimSize(n);
        for (int k = 0; k < n; ++k) numbers->SetFloat(k + 1, k, 0, kVariantInterval, nullptr);
        for (const char* name : {kUnit, kArea, kDischarge, "ZT_INFIL_AREA_PRACT_OBJ_PTR", "ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR"})
            Param(design, name)->OnSizeChanged(4);
        for (int k = 0; k < n; ++k) {
            Param(design, kUnit)->SetStr(units[k], k, 0, kVariantInterval, "");
            // The size list may be shorter than the unit list. Areas past its end keep whatever
            // size they had, so a test that compares sizes has to give them all. The adjusting
            // area and the total are not touched here either.
            if (k < static_cast<int>(sizes.size())) Param(design, kArea)->SetFloat(sizes[k], k, 0, kVariantInterval, "U_FT2");
        }
    }
    static void Set(CSubObj* object, const char* name, double value, int index = 0) {
        Param(object, name)->SetFloat(value, index, 0, kVariantInterval, nullptr);
    }
    static std::vector<double> Sizes(CSubObj* design) {
        std::vector<double> sizes;
        CAttr* attr = Param(design, kArea);
        for (int k = 0; k < attr->GetCount(); ++k) sizes.push_back(attr->GetFloat(k, 0, kVariantInterval, "U_FT2"));
        return sizes;
    }
    static CSubObj* Inputs(CSubObj* design, int k) { return Param(design, "ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR")->GetObj(k); }
    // Counts exact matches of the key since the list was last cleared, so a test can tell a
    // message shown once from one repeated in every round of a calculation.
    int Count(const char* key) {
        int count = 0;
        for (const auto& asked : messages.asked) count += asked.text == key;
        return count;
    }
};

TEST_F(ZtDesignAreas, ASiteDesignsDefaultAdjustingAreaIsItsLastSurfaceAreaWhoseSizeIsNotCalculated) {
    CSubObj* design = catalog.MainDesign();
    ASSERT_NE(design, nullptr);
    // The choice runs from the last area backwards. With units surface, surface, spread, volume,
    // volume, areas 5 and 4 are passed over. Area 3 is taken if its spread is entered by hand, but
    // if the spread is calculated its size is a result, and the choice falls to area 2. A design
    // with no suitable area gives 0.
    const struct {
        std::vector<const char*> units;
        bool spreadCalculated;  // area 3's spread
        int expected;
    } cases[] = {
        {{kSurf}, false, 1},
        {{kVol}, false, 0},
        {{kSub}, false, 0},
        {{kInc}, false, 0},
        {{kSurf, kSurf, kSurf, kSurf, kSurf}, false, 5},
        {{kSurf, kSurf, kSurf, kVol, kVol}, false, 3},
        {{kSurf, kSurf, kSpread, kVol, kVol}, true, 2},
        {{kSurf, kSurf, kSpread, kVol, kVol}, false, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.units.size()) + " areas, expected " + std::to_string(c.expected));
        Areas(design, c.units);
        // Area 3's choice is set by the case alone: its calculation function is cleared before the
        // text is stored. The designs of one area have no index 2 and skip both steps.
        if (c.units.size() > 2)
            Param(Inputs(design, 2), "ZT_INFIL_PRACT_INPUTS_SPREAD_HOW_CALC")->SetCalcFn("");
        if (c.units.size() > 2)
            Param(Inputs(design, 2), "ZT_INFIL_PRACT_INPUTS_SPREAD_HOW_CALC")
                ->SetStr(c.spreadCalculated ? "ZT_INFIL_PRACT_INPUTS_SPREAD_HOW_CALC_AUTO"
                                            : "ZT_INFIL_PRACT_INPUTS_SPREAD_HOW_CALC_BY_HAND",
                         0, 0, kVariantInterval, "");
        EXPECT_EQ(ZtDefaultAdjustArea(design), c.expected);
        // The computation takes it for a site design without one.
        Set(design, kAdjust, 0);
        double size = 0;
        const int k = ZtComputeAdjustElemArea(design, size, true);
        // Results that are not positive count as no area, so they compare with the expected 0. The
        // field was set to 0 just before, so the number read on the next line was put there by the
        // computation.
        EXPECT_EQ(k > 0 ? k : 0, c.expected);
        EXPECT_EQ(Number(design, kAdjust), c.expected) << "stored";
    }
}

TEST_F(ZtDesignAreas, TheExcessComesOffTheAdjustingAreaThenTheAreasBeforeItRoundOnce) {
    CSubObj* design = catalog.StandAloneDesign();
    const struct {
        std::vector<const char*> units;
        std::vector<double> sizes;
        double total;
        std::vector<double> expected;
        // `forced` counts the message that areas other than the adjusting one had to change, and
        // `remains` the message that some excess could not be placed. In the last case the surface
        // areas hold 1 + 10 = 11 against a total of 1. Area 4 gives 9 of the 10 ft2 and area 1 is
        // already at 1 ft2, so 1 ft2 is left over and both messages appear once.
        int forced, remains;
    } cases[] = {
        // 50 ft2 too many, adjusting area 2 of 40: it keeps 1 ft2, area 1 gives the other 11.
        {{kSurf, kSurf}, {500, 40}, 490, {489, 1}, 1, 0},
        // Room to spare: all of it to the adjusting area.
        {{kSurf, kSurf}, {500, 40}, 600, {500, 100}, 0, 0},
        // An exact match leaves every size.
        {{kSurf, kSurf}, {500, 40}, 540, {500, 40}, 0, 0},
        // Areas at 1 ft2, a volume area and a subsurface area give nothing: one round, reported.
        {{kSurf, kVol, kSub, kSurf}, {1, N, 1000, 10}, 1, {1, N, 1000, 1}, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        messages.asked.clear();
        Areas(design, c.units, c.sizes);
        // The last area is the adjusting one in every case, so the walk for the excess starts at
        // the end of the list and moves towards area 1.
        Set(design, kAdjust, static_cast<double>(c.units.size()));
        Param(design, kTotal)->SetFloat(c.total, 0, 0, kVariantInterval, "U_FT2");
        ZtApplyAdjustElemArea(design);
        EXPECT_EQ(Sizes(design), c.expected);
        EXPECT_EQ(Count("MB_ZT_FORCE_CHANGE_ELEMENT_AREAS"), c.forced);
        EXPECT_EQ(Count("MB_ZT_AREA_EXCESS_REMAINS"), c.remains);
    }
}

TEST_F(ZtDesignAreas, TheSurfaceAreasAddUpToTheTotalWithASubsurfaceAreaBesideThem) {
    CSubObj* design = catalog.StandAloneDesign();
    Areas(design, {kSurf, kSurf, kSub}, {1000, 200, 1000});
    // 1200 is 1000 + 200, the two surface areas alone. If the subsurface 1000 were counted, the
    // sum would be 2200 and the adjusting call would have 1000 ft2 to take away.
    EXPECT_EQ(Type(design, kTotal, "1200"), 1);
    ZtApplyAdjustElemArea(design);
    EXPECT_EQ(Sizes(design), (std::vector<double>{1000, 200, 1000})) << "the subsurface area lies under the others";
    // Growing the subsurface area by 300 ft2 past an adjusting area of 200 ft2 is accepted and
    // moves nothing.
    EXPECT_EQ(Type(design, kArea, "1300", 2), 1);
    EXPECT_EQ(Sizes(design), (std::vector<double>{1000, 200, 1300}));
    // A surface area grown past it is refused with both numbers.
    messages.asked.clear();
    // Area 1 would grow by 300 ft2, but adjusting area 2 has only 200 to give. An area edit is
    // refused here rather than taking the rest from other areas, unlike a smaller total. The
    // message names the edited area 1 and the adjusting area 2.
    EXPECT_EQ(Type(design, kArea, "1300", 0), -1);
    ASSERT_FALSE(messages.asked.empty());
    EXPECT_EQ(messages.asked[0].text, "MB_ZT_MAKEUP_AREA_TOO_SMALL");
    EXPECT_EQ(messages.asked[0].arg1, "1");
    EXPECT_EQ(messages.asked[0].arg2, "2");
    EXPECT_EQ(Sizes(design), (std::vector<double>{1000, 200, 1300}));
}

TEST_F(ZtDesignAreas, ASmallerTotalNeverLeavesTheAdjustingAreaBelowOneSquareFoot) {
    CSubObj* design = catalog.StandAloneDesign();
    ASSERT_EQ(Sizes(design), (std::vector<double>{1000, 500}));
    ASSERT_EQ(Number(design, kAdjust), 2);
    // Going from 1500 to 300 takes away 1200 ft2. Area 2 gives 499 and stops at 1, and area 1
    // gives the other 701, which leaves 299.
    EXPECT_EQ(Type(design, kTotal, "300"), 1);
    EXPECT_EQ(Sizes(design), (std::vector<double>{299, 1})) << "the rest from the area before it";
    // The 700 ft2 gained all go to area 2, 1 + 700 = 701. Area 1 does not get back what it gave
    // before, so lowering and raising the total does not restore the old sizes.
    EXPECT_EQ(Type(design, kTotal, "1000"), 1);
    EXPECT_EQ(Sizes(design), (std::vector<double>{299, 701})) << "a larger total goes to the adjusting area";
}

TEST_F(ZtDesignAreas, TheAdjustingAreaEntryIsCheckedForTheNewAreaWithoutStoringAnything) {
    CSubObj* site = catalog.MainDesign();
    CSubObj* alone = catalog.StandAloneDesign();
    // Only the site design insists on an adjusting area: the same entry 0 is refused there and
    // accepted for the stand-alone design. Entry 3 fails because the design has two areas.
    const struct {
        CSubObj* design;
        const char* text;
        int result;
        const char* key;
    } cases[] = {
        {site, "0", -1, "MB_ZT_SITE_MUST_HAVE_ADJ_ELEM"},
        {alone, "0", 1, nullptr},
        {site, "3", -1, "MB_ZT_BAD_ADJ_ELEMENT_NUM"},
        {site, "1", 1, nullptr},  // the sizes add up exactly: accepted
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Staged anew for every case, since an accepted entry replaces the adjusting area that the
        // next case expects to be 2.
        Areas(c.design, {kSurf, kSurf}, {1000, 500});
        Set(c.design, kAdjust, 2);
        Param(c.design, kTotal)->SetFloat(1500, 0, 0, kVariantInterval, "U_FT2");
        messages.asked.clear();
        EXPECT_EQ(Type(c.design, kAdjust, c.text), c.result);
        if (c.key) {
            ASSERT_FALSE(messages.asked.empty());
            EXPECT_EQ(messages.asked[0].text, c.key);
            EXPECT_EQ(Number(c.design, kAdjust), 2);
        }
        EXPECT_EQ(Sizes(c.design), (std::vector<double>{1000, 500}));
    }
    // A volume area cannot take up differences, and a refused entry changes no size.
    Areas(site, {kSurf, kVol, kSurf}, {1000, N, 100});
    Set(site, kAdjust, 3);
    Param(site, kTotal)->SetFloat(900, 0, 0, kVariantInterval, "U_FT2");
    messages.asked.clear();
    EXPECT_EQ(Type(site, kAdjust, "2"), -1);
    EXPECT_EQ(messages.asked[0].text, "MB_ZT_BAD_ADJ_ELEMENT_NO_AREA");
    EXPECT_EQ(Sizes(site), (std::vector<double>{1000, N, 100}));
    EXPECT_EQ(Number(site, kAdjust), 3);
    EXPECT_EQ(Count("MB_ZT_FORCE_CHANGE_ELEMENT_AREAS"), 0) << "the check computes without showing";
}

TEST_F(ZtDesignAreas, RowEditsThroughTheEditRoadRenumberTheLinksTheyMove) {
    CSubObj* design = catalog.StandAloneDesign();
    ASSERT_EQ(Type(design, kDesired, "5"), 1);
    ASSERT_EQ(Param(design, "ZT_INFIL_AREA_NUM")->GetSize(), 5);
    // Puts known links on every row before a row command. The discharge array is brought to the
    // current row count first, because the row commands before it change that count.
    const auto links = [&](const std::vector<double>& discharge, const std::vector<double>& drain, int adjust) {
        Param(design, kDischarge)->OnSizeChanged(4);
        for (int k = 0; k < static_cast<int>(discharge.size()); ++k) {
            Set(design, kDischarge, discharge[k], k);
            Set(Inputs(design, k), kDrain, drain[k]);
        }
        Set(design, kAdjust, adjust);
    };
    const auto discharges = [&] {
        std::vector<double> v;
        for (int k = 0; k < Param(design, kDischarge)->GetCount(); ++k) v.push_back(Number(design, kDischarge, k));
        return v;
    };
    const auto drains = [&] {
        std::vector<double> v;
        for (int k = 0; k < Param(design, kDischarge)->GetCount(); ++k) v.push_back(Number(Inputs(design, k), kDrain));
        return v;
    };
    CAttr* rows = Param(design, "ZT_INFIL_AREA_NUM");
    // A row inserted at index 2: numbers 3 to 5 move up, 1 and 2 stay; so does an adjusting area 2.
    for (int adjust : {2, 3}) {
        SCOPED_TRACE(adjust);
        // The last argument selects the command: true deletes the row at the index, false inserts
        // one before it. The first round leaves six rows, so the second has to remove one to start
        // from five again.
        if (rows->GetSize() != 5) ASSERT_EQ(UserCmdResizeDim(rows, "", 2, true), 1);
        links({2, 3, 4, 5, 0}, {3, 4, 5, 1, 0}, adjust);
        ASSERT_EQ(UserCmdResizeDim(rows, "", 2, false), 1);
        ASSERT_EQ(rows->GetSize(), 6);
        // The new row takes the links of the row it was inserted before, moved with them.
        EXPECT_EQ(discharges(), (std::vector<double>{2, 4, 4, 5, 6, 0}));
        EXPECT_EQ(drains(), (std::vector<double>{4, 5, 5, 6, 1, 0}));
        EXPECT_EQ(Number(design, kAdjust), adjust == 2 ? 2 : 4);
        EXPECT_EQ(Number(design, kDesired), 6);
    }
    // The row at index 2 (area 3) deleted: 4 and 5 become 3 and 4; a link to area 3 names none.
    ASSERT_EQ(UserCmdResizeDim(rows, "", 2, true), 1);
    links({2, 3, 4, 5, 0}, {3, 5, 0, 1, 0}, 3);
    messages.asked.clear();
    ASSERT_EQ(UserCmdResizeDim(rows, "", 2, true), 1);
    ASSERT_EQ(rows->GetSize(), 4);
    // Area 2's discharge and area 1's drain both pointed at the deleted area 3 and become 0, while
    // links to 5 become 4. The deleted row's own links go with it. Two links are cut, yet the
    // message is expected once.
    EXPECT_EQ(discharges(), (std::vector<double>{2, 0, 4, 0}));
    EXPECT_EQ(drains(), (std::vector<double>{0, 4, 1, 0}));
    EXPECT_EQ(Number(design, kAdjust), 0) << "the adjusting area went with its row";
    EXPECT_EQ(Count("MB_ZT_DISCHARGE_INTO_DELETED_AREA"), 1);
}

TEST_F(ZtDesignAreas, TheDesiredNumberOfAreasKeepsALastAdjustingAreaLast) {
    CSubObj* design = catalog.StandAloneDesign();
    CAttr* rows = Param(design, "ZT_INFIL_AREA_NUM");
    // The cases build on each other: the row count left by one is the start of the next, running
    // 2, 3, 5, 3, 5. Reordering them changes which adjusting area is the last one before the edit.
    const struct {
        const char* desired;
        int adjustBefore, adjustAfter;
    } cases[] = {
        {"3", 2, 3},  // the last of two stays the last of three
        {"5", 3, 5},
        {"3", 5, 3},
        {"5", 2, 2},  // an adjusting area that is not the last stays where it is
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.desired) + " with " + std::to_string(c.adjustBefore));
        Set(design, kAdjust, c.adjustBefore);
        ASSERT_EQ(Type(design, kDesired, c.desired), 1);
        EXPECT_EQ(rows->GetSize(), std::stoi(c.desired));
        EXPECT_EQ(Number(design, kAdjust), c.adjustAfter);
        for (int k = 0; k < rows->GetSize(); ++k) EXPECT_EQ(Number(design, "ZT_INFIL_AREA_NUM", k), k + 1);
    }
}

TEST_F(ZtDesignAreas, ADesignLoadedWithoutItsNumberOfAreasKeepsItsLinksThroughACalculation) {
    // Five areas whose links a stale desired number would shift: stored with none, then with 1.
    for (const char* desired : {"", "<Flt><Name>ZT_INFIL_DESIRED_NUM_AREAS</Name><Data>1</Data></Flt>\n"}) {
        SCOPED_TRACE(desired);
        CSubObj* source = catalog.StandAloneDesign();
        Areas(source, {kSurf, kSurf, kSurf, kSurf, kSurf}, {100, 100, 100, 100, 100});
        // Each area discharges into the next one and the fifth into none, so a shift of any size
        // shows up in at least one number.
        for (int k = 0; k < 5; ++k) Set(source, kDischarge, k < 4 ? k + 2 : 0, k);
        Set(source, kAdjust, 3);
        std::string xml;
        ASSERT_TRUE(dynamic_cast<CFileObj*>(source)->GetXMLString(xml));
        // Cuts the element up to and including its closing tag, 6 characters long, so that the
        // source's own count does not travel along and the case's text is the only one in the
        // file.
        const size_t at = xml.find("<Flt><Name>ZT_INFIL_DESIRED_NUM_AREAS</Name>");
        if (at != std::string::npos) xml.erase(at, xml.find("</Flt>", at) + 6 - at);
        xml.insert(xml.find("<Flt>"), desired);
        const std::string name = std::string("zt-rrat-runs\\loaded") + (*desired ? "-1" : "");
        // The copy needs a name of its own, different in each round, to be loaded as a new file
        // beside the source design.
        xml.replace(xml.find("zt-rrat-runs\\fixture"), std::string("zt-rrat-runs\\fixture").size(), name);
        CSubObj* design = catalog.File(name, xml.c_str());
        ASSERT_NE(design, nullptr);
        // Read before any calculation is asked for, so the 5 comes from the load step, which goes
        // by the area rows and overrides a stored 1.
        EXPECT_EQ(Number(design, kDesired), 5) << "recorded on load";
        Param(design, "ZT_INFIL_NET_RUNOFF_DEPTH");
        catalog.Run();
        for (int k = 0; k < 5; ++k) EXPECT_EQ(Number(design, kDischarge, k), k < 4 ? k + 2 : 0) << k;
        EXPECT_EQ(Number(design, kAdjust), 3);
        // The row goes in before area 1, so every area number moves up by one. The old area 1 is
        // now at index 1 and its discharge goes from 2 to 3, and the adjusting area from 3 to 4.
        ASSERT_EQ(UserCmdResizeDim(Param(design, "ZT_INFIL_AREA_NUM"), "", 0, false), 1);
        EXPECT_EQ(Number(design, kDischarge, 1), 3) << "a row inserted afterwards shifts by one";
        EXPECT_EQ(Number(design, kAdjust), 4);
    }
}

TEST_F(ZtDesignAreas, DischargeNumbersArriveOnlyWhereWaterMayGoAndNeverComeBack) {
    CSubObj* design = catalog.StandAloneDesign();
    Param(design, "ZT_INFIL_AREA_PRACT_ALLOW_INFLOW")->StoreStr("No", 0);
    // The index is zero-based and the text is an area number, so index 1 with "2" is area 2
    // discharging into itself. Entry 3 exceeds the two areas, and entry 1 is refused because area
    // 1 was set above to allow no inflow. Area 2 is back at 0 before area 1 is pointed at it, so
    // the last entry closes no loop.
    const struct {
        int index;
        const char* text;
        int result;
        const char* key;
    } cases[] = {
        {1, "2", -1, "MB_BAD_ZT_INFIL_DISCHARGE_AREAS"},
        {1, "-1", 1, nullptr},
        {1, "0", 1, nullptr},
        {0, "3", -1, "MB_BAD_ZT_INFIL_DISCHARGE_AREA_NUM"},
        {1, "1", -1, "MB_BAD_ZT_INFIL_DISCHARGE_AREA_NOT_ALLOWED"},
        {0, "0", 1, nullptr},
        {0, "2", 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + " = " + c.text);
        messages.asked.clear();
        EXPECT_EQ(Type(design, kDischarge, c.text, c.index), c.result);
        if (c.key) {
            ASSERT_FALSE(messages.asked.empty());
            EXPECT_EQ(messages.asked[0].text, c.key);
        }
    }
}

TEST_F(ZtDesignAreas, APracticeEntryIsCheckedAgainstTheAreasRole) {
    CSubObj* alone = catalog.StandAloneDesign();
    CSubObj* limits = StormwaterCore::Sub(catalog.Site(), "ZT_SITE_LIMITATIONS_DESIGN_OBJ_PTR");
    ASSERT_NE(limits, nullptr);
    // The source practice is made a surface one before it is cloned, and each clone then gets its
    // own unit type. The source stays a surface practice, which the last case needs in order to be
    // accepted.
    StormwaterCore::Edit(catalog.Open("zt-rrat-scms\\fixture-impervious"), "ZT_INFIL_PRACT_UNIT_TYPE", kSurf);
    CFileObj* include = CSubObj::CloneAs(catalog.Open("zt-rrat-scms\\fixture-impervious"), "zt-rrat-scms\\include", 0);
    CFileObj* sub = CSubObj::CloneAs(catalog.Open("zt-rrat-scms\\fixture-impervious"), "zt-rrat-scms\\sub", 0);
    ASSERT_TRUE(include && sub);
    StormwaterCore::Edit(include, "ZT_INFIL_PRACT_UNIT_TYPE", kInc);
    StormwaterCore::Edit(sub, "ZT_INFIL_PRACT_UNIT_TYPE", kSub);
    // Area 2 is the adjusting area of the stand-alone design, so it refuses a practice whose area
    // could not take up differences, while area 1 accepts the same subsurface practice. The first
    // argument of the message is the area number for these refusals and the practice's name for
    // the site limitations design.
    const struct {
        CSubObj* design;
        int index;
        const char* practice;
        const char* key;  // null: accepted
        const char* arg1;
    } cases[] = {
        {alone, 1, "zt-rrat-scms\\include", "MB_ZT_CANNOT_BE_INCLUDED_ELEM", "2"},
        {alone, 1, "zt-rrat-scms\\sub", "MB_ZT_CANNOT_BE_NO_AREA_ELEM", "2"},
        {alone, 0, "zt-rrat-scms\\sub", nullptr, ""},
        {limits, 0, "zt-rrat-scms\\fixture-bioretention", "MB_ZT_BAD_SCM_FOR_SITE_LIMITATIONS",
         "zt-rrat-scms\\fixture-bioretention"},
        {limits, 0, "zt-rrat-scms\\fixture-impervious", nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.practice);
        messages.asked.clear();
        const std::string before = Param(c.design, "ZT_INFIL_AREA_PRACT_OBJ_PTR")->GetStr(c.index);
        const int result = Type(c.design, "ZT_INFIL_AREA_PRACT_OBJ_PTR", c.practice, c.index);
        if (!c.key) {
            // An accepted practice may return 0 as well as a positive result, so only a negative
            // one counts as a refusal here.
            EXPECT_GE(result, 0);
            continue;
        }
        EXPECT_EQ(result, -1);
        ASSERT_FALSE(messages.asked.empty());
        EXPECT_EQ(messages.asked[0].text, c.key);
        EXPECT_EQ(messages.asked[0].arg1, c.arg1);
        // A refused practice must leave the earlier link in place, which is why its text is read
        // before the edit.
        EXPECT_EQ(Param(c.design, "ZT_INFIL_AREA_PRACT_OBJ_PTR")->GetStr(c.index), before);
    }
}

}  // namespace
