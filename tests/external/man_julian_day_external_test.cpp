// Python's datetime agrees with the julian day of a management's first operation: for each
// month start of a non-leap year, its day of the year is the management's JULIAN_DAY_FIRST_OP.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "framework/util/model_date.h"
#include "tests/science/management/management_core.h"
#include "tests/support/test_env.h"

namespace {

using testenv::ManagementCore;

TEST(ManJulianDayExternal, MonthStartsFallOnPythonsDaysOfTheYear) {
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    const std::string script = testenv::WriteFile("julian/month_starts.py",
                                                  "from datetime import date\n"
                                                  "for m in range(1, 13):\n"
                                                  "    print(m, date(2023, m, 1).timetuple().tm_yday)\n");
    testenv::CommandResult result = testenv::Run("python3 '" + script + "'");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    ManagementCore catalog;
    ASSERT_TRUE(catalog.Started());
    std::istringstream lines(result.output);
    int month = 0, dayOfYear = 0, checked = 0;
    while (lines >> month >> dayOfYear) {
        // The month start in the second year of the management, a 365-day year like 2023.
        const int day = MonthDayYearToDay(month, 1, 1, false);
        CFileObj* management = catalog.File("managements\\month" + std::to_string(month));
        ASSERT_NE(management, nullptr);
        ManagementCore::Rows(management, {day}, {"operations\\default"}, {""});
        catalog.Run();
        EXPECT_DOUBLE_EQ(ManagementCore::Value(management, "JULIAN_DAY_FIRST_OP", "U_NONE"), dayOfYear)
            << "month " << month << ", model day " << day;
        ++checked;
    }
    EXPECT_EQ(checked, 12);
}

}  // namespace
