// The event totals of a profile: the day spans of spread events and the periods of dates by
// hand, and through the engine the flow paths' event discharge, the monthly totals (the months
// of the events checked against python's calendar), the yearly totals with the slope's yearly
// event runoff, and the events spread over their days; no values stay out of every sum.
#include "science/hydrology/event_runoff_totals.h"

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

// The call gives 1 as the first date and 40 as the number of days, and a span's firstDay counts
// from 0. The border between two events is the midpoint of their dates, rounded up, and that day
// goes to the later event. For dates 10 and 20 the midpoint is 15, at index 14, so the first event
// has days 1 to 14 and the second days 15 to 40.
TEST(EventDaySpans, EachEventReachesHalfWayToTheNext) {
    struct Case {
        const char* what;
        std::vector<int> dates;
        std::vector<EventSpan> want;
    };
    // In each case the spans join without a gap and add up to 40 days. With dates 5, 5 and 30 the
    // first midpoint is day 5 itself, which leaves days 1 to 4 to the first event; 17.5 rounds up
    // to 18, so the second has days 5 to 17: 4 + 13 + 23 = 40.
    const Case cases[] = {
        {"days 10 and 20 of 40", {10, 20}, {{0, 14}, {14, 26}}},
        {"days 10 and 11: day 11 is the second's", {10, 11}, {{0, 10}, {10, 30}}},
        {"one event takes every day", {25}, {{0, 40}}},
        {"two on one day: the second starts where the first ends", {5, 5, 30}, {{0, 4}, {4, 13}, {17, 23}}},
    };
    for (const Case& c : cases) {
        const std::vector<EventSpan> got = EventDaySpans(c.dates, 1, 40);
        // The sizes must agree before the loop indexes both lists.
        ASSERT_EQ(got.size(), c.want.size()) << c.what;
        for (size_t e = 0; e < got.size(); ++e) {
            EXPECT_EQ(got[e].firstDay, c.want[e].firstDay) << c.what << " event " << e;
            EXPECT_EQ(got[e].days, c.want[e].days) << c.what << " event " << e;
        }
    }
}

// The second argument is the end of the last period and lies outside it: with starts 100, 131 and
// 159 and the end 190, date 189 is still in period 2 and 190 gives -1, as does 99 before the first
// start.
TEST(PeriodOfDate, TheFirstPeriodHoldingTheDate) {
    const std::vector<int> starts = {100, 131, 159};
    struct Case {
        int date, want;
    };
    for (const Case& c : std::vector<Case>{{99, -1}, {100, 0}, {130, 0}, {131, 1}, {158, 1}, {189, 2}, {190, -1}})
        EXPECT_EQ(PeriodOfDate(starts, 190, c.date), c.want) << c.date;
    EXPECT_EQ(PeriodOfDate({}, 0, 5), -1);
}

struct EventTotals : EventChainEngine {
    /// Holds a (event, flow path or segment) table of values of the given width.
    template <typename F>
    void Table(const char* name, int width, F value, const char* unit) {
        CAttr* attr = Hold(slope, name);
        // The number of rows comes from the event dates, so Events or EventDates has to be called
        // before this.
        const int events = LayerCore::Param(slope, "SLOPE_RUNOFF_EVENT_DATE")->GetCount();
        for (int e = 0; e < events; ++e)
            for (int k = 0; k < width; ++k) attr->SetFloat(value(e, k), e, k, kVariantInterval, unit);
        AnnounceChange(attr);
    }
};

// Only the bottom segment of each section counts, here segments 0 and 2. Event 0 gives 1 + 3 = 4;
// event 1 has no value on segment 0, so its total is segment 2's 2 * 3 = 6 instead of a no value.
TEST_F(EventTotals, SectionsDrainingIntoOneFlowPathAdd) {
    Events({10, 20});
    ASSERT_EQ(LayerCore::Param(slope, "NUM_FLOW_PATHS")->GetCount(), 1);
    Sections({{0, 0, false, 1}, {1, 2, false, 1}});
    EventInput("SEG_EVENT_ADJUST_DISCHARGE", [](int e, int s) { return e == 1 && s == 0 ? NV : (e + 1) * (s + 1.0); }, "U_FT3_P_FT");
    Run({"FLOW_PATH_STORM_EVENT_DISCHARGE"});
    EXPECT_NEAR(At("FLOW_PATH_STORM_EVENT_DISCHARGE", 0, 0, "U_FT3_P_FT"), 1 + 3, 1e-9) << "the two bottoms";
    EXPECT_NEAR(At("FLOW_PATH_STORM_EVENT_DISCHARGE", 1, 0, "U_FT3_P_FT"), 6, 1e-9) << "a no value left out";
}

TEST_F(EventTotals, EachMonthAddsItsEventsAndAMonthWithoutStores0) {
    // Days 39, 40 and 41 fall in one month, but the event of day 41 (number 3) has no runoff
    // value, so that month adds 2 + 2 = 4. Its sediment is present, so there the month counts all
    // three events.
    const std::vector<int> simDays = {9, 39, 40, 41, 100};
    Events(simDays);
    EventInput("SEG_EVENT_ADJUST_RUNOFF_DEPTH", [](int e, int) { return e == 3 ? NV : 2.0; }, "U_MM");
    EventInput("SEG_RUNOFF_EVENT_DEL_RATE", [](int, int s) { return 0.5 * (s + 1); }, "U_MG_P_HA");
    Run({"SEG_MONTHLY_EVENT_RUNOFF", "SEG_MONTHLY_EVENT_SED_DEL"});
    ASSERT_GE(LayerCore::Param(slope, "SEG_MONTHLY_EVENT_RUNOFF")->Dims().GetSize(0), 48) << "four years of months";
    // The month of each event by python's calendar (its ordinals are the model's dates).
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    std::string list;
    for (int d : simDays) list += std::to_string(kFirstDay + d) + ",";
    const testenv::CommandResult run = testenv::Run(
        "python3 -c 'import datetime\nfor o in [" + list + "]:\n d=datetime.date.fromordinal(o)\n print((d.year-2001)*12+d.month-1)'");
    // The script prints one month index per event, in the order of simDays, with 0 for January
    // 2001. If it fails, the read below fails and shows its output.
    std::istringstream lines(run.output);
    std::vector<double> runoff(48, 0), sed(48, 0);
    for (size_t e = 0; e < simDays.size(); ++e) {
        int month = -1;
        ASSERT_TRUE(lines >> month) << run.output;
        if (e != 3) runoff[static_cast<size_t>(month)] += 2;
        // The sediment is read on segment 2, whose value for every event is 0.5 * 3 = 1.5.
        sed[static_cast<size_t>(month)] += 1.5;
    }
    EXPECT_EQ(runoff[1], 4) << "two events in February";
    EXPECT_EQ(runoff[2], 0) << "none in March";
    for (int m = 0; m < 48; ++m) {
        EXPECT_NEAR(At("SEG_MONTHLY_EVENT_RUNOFF", m, 1, "U_MM"), runoff[static_cast<size_t>(m)], 1e-9) << m;
        EXPECT_NEAR(At("SEG_MONTHLY_EVENT_SED_DEL", m, 2, "U_MG_P_HA"), sed[static_cast<size_t>(m)], 1e-9) << m;
    }
}

struct TenYears : EventTotals {
    // The length is set in the constructor because gtest runs it before SetUp.
    TenYears() { days = 3650; }
};

TEST_F(TenYears, TheYearsAddTheirEventsAndTheSlopeRunsOff06InAYear) {
    Choose(kUserEntered);
    Events({10, 20, 400});
    // Two events of 50 ft3/ft make 100 over the ten years. Divided by the 200 ft of slope, times
    // 12 inches and over 10 years, that is 0.6 in/yr; the third event has no value and adds
    // nothing.
    Table("FLOW_PATH_STORM_EVENT_DISCHARGE", 1, [](int e, int) { return e == 2 ? NV : 50.0; }, "U_FT3_P_FT");
    // Days 10 and 20 are in the first year and day 400 in the second. Segment 2 therefore has 3 +
    // 4 = 7 in year 0 and 2 + 2 + 1 = 5 in year 1, while segment 0 keeps only event 0's 1 in year
    // 0.
    EventInput("SEG_EVENT_ADJUST_DISCHARGE", [](int e, int s) { return e == 1 && s == 0 ? NV : e + s + 1.0; }, "U_FT3_P_FT");
    EventInput("SEG_EVENT_ADJUST_NET_RUNOFF_DEPTH", [](int, int) { return 0.25; }, "U_INCH");
    CAttr* horiz = Hold(slope, "SLOPE_HORIZ");
    horiz->SetFloat(200, 0, 0, kVariantInterval, "U_FOOT");
    AnnounceChange(horiz);
    const std::vector<const char*> outputs = {"SEG_YEARLY_EVENT_DISCHARGE", "SEG_YEARLY_EVENT_RUNOFF_DEPTH", "SLOPE_EVENT_RUNOFF"};
    Run(outputs);
    EXPECT_NEAR(At("SLOPE_EVENT_RUNOFF", 0, 0, "U_IN_P_YR"), 100 * 12 / (10 * 200.0), 1e-9) << "0.6 in/yr";
    EXPECT_NEAR(At("SEG_YEARLY_EVENT_DISCHARGE", 0, 0, "U_FT3_P_FT"), 1, 1e-9) << "the no value left out";
    EXPECT_NEAR(At("SEG_YEARLY_EVENT_DISCHARGE", 0, 2, "U_FT3_P_FT"), 3 + 4, 1e-9);
    EXPECT_NEAR(At("SEG_YEARLY_EVENT_DISCHARGE", 1, 2, "U_FT3_P_FT"), 5, 1e-9) << "the second year";
    EXPECT_EQ(At("SEG_YEARLY_EVENT_DISCHARGE", 5, 2, "U_FT3_P_FT"), 0) << "a year without events";
    EXPECT_NEAR(At("SEG_YEARLY_EVENT_RUNOFF_DEPTH", 0, 1, "U_INCH"), 0.5, 1e-9);

    // A slope of no length has no yearly runoff rather than a division by 0.
    horiz->SetFloat(0, 0, 0, kVariantInterval, "U_FOOT");
    AnnounceChange(horiz);
    Run(outputs);
    EXPECT_EQ(At("SLOPE_EVENT_RUNOFF", 0), NV);

    Choose(kNormal);
    Run(outputs);
    for (const char* name : outputs) EXPECT_EQ(At(name, 0), NV) << name;
}

struct FortyDays : EventTotals {
    FortyDays() { days = 40; }
};

// The dates 10 and 20 give spans of 14 and 26 days, and an event's value is divided evenly over
// its span: 6 / 14 mm a day, then 13 / 26 = 0.5.
TEST_F(FortyDays, EachEventIsSpreadOverItsSpan) {
    Events({9, 19});  // days 10 and 20, the first day 1
    EventInput("SEG_EVENT_ADJUST_RUNOFF_DEPTH", [](int e, int) { return e == 0 ? 6.0 : 13.0; }, "U_MM");
    EventInput("SEG_RUNOFF_EVENT_DEL_RATE", [](int e, int) { return e == 0 ? 1.4 : NV; }, "U_MG_P_HA");
    const std::vector<const char*> outputs = {"SEG_SIM_DAY_SPREAD_EVENT_RUNOFF_DEPTH", "SEG_SIM_DAY_SPREAD_EVENT_SED_DEL"};
    Run(outputs);
    for (int d = 0; d < 40; ++d) {
        EXPECT_NEAR(At(outputs[0], d, 1, "U_MM"), d < 14 ? 6.0 / 14 : 0.5, 1e-9) << d;
        if (d < 14)
            EXPECT_NEAR(At(outputs[1], d, 1, "U_MG_P_HA"), 0.1, 1e-9) << d;
        else
            EXPECT_EQ(At(outputs[1], d, 1), NV) << "an event's no value on its days: " << d;
    }
    // A date list holding just the no value stands for no events, and the outputs then hold no
    // values.
    EventDates({kNoValueInt});
    Run(outputs);
    for (const char* name : outputs) EXPECT_EQ(At(name, 3, 0), NV) << name;
}

}  // namespace
