// The contour effect of a combination: the ridge a surface disturbance leaves and its wear
// coefficient, the storm runoff of the factor, and through the function the rows up and down
// the slope, a failure from the top, the ridge effect switched off, a rotation spun up until
// its ridges settle (or the bound), one operation worn after its day and operations that all
// share one date.
#include "science/erosion/combo_contour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "science/slope/contour_effect.h"
#include "science/slope/ridge_formulas.h"
#include "science/slope/ridge_state.h"
#include "tests/science/erosion/combo_day_fixture.h"

namespace {

TEST(ComboContourPieces, TheRidgeADisturbanceLeavesAndItsWearCoefficient) {
    const double sin6 = std::sin(std::atan(0.06));
    const struct {
        double share, height, before;  ///< disturbed fraction, ridge built (in), ridge before (in)
        double energy, amount, wear;
    } cases[] = {
        {1.0, 4, 3, 2.4, 1.6, 0.033 - 0.008},  // the whole surface: its own height, 60 % worn by erosivity
        {0.5, 4, 0, 1.0, 1.0, 0.033 - 0.004},  // half a bare field: half the height, split equally
        {1.0, 12, 0, 7.2, 4.8, 0.013},         // above 10 in
        {1.0, 5, 0, 3.0, 2.0, 0.023},
    };
    for (const auto& c : cases) {
        CRidgeStuff ridges;
        ridges.roughEnergy = 0.6 * c.before;
        ridges.roughAmount = 0.4 * c.before;
        RidgeStateAfterDisturbance(c.share, c.height, 6, sin6, ridges);
        EXPECT_NEAR(ridges.roughEnergy, c.energy, 1e-12) << c.height;
        EXPECT_NEAR(ridges.roughAmount, c.amount, 1e-12) << c.height;
        EXPECT_NEAR(ridges.contourEnergy + ridges.contourAmount, c.height, 1e-12);
        EXPECT_NEAR(ridges.decayCoeff, c.wear, 1e-12) << c.height;
    }
}

TEST(ComboContourPieces, TheTenYearStormRunoffUsesThePublishedCurveNumberEquation) {
    const double p = std::pow(25.4, 0.662);
    // A storm at or below the initial abstraction gives no runoff: CN 15 retains 56.7 in.
    EXPECT_EQ(ContourStormRunoff(3, true, 15, 0.2, 0), 0);
    for (double lambda : {0.2, 0.05}) {
        const double s = 1000.0 / 80 - 10, ia = lambda * s;
        EXPECT_NEAR(ContourStormRunoff(3, true, 80, lambda, 0), (p - ia) * (p - ia) / (p - ia + s), 1e-12) << lambda;
        EXPECT_NEAR(ContourStormRunoff(3, true, 80, lambda, 4.16), (p - ia) * (p - ia) / (p - ia + s) / 4.16, 1e-12);
    }
    EXPECT_EQ(ContourStormRunoff(-1, false, 80, 0.2, 0), 0);
    EXPECT_NEAR(ContourStormRunoff(2, false, 80, 0.2, 4), 0.5, 1e-12);
}

/// A combination of 10 days on a 10-day cycle at 6 %.
struct ComboContour : testenv::ComboDayTest {
    CSubObj* combo = nullptr;
    void SetUp() override { Prepare(10, 10); }
    void Prepare(int simDays, int cycle) {
        days = simDays;
        ASSERT_NO_FATAL_FAILURE(Build(days, cycle));
        combo = Combo(100, 6);
        ASSERT_NE(combo, nullptr);
        Hold(combo, "COMBO_INITIAL_ROW_GRADE", {0}, "U_PERCENT_SLOPE");
        Hold(combo, "SIM_DAY_STEEP", Every(days, 6), "U_PERCENT_SLOPE");
        Hold(combo, "SIM_DAY_CRITICAL_LENGTH", Every(days, -1), "U_FOOT");
        Hold(combo, "SIM_DAY_DESIGN_STORM_RAINFALL_EXCESS", Every(days, 2e-5), nullptr);
        Hold(combo, "SIM_DAY_ADJUSTED_CN", Every(days, 80), nullptr);
        for (const char* name : {"MAN_DAY_FRAC_SURF_COVER", "MAN_DAY_RES_RIDGE_HEIGHT", "MAN_DAY_VEG_RIDGE_HEIGHT"})
            Hold(combo, name, Every(days, 0), nullptr);
        Hold(combo, "MAN_DAY_CC", Every(days, 1), nullptr);
    }
    std::vector<double> Out(const char* name) { return Values(combo, name, nullptr); }
    int days = 0;
};

/// Two cycles of 10 days.
struct ComboContourTwoCycles : ComboContour {
    void SetUp() override { Prepare(20, 10); }
};

TEST_F(ComboContour, RowsUpAndDownTheSlopeOrAFailureFromTheTopGiveFactorOne) {
    Operations({0}, {100}, {4});
    FnSimDayContourEffect(nullptr, combo);
    for (double f : Out("SIM_DAY_CONTOUR_FACTOR")) EXPECT_LT(f, 0.999) << "rows on the contour";
    Hold(combo, "COMBO_INITIAL_ROW_GRADE", {6}, "U_PERCENT_SLOPE");
    FnSimDayContourEffect(nullptr, combo);
    for (double f : Out("SIM_DAY_CONTOUR_FACTOR")) EXPECT_EQ(f, 1) << "rows up and down";
    Hold(combo, "COMBO_INITIAL_ROW_GRADE", {0}, "U_PERCENT_SLOPE");
    Hold(combo, "SIM_DAY_CRITICAL_LENGTH", {0, 0, -1}, "U_FOOT");
    FnSimDayContourEffect(nullptr, combo);
    const std::vector<double> f = Out("SIM_DAY_CONTOUR_FACTOR");
    EXPECT_EQ(f[0], 1);
    EXPECT_EQ(f[1], 1);
    EXPECT_LT(f[2], 0.999);
    for (double h : Out("SIM_DAY_CONTOUR_RIDGE_HEIGHT")) EXPECT_NEAR(h, 4, 1e-9) << "no wear without erosivity or rain";
}

TEST_F(ComboContour, TheRidgeEffectSwitchedOffIsOne) {
    Operations({0}, {100}, {4});
    Hold(combo, "COMBO_INITIAL_ROW_GRADE", {6}, "U_PERCENT_SLOPE");
    FnSimDayContourEffect(nullptr, combo);
    for (double e : Out("SIM_DAY_RIDGE_EFFECT")) EXPECT_NE(e, 1);
    CAttr* coeff = combo->GetAttr("#RD:COMBO_COEFF_OBJ_PTR:#RD:COEFF_EROVAN_MODEL_PTR:ERV_COEFF_USE_RIDGE_EFFECT",
                                  GA_CREATE | GA_BOUND);
    ASSERT_NE(coeff, nullptr);
    coeff->SetStr("No", 0, 0, kVariantInterval, "");
    FnSimDayContourEffect(nullptr, combo);
    for (double e : Out("SIM_DAY_RIDGE_EFFECT")) EXPECT_EQ(e, 1);
}

TEST_F(ComboContour, ARotationStoresOnlyThePassAfterItsRidgesSettle) {
    // Half the surface ridged to 4 in once a cycle, nothing worn: the combined ridge goes 2, 3,
    // 3.5, 3.75, 3.875 (within 5 %), and the pass after stores 3.9375.
    Operations({0}, {50}, {4});
    Hold(combo, "COMBO_INITIAL_ROW_GRADE", {6}, "U_PERCENT_SLOPE");
    const double sin6 = std::sin(std::atan(0.06));
    HoldText(instance, "MAN_INSTANCE_MAN_ROTATION_CHOICE", "NO");
    FnSimDayContourEffect(nullptr, combo);
    EXPECT_NEAR(Out("SIM_DAY_RIDGE_EFFECT")[0], RidgeHeightFactor(6, sin6, 2), 1e-9) << "one pass from bare ground";
    HoldText(instance, "MAN_INSTANCE_MAN_ROTATION_CHOICE", "YES");
    FnSimDayContourEffect(nullptr, combo);
    EXPECT_NEAR(Out("SIM_DAY_RIDGE_EFFECT")[0], RidgeHeightFactor(6, sin6, 3.9375), 1e-9);
    EXPECT_EQ(Reports("MB_CONTOUR_SPIN_UP_BOUND"), 0);
}

TEST_F(ComboContour, ARotationThatNeverSettlesIsStoredAfterTheBoundAndToldOnce) {
    // A thousandth of the surface ridged to 12 in a cycle: each pass adds about 1 / (k - 1) of
    // the ridge, more than 5 % and 0.01 in for the twenty passes.
    Operations({0}, {0.1}, {12});
    HoldText(instance, "MAN_INSTANCE_MAN_ROTATION_CHOICE", "YES");
    Hold(combo, "COMBO_INITIAL_ROW_GRADE", {6}, "U_PERCENT_SLOPE");
    CAttr* height = Param(combo, "SIM_DAY_CONTOUR_RIDGE_HEIGHT");
    height->SetDimSize(days);
    for (int d = 0; d < days; ++d) height->SetFloat(5, d, 0, kVariantInterval, "U_INCH");
    const int before = Reports("MB_CONTOUR_SPIN_UP_BOUND");
    catalog.Run();
    // Asked once by the run, to be shown once per program run.
    ASSERT_EQ(Reports("MB_CONTOUR_SPIN_UP_BOUND") - before, 1);
    EXPECT_NE(testenv::MessageCapture::asked.back().options & MSG_ONCE_PER_ARGS, 0);
    for (double h : Values(combo, "SIM_DAY_CONTOUR_RIDGE_HEIGHT", "U_INCH")) EXPECT_NEAR(h, 12, 1e-9);
    const double combined = 12 * (1 - std::pow(0.999, kContourSpinUpPasses + 1));
    EXPECT_NEAR(Out("SIM_DAY_RIDGE_EFFECT")[0], RidgeHeightFactor(6, std::sin(std::atan(0.06)), combined), 1e-9);
}

TEST_F(ComboContourTwoCycles, OneOperationWearsAfterItsDayAndFallsAgainInTheNextCycle) {
    Hold(climate, "EI_DAILY_AMOUNT", Every(365, 5), nullptr);
    Operations({0}, {100}, {4});
    FnSimDayContourEffect(nullptr, combo);
    const std::vector<double> h = Values(combo, "SIM_DAY_CONTOUR_RIDGE_HEIGHT", "U_INCH");
    ASSERT_EQ(h.size(), 20u);
    for (int d = 1; d < 10; ++d) EXPECT_LT(h[d], h[d - 1]) << d;
    EXPECT_NEAR(h[10], h[0], 1e-12) << "built again on the cycle's first day";
}

TEST_F(ComboContour, OperationsAllOnOneDateEnd) {
    Operations({0, 0, 0}, {100, 100, 100}, {2, 3, 4});
    HoldText(instance, "MAN_INSTANCE_MAN_ROTATION_CHOICE", "YES");
    FnSimDayContourEffect(nullptr, combo);
    EXPECT_NEAR(Values(combo, "SIM_DAY_CONTOUR_RIDGE_HEIGHT", "U_INCH")[0], 4, 1e-9) << "the last of the day";
}

TEST_F(ComboContour, AnExternalCombinationHoldsZeroInEveryOutput) {
    CSubObj* external = Combo(100, 6, "COMBO_TYPE_EXTERNAL");
    ASSERT_NE(external, nullptr);
    FnSimDayContourEffect(nullptr, external);
    for (const char* name : {"SIM_DAY_CONTOUR_FACTOR", "SIM_DAY_CONTOUR_RIDGE_HEIGHT", "SIM_DAY_EFFECTIVE_RIDGE_HEIGHT",
                             "SIM_DAY_RIDGE_EFFECT"})
        for (double v : Values(external, name, nullptr)) EXPECT_EQ(v, 0) << name;
}

}  // namespace
