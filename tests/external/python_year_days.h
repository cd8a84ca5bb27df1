// Test support of the checks against python's datetime: the day of the year of each of the 365
// simulation days that follow a first day of the year, in a year without a leap day.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <sstream>
#include <string>

#include "tests/support/test_env.h"

namespace testenv {

/// For each first day (1 to 365): the day of the year (from 1) python's datetime gives each
/// simulation day i from 0 to 364. A failure of the test when python fails; empty then.
inline std::map<int, std::map<int, int>> PythonYearDays(const std::string& scriptPath,
                                                        std::initializer_list<int> firstDays) {
    std::string starts;
    for (int first : firstDays) starts += std::to_string(first) + ", ";
    // 2021 has no leap day, as the model's years.
    const std::string script = WriteFile(scriptPath, "from datetime import date, timedelta\n"
                                                     "for start in (" + starts + "):\n"
                                                     "    first = date(2021, 1, 1) + timedelta(days=start - 1)\n"
                                                     "    for i in range(365):\n"
                                                     "        day = first + timedelta(days=i)\n"
                                                     "        print(start, i, day.timetuple().tm_yday)\n");
    const CommandResult result = Run("python3 '" + script + "'");
    std::map<int, std::map<int, int>> days;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    if (result.exitCode != 0) return days;
    std::istringstream lines(result.output);
    int start = 0, day = 0, yday = 0;
    while (lines >> start >> day >> yday) days[start][day] = yday;
    EXPECT_EQ(days.size(), firstDays.size());
    return days;
}

}  // namespace testenv
