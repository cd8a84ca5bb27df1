// The runoff event outputs of a profile through the engine: rates, delivery and its
// concentration (checked against python's own unit arithmetic), size fractions, class masses,
// the last disturbing operation before each storm, the no value under the normal model, and the
// chain from the event runoff depth through the adjusted runoff to the event's simulation day.
#include "science/hydrology/runoff_event_outputs.h"

#include <gtest/gtest.h>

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

// The position of a name is its index f. The setup stores 0.1 * (f + 1) for it and the check
// expects the same, so CLAY holds 0.1 and LG_AGG 0.5. The five add up to 1.5: they only have to
// differ, so that a swapped pair shows.
constexpr const char* kFractions[] = {"CLAY", "SILT", "SAND", "SM_AGG", "LG_AGG"};

// The number k counts from 1 and is padded to two digits, so 1 gives ..._CLASS_01_... and 21 gives
// ..._CLASS_21_.... The class columns of the mass table count from 0, so class k is column k - 1.
std::string ClassName(int k) {
    return "SEG_RUNOFF_EVENT_SED_CLASS_" + std::string(k < 10 ? "0" : "") + std::to_string(k) + "_MASS_P_WIDTH";
}

/// Four events on days 10, 20, 30 and 40 of the same three segments, the daily results held.
struct EventOutputs : EventChainEngine {
    std::vector<const char*> outputs;
    void SetUp() override {
        EventChainEngine::SetUp();
        Choose(kUserEntered);
        // Event e falls on simulation day (e + 1) * 10. The expected values below are computed
        // from that, so other days need other expectations.
        Events({10, 20, 30, 40});
        // One depth for each event: too little for a concentration, two ordinary depths, and no
        // value at all.
        const std::vector<double> net = {0.4, 5, 5, NV};  // mm
        EventInput("SEG_EVENT_ADJUST_NET_RUNOFF_DEPTH", [=](int e, int) { return net[static_cast<size_t>(e)]; }, "U_MM");
        // Only the first event's day differs, so event 0 must deliver 2 Mg/ha and the other events
        // with runoff 1 Mg/ha.
        Fill(slope, "SEG_SIM_DAY_SED_DEL", [](int d, int) { return d == 10 ? 2.0 : 1.0; }, "U_MG_P_HA");
        // The rate is depth over duration, so the 0 hours on day 30 make event 2 the case of a
        // zero divisor, whose rate must come out as 0.
        Fill(day, "STORM_SEQ_SIM_DAY_DURATION", [](int d, int) { return d == 30 ? 0.0 : 2.0; }, "U_HOURS");
        // The value encodes the day, here and for the erosivity below: day 20 holds n 0.02 and
        // erosivity 30. Reading a neighbouring day therefore gives a wrong number.
        Fill(slope, "SEG_SIM_DAY_MANNINGS_N", [](int d, int) { return d / 1000.0; });
        Fill(slope, "SEG_SIM_DAY_EROSIVITY", [](int d, int) { return d * 1.5; }, "U_METRIC_EROS_STORM");
        for (int f = 0; f < 5; ++f)
            Fill(slope, ("SEG_SIM_DAY_" + std::string(kFractions[f]) + "_SIZE_FRAC").c_str(), [=](int, int) { return 0.1 * (f + 1); },
                 "U_FRACTION");
        // The operations lie before the first storm, between the second and third, and between the
        // third and fourth. No operation lies between the first and second.
        Operations({{9, 100, 60}, {25, 40, 50}, {35, 30, 80}});
        Edit(storm, "SINGLE_STORM_TILLAGE_RESET_PORTION", "50");
        // Four more classes than the 21 numbered outputs, so that the slope's own class output has
        // some that no numbered output shows.
        Classes(25);
        // One size fraction and one numbered class stand for their families. The tests read all
        // five fractions and all 21 classes, so they depend on the run for the listed name filling
        // its siblings too.
        for (const char* name : {"SEG_RUNOFF_EVENT_RUNOFF_RATE", "SEG_RUNOFF_EVENT_DEL_RATE", "SEG_RUNOFF_EVENT_RUNOFF_DEL_RATE",
                                 "SEG_RUNOFF_EVENT_SED_CONC", "SEG_RUNOFF_EVENT_CLAY_SIZE_FRAC", "SEG_RUNOFF_EVENT_MANNINGS_N",
                                 "SEG_RUNOFF_EVENT_EROSIVITY", "SEG_RUNOFF_EVENT_OP_DEPTH", "SEG_RUNOFF_EVENT_TILL_SINCE_LAST",
                                 "SEG_RUNOFF_EVENT_SED_CLASS_01_MASS_P_WIDTH", "SLOPE_RUNOFF_EVENT_RUNOFF_RATE",
                                 "SLOPE_RUNOFF_EVENT_SED_CONC", "SLOPE_RUNOFF_EVENT_SED_CLASS_MASS_P_WIDTH",
                                 "SLOPE_RUNOFF_EVENT_TILL_SINCE_LAST", "SLOPE_RUNOFF_EVENT_OP_DEPTH"})
            outputs.push_back(name);
    }
    struct Operation {
        int day;
        double depthMm, portionPercent;
    };
    // Builds whole daily series in which a day without an operation has depth -1 and portion 0.
    // Since every day is written again, a later call replaces the earlier operations rather than
    // adding to them. Each day must lie below the number of simulated days, because it indexes the
    // vectors directly; of two operations on one day, the last one stays.
    void Operations(const std::vector<Operation>& ops) {
        std::vector<double> depth(static_cast<size_t>(days), -1), portion(static_cast<size_t>(days), 0);
        // The comma joins both assignments into the single statement of the loop body.
        for (const Operation& op : ops) depth[static_cast<size_t>(op.day)] = op.depthMm, portion[static_cast<size_t>(op.day)] = op.portionPercent;
        Fill(slope, "SEG_SIM_DAY_OP_DEPTH", [&](int d, int) { return depth[static_cast<size_t>(d)]; }, "U_MM");
        Fill(slope, "SEG_SIM_DAY_OP_PORTION_DIST", [&](int d, int) { return portion[static_cast<size_t>(d)]; }, "U_PERCENT");
    }
    /// The slope's sediment classes, each day's row of a segment its own and class k of row r
    /// holding 100 r + k lb/ft.
    void Classes(int count) {
        CAttr* classes = Hold(slope, "SLOPE_NUM_SED_CLASSES");
        classes->SetDimSize(count);
        AnnounceChange(classes);
        // Every day maps segment s to row s, so three rows of masses serve the whole simulation.
        Fill(slope, "SIM_DAY_BY_SEG", [&](int, int s) { return s; });
        CAttr* mass = Hold(slope, "SEG_SIM_DAY_SED_CLASS_MASS_P_WIDTH");
        // With at most 25 classes the rows cannot overlap: row 1 runs from 100 to 124 and row 2
        // from 200 to 224. A value thus tells both its segment and its class.
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < count; ++k) mass->SetFloat(100 * r + k, r, k, kVariantInterval, "U_POUND_P_FT");
        AnnounceChange(mass);
    }
    // The flags are read as integers. The default segment 0 also serves the slope's outputs, which
    // have the event as their only index.
    int Flag(const char* name, int event, int segment = 0) { return LayerCore::Param(slope, name)->GetInt(event, segment); }
};

TEST_F(EventOutputs, EachEventReadsItsDayAndItsNetRunoff) {
    Run(outputs);
    struct Case {
        const char* what;
        int event;
        double rate, del, runoffDel, conc;
        bool fractions;
    };
    // Event 0 shows the cutoff for small depths: 2 Mg/ha in 0.4 mm would be 2000 kg in 4 m3, or
    // 500000 ppm, yet 0 is expected. Event 2 keeps its concentration without a rate, as that needs
    // only mass and depth. Event 3 gives 0 for its delivery although its day holds 1 Mg/ha.
    const Case cases[] = {
        {"0.4 mm carries no concentration", 0, 0.2, 2, 2, 0, true},
        {"5 mm with 1 Mg/ha", 1, 2.5, 1, 1, 20000, true},
        {"a storm of no duration has no rate", 2, 0, 1, 1, 20000, true},
        {"no net runoff", 3, 0, 0, 0, 0, false},
    };
    for (const Case& c : cases)
        for (int s = 0; s < 3; ++s) {
            EXPECT_NEAR(At("SEG_RUNOFF_EVENT_RUNOFF_RATE", c.event, s, "U_RATE_MM_P_HR"), c.rate, 1e-9) << c.what;
            EXPECT_NEAR(At("SEG_RUNOFF_EVENT_DEL_RATE", c.event, s, "U_MG_P_HA"), c.del, 1e-9) << c.what;
            EXPECT_NEAR(At("SEG_RUNOFF_EVENT_RUNOFF_DEL_RATE", c.event, s, "U_MG_P_HA"), c.runoffDel, 1e-9) << c.what;
            EXPECT_NEAR(At("SEG_RUNOFF_EVENT_SED_CONC", c.event, s, "U_PPM"), c.conc, 1e-6) << c.what;
            for (int f = 0; f < 5; ++f) {
                const std::string name = "SEG_RUNOFF_EVENT_" + std::string(kFractions[f]) + "_SIZE_FRAC";
                // The no value is a marker that is stored as it is, so it is compared exactly;
                // computed fractions get a tolerance.
                if (c.fractions)
                    EXPECT_NEAR(At(name.c_str(), c.event, s, "U_FRACTION"), 0.1 * (f + 1), 1e-9) << c.what << name;
                else
                    EXPECT_EQ(At(name.c_str(), c.event, s), NV) << c.what << name;
            }
            // Manning's n and the erosivity depend on the day alone, so they are expected even for
            // the event without net runoff: event 3 reads 0.04 and 60 from day 40.
            EXPECT_NEAR(At("SEG_RUNOFF_EVENT_MANNINGS_N", c.event, s), (c.event + 1) * 10 / 1000.0, 1e-12) << c.what;
            EXPECT_NEAR(At("SEG_RUNOFF_EVENT_EROSIVITY", c.event, s, "U_METRIC_EROS_STORM"), (c.event + 1) * 15, 1e-9) << c.what;
        }
    // The slope is the bottom of its first section.
    EXPECT_NEAR(At("SLOPE_RUNOFF_EVENT_SED_CONC", 1, 0, "U_PPM"), 20000, 1e-6);
    EXPECT_NEAR(At("SLOPE_RUNOFF_EVENT_RUNOFF_RATE", 0, 0, "U_RATE_MM_P_HR"), 0.2, 1e-9);

    // Another sediment approach reports no size fractions.
    Edit(slope, "SLOPE_SEDIMENT_APPROACH_CHOICE", "SLOPE_SEDIMENT_APPROACH_CHOICE_BY_BIN");
    Run(outputs);
    EXPECT_EQ(At("SEG_RUNOFF_EVENT_CLAY_SIZE_FRAC", 1, 0), NV);
}

TEST_F(EventOutputs, TheConcentrationAgreesWithPythonsUnits) {
    // A machine without python3 skips the test instead of failing it.
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    Run(outputs);
    // 1 Mg/ha in 5 mm of runoff: 1000 kg in 50 m3 of water per hectare, in mg/L.
    const testenv::CommandResult run =
        testenv::Run("python3 -c 'kg=1.0*1000; m3=5/1000*10000; print(repr(kg*1e6/(m3*1000)))'");
    double mgPerL = 0;
    // Text that does not start with a number, such as a shell or python error, fails the
    // extraction and is shown in the message.
    ASSERT_TRUE(std::istringstream(run.output) >> mgPerL) << run.output;
    EXPECT_NEAR(mgPerL, 20000, 1e-9);
    // ppm is compared directly with mg/L, which takes a litre of water as 1 kg.
    EXPECT_NEAR(At("SEG_RUNOFF_EVENT_SED_CONC", 1, 2, "U_PPM"), mgPerL, 1e-6);
}

TEST_F(EventOutputs, TheLastDisturbingOperationAndWhetherTheSoilWasTilledSinceTheLastStorm) {
    Run(outputs);
    // Day 9 disturbs 60 %, day 25 exactly the reset portion (not counted), day 35 80 %.
    const double depth[] = {100, 100, 100, 30};
    // Depth and flag answer different questions. Event 1 has no operation after day 10, so its
    // flag is 0 while the depth of day 9 stays 100. At event 2 the 50 % of day 25 does not exceed
    // the limit, so the depth stays 100 instead of 40. Day 35 then gives event 3 both a new depth
    // of 30 and a flag of 1.
    const int tilled[] = {1, 0, 0, 1};
    for (int e = 0; e < 4; ++e) {
        EXPECT_NEAR(At("SEG_RUNOFF_EVENT_OP_DEPTH", e, 1, "U_MM"), depth[e], 1e-9) << e;
        EXPECT_EQ(Flag("SEG_RUNOFF_EVENT_TILL_SINCE_LAST", e, 1), tilled[e]) << e;
        EXPECT_EQ(Flag("SLOPE_RUNOFF_EVENT_TILL_SINCE_LAST", e), tilled[e]) << e;
    }
    // Without an operation before the first storm, the end of the simulation carries over.
    Operations({{50, 7, 70}});
    Run(outputs);
    EXPECT_NEAR(At("SEG_RUNOFF_EVENT_OP_DEPTH", 0, 0, "U_MM"), 7, 1e-9);
    EXPECT_EQ(Flag("SEG_RUNOFF_EVENT_TILL_SINCE_LAST", 0), 1);
    // The operation on day 50 follows the last storm on day 40, so it counts for event 0 by
    // wrapping round. Event 1 looks back only to event 0 and finds nothing.
    EXPECT_EQ(Flag("SEG_RUNOFF_EVENT_TILL_SINCE_LAST", 1), 0);
}

TEST_F(EventOutputs, TwentyOneNumberedClassesAndEveryClassOnTheSlope) {
    Run(outputs);
    // Segment 2 reads row 2, so class 1 is 200 and class 21 is 220.
    for (int k = 1; k <= 21; ++k)
        EXPECT_NEAR(At(ClassName(k).c_str(), 0, 2, "U_POUND_P_FT"), 200 + k - 1, 1e-9) << k;
    // The second index is the class here, not a segment, and the masses are those of the bottom
    // segment: class index 24 holds 224.
    for (int k = 0; k < 25; ++k)
        EXPECT_NEAR(At("SLOPE_RUNOFF_EVENT_SED_CLASS_MASS_P_WIDTH", 0, k, "U_POUND_P_FT"), 200 + k, 1e-9) << k;
    Classes(10);
    Run(outputs);
    // The earlier run had 25 classes, so the outputs from 11 on held masses that must now be
    // replaced by the no value. Class 10 is the last with a mass, 109 on segment 1.
    for (int k = 1; k <= 21; ++k)
        if (k <= 10)
            EXPECT_NEAR(At(ClassName(k).c_str(), 1, 1, "U_POUND_P_FT"), 100 + k - 1, 1e-9) << k;
        else
            EXPECT_EQ(At(ClassName(k).c_str(), 1, 1), NV) << "beyond the classes: " << k;
}

// The first run fills the outputs with real values, so the second has to overwrite them and not
// merely leave them untouched.
TEST_F(EventOutputs, TheNormalModelGivesNoValueEverywhere) {
    Run(outputs);
    Choose(kNormal);
    EventDates({kNoValueInt});
    Run(outputs);
    for (const char* name : outputs) {
        CAttr* attr = LayerCore::Param(slope, name);
        // The tillage flags are integers and have their own no value, so they need the integer
        // read.
        if (std::string(name).find("TILL_SINCE_LAST") != std::string::npos)
            EXPECT_EQ(attr->GetInt(0, 0), kNoValueInt) << name;
        else
            EXPECT_EQ(attr->GetFloat(0, 0, kVariantInterval, nullptr), NV) << name;
    }
}

/// The chain from the event runoff depth: adjusted down the section, then the event outputs,
/// then the event's simulation day.
struct EventDayChain : EventChainEngine {};

TEST_F(EventDayChain, TheEventsDayCarriesTheAdjustedRunoffAndItsRate) {
    Choose(kUserEntered);
    Events({10, 20});
    Fill(day, "STORM_SEQ_SIM_DAY_DURATION", [](int, int) { return 2.0; }, "U_HOURS");
    Lengths({50, 50, 50});
    Sections({{0, 2, false, 1}});
    EventInput("SEG_RUNOFF_EVENT_RUNOFF_DEPTH", [](int, int) { return 0.5; }, "U_INCH");
    Fill(slope, "SEG_SIM_DAY_EROSION_LENGTH_TO_BOTTOM", [](int, int s) { return (s + 1) * 50.0; }, "U_FOOT");
    Fill(slope, "SEG_SIM_DAY_STRIP_ADD_WIDTH", [](int, int) { return 0.0; }, "U_FOOT");
    Fill(slope, "SEG_SIM_DAY_SED_LOAD", [](int, int) { return 0.0; }, "U_POUND_P_FT");
    // Only the day outputs are requested. The adjusted depth, which the other fixture stores by
    // hand, has to be calculated on the way.
    Run({"SEG_SIM_DAY_EVENT_RUNOFF", "SEG_SIM_DAY_EVENT_RUNOFF_RATE", "SLOPE_SIM_DAY_EVENT_RUNOFF"});
    CAttr* dayRunoff = LayerCore::Param(slope, "SEG_SIM_DAY_EVENT_RUNOFF");
    CAttr* dayRate = LayerCore::Param(slope, "SEG_SIM_DAY_EVENT_RUNOFF_RATE");
    EXPECT_NEAR(dayRunoff->GetFloat(20, 2, kVariantInterval, "U_INCH"), 0.5, 1e-9) << "the net depth at the bottom";
    // 0.5 inch is 12.7 mm, which over 2 hours gives 6.35 mm/h.
    EXPECT_NEAR(dayRate->GetFloat(20, 2, kVariantInterval, "U_RATE_MM_P_HR"), 0.5 * 25.4 / 2, 1e-9) << "over 2 h";
    // A day between events holds 0, not the no value.
    EXPECT_EQ(dayRunoff->GetFloat(21, 2, kVariantInterval, "U_INCH"), 0) << "a day without an event";
    EXPECT_NEAR(LayerCore::Param(slope, "SLOPE_SIM_DAY_EVENT_RUNOFF")->GetFloat(10, 0, kVariantInterval, "U_INCH"), 0.5, 1e-9);
    EXPECT_NEAR(dayRunoff->GetFloat(10, 0, kVariantInterval, "U_INCH"), 0.5, 1e-9) << "the same depth at the top";
}

}  // namespace
