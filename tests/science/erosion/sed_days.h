// Test support of the sediment class results: a slope of equal segments held at a few days, the
// daily soil movement's outputs stored as inputs (all of a function's outputs at once), choices
// made through the edit road, values read back at (first, second) index.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "tests/science/erosion/erosion_days.h"
#include "tests/science/slope/day_inputs.h"

namespace testenv {

struct SedDaysTest : LayeredSlopeTest {
    int segments = 0;
    void SetUp() override { ASSERT_TRUE(catalog.Started()); }
    /// Equal segments of a 150 ft slope held at n days, every output of the functions of the
    /// held parameters made an input, then the outputs under test bound: nothing runs over the
    /// whole simulation, and no function a test stands in for runs at all.
    void Profile(int segmentCount, int n, std::initializer_list<const char*> bound,
                 std::initializer_list<const char*> held = {}) {
        segments = segmentCount;
        ASSERT_NO_FATAL_FAILURE(Store(std::vector<double>(segmentCount, 150.0 / segmentCount), {}));
        days = HoldDayAxis(slope, n);
        catalog.Run();
        for (const char* name : held) HoldFnOutputs(slope, name);
        for (const char* name : bound) SlopeCore::Param(slope, name);
        catalog.Run();
        ASSERT_EQ(GetParamSize("SIM_DAY_BY_SEG", slope), n * segmentCount);
    }
    void Edit(CSubObj* object, const char* name, const char* text) {
        ASSERT_GE(SlopeCore::Param(object, name)->DoCmdSetStr(text, 0, 0, kVariantInterval, nullptr), 0) << name;
        catalog.Run();
    }
    /// The bin approach with the number of bins.
    void Bins(int bins) {
        Edit(slope, "SLOPE_SEDIMENT_APPROACH_CHOICE", "SLOPE_SEDIMENT_APPROACH_CHOICE_BY_BIN");
        Edit(slope, "SLOPE_BIN_NUM_SED_CLASSES", std::to_string(bins).c_str());
        ASSERT_EQ(GetParamSize("SLOPE_NUM_SED_CLASSES", slope), bins);
    }
    /// Holds every output of the parameter's function and fills the parameter.
    void Fill(const char* name, const std::function<double(int, int)>& value, const char* unit = nullptr) {
        HoldInput(slope, name, value, unit);
    }
    /// Fills and runs the engine.
    void FillRun(const char* name, const std::function<double(int, int)>& value, const char* unit = nullptr) {
        Fill(name, value, unit);
        catalog.Run();
    }
    double At(const char* name, int first, int second, const char* unit = nullptr) {
        return SlopeCore::Param(slope, name)->GetFloat(first, second, kVariantInterval, unit);
    }
    /// The (day, segment) row of the class inputs.
    int Row(int d, int s) const { return d + days * s; }
};

}  // namespace testenv
