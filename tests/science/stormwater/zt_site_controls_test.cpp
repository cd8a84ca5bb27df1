// The site's controls reaching its designs through the edit road and the engine (the site's
// control, one design's entry, a design without control, a stand-alone design and a copy
// naming the site), the site-limitations capture depth and adjustment fraction feeding the
// targets, the site's summary of its main designs with an empty row, and an embedded design
// that reaches no design.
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
#include "science/stormwater/zt_site_controls.h"
#include "tests/science/stormwater/stormwater_core.h"
#include "tests/science/stormwater/zt_calculated_outputs.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::StormwaterCore;

// Checks how a site hands its settings down to its designs and gathers their results. Most tests
// edit a site, control or design, run the catalog, and then read what the engine wrote to the
// other objects. A few call a calculation function directly, to see its result without the rest of
// the engine. SetUp leaves a settled site with one main design and a second control to switch to,
// so a later change can be told from the starting state. Calculated inputs that a test wants to
// fix must first be released from their functions.
constexpr double N = kNoValueFloat;
constexpr const char* kFixtureControl = "zt-rrat-controls\\fixture";
// A clone of the fixture's control made in SetUp. It differs in name only, until a test edits it.
constexpr const char* kSecondControl = "zt-rrat-controls\\second";
constexpr const char* kSiteControl = "ZT_SITE_CNTRL_OBJ_PTR";
// One control per main design, in the row order of the site's list of designs.
constexpr const char* kEntries = "ZT_SITE_MAIN_DESIGN_CNTRL_OBJ_PTR";
// Tells the designs what changed last: the index of the changed entry, counted from 0, or
// kZtSiteControlChanged when the site's own control was changed.
constexpr const char* kMarker = "ZT_SITE_CHANGED_DESIGN_INDEX";
constexpr const char* kControl = "ZT_INFIL_CNTRL_OBJ_PTR";
constexpr const char* kMainDesigns = "ZT_SITE_MAIN_DESIGN_OBJ_PTR";

/// Practice inputs held by a practice file, outside every design.
constexpr const char* kLooseInputsHolder = R"(<Sub Name="ZT_INFIL_PRACT_OBJ">
    <SbR Name="TEST_ZT_LOOSE_INPUTS_PTR" Default="ZT_INFIL_PRACT_LAYER_INPUTS_OBJ"/>
    <Choices Attr="TEST_ZT_LOOSE_INPUTS_PTR">"ZT_INFIL_PRACT_LAYER_INPUTS_OBJ"</Choices>
  </Sub>)";

// With x as the depth over ten first flushes, the ramp is 2x^2 up to the middle and 1 - 2(1 - x)^2
// above it. A depth of 2.5 gives 2 x 0.0625 = 0.125 and 7.5 gives 0.875. From x = 1 on it stays at
// 1.
TEST(ZtLimitationsAdjustFraction, AnSShapedRampUpToTheRatioLimit) {
    const struct {
        double depth, fraction;
    } cases[] = {{0, 0}, {1, 0.02}, {2.5, 0.125}, {5, 0.5}, {7.5, 0.875}, {9, 0.98}, {10, 1}, {12, 1}};
    for (const auto& c : cases) EXPECT_NEAR(ZtLimitationsAdjustFraction(c.depth, 1, 10), c.fraction, 1e-12) << c.depth;
    // A first flush of 0 would make the ratio a division by 0, so the answer is 1, which means no
    // relaxation.
    EXPECT_EQ(ZtLimitationsAdjustFraction(3, 0, 10), 1) << "no first flush";
    // 1 over 2 x 10 is 0.05, and 2 x 0.0025 = 0.005.
    EXPECT_NEAR(ZtLimitationsAdjustFraction(1, 2, 10), 0.005, 1e-12) << "the depth as a multiple of the first flush";
}

class ZtSiteControls : public ::testing::Test {
protected:
    // Adds a test-only parameter to the practice type, which lets a test place practice inputs
    // where no design holds them.
    StormwaterCore catalog{kLooseInputsHolder};
    // Catches messages during the test, so that Rows can look through them.
    testenv::MessageCapture messages;
    CSubObj* site = nullptr;
    CSubObj* main = nullptr;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        ASSERT_TRUE(catalog.imported);
        site = catalog.Site();
        main = catalog.MainDesign();
        ASSERT_NE(main, nullptr);
        // Without this clone the tests that switch controls would name a file that does not exist.
        ASSERT_NE(CSubObj::CloneAs(catalog.Open(kFixtureControl), kSecondControl, 0), nullptr);
        // The site as its views leave it once opened: its entries and designs' controls current.
        Param(site, kEntries);
        // Asking for the entries and the design's control before the run has them worked out in
        // it, so that later edits start from current values.
        Param(main, kControl);
        catalog.Run();
    }
    static CAttr* Param(CSubObj* object, const char* name) { return StormwaterCore::Param(object, name); }
    static std::string Text(CSubObj* object, const char* name, int index = 0) { return Param(object, name)->GetStr(index); }
    static double Number(CSubObj* object, const char* name, int index = 0, const char* unit = nullptr) {
        return Param(object, name)->GetFloat(index, 0, kVariantInterval, unit);
    }
    static void Edit(CSubObj* object, const char* name, const std::string& text, int index = 0) {
        StormwaterCore::Edit(object, name, text, index);
    }
    static bool Names(CSubObj* object, const char* name, const char* control, int index = 0) {
        return StrEqualNoCase(Text(object, name, index), control);
    }
    /// A second main design on the site's next row.
    CSubObj* SecondMainDesign() {
        CAttr* designs = Param(site, kMainDesigns);
        // The dimension grows before the type name is stored in row 2, because index 1 does not
        // exist until then.
        designs->SetDimSize(2);
        designs->StoreStr("ZT_INFIL_OBJ", 1);
        // These lists have one entry per design and must be resized along with it, or row 2 would
        // have no control entry.
        for (const char* name : {kEntries, "ZT_SITE_DESIGN_COMPL_OBJECTIVE_OBJ_PTR"}) Param(site, name)->OnSizeChanged(4);
        return designs->GetObj(1);
    }
    // Frees a parameter from its calculation function, so that values stored by the test survive a
    // run, and then fits it to its current dimension. A caller who needs more rows must therefore
    // set the dimension first.
    static CAttr* Released(CSubObj* object, const char* name) {
        CAttr* attr = Param(object, name);
        attr->SetCalcFn("");
        attr->OnSizeChanged(4);
        return attr;
    }
    // Collects the two arguments of the captured messages with this key, as "first:second". Being
    // a set, it shows which rows were reported but not how often.
    static std::set<std::string> Rows(const char* key) {
        std::set<std::string> rows;
        for (const auto& asked : testenv::MessageCapture::asked)
            if (asked.text == key) rows.insert(asked.arg1 + ":" + asked.arg2);
        return rows;
    }
};

TEST_F(ZtSiteControls, TheSitesControlReachesEveryMainDesignAndTheLimitationsDesign) {
    CSubObj* second = SecondMainDesign();
    ASSERT_NE(second, nullptr);
    // The limitations design is held apart from the list of main designs and has no entry of its
    // own, so it takes the site's control directly.
    CSubObj* limitations = StormwaterCore::MakeSub(site, "ZT_SITE_LIMITATIONS_DESIGN_OBJ_PTR", "ZT_INFIL_OBJ");
    Param(second, kControl);
    Param(limitations, kControl);
    catalog.Run();
    // An entry holding a default follows the site's control; the main designs take their entries.
    EXPECT_TRUE(Names(site, kEntries, kFixtureControl, 1));
    EXPECT_TRUE(Names(second, kControl, kFixtureControl));
    EXPECT_FALSE(Param(main, kControl)->CanUserEdit()) << "read-only in a site";

    // Design 1's entry names another control; the site's control overwrites it too.
    Edit(site, kEntries, kFixtureControl, 0);
    Edit(site, kSiteControl, kSecondControl);
    catalog.Run();
    // Any index from 0 up would make a single design follow, so the site-wide change needs a value
    // of its own.
    EXPECT_EQ(Number(site, kMarker), kZtSiteControlChanged);
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(Names(site, kEntries, kSecondControl, i)) << i;
    EXPECT_TRUE(Names(main, kControl, kSecondControl));
    EXPECT_TRUE(Names(second, kControl, kSecondControl));
    EXPECT_TRUE(Names(limitations, kControl, kSecondControl));

    // The user changes main design 2's entry: only that design follows.
    Edit(site, kEntries, kFixtureControl, 1);
    catalog.Run();
    // Marker 1 is the second design. The first has to keep the control from the step before,
    // although the same run reaches it.
    EXPECT_EQ(Number(site, kMarker), 1);
    EXPECT_TRUE(Names(second, kControl, kFixtureControl));
    EXPECT_TRUE(Names(main, kControl, kSecondControl));

    // A design whose pointer holds none takes its entry at its next run, whatever the marker:
    // here the run that another design's entry change brings.
    Param(main, kControl)->StoreStr("#ENTRY_NONE", 0);
    Edit(site, kEntries, kSecondControl, 1);
    catalog.Run();
    // The marker still points to the second design, which shows that the first one was filled
    // because it was empty and not because it was named.
    EXPECT_EQ(Number(site, kMarker), 1);
    EXPECT_TRUE(Names(main, kControl, kSecondControl));
    EXPECT_TRUE(Names(second, kControl, kSecondControl));
}

TEST_F(ZtSiteControls, TheStormsOfTheMainDesignsFollowTheSitesControl) {
    CSubObj* storm = StormwaterCore::Sub(StormwaterCore::Sub(catalog.Open(kSecondControl), "ZT_RRAT_STORM_OBJ_PTR"),
                                         "ZT_RRAT_STORM_TYPE_II_PTR");
    // Only the second control's storm is changed, so the depth of 2 in can reach the design only
    // after the switch. With the first control it is 1 in.
    Edit(storm, "ZT_RRAT_STORM_TYPE2_DEPTH", "2");
    Param(main, "ZT_INFIL_STORM_DEPTH");
    catalog.Run();
    EXPECT_NEAR(Number(main, "ZT_INFIL_STORM_DEPTH", 0, "U_INCH"), 1, 1e-9);
    Edit(site, kSiteControl, kSecondControl);
    catalog.Run();
    EXPECT_NEAR(Number(main, "ZT_INFIL_STORM_DEPTH", 0, "U_INCH"), 2, 1e-9);
}

TEST_F(ZtSiteControls, ADesignFileKeepsItsUsersControlEvenWhenItNamesTheSite) {
    CSubObj* alone = catalog.StandAloneDesign();
    Edit(alone, kControl, kSecondControl);
    catalog.Run();
    EXPECT_TRUE(Names(alone, kControl, kSecondControl));
    // Outside a site the user owns the control, so it stays editable, unlike in a main design.
    EXPECT_TRUE(Param(alone, kControl)->CanUserEdit());

    // A copy of the main design naming the site, as the curve-number and STAR copies are.
    CFileObj* copy = CSubObj::CloneAs(main, "zt-rrat-runs\\copy", 0);
    ASSERT_NE(copy, nullptr);
    // The copy points to the site, but the site does not list it among its designs. The pointer
    // alone must not make it follow the site's control.
    Param(copy, "ZT_INFIL_SITE_OBJ_PTR")->StoreStr("zt-rrat-sites\\fixture", 0);
    Edit(copy, kControl, kFixtureControl);
    Edit(site, kSiteControl, kSecondControl);
    catalog.Run();
    // Proves that the site's change was taken up. Without it, the copy could keep its control just
    // because nothing had happened.
    ASSERT_EQ(Number(site, kMarker), kZtSiteControlChanged);
    EXPECT_TRUE(Names(main, kControl, kSecondControl));
    EXPECT_TRUE(Names(copy, kControl, kFixtureControl));
    EXPECT_TRUE(Param(copy, kControl)->CanUserEdit());
}

TEST_F(ZtSiteControls, AnEmbeddedDesignThatReachesNoDesignKeepsItsControl) {
    CSubObj* inputs = StormwaterCore::MakeSub(catalog.Open("zt-rrat-scms\\fixture-bioretention"), "TEST_ZT_LOOSE_INPUTS_PTR",
                                              "ZT_INFIL_PRACT_LAYER_INPUTS_OBJ");
    ASSERT_NE(inputs, nullptr);
    // Takes the function off the pointer, so that the design made next stays the one the test
    // placed there.
    Param(inputs, "ZT_INFIL_PRACT_NEW_EMBED_INTERNAL_DESIGN_OBJ_PTR")->SetCalcFn("");
    CSubObj* embedded = StormwaterCore::MakeSub(inputs, "ZT_INFIL_PRACT_NEW_EMBED_INTERNAL_DESIGN_OBJ_PTR", "ZT_INFIL_OBJ");
    ASSERT_NE(embedded, nullptr);
    Param(embedded, kControl)->StoreStr(kSecondControl, 0);
    // The function is called directly and answers -1, as there is no outer design to take inputs
    // from. The control stored just before must still be there afterwards.
    EXPECT_EQ(FnDesignLocationInputs(nullptr, embedded), -1);
    EXPECT_TRUE(Names(embedded, kControl, kSecondControl));
}

// The capture depth is the mean of the areas' infiltration depths weighted by size, after the
// special condition has limited each depth. With equal sizes and 0.5 in for area 1, area 2's 40 in
// count as 1 under karst, giving 0.75, as 30 at a hotspot, giving 15.25, and as 0 on the
// contaminated soil, giving 0.25.
TEST_F(ZtSiteControls, TheLimitationsDesignCapsEachAreasInfiltrationBySpecialCondition) {
    CSubObj* limitations = StormwaterCore::MakeSub(site, "ZT_SITE_LIMITATIONS_DESIGN_OBJ_PTR", "ZT_INFIL_OBJ");
    ASSERT_NE(limitations, nullptr);
    // Fixes the storm depth, so that it does not depend on the control. The 1 in counted for karst
    // equals this depth.
    Released(site, "ZT_SITE_STORM_DEPTH")->SetFloat(1, 0, 0, kVariantInterval, "U_INCH");
    CAttr* numbers = Param(limitations, "ZT_INFIL_AREA_NUM");
    const struct {
        std::vector<double> sizes, depths;
        std::vector<const char*> specials;
        double expected;
    } cases[] = {
        {{1000, 1000}, {0.5, 40}, {"ZT_INFIL_AREA_PRACT_UNIT_SPECIAL_NONE", "ZT_INFIL_AREA_PRACT_UNIT_SPECIAL_KARST"}, 0.75},
        {{1000, 1000}, {0.5, 40}, {"ZT_INFIL_AREA_PRACT_UNIT_SPECIAL_NONE", "ZT_INFIL_AREA_PRACT_UNIT_SPECIAL_HOTSPOT"}, 15.25},
        {{1000, 1000}, {0.5, 40}, {"ZT_INFIL_AREA_PRACT_UNIT_SPECIAL_NONE", "ZT_INFIL_AREA_PRACT_UNIT_SPECIAL_CONT_SOIL_WO_INFIL"}, 0.25},
        {{1000, N}, {0.5, 40}, {"ZT_INFIL_AREA_PRACT_UNIT_SPECIAL_NONE", "ZT_INFIL_AREA_PRACT_UNIT_SPECIAL_KARST"}, 0.5},
        {{1000, 1000}, {0.5, N}, {"ZT_INFIL_AREA_PRACT_UNIT_SPECIAL_NONE", "ZT_INFIL_AREA_PRACT_UNIT_SPECIAL_KARST"}, 0.25},
    };
    // The last two rows treat a missing value in two ways. An area without a size drops out, which
    // leaves area 1's 0.5. An area without a depth stays in with 0, so the mean is 0.5 / 2 = 0.25.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // The number of areas is set before the three lists are released, as Released sizes them
        // by it.
        numbers->SetDimSize(2);
        CAttr* sizes = Released(limitations, "ZT_INFIL_AREA_AREA");
        CAttr* depths = Released(limitations, "ZT_INFIL_AREA_INFIL_DEPTH");
        CAttr* specials = Released(limitations, "ZT_INFIL_AREA_PRACT_UNIT_SPECIAL");
        for (int k = 0; k < 2; ++k) {
            sizes->SetFloat(c.sizes[k], k, 0, kVariantInterval, "U_FT2");
            depths->SetFloat(c.depths[k], k, 0, kVariantInterval, "U_INCH");
            specials->StoreStr(c.specials[k], k);
        }
        // Called without a run, so that no other function can change the inputs between the cases.
        EXPECT_NE(FnZTLimitationsDesign(nullptr, limitations), -1);
        EXPECT_NEAR(Number(limitations, "ZT_LIMITATIONS_DESIGN_MAX_FULL_CAPTURE_DEPTH", 0, "U_INCH"), c.expected, 1e-9);
        EXPECT_EQ(Text(limitations, "ZT_DESIGN_INIT_TYPE"), "ZT_DESIGN_INIT_TYPE_LIMITATIONS");
    }
    // Any other design: 0, its initial type left alone.
    Param(main, "ZT_DESIGN_INIT_TYPE")->StoreStr("ZT_DESIGN_INIT_TYPE_SURFACE", 0);
    // The main design gets a depth of its own, so that the 0 below comes from the kind of design
    // and not from a lack of input.
    Released(main, "ZT_INFIL_AREA_INFIL_DEPTH")->SetFloat(3, 0, 0, kVariantInterval, "U_INCH");
    FnZTLimitationsDesign(nullptr, main);
    EXPECT_EQ(Number(main, "ZT_LIMITATIONS_DESIGN_MAX_FULL_CAPTURE_DEPTH"), 0);
    EXPECT_EQ(Text(main, "ZT_DESIGN_INIT_TYPE"), "ZT_DESIGN_INIT_TYPE_SURFACE");
}

TEST_F(ZtSiteControls, TheLimitationsDesignsAreasRelaxTheFlaggedTargetsOfTheSitesDesigns) {
    CSubObj* controls = catalog.Open(kFixtureControl);
    // Both edits go to the same row: a removal of 100 percent, and the flag that lets the site's
    // limitations relax it.
    Edit(controls, "ZT_REQ_LIST_REMOVAL_PORTION", "100", 5);
    Edit(controls, "ZT_REQ_LIST_ADJ_FOR_LIMIT", "Yes", 5);
    // Two areas of 1000 ft2 taking in 5 in each, as their results give it, under the site's
    // 1 in storm.
    CSubObj* limitations = StormwaterCore::MakeSub(site, "ZT_SITE_LIMITATIONS_DESIGN_OBJ_PTR", "ZT_INFIL_OBJ");
    ASSERT_NE(limitations, nullptr);
    CAttr* numbers = Param(limitations, "ZT_INFIL_AREA_NUM");
    numbers->SetDimSize(2);
    // The sizes are the test's own, taken off the area inputs' function (which shares the site's
    // area out over the areas).
    CAttr* sizes = Released(limitations, "ZT_INFIL_AREA_AREA");
    sizes->OnSizeChanged(4);
    CAttr* depths = Released(limitations, "ZT_INFIL_AREA_INFIL_DEPTH");
    for (int k = 0; k < 2; ++k) {
        sizes->SetFloat(1000, k, 0, kVariantInterval, "U_FT2");
        depths->SetFloat(5, k, 0, kVariantInterval, "U_INCH");
    }
    testenv::CalculateStoredOutputs(catalog, main);
    // Asked for before the run, so that both ends of the chain, the design's target and the site's
    // fraction, are worked out in it.
    Param(main, "ZT_DESIGN_TARGET_RETENTION_DEPTH_FOR_GREEN");
    Param(site, "ZT_SITE_LIMITATIONS_ADJUST_FRAC");
    catalog.Run();
    // The rest of the test assumes a storm of 1 in, so a different fixture control should stop it
    // here.
    ASSERT_NEAR(Number(site, "ZT_SITE_STORM_DEPTH", 0, "U_INCH"), 1, 1e-9);
    // 5 in against a first flush of 1 in and the ratio limit of 10: half.
    EXPECT_NEAR(Number(site, "ZT_SITE_LIMITATIONS_MAX_FULL_CAPTURE_DEPTH", 0, "U_INCH"), 5, 1e-9);
    EXPECT_NEAR(Number(site, "ZT_SITE_LIMITATIONS_ADJUST_FRAC", 0, "U_FRACTION"), 0.5, 1e-9);
    // The 1 in target times the fraction of 0.5.
    EXPECT_NEAR(Number(main, "ZT_DESIGN_TARGET_RETENTION_DEPTH_FOR_GREEN", 0, "U_INCH"), 0.5, 1e-9);
    // Area 2 on contaminated soil that takes nothing in: 2.5 in, an eighth.
    Edit(limitations, "ZT_INFIL_AREA_PRACT_UNIT_SPECIAL", "ZT_INFIL_AREA_PRACT_UNIT_SPECIAL_CONT_SOIL_WO_INFIL", 1);
    catalog.Run();
    // The mean of 5 and 0. Against ten first flushes of 1 in that is 0.25, and 2 x 0.0625 gives
    // the fraction of 0.125.
    EXPECT_NEAR(Number(site, "ZT_SITE_LIMITATIONS_MAX_FULL_CAPTURE_DEPTH", 0, "U_INCH"), 2.5, 1e-9);
    EXPECT_NEAR(Number(site, "ZT_SITE_LIMITATIONS_ADJUST_FRAC", 0, "U_FRACTION"), 0.125, 1e-9);
    EXPECT_NEAR(Number(main, "ZT_DESIGN_TARGET_RETENTION_DEPTH_FOR_GREEN", 0, "U_INCH"), 0.125, 1e-9);
    EXPECT_TRUE(Rows("ERR_ENGINE_EXCEPTION").empty());
    // A first flush of 0 relaxes nothing.
    Edit(controls, "ZT_INFIL_CNTRL_FIRST_FLUSH_DEPTH", "0");
    // The capture depth is unchanged in this run, so the fraction of 1 comes from the first flush
    // alone.
    catalog.Run();
    EXPECT_EQ(Number(site, "ZT_SITE_LIMITATIONS_ADJUST_FRAC", 0, "U_FRACTION"), 1);
}

TEST_F(ZtSiteControls, TheSummaryOfAnEmptyRowIsFalseWithoutValuesAndTheOtherRowsAreCurrent) {
    const struct {
        const char* name;
        const char* text;
    } words[] = {{"ZT_INFIL_ACCEPTABLE_OVERALL_WORD", "YELLOW"},
                 {"ZT_INFIL_ACCEPTABLE_RETENTION_WORD", "GREEN"},
                 {"ZT_INFIL_ACCEPTABLE_TSS_REMOVAL_WORD", "YELLOW"},
                 {"ZT_INFIL_ACCEPTABLE_CAPTURE_WORD", "GREEN"}};
    // The rating words are fixed by the test, two of them GREEN and two YELLOW, to show that only
    // GREEN counts as acceptable.
    for (const auto& word : words) Released(main, word.name)->StoreStr(word.text, 0);
    Released(main, "ZT_INFIL_NET_INFIL_DEPTH")->SetFloat(0.8, 0, 0, kVariantInterval, "U_INCH");
    Released(main, "ZT_INFIL_PORTION_FIRST_FLUSH_RETAINED")->SetFloat(70, 0, 0, kVariantInterval, "U_PERCENT");
    Released(main, "ZT_INFIL_PORTION_FIRST_FLUSH_REMOVE_BY_REDUCTION")->SetFloat(60, 0, 0, kVariantInterval, "U_PERCENT");
    Released(main, "ZT_INFIL_ACTIVE_TREATMENT_RATIO")->SetFloat(4, 0, 0, kVariantInterval, nullptr);
    CAttr* designs = Param(site, kMainDesigns);
    // Gives the list a second row that holds no design, which the summary has to step over without
    // losing the first.
    designs->SetDimSize(2);
    ASSERT_EQ(designs->StoreStr("", 1), 1);
    Param(site, "ZT_SITE_DESIGN_ACCEPTABLE_RETENTION");
    // The captured messages are kept in a static list, so it is emptied here to leave only those
    // of the next run.
    testenv::MessageCapture::asked.clear();
    catalog.Run();
    // In the order of the names below: overall YELLOW, retention GREEN, TSS removal YELLOW,
    // capture GREEN.
    const int flags[] = {0, 1, 0, 1};
    const char* names[] = {"ZT_SITE_DESIGN_ACCEPTABLE_OVERALL", "ZT_SITE_DESIGN_ACCEPTABLE_RETENTION",
                           "ZT_SITE_DESIGN_ACCEPTABLE_TSS_REMOVAL", "ZT_SITE_DESIGN_ACCEPTABLE_CAPTURE"};
    for (int f = 0; f < 4; ++f) {
        EXPECT_EQ(Param(site, names[f])->GetInt(0, 0), flags[f]) << names[f];
        // The flags of the empty row are 0 and not missing, whereas its numbers further down are
        // the no-value number.
        EXPECT_EQ(Param(site, names[f])->GetInt(1, 0), 0) << names[f];
    }
    // The four numbers use different values, 0.8, 70, 60 and 4, so a result copied into the wrong
    // column would show.
    EXPECT_NEAR(Number(site, "ZT_SITE_DESIGN_VOL_REDUCTION", 0, "U_INCH"), 0.8, 1e-9);
    EXPECT_NEAR(Number(site, "ZT_SITE_DESIGN_POLLUTANT_REMOVED", 0, "U_PERCENT"), 70, 1e-9);
    EXPECT_NEAR(Number(site, "ZT_SITE_DESIGN_ACTON_VOL_CAPTURE", 0, "U_PERCENT"), 60, 1e-9);
    EXPECT_NEAR(Number(site, "ZT_SITE_DESIGN_ACTIVE_TREATMENT_RATIO"), 4, 1e-9);
    EXPECT_EQ(Number(site, "ZT_SITE_DESIGN_COMPL_SCORE"), N) << "no objective";
    for (const char* name : {"ZT_SITE_DESIGN_VOL_REDUCTION", "ZT_SITE_DESIGN_POLLUTANT_REMOVED", "ZT_SITE_DESIGN_ACTON_VOL_CAPTURE",
                             "ZT_SITE_DESIGN_ACTIVE_TREATMENT_RATIO", "ZT_SITE_DESIGN_COMPL_SCORE"})
        EXPECT_EQ(Number(site, name, 1), N) << name;
    // The message counts rows from 1, so the empty row at index 1 is reported as 2.
    EXPECT_EQ(Rows("MB_ZT_SITE_DESIGN_ROW_EMPTY"), std::set<std::string>{"zt-rrat-sites\\fixture:2"});
    EXPECT_TRUE(Rows("ERR_ENGINE_EXCEPTION").empty());
    // An empty row is a normal state for the function: called again directly, it does not answer
    // -1.
    EXPECT_NE(FnZTSiteDesignResults(nullptr, site), -1);

    // An objective named for design 1: its portion score.
    CAttr* objectives = Released(site, "ZT_SITE_DESIGN_COMPL_OBJECTIVE_OBJ_PTR");
    objectives->StoreStr("zt-rrat-objectives\\fixture", 0);
    CSubObj* results = StormwaterCore::Sub(main, "ZT_DESIGN_OBJECTIVE_RESULTS_PTR");
    ASSERT_NE(results, nullptr);
    // The score is stored by hand, so the summary's 55 can only have been copied from the design's
    // results.
    Released(results, "ZT_DESIGN_OBJECTIVE_PORTION_SCORE")->SetFloat(55, 0, 0, kVariantInterval, "U_PERCENT");
    FnZTSiteDesignResults(nullptr, site);
    EXPECT_NEAR(Number(site, "ZT_SITE_DESIGN_COMPL_SCORE", 0, "U_PERCENT"), 55, 1e-9);
    objectives->StoreStr("#ENTRY_NONE", 0);
    // Taking the objective away must also clear the 55 of the call before, although the design's
    // results still hold it.
    FnZTSiteDesignResults(nullptr, site);
    EXPECT_EQ(Number(site, "ZT_SITE_DESIGN_COMPL_SCORE"), N);
}

}  // namespace
