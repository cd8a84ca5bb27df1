// The enrichment of the sediment leaving a slope through the engine, the native classes and
// the net sediment's type fractions stored as inputs: one soil gives its own make-up by length
// and by detachment alike, a segment without detachment does not weigh with "DETACH", pure clay
// has 20 m2/g, and nothing to weigh leaves the make-up and the ratio without value.
#include "science/erosion/enrichment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/core/sub_obj.h"
#include "tests/science/erosion/sed_days.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::SlopeCore;

constexpr const char* kNative[4] = {"SED_NATIVE_PART_CLAY_FRAC", "SED_NATIVE_PART_SILT_FRAC",
                                    "SED_NATIVE_PART_SAND_FRAC", "SED_NATIVE_PART_OM_FRAC"};
constexpr const char* kWeighting = "#RD:SLOPE_COEFF_OBJ_PTR:#RD:COEFF_EROVAN_MODEL_PTR:ERV_COEFF_WEIGHT_FOR_ENRICHMENT";
constexpr double kNoValue = -1.0e8;

/// Class mass shares and each class's make-up of two soils.
double Mass(int c) {
    const double shares[5] = {0.1, 0.2, 0.1, 0.35, 0.25};
    return shares[c];
}
double Make(int t, int c, int s) {
    const double upper[4] = {0.1 + 0.05 * c, 0.6, 0.3 - 0.05 * c, 0.02}, lower[4] = {0.6, 0.2, 0.2, 0.05};
    return s == 0 ? upper[t] : lower[t];
}
/// The make-up of soil s's detached sediment.
double Soil(int t, int s) {
    double sum = 0;
    for (int c = 0; c < 5; ++c) sum += Mass(c) * Make(t, c, s);
    return sum;
}

struct Enrichment : testenv::SedDaysTest {
    testenv::MessageCapture messages;
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Profile(2, 4, {"SED_NATIVE_NET_PART_TYPE_FRAC", "SLOPE_ENRICHMENT"},
                                        {"SLOPE_NET_PART_TYPE_FRAC", "SEG_SIM_DAY_DETACHMENT_RATE_NET"}));
    }
    /// Stores the classes; with one soil the lower segment has the upper one's.
    void StoreNative(bool oneSoil) {
        Fill("SED_NATIVE_MASS_FRAC", [](int c, int) { return c < 5 ? Mass(c) : 0; }, "U_FRACTION");
        for (int t = 0; t < 4; ++t)
            Fill(kNative[t], [t, oneSoil](int c, int s) { return c < 5 ? Make(t, c, oneSoil ? 0 : s) : 0; }, "U_FRACTION");
    }
    /// Detachment on every day of segment 0, and of segment 1 when given.
    void StoreDetachment(double upper, double lower) {
        FillRun("SEG_SIM_DAY_DETACHMENT_RATE_NET", [=](int, int s) { return s == 0 ? upper : lower; });
    }
    double Native(int t) { return At("SED_NATIVE_NET_PART_TYPE_FRAC", t, 0, "U_FRACTION"); }
    /// The net mass of each particle type leaving the slope (lb/ft and year).
    void StoreLeaving(double mass) { Fill("SLOPE_NET_PART_TYPE_MASS_P_WIDTH", [=](int, int) { return mass; }); }
    int Count(const char* key) {
        const auto keys = messages.Keys();
        return static_cast<int>(std::count(keys.begin(), keys.end(), key));
    }
};

TEST_F(Enrichment, OneSoilHasItsOwnMakeUpWhateverTheWeighting) {
    StoreNative(true);
    StoreDetachment(3, 1);
    for (const char* weighting : {"LENGTH", "DETACH"}) {
        Edit(slope, kWeighting, weighting);
        for (int t = 0; t < 4; ++t) EXPECT_NEAR(Native(t), Soil(t, 0), 1e-12) << weighting << " type " << t;
    }
}

TEST_F(Enrichment, TwoSoilsWeighByLengthOrByDetachmentWithoutTheUndetachedSegment) {
    StoreNative(false);
    StoreDetachment(2, 0);
    Edit(slope, kWeighting, "LENGTH");
    for (int t = 0; t < 4; ++t) EXPECT_NEAR(Native(t), (Soil(t, 0) + Soil(t, 1)) / 2, 1e-12) << "equal lengths " << t;
    Edit(slope, kWeighting, "DETACH");
    for (int t = 0; t < 4; ++t) EXPECT_NEAR(Native(t), Soil(t, 0), 1e-12) << "only the upper segment detaches " << t;
    StoreDetachment(1, 3);
    for (int t = 0; t < 4; ++t) EXPECT_NEAR(Native(t), (Soil(t, 0) + 3 * Soil(t, 1)) / 4, 1e-12) << t;
}

TEST_F(Enrichment, PureClayHasTwentySquareMetresAGramAndTheRatioFollows) {
    StoreNative(true);
    StoreLeaving(2.5);
    FillRun("SLOPE_NET_PART_TYPE_FRAC", [](int t, int) { return t == 0 ? 1.0 : 0.0; }, "U_FRACTION");
    EXPECT_NEAR(At("SLOPE_SED_SSA", 0, 0, "U_M2_P_G"), 20, 1e-12);
    const double native = (20 * Soil(0, 0) + 4 * Soil(1, 0) + 0.05 * Soil(2, 0)) / (1 + Soil(3, 0)) + Soil(3, 0) * 1000 / 1.73;
    EXPECT_NEAR(At("SLOPE_NATIVE_SSA", 0, 0, "U_M2_P_G"), native, 1e-9);
    EXPECT_NEAR(At("SLOPE_ENRICHMENT", 0, 0, "U_FRACTION"), 20 / native, 1e-12);
}

TEST_F(Enrichment, NothingToWeighLeavesTheMakeUpAndTheRatioWithoutValue) {
    StoreNative(true);
    StoreLeaving(2.5);
    Fill("SLOPE_NET_PART_TYPE_FRAC", [](int, int) { return 0.25; }, "U_FRACTION");
    Edit(slope, kWeighting, "DETACH");
    StoreDetachment(0, 0);
    for (int t = 0; t < 4; ++t) EXPECT_EQ(Native(t), kNoValue) << t;
    EXPECT_EQ(At("SLOPE_NATIVE_SSA", 0, 0), kNoValue);
    EXPECT_EQ(At("SLOPE_ENRICHMENT", 0, 0), kNoValue);
    EXPECT_GT(At("SLOPE_SED_SSA", 0, 0, "U_M2_P_G"), 0) << "the sediment's own area stands";
    const auto keys = messages.Keys();
    EXPECT_NE(std::find(keys.begin(), keys.end(), "MB_ENRICHMENT_NO_WEIGHT"), keys.end());
    EXPECT_NE(std::find(keys.begin(), keys.end(), "MB_ENRICHMENT_NO_NATIVE_AREA"), keys.end());
}

/// With no sediment leaving the slope, the make-up of the net sediment is a placeholder of
/// equal shares: the sediment's area and the ratio have no value, with one message naming the
/// slope, while the native soil's area stands.
TEST_F(Enrichment, NoSedimentLeavingLeavesTheSedimentsAreaAndTheRatioWithoutValue) {
    StoreNative(true);
    Fill("SLOPE_NET_PART_TYPE_FRAC", [](int, int) { return 0.25; }, "U_FRACTION");
    struct Case {
        const char* what;
        double mass;  ///< of each particle type
        bool leaves;
    };
    const Case cases[] = {
        {"nothing leaves", 0, false},
        {"the no value", kNoValue, false},
        {"a trace below the smallest float", 1e-39, false},
        {"sediment leaves", 0.5, true},
    };
    for (const Case& c : cases) {
        messages.asked.clear();
        StoreLeaving(c.mass);
        catalog.Run();
        EXPECT_GT(At("SLOPE_NATIVE_SSA", 0, 0, "U_M2_P_G"), 0) << c.what;
        EXPECT_EQ(At("SLOPE_SED_SSA", 0, 0) == kNoValue, !c.leaves) << c.what;
        EXPECT_EQ(At("SLOPE_ENRICHMENT", 0, 0) == kNoValue, !c.leaves) << c.what;
        EXPECT_EQ(Count("MB_SLOPE_ENRICHMENT_NO_SEDIMENT"), c.leaves ? 0 : 1) << c.what;
        EXPECT_EQ(Count("MB_ENRICHMENT_NO_NATIVE_AREA"), 0) << c.what;
        for (const auto& asked : messages.asked)
            if (asked.text == "MB_SLOPE_ENRICHMENT_NO_SEDIMENT") EXPECT_EQ(asked.arg1, CSubObj::GetFilename(slope));
    }
}

}  // namespace
