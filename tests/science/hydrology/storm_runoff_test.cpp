// The monthly runoff of the storm-sequence model: monthly means on the model calendar (a series
// from model 1 January 2004, three years from 1 July folding the last six months into the first
// year, too few days, no values, days past the whole years, a month whose first day is
// missing); the curve-number runoff against the published equation (python), at curve number
// 100 and below the initial abstraction; and the regression within 0 and the precipitation.
#include "science/hydrology/storm_runoff.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "framework/util/model_date.h"
#include "framework/util/text_helpers.h"
#include "tests/support/test_env.h"

namespace {

// Calls the runoff functions directly on small vectors, without a catalog or engine.
// DailySeriesMonthlyMeans turns dates and a value callback into monthly and yearly means;
// SSMonthlyCurveNumberRunoff takes such means with precipitation and an optional adjustment;
// SSMonthlyRunoffIndexRegression then works on that runoff and its retention. Days and
// MonthNumbers build dated series for the first step, while Months supplies ready-made means so
// that the later steps can be tested alone.
constexpr int kJanuary2004 = 731461;  // model 1 January 2004

std::vector<int> Days(int first, int count) {
    std::vector<int> days;
    for (int i = 0; i < count; ++i) days.push_back(first + i);
    return days;
}

/// Each day's value is its calendar month's number, read from the dates.
MonthlyMeans MonthNumbers(const std::vector<int>& dates) {
    // The callback looks up its date by column and ignores its second argument. It holds dates by
    // reference, which is enough because the means are finished before this function returns.
    return DailySeriesMonthlyMeans(
        dates,
        [&dates](int column, int) {
            int month = 0, day = 0, year = 0;
            DayToMonthDayYear(dates[static_cast<size_t>(column)], &month, &day, &year, false);
            return static_cast<double>(month);
        },
        static_cast<int>(dates.size()), {0});
}

TEST(StormRunoff, AYearFromModelFirstJanuaryFillsItsOwnMonths) {
    // The constant and the date conversion must agree, or the series would not start on the first
    // of a month. The false passed here is also passed in MonthNumbers, so both directions use the
    // same calendar.
    ASSERT_EQ(MonthDayYearToDay(1, 1, 2004, false), kJanuary2004);
    const MonthlyMeans means = MonthNumbers(Days(kJanuary2004, 365));
    ASSERT_EQ(means.monthly.size(), 12u);
    for (int m = 0; m < 12; ++m) EXPECT_DOUBLE_EQ(means.monthly[m], m + 1) << "month " << m + 1;
    double byHand = 0;
    // The year's mean weights each month by its days, with 28 for February: 2382 / 365 is about
    // 6.526, whereas a plain mean of the twelve months would be 6.5.
    for (int m = 0; m < 12; ++m) byHand += (m + 1) * std::vector<int>{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}[m];
    ASSERT_EQ(means.yearly.size(), 1u);
    EXPECT_DOUBLE_EQ(means.yearly[0], byHand / 365);
}

TEST(StormRunoff, ThreeYearsFromJulyFoldTheirLastSixMonthsIntoTheFirstYear) {
    const int first = MonthDayYearToDay(7, 1, 2004, false);
    const std::vector<int> dates = Days(first, 3 * 365);
    // 31 + 28 + 31 + 30 + 31 + 30 = 181. The tail therefore starts at column 1095 - 181 = 914,
    // after 184 days of 2004 and two full years.
    const int folded = 181;  // January to June of 2007
    const MonthlyMeans means = DailySeriesMonthlyMeans(
        dates, [&](int column, int) { return column >= 3 * 365 - folded ? 2.0 : 1.0; }, 3 * 365, {0});
    // The days touch four calendar years but make only three years of months. The value 2 marks
    // the tail, so finding it in months 0 to 5 proves where it went.
    ASSERT_EQ(means.monthly.size(), 36u);
    for (int m = 0; m < 6; ++m) EXPECT_DOUBLE_EQ(means.monthly[m], 2) << "January to June of the first year";
    for (int m = 6; m < 36; ++m) EXPECT_DOUBLE_EQ(means.monthly[m], 1) << m;
}

TEST(StormRunoff, WhatGivesNoMonthsAndWhatIsLeftOut) {
    const auto ones = [](int, int) { return 1.0; };
    struct Case {
        std::vector<int> dates;
        // Given apart from the dates, so that a series can have dates but no values.
        int columns;
        size_t months;
        const char* why;
    };
    const Case cases[] = {
        {Days(kJanuary2004, 364), 364, 0, "fewer than 365 days"},
        {Days(kJanuary2004, 365), 0, 0, "a value attribute without values"},
        {{}, 1, 0, "no dates"},
        {Days(kJanuary2004, 400), 400, 12, "one whole year; the days after it have no year"},
    };
    for (const Case& c : cases) {
        const MonthlyMeans means = DailySeriesMonthlyMeans(c.dates, ones, c.columns, {0});
        EXPECT_EQ(means.monthly.size(), c.months) << c.why;
        for (double m : means.monthly) EXPECT_DOUBLE_EQ(m, 1) << c.why;
    }
    std::vector<int> gap = Days(kJanuary2004, 365);
    gap[31] = kNoValueInt;  // 1 February has no date: the slot's month is its own
    const MonthlyMeans means = DailySeriesMonthlyMeans(gap, ones, 365, {0});
    // The undated day adds nothing to the sum but still counts in the divisor, which stays at
    // February's 28 days.
    EXPECT_DOUBLE_EQ(means.monthly[1], 27.0 / 28);
    const MonthlyMeans noValues = DailySeriesMonthlyMeans(
        Days(kJanuary2004, 365), [](int column, int) { return column < 31 ? kNoValueFloat : 1.0; }, 365, {0});
    EXPECT_DOUBLE_EQ(noValues.monthly[0], 0) << "no values are left out of the sums";
    // The divisor stays 365 although only 365 - 31 = 334 days have a value; in the same way a
    // January with no values at all has mean 0, not a missing value.
    EXPECT_DOUBLE_EQ(noValues.yearly[0], 334.0 / 365);
}

/// Means of twelve months of the curve numbers given.
MonthlyMeans Months(const std::vector<double>& cn) { return {cn, {cn[0]}}; }

TEST(StormRunoff, TheCurveNumberRunoffIsThePublishedEquationAboveTheInitialAbstraction) {
    // Skipping leaves the whole test, including the inch figures at its end that do not need
    // python.
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    const std::vector<double> cn = {80, 90, 70, 60, 80, 85, 75, 65, 95, 55, 88, 78};
    const std::vector<double> precip = {76.2, 76.2, 101.6, 127, 127, 50, 60, 90, 30, 140, 45, 70};
    // A null adjustment counts as 1 for every month; 0.2 is the share of the retention taken as
    // initial abstraction.
    const MonthlyRunoff runoff = SSMonthlyCurveNumberRunoff(Months(cn), precip, nullptr, 0.2);
    std::string pairs;
    for (int m = 0; m < 12; ++m) pairs += "(" + std::to_string(cn[m]) + "," + std::to_string(precip[m]) + "),";
    // The line break and the space after it make the print the body of the loop, and repr keeps
    // enough digits for the 1e-9 comparison. For 80 and 76.2, s is 63.5 and the result is 63.5 *
    // 63.5 / 127 = 31.75 mm.
    const testenv::CommandResult run = testenv::Run(
        "python3 -c 'for cn,p in [" + pairs + "]:\n s=25400/cn-254\n print(repr((p-0.2*s)**2/(p+0.8*s)))'");
    std::istringstream lines(run.output);
    for (int m = 0; m < 12; ++m) {
        double published = 0;
        // If python fails or prints too few lines, the read fails and its output is shown.
        ASSERT_TRUE(lines >> published) << run.output;
        ASSERT_GT(precip[m], 0.2 * CurveNumberRetention(cn[m])) << "above the initial abstraction";
        EXPECT_NEAR(runoff.runoff[m], published, 1e-9 * published) << m;
        EXPECT_DOUBLE_EQ(runoff.adjustment[m], 1);
    }
    // 31.75 mm / 25.4 is 1.25 in; the tolerance of 0.005 suits figures rounded to two decimals.
    EXPECT_NEAR(runoff.runoff[0] / 25.4, 1.25, 0.005) << "CN 80, 3 in";
    EXPECT_NEAR(runoff.runoff[1] / 25.4, 1.98, 0.005) << "CN 90, 3 in";
    EXPECT_NEAR(runoff.runoff[2] / 25.4, 1.33, 0.005) << "CN 70, 4 in";
}

TEST(StormRunoff, CurveNumberHundredAndAMonthBelowTheInitialAbstraction) {
    // Months 1 to 3 are each changed in one respect below; month 4 stays untouched and shows the
    // plain 1.5 adjustment.
    std::vector<double> cn(12, 100), precip(12, 40), adjust(12, 1.5);
    cn[1] = 50;
    precip[1] = 20;
    precip[2] = kNoValueFloat;
    adjust[3] = kNoValueFloat;
    const MonthlyRunoff runoff = SSMonthlyCurveNumberRunoff(Months(cn), precip, &adjust, 0.2);
    EXPECT_DOUBLE_EQ(runoff.retention[0], 0);
    EXPECT_DOUBLE_EQ(runoff.runoff[0], 40) << "no retention: all of the precipitation runs off";
    // Curve number 50 has a retention of 254, adjusted to 381, so the initial abstraction is 76.2
    // mm against 20 mm of precipitation. Squaring the negative difference gives about 9.72 mm.
    const double sa = 1.5 * 254;
    EXPECT_DOUBLE_EQ(runoff.runoff[1], (20 - 0.2 * sa) * (20 - 0.2 * sa) / (20 + 0.8 * sa))
        << "below the initial abstraction the formula's positive value stays";
    EXPECT_GT(runoff.runoff[1], 0);
    EXPECT_EQ(runoff.runoff[2], kNoValueFloat) << "a month without precipitation has no runoff";
    EXPECT_DOUBLE_EQ(runoff.adjustment[3], 1) << "a month without an adjustment is not adjusted";
    EXPECT_DOUBLE_EQ(runoff.adjustment[4], 1.5);
    // Months takes the first month's curve number, 100, as the year's mean, so the 50 in month 1
    // has no effect here.
    EXPECT_DOUBLE_EQ(runoff.yearlyRetention[0], 0);
}

TEST(StormRunoff, TheRegressionRunoffStaysWithinNothingAndThePrecipitation) {
    RunoffRegressionClimate climate;
    climate.temp = {-5, 0, 5, 10, 15, 20, 25, 25, 20, 10, 5, 0};
    climate.precip = {20, 25, 60, 90, 120, 110, 100, 90, 80, 60, 40, 5};
    climate.density = {0.5, 0.6, 1, 1.5, 2, 2.5, 3, 3, 2.5, 1.5, 1, 0.5};
    climate.rMonthly = {10, 20, 50, 100, 200, 300, 400, 350, 200, 100, 40, 10};
    climate.terms.r = 1800, climate.terms.p10 = 110, climate.terms.tr = 30, climate.terms.pr = 115,
    climate.terms.er = 2.5;
    std::vector<double> cn = {70, 72, 75, 78, 80, 85, 88, 90, 85, 80, 75, 99};
    const MonthlyRunoff runoff = SSMonthlyCurveNumberRunoff(Months(cn), climate.precip, nullptr, 0.2);
    // A class name that is not known must still give twelve values within the same limits.
    for (const char* hydClass : {"HYDROLOGIC_CLASS_LOW_RO", "HYDROLOGIC_CLASS_HIGH_RO", "unknown"}) {
        const std::vector<double> result = SSMonthlyRunoffIndexRegression(runoff, climate, hydClass);
        ASSERT_EQ(result.size(), 12u);
        for (int m = 0; m < 12; ++m) {
            EXPECT_GE(result[m], 0) << hydClass << " " << m;
            EXPECT_LE(result[m], climate.precip[m]) << hydClass << " " << m;
        }
    }
    const std::vector<double> high = SSMonthlyRunoffIndexRegression(runoff, climate, "HYDROLOGIC_CLASS_HIGH_RO");
    const double x = runoff.runoff[6], p = climate.precip[6];
    // July by hand: temperature 25, density 3 and monthly erosivity 400, with the yearly terms
    // written out as numbers. Here x is about 67.8 mm.
    const double byHand = 0.00136 * x * x + 0.31136 * x - 0.14526 * x - 0.11496 * 25 - 0.0591 * p - 0.01401 * p * 3 +
                          0.06636 * 25 * 3 + 0.00106 * p * p - 2e-5 * p * 1800 - 0.00483 * 400 -
                          0.00004 * runoff.retention[6] * 110 + 0.13536 * 30 - 2.04475 * 2.5 - 0.02232 * 115 +
                          0.00413 * 1800 + 0.02445 * 110;
    // The sum is about 20.9 mm, well inside 0 to 100, so the coefficients are what is tested here
    // and not the limits.
    EXPECT_NEAR(high[6], std::min(p, std::max(0.0, byHand)), 1e-9);
}

}  // namespace
