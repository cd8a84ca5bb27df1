// Flow-path routing: the degradation weight of a section, one day of a flow path through no
// element, a channel and an impoundment worked by hand, a router's days each as if routed alone,
// and the engine routing a valley that takes the sections on both its sides, by segment and by
// bin, with dry days written as zeros, and days whose inputs repeat an earlier day's routed as it.
#include "science/slope/flow_routing.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "tests/science/slope/day_inputs.h"
#include "tests/science/slope/hyd_core.h"
#include "tests/science/slope/profile_record.h"
#include "tests/science/slope/slope_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::SlopeCore;

TEST(SectionDegradWeight, IsAFixedShareUpToAHundredFeetAndDecaysBeyond) {
    EXPECT_DOUBLE_EQ(SectionDegradWeight(50), 0.45);
    EXPECT_DOUBLE_EQ(SectionDegradWeight(100), 0.45);
    EXPECT_NEAR(SectionDegradWeight(200), 0.45 * std::exp(-1.1), 1e-15);
}

/// A day of 10 lb/ft in two classes (3 : 1) with their fall velocities, at the middle of the
/// slope, whose design storm brings the same load in 0.01 ft3/s per ft.
FlowPathDayIn TwoClassDay() {
    FlowPathDayIn in;
    in.length = 200;
    in.discharge = 0.002;
    in.designDischarge = 0.01;
    in.load = in.designLoad = 10;
    in.degrad = 12;
    in.weightedDegrad = 12 * 0.3;
    in.classLoad = {7.5, 2.5};
    in.weightedClassLoad = {7.5 * 0.01, 2.5 * 0.02};
    in.position = 0.5;
    return in;
}

TEST(RouteFlowPathDay, WithoutElementsTheLoadPassesAndTheDegradationStays) {
    const FlowPathDayIn in = TwoClassDay();
    for (const auto& elements : {std::vector<HydElement>{}, std::vector<HydElement>{{HydElement::kOther, 5, 50}}}) {
        const FlowPathDayOut out = RouteFlowPathDay(in, elements);
        EXPECT_DOUBLE_EQ(out.runoffIn, 0.002 * 3600);
        EXPECT_DOUBLE_EQ(out.runoffOut, out.runoffIn);
        EXPECT_DOUBLE_EQ(out.loadIn, 10);
        EXPECT_DOUBLE_EQ(out.loadOut, 10) << "a path without elements passes its load";
        EXPECT_DOUBLE_EQ(out.deliveryIn, 10.0 / 200 * 21.78);
        EXPECT_DOUBLE_EQ(out.deliveryOut, out.deliveryIn);
        EXPECT_DOUBLE_EQ(out.degradRatio, 0.3);
        EXPECT_DOUBLE_EQ(out.degradOut, 12);
        testenv::ExpectNear(out.sharesIn, {0.75, 0.25}, "shares in");
        testenv::ExpectNear(out.sharesOut, {0.75, 0.25}, "shares out");
    }
}

TEST(RouteFlowPathDay, AnImpoundmentAloneLeavesTheDegradationLoad) {
    const FlowPathDayOut out = RouteFlowPathDay(TwoClassDay(), {{HydElement::kImpoundment, 0, 50}});
    EXPECT_LT(out.loadOut, 10);
    EXPECT_DOUBLE_EQ(out.degradOut, 12) << "no channel: the product of channel ratios stays 1";
}

/// The channel of 1 % and then the impoundment of 50 % in one class falling at 0.01 ft/s,
/// worked from the transport capacity and the settling relations.
TEST(RouteFlowPathDay, AChannelThenAnImpoundmentByHand) {
    FlowPathDayIn in = TwoClassDay();
    in.classLoad = {10};
    in.weightedClassLoad = {10 * 0.01};
    const std::vector<HydElement> elements = {{HydElement::kChannel, 1, 0}, {HydElement::kImpoundment, 0, 50}};
    const double capacity = 96670.25 * std::pow(std::sin(std::atan(0.01)), 1.16) * 0.01;
    ASSERT_LT(capacity, 10) << "the channel must deposit";
    const double phi = 0.01 * 111.11111111111111 / 0.01;
    const double channel = 1 - phi / (phi + 1) * (10 - capacity) / 10;
    const double pond = std::exp(-std::exp(0.0973 * 50) * 0.01);
    EXPECT_NEAR(channel, 0.4675, 5e-4);
    EXPECT_NEAR(pond, 0.2735, 5e-4);
    const FlowPathDayOut out = RouteFlowPathDay(in, elements);
    EXPECT_NEAR(out.loadOut, 10 * channel * pond, 1e-9);
    EXPECT_NEAR(out.deliveryOut, 10 * channel * pond / 200 * 21.78, 1e-9);
    const double a = 1 - std::pow(0.5, 1.5);
    EXPECT_NEAR(out.degradOut, (1 - (0.2 * a + 0.3) * (1 - channel)) * 12, 1e-9);

    // At the bottom of the slope a = 0: only the degradation ratio scales the channel's effect.
    in.position = 1;
    EXPECT_NEAR(RouteFlowPathDay(in, elements).degradOut, (1 - 0.3 * (1 - channel)) * 12, 1e-9);
    // Without a design load no element acts.
    in.designLoad = 0;
    EXPECT_DOUBLE_EQ(RouteFlowPathDay(in, elements).loadOut, 10);
}

TEST(RouteFlowPathDay, NoDegradationLoadGivesTheRatioOneAndNoLoadNoShares) {
    FlowPathDayIn in;
    in.classLoad = {0, 0, 0};
    in.weightedClassLoad = {0, 0, 0};
    const FlowPathDayOut out = RouteFlowPathDay(in, {{HydElement::kChannel, 1, 0}});
    EXPECT_DOUBLE_EQ(out.degradRatio, 1);
    EXPECT_DOUBLE_EQ(out.deliveryIn, 0) << "no contributing length";
    testenv::ExpectNear(out.sharesIn, {0, 0, 0}, "no load");
}

/// One router over a path's days keeps its arrays and last position between them: each day
/// must still be the day routed alone, after a day that deposited, moved or carried nothing.
TEST(FlowPathRouter, EachDayIsTheDayRoutedAlone) {
    const std::vector<HydElement> elements = {{HydElement::kChannel, 1, 0}, {HydElement::kImpoundment, 0, 50}};
    std::vector<FlowPathDayIn> days(5, TwoClassDay());
    days[1].position = 1;
    days[2].designLoad = 0;
    days[3].classLoad = {0, 0};
    days[3].weightedClassLoad = {0, 0};
    days[3].load = days[3].designLoad = 0;
    days[4].classLoad = {1, 9};
    FlowPathRouter router(elements);
    for (size_t k = 0; k < days.size(); ++k) {
        const FlowPathDayOut& kept = router.Day(days[k]);
        const FlowPathDayOut alone = RouteFlowPathDay(days[k], elements);
        const double got[] = {kept.runoffIn,    kept.runoffOut,   kept.loadIn,    kept.loadOut,
                              kept.deliveryIn, kept.deliveryOut, kept.degradOut, kept.degradRatio};
        const double want[] = {alone.runoffIn,    alone.runoffOut,   alone.loadIn,    alone.loadOut,
                               alone.deliveryIn, alone.deliveryOut, alone.degradOut, alone.degradRatio};
        for (size_t i = 0; i < std::size(got); ++i) EXPECT_EQ(got[i], want[i]) << "day " << k << " value " << i;
        EXPECT_EQ(kept.sharesIn, alone.sharesIn) << "day " << k;
        EXPECT_EQ(kept.sharesOut, alone.sharesOut) << "day " << k;
    }
}

/// A valley of 100 ft at 6 % and 100 ft rising at 4 %: two segments, a backslope and a
/// frontslope section both draining to the flow path at the valley, 100 ft from the top; a
/// second flow path at the top of the rise takes no section.
/// Segment s carries (s + 1) lb/ft a day, three times that by the design storm and in its
/// degradation load, in five classes of shares 0.1 to 0.3.
struct Valley : testenv::SlopeTest {
    int days = 0;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        using testenv::ProfileRecordRow;
        slope = catalog.Slope(
            "valley", 20231213,
            testenv::ProfileRecord({100, 100}, {6, -4}, {{0, 0, false}, {1, 1, true}}) +
                ProfileRecordRow("Int", "NUM_FLOW_PATH_BELOW_SECTION", "NUM_SECTIONS", {"1", "1"}) +
                testenv::ProfileDimension("NUM_FLOW_PATHS", 2) +
                ProfileRecordRow("Flt", "FLOW_PATH_HORIZ", "NUM_FLOW_PATHS", {"100", "200"}, "U_FOOT"));
        ASSERT_NE(slope, nullptr);
        ASSERT_EQ(SlopeCore::Values(slope, "FLOW_PATH_HORIZ", "U_FOOT"), (std::vector<double>{100, 200}))
            << "the stored flow paths stay as the slope starts";
        for (const char* name : {"SEGMENT", "NUM_SECTIONS", "FLOW_PATH_SED_LOAD_OUT_P_WIDTH", "FLOW_PATH_SIZE_CLASS_IN"})
            SlopeCore::Param(slope, name);
        catalog.Run();
        days = SlopeCore::Param(slope, "DAY_IN_SIM")->GetSize();
        ASSERT_GT(days, 3);
        ASSERT_EQ(SlopeCore::Values(slope, "FLOW_PATH_HORIZ"), (std::vector<double>{100, 200}));
        ASSERT_EQ(SlopeCore::Values(slope, "NUM_FLOW_PATH_BELOW_SECTION", nullptr), (std::vector<double>{1, 1}));
        ASSERT_EQ(SlopeCore::Values(slope, "BOTTOM_SEG_IN_SECTION", nullptr), (std::vector<double>{0, 1}));
        // Five sediment classes held as an input, whatever approach a test stores.
        CAttr* classes = SlopeCore::Param(slope, "SLOPE_NUM_SED_CLASSES");
        classes->SetCalcFn("");
        classes->SetCustom(true);
        classes->SetDimSize(5);
        ASSERT_EQ(classes->GetSize(), 5);
        Fill("SEG_SIM_DAY_SED_LOAD", [](int, int s) { return s + 1.0; }, "U_POUND_P_FT");
        Fill("SEG_SIM_DAY_DESIGN_STORM_SED_LOAD", [](int, int s) { return 3 * (s + 1.0); }, "U_POUND_P_FT");
        Fill("SEG_SIM_DAY_DEGRAD_LOAD", [](int, int s) { return 3 * (s + 1.0); }, "U_POUND_P_FT");
        Fill("SEG_SIM_DAY_DISCHARGE", [](int, int s) { return 0.001 * (s + 1); }, "U_FT3_P_FT_P_SEC");
        Fill("SEG_SIM_DAY_DESIGN_STORM_DISCHARGE", [](int, int) { return 0.01; }, "U_FT3_P_FT_P_SEC");
        Fill("SEG_SIM_DAY_PARTICLE_FRAC", [](int, int c) { return kShares[c]; }, "U_FRACTION");
        // Sizing the native class names gives their count as many entries, as the classes do.
        SlopeCore::Param(slope, "SED_NATIVE_PART_CLASS_NAMES")->SetDimSize(5);
        Fill("SLOPE_ADJ_NUM_PARTICLE_SIZE_CLASSES", [](int, int) { return 5; });
        Fill("SED_NATIVE_FALL_VEL", [](int c, int) { return 0.001 * (c + 1); }, "U_FT_P_SEC");
    }
    static constexpr double kShares[5] = {0.1, 0.3, 0.2, 0.25, 0.15};
    void Fill(const char* name, const std::function<double(int, int)>& value, const char* unit = nullptr) {
        testenv::FillInput(slope, name, value, unit);
    }
    /// Which of the two sections erode on each day: bit 0 the backslope, bit 1 the frontslope.
    void Erosivity(const std::function<int(int)>& bits) {
        Fill("SECTION_SIM_DAY_HAVE_EROSIVITY", [&](int d, int s) { return (bits(d) >> s) & 1; });
    }
    double Out(const char* name, int day, int column = 0, const char* unit = nullptr) {
        return SlopeCore::Param(slope, name)->GetFloat(day, column, kVariantInterval, unit);
    }
    /// The class output of the valley's path for class c, at the flat index 0 + c x 2.
    double ClassOut(const char* name, int day, int c) { return Out(name, day, 2 * c, "U_FRACTION"); }
};

TEST_F(Valley, EverySectionThatErodesBringsItsLoadAndADryDayWritesZeros) {
    // Day 0 only the backslope erodes, day 1 only the frontslope, day 2 both, day 3 neither.
    Erosivity([](int d) { return d % 4 == 0 ? 1 : d % 4 == 1 ? 2 : d % 4 == 2 ? 3 : 0; });
    catalog.Run();
    const double expected[4] = {1, 2, 3, 0};
    for (int d = 0; d < 4; ++d) {
        EXPECT_NEAR(Out("FLOW_PATH_SED_LOAD_IN_P_WIDTH", d, 0, "U_POUND_P_FT"), expected[d], 1e-12) << d;
        EXPECT_NEAR(Out("FLOW_PATH_SED_LOAD_OUT_P_WIDTH", d, 0, "U_POUND_P_FT"), expected[d], 1e-12)
            << d << ": the default flow path passes its load";
        EXPECT_NEAR(Out("FLOW_PATH_RUNOFF_IN_P_WIDTH", d, 0, "U_FT3_P_FT"), 0.001 * expected[d] * 3600, 1e-9) << d;
        // Both sections count towards the contributing length, eroding or not.
        EXPECT_NEAR(Out("FLOW_PATH_SED_DEL_IN_P_WIDTH", d, 0, "U_TON_P_AC"), expected[d] / 200 * 21.78, 1e-12) << d;
        // The degradation load is the larger of the two loads, here three times the load.
        EXPECT_NEAR(Out("FLOW_PATH_DEGRAD_LOAD_OUT", d, 0, "U_POUND_P_FT"), 3 * expected[d], 1e-9) << d;
        for (int c = 0; c < 5; ++c) {
            const double share = d % 4 == 3 ? 0 : kShares[c];
            EXPECT_NEAR(ClassOut("FLOW_PATH_SIZE_CLASS_IN", d, c), share, 1e-12) << d << " " << c;
            EXPECT_NEAR(ClassOut("FLOW_PATH_SIZE_CLASS_OUT", d, c), share, 1e-12) << d << " " << c;
        }
    }
    // The path that no section drains to gets zeros on every day.
    for (const char* name : {"FLOW_PATH_RUNOFF_IN_P_WIDTH", "FLOW_PATH_RUNOFF_OUT_P_WIDTH", "FLOW_PATH_SED_LOAD_IN_P_WIDTH",
                             "FLOW_PATH_SED_LOAD_OUT_P_WIDTH", "FLOW_PATH_SED_DEL_IN_P_WIDTH",
                             "FLOW_PATH_SED_DEL_OUT_P_WIDTH", "FLOW_PATH_DEGRAD_LOAD_OUT"})
        for (int d = 0; d < days; ++d) ASSERT_EQ(Out(name, d, 1), 0) << name << " " << d;
    for (int c = 0; c < 5; ++c)
        for (int d = 0; d < days; ++d) ASSERT_EQ(Out("FLOW_PATH_SIZE_CLASS_OUT", d, 1 + 2 * c), 0) << c << " " << d;
}

TEST_F(Valley, ARerunWritesZerosOverTheDaysThatNoLongerErode) {
    Erosivity([](int) { return 3; });
    catalog.Run();
    ASSERT_GT(ClassOut("FLOW_PATH_SIZE_CLASS_IN", 1, 2), 0);
    Fill("SEG_SIM_DAY_SED_CLASS_CLAY_FRAC", [](int, int) { return 0.4; }, "U_FRACTION");
    SlopeCore::Param(slope, "SLOPE_SEDIMENT_APPROACH")->SetStr("SEDIMENT_APPROACH_BY_BIN", 0, 0, kVariantInterval,
                                                               nullptr);
    AnnounceChange(SlopeCore::Param(slope, "SLOPE_SEDIMENT_APPROACH"));
    catalog.Run();
    ASSERT_NEAR(ClassOut("FLOW_PATH_SED_CLASS_CLAY_FRAC", 1, 2), 0.4, 1e-12) << "the bin approach writes compositions";
    Erosivity([](int d) { return d == 1 ? 0 : 3; });
    catalog.Run();
    for (const char* name : {"FLOW_PATH_SIZE_CLASS_IN", "FLOW_PATH_SIZE_CLASS_OUT", "FLOW_PATH_SED_CLASS_CLAY_FRAC",
                             "FLOW_PATH_SED_LOAD_IN_P_WIDTH"}) {
        EXPECT_EQ(Out(name, 1, 0), 0) << name << ": a day that no longer erodes";
        EXPECT_GT(Out(name, 2, 0), 0) << name;
    }
}

TEST_F(Valley, TheClassesSettleInTheElementsOfTheFlowPathObject) {
    Erosivity([](int) { return 3; });
    CFileObj* pond = catalog.File("hydraulic-element-flow-paths\\pond",
                 testenv::FlowPathObjectRecord(20231213, {"HYD_ELEMENT_TYPE_IMPOUNDMENT"}, {"HYD_ELEM_IMPOUND_SDR_6_4"},
                                               {50})
                     .c_str());
    CAttr* pointer = SlopeCore::Param(slope, "HYD_ELEM_FLOW_PATH_PTR");
    ASSERT_EQ(pointer->SetStr("hydraulic-element-flow-paths\\pond", 0, 0, kVariantInterval, nullptr), 1);
    AnnounceChange(pointer);
    catalog.Run();
    // The pond's start function sets its efficiency from its outlet class: ln(10000) / 0.0973.
    const double efficiency = std::log(10000.0) / 0.0973;
    ASSERT_NE(pond, nullptr);
    ASSERT_NEAR(SlopeCore::Param(pond, "HYD_ELEMENT_TRAP_EFF")->GetFloat(0, 0, kVariantInterval, "U_PERCENT"), efficiency,
                1e-9);
    // The design load of both sections, 9 lb/ft, settles class by class in the pond.
    double passed = 0;
    std::vector<double> passing(5);
    for (int c = 0; c < 5; ++c) {
        passing[c] = kShares[c] * 9 * std::exp(-std::exp(0.0973 * efficiency) * 0.001 * (c + 1));
        passed += passing[c];
    }
    EXPECT_NEAR(Out("FLOW_PATH_SED_LOAD_OUT_P_WIDTH", 0, 0, "U_POUND_P_FT"), 3 * passed / 9, 1e-9);
    for (int c = 0; c < 5; ++c)
        EXPECT_NEAR(ClassOut("FLOW_PATH_SIZE_CLASS_OUT", 0, c), passing[c] / passed, 1e-9) << c;
    EXPECT_NEAR(Out("FLOW_PATH_DEGRAD_LOAD_OUT", 0, 0, "U_POUND_P_FT"), 9, 1e-9) << "no channel";
}

TEST_F(Valley, NoNativeClassesUnderTheSegmentApproachSettleWithoutVelocityAndAreToldOnce) {
    Erosivity([](int) { return 3; });
    Fill("SLOPE_ADJ_NUM_PARTICLE_SIZE_CLASSES", [](int, int) { return 0; });
    testenv::MessageCapture messages;
    catalog.Run();
    int told = 0;
    for (const std::string& key : testenv::MessageCapture::Keys()) told += key == "MB_FLOW_ROUTING_NO_NATIVE_CLASSES";
    EXPECT_EQ(told, 1);
    EXPECT_NEAR(Out("FLOW_PATH_SED_LOAD_OUT_P_WIDTH", 0, 0, "U_POUND_P_FT"), 3, 1e-12);
}

/// Every value of each routing output, by bin too.
std::vector<std::vector<double>> RoutingOutputs(CSubObj* slope) {
    std::vector<std::vector<double>> outputs;
    for (const char* name :
         {"FLOW_PATH_RUNOFF_IN_P_WIDTH", "FLOW_PATH_RUNOFF_OUT_P_WIDTH", "FLOW_PATH_SED_LOAD_IN_P_WIDTH",
          "FLOW_PATH_SED_LOAD_OUT_P_WIDTH", "FLOW_PATH_SED_DEL_IN_P_WIDTH", "FLOW_PATH_SED_DEL_OUT_P_WIDTH",
          "FLOW_PATH_DEGRAD_LOAD_OUT", "FLOW_PATH_SIZE_CLASS_IN", "FLOW_PATH_SIZE_CLASS_OUT",
          "FLOW_PATH_SED_CLASS_CLAY_FRAC", "FLOW_PATH_SED_CLASS_SAND_FRAC"}) {
        const auto* floats = dynamic_cast<const CFloat*>(SlopeCore::Param(slope, name));
        if (!floats) {
            ADD_FAILURE() << name;
            continue;
        }
        const double* values = floats->Values().GetData();
        outputs.emplace_back(values, values + floats->Values().GetSize());
    }
    return outputs;
}

/// An input of the valley changed on one day of inputs that repeat every three days.
struct RepeatCase {
    const char* approach;
    const char* input;
};

class ValleyRepeats : public Valley, public ::testing::WithParamInterface<RepeatCase> {
protected:
    static constexpr int kChangedDay = 10;
    /// The inputs of each day d as those of day dayOf(d): period-3 values, the case's input
    /// changed on kChangedDay.
    void Inputs(const std::function<int(int)>& dayOf) {
        const std::string changed = GetParam().input;
        // The change on the first column alone, so that a class's share moves.
        auto value = [&](const char* name, double base, int d, int column = 0) {
            return changed == name && dayOf(d) == kChangedDay && column == 0 ? 1.5 * base : base;
        };
        auto phase = [&](int d) { return dayOf(d) % 3; };
        Fill("SEG_SIM_DAY_SED_LOAD", [&](int d, int s) { return value("SEG_SIM_DAY_SED_LOAD", (s + 1.0) * (phase(d) + 1), d); },
             "U_POUND_P_FT");
        Fill("SEG_SIM_DAY_DESIGN_STORM_SED_LOAD",
             [&](int d, int s) { return value("SEG_SIM_DAY_DESIGN_STORM_SED_LOAD", 3 * (s + 1.0) + phase(d), d); },
             "U_POUND_P_FT");
        Fill("SEG_SIM_DAY_DEGRAD_LOAD", [&](int d, int s) { return value("SEG_SIM_DAY_DEGRAD_LOAD", 2 * (s + 1.0) + phase(d), d); },
             "U_POUND_P_FT");
        Fill("SEG_SIM_DAY_DISCHARGE", [&](int d, int s) { return value("SEG_SIM_DAY_DISCHARGE", 0.001 * (s + 1 + phase(d)), d); },
             "U_FT3_P_FT_P_SEC");
        Fill("SEG_SIM_DAY_DESIGN_STORM_DISCHARGE",
             [&](int d, int) { return value("SEG_SIM_DAY_DESIGN_STORM_DISCHARGE", 0.01 * (1 + phase(d)), d); },
             "U_FT3_P_FT_P_SEC");
        // The flat (day, segment) rows of class c: the shares turned by the phase.
        Fill("SEG_SIM_DAY_PARTICLE_FRAC",
             [&](int r, int c) { return value("SEG_SIM_DAY_PARTICLE_FRAC", kShares[(c + phase(r % days)) % 5], r % days, c); },
             "U_FRACTION");
        Fill("SEG_SIM_DAY_SED_CLASS_FALL_VEL",
             [&](int r, int c) { return value("SEG_SIM_DAY_SED_CLASS_FALL_VEL", 0.001 * (c + 1 + phase(r % days)), r % days, c); },
             "U_FT_P_SEC");
        Fill("SEG_SIM_DAY_SED_CLASS_SAND_FRAC",
             [&](int r, int c) { return value("SEG_SIM_DAY_SED_CLASS_SAND_FRAC", 0.1 * (1 + phase(r % days)) + 0.01 * c, r % days, c); },
             "U_FRACTION");
        // Both sections erode but on the days of phase 2, when only the backslope does; the
        // change stops the frontslope.
        Fill("SECTION_SIM_DAY_HAVE_EROSIVITY", [&](int d, int s) {
            if (changed == "SECTION_SIM_DAY_HAVE_EROSIVITY" && dayOf(d) == kChangedDay) return s == 0 ? 1.0 : 0.0;
            return phase(d) == 2 && s == 1 ? 0.0 : 1.0;
        });
    }
};

TEST_P(ValleyRepeats, ADayChangedInOneInputIsRoutedAloneAndEveryOtherDayAsItsPeriodsDay) {
    // A channel and a pond, so that the design storm and the classes' velocities count.
    catalog.File("hydraulic-element-flow-paths\\channel-pond",
                 testenv::FlowPathObjectRecord(20231213, {"HYD_ELEMENT_TYPE_CHANNEL", "HYD_ELEMENT_TYPE_IMPOUNDMENT"},
                                               {"HYD_ELEM_IMPOUND_SDR_15", "HYD_ELEM_IMPOUND_SDR_6_4"}, {50, 50})
                     .c_str());
    CAttr* pointer = SlopeCore::Param(slope, "HYD_ELEM_FLOW_PATH_PTR");
    ASSERT_EQ(pointer->SetStr("hydraulic-element-flow-paths\\channel-pond", 0, 0, kVariantInterval, nullptr), 1);
    AnnounceChange(pointer);
    catalog.Run();
    // A channel of 0.5 % grade, where the design discharge moves the deposition.
    CAttr* grade = SlopeCore::Param(GetParamPtrAt("HYD_ELEM_FLOW_PATH_PTR", slope, 0), "HYD_ELEMENT_GRADE_IN_PATH");
    ASSERT_NE(grade, nullptr);
    grade->SetFloat(0.5, 0, 0, kVariantInterval, "U_PERCENT_SLOPE");
    AnnounceChange(grade);
    SlopeCore::Param(slope, "SLOPE_SEDIMENT_APPROACH")->SetStr(GetParam().approach, 0, 0, kVariantInterval, nullptr);
    AnnounceChange(SlopeCore::Param(slope, "SLOPE_SEDIMENT_APPROACH"));
    ASSERT_GT(days, 3 * kChangedDay);
    auto sameDay = [](int d) { return d; };
    Inputs([](int d) { return d % 3; });  // no day changed
    catalog.Run();
    const auto periodic = RoutingOutputs(slope);
    Inputs(sameDay);
    catalog.Run();
    const auto changed = RoutingOutputs(slope);
    Inputs([](int) { return kChangedDay; });  // every day the changed day
    catalog.Run();
    const auto alone = RoutingOutputs(slope);
    ASSERT_EQ(changed.size(), periodic.size());
    bool seen = false;
    for (size_t o = 0; o < changed.size(); ++o) {
        const std::vector<double>& values = changed[o];
        ASSERT_EQ(values.size() % days, 0u);
        for (size_t i = 0; i < values.size(); ++i) {
            const int d = static_cast<int>(i % days);
            const double expected = d == kChangedDay ? alone[o][i] : periodic[o][i];
            ASSERT_EQ(std::bit_cast<std::uint64_t>(values[i]), std::bit_cast<std::uint64_t>(expected))
                << "output " << o << " index " << i << " day " << d;
            seen = seen || (d == kChangedDay && values[i] != periodic[o][i]);
        }
    }
    EXPECT_TRUE(seen) << "the change reaches an output";
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, ValleyRepeats,
    ::testing::Values(RepeatCase{"SEDIMENT_APPROACH_BY_SEGMENT", "SEG_SIM_DAY_SED_LOAD"},
                      RepeatCase{"SEDIMENT_APPROACH_BY_SEGMENT", "SEG_SIM_DAY_DESIGN_STORM_SED_LOAD"},
                      RepeatCase{"SEDIMENT_APPROACH_BY_SEGMENT", "SEG_SIM_DAY_DEGRAD_LOAD"},
                      RepeatCase{"SEDIMENT_APPROACH_BY_SEGMENT", "SEG_SIM_DAY_DISCHARGE"},
                      RepeatCase{"SEDIMENT_APPROACH_BY_SEGMENT", "SEG_SIM_DAY_DESIGN_STORM_DISCHARGE"},
                      RepeatCase{"SEDIMENT_APPROACH_BY_SEGMENT", "SEG_SIM_DAY_PARTICLE_FRAC"},
                      RepeatCase{"SEDIMENT_APPROACH_BY_SEGMENT", "SECTION_SIM_DAY_HAVE_EROSIVITY"},
                      RepeatCase{"SEDIMENT_APPROACH_BY_BIN", "SEG_SIM_DAY_SED_CLASS_FALL_VEL"},
                      RepeatCase{"SEDIMENT_APPROACH_BY_BIN", "SEG_SIM_DAY_SED_CLASS_SAND_FRAC"},
                      RepeatCase{"SEDIMENT_APPROACH_BY_BIN", "SEG_SIM_DAY_PARTICLE_FRAC"}));

}  // namespace
