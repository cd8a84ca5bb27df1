// The sums and means of a slope's results leave the no value out: a segment or day holding it
// adds nothing to a sum and nothing to its weight, an average over the days is 365 times the
// mean of the days that have a value, nothing left gives the no value, and a load without a
// value passes the flow path as none. Three 50 ft segments whose day values are inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "tests/science/slope/day_inputs.h"
#include "tests/science/slope/slope_core.h"

namespace {

using testenv::SlopeCore;

constexpr double kNoValue = -1.0e8;

struct NoValueSums : testenv::LayeredSlopeTest {
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Store({50, 50, 50}, {"SEGMENT", "SEG_HORIZ", "NUM_SECTIONS", "SEG_SOIL_LOSS",
                                                     "SLOPE_SOIL_LOSS", "TOPO_PIECE_SOIL_LOSS", "MAN_PIECE_SOIL_LOSS",
                                                     "SEG_SED_LOAD", "SEG_SED_DELIVERY", "SLOPE_DELIVERY",
                                                     "FLOW_PATH_SED_LOAD_OUT_P_WIDTH"}));
        ASSERT_GE(days, 20);
        ASSERT_EQ(SlopeCore::Param(slope, "NUM_SECTIONS")->GetSize(), 1);
        testenv::FillInput(slope, "SEG_LENGTH_TO_BOTTOM", [](int s, int) { return 50.0 * (s + 1); }, "U_FOOT");
        testenv::FillInput(slope, "SECTION_SIM_DAY_HAVE_EROSIVITY", [](int, int) { return 1; });
    }
    /// Day d of segment s: (s + 1) x (d % 2 + 1), in every one of the four day inputs (degradation
    /// twice that), or the no value where held says so.
    void DayValues(const std::function<bool(int, int)>& held) {
        const auto value = [held](double scale) {
            return [held, scale](int d, int s) { return held(d, s) ? kNoValue : scale * (s + 1.0) * (d % 2 + 1); };
        };
        testenv::FillInput(slope, "SEG_SIM_DAY_SOIL_LOSS", value(1), "U_TON_P_AC");
        testenv::FillInput(slope, "SEG_SIM_DAY_SED_DEL", value(1), "U_TON_P_AC");
        testenv::FillInput(slope, "SEG_SIM_DAY_SED_LOAD", value(1), "U_POUND_P_FT");
        testenv::FillInput(slope, "SEG_SIM_DAY_DEGRAD_LOAD", value(2), "U_POUND_P_FT");
    }
    double At(const char* name, int index, const char* unit) {
        return SlopeCore::Param(slope, name)->GetFloat(index, 0, kVariantInterval, unit);
    }
};

TEST_F(NoValueSums, TheNoValueAddsNothingToASumOrItsWeight) {
    struct Case {
        const char* what;
        std::function<bool(int, int)> held;
        /// The expected day soil loss of the slope and the day load leaving it; the no value
        /// where the day has none.
        std::function<double(int)> slopeLoss, slopeLoad;
        bool middleSegment;  ///< whether the middle segment's averages have a value
    };
    const auto mean13 = [](int d) { return (1.0 + 3.0) / 2 * (d % 2 + 1); };
    const auto mean123 = [](int d) { return 2.0 * (d % 2 + 1); };
    const auto bottomLoad = [](int d) { return 3.0 * (d % 2 + 1); };
    const auto daysTenToNineteen = [](int d) { return d >= 10 && d <= 19; };
    const Case cases[] = {
        {"the middle segment's column", [](int, int s) { return s == 1; }, mean13, bottomLoad, false},
        {"days 10 to 19", [=](int d, int) { return daysTenToNineteen(d); },
         [=](int d) { return daysTenToNineteen(d) ? kNoValue : mean123(d); },
         [=](int d) { return daysTenToNineteen(d) ? kNoValue : bottomLoad(d); }, true},
        {"everything", [](int, int) { return true; }, [](int) { return kNoValue; }, [](int) { return kNoValue; },
         false},
    };
    // 365 times the mean over the days that have a value; the no value when none has.
    const auto annual = [this](const std::function<double(int)>& day) {
        double sum = 0;
        int valued = 0;
        for (int d = 0; d < days; ++d)
            if (day(d) != kNoValue) {
                sum += day(d);
                ++valued;
            }
        return valued ? sum * 365 / valued : kNoValue;
    };
    const auto expectNear = [](double actual, double expected, const std::string& what) {
        if (expected == kNoValue)
            EXPECT_EQ(actual, kNoValue) << what;
        else
            EXPECT_NEAR(actual, expected, 1e-9 * std::max(1.0, std::fabs(expected))) << what;
    };
    for (const Case& c : cases) {
        DayValues(c.held);
        catalog.Run();
        const std::string what = c.what;
        expectNear(At("SLOPE_SOIL_LOSS", 0, "U_TON_P_AC_YR"), annual(c.slopeLoss), what + ": slope soil loss");
        expectNear(At("MAN_PIECE_SOIL_LOSS", 0, "U_TON_P_AC_YR"), annual(c.slopeLoss), what + ": the one piece");
        for (int d : {0, 1, 10, 25})
            expectNear(SlopeCore::Param(slope, "SLOPE_SIM_DAY_SOIL_LOSS_RATE")->GetFloat(d, 0, kVariantInterval,
                                                                                          "U_TON_P_AC_DAY"),
                       c.slopeLoss(d), what + ": day " + std::to_string(d));
        const auto slopeRate = [&](int d) { return c.slopeLoad(d) == kNoValue ? kNoValue : c.slopeLoad(d) / 150 * 21.78; };
        expectNear(At("SLOPE_SED_LOAD", 0, "U_LB_P_FT_P_YR"), annual(c.slopeLoad), what + ": slope load");
        expectNear(At("SLOPE_DELIVERY", 0, "U_TON_P_AC_YR"), annual(slopeRate), what + ": slope delivery");
        const auto slopeDegrad = [&](int d) { return slopeRate(d) == kNoValue ? kNoValue : 2 * slopeRate(d); };
        expectNear(At("SLOPE_DEGRAD", 0, "U_TON_P_AC_YR"), annual(slopeDegrad), what + ": slope degradation");
        for (int s = 0; s < 3; ++s) {
            const bool valued = s != 1 ? c.slopeLoad(0) != kNoValue || c.middleSegment : c.middleSegment;
            const auto segDay = [&](int d) { return c.held(d, s) ? kNoValue : (s + 1.0) * (d % 2 + 1); };
            const double expected = valued ? annual(segDay) : kNoValue;
            const std::string seg = what + ": segment " + std::to_string(s);
            expectNear(At("SEG_SOIL_LOSS", s, "U_TON_P_AC_YR"), expected, seg + " soil loss");
            expectNear(At("TOPO_PIECE_SOIL_LOSS", s, "U_TON_P_AC_YR"), expected, seg + " topography piece");
            expectNear(At("SEG_SED_LOAD", s, "U_LB_P_FT_P_YR"), expected, seg + " load");
            expectNear(At("SEG_SED_DELIVERY", s, "U_TON_P_AC_YR"), expected, seg + " delivery");
        }
    }
}

}  // namespace
