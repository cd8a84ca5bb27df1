// The runoff events of a profile: the event runoff of rain and irrigation against the published
// curve-number equation (python), the storm sequence's event days by day of the year and
// erosivity, and through the engine the event dates and values of each choice, on held daily
// inputs of a profile of three segments over four model years.
#include "science/hydrology/runoff_events.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/model_date.h"
#include "framework/util/text_helpers.h"
#include "science/common/outputs.h"
#include "tests/science/hydrology/runoff_events_core.h"
#include "tests/science/soil/layer_core.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_env.h"

namespace {

using testenv::LayerCore;
using testenv::MessageCapture;
using testenv::RunoffEventsEngine;
using namespace testenv::runoff_events;

TEST(EventRunoff, RainAndIrrigationRunOffAloneOrTogether) {
    struct Case {
        const char* what;
        double rain, irrigation, cn, want;
    };
    const Case cases[] = {
        {"0.5 in at CN 80 stays within the initial abstraction", 0.5, 0, 80, 0},
        {"no water", 0, 0, 90, 0},
        {"a trace below 0.001 in", 0.0009, 0, 99, 0},
        {"no curve number", 2, 0, 0, 0},
        {"rain and irrigation run off together", 2, 1, 90, 1.984},
        {"irrigation alone", 0, 1, 90, 0.320},
        {"irrigation within the abstraction leaves the rain's", 2, 0.2, 90, 1.094},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(EventRainIrrigationRunoff(c.rain, c.irrigation, c.cn, 0.2) / 25.4, c.want, 0.001) << c.what;
    EXPECT_NEAR(EventRainIrrigationRunoff(2, 1, 90, 0.2), 50.40, 0.005) << "1.984 in stored in mm";
}

TEST(EventRunoff, ThePublishedEquationAgrees) {
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    struct Case {
        double p, cn;
    };
    const std::vector<Case> cases = {{2, 90}, {1, 90}, {3, 90}, {0.5, 80}};
    std::string list;
    for (const Case& c : cases) list += "(" + std::to_string(c.p) + "," + std::to_string(c.cn) + "),";
    const testenv::CommandResult run = testenv::Run(
        "python3 -c 'for p,cn in [" + list + "]:\n s=1000/cn-10\n print(repr(max(0,p-0.2*s)**2/(p+0.8*s)))'");
    std::istringstream lines(run.output);
    const double published[] = {1.094, 0.320, 1.984, 0};
    for (size_t k = 0; k < cases.size(); ++k) {
        double q = 0;
        ASSERT_TRUE(lines >> q) << run.output;
        EXPECT_NEAR(q, published[k], 0.001) << cases[k].p;
        EXPECT_NEAR(EventCurveNumberRunoff(cases[k].p, cases[k].cn, 0.2) / 25.4, q, 0.001) << cases[k].p;
    }
}



TEST(SequenceEventDates, EveryYearsDayOfTheSequenceWithErosivityIsAnEvent) {
    std::vector<int> days;
    for (int i = 0; i < 3 * 365; ++i) days.push_back(ModelDate(1, 1, 2001) + i);
    std::vector<double> erosivity(days.size(), 1);
    const int march15 = ModelDate(3, 15, 2001) - days[0];
    erosivity[static_cast<size_t>(march15 + 365)] = 0;  // no storm on 15 March 2002
    // The model's event on 15 March of another year, twice.
    const std::vector<int> sequence = {ModelDate(3, 15, 1990), ModelDate(3, 15, 1991)};
    EXPECT_EQ(SequenceEventDates(days, sequence, erosivity),
              (std::vector<int>{ModelDate(3, 15, 2001), ModelDate(3, 15, 2003)}));
    EXPECT_EQ(SequenceEventDates(days, {}, erosivity), std::vector<int>{});
}

TEST_F(RunoffEventsEngine, TheNormalModelHasOneEventWithoutAValue) {
    Choose(kNormal);
    Storms({{10, 20, 5, true}});
    Calculate();
    EXPECT_EQ(Dates(), std::vector<int>{kNoValueInt});
    for (const char* name : {"SEG_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", "SEG_RUNOFF_EVENT_PPT_DEPTH", "SEG_RUNOFF_EVENT_SIM_DAY_INDEX",
                             "SLOPE_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", "SEG_RUNOFF_EVENT_YEARLY_SR"})
        EXPECT_EQ(At(name, 0), NV) << name;
}

TEST_F(RunoffEventsEngine, UserEnteredRainAndIrrigationMakeEachDayOneEvent) {
    Choose(kUserEntered);
    Storms({{10, 2 * 25.4, 5, false}, {20, 0.5 * 25.4, 5, false}});
    // Irrigation of 1 in on day 10 on the last segment, and on day 30 alone on two segments.
    Fill(slope, "SEG_SIM_DAY_IRRIG_DEPTH", [](int d, int s) { return (d == 10 && s == 2) || (d == 30 && s > 0) ? 1.0 : 0.0; },
         "U_INCH");
    Fill(slope, "SEG_SIM_DAY_ADJUSTED_CN", [](int d, int) { return d == 20 ? 80.0 : 90.0; });
    Calculate();
    EXPECT_EQ(Dates(), (std::vector<int>{kFirstDay + 10, kFirstDay + 20, kFirstDay + 30})) << "each day once";
    EXPECT_NEAR(At("SEG_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", 0, 2, "U_MM"), 50.40, 0.005) << "rain and irrigation";
    EXPECT_NEAR(At("SEG_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", 0, 0, "U_MM"), 1.094 * 25.4, 0.03) << "rain alone";
    EXPECT_EQ(At("SEG_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", 1, 0, "U_MM"), 0) << "0.5 in at CN 80";
    EXPECT_NEAR(At("SEG_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", 2, 1, "U_MM"), 0.320 * 25.4, 0.03) << "irrigation alone";
    EXPECT_EQ(At("SEG_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", 2, 0, "U_MM"), 0);
    EXPECT_NEAR(At("SEG_RUNOFF_EVENT_PPT_DEPTH", 0, 0, "U_MM"), 50.8, 1e-9);
    EXPECT_EQ(At("SEG_RUNOFF_EVENT_SIM_DAY_INDEX", 1, 2), 20);
    EXPECT_EQ(At("SEG_RUNOFF_EVENT_NUM_EVENTS", 0, 1), 1);
    EXPECT_EQ(At("SEG_RUNOFF_EVENT_YEARLY_SR", 0, 0), NV) << "no yearly values for the user's storms";
    // The slope takes the bottom of its first section.
    EXPECT_DOUBLE_EQ(At("SLOPE_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", 0, 0), At("SEG_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", 0, 2));
}

TEST_F(RunoffEventsEngine, SequenceEventsReadTheirOwnDayOfTheYear) {
    Choose(kSequence);
    CSubObj* climate = catalog.File("climates\\plain", "<Obj><Type>CLIMATE</Type><Science>20231213</Science></Obj>");
    ASSERT_NE(climate, nullptr);
    ASSERT_GE(LayerCore::Param(slope, "CLIMATE_PTR")->DoCmdSetStr("climates\\plain", 0, 0, kVariantOwn, nullptr), 0);
    ASSERT_GE(LayerCore::Param(climate, "USE_CLIMATE_RUNOFF_ADJUST")->DoCmdSetStr("No", 0, 0, kVariantOwn, nullptr), 0);
    const int july = ModelDate(7, 10, 2001) - kFirstDay;
    // A storm on 10 July every year, the third year's not a true event; 10 March of the
    // second year has no erosivity.
    SequenceEvents({ModelDate(7, 10, 1999), ModelDate(3, 10, 1999)});
    Storms({{july, 30, 50, true}, {july + 365, 30, 50, true}, {july + 730, 30, 50, false}, {july + 1095, 30, 50, true},
            {ModelDate(3, 10, 2002) - kFirstDay, 30, 0, true}});
    Calculate();
    ASSERT_EQ(Dates(), (std::vector<int>{kFirstDay + july, kFirstDay + july + 365, kFirstDay + july + 730,
                                         kFirstDay + july + 1095}));
    const double first = At("SEG_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", 0, 0, "U_MM");
    EXPECT_GT(first, 0);
    EXPECT_DOUBLE_EQ(At("SEG_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", 3, 0, "U_MM"), first) << "the fourth year's 10 July";
    EXPECT_EQ(At("SEG_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", 2, 0, "U_MM"), 0) << "not a true event";
    EXPECT_DOUBLE_EQ(At("SEG_RUNOFF_EVENT_PPT_DEPTH", 2, 0, "U_MM"), 30) << "its precipitation stays";
    EXPECT_EQ(At("SEG_RUNOFF_EVENT_SIM_DAY_INDEX", 3, 1), july + 1095);
    EXPECT_EQ(At("SEG_RUNOFF_EVENT_YEARLY_RUNOFF_ADJUST_RATIO", 1), 1) << "without the climate's adjustment";
    EXPECT_GT(At("SEG_RUNOFF_EVENT_YEARLY_SR", 0), 0);
    EXPECT_EQ(At("SEG_RUNOFF_EVENT_RAIN_DATA_DURATION", 0, 0), NV);

    // A start day of 0: the first day is the year's last, as the first day of the next year is;
    // the day before that is another day of the year.
    CAttr* start = Hold(slope, "JULIAN_DAY_START_SIM");
    start->SetFloat(0, 0, 0, kVariantInterval, nullptr);
    AnnounceChange(start);
    SequenceEvents({kFirstDay, kFirstDay + 364});
    Storms({{0, 30, 50, true}, {364, 30, 50, true}, {365, 30, 50, true}});
    Calculate();
    ASSERT_EQ(Dates(), (std::vector<int>{kFirstDay, kFirstDay + 364, kFirstDay + 365}));
    EXPECT_NE(At("SEG_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", 0, 0, "U_MM"), At("SEG_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", 1, 0, "U_MM"));
    EXPECT_DOUBLE_EQ(At("SEG_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", 0, 0, "U_MM"),
                     At("SEG_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", 2, 0, "U_MM"));
}

}  // namespace
