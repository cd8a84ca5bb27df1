// The targets of the fixture's designs through the edit road and the engine: the levels of the
// controls' requirement list scaled by the first-flush depth, the incentive reduction capped by
// the controls' maximum, the defaults of a design without controls, the site's adjustment of a
// flagged level, and the site-limitations design's targets.
#include <gtest/gtest.h>

#include <string>

#include "framework/catalog/attr.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/outputs.h"
#include "science/stormwater/zt_area_props.h"
#include "tests/science/stormwater/stormwater_core.h"
#include "tests/science/stormwater/zt_calculated_outputs.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::StormwaterCore;

// Checks how a design's depth and percentage targets follow from its storm, its controls and its
// site. The fixture opens a stand-alone design and the controls, stores the inputs and runs the
// engine once, so each test starts from calculated values. Most tests then edit the controls or
// the design, run the engine again and compare attributes read in inches or percent. Edits must
// come before the run that is to use them; the last test instead calls the target function
// directly.
constexpr const char* kTargetDepth = "ZT_INFIL_TARGET_FIRST_FLUSH_DEPTH";
constexpr const char* kRetentionGreen = "ZT_DESIGN_TARGET_RETENTION_DEPTH_FOR_GREEN";
constexpr const char* kRetentionYellow = "ZT_DESIGN_TARGET_RETENTION_DEPTH_FOR_YELLOW";
constexpr const char* kFlushGreen = "ZT_DESIGN_MAX_FIRST_FLUSH_DEPTH_FOR_GREEN";
constexpr const char* kFlushYellow = "ZT_DESIGN_MAX_FIRST_FLUSH_DEPTH_FOR_YELLOW";
// The order is that of the requirement list's first four entries, because the scaling test pairs
// this array with its expected levels by index.
constexpr const char* kFractions[] = {"ZT_DESIGN_TARGET_TSS_REMOVAL_FOR_YELLOW", "ZT_DESIGN_TARGET_TSS_REMOVAL_FOR_GREEN",
                                      "ZT_DESIGN_TARGET_CAPTURE_FOR_YELLOW", "ZT_DESIGN_TARGET_CAPTURE_FOR_GREEN"};

class ZtDesignTargets : public ::testing::Test {
protected:
    StormwaterCore catalog;
    testenv::MessageCapture messages;
    CSubObj* design = nullptr;
    CSubObj* controls = nullptr;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        design = catalog.StandAloneDesign();
        controls = catalog.Open("zt-rrat-controls\\fixture");
        ASSERT_NE(design, nullptr);
        ASSERT_NE(controls, nullptr);
        StormwaterCore::StoreFixtureInputs(design);
        testenv::CalculateStoredOutputs(catalog, design);
        // The result is dropped on purpose: asking for the parameter makes the target depth one of
        // the outputs the following run calculates.
        Param(design, kTargetDepth);
        catalog.Run();
    }
    static CAttr* Param(CSubObj* object, const char* name) { return StormwaterCore::Param(object, name); }
    static double Inches(CSubObj* object, const char* name) {
        return Param(object, name)->GetFloat(0, 0, kVariantInterval, "U_INCH");
    }
    static double Percent(CSubObj* object, const char* name) {
        return Param(object, name)->GetFloat(0, 0, kVariantInterval, "U_PERCENT");
    }
    static void Edit(CSubObj* object, const char* name, const std::string& text, int index = 0) {
        StormwaterCore::Edit(object, name, text, index);
    }
    /// The design's storm depth let go of the storm and set, as a user may.
    void DesignStorm(double inches) {
        CAttr* storm = Param(design, "ZT_INFIL_STORM_DEPTH");
        // Without its calculation function the storm depth keeps the value set next; otherwise a
        // run could calculate it again from the controls' storm.
        storm->SetCalcFn("");
        storm->SetFloat(inches, 0, 0, kVariantInterval, "U_INCH");
        // The value is set directly, not through the edit road, so the change is announced for the
        // depending targets to follow in the next run.
        AnnounceChange(storm);
    }
    // The depth is edited on the storm held under the controls, so it reaches the design only
    // through its link to them and a run.
    void StormDepth(const char* inches) {
        CSubObj* storm = StormwaterCore::Sub(StormwaterCore::Sub(controls, "ZT_RRAT_STORM_OBJ_PTR"), "ZT_RRAT_STORM_TYPE_II_PTR");
        Edit(storm, "ZT_RRAT_STORM_TYPE2_DEPTH", inches);
    }
};

TEST_F(ZtDesignTargets, TheRequirementLevelsScaleWithTheFirstFlushAndIncentivesReduceItUpToTheirMaximum) {
    StormDepth("0.8");
    // Entries 0 to 3 are the percentages of kFractions, 4 and 5 the retention levels for yellow
    // and green, 6 and 7 the first-flush levels for yellow and green.
    const char* levels[] = {"60", "70", "40", "50", "85", "100", "30", "20"};
    for (int k = 0; k < 8; ++k) Edit(controls, "ZT_REQ_LIST_REMOVAL_PORTION", levels[k], k);
    Edit(controls, "ZT_INFIL_CNTRL_MAX_REDUCTION", "10");
    Edit(controls, "ZT_INFIL_CNTRL_BUFFER_REDUCTION", "20");
    Edit(controls, "ZT_INFIL_CNTRL_REDEVELOPMENT_REDUCTION", "10");
    // Incentives of 100 % x 20 % and 50 % x 10 %: 25 %, capped at 10 %.
    Edit(design, "ZT_DESIGN_INCENTIVE_BUFFER_PORTION", "100");
    Edit(design, "ZT_DESIGN_INCENTIVE_REDEV_PORTION", "50");
    catalog.Run();
    ASSERT_NEAR(Inches(design, "ZT_INFIL_STORM_DEPTH"), 0.8, 1e-9);
    // The first flush is the storm's 0.8 in, below the control's 1 in.
    EXPECT_NEAR(Inches(design, kRetentionGreen), 0.8, 1e-9);
    // Depth levels are portions of the first flush: 85 % of 0.8 in is 0.68, and the 30 % and 20 %
    // below give 0.24 and 0.16. The four removal and capture levels stay unscaled.
    EXPECT_NEAR(Inches(design, kRetentionYellow), 0.68, 1e-9);
    EXPECT_NEAR(Inches(design, kFlushYellow), 0.24, 1e-9);
    EXPECT_NEAR(Inches(design, kFlushGreen), 0.16, 1e-9);
    const double fractions[] = {60, 70, 40, 50};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(Percent(design, kFractions[k]), fractions[k], 1e-9) << kFractions[k];
    // The capped reduction applies to the first flush: 0.8 x (1 - 0.10) = 0.72.
    EXPECT_NEAR(Inches(design, kTargetDepth), 0.72, 1e-9);

    // Incentives below the maximum reduce in full; a storm above the control's depth leaves it.
    Edit(controls, "ZT_INFIL_CNTRL_MAX_REDUCTION", "50");
    StormDepth("3");
    catalog.Run();
    EXPECT_NEAR(Inches(design, kRetentionGreen), 1.0, 1e-9);
    // With the maximum at 50 % the whole 25 % counts: 1.0 x (1 - 0.25) = 0.75.
    EXPECT_NEAR(Inches(design, kTargetDepth), 0.75, 1e-9);
}

TEST_F(ZtDesignTargets, WithoutControlsTheTargetsAreTheDefaults) {
    DesignStorm(0.6);
    // The edit empties the design's link to its controls, so no requirement list, maximum or
    // incentive percentage is left to read.
    Edit(design, "ZT_INFIL_CNTRL_OBJ_PTR", "#ENTRY_NONE");
    catalog.Run();
    for (const char* name : kFractions) EXPECT_NEAR(Percent(design, name), 100, 1e-9) << name;
    EXPECT_EQ(Inches(design, kRetentionGreen), 0);
    EXPECT_EQ(Inches(design, kRetentionYellow), 0);
    EXPECT_NEAR(Inches(design, kFlushGreen), 0.6, 1e-9);
    EXPECT_NEAR(Inches(design, kFlushYellow), 0.6, 1e-9);
    EXPECT_NEAR(Inches(design, kTargetDepth), 0.6, 1e-9);
    // A storm of 0.6 in was taken whole; one of 1.5 in shows that the default target depth stops
    // at 1 in.
    DesignStorm(1.5);
    catalog.Run();
    EXPECT_NEAR(Inches(design, kTargetDepth), 1.0, 1e-9);
}

TEST_F(ZtDesignTargets, TheSitesAdjustmentRelaxesOnlyTheFlaggedLevels) {
    CSubObj* main = catalog.MainDesign();
    CSubObj* site = catalog.Site();
    ASSERT_NE(main, nullptr);
    testenv::CalculateStoredOutputs(catalog, main);
    CAttr* adjust = Param(site, "ZT_SITE_LIMITATIONS_ADJUST_FRAC");
    adjust->SetCalcFn("");
    adjust->SetFloat(0.5, 0, 0, kVariantInterval, "U_FRACTION");
    // Entry 5, green retention, is flagged below, while entry 3, green capture, is not. Only the
    // first is halved: 100 % x 0.5 x 1 in = 0.5 in, and the capture stays at 90 %.
    Edit(controls, "ZT_REQ_LIST_REMOVAL_PORTION", "100", 5);
    Edit(controls, "ZT_REQ_LIST_REMOVAL_PORTION", "90", 3);
    Edit(controls, "ZT_REQ_LIST_ADJ_FOR_LIMIT", "Yes", 5);
    Param(main, kTargetDepth);
    catalog.Run();
    EXPECT_NEAR(Inches(main, kRetentionGreen), 0.5, 1e-9);
    EXPECT_NEAR(Percent(main, "ZT_DESIGN_TARGET_CAPTURE_FOR_GREEN"), 90, 1e-9);
    // The stand-alone design has no site: nothing is relaxed.
    EXPECT_NEAR(Inches(design, kRetentionGreen), 1.0, 1e-9);
}

TEST_F(ZtDesignTargets, TheSiteLimitationsDesignAimsAtTheWholeStorm) {
    CSubObj* limitations = StormwaterCore::MakeSub(catalog.Site(), "ZT_SITE_LIMITATIONS_DESIGN_OBJ_PTR", "ZT_INFIL_OBJ");
    ASSERT_NE(limitations, nullptr);
    CAttr* storm = Param(limitations, "ZT_INFIL_STORM_DEPTH");
    storm->SetCalcFn("");
    storm->SetFloat(0.7, 0, 0, kVariantInterval, "U_INCH");
    // The function is called without an attribute and without an engine run; -1 is the result that
    // must not come back. The target then equals the full 0.7 in set above, and the four green and
    // yellow depths hold no value.
    EXPECT_NE(FnZTInfilTargetFirstInfilDepth(nullptr, limitations), -1);
    EXPECT_NEAR(Inches(limitations, kTargetDepth), 0.7, 1e-9);
    for (const char* name : {kRetentionGreen, kRetentionYellow, kFlushGreen, kFlushYellow})
        EXPECT_EQ(Param(limitations, name)->GetFloat(0, 0, kVariantInterval, nullptr), kNoValueFloat) << name;
}

}  // namespace
