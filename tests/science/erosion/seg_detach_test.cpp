// The daily detachment of a slope's segments: the whole-segment and split forms of a day, the
// annual rate with no-value days and without days, the engine filling every day and segment
// from the daily factors of a fallow year, with the soil loss that follows from it, and the
// rerun after an edit of one segment's factor.
#include "science/erosion/seg_detach.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/catalog/attr.h"
#include "science/management/operation.h"
#include "science/slope/topo_factor.h"
#include "tests/science/erosion/erosion_days.h"
#include "tests/science/slope/day_inputs.h"
#include "tests/science/slope/slope_core.h"

namespace {

using testenv::SlopeCore;

/// A segment from 100 to 150 ft with contouring halving the loss and a critical length inside.
DetachDay ContouredDay() {
    // The tests below change single fields of this day. Its top lies at lengthBottom - horiz = 150
    // - 50 = 100 ft, which the tests also write out as a plain 100, so a change of either length
    // must be carried into them.
    DetachDay day;
    day.erosivity = 2;
    day.erodibility = 0.3;
    day.ponding = 0.9;
    day.tileDrain = 0.8;
    day.ridge = 1.1;
    day.contour = 0.5;
    day.cTop = 0.2;
    day.cBottom = 0.25;
    day.cCrit = 0.22;
    day.lsTop = 1.2;
    day.lsBottom = 1.5;
    day.horiz = 50;
    day.lengthBottom = day.lengthToBottom = 150;
    day.critical = 120;
    day.exponent = 0.5;
    day.steep = 8;
    return day;
}

double Base(const DetachDay& d) {
    return d.ridge * d.erodibility * d.erosivity * d.ponding * d.tileDrain;
}

// The expected whole-segment value is the loss down to the bottom less the loss down to the top,
// spread over the segment's own length. For ContouredDay: (1.5 * 0.25 * 0.4752 * 150 - 1.2 * 0.2 *
// 0.4752 * 100) * 0.5 / 50 = (26.73 - 11.40) * 0.01 = 0.153. The critical length and its cover
// play no part.
double Whole(const DetachDay& d) {
    const double b = Base(d);
    return (d.lsBottom * d.cBottom * b * d.lengthBottom - d.lsTop * d.cTop * b * (d.lengthBottom - d.horiz)) *
           d.contour / d.horiz;
}

TEST(DetachOfDay, TheFormOfTheDayFollowsErosivityContouringAndTheCriticalLength) {
    struct Case {
        const char* what;
        double erosivity, contour, critical, horiz;
        bool whole;
    };
    // Each row departs from a contoured day with the critical length at 120 ft. The last row puts
    // it at 149.9835 ft, more than 0.01 % short of the bottom, so the day still splits.
    const Case cases[] = {
        {"contouring inside the segment: split", 2, 0.5, 120, 50, false},
        {"no contouring benefit: whole", 2, 1.0, 120, 50, true},
        {"P just above 0.99999: whole", 2, 0.999995, 120, 50, true},
        {"at the bottom within 0.01 %", 2, 0.5, 150 * (1 + 0.9e-4), 50, true},
        {"at the top within 0.01 %", 2, 0.5, 100 * (1 - 0.9e-4), 50, true},
        {"beyond the bottom", 2, 0.5, 151, 50, true},
        {"above the top", 2, 0.5, 99, 50, true},
        {"just inside the bottom: split", 2, 0.5, 150 * (1 - 1.1e-4), 50, false},
    };
    for (const Case& c : cases) {
        DetachDay day = ContouredDay();
        day.erosivity = c.erosivity;
        day.contour = c.contour;
        day.critical = c.critical;
        EXPECT_EQ(DetachWholeSegment(day.contour, day.critical, 100, 150), c.whole) << c.what;
        // Split rows check only the choice of form here; their value is worked out in the next
        // test.
        if (c.whole) EXPECT_NEAR(DetachOfDay(day, nullptr), Whole(day), 1e-12) << c.what;
    }
    DetachDay day = ContouredDay();
    // The erosivity is tiny but not zero, and the formula alone would give a tiny non-zero result.
    // The exact 0 expected below therefore needs a cut-off on erosivity, not just a product that
    // vanishes.
    day.erosivity = 1e-39;
    day.lsBottom = 1e6;
    EXPECT_EQ(DetachOfDay(day, nullptr), 0) << "no erosivity, whatever else";
    // The day is built afresh so that its erosivity is 2 again; otherwise the 0 could come from
    // the erosivity instead of the length, which is the divisor of both forms.
    day = ContouredDay();
    day.horiz = 0;
    EXPECT_EQ(DetachOfDay(day, nullptr), 0) << "a segment of length 0";
}

TEST(DetachOfDay, TheSplitFormFloorsThePartBelowTheCriticalLengthOnly) {
    DetachDay day = ContouredDay();
    const double b = Base(day);
    // The day holds LS for its two ends only, so the LS at the critical length is derived from the
    // steepness 8, critical length 120 and exponent 0.5 of ContouredDay.
    const double lsc = ErosivityEquivalent(false, 8, 120, 0.5);
    // Between 120 and 150 ft the contour factor is absent: contouring gives no benefit below the
    // critical length. The part above it, from 100 to 120 ft, keeps the factor.
    const double below = day.lsBottom * day.cBottom * b * 150 - lsc * day.cCrit * b * 120;
    const double above = day.contour * b * (day.cCrit * lsc * 120 - day.cTop * day.lsTop * 100);
    // Makes sure the floor does not act in this first half, so the plain sum of both parts is
    // tested.
    ASSERT_GT(below, 0);
    EXPECT_NEAR(DetachOfDay(day, nullptr), (below + above) / 50, 1e-12);

    // A steep top makes the contoured part negative; a low bottom cover floors the part below.
    day.lsTop = 5;
    // The bottom term falls to 1.5 * 0.01 * 150 = 2.25 against 0.22 * 120 = 26.4 times the
    // critical LS, both times b, which turns the part below negative.
    day.cBottom = 0.01;
    const double negativeAbove = day.contour * b * (day.cCrit * lsc * 120 - day.cTop * day.lsTop * 100);
    ASSERT_LT(negativeAbove, 0);
    ASSERT_LT(day.lsBottom * day.cBottom * b * 150 - lsc * day.cCrit * b * 120, 0);
    // With the part below floored at 0, only the part above remains, and the day's result is
    // expected to stay negative: the floor covers one part, not the sum.
    EXPECT_NEAR(DetachOfDay(day, nullptr), negativeAbove / 50, 1e-12);
}

/// The published steepness and slope-length relations (moderate rill-to-interrill ratio).
double PublishedLS(double percent, double feet) {
    // The relations work on the sine of the slope angle, so the percent goes through the
    // arctangent first. At 6 % the sine is 0.0599 and the branch below 9 % gives a steepness term
    // of about 0.677.
    const double s = std::sin(std::atan(percent / 100));
    const double steep = percent < 9 ? 10.8 * s + 0.03 : 16.8 * s - 0.50;
    const double beta = (s / 0.0896) / (3 * std::pow(s, 0.8) + 0.56);
    // The length term is 1 at 72.6 ft whatever beta is. For 6 % and 150 ft the exponent is about
    // 0.433, and LS comes to about 0.927.
    return steep * std::pow(feet / 72.6, beta / (1 + beta));
}

/// A slope whose daily factors are inputs: one uniform 150 ft segment at 6 %.
struct Detach : testenv::SlopeTest {
    // Set in SetUp after the first run; Daily and Column loop over it, so they do nothing useful
    // before that.
    int days = 0;
    void SetUp() override {
        testenv::SlopeTest::SetUp();
        for (const char* name : {"SEGMENT", "SEG_HORIZ", "SEG_STEEP", "SEG_SIM_DAY_DETACH", "SEG_DETACH_RATE"})
            SlopeCore::Param(slope, name);
        catalog.Run();
        days = SlopeCore::Param(slope, "DAY_IN_SIM")->GetSize();
        // Without days the loops would check nothing, and the annual value divides by this count.
        ASSERT_GT(days, 0);
        // Daily, One and Column use segment 0 only, so a second segment would keep values the test
        // does not control.
        ASSERT_EQ(SlopeCore::Param(slope, "SEG_HORIZ")->GetCount(), 1);
        ASSERT_NEAR(SlopeCore::Value(slope, "SEG_HORIZ"), 150, 1e-9);
        ASSERT_NEAR(SlopeCore::Value(slope, "SEG_STEEP", "U_PERCENT_SLOPE"), 6, 1e-9);
    }
    /// Every day of the one segment set to the value, as an input.
    void Daily(const char* name, double value, const char* unit) {
        CAttr* attr = SlopeCore::Param(slope, name);
        attr->SetCalcFn("");
        attr->SetCustom(true);
        for (int d = 0; d < days; ++d) attr->SetFloat(value, d, 0, kVariantInterval, unit);
        // Announced once, after the last day is written, so that the next run works from a
        // complete column.
        AnnounceChange(attr);
    }
    // The counterpart of Daily for parameters that have no day index: one value, written at index
    // 0.
    void One(const char* name, double value, const char* unit) {
        CAttr* attr = SlopeCore::Param(slope, name);
        attr->SetCalcFn("");
        attr->SetCustom(true);
        attr->SetFloat(value, 0, 0, kVariantInterval, unit);
        AnnounceChange(attr);
    }
    std::vector<double> Column(const char* name, const char* unit) {
        CAttr* attr = SlopeCore::Param(slope, name);
        std::vector<double> values;
        for (int d = 0; d < days; ++d) values.push_back(attr->GetFloat(d, 0, kVariantInterval, unit));
        return values;
    }
};

TEST_F(Detach, AFallowYearDetachesKTimesEITimesLSTimesCAndTheSoilLossAveragesIt) {
    const double k = 0.3, c = 0.9, ei = 100.0 / 365, ls = PublishedLS(6, 150);
    One("SEG_LENGTH_TO_BOTTOM", 150, "U_FOOT");
    One("SEG_TILE_DRAIN_DETACH_ADJUST", 1, "U_FRACTION");
    Daily("SEG_SIM_DAY_EROSIVITY", ei, "U_ENGLISH_EROS_STORM");
    Daily("SEG_SIM_DAY_EROSION_LENGTH_TO_BOTTOM", 150, "U_FOOT");
    Daily("SEG_SIM_DAY_PONDING_ADJUSTMENT", 1, nullptr);
    Daily("SEG_SIM_DAY_ERODIBILITY", k, "U_ENGLISH_EROD");
    for (const char* name : {"SEG_SIM_DAY_C_FACTOR_TOP", "SEG_SIM_DAY_C_FACTOR_BOTTOM", "SEG_SIM_DAY_C_FACTOR_CRIT"})
        Daily(name, c, "U_FRACTION");
    Daily("SEG_SIM_DAY_CONTOUR_FACTOR", 1, nullptr);
    Daily("SEG_SIM_DAY_RIDGE_EFFECT", 1, nullptr);
    // Far beyond the 150 ft slope, so the whole-segment form applies; the contour factor of 1
    // alone would also choose it.
    Daily("SEG_SIM_DAY_CRITICAL_LENGTH", 1000, "U_FOOT");
    Daily("SEG_SIM_DAY_SLOPE_LENGTH_EXPON", 0.5, nullptr);
    // The segment starts at the top of the slope, where the length is 150 - 150 = 0, so the top
    // term drops out and each day is simply K * EI * LS * C, about 0.0685 ton/ac.
    Daily("SEG_SIM_DAY_LS_TOP_VAL", 0, nullptr);
    Daily("SEG_SIM_DAY_LS_BOTTOM_VAL", ls, nullptr);
    catalog.Run();
    const std::vector<double> detach = Column("SEG_SIM_DAY_DETACH", "U_TON_P_AC");
    double sum = 0;
    for (int d = 0; d < days; ++d) {
        ASSERT_NEAR(detach[d], k * ei * ls * c, 1e-9) << d;
        sum += detach[d];
    }
    // Scales the sum to a year of 365 days, so the check holds for a simulation of several years
    // too. Here it gives about 100 * 0.3 * 0.927 * 0.9 = 25 ton/ac/yr.
    const double annual = sum * 365 / days;
    EXPECT_NEAR(SlopeCore::Value(slope, "SEG_DETACH_RATE", "U_TON_P_AC_YR"), annual, 1e-9);
    EXPECT_NEAR(annual, 100 * k * ls * c, 1e-6) << "an annual erosivity of 100 spread evenly";

    // One uniform segment deposits nothing: its day soil loss is its detachment.
    for (const char* name : {"SEG_SOIL_LOSS", "SLOPE_SOIL_LOSS", "SLOPE_SIM_DAY_SOIL_LOSS_RATE"})
        SlopeCore::Param(slope, name);
    // The day soil loss is written from the detachment, so the summaries built on it are tested
    // apart from the soil movement.
    CAttr* loss = SlopeCore::Param(slope, "SEG_SIM_DAY_SOIL_LOSS");
    loss->SetCustom(true);
    for (int d = 0; d < days; ++d) loss->SetFloat(detach[d], d, 0, kVariantInterval, "U_TON_P_AC");
    AnnounceChange(loss);
    catalog.Run();
    EXPECT_NEAR(SlopeCore::Value(slope, "SEG_SOIL_LOSS", "U_TON_P_AC_YR"), annual, 1e-9);
    EXPECT_NEAR(SlopeCore::Value(slope, "SLOPE_SOIL_LOSS", "U_TON_P_AC_YR"), annual, 1e-9);
    EXPECT_NEAR(Column("SLOPE_SIM_DAY_SOIL_LOSS_RATE", "U_TON_P_AC_DAY")[0], detach[0], 1e-12);
    // The SI display of the annual value: 1 US ton per acre and year is 2.2417 Mg/ha/yr.
    EXPECT_NEAR(SlopeCore::Value(slope, "SLOPE_SOIL_LOSS", "U_MG_P_HA_YR") / annual, 2.2417, 0.001);

    // No erosivity: no detachment whatever the other factors.
    Daily("SEG_SIM_DAY_EROSIVITY", 0, "U_ENGLISH_EROS_STORM");
    catalog.Run();
    EXPECT_EQ(Column("SEG_SIM_DAY_DETACH", "U_TON_P_AC"), std::vector<double>(days, 0.0));
    EXPECT_EQ(SlopeCore::Value(slope, "SEG_DETACH_RATE", "U_TON_P_AC_YR"), 0);
}

/// Segments of 50 and 100 ft whose daily factors are stored: the whole-segment form on every day.
struct TwoSegmentDetach : testenv::LayeredSlopeTest {
    void SetUp() override {
        Store({50, 100}, {"SEG_SIM_DAY_DETACH", "SEG_DETACH_RATE"});
        // A failed ASSERT inside Store leaves only Store, so the failure has to be checked here to
        // stop the set-up.
        ASSERT_FALSE(HasFatalFailure());
        const struct {
            const char* name;
            double value;
            const char* unit;
        } factors[] = {
            {"SEG_SIM_DAY_EROSIVITY", 0.3, "U_ENGLISH_EROS_STORM"}, {"SEG_SIM_DAY_PONDING_ADJUSTMENT", 1, nullptr},
            {"SEG_SIM_DAY_C_FACTOR_TOP", 0.2, "U_FRACTION"},        {"SEG_SIM_DAY_C_FACTOR_BOTTOM", 0.25, "U_FRACTION"},
            {"SEG_SIM_DAY_C_FACTOR_CRIT", 0.22, "U_FRACTION"},      {"SEG_SIM_DAY_CONTOUR_FACTOR", 1, nullptr},
            {"SEG_SIM_DAY_RIDGE_EFFECT", 1, nullptr},               {"SEG_SIM_DAY_CRITICAL_LENGTH", 1000, "U_FOOT"},
            {"SEG_SIM_DAY_SLOPE_LENGTH_EXPON", 0.5, nullptr},       {"SEG_SIM_DAY_LS_TOP_VAL", 1.2, nullptr},
            {"SEG_SIM_DAY_LS_BOTTOM_VAL", 1.5, nullptr},
        };
        for (const auto& f : factors) testenv::HoldInput(slope, f.name, [&](int, int) { return f.value; }, f.unit);
        // A daily parameter passes the day first and the segment second; the undated one below
        // passes the segment first.
        testenv::HoldInput(slope, "SEG_SIM_DAY_EROSION_LENGTH_TO_BOTTOM", [](int, int s) { return s ? 150 : 50; },
                           "U_FOOT");
        Erodibility(0.3);
        testenv::FillInput(slope, "SEG_LENGTH_TO_BOTTOM", [](int s, int) { return s ? 150 : 50; }, "U_FOOT");
        testenv::FillInput(slope, "SEG_TILE_DRAIN_DETACH_ADJUST", [](int, int) { return 1; }, "U_FRACTION");
        catalog.Run();
    }
    // Changes segment 1 only and keeps segment 0 at 0.3. The new value reaches the detachment with
    // the next run.
    void Erodibility(double second) {
        testenv::HoldInput(slope, "SEG_SIM_DAY_ERODIBILITY", [=](int, int s) { return s ? second : 0.3; },
                           "U_ENGLISH_EROD");
    }
    std::vector<double> Detach(int segment) {
        return testenv::DayValues(slope, "SEG_SIM_DAY_DETACH", segment, "U_TON_P_AC");
    }
    double Rate(int segment) {
        return SlopeCore::Param(slope, "SEG_DETACH_RATE")->GetFloat(segment, 0, kVariantInterval, "U_TON_P_AC_YR");
    }
};

TEST_F(TwoSegmentDetach, AnEditOfOneSegmentsErodibilityScalesItsDetachmentAndLeavesTheOthers) {
    const std::vector<double> first = Detach(0), second = Detach(1);
    const double firstRate = Rate(0), secondRate = Rate(1);
    // With a detachment of 0 the doubling below would hold trivially. The expected value is (1.5 *
    // 0.25 * 150 - 1.2 * 0.2 * 50) * 0.09 / 100 = 0.0398.
    ASSERT_GT(second[0], 0);
    Erodibility(0.6);
    catalog.Run();
    // Compared exactly, since no input of segment 0 has changed.
    EXPECT_EQ(Detach(0), first);
    EXPECT_EQ(Rate(0), firstRate);
    std::vector<double> doubled;
    // Erodibility is a plain factor of the whole-segment form, so going from 0.3 to 0.6 doubles
    // each day and with it the annual rate.
    for (double value : second) doubled.push_back(2 * value);
    testenv::ExpectNear(Detach(1), doubled, "the second segment", 1e-12);
    EXPECT_NEAR(Rate(1), 2 * secondRate, 1e-9);
}

}  // namespace
