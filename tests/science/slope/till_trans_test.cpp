// Tillage translocation: one operation's passes at the contour, straight downhill, on a flat
// segment and with a row grade a rounding above the steepness; the rotation and one-pass day
// walks; the combination along sections and by segment; the year count and per-area values;
// the gully-reset flag against the single-storm object's threshold; and a tillage on a
// two-segment profile run by the engine.
#include "science/slope/till_trans.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/core/engine.h"
#include "science/management/operation.h"
#include "science/slope/segments.h"
#include "tests/science/slope/cell_catalog.h"
#include "tests/science/slope/profile_record.h"
#include "tests/science/slope/slope_core.h"
#include "tests/support/catalog_core.h"
#include "tests/support/test_env.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::CatalogCore;
using testenv::SlopeCore;

// Expected in place of a per-area value when the simulation holds no whole year. The tests compare
// it exactly, so it has to equal the calculation's own marker to the last bit.
constexpr double kNoValue = -1.0e8;
constexpr const char* kForward = "OP_DIST_SURF_TILL_TRANS_DIRECTION_1_WAY_FORWARD";
constexpr const char* kReverse = "OP_DIST_SURF_TILL_TRANS_DIRECTION_1_WAY_REVERSE";
constexpr const char* kTwoWay = "OP_DIST_SURF_TILL_TRANS_DIRECTION_2_WAY";
/// Pounds per foot in a kilogram per metre: 2.20462262 lb / 3.2808399 ft.
constexpr double kLbPerFtPerKgPerM = 2.20462262 / 3.2808399;

// With d the steepness in percent and theta the angle whose sine is row grade over steepness, the
// beta part is d times (beta forward sin² + beta right cos²). A forward pass adds alpha forward
// sin + alpha right cos. A reverse pass subtracts the alpha part, and on the contour a two-way
// pass drops it because the two throws cancel. Expected values are in kg/m.
TEST(TillTransOfPass, TheDirectionOfTillageAgainstTheContourDecidesTheMass) {
    // alpha forward 30, alpha right 20 kg/m; beta forward 3, beta right 2 kg/m per percent.
    struct Case {
        const char* what;
        double rowGrade, steep;
        const char* direction;
        double expected;
    };
    // Row grade 5 on a steepness of 10 gives a sine of 0.5, so 30 degrees. Beta terms take the
    // square of the sine or cosine and alpha terms the first power: 7.5 + 15 + 17.32 + 15 = 54.82.
    const double s30 = 0.5, c30 = std::sqrt(3.0) / 2;
    const Case cases[] = {
        {"on the contour, forward: alpha right + beta right d", 0, 10, kForward, 20 + 2 * 10},
        {"on the contour, two ways: beta right d", 0, 10, kTwoWay, 2 * 10},
        {"on the contour, reverse: the sideways throw goes back", 0, 10, kReverse, -20 + 2 * 10},
        {"straight downhill, forward: beta forward d + alpha forward", 10, 10, kForward, 3 * 10 + 30},
        {"straight downhill, reverse: beta forward d - alpha forward", 10, 10, kReverse, 3 * 10 - 30},
        {"a row grade a rounding above the steepness counts as straight downhill", 10.000001, 10, kForward,
         3 * 10 + 30},
        {"a flat segment: theta 0 and no beta", 0, 0, kForward, 20},
        {"a flat segment with a row grade left over", 3, 0, kForward, 20},
        {"at 30 degrees to the contour", 5, 10, kForward, 3 * 10 * s30 * s30 + 30 * s30 + 20 * c30 + 2 * 10 * c30 * c30},
        {"any other direction moves nothing", 5, 10, "SOMETHING_ELSE", 0},
    };
    for (const Case& c : cases) {
        // The braces fill forward alpha, right alpha, forward beta, right beta and direction in
        // that order; reordering the numeric fields of the struct would still compile and silently
        // shift these numbers.
        const TillTransCoeffs k{30, 20, 3, 2, c.direction};
        const double t = TillTransOfPass(k, c.rowGrade, c.steep);
        // A ratio of 10.000001 / 10 lies outside the range of the arcsine, and a steepness of 0
        // makes it 0/0 or 3/0, so an unguarded formula would turn up here as NaN or infinity.
        EXPECT_TRUE(std::isfinite(t)) << c.what;
        EXPECT_NEAR(t, c.expected, 1e-4) << c.what;
    }
}

// Simulated day start + k takes the total of management day k. A rotation carries on round the end
// of the simulation to the days before the start, whereas a single pass stops at the last day and
// leaves 0 elsewhere.
TEST(TillTransWalk, RotationsWrapAndFillEveryDayAndOnePassStartsLate) {
    // Totals are keyed by management day; the days in between have no entry and must come out as
    // 0. Day 400 lies beyond each span walked below, so its 9 must not show up.
    const std::map<int, double> totals{{0, 5}, {2, 7}, {400, 9}};
    struct Case {
        const char* what;
        int days, start, period;
        bool rotation;
        std::vector<double> expected;
    };
    // In the first case days 1 to 3 get 5, 0, 7 and days 4 to 7 get 5, 0, 7, 5; day 0 follows as
    // management day (8 - 1) mod 3 = 1, which is 0. In the second, 6 mod 4 puts the start on day
    // 2. In the third, management days 3 and 4 wrap onto days 0 and 1 and overwrite the 5 already
    // there with 0.
    const Case cases[] = {
        {"a period of 3 from day 1, copied forward with its last part", 8, 1, 3, true, {0, 5, 0, 7, 5, 0, 7, 5}},
        {"a start past the end wraps", 4, 6, 2, true, {5, 0, 5, 0}},
        {"a period longer than the simulation: the later walked days stand", 3, 0, 5, true, {0, 0, 7}},
        {"one pass from day 2: 0 before it, no wrap", 6, 2, 0, false, {0, 0, 5, 0, 7, 0}},
        {"one pass from a start below 0 brought into the days", 4, -3, 0, false, {0, 5, 0, 7}},
    };
    for (const Case& c : cases) {
        // Filled with -1, which no expected result holds, so a day the walk forgets to write shows
        // up instead of passing as a 0.
        std::vector<double> out(c.days, -1);
        if (c.rotation)
            TillTransWalkRotation(totals, c.start, c.period, out);
        else
            TillTransWalkOnce(totals, c.start, out);
        EXPECT_EQ(out, c.expected) << c.what;
    }
    // A period of 0 (a duration of 0) walks a year: the operation at day 400 never comes.
    std::vector<double> twoYears(730, -1);
    TillTransWalkRotation(totals, 0, 0, twoYears);
    // The year is 365 days long, so management days 0 and 2 come back as simulated days 365 and
    // 367.
    EXPECT_EQ(twoYears[0], 5);
    EXPECT_EQ(twoYears[365], 5);
    EXPECT_EQ(twoYears[367], 7);
    // Two years of 5 + 7 make 24; a leftover -1 would pull the sum down.
    EXPECT_EQ(std::accumulate(twoYears.begin(), twoYears.end(), 0.0), 24) << "no day left unwritten";
    std::vector<double> none;
    // Bringing a start into range by a remainder would divide by zero when there are no days, so
    // both walks have to end before that.
    TillTransWalkRotation(totals, 3, 2, none);
    TillTransWalkOnce(totals, 3, none);
    EXPECT_TRUE(none.empty()) << "a simulation without days has nothing to walk";
}

// A segment's net is the mass it passes on minus the mass it takes in, so a loss is positive and a
// gain negative. Mass crosses into the next segment down only if that receiving segment resets
// gullies.
TEST(TillTransCombine, AlongSectionsOnlyIntoASegmentThatResetsGullies) {
    struct Case {
        const char* what;
        std::vector<double> sums;
        std::vector<bool> resets;
        // A section gives the segment at its top, the segment at its foot and whether it is a
        // frontslope, where the walk runs toward lower numbers.
        std::vector<TillTransSection> sections;
        std::vector<double> seg;
        double slope, slopeLength;
    };
    // With sums 4, 6 and 1, segment 0 loses 4, segment 1 loses 6 but takes in 4 for a net of 2,
    // and segment 2 takes in 6. Its own 1 goes nowhere, having no segment below. The slope value
    // adds the masses that crossed a boundary, 4 + 6 = 10, not the positive nets, 4 + 2. Walked as
    // a frontslope from segment 2, the crossings are 1 + 6 = 7.
    const Case cases[] = {
        {"the lower management does not reset gullies: nothing moves", {4, 6}, {true, false}, {{0, 1, false}},
         {0, 0}, 0, 200},
        {"the upper segment's mass moves into the lower one", {4, 6}, {true, true}, {{0, 1, false}}, {4, -4}, 4, 200},
        {"three segments: each passes its own mass on", {4, 6, 1}, {true, true, true}, {{0, 2, false}},
         {4, 2, -6}, 10, 300},
        {"a frontslope is walked from its top at the higher number", {4, 6, 1}, {true, true, true}, {{2, 0, true}},
         {-6, 5, 1}, 7, 300},
        {"two sections: no mass crosses the break", {4, 6, 1}, {true, true, true}, {{0, 0, false}, {1, 2, false}},
         {0, 6, -6}, 6, 300},
    };
    for (const Case& c : cases) {
        // One length of 100 per segment, so the slope length is 100 times the number of segments,
        // even when no mass moves.
        const std::vector<double> lengths(c.sums.size(), 100);
        const TillTransNet net = TillTransAlongSections(c.sums, c.resets, lengths, c.sections);
        EXPECT_EQ(net.seg, c.seg) << c.what;
        EXPECT_DOUBLE_EQ(net.slope, c.slope) << c.what;
        EXPECT_DOUBLE_EQ(net.slopeLength, c.slopeLength) << c.what;
        // What leaves one segment enters another, so the nets must cancel; a section break does
        // not disturb this, because nothing crosses it.
        EXPECT_DOUBLE_EQ(std::accumulate(net.seg.begin(), net.seg.end(), 0.0), 0) << c.what << ": conserved";
    }
}

// The downstream links are given as indexes, with -1 for none. The mass entering a segment comes
// in ready-made, as does the slope length, which must be handed back unchanged.
TEST(TillTransCombine, BySegmentThroughTheFirstDownstreamSegment) {
    // Segment 0 feeds 1, which feeds 2; segment 2 has no downstream segment.
    const std::vector<double> sums{4, 6, 1}, inflow{0, 4, 6};
    const std::vector<int> downstream{1, 2, -1};
    // The nets are 4 - 0, 6 - 4 and 0 - 6. Segment 2 has no downstream segment, so its own 1 is
    // not counted as leaving, nor in the slope's 4 + 6 = 10.
    TillTransNet net = TillTransBySegment(sums, inflow, downstream, {true, true, true}, 250);
    EXPECT_EQ(net.seg, (std::vector<double>{4, 2, -6}));
    EXPECT_DOUBLE_EQ(net.slope, 10);
    EXPECT_DOUBLE_EQ(net.slopeLength, 250);
    net = TillTransBySegment(sums, inflow, downstream, {true, false, true}, 250);
    EXPECT_EQ(net.seg, (std::vector<double>{0, 2, -6})) << "segment 1 does not reset: segment 0 keeps its soil";
    EXPECT_DOUBLE_EQ(net.slope, 6);
}

TEST(TillTransCombine, YearsAndPerAreaValues) {
    struct Case {
        int days, years;
    };
    // Years are whole spans of 365 days, rounded down: 1277 / 365 is about 3.5 and gives 3, and
    // 364 gives 0 where rounding to the nearest would give 1.
    const Case cases[] = {{1095, 3}, {1277, 3}, {1460, 4}, {365, 1}, {364, 0}, {150, 0}, {0, 0}, {730, 2}};
    for (const Case& c : cases) EXPECT_EQ(TillTransYears(c.days), c.years) << c.days;
    // 10 lb per foot over 100 ft is 0.1 lb/ft2: 4356 lb or 2.178 tons an acre, over 2 years.
    EXPECT_NEAR(TillTransPerArea(10, 100, 2), 1.089, 1e-12);
    // The two empty cases differ: a length of 0 gives 0, while 0 years give the no value.
    EXPECT_EQ(TillTransPerArea(10, 0, 2), 0) << "no length";
    EXPECT_EQ(TillTransPerArea(10, 100, TillTransYears(150)), kNoValue) << "150 days make no year";
}

/// The slope fragment with a small simulation of two cells, each with its combination's daily
/// translocation (four management days) and its net masses.
std::string CellCatalog() {
    return testenv::SlopeCellCatalog(
        {R"(    <Flt Name="CELL_NET_TILL_TRANS" Unit="U_POUND_P_FT" Min="-1000" Default="0" Max="100000"/>
    <Flt Name="CELL_NET_TILL_TRANS_OUTGOING" Unit="U_POUND_P_FT" Min="-1000" Default="0" Max="100000"/>
)",
         R"(    <Flt Name="MAN_DAY_TILL_TRANS" Unit="U_POUND_P_FT" Min="-1000" Default="0" Max="100000" d0="4"/>
)",
         ""});
}

// Data runs from the slope to its simulation, on to the cells, and from a cell to its combination
// and management set. A segment is tied to its cell by name. The test links that chain by hand and
// then calls the calculation functions directly instead of running the engine.
TEST(TillTransByCell, TheSegmentsTakeTheirCellsValuesAndADailyRunWithoutASimulationFails) {
    testenv::PtrCore catalog{CellCatalog()};
    ASSERT_TRUE(catalog.Started());
    catalog.core.SetState(DLLSTATE_APPRUNNING);
    CSubObj* slope = catalog.Obj("SLOPE", "profiles\\s");
    CatalogCore::Attr(slope, "SLOPE_APPROACH")->SetStr("SLOPE_APPROACH_BY_CELL", 0, 0, kVariantInterval, nullptr);
    // The segments are the user's own (a slope by segment turned into cells), set here.
    CatalogCore::Attr(slope, "SLOPE_APPROACH_INITIAL")->SetStr("SLOPE_APPROACH_BY_SEGMENT", 0, 0, kVariantInterval, nullptr);
    CatalogCore::Attr(slope, "SEGMENT")->SetDimSize(2);
    // Six days against the four management days of a combination, so the daily values must wrap
    // round within the simulation.
    CatalogCore::Attr(slope, "DAY_IN_SIM")->SetDimSize(6);
    CSubObj* simulation = catalog.File("simulations\\s");
    // Both combinations point at this one set and are told apart by their index in it.
    CSubObj* set = catalog.Obj("MAN_SET_OBJ", "management-sets\\m");
    CAttr* names = CatalogCore::Attr(simulation, "SIM_CELL_NAME");
    CAttr* cells = CatalogCore::Attr(simulation, "SIM_CELL_PTR");
    for (int c = 0; c < 2; ++c) {
        CSubObj* combo = catalog.Obj("COMBO_OBJ", ("combos\\c" + std::to_string(c)).c_str());
        CatalogCore::Attr(combo, "COMBO_MAN_SET_PTR")->SetEntryObj(0, set);
        CatalogCore::Attr(combo, "COMBO_MAN_SET_INDEX")->SetFloat(c, 0, 0, kVariantInterval, nullptr);
        // Only simulated day 0 is given: combination 0 starts at management day 1 and combination
        // 1 at day 2. The expected values count on from there.
        CatalogCore::Attr(set, "MAN_SET_MAN_DAY_INDEX_IN_SIM")->SetFloat(c + 1, 0, c, kVariantInterval, nullptr);
        // The tens give the combination and the units the management day, so a wrong cell or a
        // wrong day shows in the value read.
        for (int k = 0; k < 4; ++k)
            CatalogCore::Attr(combo, "MAN_DAY_TILL_TRANS")->SetFloat(10 * c + k, k, 0, kVariantInterval, "U_POUND_P_FT");
        names->SetStr(("c" + std::to_string(c)).c_str(), c, 0, kVariantInterval, nullptr);
        CSubObj* cell = cells->GetObj(c);
        CatalogCore::Attr(cell, "CELL_COMBO_PTR")->SetEntryObj(0, combo);
        // The nets 5 and -3 are only carried over to the segments, so they need not cancel.
        CatalogCore::Attr(cell, "CELL_NET_TILL_TRANS")->SetFloat(c ? -3 : 5, 0, 0, kVariantInterval, "U_POUND_P_FT");
        CatalogCore::Attr(cell, "CELL_NET_TILL_TRANS_OUTGOING")->SetFloat(c + 1, 0, 0, kVariantInterval, "U_POUND_P_FT");
    }
    // The names run in reverse order to the cells, so taking the segment number for the cell
    // number would give swapped values.
    CAttr* segmentCells = CatalogCore::Attr(slope, "HILLSLOPE_SEG_CELL_NAMES");
    segmentCells->SetStr("c1", 0, 0, kVariantInterval, nullptr);  // segment 0 is cell c1
    segmentCells->SetStr("c0", 1, 0, kVariantInterval, nullptr);
    CatalogCore::Attr(slope, "SLOPE_SIMULATION_OBJ_PTR")->SetEntryObj(0, simulation);

    CAttr* daily = CatalogCore::Attr(slope, "SEG_SIM_DAY_TILL_TRANS");
    ASSERT_NE(daily->GetFn(), nullptr);
    EXPECT_NE(daily->GetFn()->Calc(nullptr, 0), -1);
    // On day 0 segment 0 reads management day 2 and gets 12; on day 2 the count reaches 4 and
    // wraps to 0, giving 10.
    for (int day = 0; day < 6; ++day) {
        // Segment 0: combination 1 from its management day 2; segment 1: combination 0 from day 1.
        EXPECT_NEAR(daily->GetFloat(day, 0, kVariantInterval, "U_POUND_P_FT"), 10 + (2 + day) % 4, 1e-9) << day;
        EXPECT_NEAR(daily->GetFloat(day, 1, kVariantInterval, "U_POUND_P_FT"), (1 + day) % 4, 1e-9) << day;
    }
    CAttr* net = CatalogCore::Attr(slope, "SEG_TILL_TRANS");
    ASSERT_NE(net->GetFn(), nullptr);
    EXPECT_NE(net->GetFn()->Calc(nullptr, 0), -1);
    EXPECT_NEAR(net->GetFloat(0, 0, kVariantInterval, "U_POUND_P_FT"), -3, 1e-9);
    EXPECT_NEAR(net->GetFloat(1, 0, kVariantInterval, "U_POUND_P_FT"), 5, 1e-9);
    // The slope value is the sum of the cells' outgoing masses, 1 + 2, and not of their nets,
    // which would give 2.
    EXPECT_NEAR(CatalogCore::Attr(slope, "SLOPE_TILL_TRANS")->GetFloat(0, 0, kVariantInterval, "U_POUND_P_FT"), 3, 1e-9);
    EXPECT_EQ(CatalogCore::Attr(slope, "SEG_TILL_TRANS_PER_AREA")->GetFloat(0, 0, kVariantInterval, nullptr), kNoValue)
        << "six days make no year";
    EXPECT_EQ(CatalogCore::Attr(slope, "SLOPE_TILL_TRANS_PER_AREA")->GetFloat(0, 0, kVariantInterval, nullptr), kNoValue);

    // A slope by cell with no simulation linked has no daily values to read, and the function must
    // report that by returning -1.
    CSubObj* alone = catalog.Obj("SLOPE", "profiles\\alone");
    CatalogCore::Attr(alone, "SLOPE_APPROACH")->SetStr("SLOPE_APPROACH_BY_CELL", 0, 0, kVariantInterval, nullptr);
    EXPECT_EQ(CatalogCore::Attr(alone, "SEG_SIM_DAY_TILL_TRANS")->GetFn()->Calc(nullptr, 0), -1);
    // The combinations go with the fixture before the simulation file closes: let go of them.
    for (int c = 0; c < 2; ++c) CatalogCore::Attr(cells->GetObj(c), "CELL_COMBO_PTR")->SetEntryObj(0, nullptr);
}

/// A profile of two 75 ft topography layers at 8 %, a management layer over each, the slope's
/// single-storm object resetting gullies at 40 %.
struct TillTransEngine : ::testing::Test {
    SlopeCore catalog;
    testenv::MessageCapture messages;
    // SetUp fills these pointers; the tests edit the process and the management through them, then
    // run the engine again.
    CFileObj* slope = nullptr;
    CSubObj* process = nullptr;
    CFileObj* management = nullptr;

    // Runs afresh for each test. A failed ASSERT here ends the set-up and keeps the test body from
    // running, so the tests can use the pointers without checking them.
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        slope = catalog.Slope("till", 20231213, testenv::ProfileRecord({75, 75}, {8, 8}));
        ASSERT_NE(slope, nullptr);
        CFileObj* operation = catalog.File("operations\\plow");
        CAttr* processes = SlopeCore::Param(operation, "OP_PROCESS_PTR");
        processes->SetDimSize(1);
        processes->StoreStr("OP_PROCESS_DISTURB_SURF", 0);
        process = processes->GetObj(0);
        ASSERT_NE(process, nullptr);
        // Only the forward coefficients are set: the rows run straight downhill, where the
        // right-hand ones are multiplied by a cosine of 0. At 8 % one pass gives 3 * 8 + 30 = 54
        // kg/m.
        Set(process, "OP_DIST_SURF_TILL_TRANS_FORWARD_ALPHA", 30, "U_KG_P_M");
        Set(process, "OP_DIST_SURF_TILL_TRANS_FORWARD_BETA", 3, "U_KG_P_M_P_PERCENT");
        // 100 % disturbed lies above the 40 % threshold set further down, and the depth is above
        // 0; the gully flag needs both.
        Set(process, "OP_PERC_SURF_DIST", 100, "U_PERCENT");
        Set(process, "OP_INCORP_DEPTH", 6, "U_INCH");
        // A two-year rotation: the tillage on day 100 of the first year and a later date in
        // the second.
        management = catalog.File("managements\\till");
        CAttr* dates = SlopeCore::Param(management, "OP_DATE");
        dates->SetDimSize(2);
        CAttr::SetIntAt(dates, 100, 0, 0);
        CAttr::SetIntAt(dates, 500, 1, 0);
        CAttr* ops = SlopeCore::Param(management, "OP_PTR");
        ops->SetStr("operations\\plow", 0, 0, kVariantInterval, nullptr);
        ops->SetStr("operations\\plow", 1, 0, kVariantInterval, nullptr);
        // The management layers end where the topography layers do, so two segments come out. They
        // have to be in place before the segments are built.
        SlopeCore::Put(slope, "MAN_HORIZ", {75, 75});
        for (int i = 0; i < 2; ++i)
            SlopeCore::Param(slope, "MAN_PTR")->SetStr("managements\\till", i, 0, kVariantInterval, nullptr);
        SlopeBuildSegments(slope, SlopeSegmentParams(slope));
        CSubObj* storm = SlopeCore::Param(slope, "SINGLE_STORM_EROSIVITY_PTR")->GetObj(0);
        ASSERT_NE(storm, nullptr);
        Set(storm, "SINGLE_STORM_TILLAGE_RESET_PORTION", 40, "U_PERCENT");
        // The returned attributes are not kept: the calls matter only for looking them up once
        // before the engine first runs.
        for (const char* name : {"SEG_MAN_HAS_GULLY_RESET", "SEG_SIM_DAY_TILL_TRANS", "SEG_TILL_TRANS",
                                 "SLOPE_TILL_TRANS", "SEG_TILL_TRANS_PER_AREA", "SLOPE_TILL_TRANS_PER_AREA"})
            SlopeCore::Param(slope, name);
    }
    // Writes the value first and announces it afterwards, so that the next run works from the new
    // number.
    static void Set(CSubObj* object, const char* name, double value, const char* unit) {
        CAttr* attr = SlopeCore::Param(object, name);
        attr->SetFloat(value, 0, 0, kVariantInterval, unit);
        AnnounceChange(attr);
    }
    std::vector<int> Resets() {
        CAttr* attr = SlopeCore::Param(slope, "SEG_MAN_HAS_GULLY_RESET");
        std::vector<int> values;
        for (int i = 0; i < attr->GetCount(); ++i) values.push_back(attr->GetInt(i, 0));
        return values;
    }
    // The daily values are laid out by day, then segment. This adds one segment's column over the
    // whole simulation, giving a total that is not divided by years.
    double DaySum(int segment) {
        CAttr* attr = SlopeCore::Param(slope, "SEG_SIM_DAY_TILL_TRANS");
        double sum = 0;
        for (int d = 0; d < attr->Dims().GetSize(0); ++d) sum += attr->GetFloat(d, segment, kVariantInterval, "U_POUND_P_FT");
        return sum;
    }
};

TEST_F(TillTransEngine, ATillageMovesSoilFromTheUpperSegmentIntoTheLowerOne) {
    catalog.Run();
    ASSERT_EQ(SlopeCore::Param(slope, "SEG_HORIZ")->GetCount(), 2);
    const int days = SlopeCore::Param(slope, "DAY_IN_SIM")->GetSize();
    ASSERT_GE(days, 730) << "a two-year rotation";
    EXPECT_EQ(Resets(), (std::vector<int>{1, 1}));
    const std::vector<double> steep = SlopeCore::Values(slope, "SEG_STEEP", "U_PERCENT_SLOPE");
    const std::vector<double> grade = SlopeCore::Values(slope, "SEG_ROW_GRADE", "U_PERCENT_SLOPE");
    ASSERT_NEAR(steep[0], 8, 1e-9);
    // A row grade equal to the steepness makes the sine 1, which the downhill formula below relies
    // on.
    ASSERT_NEAR(grade[0], 8, 1e-9) << "rows up and down the slope without a contour system";
    // Straight downhill, forward: beta forward x d + alpha forward, twice per two years.
    const double perPass = (3 * 8 + 30) * kLbPerFtPerKgPerM;
    // The inner division is whole-number, so only full two-year rotations count: 730 days give 2
    // passes, 1460 give 4.
    const double passes = 2.0 * (days / 730);
    EXPECT_NEAR(DaySum(0), passes * perPass, 1e-6 * passes * perPass);
    // Segment 1 resets gullies, so the whole mass of segment 0 crosses into it. Segment 1's own
    // tillage has no segment below and does not show in the net.
    const std::vector<double> net = SlopeCore::Values(slope, "SEG_TILL_TRANS", "U_POUND_P_FT");
    ASSERT_EQ(net.size(), 2u);
    EXPECT_NEAR(net[0], DaySum(0), 1e-6 * DaySum(0)) << "the upper segment loses what it moves";
    EXPECT_NEAR(net[0] + net[1], 0, 1e-6 * DaySum(0)) << "the section keeps its soil";
    EXPECT_NEAR(SlopeCore::Value(slope, "SLOPE_TILL_TRANS", "U_POUND_P_FT"), net[0], 1e-6 * net[0]);
    const int years = TillTransYears(days);
    // Pounds per foot over 75 ft give pounds per square foot, times 43560 / 2000 for tons an acre.
    // For 730 days, 2 passes of 36.29 lb/ft give 72.57 / 75 * 21.78 / 2 = 10.54 tons per acre and
    // year; the slope value spreads the same mass over 150 ft and is half that.
    const std::vector<double> perArea = SlopeCore::Values(slope, "SEG_TILL_TRANS_PER_AREA", "U_TON_P_AC_YR");
    EXPECT_NEAR(perArea[0], net[0] / 75 * 43560 / 2000 / years, 1e-6 * std::fabs(perArea[0]));
    EXPECT_NEAR(SlopeCore::Value(slope, "SLOPE_TILL_TRANS_PER_AREA", "U_TON_P_AC_YR"),
                net[0] / 150 * 43560 / 2000 / years, 1e-6 * std::fabs(perArea[0]));

    // Through the edit road: a disturbance at the threshold resets no gullies, and nothing moves.
    Set(process, "OP_PERC_SURF_DIST", 40, "U_PERCENT");
    catalog.Run();
    EXPECT_EQ(Resets(), (std::vector<int>{0, 0}));
    EXPECT_GT(DaySum(0), 0) << "the tillage still moves soil within the segment";
    // Exact zeros are expected, because no mass crosses a boundary even though the daily values
    // stay above 0.
    EXPECT_EQ(SlopeCore::Values(slope, "SEG_TILL_TRANS", "U_POUND_P_FT"), (std::vector<double>{0, 0}));
    EXPECT_EQ(SlopeCore::Value(slope, "SLOPE_TILL_TRANS", "U_POUND_P_FT"), 0);
}

TEST_F(TillTransEngine, TheLaterOfTwoDisturbingProcessesAndOperationsOfOneDayAddingUp) {
    CFileObj* twice = catalog.File("operations\\twice");
    CAttr* processes = SlopeCore::Param(twice, "OP_PROCESS_PTR");
    // The third process has no effect, so "later" means the last one that disturbs the surface and
    // not simply the last in the list.
    processes->SetDimSize(3);
    processes->StoreStr("OP_PROCESS_DISTURB_SURF", 0);
    processes->StoreStr("OP_PROCESS_DISTURB_SURF", 1);
    processes->StoreStr("OP_PROCESS_NO_EFFECT", 2);
    Set(processes->GetObj(0), "OP_DIST_SURF_TILL_TRANS_FORWARD_ALPHA", 1, "U_KG_P_M");
    Set(processes->GetObj(1), "OP_DIST_SURF_TILL_TRANS_FORWARD_ALPHA", 2, "U_KG_P_M");
    TillTransCoeffs coeffs;
    ASSERT_TRUE(OpTillTransCoeffs(twice, coeffs));
    EXPECT_EQ(coeffs.forwardAlpha, 2) << "the later process";
    // No step here sets a direction, so forward is what an untouched process holds; the downhill
    // formula of the engine tests depends on it.
    EXPECT_EQ(coeffs.direction, kForward);
    CFileObj* none = catalog.File("operations\\none");
    SlopeCore::Param(none, "OP_PROCESS_PTR")->SetDimSize(1);
    SlopeCore::Param(none, "OP_PROCESS_PTR")->StoreStr("OP_PROCESS_NO_EFFECT", 0);
    EXPECT_FALSE(OpTillTransCoeffs(none, coeffs)) << "no disturbing process moves nothing";

    // Both tillages of the rotation on one day of a one-year rotation: they add up.
    CAttr* dates = SlopeCore::Param(management, "OP_DATE");
    CAttr::SetIntAt(dates, 100, 1, 0);
    // The date is written directly and not through Set(), so the change has to be announced here
    // before the run.
    AnnounceChange(dates);
    catalog.Run();
    const int days = SlopeCore::Param(slope, "DAY_IN_SIM")->GetSize();
    ASSERT_GE(days, 365);
    CAttr* daily = SlopeCore::Param(slope, "SEG_SIM_DAY_TILL_TRANS");
    const double perPass = (3 * 8 + 30) * kLbPerFtPerKgPerM;
    int tilled = 0;
    // Days without tillage hold exactly 0 and are skipped; a tilled day must carry both passes, 2
    // * 36.29 = 72.57 lb/ft. One such day a year shows that the second pass was neither dropped
    // nor put on a day of its own.
    for (int d = 0; d < days; ++d) {
        const double value = daily->GetFloat(d, 0, kVariantInterval, "U_POUND_P_FT");
        if (value == 0) continue;
        ++tilled;
        EXPECT_NEAR(value, 2 * perPass, 1e-6 * perPass) << d;
    }
    EXPECT_EQ(tilled, days / 365);
}

// The flag is set only when the disturbed share is strictly above the storm object's 40 % and the
// incorporation depth is above 0.
TEST_F(TillTransEngine, TheGullyFlagAgainstTheThresholdAndTheIncorporationDepth) {
    struct Case {
        const char* what;
        double disturbed, depth;
        int reset;
    };
    const Case cases[] = {
        {"above the threshold", 41, 6, 1},
        {"at the threshold", 40, 6, 0},
        {"below the threshold", 39, 6, 0},
        {"above it without an incorporation depth", 100, 0, 0},
    };
    for (const Case& c : cases) {
        // The cases share one fixture and earlier edits remain, so both values are set each time.
        Set(process, "OP_PERC_SURF_DIST", c.disturbed, "U_PERCENT");
        Set(process, "OP_INCORP_DEPTH", c.depth, "U_INCH");
        catalog.Run();
        // Both layers use the same management, so the two segments must agree.
        EXPECT_EQ(Resets(), (std::vector<int>{c.reset, c.reset})) << c.what;
    }
}

}  // namespace
