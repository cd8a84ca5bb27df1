// The C-plus factor and the ponding adjustment of a profile's segments: the contouring factor
// averaged above its critical position, the ponding adjustment of a steepness and a runoff
// depth; through the engine the C-plus of two segments by the day's critical position, the
// ponding adjustment of the 10-year storm with its erosivity-weighted net, the frozen-soil
// climate and the switch that turn it off, a profile without erosivity and one of two segments,
// reruns after an edit of one segment's input;
// and the whole chain of daily factors on 150 ft at 6 % with stored cover series, recomputed
// after an edit of the steepness.
#include "science/erosion/c_plus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/util/text_helpers.h"
#include "tests/science/erosion/erosion_days.h"
#include "tests/science/slope/day_inputs.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::DayValues;
using testenv::FillInput;
using testenv::HoldInput;
using testenv::MessageCapture;
using testenv::SlopeCore;

double Sine(double percent) {
    return std::sin(std::atan(percent / 100));
}

/// The runoff (in) of a storm of erosivity 100 on a curve number, initial abstraction 0.2 S.
double StormRunoff(double curveNumber) {
    const double p = std::pow(0.127 * 100, 0.662), s = 1000 / curveNumber - 10;
    return p > 0.2 * s ? (p - 0.2 * s) * (p - 0.2 * s) / (p + 0.8 * s) : 0;
}

/// exp(-0.49 ((1 / percent)^0.3 (Q / 3.03)^0.6 - 1)) within [0.4, 1].
double Ponding(double percent, double runoff) {
    const double value = std::exp(-0.49 * (std::pow(1 / percent, 0.3) * std::pow(runoff / 3.03, 0.6) - 1));
    return std::min(1.0, std::max(0.4, value));
}

TEST(CPlus, TheContouringFactorHoldsAboveTheCriticalPositionOnly) {
    const double f = 0.6;
    const struct {
        const char* what;
        double factor, critical, effective;
    } cases[] = {
        {"critical at the bottom", f, 150, f},
        {"critical below the bottom", f, 400, f},
        {"critical at the top", f, 100, 1},
        {"critical above the top", f, 20, 1},
        {"critical halfway", f, 125, (f + 1) / 2},
        {"critical a fifth down", f, 110, 0.2 * f + 0.8},
        {"no contouring to speak of", 0.999995, 110, 0.999995},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(EffectiveContourFactor(c.factor, c.critical, 100, 150), c.effective, 1e-12) << c.what;
}

TEST(Ponding, FlatGroundPondsAndRunoffOnASlopeOfOnePercentIsTheReference) {
    const struct {
        const char* what;
        double percent, runoff, adjustment;
    } cases[] = {
        {"no steepness", 0, 3.03, 0.4},
        {"no steepness, no runoff", 0, 0, 0.4},
        {"no runoff on sloping ground", 5, 0, 1},
        {"a negative depth counts as none", 5, -2, 1},
        {"1 % with 3.03 in", 1, 3.03, 1},
        {"steeper with 3.03 in", 6, 3.03, 1},
        {"0.25 % with 3.03 in", 0.25, 3.03, 0.7767},
        {"0.1 % with 3.03 in", 0.1, 3.03, 0.6141},
        {"never below 0.4", 0.0001, 20, 0.4},
    };
    for (const auto& c : cases) EXPECT_NEAR(PondingAdjustment(c.percent, c.runoff), c.adjustment, 1e-4) << c.what;
}

/// Segments of 50 and 100 ft with stored cover factor, ridge effect and, by day, contouring
/// factor and critical position.
struct CPlusEngine : testenv::LayeredSlopeTest {
    MessageCapture messages;
    void SetUp() override {
        Store({50, 100}, {"SEG_SIM_DAY_C_PLUS"});
        ASSERT_FALSE(HasFatalFailure());
    }
};

TEST_F(CPlusEngine, EachDayAveragesTheContouringFactorOverTheSegmentAboveItsCriticalPosition) {
    const double c = 0.3, re = 1.2, f = 0.6;
    FillInput(slope, "SEG_SIM_DAY_C_FACTOR", [=](int, int) { return c; }, "U_FRACTION");
    FillInput(slope, "SEG_SIM_DAY_RIDGE_EFFECT", [=](int, int) { return re; });
    FillInput(slope, "SEG_SIM_DAY_CONTOUR_FACTOR", [=](int d, int) { return d == 4 ? 1.0 : f; }, "U_FRACTION");
    const double critical[] = {50, 100, 0, 25, 25};
    FillInput(slope, "SEG_SIM_DAY_CRITICAL_LENGTH", [&](int d, int) { return d < 5 ? critical[d] : 1000; }, "U_FOOT");
    catalog.Run();
    const struct {
        int day;
        double first, second;  // the effective contouring factors
    } rows[] = {
        {0, f, 1}, {1, f, (f + 1) / 2}, {2, 1, 1}, {3, (f + 1) / 2, 1}, {4, 1, 1}, {days - 1, f, f},
    };
    for (const auto& row : rows) {
        EXPECT_NEAR(DayValues(slope, "SEG_SIM_DAY_C_PLUS", 0, "U_FRACTION")[row.day], re * c * row.first, 1e-12)
            << row.day;
        EXPECT_NEAR(DayValues(slope, "SEG_SIM_DAY_C_PLUS", 1, "U_FRACTION")[row.day], re * c * row.second, 1e-12)
            << row.day;
    }
    // An edit of the second segment's ridge effect: its factors follow, the first keeps its own.
    const std::vector<double> first = DayValues(slope, "SEG_SIM_DAY_C_PLUS", 0, "U_FRACTION");
    FillInput(slope, "SEG_SIM_DAY_RIDGE_EFFECT", [=](int, int s) { return s ? 2 * re : re; });
    catalog.Run();
    EXPECT_EQ(DayValues(slope, "SEG_SIM_DAY_C_PLUS", 0, "U_FRACTION"), first);
    for (const auto& row : rows)
        EXPECT_NEAR(DayValues(slope, "SEG_SIM_DAY_C_PLUS", 1, "U_FRACTION")[row.day], 2 * re * c * row.second, 1e-12)
            << row.day;
}

/// A profile of the test's segments whose climate's 10-year storm has erosivity 100, erosive on
/// even days, on curve number 80 every fourth day and without runoff on the others.
struct PondingEngine : testenv::LayeredSlopeTest {
    MessageCapture messages;
    CSubObj* climate = nullptr;

    void SetUp() override {}
    void Profile(const std::vector<double>& lengths) {
        Store(lengths, {"SEG_SIM_DAY_PONDING_ADJUSTMENT", "NET_PONDING_ADJUSTMENT"});
        ASSERT_FALSE(HasFatalFailure());
        climate = SlopeCore::Param(slope, "CLIMATE_PTR")->GetObj(0);
        ASSERT_NE(climate, nullptr);
        CAttr* choice = SlopeCore::Param(climate, "RUNOFF_RAINFALL_CHOICE");
        choice->SetStr("RUNOFF_RAINFALL_CHOICE_10_YR_EI", 0, 0, kVariantInterval, nullptr);
        AnnounceChange(choice);
        FillInput(climate, "EI_10_YEAR", [](int, int) { return 100.0; });
        Frozen(0);
        Erosivity(5);
        FillInput(slope, "SEG_SIM_DAY_CN", [](int d, int) { return d % 4 == 0 ? 80.0 : 0.0; });
        catalog.Run();
    }
    void Steepness(double percent) {
        FillInput(slope, "SEG_STEEP", [=](int, int) { return percent; }, "U_PERCENT_SLOPE");
        catalog.Run();
    }
    void Frozen(int on) { FillInput(climate, "CHOOSE_FROZEN_EI", [=](int, int) { return on; }); }
    void Erosivity(double e) {
        FillInput(slope, "SEG_SIM_DAY_EROSIVITY", [=](int d, int) { return d % 2 ? 0.0 : e; });
    }
    std::vector<double> Day(int segment) {
        return DayValues(slope, "SEG_SIM_DAY_PONDING_ADJUSTMENT", segment, "U_FRACTION");
    }
    double Net() { return SlopeCore::Value(slope, "NET_PONDING_ADJUSTMENT", "U_FRACTION"); }
    /// The expected days of a segment of the steepness, and their erosivity-weighted mean.
    std::vector<double> Expected(double percent, double& net) const {
        std::vector<double> values(days, 1.0);
        double weights = 0, weighted = 0;
        for (int d = 0; d < days; ++d) {
            if (d % 4 == 0) values[d] = Ponding(percent, StormRunoff(80));
            if (d % 2 == 0) weights += 5, weighted += 5 * values[d];
        }
        net = weighted / weights;
        return values;
    }
};

TEST_F(PondingEngine, OneSegmentGetsTheDesignStormsAdjustmentAndItsErosivityWeightedNet) {
    Profile({150});
    ASSERT_FALSE(HasFatalFailure());
    Steepness(0.25);
    double net = 0;
    const std::vector<double> expected = Expected(0.25, net);
    ASSERT_LT(expected[0], 0.9) << "the storm ponds on 0.25 %";
    testenv::ExpectNear(Day(0), expected, "days", 1e-12);
    EXPECT_NEAR(Net(), net, 1e-12);

    // The switch off, and a frozen-soil climate, give 1 on every day and a net of 1.
    CAttr* want = SlopeCore::Param(slope, "WANT_PONDING_ADJUSTMENT");
    ASSERT_EQ(want->DoCmdSetStr("No", 0, 0, -2, nullptr), 1);
    catalog.Run();
    EXPECT_EQ(Day(0), std::vector<double>(days, 1.0)) << "switched off";
    EXPECT_EQ(Net(), 1);
    ASSERT_EQ(want->DoCmdSetStr("Yes", 0, 0, -2, nullptr), 1);
    catalog.Run();
    EXPECT_NEAR(Net(), net, 1e-12) << "switched on again";
    Frozen(1);
    catalog.Run();
    EXPECT_EQ(Day(0), std::vector<double>(days, 1.0)) << "frozen soil";
    EXPECT_EQ(Net(), 1);

    // Without erosivity no storm runs off, and the net is 1.
    Frozen(0);
    Erosivity(0);
    catalog.Run();
    EXPECT_EQ(Day(0), std::vector<double>(days, 1.0)) << "no erosivity";
    EXPECT_EQ(Net(), 1);
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{});
}

TEST_F(PondingEngine, TwoSegmentsHaveNoNetAndFlatGroundPondsFully) {
    Profile({75, 75});
    ASSERT_FALSE(HasFatalFailure());
    Steepness(0.25);
    double net = 0;
    testenv::ExpectNear(Day(1), Expected(0.25, net), "sloping segment", 1e-12);
    EXPECT_EQ(Net(), kNoValueFloat);
    FillInput(slope, "SEG_STEEP", [](int s, int) { return s == 0 ? 0.0 : 0.25; }, "U_PERCENT_SLOPE");
    catalog.Run();
    EXPECT_EQ(Day(0), std::vector<double>(days, 0.4)) << "flat";
    EXPECT_EQ(Net(), kNoValueFloat);
}

TEST_F(PondingEngine, EachSegmentPondsByItsOwnRunoffOnDaysTheSegmentsShareItOrNot) {
    Profile({75, 75});
    ASSERT_FALSE(HasFatalFailure());
    Steepness(0.25);
    const std::vector<double> first = Day(0);
    // Curve number 80 every fourth day, but 70 on every eighth day of the second segment: the
    // rerun computes the second segment again and leaves the first.
    const auto cn = [](int d, int s) { return d % 4 ? 0.0 : s && d % 8 == 0 ? 70.0 : 80.0; };
    FillInput(slope, "SEG_SIM_DAY_CN", cn);
    catalog.Run();
    EXPECT_EQ(Day(0), first);
    ASSERT_NE(StormRunoff(70), StormRunoff(80));
    for (int s = 0; s < 2; ++s) {
        const std::vector<double> day = Day(s);
        ASSERT_EQ(static_cast<int>(day.size()), days);
        for (int d = 0; d < days; ++d)
            EXPECT_NEAR(day[d], d % 4 ? 1.0 : Ponding(0.25, StormRunoff(cn(d, s))), 1e-12)
                << "segment " << s << " day " << d;
    }
}

/// The daily factors of one 150 ft segment at 6 % on a soil of its own, with stored residue, cover,
/// contouring and runoff series, its erosion starting at the top.
struct DailyFactors : PondingEngine {
    CFileObj* soil = nullptr;
    static constexpr const char* kOutputs[] = {
        "SEG_SIM_DAY_RILL_EXP",      "SEG_SIM_DAY_SLOPE_LENGTH_EXPON", "SEG_SIM_DAY_LS_VAL",
        "SEG_SIM_DAY_LS_BOTTOM_VAL", "SEG_SIM_DAY_CENTROID_VAL",       "SEG_SIM_DAY_C_PLUS"};

    void SetUp() override {
        Profile({150});
        ASSERT_FALSE(HasFatalFailure());
        soil = catalog.File("soils\\test");
        ASSERT_NE(soil, nullptr);
        ASSERT_EQ(SlopeCore::Param(slope, "SOIL_PTR")->DoCmdSetStr("soils\\test", 0, 0, -2, nullptr), 1);
        for (const char* name : kOutputs) SlopeCore::Param(slope, name);
        HoldInput(slope, "SEG_SIM_DAY_BURIED_RES_SUM", [](int d, int) { return d % 3 * 150.0; }, "U_LB_P_AC_P_IN");
        HoldInput(slope, "SEG_SIM_DAY_DENSITY", [](int, int) { return 0.45; }, "U_FRACTION");
        HoldInput(slope, "SEG_SIM_DAY_PLU", [](int, int) { return 0.8; }, "U_FRACTION");
        HoldInput(slope, "SEG_SIM_DAY_FRAC_SURF_COVER", [](int d, int) { return d % 2 * 0.4; }, "U_FRACTION");
        HoldInput(slope, "SEG_SIM_DAY_C_FACTOR", [](int, int) { return 0.3; }, "U_FRACTION");
        HoldInput(slope, "SEG_SIM_DAY_CONTOUR_FACTOR", [](int, int) { return 0.6; }, "U_FRACTION");
        HoldInput(slope, "SEG_SIM_DAY_CRITICAL_LENGTH", [](int, int) { return 75.0; }, "U_FOOT");
        HoldInput(slope, "SEG_SIM_DAY_RIDGE_EFFECT", [](int, int) { return 1.1; });
        ErosionToBottom();
    }
    /// The erosion of every day from the top to the segment's bottom.
    void ErosionToBottom() {
        const double length = SlopeCore::Values(slope, "SEG_HORIZ")[0];
        HoldInput(slope, "SEG_SIM_DAY_EROSION_LENGTH_TO_BOTTOM", [=](int, int) { return length; }, "U_FOOT");
        catalog.Run();
    }
    double At(const char* name, int day, const char* unit) { return DayValues(slope, name, 0, unit)[day]; }

    /// Every factor of the days against the relations, on the steepness.
    void ExpectDays(double percent) {
        const double r = SlopeCore::Value(soil, "SOIL_RILL_RATIO", "U_NONE");
        ASSERT_GT(r, 0);
        const double sine = Sine(percent), term = (sine / 0.0896377) / (3 * std::pow(sine, 0.8) + 0.564374);
        const double s = 10.8 * sine + 0.0319128;
        double net = 0;
        const std::vector<double> ponding = Expected(percent, net);
        const double length = SlopeCore::Values(slope, "SEG_HORIZ")[0];
        for (int d : {0, 1, 2, 3, 4, days - 1}) {
            const double residue = d % 3 * 150.0;
            const double b = 0.05 + 0.01 * std::min(1.0, 6.024744486282947e-6 * residue * residue * 0.55);
            const double g = d % 2 * 40 * (0.4 + 0.6 * (b - 0.05) / 0.01);
            const double left = r * (0.45 + 1.55 * 0.64) * std::exp(-b * g) / std::exp(-0.025 * g);
            const double m = term * left / (1 + term * left);
            // The erosion starts at the top and reaches the bottom.
            ASSERT_EQ(At("SEG_SIM_DAY_EROSION_LENGTH_TO_BOTTOM", d, "U_FOOT"), length) << d;
            const double bottom = s * std::pow(length / 72.6, m);
            EXPECT_NEAR(At("SEG_SIM_DAY_RILL_EXP", d, "U_NONE"), b, 1e-12) << d;
            EXPECT_NEAR(At("SEG_SIM_DAY_SLOPE_LENGTH_EXPON", d, "U_FRACTION"), m, 1e-12) << d;
            EXPECT_NEAR(At("SEG_SIM_DAY_LS_BOTTOM_VAL", d, "U_NONE"), bottom, 1e-9) << d;
            EXPECT_NEAR(At("SEG_SIM_DAY_LS_VAL", d, "U_NONE"), bottom, 1e-9) << d;
            EXPECT_NEAR(At("SEG_SIM_DAY_CENTROID_VAL", d, "U_FOOT"), length * (m + 1) / (m + 2), 1e-9) << d;
            EXPECT_NEAR(At("SEG_SIM_DAY_C_PLUS", d, "U_FRACTION"), 1.1 * 0.3 * (75 * 0.6 + length - 75) / length, 1e-12)
                << d;
            EXPECT_NEAR(Day(0)[d], ponding[d], 1e-12) << d;
        }
        EXPECT_NEAR(Net(), net, 1e-12);
    }
};

TEST_F(DailyFactors, EveryDaysFactorsFollowTheStoredSeriesAndAnEditOfTheSteepness) {
    ASSERT_EQ(SlopeCore::Values(slope, "SEG_STEEP", "U_PERCENT_SLOPE"), std::vector<double>{6});
    ASSERT_EQ(SlopeCore::Param(slope, "SEG_SOIL")->GetStr(0), "soils\\test");
    ExpectDays(6);
    ASSERT_GE(SlopeCore::Param(slope, "TOPO_STEEP")->DoCmdSetStr("0.25", 0, 0, -2, "U_PERCENT_SLOPE"), 0);
    catalog.Run();
    ASSERT_EQ(SlopeCore::Values(slope, "SEG_STEEP", "U_PERCENT_SLOPE"), std::vector<double>{0.25});
    ErosionToBottom();  // the horizontal length follows the steepness
    ExpectDays(0.25);
    EXPECT_LT(Net(), 0.95) << "the storm ponds on 0.25 %";
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{});
}

}  // namespace
