// The properties treatment areas take from their practices and practice inputs on the fixture,
// through the edit road and the engine: impervious by the soil group's curve number, accepting
// inflow on karst, the pollutant fraction of hotspot, plain and include areas, interception and
// depression storage; a deleted practice and missing practice inputs; the outfall walk and the
// hotspot check per outfall.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/core/file_obj.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/outputs.h"
#include "science/stormwater/zt_area_props.h"
#include "tests/science/stormwater/stormwater_core.h"
#include "tests/science/stormwater/zt_calculated_outputs.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::StormwaterCore;

// The mark of a figure without a value. It is compared exactly and read without a unit, while the
// expected figures name a unit and, apart from an exact 0, allow 1e-9 for the conversion.
constexpr double N = kNoValueFloat;
constexpr const char* kUnit = "ZT_INFIL_AREA_PRACT_UNIT_TYPE";
constexpr const char* kImpervious = "ZT_INFIL_AREA_PRACT_HAS_IMPERVIOUS";
constexpr const char* kInflow = "ZT_INFIL_AREA_PRACT_ALLOW_INFLOW";
constexpr const char* kBypass = "ZT_INFIL_AREA_BYPASS_WHEN_FULL";
constexpr const char* kPollutant = "ZT_INFIL_AREA_POLLUTANT_FRAC";
constexpr const char* kInterception = "ZT_INFIL_AREA_INTERCEPTION";
constexpr const char* kDepression = "ZT_INFIL_AREA_DEPRESSION_STORAGE";
constexpr const char* kHotspotText = "ZT_INFIL_AREA_ACCEPTABLE_HOTSPOT";
constexpr const char* kSpecial = "ZT_INFIL_AREA_PRACT_UNIT_SPECIAL";
constexpr const char* kDischarge = "ZT_INFIL_AREA_DISCH_AREA_NUM";
constexpr const char* kPracticePtr = "ZT_INFIL_AREA_PRACT_OBJ_PTR";
constexpr const char* kInputsPtr = "ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR";

// GoogleTest builds the fixture anew for each test, so every test edits its own StormwaterCore.
// The helpers count areas from 0, whereas discharge numbers and message rows count from 1: index 0
// is area 1, and a message about it carries the row "1".
class ZtAreaProps : public ::testing::Test {
protected:
    StormwaterCore catalog;
    testenv::MessageCapture messages;
    CSubObj* design = nullptr;

    // The order matters: CalculateStoredOutputs gives stored copies back to their functions and
    // queues them, then the outputs are looked up, and only then does the engine run. Without the
    // first step five of the seven outputs would keep the values stored with the fixture. A fatal
    // failure here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        ASSERT_TRUE(catalog.imported);
        design = catalog.StandAloneDesign();
        ASSERT_NE(design, nullptr);
        StormwaterCore::StoreFixtureInputs(design);
        testenv::CalculateStoredOutputs(catalog, design);
        for (const char* name : {kUnit, kImpervious, kInflow, kBypass, kPollutant, kInterception, kDepression})
            Param(design, name);
        catalog.Run();
    }
    static CAttr* Param(CSubObj* object, const char* name) { return StormwaterCore::Param(object, name); }
    static double Number(CSubObj* object, const char* name, int index = 0, const char* unit = nullptr) {
        return Param(object, name)->GetFloat(index, 0, kVariantInterval, unit);
    }
    static int Flag(CSubObj* object, const char* name, int index) { return Param(object, name)->GetInt(index, 0); }
    static std::string Text(CSubObj* object, const char* name, int index) { return Param(object, name)->GetStr(index); }
    static void Edit(CSubObj* object, const char* name, const std::string& text, int index = 0) {
        StormwaterCore::Edit(object, name, text, index);
    }
    CSubObj* Practice(const char* name) { return catalog.Open(std::string("zt-rrat-scms\\") + name); }
    /// The rows a message was asked for, each asked to show once for its arguments.
    static std::set<std::string> Rows(const char* key) {
        // A set, because several functions may report the same area: the test of the deleted
        // practice calls five functions a second time and still expects the one row "1". The
        // checks in the loop are EXPECTs, since an ASSERT needs a function that returns void.
        std::set<std::string> rows;
        for (const auto& asked : testenv::MessageCapture::asked) {
            if (asked.text != key) continue;
            EXPECT_EQ(asked.arg1, "zt-rrat-runs\\fixture");
            EXPECT_NE(asked.options & MSG_ONCE_PER_ARGS, 0) << "shown once for the area";
            rows.insert(asked.arg2);
        }
        return rows;
    }
    /// The design's discharge numbers, one per area, the areas resized to their count.
    static void Discharges(CSubObj* design, const std::vector<int>& numbers) {
        const int n = static_cast<int>(numbers.size());
        CAttr* areas = Param(design, "ZT_INFIL_AREA_NUM");
        // The count is set on the area numbers first, and the discharge parameter is told of the
        // new size before its values are written, so that indices up to n - 1 have a place.
        // Earlier sizes do not matter, which lets a test call this repeatedly with lists of
        // different length.
        areas->SetDimSize(n);
        for (int k = 0; k < n; ++k) areas->SetFloat(k + 1, k, 0, kVariantInterval, nullptr);
        CAttr* discharge = Param(design, kDischarge);
        discharge->OnSizeChanged(4);
        for (int k = 0; k < n; ++k) discharge->SetFloat(numbers[k], k, 0, kVariantInterval, nullptr);
    }
};

TEST_F(ZtAreaProps, ImperviousAndKarstInflowFollowTheCurveNumberOfTheSoilsGroup) {
    CSubObj* soil = catalog.Open("soils\\fixture silt loam");
    CSubObj* bioretention = Practice("fixture-bioretention");
    ASSERT_NE(soil, nullptr);
    ASSERT_NE(bioretention, nullptr);
    // Curve number B stays at 60 through all cases. In the third case C is 95, which alone would
    // give 1, so the expected 0 shows that the soil's group picks the curve number.
    Edit(bioretention, "ZT_INFIL_PRACT_CURVE_NUMBER_B", "60");
    Edit(design, kSpecial, "ZT_INFIL_AREA_PRACT_UNIT_SPECIAL_KARST", 1);
    // The cases share one design and run in order, each overwriting the group and curve number C.
    // With group C, 94 gives 0 while 94.5 and 95 give 1, so the limit lies above 94 and no higher
    // than 94.5. The expected flags go 1, 0, 0, 1, so a flag left over from an earlier case would
    // be noticed.
    const struct {
        const char* group;
        const char* curveC;
        int impervious;
    } cases[] = {
        {"HYDROLOGIC_CLASS_MOD_HIGH_RO", "95", 1},
        {"HYDROLOGIC_CLASS_MOD_HIGH_RO", "94", 0},
        {"HYDROLOGIC_CLASS_MOD_LOW_RO", "95", 0},  // group B reads curve number B
        {"HYDROLOGIC_CLASS_MOD_HIGH_RO", "94.5", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.group) + " CN C " + c.curveC);
        Edit(soil, "HYDROLOGIC_CLASS", c.group);
        Edit(bioretention, "ZT_INFIL_PRACT_CURVE_NUMBER_C", c.curveC);
        catalog.Run();
        EXPECT_EQ(Flag(design, kImpervious, 1), c.impervious);
        // The karst area's practice accepts inflow; the area takes it only when impervious.
        EXPECT_EQ(Flag(design, kInflow, 1), c.impervious);
        // Area 1's layer has an impervious bottom whatever its practice's curve numbers say.
        EXPECT_EQ(Flag(design, kImpervious, 0), 1);
        EXPECT_EQ(Flag(design, kInflow, 0), 1);
    }
}

TEST_F(ZtAreaProps, APlainAreaTakesItsPracticesFiguresAndAHotspotAreaCarriesPollutantsInAll) {
    // Area 2 (index 1) uses the bioretention practice and area 1 (index 0) the impervious one.
    // They get different fractions, 40 and 30, so that an area reading the other's practice would
    // fail.
    Edit(Practice("fixture-bioretention"), "ZT_INFIL_PRACT_POLLUTANT_FRAC", "40");
    Edit(Practice("fixture-bioretention"), "ZT_INFIL_PRACT_INTERCEPTION", "0.1");
    Edit(Practice("fixture-impervious"), "ZT_INFIL_PRACT_POLLUTANT_FRAC", "30");
    catalog.Run();
    EXPECT_NEAR(Number(design, kPollutant, 1, "U_PERCENT"), 40, 1e-9);
    EXPECT_NEAR(Number(design, kPollutant, 0, "U_PERCENT"), 30, 1e-9);
    EXPECT_NEAR(Number(design, kInterception, 1, "U_INCH"), 0.1, 1e-9);
    // The test enters no depression storage, so 0.05 in is what the practice gives as it stands.
    EXPECT_NEAR(Number(design, kDepression, 0, "U_INCH"), 0.05, 1e-9);
    EXPECT_EQ(Text(design, kUnit, 1), "ZT_INFIL_PRACT_UNIT_TYPE_SURF_AND_SUB");

    // Only area 1 becomes a hotspot: its fraction goes from its practice's 30 to 100, while area 2
    // keeps 40, so the override holds for the marked area alone.
    Edit(design, kSpecial, "ZT_INFIL_AREA_PRACT_UNIT_SPECIAL_HOTSPOT", 0);
    catalog.Run();
    EXPECT_NEAR(Number(design, kPollutant, 0, "U_PERCENT"), 100, 1e-9);
    EXPECT_NEAR(Number(design, kPollutant, 1, "U_PERCENT"), 40, 1e-9);
}

TEST_F(ZtAreaProps, AnIncludeAreaWeighsTheIncludedAreasThatLeaveWithPollutants) {
    CFileObj* include = CSubObj::CloneAs(Practice("fixture-bioretention"), "zt-rrat-scms\\include", 0);
    ASSERT_NE(include, nullptr);
    Edit(include, "ZT_INFIL_PRACT_UNIT_TYPE", "ZT_INFIL_PRACT_UNIT_TYPE_INCLUDE");
    StormwaterCore::DropAdjustingArea(design);  // an adjusting area cannot be an include area
    ASSERT_EQ(Param(design, kPracticePtr)->StoreStr("zt-rrat-scms\\include", 1), 1);
    // The included design, as its build leaves it: areas of 100 ft2 at 50 % leaving the design,
    // 300 ft2 at 0 leaving it and 200 ft2 at 80 % discharging into the first.
    CSubObj* inputs = Param(design, kInputsPtr)->GetObj(1);
    // The pointer is released from its function before the included design is made, so that a
    // calculation does not replace the design built here by hand.
    Param(inputs, "ZT_INFIL_PRACT_NEW_EMBED_INTERNAL_DESIGN_OBJ_PTR")->SetCalcFn("");
    CSubObj* included = StormwaterCore::MakeSub(inputs, "ZT_INFIL_PRACT_NEW_EMBED_INTERNAL_DESIGN_OBJ_PTR", "ZT_INFIL_OBJ");
    ASSERT_NE(included, nullptr);
    Discharges(included, {0, 0, 1});
    CAttr* sizes = Param(included, "ZT_INFIL_AREA_AREA");
    CAttr* fractions = Param(included, kPollutant);
    fractions->SetCalcFn("");
    // Both parameters take the size of the three areas that Discharges has just set up, before the
    // loop writes indices 0 to 2.
    sizes->OnSizeChanged(4);
    fractions->OnSizeChanged(4);
    const double size[] = {100, 300, 200}, percent[] = {50, 0, 80};
    for (int k = 0; k < 3; ++k) {
        sizes->SetFloat(size[k], k, 0, kVariantInterval, "U_FT2");
        fractions->SetFloat(percent[k], k, 0, kVariantInterval, "U_PERCENT");
    }
    // Called directly, without an engine run, so the result rests on the values stored above. Only
    // the first included area counts: 100 ft2 at 50 % gives 50. Weighing in the 300 ft2 without
    // pollutants would give 50 / 400, or 12.5 %; weighing in the third area, which stays inside
    // the design, would give (50 + 160) / 300, or 70 %.
    EXPECT_EQ(FnZTInfilAreaPollutantArea(nullptr, design), 1);
    EXPECT_NEAR(Number(design, kPollutant, 1, "U_PERCENT"), 50, 1e-9);
    // No included area leaves with pollutants: 0.
    fractions->SetFloat(0, 0, 0, kVariantInterval, "U_PERCENT");
    // The third area still holds 80 %, but it discharges into the first, so it does not count even
    // when nothing else does.
    FnZTInfilAreaPollutantArea(nullptr, design);
    EXPECT_EQ(Number(design, kPollutant, 1, "U_PERCENT"), 0);
}

TEST_F(ZtAreaProps, ADeletedPracticeLeavesItsAreaWithoutValuesAndTheOthersComputed) {
    Edit(Practice("fixture-bioretention"), "ZT_INFIL_PRACT_INTERCEPTION", "0.2");
    // The record of messages is static, so it is emptied to leave out what SetUp's run may have
    // asked.
    testenv::MessageCapture::asked.clear();
    // The database holds no default practice.
    ASSERT_EQ(Param(design, kPracticePtr)->StoreStr("#ENTRY_DEFAULT", 0), 1);
    // The pointer was stored past the edit road, so its change is announced by hand before the run
    // that has to follow it.
    AnnounceChange(Param(design, kPracticePtr));
    catalog.Run();
    EXPECT_EQ(Text(design, kUnit, 0), "");
    EXPECT_EQ(Number(design, kInterception, 0), N);
    EXPECT_EQ(Number(design, kDepression, 0), N);
    EXPECT_EQ(Number(design, kPollutant, 0), N);
    EXPECT_EQ(Text(design, kUnit, 1), "ZT_INFIL_PRACT_UNIT_TYPE_SURF_AND_SUB");
    EXPECT_NEAR(Number(design, kInterception, 1, "U_INCH"), 0.2, 1e-9);
    EXPECT_NEAR(Number(design, kDepression, 1, "U_INCH"), 0.05, 1e-9);
    EXPECT_NEAR(Number(design, kPollutant, 1, "U_PERCENT"), 100, 1e-9);
    EXPECT_EQ(Rows("MB_ZT_AREA_PRACTICE_MISSING"), std::set<std::string>{"1"});
    EXPECT_TRUE(Rows("ERR_ENGINE_EXCEPTION").empty());
    // Called again, each gives the OR of its stores, never -1.
    for (auto fn : {FnZTInfilAreaPractUnitType, FnZTInfilAreaPractHasImpervious, FnZTInfilAreaPollutantArea,
                    FnZTInfilAreaInterception, FnZTInfilAreaDepressionStorage})
        EXPECT_NE(fn(nullptr, design), -1);
    // A hotspot area keeps its full fraction without its practice.
    Edit(design, kSpecial, "ZT_INFIL_AREA_PRACT_UNIT_SPECIAL_HOTSPOT", 0);
    catalog.Run();
    EXPECT_NEAR(Number(design, kPollutant, 0, "U_PERCENT"), 100, 1e-9);
    EXPECT_EQ(Rows("MB_ZT_AREA_PRACTICE_MISSING"), std::set<std::string>{"1"});
}

TEST_F(ZtAreaProps, AnAreaWithoutPracticeInputsGetsNoFlagsAndTheOthersAreComputed) {
    testenv::MessageCapture::asked.clear();
    ASSERT_EQ(Param(design, kInputsPtr)->StoreStr("", 1), 1);
    // Makes sure the setup worked: the checks below mean something only if area 2 really has no
    // inputs object.
    ASSERT_EQ(ZtAreaInputs(design, 1), nullptr);
    // The three functions are called directly with no run in between, so the values read next are
    // what these calls stored.
    for (auto fn : {FnZTInfilAreaAllowInflow, FnZTInfilAreaBypassWhenFull, FnZTInfilAreaPollutantArea})
        EXPECT_NE(fn(nullptr, design), -1);
    // No value is a state of its own, distinct from a flag that is off: area 1's bypass flag below
    // reads 0, area 2's reads kNoValueInt.
    EXPECT_EQ(Flag(design, kInflow, 1), kNoValueInt);
    EXPECT_EQ(Flag(design, kBypass, 1), kNoValueInt);
    EXPECT_EQ(Number(design, kPollutant, 1), N);
    EXPECT_EQ(Flag(design, kInflow, 0), 1);
    EXPECT_EQ(Flag(design, kBypass, 0), 0);
    EXPECT_NEAR(Number(design, kPollutant, 0, "U_PERCENT"), 100, 1e-9);
    EXPECT_EQ(Rows("MB_ZT_AREA_INPUTS_MISSING"), std::set<std::string>{"2"});
}

TEST_F(ZtAreaProps, ChangingAnAreasPracticeThroughTheEditRoadCarriesItsPropertiesToItsElementAndRatings) {
    CFileObj* cistern = CSubObj::CloneAs(Practice("fixture-bioretention"), "zt-rrat-scms\\cistern", 0);
    ASSERT_NE(cistern, nullptr);
    Edit(cistern, "ZT_INFIL_PRACT_UNIT_TYPE", "ZT_INFIL_PRACT_UNIT_TYPE_VOL_USE");
    CSubObj* element = Param(design, "ZT_INFIL_TABLE_ELEMENT_OBJ_PTR")->GetObj(0);
    ASSERT_NE(element, nullptr);
    // The results of these two lookups are dropped on purpose; they ask for the element's unit
    // type and the overall rating before the run, so that both take part in it.
    Param(element, "ZT_RRAT_ELEM_UNIT_TYPE");
    Param(design, "ZT_INFIL_ACCEPTABLE_OVERALL_WORD");
    catalog.Run();
    // The starting value, so that the later change to VOL_USE can only come from the edited
    // practice.
    EXPECT_EQ(Text(element, "ZT_RRAT_ELEM_UNIT_TYPE", 0), "ZT_INFIL_PRACT_UNIT_TYPE_JUST_SURF");
    testenv::MessageCapture::asked.clear();
    // The edit goes through the edit road and is not announced by hand, unlike the direct stores
    // in other tests. One edit and one run must carry the change to the area, its element and the
    // rating.
    Edit(design, kPracticePtr, "zt-rrat-scms\\cistern", 0);
    catalog.Run();
    EXPECT_EQ(Text(design, kUnit, 0), "ZT_INFIL_PRACT_UNIT_TYPE_VOL_USE");
    EXPECT_EQ(Flag(design, kImpervious, 0), 1);
    EXPECT_NE(Number(design, kDepression, 0), N) << "the cistern's, as its practice gives it";
    EXPECT_EQ(Text(element, "ZT_RRAT_ELEM_UNIT_TYPE", 0), "ZT_INFIL_PRACT_UNIT_TYPE_VOL_USE");
    // The word itself is left open; the check fails if the rating ends up empty or holds some
    // other text.
    const std::string overall = Text(design, "ZT_INFIL_ACCEPTABLE_OVERALL_WORD", 0);
    EXPECT_TRUE(overall == "GREEN" || overall == "YELLOW" || overall == "RED") << overall;
    EXPECT_TRUE(Rows("ERR_ENGINE_EXCEPTION").empty());
}

TEST_F(ZtAreaProps, TheOutfallIsWhereTheDischargeChainEndsAndACycleEndsTheWalk) {
    // Numbers name areas from 1, outfalls are indices from 0. In {2, 3, 0} area 1 goes to area 2,
    // then to area 3, whose 0 ends the walk, so all three give index 2. In the last case area 1
    // runs into the cycle of 2 and 3 without belonging to it and still gives its own index. Direct
    // discharge into itself differs: area 2 in {2, 2} gives 0, not 1.
    const struct {
        std::vector<int> numbers;
        std::vector<int> outfalls;
    } cases[] = {
        {{2, 3, 0}, {2, 2, 2}},
        {{0, 0}, {0, 1}},
        {{3, -1, 0}, {2, 1, 2}},      // area 2 discharges downstream
        {{2, 2}, {0, 0}},             // area 2 discharges into itself: 0
        {{2, 1}, {0, 1}},             // a stored cycle: each walk gives the area it began at
        {{2, 3, 2, 3}, {0, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        Discharges(design, c.numbers);
        for (size_t i = 0; i < c.numbers.size(); ++i)
            EXPECT_EQ(ZtAreaOutfall(design, static_cast<int>(i)), c.outfalls[i]) << "area " << i + 1;
    }
}

TEST_F(ZtAreaProps, HotspotLoadsDrainingToOneOutfallAddUpThere) {
    // Hotspot areas 1 (1200 ft2) and 2 (600 ft2) drain 1 -> 2 -> 3 -> offsite; first flush 1 in,
    // TSS green 80 %: the load at area 3 is 100 + 50 + (80 - 30) ft3 and 10 + 15 ft3 leave the
    // hotspots; with area 3's own hotspot runoff the release must stay within 40 ft3.
    Discharges(design, {2, 3, 0});
    // These parameters are released from their functions so that the entered figures stay, and
    // sized after Discharges has set three areas. The release must come before the stores below.
    for (const char* name : {"ZT_INFIL_AREA_AREA", kSpecial, "ZT_INFIL_AREA_SURFACE_RUNOFF_TO_NEXT",
                             "ZT_INFIL_AREA_HOTSPOT_RUNOFF_VOL", "ZT_INFIL_AREA_HOTSPOT_DISCHARGE_VOL",
                             "ZT_DESIGN_TARGET_TSS_REMOVAL_FOR_GREEN", "ZT_INFIL_TARGET_FIRST_FLUSH_DEPTH"}) {
        Param(design, name)->SetCalcFn("");
        Param(design, name)->OnSizeChanged(4);
    }
    const auto set = [&](const char* name, std::vector<double> values, const char* unit) {
        for (size_t k = 0; k < values.size(); ++k) Param(design, name)->SetFloat(values[k], static_cast<int>(k), 0, kVariantInterval, unit);
    };
    set("ZT_INFIL_AREA_AREA", {1200, 600, 500}, "U_FT2");
    for (int k = 0; k < 2; ++k) Param(design, kSpecial)->StoreStr("ZT_INFIL_AREA_PRACT_UNIT_SPECIAL_HOTSPOT", k);
    // Area 3 is no hotspot itself, yet it is the one that gets the message, because the verdict is
    // written at the outfall and not at the areas that cause it.
    Param(design, kSpecial)->StoreStr("ZT_INFIL_AREA_PRACT_UNIT_SPECIAL_NONE", 2);
    set("ZT_INFIL_AREA_SURFACE_RUNOFF_TO_NEXT", {80, 0, 0}, "U_FT3");
    set("ZT_INFIL_AREA_HOTSPOT_DISCHARGE_VOL", {10, 15, 0}, "U_FT3");
    set("ZT_DESIGN_TARGET_TSS_REMOVAL_FOR_GREEN", {80}, "U_PERCENT");
    set("ZT_INFIL_TARGET_FIRST_FLUSH_DEPTH", {1}, "U_INCH");
    // The load of 200 ft3 may release 20 %, or 40 ft3. The hotspots let out 10 + 15 = 25 ft3, so 5
    // more at the outfall makes 30 and passes, while 20 more makes 45 and fails.
    const struct {
        double outfallHotspotRunoff;
        bool undertreated;
    } cases[] = {{5, false}, {20, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outfallHotspotRunoff);
        set("ZT_INFIL_AREA_HOTSPOT_RUNOFF_VOL", {30, 0, c.outfallHotspotRunoff}, "U_FT3");
        FnZTInfilAreaAcceptableHotspot(nullptr, design);
        EXPECT_EQ(Text(design, kHotspotText, 0), "");
        EXPECT_EQ(Text(design, kHotspotText, 1), "");
        EXPECT_EQ(Text(design, kHotspotText, 2), c.undertreated ? "Hotspot contributions to this outfall not sufficiently treated" : "");
    }
    // A stored cycle between the first two areas: each walk ends at its own area, which keeps
    // its own load: area 1 releases 10 + 30 ft3 of its 100, area 2 15 ft3 of its 100.
    Param(design, kDischarge)->SetFloat(1, 1, 0, kVariantInterval, nullptr);
    FnZTInfilAreaAcceptableHotspot(nullptr, design);
    // With 20 % allowed, each load of 100 ft3 may release 20 ft3: area 1's 40 is too much, area
    // 2's 15 is not. Area 3 still holds 20 ft3 of hotspot runoff from the last case but stays
    // blank, as no hotspot's walk ends there now.
    EXPECT_EQ(Text(design, kHotspotText, 0), "Hotspot contributions to this outfall not sufficiently treated");
    EXPECT_EQ(Text(design, kHotspotText, 1), "");
    EXPECT_EQ(Text(design, kHotspotText, 2), "");
}

}  // namespace
