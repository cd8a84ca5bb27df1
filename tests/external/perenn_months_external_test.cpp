// The perennial model's calendar against python's datetime and calendar: the month of every day
// of a common year and the month lengths.
#include <gtest/gtest.h>

#include <sstream>

#include "science/hydrology/disaggregate.h"
#include "science/vegetation/perennial/perenn_days.h"
#include "tests/support/test_env.h"

// Checks the month lengths and the month lookup of the perennial model against python's calendar
// for 2023, a year of 365 days. The script prints twelve lengths and then 365 month numbers, so
// the two loops must read the stream in that order.
TEST(PerennMonthsExternal, EveryDayOfACommonYearFallsInPythonsMonth) {
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    const std::string script =
        testenv::WriteFile("perennial/months.py",
                           "import calendar\n"
                           "from datetime import date, timedelta\n"
                           "print(' '.join(str(calendar.monthrange(2023, m)[1]) for m in range(1, 13)))\n"
                           "print(' '.join(str((date(2023, 1, 1) + timedelta(days=d - 1)).month) "
                           "for d in range(1, 366)))\n");
    testenv::CommandResult result = testenv::Run("python3 '" + script + "'");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::istringstream lines(result.output);
    for (int m = 0; m < 12; ++m) {
        int days = 0;
        ASSERT_TRUE(lines >> days) << m;
        // The table counts months from 0, so m = 1 is February with 28 days.
        EXPECT_EQ(kMonthDays[m], days) << m;
    }
    for (int day = 1; day <= 365; ++day) {
        int month = 0;
        ASSERT_TRUE(lines >> month) << day;
        // The lookup takes days from 1 but gives months from 0: day 32, 1 February, must give 1
        // where python says 2.
        EXPECT_EQ(PerennMonthOfDayOfYear(day) + 1, month) << day;
    }
}
