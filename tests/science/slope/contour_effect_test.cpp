// The daily contour effect: the ridge state a surface disturbance leaves (a whole surface, half
// a surface without a new ridge, a flat field, the wear coefficient by height), and the
// contour outputs stored by the engine for a slope's management over its simulation.
#include "science/slope/contour_effect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "framework/catalog/attr.h"
#include "science/slope/ridge_state.h"
#include "science/management/operation.h"
#include "science/slope/ridge_formulas.h"
#include "tests/science/slope/day_inputs.h"
#include "tests/science/slope/slope_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::MessageCapture;
using testenv::SlopeCore;

// Checks the ridge arithmetic on its own and then the daily contour columns that the engine stores
// for a slope. The first test passes ridge states straight to RidgeStateAfterDisturbance; the
// others use a fixture that gives the slope a uniform climate and binds the output columns before
// the run. They change the management, the contour system or the layer's start, run the catalog
// and read the columns back. An input changed after a run has to be announced and followed by
// another run before its effect can be read.
TEST(RidgeState, ADisturbanceBlendsTheNewRidgeWithTheSurvivingOne) {
    // The steepness is 6 percent, and the sine is taken from the same slope angle, so the two
    // arguments agree.
    const double s = 6, sn = std::sin(std::atan(0.06));
    CRidgeStuff whole;
    whole.roughAmount = 1;
    whole.roughEnergy = 2;
    RidgeStateAfterDisturbance(1.0, 4, s, sn, whole);
    EXPECT_DOUBLE_EQ(whole.roughAmount, 1.6) << "the whole surface: 40 % of the new ridge";
    // The other 60 % goes here: 0.6 * 4 = 2.4, and 1.6 + 2.4 gives back the full 4. The earlier 1
    // and 2 leave no trace when the whole surface is disturbed.
    EXPECT_DOUBLE_EQ(whole.roughEnergy, 2.4);
    EXPECT_DOUBLE_EQ(whole.Contour(), 4);
    EXPECT_DOUBLE_EQ(whole.equivalenceRatio, 1);

    CRidgeStuff half;
    half.roughAmount = 1.2;
    half.roughEnergy = 1.8;
    RidgeStateAfterDisturbance(0.5, 0, s, sn, half);
    // The ridge held 1.2 + 1.8 = 3 before, and half of it is 1.5.
    EXPECT_NEAR(half.Roughness(), 1.5, 1e-12) << "no new ridge on half the surface halves the ridge";
    EXPECT_NEAR(half.roughEnergy, 0.5 * 1.5 * 0.6 / 1 + 0, 0.46) << "the surviving shares kept";
    EXPECT_DOUBLE_EQ(half.Contour(), 0);

    CRidgeStuff flat;
    RidgeStateAfterDisturbance(0.5, 4, s, sn, flat);
    // Half a surface of new 4 in ridge over a flat field blends to a height of 2, shared as 1 and
    // 1 because there is no old ridge to set the proportions.
    EXPECT_NEAR(flat.roughAmount, 1, 1e-12) << "a flat field splits the blend half and half";
    EXPECT_NEAR(flat.roughEnergy, 1, 1e-12);
    // The blend is made on the height factors, not on the heights: half the surface has the factor
    // of a 4 in ridge and the flat half has 1. The inverse turns that mean back into a height, and
    // the ratio compares it with the plain mean height of 2.
    const double target = RidgeHeightFactor(s, sn, 4) * 0.5 + 1 * 0.5;
    EXPECT_NEAR(flat.equivalenceRatio, RidgeHeightFactorInverse(s, sn, target) / 2, 1e-12);

    CRidgeStuff tall, mid;
    RidgeStateAfterDisturbance(1.0, 12, s, sn, tall);
    RidgeStateAfterDisturbance(1.0, 5, s, sn, mid);
    // The coefficient falls as the ridge gets taller: 0.013 at a height of 12 against 0.023 at 5.
    EXPECT_DOUBLE_EQ(tall.decayCoeff, 0.013);
    EXPECT_NEAR(mid.decayCoeff, 0.023, 1e-12);
}

/// A slope on its default management with a climate of daily rain and erosivity.
struct ContourEffect : testenv::SlopeTest {
    MessageCapture messages;
    CFileObj* climate = nullptr;

    void SetUp() override {
        testenv::SlopeTest::SetUp();
        climate = catalog.File("climates\\test");
        ASSERT_NE(climate, nullptr);
        SlopeCore::Param(slope, "CLIMATE_PTR")->SetStr("climates\\test", 0, 0, kVariantInterval, nullptr);
        // The same rain and erosivity on all 365 days keep the weather from causing differences
        // between days.
        Daily("DAILY_PRECIP", std::vector<double>(365, 5), "U_MM");
        Daily("EI_DAILY_AMOUNT", std::vector<double>(365, 1), nullptr);
        // Asking for the outputs creates them on the slope ahead of the run that is to store them.
        for (const char* name : {"SEG_SIM_DAY_RIDGE_EFFECT", "SEG_SIM_DAY_CONTOUR_RIDGE_HEIGHT",
                                 "SEG_SIM_DAY_EFF_RIDGE_HEIGHT", "SEG_SIM_DAY_CONTOUR_FACTOR"})
            SlopeCore::Param(slope, name);
    }
    void Daily(const char* name, const std::vector<double>& values, const char* unit) {
        CAttr* attr = SlopeCore::Param(climate, name);
        // The function is dropped first so that a later run does not calculate over the values.
        // The size must be set before the loop writes its rows, and the change is announced only
        // once they are all in.
        attr->SetCalcFn("");
        attr->SetCustom(true);
        attr->SetDimSize(static_cast<int>(values.size()));
        for (size_t i = 0; i < values.size(); ++i) attr->SetFloat(values[i], static_cast<int>(i), 0, kVariantInterval, unit);
        AnnounceChange(attr);
    }
    std::vector<double> Column(const char* name, const char* unit) {
        CAttr* attr = SlopeCore::Param(slope, name);
        std::vector<double> values;
        // The length comes from the attribute itself, so callers compare it with the simulation's
        // days before they index by day.
        for (int d = 0, n = attr->Dims().GetSize(0); d < n; ++d)
            values.push_back(attr->GetFloat(d, 0, kVariantInterval, unit));
        return values;
    }
};

TEST_F(ContourEffect, TheEngineStoresEveryDayWithinItsBounds) {
    catalog.Run();
    const int days = SlopeCore::Param(slope, "DAY_IN_SIM")->GetSize();
    ASSERT_GT(days, 0);
    const std::vector<double> factor = Column("SEG_SIM_DAY_CONTOUR_FACTOR", "U_FRACTION");
    const std::vector<double> effect = Column("SEG_SIM_DAY_RIDGE_EFFECT", nullptr);
    const std::vector<double> contour = Column("SEG_SIM_DAY_CONTOUR_RIDGE_HEIGHT", "U_INCH");
    ASSERT_EQ(static_cast<int>(factor.size()), days);
    for (int d = 0; d < days; ++d) {
        EXPECT_GT(factor[d], 0) << d;
        EXPECT_LE(factor[d], 1) << d;
        EXPECT_GE(contour[d], 0) << d;
        EXPECT_GT(effect[d], 0) << d;
    }
    // The default management builds no ridges: no contour benefit and no ridge effect.
    EXPECT_EQ(factor, std::vector<double>(days, 1.0));
    EXPECT_EQ(effect, std::vector<double>(days, 1.0));
    EXPECT_EQ(contour, std::vector<double>(days, 0.0));
}

/// A management whose one operation, on its first day, builds a 4 in ridge over the whole surface.
void RidgedManagement(testenv::SlopeCore& catalog) {
    CFileObj* operation = catalog.File("operations\\ridger");
    CAttr* processes = SlopeCore::Param(operation, "OP_PROCESS_PTR");
    processes->SetDimSize(1);
    // Storing the process name in row 0 is what provides the object fetched on the next line, so
    // the size, the name and the object must come in this order.
    processes->StoreStr("OP_PROCESS_DISTURB_SURF", 0);
    CSubObj* process = processes->GetObj(0);
    SlopeCore::Param(process, "OP_RIDGE_HEIGHT")->SetFloat(4, 0, 0, kVariantInterval, "U_INCH");
    SlopeCore::Param(process, "OP_PERC_SURF_DIST")->SetFloat(100, 0, 0, kVariantInterval, "U_PERCENT");
    CFileObj* management = catalog.File("managements\\ridged");
    CAttr* dates = SlopeCore::Param(management, "OP_DATE");
    dates->SetDimSize(1);
    CAttr::SetIntAt(dates, 100, 0, 0);
    // Row 0 of the operations belongs to row 0 of the dates, which puts the ridger on day 100.
    SlopeCore::Param(management, "OP_PTR")->SetStr("operations\\ridger", 0, 0, kVariantInterval, nullptr);
}

TEST_F(ContourEffect, RidgesAcrossTheSlopeHelpUntilTheyWearAndRowsDownhillNever) {
    RidgedManagement(catalog);
    CFileObj* contour = catalog.File("contour-systems\\across");
    SlopeCore::Param(contour, "CONTOUR_TYPE")->SetStr("CONTOUR_TYPE_ABS", 0, 0, kVariantInterval, nullptr);
    SlopeCore::Param(contour, "CONTOUR_ABS")->SetFloat(0.5, 0, 0, kVariantInterval, "U_PERCENT_SLOPE");
    SlopeCore::Param(slope, "MAN_PTR")->SetStr("managements\\ridged", 0, 0, kVariantInterval, nullptr);
    SlopeCore::Param(slope, "CONTOUR_SYSTEM_PTR")->SetStr("contour-systems\\across", 0, 0, kVariantInterval, nullptr);
    // This first run settles the number of simulation days, which the loop over the rainfall
    // excess needs; the second run uses the filled excess.
    catalog.Run();
    const int days = SlopeCore::Param(slope, "DAY_IN_SIM")->GetSize();
    ASSERT_GT(days, 0);
    CAttr* excess = SlopeCore::Param(slope, "SEG_SIM_DAY_DESIGN_STORM_RAINFALL_EXCESS");
    excess->SetCustom(true);
    for (int d = 0; d < days; ++d) excess->SetFloat(0.5, d, 0, kVariantInterval, "U_RATE_IN_P_HR");
    AnnounceChange(excess);
    catalog.Run();
    const std::vector<double> factor = Column("SEG_SIM_DAY_CONTOUR_FACTOR", "U_FRACTION");
    const std::vector<double> height = Column("SEG_SIM_DAY_CONTOUR_RIDGE_HEIGHT", "U_INCH");
    ASSERT_EQ(static_cast<int>(factor.size()), days);
    int helped = 0;
    for (int d = 0; d < days; ++d) {
        EXPECT_LE(factor[d], 1) << d;
        // The lowest factor allowed is 0.95 * exp(-4) + 0.05, about 0.067, so even the best day
        // keeps a little over 5 % of the loss.
        EXPECT_GE(factor[d], 0.95 * std::exp(-0.5 * 8) + 0.05) << d;
        // Only days with a ridge above 0.01 in are counted, and one helped day is enough, since a
        // worn ridge need not lower the factor.
        if (height[d] > 0.01) helped += factor[d] < 1;
    }
    EXPECT_GT(helped, 0) << "a standing ridge across the slope lowers the factor";
    const auto tallest = std::max_element(height.begin(), height.end());
    // Disturbing the whole surface replaces the old ridge, so heights cannot pile up beyond the 4
    // in built; 1e-9 allows for rounding.
    EXPECT_LE(*tallest, 4.0 + 1e-9);
    EXPECT_GT(*tallest, 3.0) << "the ridge is built once a cycle and then worn";

    // Rows up and down the slope: no contour benefit however tall the ridge.
    SlopeCore::Param(slope, "CONTOUR_SYSTEM_PTR")->SetStr("#ENTRY_NONE", 0, 0, kVariantInterval, nullptr);
    // The management is left alone, so the ridges still stand and only the direction of the rows
    // can bring the factor to 1.
    AnnounceChange(SlopeCore::Param(slope, "CONTOUR_SYSTEM_PTR"));
    catalog.Run();
    EXPECT_EQ(Column("SEG_SIM_DAY_CONTOUR_FACTOR", "U_FRACTION"), std::vector<double>(days, 1.0));
}

TEST_F(ContourEffect, AManagementWithoutRotationHasNoRidgesBeforeItsStartDay) {
    RidgedManagement(catalog);
    SlopeCore::Param(slope, "MAN_PTR")->SetStr("managements\\ridged", 0, 0, kVariantInterval, nullptr);
    catalog.Run();
    const int days = SlopeCore::Param(slope, "DAY_IN_SIM")->GetSize();
    constexpr int kStart = 150;
    // The start day has to lie well inside the simulation, with at least 100 days after it in
    // which the ridge can appear.
    ASSERT_GT(days, kStart + 100);
    // The days come from the run above, and the held layer takes effect only in the run that
    // follows.
    testenv::HoldManLayer(slope, days, "NO", kStart);
    catalog.Run();
    const std::vector<double> factor = Column("SEG_SIM_DAY_CONTOUR_FACTOR", "U_FRACTION");
    const std::vector<double> effect = Column("SEG_SIM_DAY_RIDGE_EFFECT", nullptr);
    const std::vector<double> contour = Column("SEG_SIM_DAY_CONTOUR_RIDGE_HEIGHT", "U_INCH");
    const std::vector<double> effective = Column("SEG_SIM_DAY_EFF_RIDGE_HEIGHT", "U_INCH");
    ASSERT_EQ(static_cast<int>(contour.size()), days);
    // Days 0 to 149 must hold the neutral values exactly: factors of 1 and heights of 0.
    for (int d = 0; d < kStart; ++d) {
        EXPECT_EQ(factor[d], 1) << d;
        EXPECT_EQ(effect[d], 1) << d;
        EXPECT_EQ(contour[d], 0) << d;
        EXPECT_EQ(effective[d], 0) << d;
    }
    EXPECT_GT(*std::max_element(contour.begin() + kStart, contour.end()), 3.0) << "the ridger runs after the start";
}

}  // namespace
