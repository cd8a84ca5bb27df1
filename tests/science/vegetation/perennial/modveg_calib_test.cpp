// The production calibration of a perennial through the engine on the real model catalog, its
// production edited through the edit road: the ideal run and the canopy-mass values follow each
// edit in one run, and a total production that leaves no forage target is reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "tests/science/vegetation/vegetation_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::MessageCapture;
using testenv::VegetationCore;

// Drives a stored perennial through edits of its production and compares what the engine then
// yields. Each test opens "grass" and calls Read, which runs the engine once and copies the
// results out by value, so figures taken before a later edit or run stay usable. Correctness is
// judged in two ways: against a second stored perennial given the same production, and against
// fixed figures. Captured messages sit in a list shared by the whole class, so a test that counts
// them clears it before the run it wants to measure.
struct Results {
    double prodMax = 0, largestLive = 0, annual = 0, largestHeight = 0, canopyMass = 0, target = 0;
};

struct Calibration : ::testing::Test {
    VegetationCore catalog;
    // A fatal failure here makes the framework skip the test body, so no test runs on a catalog
    // that did not start.
    void SetUp() override { ASSERT_TRUE(catalog.Started()); }

    // The maximum starts at 0, so an attribute with no rows, or with only negative values, gives
    // 0.
    static double Largest(CSubObj* object, const char* name, const char* unit) {
        CAttr* attr = VegetationCore::Param(object, name);
        double largest = 0;
        for (int i = 0; i < attr->GetCount(); ++i)
            largest = std::max(largest, attr->GetFloat(i, 0, kVariantInterval, unit));
        return largest;
    }
    /// The ideal run's results and the canopy-mass value of the perennial after an engine run.
    Results Read(CSubObj* perennial) {
        CSubObj* values = VegetationCore::Sub(perennial, "VEG_PERENN_CANOPY_MASS_VALUES_PTR");
        for (const char* name : {"MODVEG_IDEAL_PROD_MAX_BIOMASS", "MODVEG_IDEAL_LIVE_ABOVEGROUND_BIOMASS",
                                 "MODVEG_AVG_ANN_IDEAL_BIOMASS_PROD", "MODVEG_IDEAL_HEIGHT"})
            VegetationCore::Param(perennial, name);
        VegetationCore::Param(values, "VEG_CANOPY_MASS_OVERALL_BIOMASS_AT_MAX_CANOPY");
        // The result attributes are fetched before this run and their values read only after it,
        // so Results holds the state after one run, never a mix of two.
        catalog.Run();
        Results r;
        r.prodMax = VegetationCore::Value(perennial, "MODVEG_IDEAL_PROD_MAX_BIOMASS", 0, "U_POUND_P_AC");
        r.largestLive = Largest(perennial, "MODVEG_IDEAL_LIVE_ABOVEGROUND_BIOMASS", "U_POUND_P_AC");
        r.annual = VegetationCore::Value(perennial, "MODVEG_AVG_ANN_IDEAL_BIOMASS_PROD", 0, "U_LB_P_AC_YR");
        r.largestHeight = Largest(perennial, "MODVEG_IDEAL_HEIGHT", "U_INCH");
        r.canopyMass =
            VegetationCore::Value(values, "VEG_CANOPY_MASS_OVERALL_BIOMASS_AT_MAX_CANOPY", 0, "U_POUND_P_AC");
        r.target = VegetationCore::Value(perennial, "VEG_PERENN_ANNUAL_POT_FORAGE_PROD", 0, "U_LB_P_AC_YR");
        return r;
    }
    // The forage target is left out of this comparison; only the third test looks at it. The
    // tolerance is absolute, 0.01 in each figure's own unit.
    static void ExpectSame(const Results& got, const Results& want, const std::string& what) {
        EXPECT_NEAR(got.prodMax, want.prodMax, 0.01) << what;
        EXPECT_NEAR(got.largestLive, want.largestLive, 0.01) << what;
        EXPECT_NEAR(got.annual, want.annual, 0.01) << what;
        EXPECT_NEAR(got.largestHeight, want.largestHeight, 0.01) << what;
        EXPECT_NEAR(got.canopyMass, want.canopyMass, 0.01) << what;
    }
    static int Reports(const char* key) {
        return static_cast<int>(std::count_if(MessageCapture::asked.begin(), MessageCapture::asked.end(),
                                              [&](const auto& asked) { return asked.text == key; }));
    }
};

TEST_F(Calibration, OneRunAfterAProductionEditBringsTheIdealRunAndTheCanopyMassUpToDate) {
    CSubObj* grass = catalog.Perennial("grass");
    ASSERT_NE(grass, nullptr);
    // Results exist before the first edit, so a stale value would show up in the comparisons
    // below.
    Read(grass);
    // The production goes down, up and down again, so a result left over from the previous step
    // would not match.
    for (double production : {4000.0, 12000.0, 8000.0}) {
        const std::string text = std::to_string(static_cast<int>(production));
        ASSERT_EQ(VegetationCore::Edit(grass, "VEG_PERENN_ANNUAL_PROD", text, 0, "U_LB_P_AC_YR"), 1) << text;
        const Results edited = Read(grass);
        // The same perennial stored with the production.
        CFileObj* stored = catalog.Vegetation("stored" + text);
        ASSERT_NE(stored, nullptr);
        CSubObj* reference = VegetationCore::Sub(stored, "VEG_PERENNIAL_PTR");
        // Any result from 0 up passes here, while the edit of grass above must return exactly 1.
        ASSERT_GE(VegetationCore::Edit(reference, "VEG_PERENN_ANNUAL_PROD", text, 0, "U_LB_P_AC_YR"), 0);
        ExpectSame(edited, Read(reference), text);
        // Agreement with the stored perennial would also hold if both were wrong alike, so one
        // production is pinned to figures.
        if (production == 12000) {
            EXPECT_NEAR(edited.largestLive, 2068.66, 0.01);
            EXPECT_NEAR(edited.annual, 11878.06, 0.01);
            EXPECT_NEAR(edited.largestHeight, 16.53, 0.01);
            EXPECT_NEAR(edited.canopyMass, 2068.66, 0.01);
        }
    }
}

TEST_F(Calibration, AnApplyAfterTheProductionEditsTakesTheEditedStand) {
    CSubObj* grass = catalog.Perennial("grass");
    ASSERT_NE(grass, nullptr);
    Read(grass);
    for (const char* production : {"4000", "12000"}) {
        ASSERT_EQ(VegetationCore::Edit(grass, "VEG_PERENN_ANNUAL_PROD", production, 0, "U_LB_P_AC_YR"), 1);
        Read(grass);
    }
    // The edit chooses how the stand is applied; the run after it must leave the vegetation on the
    // matching choice, checked below.
    ASSERT_EQ(VegetationCore::Edit(grass, "VEG_PERENNIAL_APPLY_PARAM", "No"), 1);
    catalog.Run();
    CSubObj* vegetation = grass->GetFile();
    ASSERT_NE(vegetation, nullptr);
    ASSERT_EQ(VegetationCore::Param(vegetation, "VEG_CHOICE_WHERE_GET_VALUES")->GetStr(0),
              "VEG_CHOICE_WHERE_GET_VALUES_PERENNIAL_APPLY_WO_OPS");
    // The chart takes the 2069 lb/ac the model grows, not the 15 lb/ac of the production before.
    EXPECT_NEAR(VegetationCore::Value(vegetation, "VEG_NORMAL_YIELD_BIOMASS", 0, "U_POUND_P_AC"), 2068.66,
                0.01);
    // The peak of the biomass series must equal the yield biomass above, so both come from the
    // same edited stand.
    EXPECT_NEAR(Largest(vegetation, "VEG_BIOMASS", "U_POUND_P_AC"), 2068.66, 0.01);
}

TEST_F(Calibration, ATotalProductionThatLeavesNoForageIsReportedOnce) {
    CSubObj* grass = catalog.Perennial("grass");
    ASSERT_NE(grass, nullptr);
    MessageCapture::asked.clear();
    EXPECT_NEAR(Read(grass).target, 388.32, 0.01);
    EXPECT_EQ(Reports("MB_VEG_PERENN_NO_FORAGE_TARGET"), 0);

    ASSERT_EQ(VegetationCore::Edit(grass, "VEG_PERENN_ANNUAL_PROD", "4000", 0, "U_LB_P_AC_YR"), 1);
    // Cleared after the edit, so the count covers only the messages of the run inside Read.
    MessageCapture::asked.clear();
    const Results low = Read(grass);
    EXPECT_EQ(low.target, 0);
    EXPECT_LT(low.largestLive, 20) << "the kept calibration: a stand of almost nothing";
    // Fatal on purpose: the loop below checks nothing unless the message is present.
    ASSERT_EQ(Reports("MB_VEG_PERENN_NO_FORAGE_TARGET"), 1);
    for (const auto& asked : MessageCapture::asked) {
        if (asked.text != "MB_VEG_PERENN_NO_FORAGE_TARGET") continue;
        EXPECT_EQ(asked.arg1, "vegetations\\grass");
        // The numbers are searched for inside the argument, so the wording around them is free to
        // change.
        EXPECT_NE(asked.arg2.find("4000"), std::string::npos) << asked.arg2;
        EXPECT_NE(asked.arg2.find("1300"), std::string::npos) << asked.arg2;
    }
}

}  // namespace
