// Accounting periods of a slope through the engine: a one-layer slope on a stored management,
// its daily canopy, delivery, detachment and erosivity held as inputs, judged by canopy
// limits; the management periods, the sub-periods on the simulation calendar, the met flag
// and the erosion sums, edits through the edit road, and the warm-day years.
#include "science/indices/acct_periods.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/core/sub_obj.h"
#include "framework/util/model_date.h"
#include "framework/util/text_helpers.h"
#include "tests/science/indices/index_inputs.h"
#include "tests/science/management/management_core.h"
#include "tests/science/slope/day_inputs.h"
#include "tests/science/slope/slope_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::ManagementCore;
using Ints = std::vector<int>;

constexpr const char* kMan = "managements\\till and seed";
constexpr const char* kLimits = "limits\\canopy";
/// The management's first row: model year 1 begins on day 365.
constexpr int kFirstOp = 365 + 100;

// The default case the tests vary: tillage on simulation day 10, a perennial seeded on day 20, and
// a canopy that jumps from 50 to 90 % on day 60. With the target of 85 % this gives one period
// from day 10 to day 60. WarmDayPeriods builds on the same slope with another kind of limits.
struct AcctPeriods : ::testing::Test {
    ManagementCore catalog;
    testenv::MessageCapture messages;
    CFileObj* slope = nullptr;
    CFileObj* management = nullptr;
    CSubObj* periods = nullptr;
    int visual = 0;  ///< the test's visual: only its address is used
    // The number of simulated days and the date of the first one, read after the first run. Tests
    // that lengthen DAY_IN_SIM keep using first, while n stays at 365.
    int n = 0;
    int first = 0;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        // The operations and vegetations are stored before the rows that name them, and the
        // management before the slope that uses it.
        catalog.Operation("operations\\mark", {"OP_PROCESS_NO_EFFECT"});
        catalog.Operation("operations\\till", {"OP_PROCESS_DISTURB_SURF"});
        catalog.Operation("operations\\seed", {"OP_PROCESS_BEGIN_GROWTH"});
        catalog.Operation("operations\\cover", {"OP_PROCESS_ADD_NON_EROD"});
        Vegetation("vegetations\\grass", "VEG_TYPE_PERRENIAL");
        Vegetation("vegetations\\corn", "VEG_TYPE_ANNUAL");
        Vegetation("vegetations\\sod", "VEG_TYPE_PERENNIAL_ESTABLISHED");
        management = catalog.File(kMan);
        Rows({0, 10, 20}, {"operations\\mark", "operations\\till", "operations\\seed"},
             {"", "", "vegetations\\grass"});
        catalog.File(kLimits);
        slope = catalog.Slope("hill", {kMan});
        ASSERT_NE(slope, nullptr);
        testenv::StoreText(slope, "SLOPE_LIMITS_OBJ_PTR", kLimits);
        periods = ManagementCore::Param(slope, "SLOPE_ACCT_PERIOD_SUB_OBJ_PTR")->GetObj(0);
        ASSERT_NE(periods, nullptr);
        ManagementCore::Param(slope, "DAY_IN_SIM");
        // This first run settles the length of the simulation. The daily inputs below have one
        // value for each simulated day, so they can be held only after it.
        catalog.Run();
        n = ManagementCore::Param(slope, "DAY_IN_SIM")->Dims().GetSize(0);
        ASSERT_EQ(n, 365);
        first = ManagementCore::Param(slope, "DAY_IN_SIM")->GetIntAt(0, 0);
        Canopy([](int d) { return d < 60 ? 50.0 : 90.0; });
        // Short cycles with easily checked sums: the delivery runs through 0.01 to 0.07 t/ac every
        // 7 days, the detachment through 0, 0.1 and 0.2 every 3 days, and the erosivity through 0
        // to 4 every 5 days. Delivery() repeats the first formula and must change with it.
        testenv::HoldInput(slope, "SLOPE_SIM_DAY_DEL_RATE", [](int d, int) { return 0.01 * (d % 7 + 1); },
                           "U_TON_P_AC");
        testenv::FillInput(slope, "SLOPE_SIM_DAY_DETACH_RATE", [](int d, int) { return 0.1 * (d % 3); }, "U_TON_P_AC");
        testenv::HoldInput(slope, "SIM_DAY_EROSIVITY", [](int d, int) { return d % 5; }, "U_ENGLISH_EROS_STORM");
        // The outputs are asked for once their inputs are held, and the run after this calculates
        // them from those inputs.
        for (const char* name : kErosionOutputs) Param(name);
        Param("MAN_ACCT_PERIOD_MAN_NAME");
        Param("SLOPE_ACCT_SUB_PERIOD_SIM_DATE_END");
        catalog.Run();
    }
    void TearDown() override {
        // Show registers the address of an int as if it were a visual. It has to be taken off the
        // parameters before they go away, since nothing may call through it, and the callback is
        // cleared so that it does not outlive the test.
        periods->Attrs().ForEach([](const std::string&, CAttr* attr) { attr->Visuals().RemoveAll(); });
        catalog.core.SetNotifyCallback(nullptr);
    }
    static constexpr const char* kErosionOutputs[] = {
        "SLOPE_ACCT_PERIOD_LENGTH", "SLOPE_ACCT_PERIOD_CUM_EI", "SLOPE_ACCT_PERIOD_DETACH",
        "SLOPE_ACCT_PERIOD_SED_DEL", "SLOPE_ACCT_PERIOD_ANNUAL_SED_DEL_RATE", "SLOPE_ACCT_PERIOD_DAILY_SED_DEL_RATE",
        "SLOPE_ACCT_PERIOD_MAX_DAILY_SED_DEL_RATE"};

    void Vegetation(const char* name, const char* type) {
        CFileObj* vegetation = catalog.File(name);
        testenv::StoreText(vegetation, "VEG_TYPE", type);
    }
    // The offsets count days from kFirstOp, so {0, 10, 20} becomes the dates 465, 475 and 485. The
    // three lists run in parallel, one entry a row, with an empty text where a row has no
    // vegetation.
    void Rows(const Ints& offsets, const std::vector<std::string>& operations, const std::vector<std::string>& vegetations) {
        Ints days;
        for (int offset : offsets) days.push_back(kFirstOp + offset);
        ManagementCore::Rows(management, days, operations, vegetations);
    }
    /// An edit through the edit road, then a run.
    void Edit(CSubObj* object, const char* name, const char* text) {
        // Exactly 1 is required here, so an edit must be accepted and take effect; on any other
        // result the function returns before the run.
        ASSERT_EQ(CAttr::SetStrAt(ManagementCore::Param(object, name), text, 0, 1, -2, ""), 1) << name << " " << text;
        catalog.Run();
    }
    // The same cover is held on every segment, as the segment index is ignored. The caller runs
    // the catalog afterwards.
    void Canopy(const std::function<double(int)>& percent) {
        testenv::HoldInput(slope, "SEG_SIM_DAY_NET_CANOPY_COVER", [=](int d, int) { return percent(d); }, "U_PERCENT");
    }
    // Fetched anew on each call, because setting LIMITS_PTR to another type gives another
    // sub-object and a pointer kept from before would not be the one in force.
    CSubObj* LimitsSub() { return ManagementCore::Param(catalog.Open(kLimits), "LIMITS_PTR")->GetObj(0); }
    CAttr* Param(const char* name) { return ManagementCore::Param(periods, name); }
    // The list's current size decides how many values are returned, so comparing with a list also
    // checks the number of periods. A row without a value comes back as kNoValueInt.
    Ints IntsOf(const char* name) {
        Ints values;
        CAttr* attr = Param(name);
        for (int i = 0; i < attr->Dims().GetSize(0); ++i)
            values.push_back(static_cast<int>(attr->GetFloat(i, 0, kVariantInterval, nullptr)));
        return values;
    }
    double Value(const char* name, const char* unit = nullptr) {
        return Param(name)->GetFloat(0, 0, kVariantInterval, unit);
    }
    /// Sum of the held daily delivery over simulation days [from, to].
    static double Delivery(int from, int to) {
        // Both end days are included, as in the engine's sums: from day 10 to day 60 is 51 days,
        // not 50.
        double sum = 0;
        for (int d = from; d <= to; ++d) sum += 0.01 * (d % 7 + 1);
        return sum;
    }
};

TEST_F(AcctPeriods, TillageThenPerennialEndsOnTheDayTheCanopyReachesTheTarget) {
    EXPECT_EQ(IntsOf("MAN_ACCT_PERIOD_INDEX"), Ints{1});
    EXPECT_EQ(Param("MAN_ACCT_PERIOD_MAN_NAME")->GetStr(0), kMan);
    EXPECT_EQ(IntsOf("MAN_ACCT_PERIOD_DATE_START"), Ints{kFirstOp + 10});
    EXPECT_EQ(IntsOf("MAN_ACCT_PERIOD_DATE_END"), Ints{kFirstOp + 60});
    EXPECT_EQ(IntsOf("SLOPE_ACCT_SUB_PERIOD_SIM_DATE_START"), Ints{first + 10});
    EXPECT_EQ(IntsOf("SLOPE_ACCT_SUB_PERIOD_SIM_DATE_END"), Ints{first + 60});
    EXPECT_EQ(IntsOf("SLOPE_ACCT_PERIOD_DATE_START"), Ints{first + 10});
    EXPECT_EQ(IntsOf("SLOPE_ACCT_PERIOD_DATE_END"), Ints{first + 60});
    EXPECT_EQ(Param("SLOPE_ACCT_PERIOD_MET_REQUIREMENTS")->GetInt(0, 0), 1);

    // Days 10 to 58 are seven full cycles of 0.28 t/ac and days 59 and 60 add 0.04 and 0.05, so
    // the delivery is 2.05 t/ac. Over 51 days that is 2.05 * 2000 / 51, about 80.4 lb/ac/day, or
    // 2.05 * 365 / 51, about 14.7 t/ac/yr.
    const double delivery = Delivery(10, 60);
    EXPECT_EQ(IntsOf("SLOPE_ACCT_PERIOD_LENGTH")[0], 51);
    EXPECT_NEAR(Value("SLOPE_ACCT_PERIOD_SED_DEL", "U_TON_P_AC"), delivery, 1e-6);
    EXPECT_NEAR(Value("SLOPE_ACCT_PERIOD_DAILY_SED_DEL_RATE", "U_LB_P_AC_DAY"), delivery * 2000 / 51, 1e-3);
    EXPECT_NEAR(Value("SLOPE_ACCT_PERIOD_ANNUAL_SED_DEL_RATE", "U_TON_P_AC_YR"), delivery * 365 / 51, 1e-5);
    EXPECT_NEAR(Value("SLOPE_ACCT_PERIOD_MAX_DAILY_SED_DEL_RATE", "U_LB_P_AC_DAY"), 0.07 * 2000, 1e-3);
    EXPECT_NEAR(Value("SLOPE_ACCT_PERIOD_MAX_DAILY_SED_DEL_RATE"), 0.07, 1e-7)
        << "the largest day reads back in tons per acre per day in its catalog unit";
    double detach = 0, ei = 0;
    // The 51 days hold 17 cycles of 0.3 t/ac, which makes a detachment of 5.1. The erosivity gives
    // ten cycles of 10 and a 0 on day 60, so 100.
    for (int d = 10; d <= 60; ++d) detach += 0.1 * (d % 3), ei += d % 5;
    EXPECT_NEAR(Value("SLOPE_ACCT_PERIOD_DETACH", "U_TON_P_AC"), detach, 1e-5);
    EXPECT_NEAR(Value("SLOPE_ACCT_PERIOD_CUM_EI", "U_ENGLISH_EROS_STORM"), ei, 1e-4);
}

TEST_F(AcctPeriods, TheCanopyTestCountsACoverEqualToTheTargetWithinAHundredthOfAPercent) {
    const struct {
        // Day 60 has the cover under test and day 61 has 90 %, so a cover that falls short moves
        // the end by one day. 84.995 is 0.005 below the target of 85 and counts as reached; 84.98
        // is 0.02 below and does not.
        double onDay60;
        int endOffset;
    } cases[] = {{85.0, 60}, {84.995, 60}, {85.5, 60}, {84.98, 61}};
    for (const auto& c : cases) {
        Canopy([&](int d) { return d < 60 ? 50.0 : d == 60 ? c.onDay60 : 90.0; });
        catalog.Run();
        EXPECT_EQ(IntsOf("MAN_ACCT_PERIOD_DATE_END"), Ints{kFirstOp + c.endOffset}) << c.onDay60;
    }
}

TEST_F(AcctPeriods, ATargetEditedThroughTheEditRoadMovesTheEndAndTheSums) {
    // Two steps let the two targets pick different days: 70 % from day 40 is too little for 85 but
    // enough for 60. The end then moves from day 60 to day 40, and the length becomes 40 - 10 + 1
    // = 31 days.
    Canopy([](int d) { return d < 40 ? 50.0 : d < 60 ? 70.0 : 90.0; });
    catalog.Run();
    ASSERT_EQ(IntsOf("MAN_ACCT_PERIOD_DATE_END"), Ints{kFirstOp + 60});
    Edit(LimitsSub(), "DALMO_CONST_ACCT_TARGET_CANOPY_COVER", "60");
    EXPECT_EQ(IntsOf("MAN_ACCT_PERIOD_DATE_END"), Ints{kFirstOp + 40});
    EXPECT_EQ(IntsOf("SLOPE_ACCT_SUB_PERIOD_SIM_DATE_END"), Ints{first + 40});
    EXPECT_EQ(IntsOf("SLOPE_ACCT_PERIOD_LENGTH")[0], 31);
    EXPECT_NEAR(Value("SLOPE_ACCT_PERIOD_SED_DEL", "U_TON_P_AC"), Delivery(10, 40), 1e-6);
}

TEST_F(AcctPeriods, EdgeCasesOfTheManagementAndTheLimits) {
    struct Case {
        const char* what;
        std::function<void(AcctPeriods&)> change;
        // The first two lists are dates on the management's calendar, the other two on the
        // simulation's, which is why the cases count from kFirstOp in one and from first in the
        // other.
        Ints manStarts, manEnds, subStarts, subEnds;
        int met;
        double delivery;  ///< SLOPE_ACCT_PERIOD_SED_DEL
    };
    const int noValue = kNoValueInt;
    const Case cases[] = {
        {"an annual crop: the period stays open",
         [](AcctPeriods& t) {
             // The canopy reaches 90 % on day 60 here too, but with an annual crop that does not
             // close the period. Without an end the requirements are unmet and the delivery has no
             // value.
             t.Rows({0, 10, 20}, {"operations\\mark", "operations\\till", "operations\\seed"},
                    {"", "", "vegetations\\corn"});
         },
         {kFirstOp + 10}, {noValue}, {first + 10}, {noValue}, 0, kNoValueFloat},
        {"no disturbing operation: one no-value row, met, zero sums",
         [](AcctPeriods& t) {
             // Nothing opens a period, so there is nothing left to meet: the flag is 1 and the
             // delivery is a real 0, unlike the open period above, whose delivery has no value.
             t.Rows({0, 20}, {"operations\\mark", "operations\\seed"}, {"", "vegetations\\grass"});
         },
         {noValue}, {noValue}, {noValue}, {noValue}, 1, 0},
        {"a cover added ends the period of an annual crop",
         [](AcctPeriods& t) {
             // The cover is added on day 30, while the canopy is still at 50 %, so the operation
             // and not the canopy closes the period.
             t.Rows({0, 10, 20, 30}, {"operations\\mark", "operations\\till", "operations\\seed", "operations\\cover"},
                    {"", "", "vegetations\\corn", ""});
         },
         {kFirstOp + 10}, {kFirstOp + 30}, {first + 10}, {first + 30}, 1, Delivery(10, 30)},
        {"a tillage on the first simulated day opens the period once",
         [](AcctPeriods& t) { t.Rows({0, 20}, {"operations\\till", "operations\\seed"}, {"", "vegetations\\grass"}); },
         {kFirstOp}, {kFirstOp + 60}, {first}, {first + 60}, 1, Delivery(0, 60)},
        {"no limits: the rows keep their size without values",
         [](AcctPeriods& t) { testenv::StoreText(t.slope, "SLOPE_LIMITS_OBJ_PTR", "#ENTRY_NONE"); },
         {noValue}, {noValue}, {noValue}, {noValue}, noValue, kNoValueFloat},
    };
    for (const Case& c : cases) {
        c.change(*this);
        // Each change alters stored rows or pointers; announcing OP_DATE makes the run take up the
        // management's rows again.
        AnnounceChange(ManagementCore::Param(management, "OP_DATE"));
        catalog.Run();
        EXPECT_EQ(IntsOf("MAN_ACCT_PERIOD_DATE_START"), c.manStarts) << c.what;
        EXPECT_EQ(IntsOf("MAN_ACCT_PERIOD_DATE_END"), c.manEnds) << c.what;
        EXPECT_EQ(IntsOf("SLOPE_ACCT_SUB_PERIOD_SIM_DATE_START"), c.subStarts) << c.what;
        EXPECT_EQ(IntsOf("SLOPE_ACCT_SUB_PERIOD_SIM_DATE_END"), c.subEnds) << c.what;
        EXPECT_EQ(Param("SLOPE_ACCT_PERIOD_MET_REQUIREMENTS")->GetInt(0, 0), c.met) << c.what;
        EXPECT_NEAR(Value("SLOPE_ACCT_PERIOD_SED_DEL", "U_TON_P_AC"), c.delivery, 1e-6) << c.what;
        if (c.subStarts[0] == noValue)
            EXPECT_EQ(IntsOf("SLOPE_ACCT_PERIOD_DATE_START"), Ints{noValue}) << c.what;
        // Put the tillage and perennial back for the next case.
        Rows({0, 10, 20}, {"operations\\mark", "operations\\till", "operations\\seed"}, {"", "", "vegetations\\grass"});
        testenv::StoreText(slope, "SLOPE_LIMITS_OBJ_PTR", kLimits);
        catalog.Run();
        // An assertion and not an expectation: if the default period has not come back, the next
        // case would start from the leftovers of this one and its failures would mislead.
        ASSERT_EQ(IntsOf("SLOPE_ACCT_SUB_PERIOD_SIM_DATE_END"), Ints{first + 60}) << "after " << c.what;
    }
}

TEST(AcctSubPeriods, ManagementPeriodsJoinOnTheSimulationCalendar) {
    constexpr int F = 465, first = 465, n = 365;
    // The layer starts on the first simulated day without a shift and repeats every 365 days. The
    // first number of a ManPeriod is the index of its layer in the list.
    const CalendarLayer layer{F, 0, true, 365};
    struct Case {
        const char* what;
        std::vector<CalendarLayer> layers;
        std::vector<ManPeriod> periods;
        Ints starts, ends;
    };
    // On a day when one period ends and another starts, the order of the list decides. With the
    // starting one first, some period is open throughout and they join; with the ending one first,
    // none is open for a moment, so one sub-period closes and another opens on that day. In the
    // shifted case, F + 200 to F + 300 falls on days 300 to 400, and 400 - 365 = 35 is where the
    // turn already running at the start ends.
    const Case cases[] = {
        {"two overlapping periods give their union", {layer, layer}, {{0, F + 10, F + 60}, {1, F + 40, F + 90}},
         {first + 10}, {first + 90}},
        {"ending on the day the other starts, the starting period listed first: joined",
         {layer, layer}, {{1, F + 60, F + 90}, {0, F + 10, F + 60}}, {first + 10}, {first + 90}},
        {"ending on the day the other starts, the ending period listed first: two",
         {layer, layer}, {{0, F + 10, F + 60}, {1, F + 60, F + 90}}, {first + 10, first + 60}, {first + 60, first + 90}},
        {"a rotation inside its period on the first day: open from the first date, closing at first + n",
         {{F, 100, true, 365}}, {{0, F + 200, F + 300}}, {first, first + 300}, {first + 35, first + n}},
        {"a period still open at the end of a layer that did not start inside it has no end",
         {layer}, {{0, F + 300, kNoValueInt}}, {first + 300}, {kNoValueInt}},
        {"a period that starts on the first simulated day is opened once and closes",
         {layer}, {{0, F, F + 60}}, {first}, {first + 60}},
        {"no-value rows open nothing", {layer}, {{0, kNoValueInt, kNoValueInt}}, {}, {}},
        {"a layer that does not rotate meets its dates once", {{F, 0, false, 365}}, {{0, F + 10, F + 20}},
         {first + 10}, {first + 20}},
    };
    for (const Case& c : cases) {
        const SubPeriods joined = JoinSubPeriods(c.layers, c.periods, n, first);
        EXPECT_EQ(joined.starts, c.starts) << c.what;
        EXPECT_EQ(joined.ends, c.ends) << c.what;
    }
    // Day 10 comes round again on day 10 + 365 = 375 when two years are simulated, and the second
    // turn opens a sub-period of its own.
    const SubPeriods twoYears = JoinSubPeriods({layer}, {{0, F + 10, F + 60}}, 2 * n, first);
    EXPECT_EQ(twoYears.starts, (Ints{first + 10, first + 375})) << "a rotation repeats its periods every cycle";
    const SubPeriods none = JoinSubPeriods({layer}, {{0, F + 10, F + 60}}, 0, first);
    EXPECT_TRUE(none.starts.empty() && none.ends.empty()) << "no simulated days";
}

TEST_F(AcctPeriods, ASubPeriodInALaterYearIsSummedFromTheFirstDayOfItsDayOfYear) {
    const int days = 730;
    // The days are lengthened to two years and dated one by one first. The daily inputs are filled
    // again after that, so that the second year has values too.
    CAttr* simDays = testenv::FillInput(slope, "DAY_IN_SIM", [](int, int) { return 0; });
    simDays->SetDimSize(days);
    for (int q = 0; q < days; ++q) CAttr::SetIntAt(simDays, first + q, q, 0);
    AnnounceChange(simDays);
    testenv::FillInput(slope, "SLOPE_SIM_DAY_DEL_RATE", [](int d, int) { return 0.01 * (d % 7 + 1); }, "U_TON_P_AC");
    testenv::FillInput(slope, "SLOPE_SIM_DAY_DETACH_RATE", [](int d, int) { return 0.1 * (d % 3); }, "U_TON_P_AC");
    testenv::FillInput(slope, "SIM_DAY_EROSIVITY", [](int d, int) { return d % 5; }, "U_ENGLISH_EROS_STORM");
    catalog.Run();
    // Date 1096 is day 1 of model year 3; the first simulated day with day of year 1 is date
    // 731, at index 731 - first.
    const int j = 731 - first;
    double detach = 0, delivery = 0, largest = 0, ei = 0;
    // The sums receive a day of the year and a length, not the date: 1096 becomes day 1, whose
    // first match among the simulated days is index j, so days j to j + 2 are summed even though
    // the date itself lies a year later.
    ASSERT_EQ(SubPeriodErosionSums(slope, ModelDayOfYear(1096), 3, detach, delivery, largest, ei), 1);
    EXPECT_NEAR(delivery, Delivery(j, j + 2), 1e-9);
    EXPECT_NEAR(largest, 0.01 * std::max({j % 7, (j + 1) % 7, (j + 2) % 7} ) + 0.01, 1e-9);
    EXPECT_NEAR(ei, j % 5 + (j + 1) % 5 + (j + 2) % 5, 1e-9);
    // A marker that no sum here would give. Both calls, one without a day and one with a length of
    // 0, must return 0 before writing to it.
    double untouched = 7;
    EXPECT_EQ(SubPeriodErosionSums(slope, kNoValueInt, 3, untouched, delivery, largest, ei), 0);
    EXPECT_EQ(SubPeriodErosionSums(slope, 100, 0, untouched, delivery, largest, ei), 0);
    EXPECT_EQ(untouched, 7) << "sums not formed stay as they were";
}

TEST(AcctPeriodDays, TheDayOfYearIsFloored) {
    // Every model year has 365 days and day 365 closes it, so 730 is day 365 and 731 day 1. Dates
    // of 0 and below go on counting backward: 0 is day 365 and -1 day 364, where a plain C++
    // remainder would turn negative.
    const struct {
        int date, dayOfYear;
    } cases[] = {{0, 365}, {1, 1}, {365, 365}, {366, 1}, {-1, 364}, {730, 365}, {731, 1}};
    for (const auto& c : cases) EXPECT_EQ(ModelDayOfYear(c.date), c.dayOfYear) << c.date;
}

}  // namespace

namespace {

/// The slope above judged by warm-day limits: its climate at 50 degrees F every day.
struct WarmDayPeriods : AcctPeriods {
    CSubObj* limits = nullptr;
    void SetUp() override {
        AcctPeriods::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // tested here before its pointers are used.
        if (HasFatalFailure()) return;
        limits = LimitsSub();
        ASSERT_EQ(CAttr::SetStrAt(ManagementCore::Param(catalog.Open(kLimits), "LIMITS_PTR"), "LIMITS_EROVAN_WI_CONST",
                                  0, 1, -2, ""),
                  1);
        // The new type replaced the sub-object, so the pointer is read again; the tests edit the
        // warm-day cutoff through it.
        limits = LimitsSub();
        ASSERT_TRUE(CSubObj::IsType(limits, "LIMITS_EROVAN_WI_CONST"));
        CSubObj* climate = ManagementCore::Param(slope, "CLIMATE_PTR")->GetObj(0);
        ASSERT_NE(climate, nullptr);
        testenv::FillInput(climate, "DAILY_TEMP", [](int, int) { return 50; }, "U_DEGREE_F");
        catalog.Run();
    }
    void Show(const char* name) {
        // The callback is what answers whether a visual is shown. IsShown is asserted at once,
        // because the tests that follow would otherwise say nothing about shown outputs.
        catalog.core.SetNotifyCallback(testenv::ShowVisuals);
        Param(name)->AddVisual(reinterpret_cast<CVisualBase*>(&visual));
        ASSERT_TRUE(Param(name)->IsShown()) << name;
    }
    struct Period {
        int start = 0, end = 0, disturbed = 0, met = 0;
    };
    // Walks layer 0 directly on the management as it is stored, so a test can change the rows and
    // walk again without a run.
    Period Walk() {
        Period p;
        ManAcctPeriodByWarmDays(slope, 0, p.start, p.end, p.disturbed, p.met);
        return p;
    }
};

TEST_F(WarmDayPeriods, TheManagementListsStayEmptyAndTheErosionOutputsZero) {
    EXPECT_EQ(IntsOf("MAN_ACCT_PERIOD_DATE_START"), Ints{kNoValueInt}) << "no period of an earlier run stays";
    EXPECT_EQ(IntsOf("SLOPE_ACCT_PERIOD_DATE_START"), Ints{kNoValueInt});
    // The sums are a real 0 under these limits, not a missing value, although the base SetUp had
    // already calculated sums for the canopy period.
    for (const char* name : kErosionOutputs) EXPECT_EQ(Value(name), 0) << name;
}

TEST_F(WarmDayPeriods, APeriodEndsAfterTheWarmDaysOrOnTheDayAfterAnEstablishedPerennial) {
    // Tilled on day 10, seeded on day 20: 60 warm days from day 21 end it on day 80.
    Period p = Walk();
    EXPECT_EQ(p.start, kFirstOp + 10);
    EXPECT_EQ(p.end, kFirstOp + 80);
    EXPECT_EQ(p.met, 1);
    EXPECT_EQ(p.disturbed, 1);
    // An established perennial needs no warm days of its own: the period closes on day 21, the day
    // after seeding.
    Rows({0, 10, 20}, {"operations\\mark", "operations\\till", "operations\\seed"}, {"", "", "vegetations\\sod"});
    p = Walk();
    EXPECT_EQ(p.end, kFirstOp + 21) << "the count starts at the cutoff number";
    // The annual crop starts no count, so the period covers 365 days including its first one: it
    // starts on day 10 and ends on day 10 + 365 - 1 = 374.
    Rows({0, 10, 20}, {"operations\\mark", "operations\\till", "operations\\seed"}, {"", "", "vegetations\\corn"});
    p = Walk();
    EXPECT_EQ(p.end, kFirstOp + 10 + 365 - 1) << "an annual crop: the period runs the management's length";
    EXPECT_EQ(p.met, 0);
    Rows({0, 20}, {"operations\\mark", "operations\\seed"}, {"", "vegetations\\grass"});
    p = Walk();
    EXPECT_EQ(p.start, kFirstOp);
    EXPECT_EQ(p.end, kFirstOp) << "no disturbance: start and end are the first operation's date";
    EXPECT_EQ(p.disturbed, 0);
}

TEST_F(WarmDayPeriods, TheYearsCountOnlyWhileAnErosionOutputIsShown) {
    // 400 warm days: the period ends 400 days after it starts.
    Edit(limits, "WI_CONST_ACCT_PERIOD_CUTOFF_NUM_DAYS", "390");
    // The count starts on day 21, so 390 warm days end on day 410, which is 400 days after the
    // start on day 10. That is more than one year of 365 days, hence the 2 years expected once an
    // output is shown.
    ASSERT_EQ(Walk().end - Walk().start, 400);
    messages.asked.clear();
    EXPECT_EQ(WiAcctPeriodSimYears(slope), 0) << "nothing shown";
    EXPECT_TRUE(messages.Keys().empty());
    Show("SLOPE_ACCT_PERIOD_SED_DEL");
    EXPECT_EQ(WiAcctPeriodSimYears(slope), 2);
    EXPECT_EQ(messages.Keys(), std::vector<std::string>{"MB_WI_CONST_ACCT_PER_REQUIRES_ADDING_YEAR"})
        << "the first management lasts 1 year";
    // The output is still shown, but with 60 warm days the period runs from day 10 to day 80 and
    // fits into one year.
    Edit(limits, "WI_CONST_ACCT_PERIOD_CUTOFF_NUM_DAYS", "60");
    EXPECT_EQ(WiAcctPeriodSimYears(slope), 1);
}

TEST_F(AcctPeriods, APerennialSeededOutsideItsPlantingDatesIsNotWatchedAndIsReportedOnce) {
    // The rows start on day 100 of the year: seeded on day 120, planted by day 200 +- 30.
    CSubObj* grass = catalog.Open("vegetations\\grass");
    // The window is 200 - 30 = 170 to 200 + 30 = 230, and seeding on day 100 + 20 = 120 falls
    // before it.
    ManagementCore::Set(grass, "PLANT_DATE", 200, "U_JULIAN");
    ManagementCore::Set(grass, "ALLOWABLE_DAYS_OFF_FROM_PLANT_DATE", 30, nullptr);
    AnnounceChange(ManagementCore::Param(grass, "PLANT_DATE"));
    messages.asked.clear();
    catalog.Run();
    ASSERT_EQ(ManagementCore::Value(management, "JULIAN_DAY_FIRST_OP", nullptr), 100);
    EXPECT_EQ(IntsOf("MAN_ACCT_PERIOD_DATE_END"), Ints{kNoValueInt}) << "the canopy is not watched";
    EXPECT_EQ(IntsOf("SLOPE_ACCT_PERIOD_MET_REQUIREMENTS"), Ints{0});
    // Other messages may be asked in the same run, so those of this key are picked out and must
    // come to exactly one.
    std::vector<std::string> details;
    for (const auto& asked : messages.asked)
        if (asked.text == "MB_WI_CONST_ACCT_PER_BAD_PLANTING_DATE") {
            EXPECT_EQ(asked.arg1, kMan);
            details.push_back(asked.arg2);
        }
    ASSERT_EQ(details.size(), 1u);
    const std::string from = JulianIntToStr(170);  // the text lives in a scratch buffer
    const std::string to = JulianIntToStr(230);
    EXPECT_EQ(details[0], "vegetations\\grass: " + from + " - " + to);
    // The window now begins on day 200 - 80 = 120, the seeding day itself, so its edge counts as
    // inside.
    ManagementCore::Set(grass, "ALLOWABLE_DAYS_OFF_FROM_PLANT_DATE", 80, nullptr);
    AnnounceChange(ManagementCore::Param(grass, "ALLOWABLE_DAYS_OFF_FROM_PLANT_DATE"));
    catalog.Run();
    EXPECT_EQ(IntsOf("MAN_ACCT_PERIOD_DATE_END"), Ints{kFirstOp + 60}) << "within 80 days the watch runs";
}

TEST_F(WarmDayPeriods, TheFirstLayerRunsTheYearsItsPeriodNeedsWhileAnErosionOutputIsShown) {
    CAttr* simDays = ManagementCore::Param(slope, "DAY_IN_SIM");
    // The period ends 400 days after its start: nothing shown, the 1-year management keeps 1 year.
    Edit(limits, "WI_CONST_ACCT_PERIOD_CUTOFF_NUM_DAYS", "390");
    ASSERT_EQ(Walk().end - Walk().start, 400);
    EXPECT_EQ(simDays->GetCount(), 365);
    // Whether an output is shown is no recorded input: once shown, the next run of the
    // simulation length (here after the limits pointer is set again) gives the first layer 2
    // years, and from then on the period's inputs are recorded ones.
    Show("SLOPE_ACCT_PERIOD_SED_DEL");
    AnnounceChange(ManagementCore::Param(slope, "SLOPE_LIMITS_OBJ_PTR"));
    catalog.Run();
    EXPECT_EQ(simDays->GetCount(), 730);
    Edit(limits, "WI_CONST_ACCT_PERIOD_CUTOFF_NUM_DAYS", "60");
    EXPECT_EQ(simDays->GetCount(), 365) << "a period within the year needs no more";
}

TEST_F(AcctPeriods, ARotationShorterThanAYearRecursEveryYearAsAOneYearRotation) {
    // Two years simulated, the rotation's duration read as 1 year and then as 0 years.
    const int days = 730;
    CAttr* simDays = testenv::FillInput(slope, "DAY_IN_SIM", [](int, int) { return 0; });
    simDays->SetDimSize(days);
    for (int q = 0; q < days; ++q) CAttr::SetIntAt(simDays, first + q, q, 0);
    AnnounceChange(simDays);
    catalog.Run();
    // The cover depends on the day within the year, so it drops to 50 % again in the second year
    // and the repeated period has to wait for day 60 of that year as well.
    Canopy([](int d) { return d % 365 < 60 ? 50.0 : 90.0; });
    testenv::FillInput(slope, "SLOPE_SIM_DAY_DEL_RATE", [](int d, int) { return 0.01 * (d % 7 + 1); }, "U_TON_P_AC");
    std::vector<Ints> byDuration;
    // A duration of 0 must act like 1 year. Both passes have to give two sub-periods 365 days
    // apart, and the starts and ends gathered from each are compared after the loop.
    for (int years : {1, 0}) {
        testenv::FillInput(slope, "MAN_DURATION", [=](int, int) { return years; }, "U_YEARS");
        catalog.Run();
        const Ints starts = IntsOf("SLOPE_ACCT_SUB_PERIOD_SIM_DATE_START");
        const Ints ends = IntsOf("SLOPE_ACCT_SUB_PERIOD_SIM_DATE_END");
        ASSERT_EQ(starts.size(), 2u) << years;
        EXPECT_EQ(starts[1] - starts[0], 365) << years;
        EXPECT_EQ(ends[1] - ends[0], 365) << years;
        Ints all = starts;
        all.insert(all.end(), ends.begin(), ends.end());
        byDuration.push_back(all);
    }
    EXPECT_EQ(byDuration[0], byDuration[1]);
}

}  // namespace
