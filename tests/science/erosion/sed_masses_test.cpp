// The class and particle-type masses of the daily loads through the engine: sediment from the
// upper segment keeps the upper soil's make-up, a day without load gives 0, the numbered class
// parameters beyond the classes keep the no value and only 21 exist; the tracked make-up of bins;
// fewer than four particle types fail; and the labels of the segment-by-year table.
#include "science/erosion/sed_masses.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/util/exceptions.h"
#include "tests/science/erosion/sed_days.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::SlopeCore;

constexpr double kNoValue = -1.0e8;
constexpr const char* kTypeNames[4] = {"CLAY", "SILT", "SAND", "OM"};

// The zero-based class index is shifted to the one-based, two-digit number in the name: k = 0
// gives class 01 and k = 20 gives class 21.
std::string Numbered(int k) {
    char name[64];
    std::snprintf(name, sizeof name, "SEG_SIM_DAY_SED_CLASS_%02d_MASS_P_WIDTH", k + 1);
    return name;
}

/// Two segments of different soils, three days, by segment (ten classes).
struct SedMasses : testenv::SedDaysTest {
    testenv::MessageCapture messages;
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Profile(2, 3, {"SEG_SIM_DAY_SED_CLASS_MASS_P_WIDTH", "SEG_SIM_DAY_PART_TYPE_MASS_P_WIDTH",
                                               "SEG_SIM_DAY_SED_CLASS_01_MASS_P_WIDTH", "SEGMENT_BY_YEARLY_DATES"},
                                              {"SEG_SIM_DAY_SED_LOAD", "SEG_SIM_DAY_PARTICLE_FRAC"}));
        // Profile bound class 01 alone. The other numbered parameters are bound here too, also
        // those beyond the ten classes, because a later test reads their no value.
        for (int k = 0; k < kNumberedSedClasses; ++k) SlopeCore::Param(slope, Numbered(k).c_str());
        catalog.Run();
    }
    /// Type t of native class c of segment s: the upper soil clay-poor, the lower clay-rich.
    static double Native(int t, int c, int s) {
        // Sand is the remainder, so clay, silt and sand sum to 1 and organic matter comes on top.
        // For the lower segment, class 4 gives clay 0.74, silt 0.20 and sand 0.06. A steeper clay
        // step could turn sand negative.
        const double clay = (s == 0 ? 0.10 : 0.70) + 0.01 * c, silt = s == 0 ? 0.60 : 0.20;
        const double values[4] = {clay, silt, 1 - clay - silt, s == 0 ? 0.02 : 0.05};
        return values[t];
    }
    // In lb/ft: 2 and 4 on days 1 and 2 for the upper segment, 4 and 8 for the lower.
    static double Load(int d, int s) { return d == 0 ? 0 : 2.0 * (s + 1) * d; }
    /// The upper segment's load all its own classes; the lower's 30 % from above, 70 % its own.
    double Share(int row, int k) const {
        // Days run fastest in the row index, so with three days rows 0 to 2 are the upper segment
        // and 3 to 5 the lower. Each row sums to 1: 5 x 0.2 above, 5 x 0.06 + 5 x 0.14 below. Day
        // 0 has shares as well, so a zero mass there can only come from the load.
        if (row < days) return k < 5 ? 0.2 : 0;
        return k < 5 ? 0.06 : 0.14;
    }
    void StoreInputs() {
        const char* native[4] = {"SED_NATIVE_PART_CLAY_FRAC", "SED_NATIVE_PART_SILT_FRAC", "SED_NATIVE_PART_SAND_FRAC",
                                 "SED_NATIVE_PART_OM_FRAC"};
        for (int t = 0; t < 4; ++t) Fill(native[t], [t](int c, int s) { return Native(t, c, s); }, "U_FRACTION");
        Fill("SEG_SIM_DAY_SED_LOAD", Load, "U_POUND_P_FT");
        // Only this last fill runs the engine, so the results are calculated with all the inputs
        // in place.
        FillRun("SEG_SIM_DAY_PARTICLE_FRAC", [this](int row, int k) { return Share(row, k); }, "U_FRACTION");
    }
};

TEST_F(SedMasses, EachClassKeepsTheMakeUpOfTheSegmentWhereItWasDetached) {
    StoreInputs();
    // The loops and the k / 5 split below rely on exactly two segments of five classes.
    ASSERT_EQ(GetParamSize("SLOPE_NUM_SED_CLASSES", slope), 10);
    for (int s = 0; s < 2; ++s)
        for (int d = 0; d < days; ++d) {
            double types[4] = {};
            for (int k = 0; k < 10; ++k) {
                const double m = Share(Row(d, s), k) * Load(d, s);
                EXPECT_NEAR(At("SEG_SIM_DAY_SED_CLASS_MASS_P_WIDTH", Row(d, s), k, "U_POUND_P_FT"), m, 1e-12)
                    << d << " " << s << " " << k;
                // The same mass is read in two layouts: above by (day, segment) row and class,
                // here by day and segment from the parameter of the class.
                EXPECT_NEAR(At(Numbered(k).c_str(), d, s, "U_POUND_P_FT"), m, 1e-12) << d << " " << s << " " << k;
                // Classes 0 to 4 come from the upper segment, 5 to 9 from the lower.
                for (int t = 0; t < 4; ++t) types[t] += m * Native(t, k % 5, k / 5);
            }
            for (int t = 0; t < 4; ++t)
                EXPECT_NEAR(At("SEG_SIM_DAY_PART_TYPE_MASS_P_WIDTH", Row(d, s), t, "U_POUND_P_FT"), types[t], 1e-12)
                    << kTypeNames[t] << " day " << d << " segment " << s;
        }
    // On the lower segment the upper soil's clay-poor share shows: 1.2 lb/ft of 4 came from above.
    const double upperClay = 0.06 * 4 * (0.10 + 0.11 + 0.12 + 0.13 + 0.14);
    // Worked by hand, apart from the helpers: 0.24 x 0.60 = 0.144 from above and 0.56 x 3.60 =
    // 2.016 of its own, together 2.16 lb/ft. With the lower soil's make-up for the whole load it
    // would be 2.88.
    const double lowerClay = 0.14 * 4 * (0.70 + 0.71 + 0.72 + 0.73 + 0.74);
    EXPECT_NEAR(At("SEG_SIM_DAY_PART_TYPE_MASS_P_WIDTH", Row(1, 1), 0, "U_POUND_P_FT"), upperClay + lowerClay, 1e-12);
}

TEST_F(SedMasses, ADayWithoutLoadIsZeroAndNumberedParametersBeyondTheClassesHaveNoValue) {
    StoreInputs();
    for (int s = 0; s < 2; ++s) {
        for (int k = 0; k < 10; ++k) {
            EXPECT_EQ(At("SEG_SIM_DAY_SED_CLASS_MASS_P_WIDTH", Row(0, s), k), 0) << s << " " << k;
            EXPECT_EQ(At(Numbered(k).c_str(), 0, s), 0) << s << " " << k;
        }
        for (int t = 0; t < 4; ++t) EXPECT_EQ(At("SEG_SIM_DAY_PART_TYPE_MASS_P_WIDTH", Row(0, s), t), 0) << t;
        // Index 10 is class 11, the first one past the ten classes. It has the no value on day 0
        // as well, not the 0 of a class without load.
        for (int k = 10; k < kNumberedSedClasses; ++k)
            for (int d = 0; d < days; ++d) EXPECT_EQ(At(Numbered(k).c_str(), d, s), kNoValue) << Numbered(k);
    }
}

TEST_F(SedMasses, BinsTakeTheirTrackedMakeUpAndOnlyTwentyOneHaveNumberedParameters) {
    ASSERT_NO_FATAL_FAILURE(Bins(25));
    Fill("SEG_SIM_DAY_SED_CLASS_CLAY_FRAC", [](int, int) { return 0.3; }, "U_FRACTION");
    Fill("SEG_SIM_DAY_SED_CLASS_SILT_FRAC", [](int, int) { return 0.5; }, "U_FRACTION");
    Fill("SEG_SIM_DAY_SED_CLASS_SAND_FRAC", [](int, int) { return 0.2; }, "U_FRACTION");
    // Organic matter differs by bin and by odd or even row, so a mixed-up index shows. The
    // expected sum is 0.2 x 0.3 = 0.06 on even rows and 0.11 on odd ones.
    Fill("SEG_SIM_DAY_SED_CLASS_OM_FRAC", [](int row, int k) { return 0.001 * k + 0.01 * (row % 2); }, "U_FRACTION");
    Fill("SEG_SIM_DAY_SED_LOAD", [](int, int) { return 5.0; }, "U_POUND_P_FT");
    FillRun("SEG_SIM_DAY_PARTICLE_FRAC", [](int, int) { return 1.0 / 25; }, "U_FRACTION");
    for (int s = 0; s < 2; ++s)
        for (int d = 0; d < days; ++d) {
            const int row = Row(d, s);
            // A load of 5 over 25 equal bins gives 0.2 each. Bins 20 and 24 are the last with a
            // numbered parameter and the last of all: the full table goes on past the numbered
            // ones.
            for (int k : {0, 20, 24}) EXPECT_NEAR(At("SEG_SIM_DAY_SED_CLASS_MASS_P_WIDTH", row, k), 0.2, 1e-12) << k;
            EXPECT_NEAR(At(Numbered(20).c_str(), d, s), 0.2, 1e-12) << "class 21 has its parameter";
            double om = 0;
            for (int k = 0; k < 25; ++k) om += 0.2 * (0.001 * k + 0.01 * (row % 2));
            EXPECT_NEAR(At("SEG_SIM_DAY_PART_TYPE_MASS_P_WIDTH", row, 0), 5 * 0.3, 1e-12);
            EXPECT_NEAR(At("SEG_SIM_DAY_PART_TYPE_MASS_P_WIDTH", row, 3), om, 1e-12) << row;
        }
    EXPECT_FALSE(SlopeCore::Param(slope, "SEG_SIM_DAY_SED_CLASS_22_MASS_P_WIDTH")) << "no parameter for class 22";
}

TEST_F(SedMasses, FewerThanFourParticleTypesFailOnceALoadIsSplit) {
    StoreInputs();
    // The load is cleared before the types are cut to three, so the run below meets the short list
    // with nothing to split.
    Fill("SEG_SIM_DAY_SED_LOAD", [](int, int) { return 0.0; }, "U_POUND_P_FT");
    CAttr* types = SlopeCore::Param(slope, "SED_PART_TYPE_NAMES");
    types->SetCalcFn("");
    types->SetCustom(true);
    types->SetDimSize(3);
    AnnounceChange(types);
    EXPECT_NO_THROW(catalog.Run()) << "without any load there is nothing to split";
    CFn* fn = SlopeCore::Param(slope, "SEG_SIM_DAY_SED_CLASS_MASS_P_WIDTH")->GetFn();
    ASSERT_NE(fn, nullptr);
    // Fill leaves the engine idle, so the split is first tried by the direct Calc below, where the
    // test can catch the exception.
    Fill("SEG_SIM_DAY_SED_LOAD", Load, "U_POUND_P_FT");
    EXPECT_THROW(fn->Calc(nullptr, 0), CE2Exception);
}

// The number is cut toward zero, not floored: 2.5 gives 2, and -0.5 gives 0 without a minus sign.
// The year text is taken as it stands, be it a range or empty.
TEST(SegYearLabel, TheSegmentNumberIsWrittenWithoutItsFraction) {
    const struct {
        double segment;
        const char *year, *label;
    } cases[] = {
        {3, "2001", "Seg = 3; Yr = 2001"},
        {2.5, "2001", "Seg = 2; Yr = 2001"},
        {10, "1/1/2001 -- 12/31/2001", "Seg = 10; Yr = 1/1/2001 -- 12/31/2001"},
        {-0.5, "", "Seg = 0; Yr = "},
    };
    for (const auto& c : cases) EXPECT_EQ(SegYearLabel(c.segment, c.year), c.label) << c.segment;
}

TEST_F(SedMasses, EverySegmentGetsALabelForEveryYear) {
    CAttr* years = SlopeCore::Param(slope, "YEARLY_DATES");
    years->SetCalcFn("");
    years->SetCustom(true);
    years->SetDimSize(2);
    ASSERT_EQ(years->SetStr("2001", 0, 0, kVariantInterval, nullptr), 1);
    ASSERT_EQ(years->SetStr("2002", 1, 0, kVariantInterval, nullptr), 1);
    AnnounceChange(years);
    catalog.Run();
    CAttr* labels = SlopeCore::Param(slope, "SEGMENT_BY_YEARLY_DATES");
    // Two segments times two years. FlatIndex below takes the segment first and the year second,
    // and the labels count segments from 1.
    ASSERT_EQ(labels->GetSize(), 4);
    for (int i = 0; i < 2; ++i)
        for (int y = 0; y < 2; ++y)
            EXPECT_EQ(labels->GetText(labels->FlatIndex(i, y), kVariantInterval, nullptr),
                      "Seg = " + std::to_string(i + 1) + "; Yr = " + std::to_string(2001 + y));
}

}  // namespace
