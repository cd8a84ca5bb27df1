// The event runoff routed down a profile: the adjustment of one segment (strip infiltration,
// the negative-runoff switch, the concentration target, the minimum depth) against hand
// figures and, for the concentration, python's own unit conversions; through the engine the
// walk of linear sections, the network of input segments and the no value where nothing runs.
#include "science/hydrology/event_adjusted_runoff.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/util/text_helpers.h"
#include "tests/science/hydrology/event_chain_core.h"
#include "tests/support/test_env.h"

namespace {

using testenv::EventChainEngine;
using testenv::LayerCore;
using namespace testenv::runoff_events;

// Tests the runoff adjustment at two levels. EventAdjustSegment is called directly with plain
// inputs, where discharge is in cubic feet per second per foot of width and depths are in inches.
// The fixtures then put lengths, sections, events and daily series on a slope, run the engine
// through Calculate and read the stored outputs, where discharge is per hour. Inputs must be in
// place before Calculate, and a test that changes them calls it again before reading.
constexpr double kPerHour = 3600;

TEST(EventAdjustSegment, OneSegmentOfOneEvent) {
    // The other sets are copies of this one with a single behaviour switched on, so a differing
    // result can be traced to that behaviour.
    EventAdjustCoeffs plain;
    EventAdjustCoeffs negative = plain;
    negative.allowNegative = true;
    EventAdjustCoeffs noTarget = plain;
    noTarget.adjustForConc = true;
    noTarget.maxAddedIn = 0.5;
    EventAdjustCoeffs minimum = plain;
    minimum.minDepthIn = 0.1;
    struct Case {
        const char* what;
        EventAdjustInput in;
        EventAdjustCoeffs coeffs;
        // The expected discharge, the segment's own adjusted depth, and the net depth, which is
        // the discharge spread over the length to bottom.
        double q, x, n;
    };
    // 1 in is 1/12 ft, so 50 ft yield 50/12 cubic feet per foot of width; spread over the 3600
    // seconds of an hour that is 50 / (12 * 3600).
    const double qg = 50.0 / 43200;  // 1 in over 50 ft
    // In the strip cases the inflow of 0.01 equals 0.01 * 43200 / 50 = 8.64 in on the segment, and
    // 10 ft of strip is a fifth of its length. The depth becomes 0.1 - 0.2 * (8.64 - 0.1) = -1.608
    // in, which the plain coefficients hold at 0. The net depth is then 0.01 * 43200 / 100 = 4.32
    // in. In the last case the zero length overrides the strip, the load and the minimum depth,
    // and 0.002 * 43200 / 100 = 0.864 in remains.
    const Case cases[] = {
        {"the first segment", {50, 0, 1, 50, 0, 0}, plain, qg, 1, 1},
        {"a strip that would lower the flow keeps the inflow", {50, 0.01, 0.1, 100, 10, 0}, plain, 0.01, 0, 4.32},
        {"with the switch the flow decreases", {50, 0.01, 0.1, 100, 10, 0}, negative, 8.138888889e-3, -1.608, 3.516},
        {"no concentration target adds the largest depth", {50, 0, 1, 50, 0, 10}, noTarget, qg * 1.5, 1.5, 1.5},
        {"no target, no load and no flow", {50, 0, 0, 50, 0, 0}, noTarget, qg * 0.5, 0.5, 0.5},
        {"the minimum depth", {50, 0, 0.02, 50, 0, 0}, minimum, 0.1 / 43200 * 50, 0.1, 0.1},
        {"no length to bottom", {50, 0, 1, 0, 0, 0}, plain, qg, 1, 0},
        {"a segment without length passes its inflow on", {0, 0.002, 1, 100, 3, 5}, minimum, 0.002, 0, 0.864},
    };
    for (const Case& c : cases) {
        const EventAdjusted out = EventAdjustSegment(c.in, c.coeffs);
        EXPECT_NEAR(out.discharge, c.q, 1e-12) << c.what;
        EXPECT_NEAR(out.adjustedIn, c.x, 1e-9) << c.what;
        EXPECT_NEAR(out.netIn, c.n, 1e-9) << c.what;
        EXPECT_TRUE(std::isfinite(out.discharge) && std::isfinite(out.adjustedIn) && std::isfinite(out.netIn)) << c.what;
    }
    EXPECT_NEAR(qg, 0.0011574, 1e-7);
    EXPECT_NEAR(qg * kPerHour, 4.1667, 1e-4) << "the stored discharge";
}

TEST(EventAdjustSegment, TheConcentrationTargetAgreesWithPythonsUnits) {
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    EventAdjustCoeffs coeffs;
    coeffs.adjustForConc = true;
    coeffs.concTargetPpm = 1000;
    // The limit must leave room to reach the target. At 1000 ppm, 0.5 lb needs about 8.01 cubic
    // feet of water, or 1.92 in over 50 ft, so about 0.92 in is added to the 1 in of runoff. With
    // a smaller limit than that the concentration would stay above the target.
    coeffs.maxAddedIn = 2;
    const double load = 0.5;  // lb per ft of width
    const EventAdjusted out = EventAdjustSegment({50, 0, 1, 50, 0, load}, coeffs);
    // Without added runoff the concentration would be about 1923 ppm, so this separates a missing
    // adjustment from a wrong one.
    ASSERT_GT(out.discharge, 50.0 / 43200) << "runoff was added";
    // The sediment of the day in one hour of the discharge, in SI: mass over the water's mass.
    std::ostringstream script;
    // 17 digits carry a double through text unchanged, so rounding in the script does not eat into
    // the tolerance below.
    script.precision(17);
    script << "lb=0.45359237; ft=0.3048\n"
           << "water=62.4*lb/ft**3\n"  // kg/m3
           << "mass=" << load << "*lb\n"
           << "volume=" << out.discharge << "*3600*ft**3\n"
           << "print(repr(mass/(volume*water)*1e6))\n";
    // The script stands inside single quotes on the command line, so it must not contain one
    // itself.
    const testenv::CommandResult run = testenv::Run("python3 -c '" + script.str() + "'");
    double ppm = 0;
    ASSERT_TRUE(std::istringstream(run.output) >> ppm) << run.output;
    EXPECT_NEAR(ppm, 1000, 1e-6) << "the discharge carries the load at the target";
}

struct AdjustedRunoff : EventChainEngine {
    // The base SetUp runs first, because the calls after it write to the slope. Tests derived from
    // this fixture start from three 50 ft segments in one section, with 1 in of runoff on each.
    void SetUp() override {
        EventChainEngine::SetUp();
        Lengths({50, 50, 50});
        Sections({{0, 2, false, 1}});
        Events({5, 6});
        EventInput("SEG_RUNOFF_EVENT_RUNOFF_DEPTH", [](int, int) { return 1.0; }, "U_INCH");
        // The length to bottom of each segment; twice it on the first day.
        Fill(slope, "SEG_SIM_DAY_EROSION_LENGTH_TO_BOTTOM", [](int d, int s) { return (s + 1) * 50.0 * (d == 0 ? 2 : 1); }, "U_FOOT");
        Fill(slope, "SEG_SIM_DAY_STRIP_ADD_WIDTH", [](int, int) { return 0.0; }, "U_FOOT");
        Fill(slope, "SEG_SIM_DAY_SED_LOAD", [](int, int) { return 0.0; }, "U_POUND_P_FT");
    }
    void Calculate() {
        Run({"SEG_EVENT_ADJUST_RUNOFF_DEPTH", "SEG_EVENT_ADJUST_NET_RUNOFF_DEPTH", "SEG_EVENT_ADJUST_DISCHARGE",
             "SLOPE_EVENT_ADJUST_NET_RUNOFF_DEPTH"});
    }
    std::vector<double> Discharges(int event) {
        std::vector<double> out;
        for (int s = 0; s < segments; ++s) out.push_back(At("SEG_EVENT_ADJUST_DISCHARGE", event, s, "U_FT3_P_FT"));
        return out;
    }
    // The expected values count units of 1 in of runoff from 50 ft, each 50/12 or about 4.1667
    // cubic feet per foot of width, so {1, 2, 3} reads as runoff piling up down the slope.
    void ExpectDischarges(int event, const std::vector<double>& units, const char* what) {
        const std::vector<double> got = Discharges(event);
        ASSERT_EQ(got.size(), units.size()) << what;
        for (size_t s = 0; s < units.size(); ++s) EXPECT_NEAR(got[s], units[s] * 50.0 / 12, 1e-9) << what << " segment " << s;
    }
};

TEST_F(AdjustedRunoff, ASectionHandsItsDischargeDownAndTheSlopeTakesItsBottom) {
    const int outside = kFirstDay - 100;  // not a simulation date
    EventDates({kFirstDay + 5, outside});
    EventInput("SEG_RUNOFF_EVENT_RUNOFF_DEPTH", [](int, int) { return 1.0; }, "U_INCH");
    Calculate();
    ExpectDischarges(0, {1, 2, 3}, "1 in on each 50 ft");
    for (int s = 0; s < 3; ++s) {
        EXPECT_NEAR(At("SEG_EVENT_ADJUST_RUNOFF_DEPTH", 0, s, "U_INCH"), 1, 1e-9);
        EXPECT_NEAR(At("SEG_EVENT_ADJUST_NET_RUNOFF_DEPTH", 0, s, "U_INCH"), 1, 1e-9);
        // The first day's length to bottom is doubled in SetUp, so reading day 0 shows as half the
        // depth: the last segment has 3 * 50 / 300 = 0.5 in.
        EXPECT_NEAR(At("SEG_EVENT_ADJUST_NET_RUNOFF_DEPTH", 1, s, "U_INCH"), 0.5, 1e-9) << "a date outside reads day 0";
    }
    // The slope's value is that of the section's last segment: three units over 150 ft, again 1
    // in.
    EXPECT_NEAR(At("SLOPE_EVENT_ADJUST_NET_RUNOFF_DEPTH", 0, 0, "U_INCH"), 1, 1e-9);
    EXPECT_NEAR(At("SEG_EVENT_ADJUST_DISCHARGE", 0, 0, "U_FT3_P_FT"), 4.1667, 1e-4);

    // The normal model's one event without a date: no value, not the last run's.
    EventDates({kNoValueInt});
    Calculate();
    // The run above left real numbers in these outputs, so finding the no value proves they were
    // overwritten.
    for (const char* name : {"SEG_EVENT_ADJUST_RUNOFF_DEPTH", "SEG_EVENT_ADJUST_NET_RUNOFF_DEPTH", "SEG_EVENT_ADJUST_DISCHARGE"})
        for (int s = 0; s < 3; ++s) EXPECT_EQ(At(name, 0, s), NV) << name;
    EXPECT_EQ(At("SLOPE_EVENT_ADJUST_NET_RUNOFF_DEPTH", 0), NV);
}

TEST_F(AdjustedRunoff, TheStripsAddedWidthInfiltratesUnlessTheModelSwitchesItOff) {
    // 0.1 in on the first segment, 0.05 in on the second with a strip widening it by 10 ft.
    EventInput("SEG_RUNOFF_EVENT_RUNOFF_DEPTH", [](int, int s) { return s == 1 ? 0.05 : 0.1; }, "U_INCH");
    Fill(slope, "SEG_SIM_DAY_STRIP_ADD_WIDTH", [](int, int s) { return s == 1 ? 10.0 : 0.0; }, "U_FOOT");
    Calculate();
    // The strip is 10 of 50 ft and the inflow amounts to 0.1 in, so the depth is 0.05 - 0.2 * (0.1
    // - 0.05) = 0.04 in.
    EXPECT_NEAR(At("SEG_EVENT_ADJUST_RUNOFF_DEPTH", 0, 1, "U_INCH"), 0.04, 1e-9) << "a fifth infiltrates over the width";
    CAttr* runOn =
        LayerCore::Param(slope, "#RD:SLOPE_COEFF_OBJ_PTR:#RD:COEFF_EROVAN_MODEL_PTR:ERV_COEFF_USE_ADDED_STRIP_WIDTH_RUNOFF");
    // Both asserts stop the test if the switch is not found or not accepted; the run below would
    // otherwise still use the strip.
    ASSERT_NE(runOn, nullptr);
    ASSERT_GE(runOn->DoCmdSetStr("No", 0, 0, kVariantOwn, nullptr), 0);
    Calculate();
    EXPECT_NEAR(At("SEG_EVENT_ADJUST_RUNOFF_DEPTH", 0, 1, "U_INCH"), 0.05, 1e-9) << "the width switched off";
}

struct FrontslopeWalk : AdjustedRunoff {
    // The count is set in the constructor, so it is already 8 when the base SetUp runs.
    FrontslopeWalk() { segments = 8; }
    void SetUp() override {
        AdjustedRunoff::SetUp();
        Lengths(std::vector<double>(8, 50));
        Fill(slope, "SEG_SIM_DAY_EROSION_LENGTH_TO_BOTTOM", [](int, int) { return 1000.0; }, "U_FOOT");
    }
};

TEST_F(FrontslopeWalk, AFrontslopeSectionFrom7To4Walks7654) {
    Sections({{0, 3, false, 1}, {7, 4, true, 1}});
    Calculate();
    // The list is in segment order, not walking order: the second section starts at segment 7 with
    // one unit and reaches four at segment 4.
    ExpectDischarges(0, {1, 2, 3, 4, 4, 3, 2, 1}, "each section from its top");
    EXPECT_NEAR(At("SLOPE_EVENT_ADJUST_NET_RUNOFF_DEPTH", 1, 0, "U_INCH"), 4 * 50.0 / 1000, 1e-9) << "the first section's bottom";
}

TEST_F(AdjustedRunoff, TheNetworkHandsInflowThroughASegmentWithoutLengthAndReadsOnlyRoutedInputs) {
    Edit(slope, "SLOPE_APPROACH", "SLOPE_APPROACH_BY_SEGMENT");
    Lengths({50, 0, 50});
    // Each segment takes at most one input here: the first slot holds the upstream segment, or -1
    // for none, and the other slots are set to -1. Both tables are filled before either change is
    // announced, so whatever reacts finds them complete.
    auto inputs = [&](const std::vector<int>& first) {
        CAttr* num = Hold(slope, "SEG_INPUT_SEG_NUM");
        CAttr* portion = Hold(slope, "SEG_INPUT_SEG_PORTION");
        for (int s = 0; s < 3; ++s)
            for (int j = 0; j < num->Dims().GetSize(1); ++j) {
                num->SetFloat(j == 0 ? first[static_cast<size_t>(s)] : -1, s, j, kVariantInterval, nullptr);
                portion->SetFloat(1, s, j, kVariantInterval, "U_FRACTION");
            }
        AnnounceChange(num);
        AnnounceChange(portion);
    };
    inputs({-1, 0, 1});
    Calculate();
    // Segment 0 feeds 1 and 1 feeds 2, so the middle one repeats the single unit it receives and
    // the last adds its own.
    ExpectDischarges(0, {1, 1, 2}, "no length adds nothing and hands its inflow down");
    EXPECT_EQ(At("SEG_EVENT_ADJUST_RUNOFF_DEPTH", 0, 1, "U_INCH"), 0);
    EXPECT_NEAR(At("SEG_EVENT_ADJUST_NET_RUNOFF_DEPTH", 0, 1, "U_INCH"), 50.0 / 100, 1e-9) << "its inflow over its length to bottom";

    // The first segment listed as entered by the last: the table is tidied, so the last run's
    // discharge of the last segment never enters it, however often the slope runs.
    inputs({2, 0, 1});
    Calculate();
    ExpectDischarges(0, {1, 1, 2}, "first run");
    EventInput("SEG_RUNOFF_EVENT_RUNOFF_DEPTH", [](int, int s) { return s == 2 ? 3.0 : 1.0; }, "U_INCH");
    Calculate();
    // The last segment now adds three units to the one it receives. Had its earlier discharge of
    // two units come round to the first segment, the list would start with 3.
    ExpectDischarges(0, {1, 1, 4}, "second run");
    EXPECT_EQ(LayerCore::Param(slope, "SEG_INPUT_SEG_NUM")->GetFloat(0, 0, kVariantInterval, nullptr), -1) << "the row is tidied";

    // A length to bottom of 0 gives a net depth of 0.
    Fill(slope, "SEG_SIM_DAY_EROSION_LENGTH_TO_BOTTOM", [](int, int s) { return s == 0 ? 0.0 : 100.0; }, "U_FOOT");
    Calculate();
    EXPECT_EQ(At("SEG_EVENT_ADJUST_NET_RUNOFF_DEPTH", 0, 0, "U_INCH"), 0);
    // Only the net depth depends on the length to bottom; the discharge handed down stays at one
    // unit.
    EXPECT_NEAR(At("SEG_EVENT_ADJUST_DISCHARGE", 0, 0, "U_FT3_P_FT"), 50.0 / 12, 1e-9);
}

}  // namespace
