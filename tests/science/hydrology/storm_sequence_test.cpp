// The storm sequence's own arithmetic: the rainfall of a runoff against the published
// curve-number equation (python), the spacing and phase of the storms over a year, the rainfall
// carried between storms, the two return-period searches when they do not converge, the day of
// the year of an event date and the events' erosivity windows.
#include "science/hydrology/storm_sequence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "framework/util/text_helpers.h"
#include "tests/support/test_env.h"

namespace {

/// A year of 2 mm rain a day and 1 mm runoff a day at curve number 80, storms every 73 days
/// phased on day index 99.
StormSequenceInputs Year() {
    StormSequenceInputs in;
    in.dailyPrecip.assign(365, 2);
    in.dailyRunoff.assign(365, 1);
    in.curveNumber = [](int) { return 80.0; };
    in.startIndex = 0;
    in.maxRunoffDay = 99;
    in.daysBetween = 73;
    in.runoffRatio = 10;
    in.lambda = 0.2;
    return in;
}

std::vector<int> StormDays(const StormSequence& seq) {
    std::vector<int> days;
    for (int i = 0; i < 365; ++i)
        if (seq.cumRainfall[static_cast<size_t>(i)] > 0) days.push_back(i);
    return days;
}

}  // namespace

TEST(StormSequenceRainfall, TheRainfallOfARunoffInvertsTheCurveNumberEquation) {
    EXPECT_NEAR(CNRainfallForRunoff(10, 100, 0.2), 57.02, 0.005);
    const double p = CNRainfallForRunoff(10, 100, 0.2);
    EXPECT_NEAR((p - 20) * (p - 20) / (p + 80), 10, 1e-9);
    // Without runoff the rainfall is the initial abstraction, for any lambda.
    EXPECT_DOUBLE_EQ(CNRainfallForRunoff(0, 100, 0.2), 20);
    EXPECT_DOUBLE_EQ(CNRainfallForRunoff(0, 100, 0.05), 5);
    EXPECT_DOUBLE_EQ(CNRainfallForRunoff(1e-39, 50, 0.2), 10);
    // Retention 0: all rain runs off.
    EXPECT_NEAR(CNRainfallForRunoff(12, 0, 0.2), 12, 1e-9);
}

TEST(StormSequenceRainfall, ThePublishedEquationGivesTheRunoffBackAtTheRainfall) {
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    struct Case {
        double q, s, lambda;
    };
    const std::vector<Case> cases = {{10, 100, 0.2}, {1, 250, 0.2}, {50, 30, 0.2}, {0.5, 400, 0.05},
                                     {10, 100, 0.05}, {80, 10, 0.05}};
    std::string list;
    for (const Case& c : cases)
        list += "(" + std::to_string(c.q) + "," + std::to_string(c.s) + "," + std::to_string(c.lambda) + "," +
                std::to_string(CNRainfallForRunoff(c.q, c.s, c.lambda)) + "),";
    const testenv::CommandResult run =
        testenv::Run("python3 -c 'for q,s,l,p in [" + list + "]:\n print(repr((p-l*s)**2/(p+(1-l)*s)))'");
    std::istringstream lines(run.output);
    for (const Case& c : cases) {
        double q = 0;
        ASSERT_TRUE(lines >> q) << run.output;
        EXPECT_NEAR(q, c.q, 0.001 * c.q) << c.q << " " << c.s << " " << c.lambda;
    }
}

TEST(StormSequenceBuild, StormsFallEveryDaysBetweenPhasedOnTheLargestRunoff) {
    StormSequence seq;
    BuildStormSequence(Year(), seq);
    EXPECT_EQ(StormDays(seq), (std::vector<int>{26, 99, 172, 245, 318}));
    EXPECT_EQ(RunoffDays(seq), 5);
    // Each storm carries the 73 days since the previous one; the first also the last days.
    EXPECT_DOUBLE_EQ(seq.cumRainfall[99], 73 * 2);
    EXPECT_DOUBLE_EQ(seq.cumRainfall[26], 27 * 2 + (364 - 318) * 2);
    double total = 0;
    for (double c : seq.cumRainfall) total += c;
    EXPECT_DOUBLE_EQ(total, 365 * 2) << "every day's rain goes to one storm";
    // The storm's runoff is the day's times the ratio; its rainfall gives that runoff back.
    EXPECT_DOUBLE_EQ(seq.runoff[99], 10);
    EXPECT_DOUBLE_EQ(seq.curveNumber[99], 80);
    EXPECT_DOUBLE_EQ(seq.retention[99], 63.5);
    EXPECT_DOUBLE_EQ(seq.rainfall[99], CNRainfallForRunoff(10, 63.5, 0.2));
    EXPECT_DOUBLE_EQ(seq.runoff[100], 0);
    EXPECT_DOUBLE_EQ(seq.rainfall[100], 0);
}

TEST(StormSequenceBuild, AStartLaterInTheYearWrapsAndCarriesTheLastDaysToItsFirstStorm) {
    StormSequenceInputs in = Year();
    in.startIndex = 200;
    std::vector<int> cnDays;
    in.curveNumber = [&](int j) {
        cnDays.push_back(j);
        return 80.0;
    };
    StormSequence seq;
    BuildStormSequence(in, seq);
    EXPECT_EQ(StormDays(seq), (std::vector<int>{26, 99, 172, 245, 318}));
    // The first storm from day 200 is day 245 (simulation day 45); it also carries the days
    // after the year's last storm, day 172, up to day 199.
    ASSERT_FALSE(cnDays.empty());
    EXPECT_EQ(cnDays.front(), 45);
    EXPECT_DOUBLE_EQ(seq.cumRainfall[245], (245 - 199) * 2 + (199 - 172) * 2);
}

TEST(StormSequenceBuild, AStormDayWithoutRunoffRecordsItsRainfallAndNoRunoff) {
    StormSequenceInputs in = Year();
    in.dailyRunoff[172] = 0;
    StormSequence seq;
    BuildStormSequence(in, seq);
    EXPECT_DOUBLE_EQ(seq.cumRainfall[172], 73 * 2);
    EXPECT_DOUBLE_EQ(seq.rainfall[172], 73 * 2);
    EXPECT_DOUBLE_EQ(seq.runoff[172], 0);
    EXPECT_DOUBLE_EQ(seq.retention[172], 0);
    EXPECT_DOUBLE_EQ(seq.curveNumber[172], 0);
    EXPECT_EQ(RunoffDays(seq), 4);
}

TEST(StormSequenceSearch, ASearchThatDoesNotConvergeKeepsTheSideOfItsTarget) {
    // A count that jumps from 6 to 3 never meets 5: the upper bound, whose count is below it.
    const double jump = 37.3;
    auto count = [&](double t) { return t < jump ? 6.0 : 3.0; };
    const double t = SearchReturnPeriodForCount(100, 5, count);
    EXPECT_LE(count(t), 5);
    EXPECT_NEAR(t, jump, 1e-3 * 64);
    EXPECT_LT(t, 100) << "not the largest return period";
    // A count met on the way ends the search at once.
    EXPECT_DOUBLE_EQ(SearchReturnPeriodForCount(100, 6, count), 1);
    // No bracket: the largest period; a largest period of 0 at once.
    EXPECT_DOUBLE_EQ(SearchReturnPeriodForCount(100, 7, [](double) { return 9.0; }), 100);
    EXPECT_DOUBLE_EQ(SearchReturnPeriodForCount(0, 5, count), 0);

    // A total with a step at 20 years: the bound whose total lay nearer the target.
    auto total = [](double t) { return t < 20 ? 500.0 : 1000.0; };
    EXPECT_NEAR(SearchReturnPeriodForTotal(100, 900, total), 20, 1e-3);
    const double low = SearchReturnPeriodForTotal(100, 600, total);
    EXPECT_LT(low, 20);
    EXPECT_NEAR(low, 20, 1e-3);
    // A smooth total converges inside its bracket.
    EXPECT_NEAR(SearchReturnPeriodForTotal(1000, 300, [](double t) { return 10 * t; }), 30, 0.003);
}

TEST(StormSequenceEvents, TheDayOfTheYearOfAnEventDate) {
    struct Case {
        int date, index;
    };
    // Model day 1 is 1 January of year 0; 365 is its 31 December.
    for (const Case& c : {Case{1, 0}, Case{365, 364}, Case{366, 0}, Case{730, 364}, Case{731461, 0},
                          Case{731461 + 99, 99}}) {
        EXPECT_EQ(EventDayOfYear(c.date), c.index) << c.date;
    }
}

TEST(StormSequenceEvents, EachEventSumsTheErosivityOfItsWindow) {
    std::vector<double> ei(365);
    for (int i = 0; i < 365; ++i) ei[static_cast<size_t>(i)] = i + 1;
    // A single event's window is its own day.
    const std::vector<double> one = EventWindowErosivity({731461 + 99}, ei);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_DOUBLE_EQ(one[0], 100);
    // Several events share the year between them: the windows cover every day once.
    const int base = 731461;
    const std::vector<int> dates = {base + 26, base + 99, base + 172, base + 245, base + 318};
    const std::vector<double> sums = EventWindowErosivity(dates, ei);
    double all = 0;
    for (double s : sums) all += s;
    EXPECT_DOUBLE_EQ(all, 365.0 * 366 / 2);
    // The second event's window runs from midway after the first to midway before the third.
    double expected = 0;
    for (int j = 64; j <= 136; ++j) expected += j + 1;
    EXPECT_DOUBLE_EQ(sums[1], expected);
    // A first event on 31 December reads the year's last day.
    EXPECT_DOUBLE_EQ(EventWindowErosivity({365 * 2005}, ei)[0], 365);
}
