// Python's datetime agrees with the climate day of every simulation day's water: for a first day
// on days 1, 200 and 365 of a non-leap year, the total water depth of each simulation day is the
// precipitation of the day python counts for that date.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "framework/catalog/attr.h"
#include "tests/external/python_year_days.h"
#include "tests/science/slope/day_inputs.h"
#include "tests/support/test_env.h"

namespace {

using testenv::FillInput;
using testenv::SlopeCore;

struct WaterDepthDaysExternal : testenv::SlopeTest {};

TEST_F(WaterDepthDaysExternal, EachSimulationDayTakesThePrecipitationOfPythonsDayOfTheYear) {
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    const auto expected = testenv::PythonYearDays("water_depth/days.py", {1, 200, 365});
    ASSERT_EQ(expected.size(), 3u);

    SlopeCore::Param(slope, "SEG_SIM_DAY_TOTAL_WATER_DEPTH");
    CSubObj* climate = SlopeCore::Param(slope, "CLIMATE_PTR")->GetObj(0);
    ASSERT_NE(climate, nullptr);
    // Day d of the climate year has d + 1 mm.
    FillInput(climate, "DAILY_PRECIP", [](int d, int) { return d + 1.0; }, "U_MM");
    catalog.Run();
    for (const auto& [first, days] : expected) {
        FillInput(slope, "JULIAN_DAY_FIRST_OP_FIRST_MAN", [first = first](int, int) { return first; });
        catalog.Run();
        CAttr* water = SlopeCore::Param(slope, "SEG_SIM_DAY_TOTAL_WATER_DEPTH");
        ASSERT_EQ(water->Dims().GetSize(0), 365);
        for (const auto& [i, dayOfYear] : days)
            ASSERT_EQ(std::lround(water->GetFloat(i, 0, kVariantInterval, "U_MM")), dayOfYear)
                << "first day " << first << ", simulation day " << i;
    }
}

}  // namespace
