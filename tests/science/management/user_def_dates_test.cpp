// The user-defined reporting periods of a slope and the sums over them, run by the engine on
// the built-in catalog over simulation days, rotation choices and daily results stored as
// inputs; the control dates typed through the edit road; python's calendar as the outside
// measure of the quarter and month ends; and a benchmark of the sums.
#include "science/management/user_def_dates.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/util/model_date.h"
#include "framework/util/text_helpers.h"
#include "science/common/outputs.h"
#include "tests/science/slope/slope_layers_core.h"
#include "tests/support/test_env.h"

namespace {

using testenv::MessageCapture;
using testenv::SlopeLayersCore;

// Stands for a missing date in the integer date lists. Periods passes it through unchanged,
// because subtracting the first simulated day would turn it into an ordinary-looking index.
constexpr int kNoDay = -100000000;
// Day 1 is 1 January of year 0 and a year has 365 days throughout, so year 10 starts at 10 * 365 +
// 1 = 3651.
const int kJan1Year10 = 3651;

/// The built-in catalog with the days, rotation choices, segments, daily results and daily event
/// runoff and precipitation of a slope left to the tests.
std::string PeriodsCatalog() {
    // With these functions unbound, the engine has nothing to recompute the attributes from, so
    // the values the tests store stay in place as inputs to the period functions that are still
    // bound.
    return testenv::CatalogWithoutFns(
        {"FN_SIMULATION_DURATION", "FN_SIMULATION_DURATION_2", "FN_MAN_ROTATION_CHOICE", "FN_SLOPE_DELIVERY",
         "FN_SLOPE_SOIL_LOSS", "FN_SEG_SIM_DAY_DETACH", "FN_SEG_SIM_DAY_SOIL_MOVE_PARAMETERS", "FN_SEG_FROM_PIECE",
         "FN_SEG_SIM_DAY_EVENT_RUNOFF"});
}

// Each test gets its own engine and slope, starting with a rotation, one segment and no simulation
// days of its own. The helpers store inputs and announce the change; Periods and Values run the
// engine before reading, while tests that read through Ints or Param must call catalog.Run()
// themselves.
struct UserDefDates : ::testing::Test {
    SlopeLayersCore catalog{PeriodsCatalog()};
    CFileObj* slope = nullptr;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        slope = catalog.Slope("hill", {"managements\\one"});
        ASSERT_NE(slope, nullptr);
        Rotation("YES");
        Segments(1);
        // Cleared last, so that messages raised while the slope is being set up don't count in a
        // test.
        MessageCapture::asked.clear();
    }
    static CAttr* Param(CSubObj* object, const char* name) { return SlopeLayersCore::Param(object, name); }
    /// count simulation days from the model day first on.
    void Days(int first, int count) {
        CAttr* days = Param(slope, "DAY_IN_SIM");
        days->SetCustom(true);
        // An empty simulation is made in two steps: the list is sized to one entry, and that entry
        // is then removed. The fill loop does nothing for a count of 0.
        days->SetDimSize(count > 0 ? count : 1);
        if (count < 1) days->Remove(0, 0);
        for (int j = 0; j < count; ++j) CAttr::SetIntAt(days, first + j, j, 0);
        AnnounceChange(days);
    }
    void Rotation(const char* choice) {
        SlopeLayersCore::Text(slope, "MAN_ROTATION_CHOICE", choice, 0);
        AnnounceChange(Param(slope, "MAN_ROTATION_CHOICE"));
    }
    void Segments(int count) {
        CAttr* segments = Param(slope, "SEGMENT");
        segments->SetCustom(true);
        segments->SetDimSize(count);
        AnnounceChange(segments);
    }
    void Approach(const char* approach) {
        // The approach goes through the edit road, so dependent attributes react as they do to a
        // typed choice. Only a negative result is a failure, as the case loops choose the same
        // approach repeatedly. A failed ASSERT here leaves only this helper; the calling test goes
        // on.
        ASSERT_GE(AttrSetStr(Param(slope, "USER_DEF_TIME_APPROACH"), approach, 0, 0, ""), 0) << approach;
    }
    /// Control rows stored as a loaded slope holds them: the date of each day index and its kind.
    void Controls(const std::vector<std::pair<int, const char*>>& rows) {
        CAttr* dates = Param(slope, "USER_DEF_CONTROL_DATE");
        dates->SetCustom(true);
        dates->SetDimSize(static_cast<int>(rows.size()));
        CAttr* kinds = Param(slope, "USER_DEF_CONTROL");
        kinds->SetCustom(true);
        // Days has to be called before this, since the indexes are turned into dates from the
        // first simulated day: with day 3651 first, index 9 is stored as 3660. A later call to
        // Days doesn't move dates that are already stored.
        const int first = Param(slope, "DAY_IN_SIM")->GetIntAt(0, 0);
        for (size_t k = 0; k < rows.size(); ++k) {
            CAttr::SetIntAt(dates, first + rows[k].first, static_cast<int>(k), 0);
            kinds->SetStr(rows[k].second, static_cast<int>(k), 0, kVariantInterval, nullptr);
        }
        // Announced only after both columns are filled, so no reaction sees a date without its
        // kind.
        AnnounceChange(dates);
        AnnounceChange(kinds);
    }
    std::vector<int> Ints(const char* name) {
        std::vector<int> values;
        CAttr* attr = Param(slope, name);
        for (int i = 0, n = attr->GetCount(); i < n; ++i) values.push_back(attr->GetIntAt(i, 0));
        return values;
    }
    /// The periods as pairs of day indexes from the first simulated day.
    std::vector<std::pair<int, int>> Periods() {
        catalog.Run();
        const std::vector<int> starts = Ints("USER_DEF_START_DATE"), ends = Ints("USER_DEF_END_DATE");
        const int first = Param(slope, "DAY_IN_SIM")->GetIntAt(0, 0);
        std::vector<std::pair<int, int>> periods;
        // An end list shorter than the start list yields kNoDay for the missing ends instead of
        // reading past its end. An end may be smaller than its start, for a period that runs round
        // the end of a rotation.
        for (size_t i = 0; i < starts.size(); ++i)
            periods.emplace_back(starts[i] == kNoDay ? kNoDay : starts[i] - first,
                                 i < ends.size() && ends[i] != kNoDay ? ends[i] - first : kNoDay);
        return periods;
    }
    /// A daily input stored for every day (and segment).
    void Daily(const char* name, const std::vector<double>& values, const char* unit, int segments = 1) {
        CAttr* attr = Param(slope, name);
        attr->SetCustom(true);
        // Every segment receives the same series; the day is the first index and the segment the
        // second.
        for (int s = 0; s < segments; ++s)
            for (size_t v = 0; v < values.size(); ++v)
                attr->SetFloat(values[v], static_cast<int>(v), s, kVariantInterval, unit);
        AnnounceChange(attr);
    }
    std::vector<double> Values(const char* name, const char* unit, int segment = 0) {
        catalog.Run();
        CAttr* attr = Param(slope, name);
        std::vector<double> values;
        // The number of sums is taken from the period starts rather than from the summed
        // attribute, so a sum list of the wrong length can't shorten the result unnoticed.
        const int periods = Param(slope, "USER_DEF_START_DATE")->GetCount();
        for (int i = 0; i < periods; ++i) {
            // Read first without a unit, to recognise the missing-value marker before a conversion
            // could change it. Only real values are then read in the requested unit.
            const double value = attr->GetFloat(i, segment, kVariantInterval, nullptr);
            values.push_back(value == kNoValueFloat ? value : attr->GetFloat(i, segment, kVariantInterval, unit));
        }
        return values;
    }
};

TEST_F(UserDefDates, CalendarPeriodsCoverTheSimulatedYears) {
    // March 1 is day 3651 + 31 + 28 = 3710.
    const int march1Year10 = MonthDayYearToDay(3, 1, 10, false);
    // The last four numbers are the expected period count, the row checked, and that row's first
    // and last day. With a rotation only full years count: 729 days give one year, 730 give two.
    // Without one, or merged, each calendar year touched counts: 1095 days from day 3710 end on
    // day 4804, in the year that starts on 4746, so there are four. Periods cover whole calendar
    // years even where the simulation starts later, hence the start 3651 for a simulation from
    // March. February is 3682 to 3709.
    const struct {
        const char* what;
        const char* approach;
        int first, days;
        const char* rotation;
        int periods, checked, start, end;
    } cases[] = {
        {"years", "USER_DEF_TIME_APPROACH_BY_CAL_YR", kJan1Year10, 1095, "YES", 3, 0, 3651, 4015},
        {"the second year", "USER_DEF_TIME_APPROACH_BY_CAL_YR", kJan1Year10, 1095, "YES", 3, 1, 4016, 4380},
        {"the third year", "USER_DEF_TIME_APPROACH_BY_CAL_YR", kJan1Year10, 1095, "YES", 3, 2, 4381, 4745},
        {"quarters", "USER_DEF_TIME_APPROACH_BY_QUARTER", kJan1Year10, 1095, "YES", 12, 0, 3651, 3740},
        {"months", "USER_DEF_TIME_APPROACH_BY_MONTH", kJan1Year10, 1095, "YES", 36, 1, 3682, 3709},
        {"from March without rotation", "USER_DEF_TIME_APPROACH_BY_CAL_YR", march1Year10, 1095, "NO", 4, 0, 3651,
         4015},
        {"from March, merged", "USER_DEF_TIME_APPROACH_BY_CAL_YR", march1Year10, 1095, "NO_WITH_MERGE", 4, 3, 4746,
         5110},
        {"730 days", "USER_DEF_TIME_APPROACH_BY_CAL_YR", kJan1Year10, 730, "YES", 2, 1, 4016, 4380},
        {"729 days", "USER_DEF_TIME_APPROACH_BY_CAL_YR", kJan1Year10, 729, "YES", 1, 0, 3651, 4015},
    };
    Segments(3);
    for (const auto& c : cases) {
        Days(c.first, c.days);
        Rotation(c.rotation);
        Approach(c.approach);
        catalog.Run();
        const std::vector<int> starts = Ints("USER_DEF_START_DATE"), ends = Ints("USER_DEF_END_DATE");
        ASSERT_EQ(static_cast<int>(starts.size()), c.periods) << c.what;
        ASSERT_EQ(ends.size(), starts.size()) << c.what;
        EXPECT_EQ(starts[c.checked], c.start) << c.what;
        EXPECT_EQ(ends[c.checked], c.end) << c.what;
        // The per-segment end dates must repeat the slope's own ends in every segment, which is
        // why the test uses three segments.
        CAttr* segEnds = Param(slope, "USER_DEF_SEG_END_DATE");
        for (int s = 0; s < 3; ++s)
            for (int i = 0; i < c.periods; ++i)
                ASSERT_EQ(segEnds->GetIntAt(i, s), ends[i]) << c.what << ": period " << i << ", segment " << s;
    }
}

TEST_F(UserDefDates, ControlDatesOpenAndClosePeriods) {
    constexpr const char* kStart = "USER_DEF_CONTROL_START";
    constexpr const char* kEnd = "USER_DEF_CONTROL_END";
    constexpr int kDays = 365;
    // Indexes count from the first simulated day, so the last is 364. A start closes the period
    // before it on the previous day: starts at 9 and 49 give 9 to 48 and 49 to 364. An open period
    // runs to the last day, but in a rotation it continues from the first day up to the day before
    // its start, giving 100 to 99. Without a start there is still one row, with both dates
    // missing.
    const struct {
        const char* what;
        const char* rotation;
        std::vector<std::pair<int, const char*>> controls;
        std::vector<std::pair<int, int>> periods;
    } cases[] = {
        {"start and end", "NO", {{9, kStart}, {19, kEnd}}, {{9, 19}}},
        {"two starts", "NO", {{9, kStart}, {49, kStart}}, {{9, 48}, {49, kDays - 1}}},
        {"starts on neighbouring days", "NO", {{9, kStart}, {10, kStart}}, {{9, 9}, {10, kDays - 1}}},
        {"a rotation round its end", "YES", {{100, kStart}}, {{100, 99}}},
        {"only the first row of a date", "NO", {{9, kStart}, {9, kEnd}, {19, kEnd}}, {{9, 19}}},
        {"a control that does nothing", "NO", {{9, "USER_DEF_CONTROL_NONE"}, {19, kStart}}, {{19, kDays - 1}}},
        {"no start", "NO", {{19, kEnd}}, {{kNoDay, kNoDay}}},
    };
    Days(kJan1Year10, kDays);
    Approach("USER_DEF_TIME_APPROACH_BY_USER");
    for (const auto& c : cases) {
        Rotation(c.rotation);
        Controls(c.controls);
        EXPECT_EQ(Periods(), c.periods) << c.what;
    }
}

TEST_F(UserDefDates, TheSumsAddEachDayToThePeriodThatHoldsIt) {
    constexpr int kDays = 365;
    Days(kJan1Year10, kDays);
    Segments(2);
    Rotation("NO");
    std::vector<double> daily(kDays);
    // Each day has a different whole number, so a day put in the wrong period changes the sum, and
    // the totals add up without rounding and can be compared exactly. Days 9 to 19 give 10 + 11 +
    // ... + 20 = 165.
    for (int v = 0; v < kDays; ++v) daily[v] = v + 1;
    const auto sum = [&](int from, int to) {
        double total = 0;
        for (int v = from; v <= to; ++v) total += daily[v];
        return total;
    };
    Daily("SLOPE_SIM_DAY_DEGRAD", daily, "U_TON_P_AC");
    Daily("SLOPE_SIM_DAY_EVENT_PPT", daily, "U_MM");
    // The second segment is the one read below, so a sum that ignored the segment index would have
    // to find its values there too.
    Daily("SEG_SIM_DAY_SED_DEL", daily, "U_TON_P_AC", 2);
    Approach("USER_DEF_TIME_APPROACH_BY_USER");

    // Days 0 to 8 and 20 to 49 lie in no period; 50 on to the end in the second.
    Controls({{9, "USER_DEF_CONTROL_START"}, {19, "USER_DEF_CONTROL_END"}, {50, "USER_DEF_CONTROL_START"}});
    const std::vector<double> expected = {sum(9, 19), sum(50, kDays - 1)};
    EXPECT_EQ(Values("USER_DEF_SLOPE_DEGRAD", "U_TON_P_AC"), expected);
    EXPECT_EQ(Values("USER_DEF_SLOPE_EVENT_PPT", "U_MM"), expected);
    EXPECT_EQ(Values("USER_DEF_SEG_SED_DEL", "U_TON_P_AC", 1), expected);
    // No daily soil loss was stored, and the periods exist, so the sums are 0 and not missing.
    EXPECT_EQ(Values("USER_DEF_SLOPE_SOIL_LOSS", "U_TON_P_AC"), (std::vector<double>{0, 0})) << "its days are 0";

    // A period of one day holds that day only.
    Controls({{9, "USER_DEF_CONTROL_START"}, {10, "USER_DEF_CONTROL_START"}});
    EXPECT_EQ(Values("USER_DEF_SLOPE_DEGRAD", "U_TON_P_AC"), (std::vector<double>{sum(9, 9), sum(10, kDays - 1)}));

    // A rotation's period round the end of the simulation holds every day.
    Rotation("YES");
    Controls({{100, "USER_DEF_CONTROL_START"}});
    // The period starts at 100 and ends at 99, so both the days from 100 on and those up to 99
    // belong to it: 1 + 2 + ... + 365 = 66795.
    EXPECT_EQ(Values("USER_DEF_SLOPE_DEGRAD", "U_TON_P_AC"), (std::vector<double>{sum(0, kDays - 1)}));

    // Without a start every sum is missing.
    Controls({{19, "USER_DEF_CONTROL_END"}});
    // A missing sum is kept apart from 0: there is one row, and it holds the missing-value marker.
    EXPECT_EQ(Values("USER_DEF_SLOPE_DEGRAD", "U_TON_P_AC"), (std::vector<double>{kNoValueFloat}));
    EXPECT_EQ(Values("USER_DEF_SEG_SED_DEL", "U_TON_P_AC", 1), (std::vector<double>{kNoValueFloat}));

    // Nor are there periods without simulated days.
    Approach("USER_DEF_TIME_APPROACH_BY_MONTH");
    Days(kJan1Year10, 0);
    EXPECT_EQ(Periods(), (std::vector<std::pair<int, int>>{{kNoDay, kNoDay}}));
    EXPECT_EQ(Values("USER_DEF_SLOPE_DEGRAD", "U_TON_P_AC"), (std::vector<double>{kNoValueFloat}));
}

TEST_F(UserDefDates, MonthlyPeriodsOfThreeYearsAddUpToEachYear) {
    constexpr int kDays = 1095;
    Days(kJan1Year10, kDays);
    std::vector<double> daily(kDays);
    // An uneven pattern between 0 and 0.1, such as 0.037 for day 1 and 0.010 for day 3, makes
    // neighbouring days differ, so a month boundary off by one day shows up in the sum.
    for (int v = 0; v < kDays; ++v) daily[v] = 0.001 * ((v * 37) % 101);
    Daily("SLOPE_SIM_DAY_SOIL_LOSS_RATE", daily, "U_TON_P_AC_DAY");
    Approach("USER_DEF_TIME_APPROACH_BY_MONTH");
    // The input is a rate per day and the result an amount: each day contributes its rate times
    // one day.
    const std::vector<double> months = Values("USER_DEF_SLOPE_SOIL_LOSS", "U_TON_P_AC");
    ASSERT_EQ(months.size(), 36u);
    Approach("USER_DEF_TIME_APPROACH_BY_CAL_YR");
    const std::vector<double> years = Values("USER_DEF_SLOPE_SOIL_LOSS", "U_TON_P_AC");
    ASSERT_EQ(years.size(), 3u);
    for (int y = 0; y < 3; ++y) {
        // The simulation starts on 1 January, so months 12 * y to 12 * y + 11 are exactly year y,
        // as are the 365 days from 365 * y. The years are checked against both, with a tolerance
        // because the three totals are added in different orders and groupings.
        const double twelve = std::accumulate(months.begin() + 12 * y, months.begin() + 12 * (y + 1), 0.0);
        const double days = std::accumulate(daily.begin() + 365 * y, daily.begin() + 365 * (y + 1), 0.0);
        EXPECT_NEAR(twelve, years[y], 1e-9) << y;
        EXPECT_NEAR(days, years[y], 1e-9) << y;
    }
}

TEST_F(UserDefDates, ATypedControlDateLiesInTheSimulationAndInOrder) {
    Days(kJan1Year10, 365);
    // The control dates are the user's only while the periods are the user's.
    Approach("USER_DEF_TIME_APPROACH_BY_USER");
    // The engine has to run after the choice of approach before the dates are typed, so that the
    // change of who owns them takes effect.
    catalog.Run();
    CAttr* dates = Param(slope, "USER_DEF_CONTROL_DATE");
    dates->SetCustom(true);
    dates->SetDimSize(3);
    const int days[] = {kJan1Year10 + 9, kJan1Year10 + 99, kJan1Year10 + 199};
    // Stored directly, without the check under test, as indexes 9, 99 and 199. They are the
    // neighbours that the typed dates are compared with.
    for (int k = 0; k < 3; ++k) CAttr::SetIntAt(dates, days[k], k, 0);
    const std::string text0 = DateIntToStr(kJan1Year10, "U_MMDDYY"), textLast = DateIntToStr(kJan1Year10 + 364, "U_MMDDYY");
    // Accepted is the result of the edit road, 1 for stored and -1 for refused. A null message
    // means that neither of the two period messages may appear. The order message names the dates
    // in the rows above and below: index 5 typed into row 1 lies before index 9 in row 0, so it
    // reports rows 0 and 2. The order of the cases matters, since the accepted date overwrites row
    // 1 and must still be there at the end.
    const struct {
        const char* what;
        std::string text;
        int row;
        int accepted;
        const char* message;
        std::string arg1, arg2;
    } cases[] = {
        {"before the simulation", DateIntToStr(kJan1Year10 - 1, "U_MMDDYY"), 0, -1, "MB_BAD_USER_DEF_DATE_RANGE", text0,
         textLast},
        {"before the row above", DateIntToStr(kJan1Year10 + 5, "U_MMDDYY"), 1, -1, "MB_BAD_USER_DEF_DATE_ORDER",
         DateIntToStr(days[0], "U_MMDDYY"), DateIntToStr(days[2], "U_MMDDYY")},
        {"equal to its neighbour", DateIntToStr(days[0], "U_MMDDYY"), 1, 1, nullptr, "", ""},
        {"no 29 February", "2/29/11", 1, -1, nullptr, "", ""},
        {"no thirteenth month", "13/1/11", 1, -1, nullptr, "", ""},
    };
    for (const auto& c : cases) {
        MessageCapture::asked.clear();
        EXPECT_EQ(AttrSetStr(dates, c.text.c_str(), c.row, 0, ""), c.accepted) << c.what;
        bool ownMessage = false;
        // The edit road may ask other messages of its own for a malformed date; these are passed
        // over, and only the two period messages are compared.
        for (const auto& asked : MessageCapture::asked) {
            const bool ours = asked.text == "MB_BAD_USER_DEF_DATE_RANGE" || asked.text == "MB_BAD_USER_DEF_DATE_ORDER";
            ownMessage |= ours;
            if (ours && c.message) {
                EXPECT_EQ(asked.text, c.message) << c.what;
                EXPECT_EQ(asked.arg1, c.arg1) << c.what;
                EXPECT_EQ(asked.arg2, c.arg2) << c.what;
            }
        }
        EXPECT_EQ(ownMessage, c.message != nullptr) << c.what;
        // Called directly, the check refuses what the date refuses, without its messages.
        if (!c.message && c.accepted < 0) {
            MessageCapture::asked.clear();
            EXPECT_EQ(ValidateUserDefControlDate(dates, c.text.c_str(), c.row, 0), 0) << c.what;
            EXPECT_TRUE(MessageCapture::asked.empty()) << c.what;
        }
    }
    EXPECT_EQ(dates->GetIntAt(1, 0), days[0]) << "the accepted date is stored";
    EXPECT_EQ(ValidateUserDefControlDate(dates, "NaN", 2, 0), 0) << "no date lies before the first day";
}

TEST(UserDefDatesExternal, TheQuarterAndMonthEndsAreThoseOfPythonsCalendar) {
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    const std::string script = testenv::WriteFile("periods/ends.py",
                                                  "import calendar\n"
                                                  "assert not calendar.isleap(2023)\n"
                                                  "day = 0\n"
                                                  "for m in range(1, 13):\n"
                                                  "    day += calendar.monthrange(2023, m)[1]\n"
                                                  "    print(day)\n");
    // A failed assert in the script gives a nonzero exit code, so a wrong assumption about the
    // year stops the test at the next line.
    const testenv::CommandResult result = testenv::Run("python3 '" + script + "'");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::istringstream lines(result.output);
    std::vector<int> monthEnds;
    for (int day; lines >> day;) monthEnds.push_back(day);
    ASSERT_EQ(monthEnds.size(), 12u);

    // This test stands outside the fixture and sets up its own engine and slope.
    SlopeLayersCore catalog{PeriodsCatalog()};
    ASSERT_TRUE(catalog.Started());
    CFileObj* slope = catalog.Slope("year", std::vector<std::string>{});
    ASSERT_NE(slope, nullptr);
    CAttr* days = SlopeLayersCore::Param(slope, "DAY_IN_SIM");
    days->SetCustom(true);
    days->SetDimSize(365);
    // Days are numbered from 1, so in this first year a day number is also the day of the year,
    // and the engine's end dates compare directly with python's running totals.
    for (int j = 0; j < 365; ++j) CAttr::SetIntAt(days, j + 1, j, 0);
    CAttr* approach = SlopeLayersCore::Param(slope, "USER_DEF_TIME_APPROACH");
    CAttr* ends = SlopeLayersCore::Param(slope, "USER_DEF_END_DATE");
    ASSERT_GE(AttrSetStr(approach, "USER_DEF_TIME_APPROACH_BY_MONTH", 0, 0, ""), 0);
    catalog.Run();
    ASSERT_EQ(ends->GetCount(), 12);
    for (int m = 0; m < 12; ++m) EXPECT_EQ(ends->GetIntAt(m, 0), monthEnds[m]) << "month " << m + 1;
    ASSERT_GE(AttrSetStr(approach, "USER_DEF_TIME_APPROACH_BY_QUARTER", 0, 0, ""), 0);
    catalog.Run();
    ASSERT_EQ(ends->GetCount(), 4);
    // Quarter q ends with the month at zero-based index 3 * q + 2: the first with March at index
    // 2, day 31 + 28 + 31 = 90.
    for (int q = 0; q < 4; ++q) EXPECT_EQ(ends->GetIntAt(q, 0), monthEnds[3 * q + 2]) << "quarter " << q + 1;
}

/// 30 years of monthly periods over 20 segments: each day is visited once and finds its period
/// from the one before, so the sums take time in proportion to the days.
TEST_F(UserDefDates, BenchmarkThirtyYearsOfMonthsOverTwentySegments) {
    // 30 * 365 = 10950 days, which make 30 * 12 = 360 monthly periods.
    constexpr int kDays = 30 * 365, kSegments = 20;
    Days(kJan1Year10, kDays);
    Segments(kSegments);
    Daily("SEG_SIM_DAY_SED_DEL", std::vector<double>(kDays, 0.01), "U_TON_P_AC", kSegments);
    Approach("USER_DEF_TIME_APPROACH_BY_MONTH");
    catalog.Run();
    ASSERT_EQ(Param(slope, "USER_DEF_START_DATE")->GetCount(), 360);
    const auto start = std::chrono::steady_clock::now();
    // The measured time covers the engine run inside Values and the reading of 360 sums of the
    // last segment. It is printed and not checked, so a slow machine can't fail the test; only the
    // number of sums and February's total of 28 * 0.01 are.
    const std::vector<double> sums = Values("USER_DEF_SEG_SED_DEL", "U_TON_P_AC", kSegments - 1);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(sums.size(), 360u);
    EXPECT_NEAR(sums[1], 0.28, 1e-9) << "February's 28 days";
    std::printf("[ bench    ] monthly sums of %d days over %d segments: %.1f ms\n", kDays, kSegments, ms);
}

}  // namespace
