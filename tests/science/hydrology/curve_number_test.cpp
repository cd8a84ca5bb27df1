// The formulas of a segment's day: the buried-biomass limit, the lift of non-erodible cover,
// the climate adjustment, Manning's n of cover and roughness and its total; the water
// balance's day step; and the day step of user-entered rain data that switches the balance.
#include "science/hydrology/curve_number.h"

#include <gtest/gtest.h>

#include <cmath>

#include "framework/catalog/attr.h"
#include "framework/util/text_helpers.h"
#include "science/hydrology/rain_data_day.h"

namespace {

TEST(CurveNumberDay, BuriedBiomassIsLimitedAbove1750Only) {
    struct Case {
        double biomass, limited, tolerance;
    };
    const double k = std::log(0.25) / 1750;
    const Case cases[] = {
        {0, 0, 0},
        {1000, 1000, 0},
        {1750, 1750, 0},
        {3500, 1750 * (1 + 0.25 * (1 - std::exp(k * 1750))), 1e-9},
        {1e7, 2187.5, 1e-9},
    };
    for (const Case& c : cases) EXPECT_NEAR(LimitSubBiomass(c.biomass), c.limited, c.tolerance) << c.biomass;
    EXPECT_LT(LimitSubBiomass(3500), LimitSubBiomass(7000));
}

TEST(CurveNumberDay, NonErodibleCoverLiftsTheCurveNumberWithin10To100) {
    struct Case {
        const char* what;
        double base, cover, permanent, cn;
    };
    const Case cases[] = {
        {"all cover, none permanent", 75, 1, 0, 100},
        {"all cover, all permanent", 75, 1, 1, 75},
        {"no cover", 75, 0, 0.5, 75},
        {"half cover", 70, 0.5, 0, 85},
        {"an unknown class", -1, 0, 0, 10},
        {"an unknown class under cover", -1, 0.5, 0, 49.5},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(NonErodibleCoverCN(c.base, c.cover, c.permanent), c.cn) << c.what;
}

TEST(CurveNumberDay, TheAdjustmentScalesTheRetention) {
    EXPECT_DOUBLE_EQ(RunoffAdjustedCN(80, 1), 80);
    // Retention 1000/80 - 10 = 2.5 doubled to 5: 1000 / 15.
    EXPECT_DOUBLE_EQ(RunoffAdjustedCN(80, 2), 1000.0 / 15);
    EXPECT_DOUBLE_EQ(RunoffAdjustedCN(80, 0), 100);
}

TEST(CurveNumberDay, ManningsNOfCoverAndRoughness) {
    EXPECT_DOUBLE_EQ(CoverRoughnessN(0.4, 6), CoverRoughnessN(0.4, 5)) << "roughness counts up to 5 in";
    EXPECT_DOUBLE_EQ(CoverRoughnessN(0, 0), 0.01) << "a bare smooth surface has the least n";
    EXPECT_NEAR(CoverRoughnessN(1, 1), 0.075 / std::exp(0.35) + 0.11 * (1 - std::exp(-0.6)), 1e-15);
    for (double n : {0.02, 0.3}) {
        EXPECT_NEAR(TotalManningsN(0, n, 0, 0, true), TotalManningsN(0, n, 0, 0, false), 1e-15);
        EXPECT_NEAR(TotalManningsN(n, 0, 0, 0, true), n, 1e-15);
        EXPECT_NEAR(TotalManningsN(0, 0, 0, n, true), n, 1e-15);
    }
    EXPECT_DOUBLE_EQ(TotalManningsN(0.1, 0.02, 0.03, 0.05, false), 0.2);
    EXPECT_NEAR(TotalManningsN(0.1, 0.02, 0.03, 0.05, true),
                std::pow(std::pow(0.1, 1.5) + std::pow(0.02, 1.5) + std::pow(0.03, 1.5) + std::pow(0.05, 1.5),
                         2.0 / 3.0),
                1e-15);
}

/// The default controls of the water-balance object.
CWBControlsClass DefaultControls() {
    CWBControlsClass c;
    c.useWaterBalance = 1;
    c.wbMax = 200;
    c.wbNorm = 100;
    c.wbWeightFactor = 1;
    c.relDurThreshold = 4;
    c.relDurMult = 20;
    c.etrMin = 0.25;
    c.etrMult = 0.75;
    c.liveBiomassCalib = 500;
    c.residueCalib = 1000;
    c.pptAvgDays = 4;
    return c;
}

SegWaterBalance::Day WetDay(double precip, double et = 5) {
    SegWaterBalance::Day day;
    day.precip = precip;
    day.doWB = true;
    day.potentialET = et;
    return day;
}

TEST(SegWaterBalanceDay, StartsAtTheNormalStoreThenCorrectsTheCurveNumber) {
    SegWaterBalance balance(DefaultControls());
    EXPECT_FALSE(balance.running);
    EXPECT_EQ(balance.lastAdjustedET, kNoValueFloat);

    EXPECT_DOUBLE_EQ(balance.Step(80, WetDay(10)), 80) << "the first day only starts the balance";
    EXPECT_TRUE(balance.running);
    EXPECT_DOUBLE_EQ(balance.store, 100);
    EXPECT_DOUBLE_EQ(balance.lastPotentialET, 0);
    EXPECT_EQ(balance.lastAdjustedET, kNoValueFloat);

    // Retention 25400/80 - 254 = 63.5 mm at the normal store: the curve number stays; P = 10
    // is below 0.2 S, so nothing runs off and the store rises by P - ETadj. Without biomass the
    // cover factor is 0.5, so ETadj = min(1, 0.75 x 1 + 0.25) x 5 = 5.
    EXPECT_NEAR(balance.Step(80, WetDay(10)), 80, 1e-12);
    EXPECT_DOUBLE_EQ(balance.lastPotentialET, 5);
    EXPECT_DOUBLE_EQ(balance.lastAdjustedET, 5);
    EXPECT_DOUBLE_EQ(balance.store, 105);

    // 5 mm above the normal store lowers the retention by 5 / weight factor.
    const double s = 63.5 - 5;
    const double excess = 50 - 0.2 * s;
    const double runoff = excess * excess / (excess + s);
    EXPECT_NEAR(balance.Step(80, WetDay(50, 0)), 25400 / (s + 254), 1e-12);
    EXPECT_NEAR(balance.store, 105 + 50 - runoff, 1e-9);
}

TEST(SegWaterBalanceDay, AStopClearsTheStoreAndTheNextDayRestartsAtTheNormalStore) {
    SegWaterBalance balance(DefaultControls());
    balance.Step(80, WetDay(10));
    balance.Step(80, WetDay(10));
    SegWaterBalance::Day dry = WetDay(0);
    dry.doWB = false;
    EXPECT_NE(balance.Step(70, dry), 70) << "the day still runs the balance before it stops";
    EXPECT_FALSE(balance.running);
    EXPECT_EQ(balance.store, kNoValueFloat);
    EXPECT_DOUBLE_EQ(balance.lastPotentialET, 5) << "the last ET repeats";
    EXPECT_DOUBLE_EQ(balance.Step(70, dry), 70);
    EXPECT_DOUBLE_EQ(balance.Step(70, WetDay(10)), 70) << "a restart only starts";
    EXPECT_DOUBLE_EQ(balance.store, 100);
}

TEST(SegWaterBalanceDay, LongStormsBiomassAndTheStoreLimits) {
    SegWaterBalance balance(DefaultControls());
    balance.Step(80, WetDay(0));
    // A storm 10 times longer than its rain data (threshold 4): S grows by (10 - 4) x 0.75.
    SegWaterBalance::Day day = WetDay(1, 0);
    day.rainDuration = 10;
    day.duration = 1;
    EXPECT_NEAR(balance.Step(80, day), 25400 / (63.5 + 4.5 + 254), 1e-12);
    // Live biomass 999 kg/ha gives the cover factor 500 / 1000 = 0.5 exactly: the residue decides.
    day = WetDay(0, 4);
    day.liveBiomass = 999;
    day.coverMass = 3000;
    const double store = balance.store;
    balance.Step(80, day);
    const double f = 0.75, q = std::log(0.5) / std::log(f);
    EXPECT_NEAR(balance.lastAdjustedET, std::min(1.0, std::pow(0.75 * store / 100, q) + 0.25) * 4, 1e-12);
    // A deluge fills the store at most to its maximum; a drought empties it to 0 at least.
    balance.Step(30, WetDay(1000, 0));
    EXPECT_DOUBLE_EQ(balance.store, 200);
    balance.Step(80, WetDay(0, 1000));
    EXPECT_DOUBLE_EQ(balance.store, 0);
}

TEST(RainDataDayStep, StormValuesOfADay) {
    struct Case {
        const char* what;
        RainDataDaySums sums;
        double normal, mean;
        bool rainDay;
        double multiplier, duration;
    };
    RainDataDaySums single;
    single.depth = 1;
    single.erosivity = 20;
    single.rainDuration = 3;
    single.intensitySum = 0.5 * 1;  // an event of 0.5 in/h times the day's depth
    single.events = 1;
    RainDataDaySums two = single;
    two.depth = 2;
    two.intensitySum = (0.5 + 1.5) * 2;  // two events, each intensity times the day's depth
    two.events = 2;
    RainDataDaySums erosivityOnly;
    erosivityOnly.erosivity = 5;
    RainDataDaySums noIntensity = single;
    noIntensity.intensitySum = 0;
    RainDataDaySums dry;
    const Case cases[] = {
        {"one event: depth over intensity", single, 10, 40, true, 2, 2},
        {"two events: depth over the summed intensities", two, 10, 40, true, 1, 1},
        {"no normal density", single, 0, 40, true, 1, 2},
        {"depth 0: no density, one hour", erosivityOnly, 10, 40, true, 0, 1},
        {"no intensity: mean density over the day's", noIntensity, 10, 40, true, 2, 2},
        {"no intensity and no mean density: the rain duration", noIntensity, 10, kNoValueFloat, true, 2, 3},
        {"a dry day", dry, 10, 40, false, 0, 0},
    };
    for (const Case& c : cases) {
        RainDataBalanceSwitch balance;
        const RainDataDayValues v = RainDataDay(c.sums, c.normal, c.mean, balance);
        EXPECT_EQ(v.rainDay, c.rainDay) << c.what;
        EXPECT_DOUBLE_EQ(v.densityMultiplier, c.multiplier) << c.what;
        EXPECT_DOUBLE_EQ(v.duration, c.duration) << c.what;
        EXPECT_DOUBLE_EQ(v.pptDepthWB, c.rainDay ? c.sums.depth : 0) << c.what;
        EXPECT_DOUBLE_EQ(v.rainDataDuration, c.rainDay ? c.sums.rainDuration : 0) << c.what;
        EXPECT_EQ(v.events, c.rainDay ? c.sums.events : 0) << c.what;
    }
}

TEST(RainDataDayStep, TheBalanceSwitchFollowsRainAndResets) {
    RainDataDaySums rain;
    rain.depth = 0.5;
    rain.erosivity = 3;
    RainDataDaySums rainReset = rain;
    rainReset.reset = 0;
    RainDataDaySums dry, dryOn, dryOff;
    dryOn.reset = 1;
    dryOff.reset = 0;
    struct Step {
        RainDataDaySums day;
        int doWB;
    };
    const Step steps[] = {
        {dryOn, 0},      // no rain seen yet
        {dry, 0},        //
        {rain, 1},       // a rain day switches it on
        {dry, 1},        // and it stays on
        {rainReset, 0},  // a reset of 0 on a rain day switches it off
        {dry, 0},        // until the next rain day without a reset
        {dryOn, 1},      // or a reset of 1
        {dryOff, 0},     //
        {rain, 1},
    };
    RainDataBalanceSwitch balance;
    int day = 0;
    for (const Step& step : steps) EXPECT_EQ(RainDataDay(step.day, 10, 40, balance).doWB, step.doWB) << day++;
}

}  // namespace
