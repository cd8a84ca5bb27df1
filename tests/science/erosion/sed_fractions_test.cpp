// The daily size-class and particle-type fractions through the engine, the soil movement's class
// shares and deliveries stored as inputs: the five size classes of each day and their
// delivery-weighted segment values, a day without delivery 0 and not weighed; 21 bins grouped
// into small and large aggregates for segments and flow paths alike, the flow-path shares summing
// to 1; the particle types with organic matter as a ratio to the mineral part, their specific
// surface area, and sediment from the upper segment keeping the upper soil's make-up.
#include "science/erosion/sed_fractions.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/catalog/attr.h"
#include "tests/science/erosion/sed_days.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::SlopeCore;

constexpr const char* kDaySize[5] = {"SEG_SIM_DAY_CLAY_SIZE_FRAC", "SEG_SIM_DAY_SILT_SIZE_FRAC",
                                     "SEG_SIM_DAY_SAND_SIZE_FRAC", "SEG_SIM_DAY_SM_AGG_SIZE_FRAC",
                                     "SEG_SIM_DAY_LG_AGG_SIZE_FRAC"};
constexpr const char* kSegSize[5] = {"SEG_CLAY_SIZE_FRAC", "SEG_SILT_SIZE_FRAC", "SEG_SAND_SIZE_FRAC",
                                     "SEG_SM_AGG_SIZE_FRAC", "SEG_LG_AGG_SIZE_FRAC"};
constexpr const char* kPathSize[5] = {"FLOW_PATH_SIM_DAY_CLAY_SIZE_FRAC", "FLOW_PATH_SIM_DAY_SILT_SIZE_FRAC",
                                      "FLOW_PATH_SIM_DAY_SAND_SIZE_FRAC", "FLOW_PATH_SIM_DAY_SM_AGG_SIZE_FRAC",
                                      "FLOW_PATH_SIM_DAY_LG_AGG_SIZE_FRAC"};
constexpr const char* kDayType[4] = {"SEG_SIM_DAY_CLAY_FRAC", "SEG_SIM_DAY_SILT_FRAC", "SEG_SIM_DAY_SAND_FRAC",
                                     "SEG_SIM_DAY_OM_FRAC"};
constexpr const char* kSegType[4] = {"SEG_CLAY_FRAC", "SEG_SILT_FRAC", "SEG_SAND_FRAC", "SEG_OM_FRAC"};
constexpr const char* kNative[4] = {"SED_NATIVE_PART_CLAY_FRAC", "SED_NATIVE_PART_SILT_FRAC",
                                    "SED_NATIVE_PART_SAND_FRAC", "SED_NATIVE_PART_OM_FRAC"};

/// The size-class make-up of native class c's share on day d: odd and even days differ.
double DayShare(int c, int d) {
    const double odd[5] = {0.1, 0.2, 0.3, 0.25, 0.15}, even[5] = {0.3, 0.3, 0.2, 0.1, 0.1};
    return d % 2 ? odd[c] : even[c];
}

/// Two segments of different soils, four days, by segment (ten classes).
struct SedFractions : testenv::SedDaysTest {
    testenv::MessageCapture messages;
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Profile(2, 4, {kDaySize[0], kSegSize[0], kDayType[0], kSegType[0], "SEG_SIM_DAY_SSA",
                                               kPathSize[0]},
                                              {"SEG_SIM_DAY_SED_DEL", "SEG_SIM_DAY_PARTICLE_FRAC", "FLOW_PATH_SIZE_CLASS_OUT"}));
    }
    /// Delivered on days 1 to 3, (s + 1) d ton/ac; nothing on day 0.
    static double Delivery(int d, int s) { return d * (s + 1.0); }
    /// Of the lower segment's load 40 % came from above; each part has the day's class make-up.
    double Share(int row, int k) const {
        const int d = row % days, s = row / days;
        const double above = s == 0 ? 0 : 0.4;
        return DayShare(k % 5, d) * (k < 5 ? above + (s == 0 ? 1 : 0) : (s == 0 ? 0 : 1 - above));
    }
    /// Type t of native class c of segment s: the upper soil clay-poor with little organic
    /// matter, the lower clay-rich with more.
    static double Native(int t, int c, int s) {
        const double clay = (s == 0 ? 0.10 : 0.60) + 0.02 * c, silt = s == 0 ? 0.60 : 0.20;
        const double values[4] = {clay, silt, 1 - clay - silt, s == 0 ? 0.02 : 0.06};
        return values[t];
    }
    void StoreInputs() {
        for (int t = 0; t < 4; ++t) Fill(kNative[t], [t](int c, int s) { return Native(t, c, s); }, "U_FRACTION");
        Fill("SEG_SIM_DAY_SED_DEL", Delivery, "U_TON_P_AC");
        FillRun("SEG_SIM_DAY_PARTICLE_FRAC", [this](int row, int k) { return Share(row, k); }, "U_FRACTION");
    }
};

TEST_F(SedFractions, SizeClassesOfEachDayAndWeightedByDelivery) {
    StoreInputs();
    for (int s = 0; s < 2; ++s)
        for (int g = 0; g < 5; ++g) {
            EXPECT_EQ(At(kDaySize[g], 0, s), 0) << "no delivery on day 0, class " << g;
            double weighted = 0;
            for (int d = 1; d < days; ++d) {
                EXPECT_NEAR(At(kDaySize[g], d, s, "U_FRACTION"), DayShare(g, d), 1e-12) << g << " day " << d;
                weighted += Delivery(d, s) * DayShare(g, d);
            }
            // Day 0's shares differ from the others' and do not weigh in.
            EXPECT_NEAR(At(kSegSize[g], s, 0, "U_FRACTION"), weighted / (6 * (s + 1)), 1e-12) << g << " " << s;
        }
}

TEST_F(SedFractions, TwentyOneBinsGroupIntoSmallAndLargeAggregatesForSegmentsAndFlowPaths) {
    ASSERT_NO_FATAL_FAILURE(Bins(21));
    const int paths = GetParamSize("NUM_FLOW_PATHS", slope);
    ASSERT_GE(paths, 1);
    Fill("SEG_SIM_DAY_SED_DEL", [](int, int) { return 1.0; }, "U_TON_P_AC");
    Fill("FLOW_PATH_SIZE_CLASS_OUT", [](int, int) { return 1.0 / 21; }, "U_FRACTION");
    FillRun("SEG_SIM_DAY_PARTICLE_FRAC", [](int, int) { return 1.0 / 21; }, "U_FRACTION");
    const double expected[5] = {1.0 / 21, 1.0 / 21, 1.0 / 21, 10.0 / 21, 8.0 / 21};
    for (int d = 0; d < days; ++d) {
        for (int s = 0; s < 2; ++s)
            for (int g = 0; g < 5; ++g) EXPECT_NEAR(At(kDaySize[g], d, s, "U_FRACTION"), expected[g], 1e-12) << g;
        for (int p = 0; p < paths; ++p) {
            double sum = 0;
            for (int g = 0; g < 5; ++g) {
                const double share = At(kPathSize[g], d, p, "U_FRACTION");
                EXPECT_NEAR(share, expected[g], 1e-12) << "path " << p << " class " << g;
                sum += share;
            }
            EXPECT_NEAR(sum, 1, 1e-12) << "complete routing fractions, day " << d;
        }
    }
}

TEST_F(SedFractions, ParticleTypesOfTheMineralPartWithOrganicMatterOnTop) {
    StoreInputs();
    for (int s = 0; s < 2; ++s) {
        double weighted[4] = {};
        for (int d = 0; d < days; ++d) {
            double a[4] = {};
            for (int k = 0; k < 10; ++k)
                for (int t = 0; t < 4; ++t) a[t] += Share(Row(d, s), k) * Native(t, k % 5, k / 5);
            const double mineral = a[0] + a[1] + a[2];
            double f[4], sum = 0;
            for (int t = 0; t < 4; ++t) {
                f[t] = d == 0 ? 0 : a[t] / mineral;
                EXPECT_NEAR(At(kDayType[t], d, s, "U_FRACTION"), f[t], 1e-12) << t << " day " << d << " seg " << s;
                sum += At(kDayType[t], d, s, "U_FRACTION");
                weighted[t] += Delivery(d, s) * f[t];
            }
            const double ssa = (20 * f[0] + 4 * f[1] + 0.05 * f[2]) / (1 + f[3]) + f[3] * 1000 / 1.73;
            EXPECT_NEAR(At("SEG_SIM_DAY_SSA", d, s, "U_M2_P_G"), ssa, 1e-9) << d << " " << s;
            if (d == 0) continue;
            EXPECT_NEAR(f[0] + f[1] + f[2], 1, 1e-12);
            EXPECT_GT(sum, 1) << "organic matter is added on top, day " << d;
        }
        for (int t = 0; t < 4; ++t)
            EXPECT_NEAR(At(kSegType[t], s, 0, "U_FRACTION"), weighted[t] / (6 * (s + 1)), 1e-12) << t << " " << s;
    }
    EXPECT_EQ(At("SEG_SIM_DAY_SSA", 0, 1), 0) << "no delivery, no surface area";
    // The lower segment's sediment is 40 % the upper soil's: its clay lies between the soils'.
    const double clay = At(kDayType[0], 1, 1, "U_FRACTION");
    EXPECT_GT(clay, 0.2);
    EXPECT_LT(clay, 0.6);
}

}  // namespace
