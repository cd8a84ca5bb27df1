// Net sediment of flow paths and of the slope through the engine, the routed loads, runoff and
// class shares stored as inputs: a day without sediment still adds its runoff, the yearly and
// per-area values of two years, a flow path that no section drains into, no sediment at all
// giving a quarter of each type, a bin slope reported in the five classes, 30 bins sizing every
// class output, and a simulation under half a year without yearly values. The shared
// definitions (years, reporting classes, area factors) by table.
#include "science/erosion/net_sed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "framework/catalog/attr.h"
#include "tests/science/erosion/sed_days.h"
#include "tests/support/message_capture.h"

namespace {

// The four name tables share one index t: 0 clay, 1 silt, 2 sand, 3 organic matter. Native() and
// each test's expected values use the same order, so reordering one table would pair a name with
// another type's numbers.
constexpr const char* kNative[4] = {"SED_NATIVE_PART_CLAY_FRAC", "SED_NATIVE_PART_SILT_FRAC",
                                    "SED_NATIVE_PART_SAND_FRAC", "SED_NATIVE_PART_OM_FRAC"};
// Make-up by flow path and class, stored in place of the segments' native make-up by the test of a
// slope by bin.
constexpr const char* kPathTracked[4] = {"FLOW_PATH_SED_CLASS_CLAY_FRAC", "FLOW_PATH_SED_CLASS_SILT_FRAC",
                                         "FLOW_PATH_SED_CLASS_SAND_FRAC", "FLOW_PATH_SED_CLASS_OM_FRAC"};
constexpr const char* kDayType[4] = {"SLOPE_SIM_DAY_CLAY_MASS_P_WIDTH", "SLOPE_SIM_DAY_SILT_MASS_P_WIDTH",
                                     "SLOPE_SIM_DAY_SAND_MASS_P_WIDTH", "SLOPE_SIM_DAY_OM_MASS_P_WIDTH"};
// These carry a reporting class as the second index, where the plain day types above are read at
// index 0.
constexpr const char* kDayClassType[4] = {
    "SLOPE_SIM_DAY_SIZE_CLASS_CLAY_MASS_P_WIDTH", "SLOPE_SIM_DAY_SIZE_CLASS_SILT_MASS_P_WIDTH",
    "SLOPE_SIM_DAY_SIZE_CLASS_SAND_MASS_P_WIDTH", "SLOPE_SIM_DAY_SIZE_CLASS_OM_MASS_P_WIDTH"};
// -1e8 is exactly representable as a float and as a double, so the tests can compare it with
// EXPECT_EQ.
constexpr double kNoValue = -1.0e8;
using testenv::SlopeCore;

TEST(NetSedDefinitions, YearsAreDaysOverAYearToTheNearestWholeNumber) {
    // The pairs sit on both sides of each half year: 182 / 365 = 0.499 gives 0 and 183 / 365 =
    // 0.501 gives 1; 547 / 365 = 1.499 gives 1 and 548 / 365 = 1.501 gives 2.
    const int cases[][2] = {{0, 0}, {120, 0}, {182, 0}, {183, 1}, {365, 1}, {547, 1}, {548, 2}, {730, 2}, {3650, 10}};
    for (const auto& c : cases) EXPECT_EQ(SimYears(c[0]), c[1]) << c[0] << " days";
}

TEST(NetSedDefinitions, ReportingClassesByViewAndApproach) {
    // By segment, the classes repeat for each soil, so class 7 of 5 natives is 7 - 5 = 2. With 7
    // natives the two added classes fold into the aggregates: 5 goes to 3, and 13 - 7 = 6 goes to
    // 4. By bin, classes 0 to 2 stay, 3 to 12 become 3 and those from 13 on become 4. The bin view
    // keeps the class as it is; no view, or the segment view with neither approach, gives -1.
    struct Case {
        SedSizeView view;
        bool byBin, bySegment;
        int k, natives, expected;
    } cases[] = {
        {SedSizeView::Bin, true, false, 17, 5, 17},         {SedSizeView::Segment, false, true, 7, 5, 2},
        {SedSizeView::Segment, false, true, 9, 5, 4},       {SedSizeView::Segment, false, true, 5, 7, 3},
        {SedSizeView::Segment, false, true, 13, 7, 4},      {SedSizeView::Segment, true, false, 2, 5, 2},
        {SedSizeView::Segment, true, false, 12, 5, 3},      {SedSizeView::Segment, true, false, 13, 5, 4},
        {SedSizeView::Segment, true, false, 29, 5, 4},      {SedSizeView::None, true, false, 1, 5, -1},
        {SedSizeView::Segment, false, false, 1, 5, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NetReportClass(c.view, c.byBin, c.bySegment, c.k, c.natives), c.expected) << c.k << " of " << c.natives;
    // The segment view stays at five however many classes are routed; only the bin view follows
    // their number.
    EXPECT_EQ(NetReportClassCount(SedSizeView::Segment, 30), 5);
    EXPECT_EQ(NetReportClassCount(SedSizeView::Bin, 30), 30);
    EXPECT_EQ(NetReportClassCount(SedSizeView::None, 30), 0);
    // Pounds per foot of width over a 150 ft length become tons per acre: 43560 ft2 per acre /
    // (150 ft * 2000 lb per ton) = 0.1452. Volumes need no ton conversion, hence 290.4.
    EXPECT_DOUBLE_EQ(MassPerAreaFactor(150), 43560.0 / 300000);
    EXPECT_DOUBLE_EQ(VolumePerAreaFactor(150), 43560.0 / 150);
}

/// Two segments of different soils by segment (ten classes), loads leaving flow path 0 only.
struct NetSed : testenv::SedDaysTest {
    testenv::MessageCapture messages;
    // Every flow path gets 1 ft3/ft of runoff a day, so the slope's expected daily runoff is
    // simply this count.
    int paths = 0;
    double length = 0;
    // Takes the number of days, which differs by test and decides whether there are yearly values.
    // Its ASSERTs return only from this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop the test as well.
    void Start(int n) {
        ASSERT_NO_FATAL_FAILURE(Profile(2, n, {"SLOPE_NET_PART_TYPE_FRAC", "SLOPE_SIM_DAY_RUNOFF_P_WIDTH",
                                               "FLOW_PATH_NET_SED_CLASS_OUT_FRAC", "SLOPE_NET_SIZE_CLASS_MASS_P_WIDTH"}));
        paths = GetParamSize("NUM_FLOW_PATHS", slope);
        ASSERT_GE(paths, 1);
        length = SlopeCore::Value(slope, "SLOPE_HORIZ");
        ASSERT_GT(length, 0);
    }
    /// Type t of native class c of segment s.
    static double Native(int t, int c, int s) {
        // Clay, silt and sand add up to 1 in both soils; organic matter comes on top, 0.02 in the
        // upper soil and none in the lower.
        const double upper[4] = {0.2, 0.6, 0.2, 0.02}, lower[4] = {0.5, 0.3, 0.2, 0};
        (void)c;
        // The class is ignored: all classes of a soil have the same make-up, so a type's mass
        // depends only on how much load each soil's classes carry.
        return s == 0 ? upper[t] : lower[t];
    }
    /// 2 lb/ft on odd days leaving path 0, a tenth in each class; 1 ft3/ft of runoff every day.
    void StoreInputs(double load = 2) {
        for (int t = 0; t < 4; ++t) Fill(kNative[t], [t](int c, int s) { return Native(t, c, s); }, "U_FRACTION");
        Fill("FLOW_PATH_RUNOFF_OUT_P_WIDTH", [](int, int) { return 1.0; }, "U_FT3_P_FT");
        // Enters path 0 on every day, unlike the load leaving it, which comes on odd days only.
        Fill("FLOW_PATH_SED_LOAD_IN_P_WIDTH", [](int, int p) { return p == 0 ? 1.0 : 0.0; }, "U_POUND_P_FT");
        // Ten classes of a tenth add up to the whole load. With another number of classes they do
        // not, which the test of 30 bins relies on.
        Fill("FLOW_PATH_SIZE_CLASS_OUT", [](int, int) { return 0.1; }, "U_FRACTION");
        // Stored last and through FillRun, since the tests read outputs right after this call
        // without a run of their own. Day 0 is even and so has no load.
        FillRun("FLOW_PATH_SED_LOAD_OUT_P_WIDTH", [load](int d, int p) { return p == 0 && d % 2 ? load : 0.0; },
                "U_POUND_P_FT");
    }
};

TEST_F(NetSed, DailyAndYearlyMassesRunoffAndSharesOverTwoYears) {
    ASSERT_NO_FATAL_FAILURE(Start(730));
    StoreInputs();
    // Each soil's classes carry half of the 2 lb/ft, so clay is 1 * 0.2 + 1 * 0.5 = 0.7 and silt 1
    // * 0.6 + 1 * 0.3 = 0.9.
    const double dayType[4] = {0.7, 0.9, 0.4, 0.02};  // 0.2 lb/ft per soil's five classes
    // Days without and with a load, including the first and the last of the run.
    for (int d : {0, 1, 2, 729}) {
        EXPECT_NEAR(At("SLOPE_SIM_DAY_RUNOFF_P_WIDTH", d, 0, "U_FT3_P_FT"), paths, 1e-9) << "runoff every day " << d;
        EXPECT_NEAR(At("SLOPE_SIM_DAY_RUNOFF_P_AREA", d, 0, "U_FT3_P_AC"), paths * 43560 / length, 1e-6);
        for (int r = 0; r < 5; ++r) {
            // Reporting class r collects routed classes r and r + 5, one from each soil: 0.1 + 0.1
            // = 0.2 of the load, or 0.4 lb/ft. A day without sediment has shares of 0.
            EXPECT_NEAR(At("SLOPE_SIM_DAY_NET_SIZE_CLASS_FRAC", d, r, "U_FRACTION"), d % 2 ? 0.2 : 0, 1e-12) << d;
            EXPECT_NEAR(At("SLOPE_SIM_DAY_NET_SIZE_CLASS_MASS_P_WIDTH", d, r, "U_POUND_P_FT"), d % 2 ? 0.4 : 0, 1e-12);
            EXPECT_NEAR(At("SLOPE_SIM_DAY_NET_SIZE_CLASS_MASS_P_AREA", d, r, "U_TON_P_AC"),
                        d % 2 ? 0.4 * 43560 / (length * 2000) : 0, 1e-12);
        }
        for (int t = 0; t < 4; ++t) {
            EXPECT_NEAR(At(kDayType[t], d, 0, "U_POUND_P_FT"), d % 2 ? dayType[t] : 0, 1e-12) << t << " day " << d;
            // Class 2 holds 0.2 lb/ft from each soil: for clay 0.2 * 0.2 + 0.2 * 0.5 = 0.14, a
            // fifth of 0.7.
            EXPECT_NEAR(At(kDayClassType[t], d, 2, "U_POUND_P_FT"), d % 2 ? dayType[t] / 5 : 0, 1e-12) << t;
        }
    }
    // Two years: 365 loaded days of 2 lb/ft.
    EXPECT_NEAR(At("SLOPE_NET_RUNOFF_P_WIDTH", 0, 0, "U_FT3_P_FT_P_YR"), 365.0 * paths, 1e-9);
    EXPECT_NEAR(At("SLOPE_NET_RUNOFF_P_AREA", 0, 0, "U_FT3_P_AC_P_YR"), 365.0 * paths * 43560 / length, 1e-6);
    for (int t = 0; t < 4; ++t) {
        // Shares of the 2 lb/ft load: 0.35, 0.45, 0.2 and 0.01. They add up to 1.01 because
        // organic matter is counted on top of the primary particles.
        EXPECT_NEAR(At("SLOPE_NET_PART_TYPE_FRAC", t, 0, "U_FRACTION"), dayType[t] / 2, 1e-12) << t;
        EXPECT_NEAR(At("SLOPE_NET_PART_TYPE_MASS_P_WIDTH", t, 0, "U_LB_P_FT_P_YR"), 365 * dayType[t] / 2, 1e-9);
        EXPECT_NEAR(At("SLOPE_NET_PART_TYPE_MASS_P_AREA", t, 0, "U_TON_P_AC_YR"),
                    365 * dayType[t] / 2 * 43560 / (length * 2000), 1e-9);
        // Equals the slope's value because only path 0 has a load leaving it.
        EXPECT_NEAR(At("FLOW_PATH_NET_PART_TYPE_MASS_OUT_P_WIDTH", t, 0, "U_LB_P_FT_P_YR"), 365 * dayType[t] / 2, 1e-9);
    }
    for (int r = 0; r < 5; ++r) {
        EXPECT_NEAR(At("SLOPE_NET_SIZE_CLASS_MASS_P_WIDTH", r, 0, "U_LB_P_FT_P_YR"), 365 * 0.4 / 2, 1e-9);
        EXPECT_NEAR(At("FLOW_PATH_NET_SED_CLASS_OUT_FRAC", r, 0, "U_FRACTION"), 0.2, 1e-12);
    }
    EXPECT_NEAR(At("FLOW_PATH_NET_SED_LOAD_OUT_P_WIDTH", 0, 0, "U_LB_P_FT_P_YR"), 365, 1e-9);
    // The same 365 as the load leaving, by another way: 730 days of 1 lb/ft over two years,
    // against 365 days of 2 lb/ft.
    EXPECT_NEAR(At("FLOW_PATH_NET_SED_LOAD_IN_P_WIDTH", 0, 0, "U_LB_P_FT_P_YR"), 365, 1e-9);
    // A path's per-area values divide by the length of the sections draining into it, not by the
    // slope's length.
    const double pathLength =
        FlowPathLength(SlopeCore::Param(slope, "SECTION_LENGTH"), SlopeCore::Param(slope, "NUM_FLOW_PATH_BELOW_SECTION"), 0);
    ASSERT_GT(pathLength, 0);
    // 21.78 is 43560 / 2000, the factor from lb/ft to ton/ac before the division by length.
    EXPECT_NEAR(At("FLOW_PATH_NET_SED_DEL_OUT", 0, 0, "U_TON_P_AC_YR"), 365 * 21.78 / pathLength, 1e-9);
    EXPECT_TRUE(messages.Keys().empty());
}

TEST_F(NetSed, NoSedimentGivesAQuarterOfEachTypeAndAPathWithoutSectionsNoArea) {
    ASSERT_NO_FATAL_FAILURE(Start(730));
    // With a count of 0 no section drains into path 0, so its length is 0.
    Fill("NUM_FLOW_PATH_BELOW_SECTION", [](int, int) { return 0; });
    StoreInputs(0);
    // With no mass to divide by, the type shares fall back to equal quarters, while the class
    // shares below stay 0.
    for (int t = 0; t < 4; ++t) EXPECT_DOUBLE_EQ(At("SLOPE_NET_PART_TYPE_FRAC", t, 0, "U_FRACTION"), 0.25) << t;
    for (int r = 0; r < 5; ++r) EXPECT_EQ(At("FLOW_PATH_NET_SED_CLASS_OUT_FRAC", r, 0), 0);
    EXPECT_EQ(FlowPathLength(SlopeCore::Param(slope, "SECTION_LENGTH"),
                             SlopeCore::Param(slope, "NUM_FLOW_PATH_BELOW_SECTION"), 0),
              0);
    // The load entering is per width as usual; no length, no area.
    EXPECT_NEAR(At("FLOW_PATH_NET_SED_LOAD_IN_P_WIDTH", 0, 0, "U_LB_P_FT_P_YR"), 365, 1e-9);
    // The load entering is not zero here, so this 0 comes from the missing length. A path without
    // length gives 0, whereas a slope without length gives no value.
    EXPECT_EQ(At("FLOW_PATH_NET_SED_DEL_IN", 0, 0), 0);
    EXPECT_EQ(At("FLOW_PATH_NET_PART_TYPE_MASS_OUT_P_AREA", 0, 0), 0);
}

TEST_F(NetSed, ABinSlopeInTheSegmentViewGroupsItsAggregatesDailyAndYearly) {
    ASSERT_NO_FATAL_FAILURE(Start(730));
    // Changes the slope's approach only; the sediment approach must still be by bin, which the
    // next assertion checks before the grouping is tested.
    Edit(slope, "SLOPE_APPROACH", "SLOPE_APPROACH_BY_SEGMENT");
    ASSERT_EQ(GetParamStr("SLOPE_SEDIMENT_APPROACH", slope, 0), "SEDIMENT_APPROACH_BY_BIN");
    ASSERT_EQ(GetParamSize("SLOPE_NUM_SED_CLASSES", slope), 21);
    ASSERT_EQ(GetParamSize("SLOPE_SIZE_FRAC_NAME", slope), 5);
    // Half clay, the other half split evenly among the other three types, so these four add up to
    // 1.
    for (int t = 0; t < 4; ++t) Fill(kPathTracked[t], [t](int, int) { return t == 0 ? 0.5 : 0.5 / 3; }, "U_FRACTION");
    Fill("FLOW_PATH_SIZE_CLASS_OUT", [](int, int) { return 1.0 / 21; }, "U_FRACTION");
    FillRun("FLOW_PATH_SED_LOAD_OUT_P_WIDTH", [](int, int p) { return p == 0 ? 1.0 : 0.0; }, "U_POUND_P_FT");
    // Of 21 equal classes, 0 to 2 stand alone, 3 to 12 make 10 and 13 to 20 make 8.
    const double expected[5] = {1.0 / 21, 1.0 / 21, 1.0 / 21, 10.0 / 21, 8.0 / 21};
    for (int r = 0; r < 5; ++r) {
        // Both days are even: this test's load of 1 lb/ft leaves every day, which gives 365 lb/ft
        // a year.
        for (int d : {0, 400}) {
            EXPECT_NEAR(At("SLOPE_SIM_DAY_NET_SIZE_CLASS_MASS_P_WIDTH", d, r, "U_POUND_P_FT"), expected[r], 1e-12);
            EXPECT_NEAR(At("SLOPE_SIM_DAY_SIZE_CLASS_CLAY_MASS_P_WIDTH", d, r, "U_POUND_P_FT"), expected[r] / 2, 1e-12);
        }
        EXPECT_NEAR(At("SLOPE_NET_SIZE_CLASS_MASS_P_WIDTH", r, 0, "U_LB_P_FT_P_YR"), 365 * expected[r], 1e-9) << r;
        EXPECT_NEAR(At("FLOW_PATH_NET_SED_CLASS_OUT_FRAC", r, 0, "U_FRACTION"), expected[r], 1e-12) << r;
    }
    // The native make-up is not stored in this test, so the 0.5 can only come from the flow path's
    // clay fraction.
    EXPECT_NEAR(At("SLOPE_NET_PART_TYPE_FRAC", 0, 0, "U_FRACTION"), 0.5, 1e-12) << "the tracked make-up";
}

TEST_F(NetSed, ThirtyBinsDimensionEveryClassOutputByThirty) {
    // Ten days are enough, as only dimensions and daily values are checked.
    ASSERT_NO_FATAL_FAILURE(Start(10));
    ASSERT_NO_FATAL_FAILURE(Bins(30));
    StoreInputs();
    for (const char* name : {"FLOW_PATH_NET_SED_CLASS_OUT_FRAC", "SLOPE_NET_SIZE_CLASS_MASS_P_WIDTH",
                             "SLOPE_NET_SIZE_CLASS_MASS_P_AREA"})
        EXPECT_EQ(SlopeCore::Param(slope, name)->Dims().GetSize(0), 30) << name;
    // Daily outputs have the day as their first dimension and the class as their second; the
    // yearly ones above have the class first.
    for (const char* name : {"SLOPE_SIM_DAY_NET_SIZE_CLASS_MASS_P_WIDTH", "SLOPE_SIM_DAY_NET_SIZE_CLASS_FRAC",
                             "SLOPE_SIM_DAY_SIZE_CLASS_OM_MASS_P_AREA"})
        EXPECT_EQ(SlopeCore::Param(slope, name)->Dims().GetSize(1), 30) << name;
    for (int r = 0; r < 30; ++r) {
        // A class mass is 2 * 0.1 = 0.2 lb/ft, and 30 of them add up to 6 lb/ft. The share is
        // taken of that sum, 0.2 / 6 = 1 / 30, not of the 2 lb/ft load.
        EXPECT_NEAR(At("SLOPE_SIM_DAY_NET_SIZE_CLASS_FRAC", 1, r, "U_FRACTION"), 1.0 / 30, 1e-12) << r;
        EXPECT_NEAR(At("SLOPE_SIM_DAY_NET_SIZE_CLASS_MASS_P_WIDTH", 1, r, "U_POUND_P_FT"), 0.2, 1e-12) << r;
    }
}

TEST_F(NetSed, UnderHalfAYearTheYearlyValuesHaveNoValue) {
    // 120 / 365 = 0.33 rounds to 0 years, leaving nothing to divide the yearly totals by.
    ASSERT_NO_FATAL_FAILURE(Start(120));
    StoreInputs();
    for (const char* name : {"SLOPE_NET_RUNOFF_P_WIDTH", "SLOPE_NET_RUNOFF_P_AREA", "FLOW_PATH_NET_SED_LOAD_OUT_P_WIDTH",
                             "FLOW_PATH_NET_SED_DEL_OUT"})
        EXPECT_EQ(At(name, 0, 0), kNoValue) << name;
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(At("SLOPE_NET_PART_TYPE_MASS_P_WIDTH", t, 0), kNoValue);
        EXPECT_EQ(At("FLOW_PATH_NET_PART_TYPE_MASS_OUT_P_AREA", t, 0), kNoValue);
        // The mean of the two soils, as each carries half the load; for clay (0.2 + 0.5) / 2 =
        // 0.35.
        EXPECT_NEAR(At("SLOPE_NET_PART_TYPE_FRAC", t, 0, "U_FRACTION"), NetSed::Native(t, 0, 0) / 2 + Native(t, 0, 1) / 2,
                    1e-12)
            << "shares need no years";
    }
    EXPECT_EQ(At("SLOPE_NET_SIZE_CLASS_MASS_P_WIDTH", 0, 0), kNoValue);
    EXPECT_NEAR(At("SLOPE_SIM_DAY_NET_SIZE_CLASS_MASS_P_WIDTH", 1, 0, "U_POUND_P_FT"), 0.4, 1e-12) << "days as usual";
    int told = 0;
    for (const std::string& key : messages.Keys()) told += key == "MB_NET_SED_NO_YEARS_OR_LENGTH";
    // At least one, so that the test does not depend on how many outputs report the same key.
    EXPECT_GE(told, 1);
}

}  // namespace

namespace {

TEST_F(NetSed, ASlopeWithoutLengthHasNoPerAreaValues) {
    // A whole year, so that a missing yearly value can only come from the length.
    ASSERT_NO_FATAL_FAILURE(Start(365));
    StoreInputs();
    // Stored after StoreInputs, so the outputs are calculated again with a length of 0.
    FillRun("SLOPE_HORIZ", [](int, int) { return 0.0; }, "U_FOOT");
    EXPECT_EQ(At("SLOPE_SIM_DAY_RUNOFF_P_AREA", 1, 0), kNoValue);
    EXPECT_EQ(At("SLOPE_SIM_DAY_NET_SIZE_CLASS_MASS_P_AREA", 1, 0), kNoValue);
    EXPECT_EQ(At("SLOPE_SIM_DAY_SIZE_CLASS_CLAY_MASS_P_AREA", 1, 0), kNoValue);
    EXPECT_EQ(At("SLOPE_NET_RUNOFF_P_AREA", 0, 0), kNoValue);
    EXPECT_EQ(At("SLOPE_NET_PART_TYPE_MASS_P_AREA", 0, 0), kNoValue);
    EXPECT_EQ(At("SLOPE_NET_SIZE_CLASS_MASS_P_AREA", 0, 0), kNoValue);
    EXPECT_NEAR(At("SLOPE_SIM_DAY_NET_SIZE_CLASS_MASS_P_WIDTH", 1, 0, "U_POUND_P_FT"), 0.4, 1e-12) << "per width as usual";
    // Days 1, 3, ... 363 are loaded, 182 of them, over one year.
    EXPECT_NEAR(At("SLOPE_NET_PART_TYPE_MASS_P_WIDTH", 0, 0, "U_LB_P_FT_P_YR"), 182 * 0.7, 1e-9);
    // One copy is kept so that begin() and end() below belong to the same vector.
    const auto keys = messages.Keys();
    EXPECT_NE(std::find(keys.begin(), keys.end(), "MB_NET_SED_NO_YEARS_OR_LENGTH"), keys.end());
}

}  // namespace
