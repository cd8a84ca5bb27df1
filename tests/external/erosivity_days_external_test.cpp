// Python's datetime agrees with the day of the year of every simulation day: for a first day on
// days 1, 59 and 365 of a non-leap year, the share of the annual erosivity the engine gives each
// simulation day is the climate's share of the day python counts for that date.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "framework/catalog/attr.h"
#include "tests/external/python_year_days.h"
#include "tests/science/slope/day_inputs.h"
#include "tests/support/test_env.h"

namespace {

using testenv::FillInput;
using testenv::SlopeCore;

struct ErosivityDaysExternal : testenv::SlopeTest {};

TEST_F(ErosivityDaysExternal, EachSimulationDayTakesTheShareOfPythonsDayOfTheYear) {
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    const auto expected = testenv::PythonYearDays("erosivity/days.py", {1, 59, 365});
    ASSERT_EQ(expected.size(), 3u);

    SlopeCore::Param(slope, "SIM_DAY_EI");
    CSubObj* climate = SlopeCore::Param(slope, "CLIMATE_PTR")->GetObj(0);
    ASSERT_NE(climate, nullptr);
    // Day d of the climate year holds the share (d + 1) / 100000.
    FillInput(climate, "EI_DAILY_IN_USE", [](int d, int) { return (d + 1) * 1e-5; }, "U_FRACTION");
    for (const auto& [first, days] : expected) {
        FillInput(slope, "JULIAN_DAY_START_SIM", [first = first](int, int) { return first; });
        catalog.Run();
        CAttr* ei = SlopeCore::Param(slope, "SIM_DAY_EI");
        ASSERT_EQ(ei->GetSize(), 365);
        for (const auto& [i, dayOfYear] : days) {
            const long got = std::lround(ei->GetFloat(i, 0, kVariantInterval, "U_FRACTION") * 1e5);
            ASSERT_EQ(got, dayOfYear) << "first day " << first << ", simulation day " << i;
        }
    }
}

}  // namespace
