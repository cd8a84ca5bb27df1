// The return periods of a profile's runoff events through the edit road and the engine: one
// cell holds a typed period under the storm sequence, 0 clears them all, the other choices
// leave the interlock idle; the design runoff of the period on every segment of its event from
// its own segment's soil and yearly values; the routed and infiltrated event depths; the event
// values copied onto the simulation days; and the slope's erosivity of an event day scaled by
// its return period.
#include "science/hydrology/event_runoff_depth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/param_access.h"
#include "science/hydrology/storm_statistics.h"
#include "tests/science/hydrology/runoff_events_core.h"

namespace {

using testenv::LayerCore;
using testenv::RunoffEventsEngine;
using namespace testenv::runoff_events;

/// Four years of a storm on 10 July under the storm sequence, the segments' curve numbers apart.
struct EventReturnPeriods : RunoffEventsEngine {
    int july = 0;
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RunoffEventsEngine::SetUp());
        Choose(kSequence);
        CSubObj* climate = catalog.File("climates\\plain", "<Obj><Type>CLIMATE</Type><Science>20231213</Science></Obj>");
        ASSERT_NE(climate, nullptr);
        ASSERT_GE(LayerCore::Param(slope, "CLIMATE_PTR")->DoCmdSetStr("climates\\plain", 0, 0, kVariantOwn, nullptr), 0);
        Fill(slope, "SEG_SIM_DAY_CN", [](int, int s) { return 70.0 + 10 * s; });
        Fill(slope, "SEG_SIM_DAY_ADJUSTED_CN", [](int, int s) { return 70.0 + 10 * s; });
        july = ModelDate(7, 10, 2001) - kFirstDay;
        SequenceEvents({ModelDate(7, 10, 1999)});
        Storms({{july, 30, 50, true}, {july + 365, 30, 50, true}, {july + 730, 30, 50, true}, {july + 1095, 30, 50, true}});
        Period();
        ASSERT_EQ(Dates().size(), 4u);
    }
    CAttr* Period() {
        CAttr* periods = LayerCore::Param(slope, "SEG_RUNOFF_EVENT_RET_PERIOD");
        for (const char* name : {"SEG_RUNOFF_EVENT_RET_PERIOD_RUNOFF", "SEG_RUNOFF_EVENT_RET_PERIOD_SEG_INDEX",
                                 "SEG_RUNOFF_EVENT_RUNOFF_DEPTH", "SEG_EVENT_ADJUST_NET_INFIL_DEPTH",
                                 "SLOPE_RUNOFF_EVENT_RUNOFF_DEPTH", "SLOPE_EVENT_ADJUST_NET_INFIL_DEPTH"})
            LayerCore::Param(slope, name);
        Calculate();
        return periods;
    }
    /// Types a return period into the cell (event, segment) through the edit road: the cell
    /// chosen, then the text typed at its place (the first dimension running fastest).
    void Type(double years, int event, int segment) {
        CAttr* periods = LayerCore::Param(slope, "SEG_RUNOFF_EVENT_RET_PERIOD");
        ASSERT_TRUE(periods->SetCurIndex(event, 0, 0));
        ASSERT_TRUE(periods->SetCurIndex(segment, 1, 0));
        const int place = event + segment * periods->Dims().GetSize(0);
        ASSERT_GE(periods->DoCmdSetStr(std::to_string(years).c_str(), place, 0, kVariantOwn, "U_YEARS"), 0);
    }
    std::vector<double> Table(const char* name) {
        std::vector<double> values;
        for (int i = 0; i < 4; ++i)
            for (int s = 0; s < 3; ++s) values.push_back(At(name, i, s, "U_YEARS"));
        return values;
    }
};

TEST_F(EventReturnPeriods, OneCellHoldsATypedPeriodAndTheFirstSegmentsOthersBecome0) {
    Type(5, 0, 0);
    Type(10, 2, 1);
    std::vector<double> want(12, NV);
    want[2 * 3 + 1] = 10;
    EXPECT_EQ(Table("SEG_RUNOFF_EVENT_RET_PERIOD"), want) << "the interlock leaves the one typed last";
    // The periods' own calculation, when it runs next.
    CFn* periods = slope->FnInstances().FindOrCreate("FN_SEG_RUNOFF_EVENT_RETURN_PERIOD");
    ASSERT_NE(periods, nullptr);
    periods->Calc(nullptr, 0);
    for (int i = 0; i < 4; ++i) want[static_cast<size_t>(i * 3)] = 0;
    EXPECT_EQ(Table("SEG_RUNOFF_EVENT_RET_PERIOD"), want) << "the next run sets the first segment's empty cells to 0";
    Type(0, 1, 2);
    EXPECT_EQ(Table("SEG_RUNOFF_EVENT_RET_PERIOD"), std::vector<double>(12, 0)) << "0 sets every period to 0";
}

TEST_F(EventReturnPeriods, APeriodGivesItsEventsRunoffFromItsOwnSegment) {
    Type(10, 3, 2);
    Period();
    EXPECT_EQ(At("SEG_RUNOFF_EVENT_RET_PERIOD_SEG_INDEX", 0), 2);
    // The design storm of segment 2's soil, yearly retention and ratio on the climate.
    CSubObj* climate = LayerCore::Sub(slope, "CLIMATE_PTR");
    CSubObj* soil = LayerCore::Param(slope, "SEG_SOIL")->GetObj(2);
    const std::string hydClass = soil ? GetParamStr("HYDROLOGIC_CLASS", soil, 0) : std::string();
    const double sr = At("SEG_RUNOFF_EVENT_YEARLY_SR", 2), ratio = At("SEG_RUNOFF_EVENT_YEARLY_RUNOFF_ADJUST_RATIO", 2);
    ASSERT_NE(sr, At("SEG_RUNOFF_EVENT_YEARLY_SR", 0)) << "the segments' retention differs";
    const StormClimateTerms terms = StormClimateTermsOf(climate);
    const double depth =
        SSDesignStormDepth(SSNumEventsRegression(terms, hydClass, sr), 10, SSSigmaRegression(terms, hydClass, sr, ratio));
    ASSERT_GT(depth, 0);
    for (int s = 0; s < 3; ++s) {
        EXPECT_NEAR(At("SEG_RUNOFF_EVENT_RET_PERIOD_RUNOFF", 3, s, "U_MM"), depth, 1e-6) << s;
        EXPECT_EQ(At("SEG_RUNOFF_EVENT_RET_PERIOD_RUNOFF", 2, s), NV) << s;
        // The event routes the period's runoff; the others their normal runoff.
        EXPECT_NEAR(At("SEG_RUNOFF_EVENT_RUNOFF_DEPTH", 3, s, "U_MM"), depth, 1e-6) << s;
        EXPECT_DOUBLE_EQ(At("SEG_RUNOFF_EVENT_RUNOFF_DEPTH", 1, s, "U_MM"),
                         At("SEG_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", 1, s, "U_MM"))
            << s;
    }
    EXPECT_NEAR(At("SLOPE_RUNOFF_EVENT_RUNOFF_DEPTH", 3, 0, "U_MM"), depth, 1e-6);
}

TEST_F(EventReturnPeriods, WithoutAPeriodTheNormalRunoffIsRoutedAndTheRestInfiltrates) {
    for (int i = 0; i < 4; ++i)
        for (int s = 0; s < 3; ++s) {
            const double normal = At("SEG_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", i, s, "U_MM");
            const double precip = At("SEG_RUNOFF_EVENT_PPT_DEPTH", i, s, "U_MM");
            EXPECT_DOUBLE_EQ(At("SEG_RUNOFF_EVENT_RUNOFF_DEPTH", i, s, "U_MM"), normal) << i << " " << s;
            EXPECT_NEAR(At("SEG_EVENT_ADJUST_NET_INFIL_DEPTH", i, s, "U_MM"), std::max(0.0, precip - normal), 1e-9)
                << i << " " << s;
        }
    EXPECT_DOUBLE_EQ(At("SLOPE_RUNOFF_EVENT_RUNOFF_DEPTH", 0, 0, "U_MM"), At("SEG_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", 0, 2, "U_MM"))
        << "the bottom of the first section";
}

TEST_F(EventReturnPeriods, OtherChoicesLeaveTheInterlockIdleAndHaveNoPeriodsOrDepths) {
    Choose(kNormal);
    Period();
    EXPECT_EQ(Dates(), std::vector<int>{kNoValueInt});
    for (const char* name : {"SEG_RUNOFF_EVENT_RET_PERIOD", "SEG_RUNOFF_EVENT_RUNOFF_DEPTH", "SEG_EVENT_ADJUST_NET_INFIL_DEPTH",
                             "SLOPE_RUNOFF_EVENT_RUNOFF_DEPTH"})
        EXPECT_EQ(At(name, 0), NV) << name;
    Choose(kUserEntered);
    Storms({{10, 50, 5, false}, {20, 50, 5, false}});
    Period();
    ASSERT_EQ(Dates().size(), 2u);
    Type(7, 1, 1);
    EXPECT_EQ(At("SEG_RUNOFF_EVENT_RET_PERIOD", 1, 1, "U_YEARS"), 7);
    EXPECT_EQ(At("SEG_RUNOFF_EVENT_RET_PERIOD", 0, 0, "U_YEARS"), NV) << "nothing else touched";
}

TEST_F(EventReturnPeriods, TheSlopesErosivityOfAnEventDayDoublesWithAPeriodOf10Years) {
    CAttr* erosivity = LayerCore::Param(slope, "SIM_DAY_EROSIVITY");
    Calculate();
    const double before = erosivity->GetFloat(july + 365, 0, kVariantInterval, "U_METRIC_EROS_STORM");
    ASSERT_GT(before, 0);
    Type(10, 1, 0);
    Period();
    EXPECT_NEAR(erosivity->GetFloat(july + 365, 0, kVariantInterval, "U_METRIC_EROS_STORM"), 2 * before, 1e-9 * before);
    EXPECT_NEAR(erosivity->GetFloat(july, 0, kVariantInterval, "U_METRIC_EROS_STORM"), before, 1e-9 * before)
        << "another event keeps its own";
}

/// The event values of held events copied onto the days.
TEST_F(RunoffEventsEngine, TheFirstEventOfADateGivesTheDayItsValuesAndOtherDays0) {
    Choose(kSequence);
    CAttr* dates = Hold(slope, "SLOPE_RUNOFF_EVENT_DATE");
    dates->SetDimSize(3);
    for (int j = 0; j < 3; ++j) CAttr::SetIntAt(dates, kFirstDay + (j == 2 ? 40 : 10), j, 0);
    AnnounceChange(dates);
    const auto hold = [&](const char* name, const char* unit, double scale) {
        CAttr* attr = Hold(slope, name);
        for (int j = 0; j < 3; ++j)
            for (int s = 0; s < 3; ++s) attr->SetFloat(scale * (j + 1) + s, j, s, kVariantInterval, unit);
        AnnounceChange(attr);
    };
    hold("SEG_RUNOFF_EVENT_PPT_DEPTH", "U_MM", 10);
    hold("SEG_RUNOFF_EVENT_DURATION", "U_HOURS", 1);
    hold("SEG_RUNOFF_EVENT_RAIN_DATA_DURATION", "U_HOURS", 2);
    hold("SEG_EVENT_ADJUST_NET_RUNOFF_DEPTH", "U_MM", 3);
    hold("SEG_RUNOFF_EVENT_RUNOFF_RATE", "U_RATE_MM_P_HR", 4);
    hold("SEG_RUNOFF_EVENT_RUNOFF_DEL_RATE", "U_MG_P_HA", 5);
    const char* const outputs[] = {"SLOPE_SIM_DAY_EVENT_PPT", "SLOPE_SIM_DAY_EVENT_DURATION", "SLOPE_SIM_DAY_RAIN_DATA_DURATION",
                                   "SEG_SIM_DAY_EVENT_RUNOFF", "SEG_SIM_DAY_EVENT_RUNOFF_RATE", "SLOPE_SIM_DAY_EVENT_RUNOFF",
                                   "SLOPE_SIM_DAY_EVENT_RUNOFF_RATE", "SLOPE_SIM_DAY_EVENT_RUNOFF_SED_DEL_RATE"};
    for (const char* name : outputs) LayerCore::Param(slope, name);
    catalog.Run();
    const auto day = [&](const char* name, int d, int s, const char* unit) {
        return LayerCore::Param(slope, name)->GetFloat(d, s, kVariantInterval, unit);
    };
    // Day 10 has events 0 and 1: the first one's values; segment 2 is the section bottom.
    EXPECT_DOUBLE_EQ(day("SLOPE_SIM_DAY_EVENT_PPT", 10, 0, "U_MM"), 10);
    EXPECT_DOUBLE_EQ(day("SLOPE_SIM_DAY_EVENT_DURATION", 10, 0, "U_HOURS"), 1);
    EXPECT_DOUBLE_EQ(day("SLOPE_SIM_DAY_RAIN_DATA_DURATION", 10, 0, "U_HOURS"), 2);
    for (int s = 0; s < 3; ++s) {
        EXPECT_DOUBLE_EQ(day("SEG_SIM_DAY_EVENT_RUNOFF", 10, s, "U_MM"), 3 + s) << s;
        EXPECT_DOUBLE_EQ(day("SEG_SIM_DAY_EVENT_RUNOFF_RATE", 10, s, "U_RATE_MM_P_HR"), 4 + s) << s;
    }
    EXPECT_DOUBLE_EQ(day("SLOPE_SIM_DAY_EVENT_RUNOFF", 10, 0, "U_MM"), 5);
    EXPECT_DOUBLE_EQ(day("SLOPE_SIM_DAY_EVENT_RUNOFF_RATE", 10, 0, "U_RATE_MM_P_HR"), 6);
    // The event's delivery per area read as the day's, the number as it stands.
    EXPECT_DOUBLE_EQ(day("SLOPE_SIM_DAY_EVENT_RUNOFF_SED_DEL_RATE", 10, 0, "U_MG_P_HA_DAY"), 7);
    EXPECT_DOUBLE_EQ(day("SLOPE_SIM_DAY_EVENT_PPT", 40, 0, "U_MM"), 30) << "the third event";
    for (const char* name : outputs)
        for (int s = 0; s < (std::string(name).rfind("SEG_", 0) == 0 ? 3 : 1); ++s)
            EXPECT_EQ(day(name, 11, s, nullptr), 0) << name << " " << s;
}

}  // namespace
