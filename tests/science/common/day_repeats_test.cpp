// The days whose inputs repeat, bit for bit, those of one period earlier.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "science/common/day_repeats.h"

namespace {

/// The earlier day of each day.
std::vector<int> Earlier(const RepeatedDays& repeats, int days) {
    std::vector<int> earlier;
    for (int d = 0; d < days; ++d) earlier.push_back(repeats.Earlier(d));
    return earlier;
}

TEST(RepeatedDays, ACycleCarriedOverRepeatsButForTheDaysThatDiffer) {
    // Three days carried over ten times, one value of the second column changed on day 25: it
    // and the day a period after it (which holds the cycle's value again) are not repeats.
    std::vector<double> a, b;
    for (int d = 0; d < 30; ++d) {
        a.push_back(d % 3);
        b.push_back(d == 25 ? -1 : 5 + d % 3);
    }
    const RepeatedDays repeats(30, {a.data(), b.data()});
    EXPECT_EQ(repeats.Period(), 3);
    const std::vector<int> earlier = Earlier(repeats, 30);
    for (int d = 0; d < 30; ++d)
        EXPECT_EQ(earlier[d], d < 3 || d == 25 || d == 28 ? -1 : d - 3) << d;
}

TEST(RepeatedDays, BitsDecide) {
    const double nan = std::nan("");
    struct Case {
        const char* what;
        std::vector<double> values;
        int period;
        std::vector<int> earlier;
    };
    const Case cases[] = {
        {"the same value every day: the day before", {4, 4, 4}, 1, {-1, 0, 1}},
        {"-0 is not 0", {0.0, -0.0, 0.0, -0.0}, 2, {-1, -1, 0, 1}},
        {"a NaN repeats itself", {nan, 1, nan, 1}, 2, {-1, -1, 0, 1}},
        {"nothing repeats", {1, 2, 3, 4}, 0, {-1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        const int days = static_cast<int>(c.values.size());
        const RepeatedDays repeats(days, {c.values.data()});
        EXPECT_EQ(repeats.Period(), c.period) << c.what;
        EXPECT_EQ(Earlier(repeats, days), c.earlier) << c.what;
    }
}

TEST(RepeatedDays, TheFirstDaysAfterACandidatePeriodMustRepeatToo) {
    // Day 2 holds day 0's value but day 3 not day 1's: the period is 4.
    const std::vector<double> values = {1, 2, 1, 9, 1, 2, 1, 9};
    const RepeatedDays repeats(8, {values.data()});
    EXPECT_EQ(repeats.Period(), 4);
    EXPECT_EQ(repeats.Earlier(6), 2);
}

TEST(RepeatedDays, AGivenPeriodIsTheOneCompared) {
    // The same value every day repeats the day before, but only the given period is asked.
    const std::vector<double> values = {4, 4, 4, 4, 4, 7};
    const RepeatedDays repeats(6, {values.data()}, 2);
    EXPECT_EQ(repeats.Period(), 2);
    EXPECT_EQ(Earlier(repeats, 6), (std::vector<int>{-1, -1, 0, 1, 2, -1}));
    for (int period : {0, -1, 6})
        EXPECT_EQ(Earlier(RepeatedDays(6, {values.data()}, period), 6), std::vector<int>(6, -1)) << period;
}

TEST(RepeatedDays, CopiedRunsCarryEachDayForwardOverManyPeriods) {
    // Inputs of period 3 over 40 days, day 30 differing; the results known only on the days
    // that do not repeat (the first three, day 30 and day 33, its day a period later).
    std::vector<double> inputs;
    for (int d = 0; d < 40; ++d) inputs.push_back(d == 30 ? 9 : d % 3);
    const RepeatedDays repeats(40, {inputs.data()});
    ASSERT_EQ(repeats.Period(), 3);
    std::vector<double> results(40, -1);
    for (int d : {0, 1, 2, 30, 33}) results[d] = d == 30 ? 90 : 10 * (d % 3);
    repeats.CopyRuns(results.data());
    for (int d = 0; d < 40; ++d) EXPECT_EQ(results[d], d == 30 ? 90 : 10 * (d % 3)) << d;
    // No day repeats: nothing is copied.
    std::vector<double> untouched(3, -1);
    RepeatedDays(3, {inputs.data(), nullptr}).CopyRuns(untouched.data());
    EXPECT_EQ(untouched, std::vector<double>(3, -1));
}

TEST(RepeatedDays, AMissingColumnOrTooFewDaysRepeatNothing) {
    const std::vector<double> values = {1, 1, 1};
    EXPECT_EQ(RepeatedDays(3, {values.data(), nullptr}).Earlier(2), -1);
    EXPECT_EQ(RepeatedDays(1, {values.data()}).Earlier(0), -1);
    EXPECT_EQ(RepeatedDays(3, {}).Earlier(2), -1);
}

}  // namespace
