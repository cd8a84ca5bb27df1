// A vegetation's yield side: the biomass-yield line through two points with the low point of a
// falling line, the normal yield's biomass and ratio, the growth chart scaled to a new yield,
// and the interlocks of the two points and of the residue shares.
#include "science/vegetation/veg_yield.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/util/text_helpers.h"
#include "science/vegetation/daily/veg_instance.h"
#include "tests/science/management/management_core.h"
#include "tests/science/vegetation/vegetation_core.h"

namespace {

using testenv::ManagementCore;
using testenv::MessageCapture;
using testenv::VegetationCore;

CAttr* Param(CSubObj* object, const char* name) { return ManagementCore::Param(object, name); }
double Value(CSubObj* object, const char* name, int row = 0, const char* unit = nullptr) {
    return Param(object, name)->GetFloat(row, 0, kVariantInterval, unit);
}
// Writes the rows from 0 on and leaves the row count alone, so callers size the table first, as
// the residue test does with VEG_RES.
void Column(CSubObj* object, const char* name, const std::vector<double>& values, const char* unit = nullptr) {
    for (size_t i = 0; i < values.size(); ++i) ManagementCore::Set(object, name, values[i], unit, static_cast<int>(i));
}

// Gives each test a corn vegetation with 56 lb per harvest unit and a normal yield of 200 units
// per acre, plus its sub-object with the two biomass-yield points. The tests set inputs and then
// call the calculation functions directly, so each result can be traced to one call.
struct VegYield : ::testing::Test {
    ManagementCore catalog;
    CFileObj* vegetation = nullptr;
    CSubObj* points = nullptr;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        vegetation = catalog.Vegetation("corn", 56, 200);
        ASSERT_NE(vegetation, nullptr);
        points = VegetationCore::Sub(vegetation, "VEG_BIOMASS_YIELD_PTR");
        ASSERT_NE(points, nullptr);
        // The captured messages are static and outlive a single test, so they are cleared last,
        // after the catalog and the vegetation have been built.
        MessageCapture::asked.clear();
    }
    // Only stores the two points, yields per acre and biomass in lb/ac. The line changes when
    // FnVegMaxBiomassCoeff is called afterwards.
    void Points(double y1, double b1, double y2, double b2) {
        ManagementCore::Set(points, "VEG_ALTERNATE_YIELD_1", y1, "U_NUM_P_ACRE");
        ManagementCore::Set(points, "VEG_ALT_YIELD_BIOMASS_1", b1, "U_POUND_P_AC");
        ManagementCore::Set(points, "VEG_ALTERNATE_YIELD_2", y2, "U_NUM_P_ACRE");
        ManagementCore::Set(points, "VEG_ALT_YIELD_BIOMASS_2", b2, "U_POUND_P_AC");
    }
};

TEST_F(VegYield, TheLineRunsThroughBothPointsAndAFallingOneKeepsItsLowPoint) {
    // First row: slope (9000 - 6000) / 100 = 30 and intercept 6000 - 30 x 100 = 3000. A falling
    // line has slope -10 and intercept 7000, and its low point is the one with the smaller yield,
    // whichever is given first. With yields only 0.5 apart the line runs from the origin through
    // the first point, 6000 / 100 = 60; if that first yield is 0 as well, the slope is 1.
    const struct {
        double y1, b1, y2, b2;
        double a, b, lowYield, lowBiomass;
    } cases[] = {
        {100, 6000, 200, 9000, 3000, 30, 0, 0},
        {100, 6000, 200, 5000, 7000, -10, 100, 6000},
        {200, 5000, 100, 6000, 7000, -10, 100, 6000},
        {100, 6000, 100.5, 7000, 0, 60, 0, 0},
        {0, 6000, 0.5, 7000, 0, 1, 0, 0},
    };
    for (const auto& c : cases) {
        Points(c.y1, c.b1, c.y2, c.b2);
        FnVegMaxBiomassCoeff(nullptr, vegetation);
        EXPECT_NEAR(Value(vegetation, "VEG_BIOMASS_COEFF_A"), c.a, 1e-9) << c.y1 << " " << c.y2 << " " << c.b2;
        EXPECT_NEAR(Value(vegetation, "VEG_BIOMASS_COEFF_B"), c.b, 1e-9) << c.y1 << " " << c.y2 << " " << c.b2;
        EXPECT_DOUBLE_EQ(Value(vegetation, "VEG_BIOMASS_COEFF_LOW_YIELD"), c.lowYield) << c.y1 << " " << c.b2;
        EXPECT_DOUBLE_EQ(Value(vegetation, "VEG_BIOMASS_COEFF_LOW_BIOMASS"), c.lowBiomass) << c.y1 << " " << c.b2;
    }
    Points(100, 6000, 200, 5000);
    FnVegMaxBiomassCoeff(nullptr, vegetation);
    // Below the low point (100, 6000) the biomass follows a straight line to the origin, 6000 x 50
    // / 100 = 3000, where the falling line itself would give 7000 - 10 x 50 = 6500.
    EXPECT_DOUBLE_EQ(VegBiomassFromYield(vegetation, 50), 3000) << "below the low point the biomass falls to 0";
    EXPECT_DOUBLE_EQ(VegBiomassFromYield(vegetation, 150), 5500);
}

TEST_F(VegYield, TheNormalYieldsBiomassResetsAMissingYieldAndGuardsTheRatio) {
    // With intercept 0 and slope 40 the biomass is 40 times the yield, so the 8000 expected below
    // proves that the reset yield of 200 was used and not the 0 just stored.
    ManagementCore::Set(vegetation, "VEG_BIOMASS_COEFF_A", 0, nullptr);
    ManagementCore::Set(vegetation, "VEG_BIOMASS_COEFF_B", 40, nullptr);
    ManagementCore::Set(vegetation, "VEG_NUM_HARV_UNITS", 0, "U_NUM_P_ACRE");
    FnVegValues(nullptr, vegetation);
    EXPECT_DOUBLE_EQ(Value(vegetation, "VEG_NUM_HARV_UNITS", 0, "U_NUM_P_ACRE"), 200) << "reset to its default";
    EXPECT_DOUBLE_EQ(Value(vegetation, "VEG_NORMAL_YIELD_BIOMASS", 0, "U_POUND_P_AC"), 8000);
    EXPECT_NEAR(Value(vegetation, "VEG_NORMAL_BIOMASS_YIELD_RATIO"), 8000.0 / (56 * 200), 1e-12);
    EXPECT_TRUE(MessageCapture::asked.empty());

    // The ratio divides by mass per unit times yield, so a mass of 0 leaves it without a value and
    // raises one message. The biomass needs no mass and is still 40 x 150 = 6000.
    ManagementCore::Set(vegetation, "VEG_MASS_PER_HARV_UNIT", 0, "U_POUND");
    ManagementCore::Set(vegetation, "VEG_NUM_HARV_UNITS", 150, "U_NUM_P_ACRE");
    FnVegValues(nullptr, vegetation);
    EXPECT_DOUBLE_EQ(Value(vegetation, "VEG_NORMAL_YIELD_BIOMASS", 0, "U_POUND_P_AC"), 6000) << "still written";
    EXPECT_EQ(Value(vegetation, "VEG_NORMAL_BIOMASS_YIELD_RATIO"), kNoValueFloat);
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_VEG_NO_YIELD_MASS"}) << "once";
}

// Adds a second vegetation with a three-row growth chart, and the sub-object of the corn that
// scales this chart to a new yield. SetUp links the two and brings over the dates; each test then
// calls Scale and reads the scaled columns.
struct AltChart : VegYield {
    CFileObj* old = nullptr;
    CSubObj* chart = nullptr;
    void SetUp() override {
        // The base set-up must come first, since it starts the catalog and creates the vegetation
        // whose sub-object is fetched below.
        VegYield::SetUp();
        old = catalog.Vegetation("old", 56, 100);
        ASSERT_NE(old, nullptr);
        CAttr* dates = Param(old, "VEG_DATE");
        dates->SetDimSize(3);
        for (int i = 0; i < 3; ++i) CAttr::SetIntAt(dates, 30 * i, i, 0);
        Column(old, "CANOPY_COVER", {20, 60, 30}, "U_PERCENT");
        Column(old, "LIVE_SURF_COVER", {10, 40, 60}, "U_PERCENT");
        Column(old, "FALL_HEIGHT", {0.5, 2, 1}, "U_FOOT");
        Column(old, "ROOT_MASS", {100, 400, 300}, "U_POUND_P_AC");
        // Intercept 0 and slope 50 make biomass proportional to yield: 100 units give 5000 lb/ac,
        // equal to the normal biomass set below, so a new yield of 100 scales by 1 and one of 400
        // by 4.
        ManagementCore::Set(old, "VEG_BIOMASS_COEFF_A", 0, nullptr);
        ManagementCore::Set(old, "VEG_BIOMASS_COEFF_B", 50, nullptr);
        ManagementCore::Set(old, "VEG_NORMAL_YIELD_BIOMASS", 5000, "U_POUND_P_AC");
        chart = VegetationCore::Sub(vegetation, "VEG_ALT_GROWTH_CHART_PTR");
        ASSERT_NE(chart, nullptr);
        // The chart must point at the old vegetation before FnAltVegDateValues runs, because the
        // dates 0, 30 and 60 come from there.
        ASSERT_EQ(AttrSetStr(Param(chart, "OLD_VEG_PTR"), "vegetations\\old", 0, 0, ""), 1);
        FnAltVegDateValues(nullptr, chart);
    }
    void Scale(double newYield) {
        ManagementCore::Set(chart, "NEW_YIELD", newYield, "U_NUM_P_ACRE");
        FnAltVegValues(nullptr, chart);
    }
    std::vector<double> Scaled(const char* name, const char* unit) {
        std::vector<double> values;
        for (int i = 0; i < 3; ++i) values.push_back(Value(chart, name, i, unit));
        return values;
    }
};

TEST_F(AltChart, ANewYieldScalesTheOldChartByItsBiomass) {
    ASSERT_EQ(Param(chart, "ALT_VEG_DATE")->GetCount(), 3);
    EXPECT_EQ(Param(chart, "ALT_VEG_DATE")->GetIntAt(2, 0), 60);
    Scale(100);
    EXPECT_EQ(Scaled("ALT_CANOPY_COVER", "U_PERCENT"), (std::vector<double>{20, 60, 30})) << "the same biomass";
    EXPECT_DOUBLE_EQ(Value(chart, "OLD_YIELD", 0, "U_NUM_P_ACRE"), 100);
    EXPECT_EQ(Param(chart, "VEG_ALT_HARV_UNITS")->GetStr(0), "Bushels");

    Scale(400);  // four times the biomass
    // Covers grow with the square root of the biomass ratio and stop at 100 percent: 20 x 2 = 40,
    // 60 x 2 = 120 held at 100, 30 x 2 = 60.
    EXPECT_EQ(Scaled("ALT_CANOPY_COVER", "U_PERCENT"), (std::vector<double>{40, 100, 60}));
    EXPECT_EQ(Scaled("ALT_LIVE_SURF_COVER", "U_PERCENT"), (std::vector<double>{20, 80, 100}));
    const std::vector<double> heights = Scaled("ALT_FALL_HEIGHT", "U_FOOT");
    // The fall height grows with the ratio to the power 0.2, so four times the biomass raises 2 ft
    // to about 2.64 ft.
    EXPECT_NEAR(heights[1], 2 * std::pow(4, 0.2), 1e-12);
    EXPECT_NEAR(std::pow(4, 0.2), 1.32, 0.01);
    // Root mass follows the ratio itself, 100 x 4 = 400, with no upper limit reached here.
    EXPECT_EQ(Scaled("ALT_ROOT_MASS", "U_POUND_P_AC"), (std::vector<double>{400, 1600, 1200}));
}

TEST_F(AltChart, WithoutANormalBiomassTheScaledColumnsHoldNoValue) {
    // Fills the columns with real values first, so that finding no value later shows they were
    // overwritten and not just left unset.
    Scale(400);
    ManagementCore::Set(old, "VEG_NORMAL_YIELD_BIOMASS", 0, "U_POUND_P_AC");
    ManagementCore::Set(old, "VEG_NUM_HARV_UNITS", 120, "U_NUM_P_ACRE");
    // Drops whatever the first scaling reported, so the single message expected below belongs to
    // the second call.
    MessageCapture::asked.clear();
    Scale(400);
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_VEG_NO_NORMAL_YIELD_BIOMASS"}) << "once";
    for (const char* name : {"ALT_CANOPY_COVER", "ALT_LIVE_SURF_COVER", "ALT_FALL_HEIGHT", "ALT_ROOT_MASS"})
        EXPECT_EQ(Value(chart, name, 1), kNoValueFloat) << name;
    EXPECT_DOUBLE_EQ(Value(chart, "OLD_YIELD", 0, "U_NUM_P_ACRE"), 120) << "the other outputs are written";
}

TEST_F(AltChart, OutputsTakenFromTheFunctionKeepTheirValues) {
    Scale(400);
    Param(chart, "ALT_ROOT_MASS")->SetCalcFn("");
    ManagementCore::Set(chart, "ALT_ROOT_MASS", 7, "U_POUND_P_AC");
    // Scaling to 100 would give a canopy of 20 in the first row. The 40 left from the scaling to
    // 400 shows that releasing the root mass also stops the writing of the canopy column.
    Scale(100);
    EXPECT_DOUBLE_EQ(Value(chart, "ALT_ROOT_MASS", 0, "U_POUND_P_AC"), 7);
    EXPECT_DOUBLE_EQ(Value(chart, "ALT_CANOPY_COVER", 0, "U_PERCENT"), 40) << "released with it: left as it was";
}

TEST_F(VegYield, AnEditedPointCorrectsItsPartnerAndRefitsTheLine) {
    // Starting both ratios at 1 makes the first correction easy to follow: biomass is yield x 56 x
    // ratio. Each later edit builds on the values the previous one left.
    ManagementCore::Set(points, "VEG_ALT_YIELD_BIOMASS_YIELD_RATIO_1", 1, nullptr);
    ManagementCore::Set(points, "VEG_ALT_YIELD_BIOMASS_YIELD_RATIO_2", 1, nullptr);
    ASSERT_EQ(VegetationCore::Edit(points, "VEG_ALTERNATE_YIELD_1", "100"), 1);
    EXPECT_DOUBLE_EQ(Value(points, "VEG_ALT_YIELD_BIOMASS_1", 0, "U_POUND_P_AC"), 5600) << "100 x 56 x 1";
    ASSERT_EQ(VegetationCore::Edit(points, "VEG_ALT_YIELD_BIOMASS_1", "6720"), 1);
    // An edited biomass changes the ratio and not the yield: 6720 / (100 x 56) = 1.2.
    EXPECT_NEAR(Value(points, "VEG_ALT_YIELD_BIOMASS_YIELD_RATIO_1"), 1.2, 1e-12);
    ASSERT_EQ(VegetationCore::Edit(points, "VEG_ALTERNATE_YIELD_2", "200"), 1);
    EXPECT_DOUBLE_EQ(Value(points, "VEG_ALT_YIELD_BIOMASS_2", 0, "U_POUND_P_AC"), 11200);
    // An edited ratio works the other way and changes the biomass: 200 x 56 x 1.5 = 16800.
    ASSERT_EQ(VegetationCore::Edit(points, "VEG_ALT_YIELD_BIOMASS_YIELD_RATIO_2", "1.5"), 1);
    EXPECT_DOUBLE_EQ(Value(points, "VEG_ALT_YIELD_BIOMASS_2", 0, "U_POUND_P_AC"), 16800);
    FnVegMaxBiomassCoeff(nullptr, vegetation);
    EXPECT_NEAR(Value(vegetation, "VEG_BIOMASS_COEFF_B"), (16800.0 - 6720) / 100, 1e-9);
    // The slope is 100.8, so the intercept is 6720 - 10080 = -3360.
    EXPECT_NEAR(Value(vegetation, "VEG_BIOMASS_COEFF_A"), 6720 - 100.8 * 100, 1e-9);
}

TEST_F(VegYield, ALineBelowZeroBiomassAtZeroYieldIsReported) {
    Points(100, 6000, 200, 9000);
    // The first argument tells the interlock which value was changed, and so which partner to
    // correct: a biomass corrects its ratio, here to about 0.80. The line meets zero yield at
    // 3000, so nothing is reported.
    InterlockBiomassYield(Param(points, "VEG_ALT_YIELD_BIOMASS_2"), points);
    EXPECT_NEAR(Value(points, "VEG_ALT_YIELD_BIOMASS_YIELD_RATIO_2"), 9000.0 / (200 * 56), 1e-12);
    EXPECT_TRUE(MessageCapture::asked.empty());

    // Through (100, 6000) and (200, 20000) the line meets zero yield at -8000 lb/ac.
    ManagementCore::Set(points, "VEG_ALT_YIELD_BIOMASS_2", 20000, "U_POUND_P_AC");
    InterlockBiomassYield(Param(points, "VEG_ALT_YIELD_BIOMASS_2"), points);
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_BAD_ALT_BIOMASS"});

    MessageCapture::asked.clear();
    // This attribute is not a value of either point, so the interlock reports it as unrecognized
    // and names itself in the message.
    InterlockBiomassYield(Param(points, "VEG_BIOMASS_YIELD_APPLY_PARAM"), points);
    // Stops the test when no message came, since the next lines index the first one.
    ASSERT_FALSE(MessageCapture::asked.empty());
    EXPECT_EQ(MessageCapture::asked[0].text, "MB_UNRECOGNIZED_GENERAL");
    EXPECT_EQ(MessageCapture::asked[0].arg2, " in InterlockBiomassYield");
}

TEST_F(VegYield, ResidueSharesKeepTheirSumAtOneHundredPercent) {
    // Row 0 raised to 100 empties the others. Row 2 cut to 0 hands its 20 to row 1. Row 1 raised
    // to 90 needs 60 more, taken as all 20 of row 2 and 40 of row 0. An edit that repeats the old
    // value moves nothing.
    const struct {
        std::vector<double> before;
        int edited;
        const char* text;
        std::vector<double> after;
    } cases[] = {
        {{70, 30, 0}, 0, "100", {100, 0, 0}},
        {{50, 30, 20}, 2, "0", {50, 50, 0}},
        {{50, 30, 20}, 1, "90", {10, 90, 0}},
        {{20, 30, 50}, 0, "20", {20, 30, 50}},
    };
    Param(vegetation, "VEG_RES")->SetDimSize(3);
    for (const char* column : {"VEG_RES_FRAC_TOTAL_BIOMASS", "VEG_RES_FRAC_SENS_MASS"})
        for (const auto& c : cases) {
            Column(vegetation, column, c.before, "U_PERCENT");
            // Any result from 0 up passes, which leaves room for the last case, where the text
            // repeats the value already held.
            ASSERT_GE(VegetationCore::Edit(vegetation, column, c.text, c.edited), 0) << column;
            std::vector<double> after;
            for (int i = 0; i < 3; ++i) after.push_back(Value(vegetation, column, i, "U_PERCENT"));
            EXPECT_EQ(after, c.after) << column << " row " << c.edited << " to " << c.text;
        }
}

}  // namespace
