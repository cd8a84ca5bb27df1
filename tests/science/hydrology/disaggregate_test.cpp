// The disaggregation of monthly values into days: totals kept month by month and over the
// year, the shapes at peaks, dry months and monotone runs, several years wrapping around, the
// refusal of other period counts, and means brought to the input mean by a shift (signed
// series) or a factor (non-negative ones).
#include "science/hydrology/disaggregate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "tests/support/message_capture.h"

namespace {

CFloatArray Values(const std::vector<double>& values) {
    CFloatArray array(static_cast<int>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) array[static_cast<int>(i)] = values[i];
    return array;
}

/// The daily output of monthly values, 365 days a year.
CFloatArray Days(const std::vector<double>& months, bool totals, bool nonNegative) {
    CFloatArray days(static_cast<int>(months.size() / 12) * kDaysInYear);
    ClimateDisaggregateToDays(12, Values(months), days, totals, nonNegative);
    return days;
}

/// Sum (or mean) of the days of month m of the series (months counted over all years).
double MonthSum(const CFloatArray& days, int m) {
    int first = 0;
    for (int i = 0; i < m; ++i) first += kMonthDays[i % 12];
    double sum = 0;
    for (int d = 0; d < kMonthDays[m % 12]; ++d) sum += days[first + d];
    return sum;
}
double MonthMean(const CFloatArray& days, int m) {
    return MonthSum(days, m) / kMonthDays[m % 12];
}

double Sum(const CFloatArray& days) {
    return std::accumulate(days.GetData(), days.GetData() + days.GetSize(), 0.0);
}

TEST(Disaggregate, MonthlyTotalsAreKeptMonthByMonthAndExactlyOverTheYear) {
    const struct {
        const char* what;
        std::vector<double> months;
    } cases[] = {
        {"a humid climate", {60, 55, 80, 95, 110, 120, 100, 90, 85, 70, 65, 60}},
        {"one millimetre a day, every neighbour equal", {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}},
        {"a wet summer peak", {5, 5, 10, 40, 120, 300, 280, 150, 40, 10, 5, 5}},
    };
    for (const auto& c : cases) {
        const CFloatArray days = Days(c.months, true, true);
        for (int m = 0; m < 12; ++m)
            EXPECT_NEAR(MonthSum(days, m), c.months[m], c.months[m] * 1e-3) << c.what << " " << m;
        const double total = std::accumulate(c.months.begin(), c.months.end(), 0.0);
        EXPECT_NEAR(Sum(days), total, total * 1e-12) << c.what;
        EXPECT_GE(*std::min_element(days.GetData(), days.GetData() + kDaysInYear), 0) << c.what;
    }
}

TEST(Disaggregate, AWarmMonthPeaksInsideAndJoinsItsNeighboursHalfWay) {
    std::vector<double> months(12, 10.0);
    months[6] = 25;  // July
    const CFloatArray days = Days(months, false, false);
    const int julyFirst = 181, julyLast = 211;
    const double* july = days.GetData() + julyFirst;
    const int peak = static_cast<int>(std::max_element(july, july + 31) - july);
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, 30);
    EXPECT_GT(july[peak], 25);
    EXPECT_NEAR(MonthMean(days, 6), 25, 0.1) << "sampled at the end of each day";
    EXPECT_NEAR(days[julyFirst - 1], 17.5, 0.05) << "30 June ends on the level half way to July";
    EXPECT_NEAR(days[julyLast], 17.5, 0.05) << "31 July ends on the level half way to August";
}

TEST(Disaggregate, ADryMonthBetweenWetOnesStaysDryAndNeverNegative) {
    std::vector<double> months(12, 80.0);
    months[5] = 0;  // June
    const CFloatArray days = Days(months, true, true);
    EXPECT_EQ(MonthSum(days, 5), 0);
    EXPECT_GE(*std::min_element(days.GetData(), days.GetData() + kDaysInYear), 0);
    EXPECT_NEAR(Sum(days), 880, 1e-9);
}

TEST(Disaggregate, AMonotoneRunOfLevelsIsAStraightLineThroughTheBoundaryLevels) {
    // Means 1, 2, 3, 2 over periods of four days: the second period climbs from 1.5 to 2.5 and
    // the fourth falls from 2.5 to 1.5, a quarter a day (the final shift moves every day alike).
    CIntArray lengths(4);
    for (int i = 0; i < 4; ++i) lengths[i] = 4;
    CFloatArray days(16);
    DisaggregatePeriodsToDays(lengths, Values({1, 2, 3, 2}), days, false, false);
    for (int d = 4; d < 7; ++d) EXPECT_NEAR(days[d + 1] - days[d], 0.25, 1e-12) << d;
    for (int d = 12; d < 15; ++d) EXPECT_NEAR(days[d + 1] - days[d], -0.25, 1e-12) << d;
    EXPECT_NEAR(days[7] - days[15], 1.0, 1e-12);
}

TEST(Disaggregate, TwoYearsFill730DaysAndTheLastDecemberLeadsIntoTheFirstJanuary) {
    std::vector<double> twoYears = {60, 55, 80, 95, 110, 120, 100, 90, 85, 70, 65, 60,
                                    40, 45, 70, 90, 130, 150, 110, 80, 75, 60, 50, 45};
    const CFloatArray days = Days(twoYears, true, true);
    ASSERT_EQ(days.GetSize(), 730);
    for (int m = 0; m < 24; ++m) EXPECT_NEAR(MonthSum(days, m), twoYears[m], twoYears[m] * 1e-3) << m;
    EXPECT_GT(days[729], 0);

    std::vector<double> wetDecember = twoYears;
    wetDecember[23] = 400;
    const CFloatArray changed = Days(wetDecember, true, true);
    // Away from the change only the final factor differs; the first January takes another shape.
    const double factor = changed[160] / days[160];
    for (int d = 151; d < 181; ++d)
        EXPECT_NEAR(changed[d] / days[d], factor, 1e-9) << "June of the first year " << d;
    EXPECT_GT(std::fabs(changed[0] / days[0] - factor), 0.01)
        << "the first January starts from the last December";
}

TEST(Disaggregate, OtherPeriodCountsAreRefusedAndLeaveTheOutput) {
    testenv::MessageCapture messages;
    CFloatArray days(365);
    FloatArrayFill(days, 7);
    ClimateDisaggregateToDays(13, Values(std::vector<double>(13, 30.0)), days, true, true);
    EXPECT_EQ(messages.Keys(), std::vector<std::string>{"MB_PROB_IN_DISAGGREGATE"});
    EXPECT_EQ(std::count(days.GetData(), days.GetData() + 365, 7.0), 365);
}

TEST(Disaggregate, TemperatureMeansAreShiftedToTheInputMeanNotScaled) {
    // The same climate 11.95 degrees colder has an annual mean of 0.05: every day is 11.95
    // degrees colder too, where a factor of the means would multiply the days by about 50.
    const std::vector<double> mild = {-3, -1, 5, 11, 17, 22, 25, 24, 19, 12, 5, 8};
    std::vector<double> cold = mild;
    for (double& month : cold) month -= 11.95;
    const CFloatArray mildDays = Days(mild, false, false), coldDays = Days(cold, false, false);
    EXPECT_NEAR(Sum(mildDays) / kDaysInYear, 12, 0.01);
    EXPECT_NEAR(Sum(coldDays) / kDaysInYear, 0.05, 0.01);
    for (int d = 0; d < kDaysInYear; ++d) ASSERT_NEAR(coldDays[d], mildDays[d] - 11.95, 1e-9) << d;
}

TEST(Disaggregate, NonNegativeMeansAreScaledSoThatDryMonthsStayAtZero) {
    std::vector<double> ratios(12, 0.0);
    ratios[5] = 2;
    const CFloatArray days = Days(ratios, false, true);
    EXPECT_NEAR(Sum(days) / kDaysInYear, 2.0 / 12, 1e-12);
    for (int d = 31; d < 59; ++d) EXPECT_EQ(days[d], 0) << "February, far from June: " << d;
}

TEST(Disaggregate, HalfMonthTablesAndPeriodTablesCoverTheYear) {
    EXPECT_EQ(std::accumulate(kHalfMonthDays, kHalfMonthDays + 24, 0), kDaysInYear);
    for (int m = 0; m < 12; ++m)
        EXPECT_EQ(kHalfMonthDays[2 * m] + kHalfMonthDays[2 * m + 1], kMonthDays[m]) << m;
    const CIntArray twoYears = ClimatePeriodTable(24, 2);
    ASSERT_EQ(twoYears.GetSize(), 48);
    EXPECT_EQ(twoYears[26], 14);
    EXPECT_EQ(ClimatePeriodTable(13, 1).GetSize(), 0);
}

}  // namespace
