// The C-plus factor and the ponding adjustment of a combination on the real catalog: days
// without erosivity, the practice over the whole combination and failed from its top, a
// combination without length, one that is not ready; frozen soil, the design storm's runoff
// on flat ground with the control's initial abstraction or its default, and the one-day form
// on the daily form's storm at curve number 89.
#include "science/erosion/c_plus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/science/erosion/combo_day_fixture.h"

namespace {

constexpr int kDays = 5;

struct ComboCPlus : testenv::ComboDayTest {
    CSubObj* combo = nullptr;
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Build(kDays, kDays));
        combo = Prepared(Combo(100, 0.2));
        ASSERT_NE(combo, nullptr);
    }
    CSubObj* Prepared(CSubObj* c) {
        if (!c) return nullptr;
        Hold(c, "SIM_DAY_EROSIVITY_COMBO", {0, 10, 10, 10, 10}, nullptr);
        Hold(c, "SIM_DAY_C_FACTOR", Every(kDays, 0.5), "U_FRACTION");
        Hold(c, "SIM_DAY_CONTOUR_FACTOR", Every(kDays, 0.6), "U_FRACTION");
        Hold(c, "SIM_DAY_RIDGE_EFFECT", Every(kDays, 1.2), nullptr);
        Hold(c, "SIM_DAY_CRITICAL_LENGTH", {-1, -1, 0, 50, 150}, "U_FOOT");
        Hold(c, "SIM_DAY_STEEP", Every(kDays, 0.2), "U_PERCENT_SLOPE");
        Hold(c, "SIM_DAY_CN", Every(kDays, 89), nullptr);
        return c;
    }
    std::vector<double> CPlus(CSubObj* c) {
        FnSimDayCPlus(nullptr, c);
        return Values(c, "SIM_DAY_C_PLUS", "U_FRACTION");
    }
    std::vector<double> Ponding(CSubObj* c) {
        FnSimDayPondingAdjustment(nullptr, c);
        return Values(c, "SIM_DAY_PONDING_ADJUSTMENT", "U_FRACTION");
    }
};

/// The published curve-number runoff (in) of the 3 in storm at curve number 89 with lambda,
/// and the ponding adjustment of 0.2 % with it.
double PondingAt89(double lambda) {
    const double s = 1000.0 / 89 - 10, ia = lambda * s, q = (3 - ia) * (3 - ia) / (3 - ia + s);
    return std::exp(-0.49 * (std::pow(0.01 / 0.002, 0.3) * std::pow(q / 3.03, 0.6) - 1));
}

TEST_F(ComboCPlus, EachDayByItsErosivityAndCriticalPosition) {
    const double rc = 1.2 * 0.5;
    const std::vector<double> expected = {0, rc * 0.6, rc, rc * (50 * 0.6 + 50) / 100, rc * 0.6};
    const std::vector<double> days = CPlus(combo);
    ASSERT_EQ(days.size(), expected.size());
    for (int d = 0; d < kDays; ++d) EXPECT_NEAR(days[d], expected[d], 1e-9) << d;
    // Without length the practice counts over the whole combination or not at all.
    CSubObj* point = Prepared(Combo(0, 0.2));
    ASSERT_NE(point, nullptr);
    const std::vector<double> point0 = CPlus(point);
    const std::vector<double> pointExpected = {0, rc * 0.6, rc, rc, rc};
    for (int d = 0; d < kDays; ++d) EXPECT_NEAR(point0[d], pointExpected[d], 1e-9) << d;
}

TEST_F(ComboCPlus, ACombinationThatIsNotReadyHoldsTheNoValueAndSaysSo) {
    const std::string name = ComboNameFormat("COMBO_CELL_NAME=\"c-plus-not-ready\"", "COMBO_CLIMATE_PTR=\"climates\\c\"",
                                             "COMBO_MAN_SET_PTR=\"management-sets\\set\"", nullptr);
    CSubObj* waiting = Prepared(catalog.core.FileSys().OpenByRefName(name.c_str()));
    ASSERT_NE(waiting, nullptr);
    const int before = Reports("MB_SIM_OBJ_NOT_READY");
    const std::vector<double> days = CPlus(waiting);
    ASSERT_FALSE(days.empty());
    for (double v : days) EXPECT_EQ(v, kNoValueFloat);
    EXPECT_GE(Reports("MB_SIM_OBJ_NOT_READY"), before + 1);
}

TEST_F(ComboCPlus, ThePondingOfTheDesignStormWithTheControlsAbstractionOrItsDefault) {
    std::vector<double> days = Ponding(combo);
    ASSERT_EQ(days.size(), static_cast<size_t>(kDays));
    EXPECT_EQ(days[0], 1) << "no erosivity, no runoff";
    for (int d = 1; d < kDays; ++d) EXPECT_NEAR(days[d], PondingAt89(0.2), 1e-9) << "the default 0.2";
    Hold(control, "SIM_CNTRL_CN_INITIAL_ABSTRACTION_COEFF", {0}, nullptr);
    days = Ponding(combo);
    for (int d = 1; d < kDays; ++d) EXPECT_NEAR(days[d], PondingAt89(0), 1e-9) << "the control's 0";
    HoldText(climate, "CHOOSE_FROZEN_EI", "Yes");
    EXPECT_EQ(Ponding(combo), Every(kDays, 1)) << "frozen soil";
}

TEST_F(ComboCPlus, TheOneDayPondingIsTheDailyFormsOnADayOfCurveNumber89) {
    const double daily = Ponding(combo)[1];
    HoldText(combo, "COMBO_SIM_GENERAL_TYPE", "SIM_GENERAL_TYPE_ONE_DAY");
    Hold(combo, "SIM_DAY_EROSIVITY_COMBO", {10}, nullptr);
    Hold(combo, "SIM_DAY_CN", Every(kDays, 40), nullptr);
    HoldText(climate, "CHOOSE_FROZEN_EI", "Yes");
    const std::vector<double> oneDay = Ponding(combo);
    ASSERT_FALSE(oneDay.empty());
    EXPECT_NEAR(oneDay[0], daily, 1e-12);
    EXPECT_LT(oneDay[0], 0.95);
}

}  // namespace
