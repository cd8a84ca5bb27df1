// Test support of the daily runoff values: a profile of three 50 ft segments at 6 % with stored
// curve numbers, Manning's n, transport factors and erosivity, under the climate's 10-year
// storm, read back day by day.
#pragma once
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "framework/catalog/attr.h"
#include "science/hydrology/design_storm_runoff.h"
#include "tests/science/erosion/erosion_days.h"
#include "tests/science/slope/day_inputs.h"
#include "tests/support/message_capture.h"

namespace testenv {

inline constexpr const char* kDischargeUnit = "U_FT3_P_FT_P_SEC";

/// Three segments of 50 ft at 6 % on CN 80, n 0.05 and a transport factor of 1, erosive on
/// even days, with a 10-year storm of erosivity 100 and a constant share of the erosivity.
struct RunoffValues : LayeredSlopeTest {
    MessageCapture messages;
    std::vector<double> cn{80, 80, 80}, n{0.05, 0.05, 0.05};

    void SetUp() override {
        Store({50, 50, 50}, {"SEG_SIM_DAY_RUNOFF", "SEG_SIM_DAY_DISCHARGE", "SLOPE_SIM_DAY_VARIED_RUNOFF"});
        ASSERT_FALSE(HasFatalFailure());
        CSubObj* climate = SlopeCore::Param(slope, "CLIMATE_PTR")->GetObj(0);
        ASSERT_NE(climate, nullptr);
        CAttr* choice = SlopeCore::Param(climate, "RUNOFF_RAINFALL_CHOICE");
        choice->SetStr("RUNOFF_RAINFALL_CHOICE_10_YR_EI", 0, 0, kVariantInterval, nullptr);
        AnnounceChange(choice);
        FillInput(climate, "EI_10_YEAR", [](int, int) { return 100.0; });
        FillInput(slope, "SEG_SIM_DAY_EROSIVITY", [](int d, int) { return d % 2 ? 0.0 : 5.0; });
        FillInput(slope, "SIM_DAY_EI", [](int, int) { return 0.5; }, "U_PERCENT");
        FillInput(slope, "SEG_SIM_DAY_TRANSPORT_FACTOR", [](int, int) { return 1.0; });
        Segments();
    }
    void Segments() {
        FillInput(slope, "SEG_SIM_DAY_ADJUSTED_CN", [&](int, int s) { return cn[s]; });
        FillInput(slope, "SEG_SIM_DAY_MANNINGS_N", [&](int, int s) { return n[s]; });
        catalog.Run();
    }
    std::vector<double> Day(const char* name, int day, const char* unit) {
        std::vector<double> values;
        for (int s = 0; s < 3; ++s) values.push_back(DayValues(slope, name, s, unit)[day]);
        return values;
    }
    /// The 10-year storm's excess rate (ft/s) on a segment of the curve number.
    double Excess(double curveNumber) {
        return RunoffRainfallDepth(slope, 0, 0, true, curveNumber, FLT_MAX) / 43200;
    }
};

}  // namespace testenv
