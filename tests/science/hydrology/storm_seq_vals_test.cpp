// The placing of storms on the simulation days of a storm-sequence day object: the sequence's
// events by their day of the year (the first of a day wins), and the user's rain events by
// model-day differences, on summer dates that a Gregorian reading would take for leap days,
// out of order or beyond the simulation; and the day values the engine calculates from the
// user's typed rain record (also saved and reopened) and from the sequence's events.
#include "science/hydrology/storm_seq_vals.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/model_date.h"
#include "framework/util/text_helpers.h"
#include "science/common/outputs.h"
#include "tests/science/management/management_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::MessageCapture;

/// n model days from the first.
std::vector<int> Days(int first, int n) {
    std::vector<int> days;
    for (int i = 0; i < n; ++i) days.push_back(first + i);
    return days;
}

int ModelDate(int month, int day, int year) { return MonthDayYearToDay(month, day, year, false); }

}  // namespace

TEST(StormSeqPlacement, TheFirstSequenceEventOfADayOfTheYearIsPlaced) {
    const std::vector<int> sim = Days(730486, 730);  // two model years from 1 January 2001
    // Two events on one day of the year: only the first. An event of the year before still
    // falls on its day of the year in every year.
    const std::vector<int> events = {730486 + 26, 730486 + 26, 730486 - 365 + 99};
    const std::vector<int> placed = SequenceEventOfDays(events, sim);
    ASSERT_EQ(placed.size(), sim.size());
    for (int d : {26, 26 + 365}) EXPECT_EQ(placed[static_cast<size_t>(d)], 0) << d;
    for (int d : {99, 99 + 365}) EXPECT_EQ(placed[static_cast<size_t>(d)], 2) << d;
    int placedDays = 0;
    for (int e : placed) placedDays += e >= 0;
    EXPECT_EQ(placedDays, 4);
}

TEST(StormSeqPlacement, RainEventsKeepTheirModelDayDistances) {
    ASSERT_EQ(ModelDate(6, 29, 2001), 730545);
    const std::vector<int> sim = Days(ModelDate(1, 1, 2000), 13 * 365);
    // Summer dates that a Gregorian reading of the day counts would take for 29 February.
    const std::vector<int> dates = {ModelDate(6, 28, 2001), ModelDate(6, 29, 2001), ModelDate(6, 30, 2001),
                                    ModelDate(6, 30, 2005), ModelDate(7, 1, 2009)};
    const std::vector<int> placed = PlaceRainEvents(dates, sim);
    ASSERT_EQ(placed.size(), dates.size());
    // The record is laid from the first simulation day of its first day of the year on.
    EXPECT_EQ(sim[static_cast<size_t>(placed[0])], ModelDate(6, 28, 2000));
    for (size_t k = 0; k < dates.size(); ++k) EXPECT_EQ(placed[k] - placed[0], dates[k] - dates[0]) << k;
    EXPECT_EQ(placed[1] - placed[0], 1) << "no merge with the day before";
    EXPECT_EQ(placed[2] - placed[1], 1);
}

TEST(StormSeqPlacement, RainEventsOutsideTheSimulationStayUnplaced) {
    struct Case {
        const char* what;
        std::vector<int> dates;
        std::vector<int> placed;
        int told;
    };
    const MessageCapture capture;
    const std::vector<int> sim = Days(ModelDate(3, 1, 2001), 100);  // to 8 June 2001
    const std::vector<Case> cases = {
        // A first day of the year that no simulation day has.
        {"after the simulation's days of the year", {ModelDate(7, 1, 2001), ModelDate(7, 2, 2001)}, {-1, -1}, 0},
        // The first event finds its day of the year in a simulation of another year.
        {"another year", {ModelDate(3, 5, 1999), ModelDate(3, 7, 1999)}, {4, 6}, 0},
        {"beyond the last day", {ModelDate(6, 7, 2001), ModelDate(6, 8, 2001), ModelDate(6, 9, 2001), ModelDate(6, 10, 2001)},
         {98, 99, -1, -1}, 0},
        {"out of order", {ModelDate(3, 10, 2001), ModelDate(3, 12, 2001), ModelDate(2, 1, 2001), ModelDate(3, 20, 2001)},
         {9, 11, -1, -1}, 1},
        {"no date", {0, ModelDate(3, 2, 2001)}, {-1, -1}, 0},
    };
    for (const Case& c : cases) {
        MessageCapture::asked.clear();
        EXPECT_EQ(PlaceRainEvents(c.dates, sim), c.placed) << c.what;
        EXPECT_EQ(static_cast<int>(MessageCapture::Keys().size()), c.told) << c.what;
    }
}

namespace {

using testenv::ManagementCore;

constexpr const char* kSequence = "SINGLE_STORM_MODEL_CHOICE_STORM_SEQUENCE";
constexpr const char* kUserEntered = "SINGLE_STORM_MODEL_CHOICE_USER_ENTERED";
constexpr int kFirstDay = 730486;  // model 1 January 2001

/// A profile on a plain climate whose storm-sequence day object runs over two model years
/// from 1 January 2001, its single-storm object's choice typed through the edit road.
struct StormSeqValsEngine : ::testing::Test {
    ManagementCore catalog;
    MessageCapture messages;
    CFileObj* slope = nullptr;
    CSubObj* storm = nullptr;
    CSubObj* day = nullptr;
    int days = 730;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        catalog.core.SetState(DLLSTATE_APPRUNNING);
        CFileObj* climate = catalog.File("climates\\plain");
        CAttr* frozen = Param(climate, "CHOOSE_FROZEN_EI");
        frozen->SetCalcFn("");
        frozen->SetStr("No", 0, 0, kVariantInterval, "");
        slope = catalog.File("profiles\\storms");
        Param(slope, "CLIMATE_PTR")->SetStr("climates\\plain", 0, 0, kVariantInterval, "");
        storm = Param(slope, "SINGLE_STORM_EROSIVITY_PTR")->GetObj(0);
        day = Param(slope, "STORM_SEQ_SIM_DAY_PTR")->GetObj(0);
        ASSERT_TRUE(storm && day);
        CAttr* simDays = Param(day, "STORM_SEQ_EROS_DAY_IN_SIM");
        simDays->SetCalcFn("");  // held: two whole years of the profile
        simDays->SetDimSize(days);
        for (int i = 0; i < days; ++i) CAttr::SetIntAt(simDays, kFirstDay + i, i, 0);
        AnnounceChange(simDays);
        for (const char* name : kOutputs) Param(day, name);
    }
    static constexpr const char* kOutputs[] = {
        "STORM_SEQ_SIM_DAY_STORM_DEPTH",    "STORM_SEQ_SIM_DAY_PPT_DEPTH_WB",     "STORM_SEQ_SIM_DAY_EROS_DENS_MULT",
        "STORM_SEQ_SIM_DAY_OVERALL_EROSIVITY", "STORM_SEQ_SIM_DAY_DURATION",      "STORM_SEQ_SIM_DAY_RAIN_DATA_DURATION",
        "STORM_SEQ_SIM_DAY_START_TIME_HRS", "STORM_SEQ_SIM_DAY_TIME_TO_PEAK",     "STORM_SEQ_SIM_DAY_SEQ_TRUE_EVENT",
        "STORM_SEQ_SIM_DAY_NUM_EVENTS",     "STORM_SEQ_SIM_DAY_DO_WB"};
    static CAttr* Param(CSubObj* object, const char* name) { return ManagementCore::Param(object, name); }
    static void Type(CSubObj* object, const char* name, const std::string& text, int index = 0, const char* unit = nullptr) {
        // A typed value equal to the stored one changes nothing (0).
        ASSERT_GE(Param(object, name)->DoCmdSetStr(text.c_str(), index, 0, kVariantOwn, unit), 0) << name << " " << text;
    }
    double Out(const char* name, int d, const char* unit = nullptr) {
        return Param(day, name)->GetFloat(d, 0, kVariantInterval, unit);
    }
    int Flag(const char* name, int d) { return Param(day, name)->GetInt(d, 0); }
    /// Every day of an output, the flags and the switch as whole numbers.
    std::vector<double> Days(const char* name) {
        const std::string text(name);
        const bool flag = text.find("DO_WB") != std::string::npos || text.find("TRUE_EVENT") != std::string::npos;
        CAttr* attr = Param(day, name);
        std::vector<double> values;
        for (int d = 0; d < days; ++d) values.push_back(flag ? attr->GetInt(d, 0) : attr->GetFloat(d, 0, kVariantInterval, nullptr));
        return values;
    }
    /// The days whose storm count is positive.
    std::vector<int> StormDays() {
        std::vector<int> found;
        for (int d = 0; d < days; ++d)
            if (Out("STORM_SEQ_SIM_DAY_NUM_EVENTS", d) > 0) found.push_back(d);
        return found;
    }
    void ExpectCleared(int d, const char* what) {
        for (const char* name : {"STORM_SEQ_SIM_DAY_STORM_DEPTH", "STORM_SEQ_SIM_DAY_PPT_DEPTH_WB",
                                 "STORM_SEQ_SIM_DAY_OVERALL_EROSIVITY", "STORM_SEQ_SIM_DAY_DURATION",
                                 "STORM_SEQ_SIM_DAY_RAIN_DATA_DURATION", "STORM_SEQ_SIM_DAY_NUM_EVENTS"})
            EXPECT_EQ(Out(name, d), 0) << what << " " << name << " day " << d;
    }

    /// One rain event as typed: model date, depth (in), erosivity (US), hours, intensity
    /// (in/h) and the data reset.
    struct Rain {
        int date;
        double depth, erosivity, hours, intensity;
        int reset;
    };
    CFileObj* rain = nullptr;
    void EnterRain(const std::vector<Rain>& events) {
        if (!rain) rain = catalog.File("rain-data\\storms");
        ASSERT_NE(rain, nullptr);
        Type(rain, "RAIN_DATA_NUM_EVENTS", std::to_string(events.size()));
        for (size_t k = 0; k < events.size(); ++k) {
            const Rain& e = events[k];
            const int at = static_cast<int>(k);
            int month = 0, dayOfMonth = 0, year = 0;
            DayToMonthDayYear(e.date, &month, &dayOfMonth, &year, false);
            Type(rain, "RAIN_DATA_DATE",
                 std::to_string(month) + "/" + std::to_string(dayOfMonth) + "/" + std::to_string(year), at);
            Type(rain, "RAIN_DATA_DEPTH", std::to_string(e.depth), at, "U_INCH");
            Type(rain, "RAIN_DATA_EROSIVITY", std::to_string(e.erosivity), at, "U_ENGLISH_EROS_STORM");
            Type(rain, "RAIN_DATA_DURATION", std::to_string(e.hours), at);
            Type(rain, "RAIN_DATA_INTENSITY", std::to_string(e.intensity), at, "U_RATE_IN_P_HR");
            Type(rain, "RAIN_DATA_DATA_RESET_VAL", std::to_string(e.reset), at);
        }
        Type(storm, "SINGLE_STORM_MODEL_CHOICE", kUserEntered);
        Type(storm, "SINGLE_STORM_USER_DATA_PTR", "rain-data\\storms");
        catalog.Run();
        ASSERT_EQ(Param(day, "STORM_SEQ_SIM_DAY_MODEL_CHOICE")->GetStr(0), kUserEntered);
    }
};

TEST_F(StormSeqValsEngine, TheUsersRainLandsOnItsDaysWithItsSumsDurationsAndSwitch) {
    ASSERT_NO_FATAL_FAILURE(EnterRain({
        {kFirstDay + 10, 1.0, 40, 3, 0.5, -1},   // day 10: 1 in over 2 h
        {kFirstDay + 10, 0.5, 20, 1, 0.5, -1},   // a second storm of day 10
        {kFirstDay + 20, 0, 15, 0, 0, -1},       // erosivity without depth
        {kFirstDay + 30, 0, 0, 0, 0, 0},         // a reset without rain stops the balance
        {kFirstDay + 40, 0.2, 5, 1, 0.4, -1},    // rain starts it again
        {730545, 0.3, 6, 1, 0.3, -1},            // model 29 June 2001 keeps its day
        {730546, 0.3, 6, 1, 0.3, -1},
    }));
    EXPECT_EQ(StormDays(), (std::vector<int>{10, 20, 40, 730545 - kFirstDay, 730546 - kFirstDay}));
    // Day 10 sums its two storms; its duration is the depth over the sum of intensities.
    EXPECT_NEAR(Out("STORM_SEQ_SIM_DAY_STORM_DEPTH", 10, "U_INCH"), 1.5, 1e-9);
    EXPECT_NEAR(Out("STORM_SEQ_SIM_DAY_PPT_DEPTH_WB", 10, "U_INCH"), 1.5, 1e-9);
    EXPECT_NEAR(Out("STORM_SEQ_SIM_DAY_OVERALL_EROSIVITY", 10, "U_ENGLISH_EROS_STORM"), 60, 1e-9);
    EXPECT_NEAR(Out("STORM_SEQ_SIM_DAY_DURATION", 10, "U_HOURS"), 1.5, 1e-9);
    EXPECT_NEAR(Out("STORM_SEQ_SIM_DAY_RAIN_DATA_DURATION", 10, "U_HOURS"), 4, 1e-9);
    EXPECT_EQ(Out("STORM_SEQ_SIM_DAY_NUM_EVENTS", 10), 2);
    const double normal = Out("STORM_SEQ_SIM_DAY_NORMAL_EROS_DENS", 10, "U_ENGLISH_EROS_PER_INCH");
    ASSERT_GT(normal, 0);
    EXPECT_NEAR(Out("STORM_SEQ_SIM_DAY_EROS_DENS_MULT", 10), 40 / normal, 1e-6);
    // Erosivity without depth: multiplier 0 and an hour.
    EXPECT_GT(Out("STORM_SEQ_SIM_DAY_NORMAL_EROS_DENS", 20), 0);
    EXPECT_EQ(Out("STORM_SEQ_SIM_DAY_EROS_DENS_MULT", 20), 0);
    EXPECT_NEAR(Out("STORM_SEQ_SIM_DAY_DURATION", 20, "U_HOURS"), 1, 1e-9);
    // The switch: off before the first rain, on from it, off from the reset to the next rain.
    for (const auto& [d, on] : std::vector<std::pair<int, int>>{{0, 0}, {9, 0}, {10, 1}, {29, 1}, {30, 0}, {39, 0}, {40, 1}, {700, 1}})
        EXPECT_EQ(Flag("STORM_SEQ_SIM_DAY_DO_WB", d), on) << d;
    ExpectCleared(30, "a reset without rain");
    // Model 29 June and 30 June 2001 are days of their own.
    EXPECT_EQ(Param(day, "STORM_SEQ_EROS_DAY_IN_SIM")->GetIntAt(730545 - kFirstDay, 0), 730545);

    // The first storm taken out of the record: its day keeps no depth of its own.
    ASSERT_EQ(UserCmdResizeDim(Param(rain, "RAIN_DATA_DATE"), "", 0, true), 1);
    catalog.Run();
    EXPECT_NEAR(Out("STORM_SEQ_SIM_DAY_STORM_DEPTH", 10, "U_INCH"), 0.5, 1e-9);
    ASSERT_EQ(UserCmdResizeDim(Param(rain, "RAIN_DATA_DATE"), "", 0, true), 1);
    catalog.Run();
    ExpectCleared(10, "a removed storm");
    EXPECT_EQ(Flag("STORM_SEQ_SIM_DAY_DO_WB", 10), 0) << "no rain seen yet";
}

TEST_F(StormSeqValsEngine, ARainRecordSavedAndReopenedGivesTheSameDays) {
    ASSERT_NO_FATAL_FAILURE(EnterRain({{kFirstDay + 3, 0.8, 30, 2, 0.4, -1}, {kFirstDay + 9, 0, 0, 0, 0, 0},
                                       {kFirstDay + 400, 1.2, 50, 3, 0.6, 1}}));
    std::vector<std::vector<double>> before;
    for (const char* name : kOutputs) before.push_back(Days(name));
    std::string xml;
    ASSERT_TRUE(rain->GetXMLString(xml));
    CFileObj* reopened = catalog.File("rain-data\\reopened", xml.c_str());
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(Param(reopened, "RAIN_DATA_DATA_RESET_VAL")->GetFloat(1, 0, kVariantInterval, nullptr), 0);
    Type(storm, "SINGLE_STORM_USER_DATA_PTR", "rain-data\\reopened");
    catalog.Run();
    ASSERT_EQ(Param(day, "STORM_SEQ_SIM_DAY_RAIN_DATA_OBJ_PTR")->GetStr(0), "rain-data\\reopened");
    for (size_t k = 0; k < std::size(kOutputs); ++k) EXPECT_EQ(Days(kOutputs[k]), before[k]) << kOutputs[k];
    EXPECT_EQ(StormDays(), (std::vector<int>{3, 400}));
}

TEST_F(StormSeqValsEngine, RainDataWithADateOf0AreToldAndLeaveNoStorms) {
    ASSERT_NO_FATAL_FAILURE(EnterRain({{kFirstDay + 5, 1, 10, 1, 1, -1}}));
    ASSERT_EQ(StormDays(), std::vector<int>{5});
    MessageCapture::asked.clear();
    // A date of 0 cannot be typed: it comes with stored rain data.
    CAttr* dates = Param(rain, "RAIN_DATA_DATE");
    Type(rain, "RAIN_DATA_NUM_EVENTS", "2");
    CAttr::SetIntAt(dates, 0, 1, 0);
    AnnounceChange(dates);
    catalog.Run();
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_BAD_RAIN_DATA_SEQUENCE"});
    ASSERT_FALSE(MessageCapture::asked.empty());
    EXPECT_EQ(MessageCapture::asked[0].arg1, "1") << "the index of the date";
    EXPECT_EQ(StormDays(), std::vector<int>{}) << "no day keeps the storm of data that no longer hold";
    for (int d : {0, 5, 6}) ExpectCleared(d, "a date of 0");
}

TEST_F(StormSeqValsEngine, RainWhoseFirstDayOfTheYearNoSimulationDayHasLeavesEveryDayCleared) {
    CAttr* simDays = Param(day, "STORM_SEQ_EROS_DAY_IN_SIM");
    simDays->SetDimSize(60);  // January and February
    AnnounceChange(simDays);
    days = 60;
    ASSERT_NO_FATAL_FAILURE(EnterRain({{kFirstDay + 100, 1, 10, 1, 1, -1}, {kFirstDay + 101, 1, 10, 1, 1, -1}}));
    EXPECT_EQ(StormDays(), std::vector<int>{});
    for (int d = 0; d < days; ++d) ExpectCleared(d, "after the simulation's days of the year");
}

TEST_F(StormSeqValsEngine, TheSequencesEventsLandOnTheirDaysOfTheYear) {
    Type(storm, "SINGLE_STORM_MODEL_CHOICE", kSequence);
    // The sequence's events held as the single-storm object gives them: a storm on day 26,
    // a second on its day of the year, one without erosivity on day 99 and one without
    // runoff on day 172.
    const std::vector<int> dates = {kFirstDay + 26, kFirstDay + 26 + 365, kFirstDay + 99, kFirstDay + 172};
    const std::vector<double> depth = {30, 50, 20, 10}, erosivity = {400, 900, 0, 100}, hours = {6, 8, 4, 2},
                              base = {12, 20, 5, 0};
    CAttr* eventDays = Param(storm, "SS_OUTPUT_EVENT_SIM_DAY");
    eventDays->SetCalcFn("");
    eventDays->SetDimSize(static_cast<int>(dates.size()));
    for (size_t e = 0; e < dates.size(); ++e) CAttr::SetIntAt(eventDays, dates[e], static_cast<int>(e), 0);
    AnnounceChange(eventDays);
    const auto hold = [&](const char* name, const std::vector<double>& values, const char* unit) {
        CAttr* attr = Param(storm, name);
        attr->SetCalcFn("");
        for (size_t e = 0; e < values.size(); ++e) attr->SetFloat(values[e], static_cast<int>(e), 0, kVariantInterval, unit);
        AnnounceChange(attr);
    };
    hold("SS_OUTPUT_EVENT_RAINFALL_DEPTH", depth, "U_MM");
    hold("SS_OUTPUT_EVENT_EROSIVITY", erosivity, "U_METRIC_EROS_STORM");
    hold("SS_OUTPUT_EVENT_DURATION", hours, "U_HOURS");
    hold("SS_OUTPUT_EVENT_BASE_RUNOFF_DEPTH", base, "U_MM");
    catalog.Run();
    ASSERT_EQ(Param(day, "STORM_SEQ_SIM_DAY_MODEL_CHOICE")->GetStr(0), kSequence);
    EXPECT_EQ(StormDays(), (std::vector<int>{26, 172, 26 + 365, 172 + 365}));
    for (int d : {26, 26 + 365}) {
        EXPECT_DOUBLE_EQ(Out("STORM_SEQ_SIM_DAY_STORM_DEPTH", d, "U_MM"), 30) << "the first event of its day";
        EXPECT_NEAR(Out("STORM_SEQ_SIM_DAY_OVERALL_EROSIVITY", d, "U_METRIC_EROS_STORM"), 400, 1e-9);
        const double normal = Out("STORM_SEQ_SIM_DAY_NORMAL_EROS_DENS", d, "U_METRIC_EROS_PER_MM");
        ASSERT_GT(normal, 0);
        EXPECT_NEAR(Out("STORM_SEQ_SIM_DAY_EROS_DENS_MULT", d), 400 / (normal * 30), 1e-6);
        EXPECT_DOUBLE_EQ(Out("STORM_SEQ_SIM_DAY_DURATION", d, "U_HOURS"), 6);
        EXPECT_EQ(Flag("STORM_SEQ_SIM_DAY_SEQ_TRUE_EVENT", d), 1);
    }
    EXPECT_EQ(Flag("STORM_SEQ_SIM_DAY_SEQ_TRUE_EVENT", 172), 0) << "no runoff: not a true event";
    EXPECT_EQ(Out("STORM_SEQ_SIM_DAY_NUM_EVENTS", 99), 0) << "no erosivity: no storm";
    EXPECT_EQ(Out("STORM_SEQ_SIM_DAY_STORM_DEPTH", 99), 0);
    for (int d : {0, 26, 99}) {
        EXPECT_EQ(Out("STORM_SEQ_SIM_DAY_PPT_DEPTH_WB", d), 0) << d;
        EXPECT_EQ(Param(day, "STORM_SEQ_SIM_DAY_DO_WB")->GetInt(d, 0), kNoValueInt) << d;
        EXPECT_EQ(Out("STORM_SEQ_SIM_DAY_RAIN_DATA_DURATION", d), kNoValueFloat) << d;
    }
}

}  // namespace
