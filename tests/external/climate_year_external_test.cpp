// The climate year against things nobody here wrote: python's datetime for the month lengths
// and day indexes of a common year, the published table of the mean daily percentage of
// annual daytime hours, a published day length and the published declination equation.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "science/hydrology/disaggregate.h"
#include "science/hydrology/solar.h"
#include "tests/support/test_env.h"

TEST(ClimateYearExternal, MonthLengthsAndDayIndexesAgreeWithPythonForACommonYear) {
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    const std::string script =
        testenv::WriteFile("climate/months.py",
                           "from datetime import date, timedelta\n"
                           "for m in range(1, 13):\n"
                           "    end = date(2023, m + 1, 1) if m < 12 else date(2024, 1, 1)\n"
                           "    start = date(2023, m, 1)\n"
                           "    print((end - start).days, start.timetuple().tm_yday - 1)\n"
                           "d = date(2023, 1, 1) + timedelta(days=170)\n"
                           "print(d.month, d.day)\n");
    testenv::CommandResult result = testenv::Run("python3 '" + script + "'");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::istringstream lines(result.output);
    int firstDay = 0;
    for (int m = 0; m < 12; ++m) {
        int days = 0, index = -1;
        ASSERT_TRUE(lines >> days >> index) << m;
        EXPECT_EQ(kMonthDays[m], days) << m;
        EXPECT_EQ(firstDay, index) << m;
        firstDay += kMonthDays[m];
    }
    EXPECT_EQ(firstDay, kDaysInYear);
    int month = 0, day = 0;
    ASSERT_TRUE(lines >> month >> day);
    EXPECT_EQ(month * 100 + day, 620) << "day index 170 is 20 June, the day of the published day length";
}

TEST(ClimateYearExternal, DaytimePercentagesMatchThePublishedTable) {
    // The mean daily percentage p of annual daytime hours, January to December (within 0.01).
    const struct {
        double latitude;
        double p[12];
    } table[] = {
        {0, {0.27, 0.27, 0.27, 0.27, 0.27, 0.27, 0.27, 0.27, 0.27, 0.27, 0.27, 0.27}},
        {40, {0.22, 0.24, 0.27, 0.30, 0.32, 0.34, 0.33, 0.31, 0.28, 0.25, 0.22, 0.21}},
        {50, {0.19, 0.23, 0.27, 0.31, 0.34, 0.36, 0.35, 0.32, 0.28, 0.24, 0.20, 0.18}},
    };
    for (const auto& row : table) {
        CFloatArray percent;
        BlaneyCriddleDaytimePercent(percent, row.latitude);
        ASSERT_EQ(percent.GetSize(), 12);
        for (int m = 0; m < 12; ++m)
            EXPECT_NEAR(percent[m], row.p[m], 0.01) << row.latitude << " month " << m;
    }
}

TEST(ClimateYearExternal, DayLengthAt40NorthOn20JuneIsThePublished15Hours) {
    EXPECT_NEAR(DayLengthHours(170, 40), 15.02, 0.02);
}

TEST(ClimateYearExternal, InsolationDeclinationFollowsThePublishedEquation) {
    // 23.45 sin(360 (284 + n) / 365) with n the day of the year from 1; the insolation's
    // constant 6.303 in place of 2 pi moves it by at most 0.70 degrees.
    const double pi = std::acos(-1.0);
    double largest = 0;
    for (int i = 0; i < kDaysInYear; ++i) {
        const double published = 23.45 * std::sin(2 * pi * (284 + i + 1) / 365);
        largest = std::fmax(largest, std::fabs(InsolationDeclinationDegrees(i) - published));
    }
    EXPECT_LT(largest, 0.75);
}
