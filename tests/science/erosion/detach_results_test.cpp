// The size-class detachment results of segments through the engine, the daily detached class
// masses stored as inputs: in the segment view each reporting class's share with its own
// mass-weighted fall velocity and diameter, a segment without detachment all 0, the aggregate
// accounting's two classes joining the aggregates; in the bin view each bin's share with the
// bin's own properties, primary particles in bins 0 to 2 and aggregates beyond either end of the
// ladder in its end bins.
#include "science/erosion/detach_results.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "framework/catalog/attr.h"
#include "science/common/particles.h"
#include "tests/science/erosion/sed_days.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::SlopeCore;

/// A detached class mass of a day with its fall velocity and diameter.
struct Detached {
    double mass, velocity, diameter;
};
/// Segment 0's detachment by (day, native class); segment 1 detaches nothing.
using Detachment = std::map<std::pair<int, int>, Detached>;

struct DetachResults : testenv::SedDaysTest {
    testenv::MessageCapture messages;
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Profile(2, 4, {"SEG_SIZE_CLASS_DETACH_PORTION", "SEG_SIZE_CLASS_DETACH_FALL_VEL",
                                               "SEG_SIZE_CLASS_DETACH_DIA", "SEG_SIZE_CLASS_DETACH_SPEC_GRAV",
                                               "SLOPE_SIZE_FRAC_NAME", "SED_BIN_NAMES", "SED_NATIVE_SPECIFIC_GRAV"},
                                              {"SEG_SIM_DAY_SIZE_CLASS_DETACH_MASS"}));
    }
    /// Stores segment 0's detachment, the velocities in the unit.
    void Detach(const Detachment& detached, const char* velocityUnit) {
        auto value = [this, &detached](int row, int c, int what) {
            if (row >= days) return 0.0;
            auto it = detached.find({row, c});
            if (it == detached.end()) return 0.0;
            return what == 0 ? it->second.mass : what == 1 ? it->second.velocity : it->second.diameter;
        };
        Fill("SEG_SIM_DAY_SIZE_CLASS_DETACH_FALL_VEL", [&](int r, int c) { return value(r, c, 1); }, velocityUnit);
        Fill("SEG_SIM_DAY_SIZE_CLASS_DETACH_DIA", [&](int r, int c) { return value(r, c, 2); }, "U_MM");
        FillRun("SEG_SIM_DAY_SIZE_CLASS_DETACH_MASS", [&](int r, int c) { return value(r, c, 0); }, "U_POUND_P_FT");
    }
    double Portion(int t, int s) { return At("SEG_SIZE_CLASS_DETACH_PORTION", t, s, "U_FRACTION"); }
    double Velocity(int t, int s) { return At("SEG_SIZE_CLASS_DETACH_FALL_VEL", t, s, "U_M_P_SEC"); }
    double Diameter(int t, int s) { return At("SEG_SIZE_CLASS_DETACH_DIA", t, s, "U_MM"); }
    double Gravity(int t, int s) { return At("SEG_SIZE_CLASS_DETACH_SPEC_GRAV", t, s); }
};

TEST_F(DetachResults, EachReportingClassGetsItsShareAndItsOwnMassWeightedMeans) {
    ASSERT_EQ(SlopeCore::Param(slope, "SLOPE_SIZE_FRAC_NAME")->GetSize(), 5);
    struct Expected {
        double portion, velocity, diameter;
    };
    const struct {
        const char* what;
        Detachment detached;
        Expected classes[5];
    } cases[] = {
        {"one class carries all the detached mass",
         {{{0, 1}, {1, 0.1, 0.01}}, {{2, 1}, {3, 0.5, 0.03}}},
         {{0, 0, 0}, {1, 0.4, 0.025}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {"two classes of different velocities each report their own mean",
         {{{0, 3}, {2, 0.2, 0.3}}, {{1, 4}, {2, 0.6, 0.5}}, {{3, 4}, {0, 9, 9}}},
         {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0.5, 0.2, 0.3}, {0.5, 0.6, 0.5}}},
    };
    for (const auto& c : cases) {
        Detach(c.detached, "U_M_P_SEC");
        for (int t = 0; t < 5; ++t) {
            EXPECT_NEAR(Portion(t, 0), c.classes[t].portion, 1e-12) << c.what << " class " << t;
            EXPECT_NEAR(Velocity(t, 0), c.classes[t].velocity, 1e-12) << c.what << " class " << t;
            EXPECT_NEAR(Diameter(t, 0), c.classes[t].diameter, 1e-12) << c.what << " class " << t;
            for (double value : {Portion(t, 1), Velocity(t, 1), Diameter(t, 1)})
                EXPECT_EQ(value, 0) << c.what << ": no detachment on segment 1, class " << t;
            for (int s = 0; s < 2; ++s)
                EXPECT_EQ(Gravity(t, s), At("SED_NATIVE_SPECIFIC_GRAV", t, s)) << c.what << " class " << t;
        }
    }
    EXPECT_NEAR(Gravity(3, 0), 1.8, 1e-12);
}

TEST_F(DetachResults, TheAccountingsTwoClassesJoinTheSmallAndLargeAggregates) {
    Edit(GetParamPtr("SLOPE_MASC_OBJ_PTR", slope), "MASC_DO_CALC", "Yes");
    ASSERT_EQ(GetParamSize("SLOPE_ADJ_NUM_PARTICLE_SIZE_CLASSES", slope), 7);
    ASSERT_EQ(SlopeCore::Param(slope, "SLOPE_SIZE_FRAC_NAME")->GetSize(), 5) << "the choice keeps the segment view";
    Detach({{{0, 3}, {2, 0.3, 0.2}}, {{1, 5}, {1, 0.3, 0.2}}, {{2, 6}, {1, 0.9, 1.0}}}, "U_M_P_SEC");
    EXPECT_NEAR(Portion(3, 0), 0.75, 1e-12);
    EXPECT_NEAR(Portion(4, 0), 0.25, 1e-12);
    EXPECT_NEAR(Velocity(3, 0), 0.3, 1e-12);
    EXPECT_NEAR(Velocity(4, 0), 0.9, 1e-12);
    EXPECT_NEAR(Diameter(4, 0), 1.0, 1e-12);
}

TEST_F(DetachResults, BinsReportTheirShareWithTheirOwnPropertiesAndNoClassFails) {
    ASSERT_NO_FATAL_FAILURE(Bins(21));
    ASSERT_EQ(SlopeCore::Param(slope, "SLOPE_SIZE_FRAC_NAME")->GetSize(), 21);
    Fill("SLOPE_SIZE_CLASS_BIN_FALL_VEL", [](int b, int) { return 0.001 * (b + 1); }, "U_M_P_SEC");
    Fill("SLOPE_SIZE_CLASS_BIN_DIA", [](int b, int) { return 0.01 * (b + 1); }, "U_MM");
    Fill("SLOPE_SIZE_CLASS_BIN_SPEC_GRAV", [](int b, int) { return 1 + 0.05 * b; });
    const double bin7 = SedBinLadder(7, 21).fallVelocity;
    // Fast primary particles, an aggregate in bin 7, one below the ladder and one above it.
    Detach({{{0, 0}, {1, 50, 0}},
            {{0, 1}, {1, 50, 0}},
            {{0, 2}, {1, 50, 0}},
            {{0, 3}, {1, bin7, 0}},
            {{1, 3}, {1, 1e-9, 0}},
            {{0, 4}, {1, 100, 0}}},
           "U_FT_P_SEC");
    for (int b = 0; b < 21; ++b) {
        const bool filled = b <= 3 || b == 7 || b == 20;
        EXPECT_NEAR(Portion(b, 0), filled ? 1.0 / 6 : 0, 1e-12) << "bin " << b;
        EXPECT_EQ(Portion(b, 1), 0) << "no detachment on segment 1, bin " << b;
        for (int s = 0; s < 2; ++s) {
            EXPECT_NEAR(Velocity(b, s), 0.001 * (b + 1), 1e-12) << b;
            EXPECT_NEAR(Diameter(b, s), 0.01 * (b + 1), 1e-12) << b;
            EXPECT_NEAR(Gravity(b, s), 1 + 0.05 * b, 1e-12) << b;
        }
    }
    for (const std::string& key : testenv::MessageCapture::Keys())
        EXPECT_EQ(key.find("Exception"), std::string::npos) << key;
}

}  // namespace
