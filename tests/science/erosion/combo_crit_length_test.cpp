// The critical length of a combination on the real catalog: -1 on days the practice holds, the
// linear case of a failure inside carried to later days and, by the second pass, over the days
// before it until a disturbance; 0 from a failure uphill or without roughness; a signed steepness taken by its size;
// the no value on a channel.
#include "science/erosion/critical_length.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/science/erosion/combo_day_fixture.h"

namespace {

constexpr int kDays = 10;
const double kSin = std::sin(std::atan(0.06));
/// The critical discharge (ft3/ft/s) of roughness 0.02 at 6 % with the default coefficients.
const double kCriticalDischarge = 13900 * std::pow(0.02, 1.5) / std::pow(kSin, 1.1667) / 43200;

/// A 100 ft hillslope combination at 6 % of roughness 0.02, erosivity every day, the 24-hour
/// storm of 3 in capping the excess at 1.25 in, and no runoff unless a test gives it.
struct ComboCriticalLength : testenv::ComboDayTest {
    CSubObj* combo = nullptr;
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Build(kDays, kDays));
        combo = Prepared(Combo(100, 6));
        ASSERT_NE(combo, nullptr);
    }
    CSubObj* Prepared(CSubObj* c) {
        if (!c) return nullptr;
        Hold(c, "SIM_DAY_STEEP", Every(kDays, 6), "U_PERCENT_SLOPE");
        Hold(c, "MAN_DAY_MANNINGS_N", Every(kDays, 0.02), nullptr);
        Hold(c, "SIM_DAY_ADJUSTED_CN", Every(kDays, 80), nullptr);
        Hold(c, "SIM_DAY_EROSIVITY_COMBO", Every(kDays, 10), nullptr);
        Runoff(c, {});
        return c;
    }
    /// An excess of 0.5 in/h and 1.5 times the critical discharge on the days given.
    void Runoff(CSubObj* c, const std::vector<int>& wet) {
        std::vector<double> excess(kDays, 0), discharge(kDays, 0);
        for (int d : wet) {
            excess[d] = 0.5 / 43200;
            discharge[d] = 1.5 * kCriticalDischarge;
        }
        Hold(c, "SIM_DAY_VARIED_RAINFALL_EXCESS", excess, nullptr);
        Hold(c, "SIM_DAY_VARIED_DISCHARGE", discharge, nullptr);
    }
    std::vector<double> Days() {
        FnSimDayCriticalLength(nullptr, combo);
        return Values(combo, "SIM_DAY_CRITICAL_LENGTH", "U_FOOT");
    }
};

TEST_F(ComboCriticalLength, HoldsWithoutRunoffAndAFailureInsideCarriesOverBothPasses) {
    EXPECT_EQ(Days(), Every(kDays, -1));
    Runoff(combo, {3});
    // The linear case: q* reached two thirds down the combination.
    const double inside = 100 / 1.5;
    std::vector<double> days = Days();
    ASSERT_EQ(days.size(), static_cast<size_t>(kDays));
    for (int d = 0; d < kDays; ++d) EXPECT_NEAR(days[d], inside, 0.5) << "carried by the second pass, day " << d;
    // A disturbance on day 6 puts the practice back over the combination; the second pass
    // starts from it.
    Operations({0, 6}, {100, 100}, {4, 4});
    days = Days();
    for (int d = 0; d < kDays; ++d) {
        if (d >= 3 && d < 6) EXPECT_NEAR(days[d], inside, 0.5) << d;
        else EXPECT_EQ(days[d], -1) << d;
    }
    // A steepness stored signed is taken by its size.
    Hold(combo, "SIM_DAY_STEEP", Every(kDays, -6), "U_PERCENT_SLOPE");
    EXPECT_EQ(Days(), days);
}

TEST_F(ComboCriticalLength, AFailureUphillFailsItFromItsTop) {
    CSubObj* uphill = Prepared(Combo(50, 6));
    ASSERT_NE(uphill, nullptr);
    std::vector<double> above(kDays, -1);
    above[6] = 20;
    Hold(uphill, "SIM_DAY_CRITICAL_LENGTH", above, "U_FOOT");
    HoldText(combo, "COMBO_UPHILL_COMBO_PTR", CSubObj::GetFilename(uphill).c_str());
    Hold(combo, "COMBO_UPHILL_COMBO_PORTION", {1}, "U_FRACTION");
    Operations({0}, {100}, {4});
    const std::vector<double> days = Days();
    for (int d = 0; d < kDays; ++d) EXPECT_EQ(days[d], d >= 6 ? 0 : -1) << d;
}

TEST_F(ComboCriticalLength, WithoutRoughnessTheRunoffFailsItFromItsTop) {
    Hold(combo, "MAN_DAY_MANNINGS_N", Every(kDays, 0), nullptr);
    Runoff(combo, {3});
    Operations({0}, {100}, {4});
    const std::vector<double> days = Days();
    for (int d = 0; d < kDays; ++d) EXPECT_EQ(days[d], d >= 3 ? 0 : -1) << d;
}

TEST_F(ComboCriticalLength, AChannelHoldsTheNoValue) {
    CSubObj* channel = Prepared(Combo(100, 6, "COMBO_TYPE_CHANNEL"));
    ASSERT_NE(channel, nullptr);
    FnSimDayCriticalLength(nullptr, channel);
    const std::vector<double> days = Values(channel, "SIM_DAY_CRITICAL_LENGTH", "U_FOOT");
    ASSERT_EQ(days.size(), static_cast<size_t>(kDays));
    for (double v : days) EXPECT_EQ(v, kNoValueFloat);
}

}  // namespace
