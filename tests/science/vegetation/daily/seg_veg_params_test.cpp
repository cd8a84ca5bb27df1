// The daily vegetation values of slope segments: the row spacing table, roughness base and
// retardance roughness; the rotation's cycle copies of a day buffer; and, through the engine, a
// fallow management, a chart corn begun and killed, a chart vegetation followed by another,
// a segment reusing an earlier one, the spin-up of a rotation, a late start without rotation,
// a slope without days, the residue records that take the daily pool texts, and a slope by
// cells.
#include "science/vegetation/daily/seg_veg_params.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/util/text_helpers.h"
#include "science/management/operation.h"
#include "science/residue/soil_pools.h"
#include "science/residue/veg_pools.h"
#include "science/vegetation/veg_retardance.h"
#include "science/slope/segments.h"
#include "science/vegetation/daily/veg_instance.h"
#include "science/vegetation/daily/veg_ridge_vals.h"
#include "science/vegetation/daily/veg_timeline.h"
#include "science/vegetation/perennial/modveg.h"
#include "science/vegetation/veg_state.h"
#include "tests/science/management/management_core.h"
#include "tests/science/vegetation/vegetation_core.h"
#include "tests/science/slope/cell_catalog.h"
#include "tests/science/slope/profile_record.h"
#include "tests/science/vegetation/daily/walk_profile.h"
#include "tests/support/message_capture.h"
#include "tests/science/vegetation/veg_chart_core.h"
#include "tests/science/vegetation/daily/veg_walk_core.h"
#include "science/common/seg_day_helpers.h"

namespace {

using testenv::ManagementCore;

CAttr* Param(CSubObj* object, const char* name) {
    return ManagementCore::Param(object, name);
}

// Stores the value first and announces the change afterwards, so that whatever reacts to the
// announcement finds the new value in place.
void Set(CSubObj* object, const char* name, double value, const char* unit, int index = 0) {
    CAttr* attr = Param(object, name);
    attr->SetFloat(value, index, 0, kVariantInterval, unit);
    AnnounceChange(attr);
}

/// The roughness of a class by the default coefficients, 0.0000382 c^5 + 0.017154 c.
double DefaultClassN(int c) {
    // For class 3 this is 0.0000382 x 243 + 0.051462 = 0.0607446. The tests multiply it by the row
    // spacing's share.
    return 0.0000382 * std::pow(c, 5) + 0.017154 * c;
}

// The table gives q as a share of nRet (1, 3/4, 1/2, 1/4, 1/8, 1/16 from no rows to ridge spacing)
// and r as a share of m (0, 1/2, 1, 3/4, 1/2, 1/4). The ridge share thus peaks at the narrow
// spacing, while the roughness share falls steadily.
TEST(VegRowValues, TheRowSpacingTableAndTheDirectionOfTheRows) {
    struct Case {
        const char* spacing;
        double q, r;
        bool known;
    };
    // nRet 0.08 and m = 2 (class 4 x 0.5 in).
    const Case cases[] = {
        {"NO_ROWS", 0.08, 0, true},
        {"VERY_NARROW_ROW_SPACING", 0.06, 1, true},
        {"NARROW_ROW_SPACING", 0.04, 2, true},
        {"MODERATE_ROW_SPACING", 0.02, 1.5, true},
        {"WIDE_ROW_SPACING", 0.01, 1, true},
        {"RIDGE_ROW_SPACING", 0.005, 0.5, true},
        {"wide_row_spacing", 0, 0, false},
        {"", 0, 0, false},
    };
    for (const Case& c : cases) {
        // Starting at -1 shows that an unknown name, including a known one in lower case, writes
        // zeros to both outputs and does not leave them as they were.
        double q = -1, r = -1;
        EXPECT_EQ(VegRowSpacingValues(c.spacing, 0.08, 2, q, r), c.known) << c.spacing;
        EXPECT_NEAR(q, c.q, 1e-12) << c.spacing;
        EXPECT_NEAR(r, c.r, 1e-12) << c.spacing;
    }
    struct Direction {
        const char* what;
        double grade, steep, nBase;
    };
    // nRet 0.08, q 0.01.
    const Direction directions[] = {
        {"rows on the contour keep the class's roughness", 0, 8, 0.08},
        {"rows straight down the slope take the roughness across the rows", 8, 8, 0.01},
        {"a negative steepness counts by its size", 8, -8, 0.01},
        {"halfway: t is the square root of a quarter", 2, 8, 0.5 * 0.07 + 0.01},
        {"a row grade above the steepness counts as straight down", 12, 8, 0.01},
        {"a flat segment counts as on the contour", 3, 0, 0.08},
    };
    for (const Direction& d : directions) {
        // The expected values fall from nRet towards q with the square root of grade over
        // steepness: 2 over 8 is a quarter, its root 0.5, so 0.08 - 0.5 x 0.07 = 0.045. From a
        // ratio of 1 on, the result stays at q.
        const double n = VegRowRoughnessBase(d.grade, d.steep, 0.08, 0.01);
        // Guards the flat segment, where dividing the grade by a steepness of 0 would give an
        // infinity or a NaN.
        EXPECT_TRUE(std::isfinite(n)) << d.what;
        EXPECT_NEAR(n, d.nBase, 1e-12) << d.what;
    }
}

TEST(VegDaySeries, ACycleIsCopiedToEveryLaterCycleAndTheDaysAfterTheLastWholeOne) {
    struct Case {
        int days, start, cycle;
    };
    // 730 in 3650: 5 cycles, 4 copies; 1095: 3 cycles, 2 copies and 365 days after them;
    // 1000: 3 cycles and 650 days after them; a start that wraps.
    const Case cases[] = {{3650, 0, 730}, {3650, 0, 1095}, {3650, 0, 1000}, {3650, 200, 1095}, {10, 7, 4}};
    for (const Case& c : cases) {
        CVegDaySeries out(c.days);
        // Fills one cycle, wrapping past the end of the buffer: with 10 days, start 7 and cycle 4,
        // days 7, 8, 9 and 0 hold 1 to 4.
        for (int k = 0; k < c.cycle; ++k) {
            const int day = (c.start + k) % c.days;
            out.Numbers(kVegCanopyCover)[day] = k + 1;
            out.Texts(kVegLiveNames)[day] = std::to_string(k + 1);
        }
        out.CopyCycle(c.start, c.cycle);
        for (int day = 0; day < c.days; ++day) {
            // Finds a day's place in its cycle. The extra + days is needed because % keeps the
            // sign in C++: day 1 with start 7 in 10 days gives -6, then 4, and 4 % 4 = 0, so day 1
            // must hold the value 1.
            const int k = ((day - c.start) % c.days + c.days) % c.days % c.cycle;
            EXPECT_EQ(out.Numbers(kVegCanopyCover)[day], k + 1) << c.cycle << " day " << day;
            EXPECT_EQ(out.Texts(kVegLiveNames)[day], std::to_string(k + 1)) << c.cycle << " day " << day;
        }
    }
    CVegDaySeries none(5);
    // A cycle length of 0 would otherwise be a step that never advances or a division by zero; it
    // must leave the zeros of a new buffer alone.
    none.CopyCycle(0, 0);
    EXPECT_EQ(none.Numbers(kVegRootMass), std::vector<double>(5, 0)) << "a cycle of 0 copies nothing";
}

using testenv::ChartRow;

/// A two-segment profile of 75 ft at 8 % each, rows straight down the slope, in one
/// management layer; chart vegetations scaled 4 times (biomass 20000 lb/ac against a normal
/// 5000 whatever the yield).
struct VegParamsEngine : ::testing::Test {
    // The walk reads charts; a perennial's model runs (minutes under the sanitizers) are not
    // what these cases test.
    ManagementCore catalog{testenv::CatalogWithoutModelRuns()};
    testenv::MessageCapture messages;
    CFileObj* slope = nullptr;
    CFileObj* management = nullptr;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        catalog.core.SetState(DLLSTATE_APPRUNNING);
        // The store helper reports its failures by fatal assertions, which return from the helper
        // alone. The wrapper passes them on, so that no test runs with slope or management still
        // null.
        ASSERT_NO_FATAL_FAILURE(testenv::StoreWalkProfile(catalog, "profiles\\veg", slope, management));
    }

    CFileObj* Vegetation(const std::string& name, const std::vector<ChartRow>& rows,
                         const char* type = "VEG_TYPE_ANNUAL") {
        return testenv::ChartVegetation(catalog, name, rows, type);
    }
    /// The management's rows (dates a day count from 1 January of year 1).
    void Rows(const std::vector<int>& days, const std::vector<std::string>& operations,
              const std::vector<std::string>& vegetations) {
        ManagementCore::Rows(management, days, operations, vegetations);
        // The rows are written first and the three columns announced afterwards, so a change is
        // not passed on while dates, operations and vegetations still belong to different row
        // sets.
        for (const char* name : {"OP_DATE", "OP_PTR", "VEG_PTR"}) AnnounceChange(Param(management, name));
    }
    /// The management on the two segments (layers given) and the engine run.
    void RunWith(int layers = 1) {
        // Splits the 150 ft evenly: one layer covers both 75 ft segments, two layers give each
        // segment a layer of its own, all with the same management.
        CAttr* lengths = Param(slope, "MAN_HORIZ");
        lengths->SetDimSize(layers);
        for (int i = 0; i < layers; ++i) {
            lengths->SetFloat(150.0 / layers, i, 0, kVariantInterval, "U_FOOT");
            AttrSetStr(Param(slope, "MAN_PTR"), "managements\\m", i, 0, "");
        }
        // The segments depend on the layer lengths, so they are built again after the layers
        // change and before the engine runs.
        SlopeBuildSegments(slope, SlopeSegmentParams(slope));
        // The returned pointers are dropped: the lookup itself is what counts, and it has to come
        // before the run.
        for (const char* name : {"SEG_SIM_DAY_CANOPY_COVER", "SEG_SIM_DAY_RES_ADD_TO_STANDING", "SEG_INIT_CANOPY_COVER"})
            Param(slope, name);
        catalog.core.Engine().Run();
        // The length of the simulation is known after the run. The check for more than 0 keeps the
        // tests' day loops from passing without having looked at a single day.
        days = Param(slope, "DAY_IN_SIM")->GetSize();
        ASSERT_GT(days, 0);
    }
    // Indexed by day first and segment second; a null unit reads the value without naming one.
    double Day(const char* name, int day, int segment = 0, const char* unit = nullptr) {
        return Param(slope, name)->GetFloat(day, segment, kVariantInterval, unit);
    }
    // GetStr takes a single flat index, so the day and the segment are combined first.
    std::string Text(const char* name, int day, int segment = 0) {
        CAttr* attr = Param(slope, name);
        return attr->GetStr(attr->FlatIndex(day, segment));
    }
    /// The amount of the vegetation in a residue text; 0 when the text does not list it.
    static double Amount(const std::string& text, const std::string& vegetation) {
        return testenv::ResidueTextAmount(text, vegetation);
    }

    // Stays 0 until RunWith has read it, so a test must call RunWith before looping over the days.
    int days = 0;
};

// Each row is day, canopy cover, live surface cover, height in feet, root mass and biomass. At the
// scale of 4 the last row gives a canopy of 2 x 45 = 90 and a biomass of 4 x 7000 = 28000.
const std::vector<ChartRow> kCorn = {
    {0, 0, 0, 0, 100, 0}, {50, 20, 10, 2, 600, 3000}, {100, 40, 20, 6, 1200, 6000}, {160, 45, 25, 8, 1500, 7000}};

TEST_F(VegParamsEngine, ChartRowsWithoutValuesCountAsNothingWithOneReport) {
    const double none = kNoValueFloat;
    // Row 0 lacks the four values between its day and its biomass, row 1 just the root mass. Root
    // mass is therefore missing in two rows running, while the other columns have a gap in the
    // first row alone.
    CFileObj* corn = Vegetation("corn", {{0, none, none, none, none, 0}, {50, 20, 10, 2, none, 3000},
                                         {100, 40, 20, 6, 1200, 6000}, {160, 45, 25, 8, 1500, 7000}});
    Rows({120, 280}, {"operations\\plant", "operations\\kill"}, {"vegetations\\corn", ""});
    // The list of captured messages is static and may hold entries from before, so it is emptied
    // just ahead of the run whose reports are counted.
    testenv::MessageCapture::asked.clear();
    RunWith();
    for (int d = 0; d < days; ++d)
        for (const char* name : {"SEG_SIM_DAY_ROOTMASS", "SEG_SIM_DAY_CANOPY_COVER", "SEG_SIM_DAY_CANOPY_HEIGHT",
                                 "SEG_SIM_DAY_LIVE_SURF_COVER"})
            ASSERT_GE(Day(name, d), 0) << name << " day " << d;
    // Day 25 lies between row 0 (nothing) and row 1 (nothing): no root mass.
    EXPECT_EQ(Day("SEG_SIM_DAY_ROOTMASS", 25), 0);
    // Row 1 counts as 0 and row 2 as 1200, so day 75 gives 600, and 2400 after the scale of 4.
    EXPECT_NEAR(Day("SEG_SIM_DAY_ROOTMASS", 75), 4 * 1200 * 0.5, 1e-6) << "half way from 0 to 1200";
    int reports = 0;
    for (const auto& asked : testenv::MessageCapture::asked)
        if (asked.text == "MB_VEG_CHART_NO_VALUE") {
            ++reports;
            EXPECT_EQ(asked.arg1, CSubObj::GetFilename(corn));
        }
    // Bounds and not an exact count: one report is the least, and two segments allow two at most,
    // so a report for each day or each missing value would fail.
    EXPECT_GE(reports, 1);
    EXPECT_LE(reports, 2) << "once per run of each segment's walk";
}

// The management has an operation but names no vegetation, and both segments are checked on each
// day of the simulation.
TEST_F(VegParamsEngine, AFallowManagementGivesNoVegetationOnAnyDay) {
    Rows({100}, {"operations\\disk"}, {""});
    RunWith();
    for (int s = 0; s < 2; ++s)
        for (int d = 0; d < days; ++d) {
            for (const char* zero : {"SEG_SIM_DAY_CANOPY_COVER", "SEG_SIM_DAY_LIVE_SURF_COVER", "SEG_SIM_DAY_CANOPY_HEIGHT",
                                     "SEG_SIM_DAY_ROOTMASS", "SEG_SIM_DAY_LIVE_BIOMASS", "SEG_SIM_DAY_VEGETATION_N",
                                     "SEG_SIM_DAY_RETARD_CLASS", "SEG_SIM_DAY_P_UPTAKE", "SEG_SIM_DAY_VEG_RIDGE_HEIGHT"})
                ASSERT_EQ(Day(zero, d, s), 0) << zero << " day " << d;
            // For these three the value without vegetation is 1, not 0. Days before a management
            // starts differ: there the ray height is 0.
            for (const char* one : {"SEG_SIM_DAY_BIRTH_SHADE_FRAC", "SEG_SIM_DAY_PERENN_VEG_RAY_HEIGHT",
                                    "SEG_SIM_DAY_PERENN_VEG_TARGET_RAY_HEIGHT"})
                ASSERT_EQ(Day(one, d, s), 1) << one << " day " << d;
            for (const char* text : {"SEG_SIM_DAY_LIVE_VEG_NAMES", "SEG_SIM_DAY_RES_ADD_TO_STANDING",
                                     "SEG_SIM_DAY_RES_ADD_TO_FLAT", "SEG_SIM_DAY_RES_ADD_TO_ROOTMASS",
                                     "SEG_SIM_DAY_WOODY_ROOT_RES_ADD"})
                ASSERT_EQ(Text(text, d, s), "") << text << " day " << d;
        }
    EXPECT_EQ(Day("SEG_INIT_CANOPY_COVER", 0), 0);
}

// The scale of 4 acts differently by column: biomass and root mass take it whole, canopy and live
// cover its square root, 2, and height its 0.2 power. The management rows 120 and 280 become
// simulation days 0 and 160.
TEST_F(VegParamsEngine, AChartCornGrowsByItsChartTimesTheRootOfItsScaleAndLeavesItsMassAtTheKill) {
    CFileObj* corn = Vegetation("corn", kCorn);
    Rows({120, 280}, {"operations\\plant", "operations\\kill"}, {"vegetations\\corn", ""});
    RunWith();
    // Whole years are needed for the loop below, which addresses each day as 365 x year plus an
    // offset.
    ASSERT_EQ(days % 365, 0);
    const std::string name = CSubObj::GetFilename(corn);
    // Linear interpolation between two chart rows. The canopy on day 75 is 20 + 20 x 25 / 50 = 30,
    // and 60 after the factor 2.
    auto chart = [](double d, double a0, double a1, double d0, double d1) { return a0 + (a1 - a0) * (d - d0) / (d1 - d0); };
    // Simulation day 0 is the day the corn begins; it is killed 160 days later, every year.
    for (int year = 0; year < days / 365; ++year) {
        const int first = 365 * year;
        EXPECT_NEAR(Day("SEG_SIM_DAY_CANOPY_COVER", first + 25), 2 * chart(25, 0, 20, 0, 50), 1e-9);
        EXPECT_NEAR(Day("SEG_SIM_DAY_CANOPY_COVER", first + 75), 2 * chart(75, 20, 40, 50, 100), 1e-9);
        EXPECT_NEAR(Day("SEG_SIM_DAY_LIVE_SURF_COVER", first + 75), 2 * chart(75, 10, 20, 50, 100), 1e-9);
        EXPECT_NEAR(Day("SEG_SIM_DAY_LIVE_BIOMASS", first + 75), 4 * chart(75, 3000, 6000, 50, 100), 1e-6);
        EXPECT_NEAR(Day("SEG_SIM_DAY_ROOTMASS", first + 75), 4 * chart(75, 600, 1200, 50, 100), 1e-6);
        EXPECT_NEAR(Day("SEG_SIM_DAY_CANOPY_HEIGHT", first + 75, 0, "U_FOOT"),
                    chart(75, 2, 6, 50, 100) * std::pow(4, 0.2), 1e-9);
        EXPECT_EQ(Text("SEG_SIM_DAY_LIVE_VEG_NAMES", first + 75), name + ";");
        // Class 3, rows straight down the slope at the wide spacing: an eighth of the class's n.
        EXPECT_NEAR(Day("SEG_SIM_DAY_RETARD_CLASS", first + 75), 3, 1e-12);
        // With the row grade equal to the steepness, the rows run straight down the slope and the
        // roughness drops to the full share for wide spacing, 1/8.
        EXPECT_NEAR(Day("SEG_SIM_DAY_VEGETATION_N", first + 75), 0.125 * DefaultClassN(3), 1e-9);
        // The ridge: half of class x 0.5 in, by the 0.3 power of the height over the largest.
        EXPECT_NEAR(Day("SEG_SIM_DAY_VEG_RIDGE_HEIGHT", first + 75, 0, "U_INCH"),
                    std::pow(chart(75, 2, 6, 50, 100) * std::pow(4, 0.2) / 8, 0.3) * 0.5 * 1.5, 1e-9);
        const std::string standing = Text("SEG_SIM_DAY_RES_ADD_TO_STANDING", first + 160);
        // rfind with position 0 is a prefix test: the text must begin with the vegetation's name
        // followed by its separator.
        EXPECT_EQ(standing.rfind(name + "|:", 0), 0u) << standing;
        // On the day of the kill the whole stand of the chart's last row goes over at once: 4 x
        // 7000 = 28000 standing and 4 x 1500 = 6000 in the roots.
        EXPECT_NEAR(Amount(standing, name), 4 * 7000, 1e-6);
        EXPECT_NEAR(Amount(Text("SEG_SIM_DAY_RES_ADD_TO_ROOTMASS", first + 160), name), 4 * 1500, 1e-6);
        // The kill day itself, a day in the gap and the last day before the corn begins again:
        // growth must stop on the kill day, not the day after.
        for (int d : {160, 200, 364}) {
            EXPECT_EQ(Day("SEG_SIM_DAY_CANOPY_COVER", first + d), 0) << d;
            EXPECT_EQ(Text("SEG_SIM_DAY_LIVE_VEG_NAMES", first + d), "") << d;
        }
    }
    // The second segment has the same management: its columns are the first's.
    for (int d = 0; d < days; d += 7)
        ASSERT_EQ(Day("SEG_SIM_DAY_CANOPY_COVER", d, 1), Day("SEG_SIM_DAY_CANOPY_COVER", d, 0)) << d;
    EXPECT_EQ(Text("SEG_SIM_DAY_RES_ADD_TO_STANDING", 160, 1), Text("SEG_SIM_DAY_RES_ADD_TO_STANDING", 160, 0));
}

TEST_F(VegParamsEngine, ACornFollowedByBeansHandsTheCornsMassToTheResidueOverTheFollowingDays) {
    CFileObj* corn = Vegetation("corn", kCorn);
    CFileObj* beans = Vegetation("beans", {{0, 0, 0, 0, 50, 100}, {100, 30, 10, 1, 300, 2000}});
    // Counted from the first planting, these rows fall on simulation days 0, 100 and 210.
    Rows({120, 220, 330}, {"operations\\plant", "operations\\plant", "operations\\kill"},
         {"vegetations\\corn", "vegetations\\beans", ""});
    RunWith();
    const std::string cornName = CSubObj::GetFilename(corn), beansName = CSubObj::GetFilename(beans);
    // On day 100 the corn stands at 4 x 6000 lb/ac over the beans' own 4 x 100 of day 0, its
    // roots at 4 x 1200 over 4 x 50: that much dies in the following days.
    double standing = 0, roots = 0;
    for (int d = 100; d < 365; ++d) {
        standing += Amount(Text("SEG_SIM_DAY_RES_ADD_TO_STANDING", d), cornName);
        // The corn's dying roots can arrive as active or as woody root residue, so both texts are
        // added before the sum is held against the limit.
        roots += Amount(Text("SEG_SIM_DAY_RES_ADD_TO_ROOTMASS", d), cornName) +
                 Amount(Text("SEG_SIM_DAY_WOODY_ROOT_RES_ADD", d), cornName);
        // The corn leaves the live names on the very day the beans begin, although its mass is
        // still turning into residue on later days.
        ASSERT_EQ(Text("SEG_SIM_DAY_LIVE_VEG_NAMES", d).find(cornName), std::string::npos) << d;
    }
    EXPECT_GT(standing, 0);
    EXPECT_LE(Amount(Text("SEG_SIM_DAY_RES_ADD_TO_STANDING", 99), cornName), 0) << "the corn grows until day 100";
    // The sum may not exceed the excess of the corn over the beans, 4 x 5900 = 23600 here and 4 x
    // 1150 = 4600 for the roots. The factor just above 1 allows for rounding when many daily
    // amounts are added.
    EXPECT_LE(standing, 4 * (6000 - 100) * (1 + 1e-9));
    EXPECT_GT(roots, 0);
    EXPECT_LE(roots, 4 * (1200 - 50) * (1 + 1e-9));
    EXPECT_NE(Text("SEG_SIM_DAY_LIVE_VEG_NAMES", 150).find(beansName), std::string::npos);
    EXPECT_NEAR(Amount(Text("SEG_SIM_DAY_RES_ADD_TO_STANDING", 210), beansName), 4 * 2000, 1e-6)
        << "the beans are killed on day 210";
}

TEST_F(VegParamsEngine, TheSpinUpCarriesAVegetationGrowingOverTheWrapIntoTheWrittenCycle) {
    // Killed on day 0 of the cycle and begun on day 200: only a walk that went round the
    // cycle before writing has the crop standing at the kill of day 0.
    CFileObj* wheat = Vegetation("wheat", kCorn);
    // Row 100 becomes simulation day 0 and row 300 day 200, so the kill comes before the planting
    // within the written cycle.
    Rows({100, 300}, {"operations\\kill", "operations\\plant"}, {"", "vegetations\\wheat"});
    RunWith();
    const std::string name = CSubObj::GetFilename(wheat);
    // The wheat grew 165 days (200 to 364) when the kill comes: its chart held at day 160.
    EXPECT_NEAR(Amount(Text("SEG_SIM_DAY_RES_ADD_TO_STANDING", 0), name), 4 * 7000, 1e-6);
    // The kill takes effect on day 0 itself, so the wheat is already gone from the live names
    // although its 28000 lb/ac appear in that day's residue text.
    EXPECT_EQ(Text("SEG_SIM_DAY_LIVE_VEG_NAMES", 0), "");
    EXPECT_EQ(Text("SEG_SIM_DAY_LIVE_VEG_NAMES", 250), name + ";");
    // The start of the rotation is the state of its last day: the wheat at day 165.
    EXPECT_NEAR(Day("SEG_INIT_CANOPY_COVER", 0), 2 * 45, 1e-9);
    // The chart's last row still counts on day 165, five days after the chart ends: 4 x 1500 =
    // 6000, not 0.
    EXPECT_NEAR(Day("SEG_INIT_ROOTMASS", 0), 4 * 1500, 1e-6);
    EXPECT_NEAR(Day("SEG_INIT_VEGETATION_N", 0), 0.125 * DefaultClassN(3), 1e-9);
}

TEST_F(VegParamsEngine, ASecondLayerOfTheSameRotationIsTheFirstShiftedByItsYearOffset) {
    CFileObj* corn = Vegetation("corn", kCorn);
    // Rows 485 and 645 are 120 and 280 plus 365, which makes this a rotation of two years.
    Rows({120, 280, 485, 645}, {"operations\\plant", "operations\\kill", "operations\\plant", "operations\\kill"},
         {"vegetations\\corn", "", "vegetations\\corn", ""});
    struct Case {
        double offset;
        int shift;
    };
    // An offset of 1 year moves the second layer by 365 days. An offset of -2 is one whole
    // two-year rotation back and so moves it by nothing.
    for (const Case c : {Case{1, 365}, Case{-2, 0}}) {
        // The offset is stored at index 1, so the layer dimension must be 2 before it is written.
        Param(slope, "MAN_LAYER")->SetDimSize(2);
        Set(slope, "SLOPE_MAN_YRS_OFFSET", c.offset, nullptr, 1);
        RunWith(2);
        // Makes sure that the second segment really lies in the second layer; otherwise the
        // comparison would set one layer against itself.
        ASSERT_EQ(Param(slope, "SEG_MAN_LAYER")->GetFloat(1, 0, kVariantInterval, nullptr), 1);
        ASSERT_GE(days, 730);
        for (int d = 0; d < days; d += 5) {
            // Adding days before subtracting the shift keeps the index from going negative: in 730
            // days, day 100 with a shift of 365 is compared with day 465.
            const int from = (d + days - c.shift) % days;
            ASSERT_EQ(Day("SEG_SIM_DAY_CANOPY_COVER", d, 1), Day("SEG_SIM_DAY_CANOPY_COVER", from, 0))
                << c.offset << " day " << d;
            ASSERT_EQ(Text("SEG_SIM_DAY_RES_ADD_TO_STANDING", d, 1), Text("SEG_SIM_DAY_RES_ADD_TO_STANDING", from, 0))
                << c.offset << " day " << d;
        }
        EXPECT_EQ(Text("SEG_SIM_DAY_LIVE_VEG_NAMES", 50, 0), CSubObj::GetFilename(corn) + ";");
    }
}

TEST_F(VegParamsEngine, WithoutRotationTheDaysBeforeTheStartOfTheManagementHaveNoVegetation) {
    CFileObj* corn = Vegetation("corn", kCorn);
    Rows({120, 280}, {"operations\\plant", "operations\\kill"}, {"vegetations\\corn", ""});
    CAttr::SetIntAt(Param(management, "MAN_BASE_ROTATION_CHOICE"), 0, 0, 0);
    AnnounceChange(Param(management, "MAN_BASE_ROTATION_CHOICE"));
    // The management's start is held as a fixed input: the alignment would place a single
    // layer at the start of the simulation.
    CAttr* start = Param(slope, "SIM_DAY_START_MAN");
    // The calculation function is removed and the value marked as custom before 100 is stored, so
    // the run keeps it. The check after the run confirms that the start is still 100.
    start->SetCalcFn("");
    start->SetCustom(true);
    Set(slope, "SIM_DAY_START_MAN", 100, nullptr);
    RunWith();
    ASSERT_EQ(Param(slope, "MAN_ROTATION_CHOICE")->GetStr(0), "NO");
    ASSERT_EQ(start->GetFloat(0, 0, kVariantInterval, nullptr), 100);
    for (int d = 0; d < 100; ++d) {
        ASSERT_EQ(Day("SEG_SIM_DAY_CANOPY_COVER", d), 0) << d;
        ASSERT_EQ(Day("SEG_SIM_DAY_PERENN_VEG_RAY_HEIGHT", d), 0) << "cleared days are 0, " << d;
        ASSERT_EQ(Text("SEG_SIM_DAY_LIVE_VEG_NAMES", d), "") << d;
    }
    EXPECT_EQ(Text("SEG_SIM_DAY_LIVE_VEG_NAMES", 100), CSubObj::GetFilename(corn) + ";");
    // Day 175 is day 75 of the corn, whose chart gives a canopy of 30 there. The kill on day 260
    // is likewise the start at 100 plus 160 days.
    EXPECT_NEAR(Day("SEG_SIM_DAY_CANOPY_COVER", 175), 2 * 30, 1e-9);
    EXPECT_NEAR(Amount(Text("SEG_SIM_DAY_RES_ADD_TO_STANDING", 260), CSubObj::GetFilename(corn)), 4 * 7000, 1e-6);
    // Without a rotation the corn is not planted again, so the names stay empty to the end of the
    // simulation and not just until the next year.
    for (int d = 260; d < days; ++d) ASSERT_EQ(Text("SEG_SIM_DAY_LIVE_VEG_NAMES", d), "") << "killed, " << d;
    // There is no earlier cycle whose last day could supply the start values, so they are 0,
    // unlike those of the rotation with the wheat.
    for (const char* start : {"SEG_INIT_CANOPY_COVER", "SEG_INIT_ROOTMASS", "SEG_INIT_VEGETATION_N"})
        EXPECT_EQ(Day(start, 0), 0) << start;
}

// Both types get the same chart, which ends at a biomass of 0 on day 100, and the same residue
// rate of 5, so the type alone decides what happens beyond the chart.
TEST_F(VegParamsEngine, AnAnnualWhoseChartEndedWithoutBiomassAddsNoMoreResidueAPerennialKeepsItsLastRates) {
    for (const char* type : {"VEG_TYPE_ANNUAL", "VEG_TYPE_PERRENIAL"}) {
        CFileObj* grass = Vegetation(std::string("grass-") + type, {{0, 10, 0, 1, 100, 400}, {100, 10, 0, 1, 100, 0}}, type);
        for (int r = 0; r < 2; ++r) Set(grass, "STAND_RES_ADD_RATE", 5, "U_LB_P_AC_DAY", r);
        // There is a planting row and no kill, so the vegetation is still the current one when its
        // chart has run out.
        Rows({120}, {"operations\\plant"}, {CSubObj::GetFilename(grass)});
        RunWith();
        const std::string name = CSubObj::GetFilename(grass);
        EXPECT_NEAR(Amount(Text("SEG_SIM_DAY_RES_ADD_TO_STANDING", 100), name), 4 * 5, 1e-9) << type;
        // Day 130 is 30 days past the last chart row: the annual adds nothing more, while the
        // perennial goes on adding 4 x 5 = 20 a day.
        const double beyond = Amount(Text("SEG_SIM_DAY_RES_ADD_TO_STANDING", 130), name);
        EXPECT_NEAR(beyond, std::string(type) == "VEG_TYPE_ANNUAL" ? 0 : 4 * 5, 1e-9) << type;
    }
}

TEST_F(VegParamsEngine, ARotationFromDayZeroDecaysItsArchivedStandOnTheFirstDayOfTheCycle) {
    // The corn handed over on day 200 still decays when the cycle comes round to its first
    // day, whose day of the year is 364 (not -1, which no day table has).
    CFileObj* kill = catalog.Operation("operations\\kill-current", {"OP_PROCESS_KILL_CROP"});
    AttrSetStr(Param(ManagementCore::Processes(kill)->GetObj(0), "OP_KILL_WHICH_VEG"), "OP_KILL_WHICH_VEG_CURRENT", 0, 0, "");
    CFileObj* corn = Vegetation("corn", kCorn);
    Vegetation("beans", {{0, 0, 0, 0, 50, 100}, {100, 30, 10, 1, 300, 2000}});
    // A first row on day 0 makes the cycle start on the first day of the year, so the day before
    // it is the last day of the year, index 364.
    Rows({0, 100, 200, 300}, {"operations\\kill-current", "operations\\plant", "operations\\plant", "operations\\kill-current"},
         {"", "vegetations\\corn", "vegetations\\beans", ""});
    RunWith();
    CAttr* canopy = Param(slope, "SEG_SIM_DAY_CANOPY_COVER");
    ASSERT_NE(canopy->GetFn(), nullptr);
    // Runs the calculation once more by a direct call, because its return value can be checked
    // here; -1 is the value for failure.
    EXPECT_NE(canopy->GetFn()->Calc(nullptr, 0), -1);
    EXPECT_EQ(Day("SEG_SIM_DAY_BIRTH_SHADE_FRAC", 0), 1);
    EXPECT_EQ(Text("SEG_SIM_DAY_LIVE_VEG_NAMES", 150), CSubObj::GetFilename(corn) + ";");
}

TEST_F(VegParamsEngine, ASlopeWithoutDaysWritesNothing) {
    Rows({120}, {"operations\\disk"}, {""});
    RunWith();
    // Emptied after the run, since RunWith itself insists on having days. The function is then
    // called directly and must return 0.
    Param(slope, "DAY_IN_SIM")->SetDimSize(0);
    EXPECT_EQ(FnSegSimDaysVegParams(nullptr, slope), 0);
}

// Applies the engine's four daily texts to residue records day by day and compares the masses with
// sums taken independently from the same texts.
TEST_F(VegParamsEngine, TheResidueRecordsOfEachVegetationTakeItsDailyPools) {
    CFileObj* corn = Vegetation("corn", kCorn);
    CFileObj* beans = Vegetation("beans", {{0, 0, 0, 0, 50, 100}, {100, 30, 10, 1, 300, 2000}});
    Rows({120, 220, 330}, {"operations\\plant", "operations\\plant", "operations\\kill"},
         {"vegetations\\corn", "vegetations\\beans", ""});
    RunWith();
    const struct {
        const char* name;
        const char* text;
        const char* density;
    } pools[] = {{"STANDING", "SEG_SIM_DAY_RES_ADD_TO_STANDING", "RES_DEN_NORMAL"},
                 {"FLAT", "SEG_SIM_DAY_RES_ADD_TO_FLAT", "RES_DEN_NORMAL"},
                 {"ACTIVE_ROOTS", "SEG_SIM_DAY_RES_ADD_TO_ROOTMASS", "RES_DEN_ROOTS_ACTIVE"},
                 {"WOODY_ROOTS", "SEG_SIM_DAY_WOODY_ROOT_RES_ADD", "RES_DEN_ROOTS_WOODY"}};
    // Records of each vegetation and class, named by the management's rows as begin growth
    // names them; the residue step applies the day's four texts.
    CSegStateVars state;
    state.owner = slope;
    CResiduePtrArray residues;
    CAttr* vegetations = Param(management, "VEG_PTR");
    const std::string names[] = {CSubObj::GetFilename(corn), CSubObj::GetFilename(beans)};
    // Three records per vegetation in the order normal, active roots, woody roots. The flat pool
    // needs none of its own: it shares the normal record with the standing pool.
    for (int row : {0, 1})
        for (int p : {0, 2, 3}) {
            auto record = std::make_unique<CResidue>("NORMAL", state.layerCount);
            record->densityClass = pools[p].density;
            record->vegetation = vegetations;
            record->vegetationRow = row;
            residues.Add(std::move(record));
        }
    // What a record takes of a text: its vegetation's amounts above 0.001 lb/ac.
    auto taken = [](std::string text, const std::string& vegetation) {
        // The text is passed by value because reading an entry also removes it; the loop ends when
        // the copy is empty and the caller's text stays whole.
        double sum = 0;
        while (!text.empty()) {
            std::string name;
            const double value = KeyValueTextTakeEntry(text, name);
            if (name == vegetation && value > 0.001) sum += value;
        }
        return sum;
    };
    double expected[2][4] = {};
    int applied = 0, lastStanding = -1;
    for (int d = 0; d < days; ++d) {
        state.dayIndex = state.dayCount = d;
        for (int p = 0; p < 4; ++p) {
            const std::string text = Text(pools[p].text, d);
            for (int v = 0; v < 2; ++v) expected[v][p] += taken(text, names[v]);
            // Remembers the last day on which the corn added standing residue; the geometry checks
            // at the end look at the day before it.
            if (p == 0 && taken(text, names[0]) > 0) lastStanding = d;
            applied += ResApplyVegPoolText(Param(slope, pools[p].text), pools[p].name, state, residues);
        }
    }
    EXPECT_GT(applied, 0);
    EXPECT_GT(expected[0][0], 0) << "the corn's stand dies into standing residue";
    EXPECT_GT(expected[0][2] + expected[0][3], 0) << "and its roots";
    EXPECT_GT(expected[1][0], 0) << "the beans are killed";
    for (int v = 0; v < 2; ++v) {
        // Index 3 x v is the normal record of vegetation v. Its mass[0] is the standing part and
        // mass[1] the flat part.
        const CResidue& standing = *residues[3 * v];
        EXPECT_NEAR(standing.mass[0], expected[v][0], 1e-6 * (1 + expected[v][0])) << names[v];
        EXPECT_NEAR(standing.mass[1], expected[v][1], 1e-6 * (1 + expected[v][1])) << names[v];
        for (int p : {2, 3}) {
            // p is 2 or 3, so 3 x v + p - 1 picks the second or third record of the vegetation:
            // for the beans, indexes 4 and 5.
            const CResidue& roots = *residues[3 * v + p - 1];
            double buried = 0;
            // Indexes 0 and 1 are above ground, so the buried mass is the sum from index 2 down to
            // the last layer.
            for (int i = 2; i < state.layerCount; ++i) buried += roots.mass[i];
            // The layers hold the root mass times 1.65 and the share of the depth curve at 24 in,
            // not the plain amount of the text.
            EXPECT_NEAR(buried, 1.65 * CumulativeDepthFraction(24) * expected[v][p], 1e-6 * (1 + buried))
                << names[v] << " " << pools[p].name;
        }
    }
    // The corn's standing residue keeps the plant's geometry of the day before its last addition.
    ASSERT_GT(lastStanding, 0);
    const CResidue& cornStanding = *residues[0];
    // Despite its name, stemCount is held against the roughness column of the vegetation, and not
    // against a number of stems.
    EXPECT_EQ(cornStanding.stemCount, Day("SEG_SIM_DAY_VEGETATION_N", lastStanding - 1));
    EXPECT_EQ(cornStanding.canopyHeight, Day("SEG_SIM_DAY_CANOPY_HEIGHT", lastStanding - 1, 0, "U_FOOT"));
    EXPECT_EQ(cornStanding.growthDay, lastStanding);
    EXPECT_EQ(cornStanding.referenceStandingMass, cornStanding.mass[0]);
}

TEST(VegRetardance, TheRoughnessOfAClassFromTheSlopesCoefficients) {
    ManagementCore catalog;
    ASSERT_TRUE(catalog.Started());
    CFileObj* slope = catalog.File("profiles\\n");
    const struct {
        int c;
        double n;
    } cases[] = {{0, 0}, {1, DefaultClassN(1)}, {3, DefaultClassN(3)}, {7, DefaultClassN(7)}, {-2, 0}};
    // Class 0 and the negative class both give 0; without that limit the formula would return a
    // negative roughness for -2.
    for (const auto& c : cases) EXPECT_NEAR(VegRetardanceN(c.c, slope), c.n, 1e-12) << c.c;
    // An object that is not a slope and a null pointer both give 0, so a caller gets a number even
    // without the coefficients.
    EXPECT_EQ(VegRetardanceN(3, catalog.File("managements\\not-a-slope")), 0);
    EXPECT_EQ(VegRetardanceN(3, nullptr), 0);
}

// The class is yield x slope + intercept, held between 0 and 7: 100 x 0.049 + 3 = 7.9 becomes 7.
// The spacing and the row direction then give the roughness base, and half the class times the
// spacing's share gives the ridge height.
TEST(VegContourRidgeVals, TheClassFromTheYieldIsLimitedAndTheRowsGiveTheRoughness) {
    ManagementCore catalog;
    ASSERT_TRUE(catalog.Started());
    CFileObj* slope = catalog.File("profiles\\rows");
    Param(slope, "SEGMENT")->SetDimSize(1);
    CFileObj* corn = catalog.Vegetation("corn", 56, 150);
    CSubObj* adjust = Param(corn, "VEG_ADJUST_RETARDANCE_PTR")->GetObj(0);
    ASSERT_NE(adjust, nullptr);
    struct Case {
        const char* what;
        double yield, slopeCoeff, yInt, grade, steep;
        const char* spacing;
        double cls, nBase, ridge;
    };
    // A class of 3.5 is reported unrounded, but its roughness is that of class 3, so just the
    // values for the whole classes 3 and 7 are needed.
    const double n3 = DefaultClassN(3), n7 = DefaultClassN(7);
    const Case cases[] = {
        {"a yield of 0 gives the intercept", 0, 0.01, 3, 0, 8, "WIDE_ROW_SPACING", 3, n3, 0.5 * 1.5},
        {"a negative intercept is limited to 0", 0, 0.01, -2, 0, 8, "WIDE_ROW_SPACING", 0, 0, 0},
        {"7.9 is limited to 7", 100, 0.049, 3, 8, 8, "NARROW_ROW_SPACING", 7, 0.5 * n7, 3.5},
        {"a fractional class takes the roughness of its whole part", 50, 0.01, 3, 0, 8, "NO_ROWS", 3.5, n3, 0},
        {"rows down a negative slope", 0, 0, 3, 8, -8, "RIDGE_ROW_SPACING", 3, 0.0625 * n3, 0.25 * 1.5},
        {"a flat segment", 0, 0, 3, 4, 0, "MODERATE_ROW_SPACING", 3, n3, 0.75 * 1.5},
    };
    for (const Case& c : cases) {
        Param(slope, "SEG_ROW_GRADE")->SetFloat(c.grade, 0, 0, kVariantInterval, "U_PERCENT_SLOPE");
        Param(slope, "SEG_STEEP")->SetFloat(c.steep, 0, 0, kVariantInterval, "U_PERCENT_SLOPE");
        AttrSetStr(Param(adjust, "VEG_ADJUST_ROW_SPACING"), c.spacing, 0, 0, "");
        CVegInstance instance;
        // A fresh instance for each case, so that nothing from the previous yield or coefficients
        // can carry over.
        instance.vegetation = corn;
        instance.yieldMass = c.yield;
        instance.retardSlope = c.slopeCoeff;
        instance.retardYInt = c.yInt;
        // None of the expected results is negative, so a -1 left in place shows an output that was
        // not written.
        double cls = -1, nBase = -1, ridge = -1;
        CalcVegContourRidgeVals(slope, instance, 0, &cls, &nBase, &ridge);
        EXPECT_NEAR(cls, c.cls, 1e-12) << c.what;
        EXPECT_NEAR(nBase, c.nBase, 1e-12) << c.what;
        EXPECT_NEAR(ridge, c.ridge, 1e-12) << c.what;
    }
}

TEST(VegTimeline, TheTotalBiomassCurveAtFifteenInches) {
    // About 85 % of the curve is reached at 15 in. The full digits pin the curve itself, which the
    // residue test above uses at 24 in without checking it.
    EXPECT_NEAR(CumulativeDepthFraction(15), 0.8523120347136057, 1e-12);
}

/// The slope fragment with a simulation of two cells whose combinations hold four management
/// days of three vegetation values, and the slope outputs of the cell branch.
std::string CellCatalog() {
    // The attribute text is shared by the outputs below, so one calculation function fills all of
    // them in a single call.
    const char* fn = R"( Fn="FN_SEG_SIM_DAYS_VEG_PARAMS")";
    auto daily = [&](const char* name, const char* unit) {
        return std::string(R"(    <Flt Name=")") + name + R"(" Unit=")" + unit +
               R"(" Min="0" Default="0" Max="1000000" d0="DAY_IN_SIM" d1="SEGMENT")" + fn + "/>\n";
    };
    // The last piece closes the object the fragment is put into, adds the calculation function and
    // opens the object SLOPE, so the order of the pieces matters: the outputs must come before the
    // closing tag.
    const std::string slope =
        daily("SEG_SIM_DAY_CANOPY_COVER", "U_PERCENT") + daily("SEG_SIM_DAY_ROOTMASS", "U_POUND_P_AC") +
        daily("SEG_SIM_DAY_RETARD_CLASS", "U_NONE") +
        R"(    <Str Name="SEG_SIM_DAY_LIVE_VEG_NAMES" d0="DAY_IN_SIM" d1="SEGMENT")" + fn + "/>\n" +
        R"(    <Flt Name="SEG_INIT_CANOPY_COVER" Unit="U_PERCENT" Min="0" Default="0" Max="100" d0="SEGMENT")" + fn +
        "/>\n" + R"(    <Flt Name="SEG_MOD_VEG_ENERGY_USAGE" Unit="U_DIESEL_GALLONS_P_ACRE" Min="0" Default="0" Max="2000" d0="SEGMENT")" +
        fn + "/>\n" + R"(  </Obj>
  <CalcFns>
    <Fn Name="FN_SEG_SIM_DAYS_VEG_PARAMS" Code="FnSegSimDaysVegParams" Flags="FNF_CONCUR"/>
  </CalcFns>
  <Obj Name="SLOPE">
)";
    return testenv::SlopeCellCatalog(
        {"",
         R"(    <Flt Name="MAN_DAY_CANOPY_COVER" Unit="U_PERCENT" Min="0" Default="0" Max="100" d0="4"/>
    <Flt Name="MAN_DAY_ROOTMASS" Unit="U_POUND_P_AC" Min="0" Default="0" Max="100000" d0="4"/>
    <Str Name="MAN_DAY_LIVE_VEG_NAMES" d0="4"/>
)",
         slope});
}

TEST(VegParamsByCell, TheSegmentsTakeTheirCellsValuesKeepTheirStartValuesAndLoseTheirClassAndNames) {
    testenv::PtrCore catalog{CellCatalog()};
    ASSERT_TRUE(catalog.Started());
    catalog.core.SetState(DLLSTATE_APPRUNNING);
    testenv::MessageCapture messages;
    CSubObj* slope = catalog.Obj("SLOPE", "profiles\\s");
    // Each stored number tells where it came from: canopy 10 x c + k and root mass 100 x c + k for
    // combination c and management day k, so 12 can be nothing but combination 1 on day 2.
    CAttr* cells = testenv::SetTwoCellSlope(catalog, slope, [](CSubObj* combo, int c) {
        for (int k = 0; k < 4; ++k) {
            Param(combo, "MAN_DAY_CANOPY_COVER")->SetFloat(10 * c + k, k, 0, kVariantInterval, "U_PERCENT");
            Param(combo, "MAN_DAY_ROOTMASS")->SetFloat(100 * c + k, k, 0, kVariantInterval, "U_POUND_P_AC");
            AttrSetStr(Param(combo, "MAN_DAY_LIVE_VEG_NAMES"), ("v" + std::to_string(c) + std::to_string(k) + ";").c_str(), k, 0, "");
        }
    });
    for (const char* output : {"SEG_SIM_DAY_ROOTMASS", "SEG_SIM_DAY_RETARD_CLASS", "SEG_SIM_DAY_LIVE_VEG_NAMES"})
        Param(slope, output);
    // Start canopy and energy use are set by hand before the calculation, to show further down
    // that the cell branch leaves both alone.
    Param(slope, "SEG_INIT_CANOPY_COVER")->SetFloat(33, 1, 0, kVariantInterval, "U_PERCENT");
    Param(slope, "SEG_MOD_VEG_ENERGY_USAGE")->SetFloat(2, 0, 0, kVariantInterval, nullptr);

    CAttr* canopy = Param(slope, "SEG_SIM_DAY_CANOPY_COVER");
    ASSERT_NE(canopy->GetFn(), nullptr);
    EXPECT_NE(canopy->GetFn()->Calc(nullptr, 0), -1);
    CAttr* names = Param(slope, "SEG_SIM_DAY_LIVE_VEG_NAMES");
    // Six days against four management days, so the index wraps: segment 0 reads 12, 13, 10, 11,
    // 12, 13 and segment 1 reads 1, 2, 3, 0, 1, 2.
    for (int day = 0; day < 6; ++day) {
        // Segment 0: combination 1 from its management day 2; segment 1: combination 0 from day 1.
        EXPECT_NEAR(canopy->GetFloat(day, 0, kVariantInterval, "U_PERCENT"), 10 + (2 + day) % 4, 1e-9) << day;
        EXPECT_NEAR(canopy->GetFloat(day, 1, kVariantInterval, "U_PERCENT"), (1 + day) % 4, 1e-9) << day;
        EXPECT_NEAR(Param(slope, "SEG_SIM_DAY_ROOTMASS")->GetFloat(day, 0, kVariantInterval, "U_POUND_P_AC"),
                    100 + (2 + day) % 4, 1e-9)
            << "read and stored in pounds per acre, " << day;
        EXPECT_EQ(names->GetStr(names->FlatIndex(day, 1)), "") << "a combination lists no names, " << day;
        // The combinations hold no retardance class, so the column is marked as having no value,
        // which is not the same as a class of 0.
        EXPECT_EQ(Param(slope, "SEG_SIM_DAY_RETARD_CLASS")->GetFloat(day, 0, kVariantInterval, nullptr), kNoValueFloat);
    }
    EXPECT_NEAR(Param(slope, "SEG_INIT_CANOPY_COVER")->GetFloat(1, 0, kVariantInterval, "U_PERCENT"), 33, 1e-9);
    EXPECT_NEAR(Param(slope, "SEG_MOD_VEG_ENERGY_USAGE")->GetFloat(0, 0, kVariantInterval, nullptr), 2, 1e-9);

    // Takes the combinations out of the cells while the catalog is still alive; it is destroyed
    // when the test returns.
    for (int c = 0; c < 2; ++c) Param(cells->GetObj(c), "CELL_COMBO_PTR")->SetEntryObj(0, nullptr);
}

}  // namespace
