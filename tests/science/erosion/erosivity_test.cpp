// The daily erosivity of a profile through the engine: R spread by a flat distribution over the
// days of each segment, the day of the year of the first simulation day (the last day of the
// year, and a start day of 0, which wraps back to it), the frozen-soil erosivity, the section
// flags of a section given bottom first, and the storm sequence scaled on runoff-event days by
// their return period, on a catalog that declares the sequence and the events as stored inputs.
#include "science/erosion/erosivity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/catalog_loader.h"
#include "framework/core/orvix_core.h"
#include "science/hydrology/single_storm.h"
#include "tests/science/erosion/erosion_days.h"
#include "tests/science/slope/day_inputs.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::FillInput;
using testenv::MessageCapture;
using testenv::SlopeCore;

constexpr const char* kStorm = "U_ENGLISH_EROS_STORM";
// Both fixtures ask for these names through Param before their first Run, so the tests can read
// them after later runs without setting them up again.
constexpr const char* kOutputs[] = {"SIM_DAY_EROSIVITY", "SEG_SIM_DAY_EROSIVITY", "SECTION_SIM_DAY_HAVE_EROSIVITY",
                                    "SIM_DAY_EI",        "SEG_SIM_DAY_EI",        "SIM_DAY_PPT",
                                    "SIM_DAY_TEMP"};

/// The share of day d of the year in a distribution that tells its days apart.
double MarkedShare(int d) { return (d + 1) * 1e-5; }

/// A profile of two segments (50 and 100 ft) on its climate, with every erosivity output bound.
struct Erosivity : testenv::LayeredSlopeTest {
    MessageCapture messages;
    CSubObj* climate = nullptr;

    // The order matters: the profile is stored first, the outputs are requested before the run,
    // and the climate is fetched before a test can write inputs to it.
    void SetUp() override {
        Store({50, 100}, {});
        // A fatal assertion leaves only the function it stands in, so a failure inside Store would
        // otherwise let this set-up go on with a half-built profile.
        ASSERT_FALSE(HasFatalFailure());
        catalog.core.SetState(DLLSTATE_APPRUNNING);
        for (const char* name : kOutputs) SlopeCore::Param(slope, name);
        climate = SlopeCore::Param(slope, "CLIMATE_PTR")->GetObj(0);
        ASSERT_NE(climate, nullptr);
        // The normal model takes the daily erosivity from R and the day's share. StormSequence
        // leaves this choice alone and gets the storm sequence instead.
        Edit(GetRootSingleStormObj(slope), "SINGLE_STORM_MODEL_CHOICE", "SINGLE_STORM_MODEL_CHOICE_NORMAL");
        catalog.Run();
        // Taken after the run, so that it is the length of the day axis the tests compare their
        // columns with.
        days = SlopeCore::Param(slope, "DAY_IN_SIM")->GetSize();
    }
    /// A user's entry through the edit road.
    static void Edit(CSubObj* object, const char* name, const char* text, const char* unit = nullptr) {
        // Checked before Param uses the object. As in any helper, a fatal failure here ends Edit
        // but not the calling test.
        ASSERT_NE(object, nullptr) << name;
        // A negative result means the entry was refused; the message then names the attribute and
        // the text.
        ASSERT_GE(SlopeCore::Param(object, name)->DoCmdSetStr(text, 0, 0, -2, unit), 0) << name << " " << text;
    }
    // Takes a plain function pointer, so a lambda passed here cannot capture anything. Its
    // argument is the day of the year counted from 0.
    void Share(double (*share)(int)) {
        FillInput(climate, "EI_DAILY_IN_USE", [&](int d, int) { return share(d); }, "U_FRACTION");
    }
    std::vector<double> Column(const char* name, int column, const char* unit) {
        return testenv::DayValues(slope, name, column, unit);
    }
};

TEST_F(Erosivity, AFlatDistributionGivesEverySegmentRTimesTheDaysShareSummingToR) {
    Share([](int) { return 1.0 / 365; });
    // With R at 100 and a share of 1/365, each day should get 100/365, about 0.274.
    Edit(climate, "R_FACTOR", "100", "U_ENGLISH_EROS_ANNUAL");
    FillInput(climate, "DAILY_PRECIP", [](int d, int) { return 0.01 * d; }, "U_INCH");
    FillInput(climate, "DAILY_TEMP", [](int d, int) { return 20.0 + 0.1 * d; }, "U_DEGREE_F");
    catalog.Run();
    // Guards the loops below, which index the first 365 days directly.
    ASSERT_GE(days, 365);
    for (int s = 0; s < 2; ++s) {
        const std::vector<double> erosivity = Column("SEG_SIM_DAY_EROSIVITY", s, kStorm);
        ASSERT_EQ(static_cast<int>(erosivity.size()), days);
        double sum = 0;
        // One year is summed even if the axis is longer, because the shares add up to 1 over 365
        // days and the sum must come back to R.
        for (int d = 0; d < 365; ++d) {
            EXPECT_NEAR(erosivity[d], 100.0 / 365, 1e-9) << "segment " << s << " day " << d;
            sum += erosivity[d];
        }
        EXPECT_NEAR(sum, 100, 1e-9) << "segment " << s;
        EXPECT_NEAR(Column("SEG_SIM_DAY_EI", s, "U_FRACTION")[0], 1.0 / 365, 1e-12);
    }
    // Compared exactly and over the full length: the slope's own series must equal that of segment
    // 1, here the lower one at 100 ft.
    EXPECT_EQ(Column("SIM_DAY_EROSIVITY", 0, kStorm), Column("SEG_SIM_DAY_EROSIVITY", 1, kStorm));
    // No share is 0 here, so the flag must be 1 on all days of the axis.
    EXPECT_EQ(Column("SECTION_SIM_DAY_HAVE_EROSIVITY", 0, nullptr), std::vector<double>(days, 1.0));
    // The first simulation day is the first day of the year: the climate's days in order.
    const std::vector<double> precip = Column("SIM_DAY_PPT", 0, "U_INCH");
    const std::vector<double> temp = Column("SIM_DAY_TEMP", 0, "U_DEGREE_F");
    // Both ends of the year and two days between. Day 200, for example, must read 2.0 inches and
    // 40 degrees.
    for (int d : {0, 1, 200, 364}) {
        EXPECT_NEAR(precip[d], 0.01 * d, 1e-9) << d;
        EXPECT_NEAR(temp[d], 20.0 + 0.1 * d, 1e-9) << d;
    }
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{});
}

TEST_F(Erosivity, TheFirstSimulationDayFallsOnItsDayOfTheYear) {
    Share(MarkedShare);
    Edit(climate, "R_FACTOR", "200", "U_ENGLISH_EROS_ANNUAL");
    const struct {
        int start, first, second;
    } cases[] = {{1, 0, 1}, {59, 58, 59}, {365, 364, 0}, {0, 364, 0}};
    for (const auto& c : cases) {
        FillInput(slope, "JULIAN_DAY_START_SIM", [&](int, int) { return c.start; });
        catalog.Run();
        const std::vector<double> ei = Column("SIM_DAY_EI", 0, "U_FRACTION");
        const std::vector<double> erosivity = Column("SIM_DAY_EROSIVITY", 0, kStorm);
        EXPECT_NEAR(ei[0], MarkedShare(c.first), 1e-12) << "start " << c.start;
        EXPECT_NEAR(ei[1], MarkedShare(c.second), 1e-12) << "start " << c.start;
        // For start 59 this is 200 times 0.00059, or 0.118. The marked shares differ from day to
        // day, so a shift by one day would show.
        EXPECT_NEAR(erosivity[0], 200 * MarkedShare(c.first), 1e-9) << "start " << c.start;
        EXPECT_NEAR(erosivity[1], 200 * MarkedShare(c.second), 1e-9) << "start " << c.start;
    }
}

TEST_F(Erosivity, TheFrozenSoilChoiceTakesTheEquivalentErosivity) {
    // Even days carry 2/365 and odd days nothing, so day 0 tests the factor and day 1 tests that a
    // zero share stays exactly 0.
    Share([](int d) { return d % 2 ? 0.0 : 2.0 / 365; });
    Edit(climate, "R_FACTOR", "100", "U_ENGLISH_EROS_ANNUAL");
    // R_EQUIV is three times R_FACTOR, so the result tells which was used: day 0 gives about 1.644
    // with 300 and 0.548 with 100.
    FillInput(climate, "R_EQUIV", [](int, int) { return 300.0; }, "U_ENGLISH_EROS_ANNUAL");
    FillInput(climate, "CHOOSE_FROZEN_EI", [](int, int) { return 1; });
    catalog.Run();
    const std::vector<double> erosivity = Column("SIM_DAY_EROSIVITY", 0, kStorm);
    EXPECT_NEAR(erosivity[0], 300 * 2.0 / 365, 1e-9);
    EXPECT_EQ(erosivity[1], 0);
    // Switching back on the same climate shows that the choice is followed in both directions,
    // with R_EQUIV still stored.
    FillInput(climate, "CHOOSE_FROZEN_EI", [](int, int) { return 0; });
    catalog.Run();
    EXPECT_NEAR(Column("SIM_DAY_EROSIVITY", 0, kStorm)[0], 100 * 2.0 / 365, 1e-9);
}

TEST_F(Erosivity, ASectionGivenBottomFirstHasErosivityOnTheDaysItsSegmentsHave) {
    // Days 0, 3, 6 and so on to 363 have no share. That is 122 days, and the other 243 add up to
    // 1.
    Share([](int d) { return d % 3 ? 1.0 / 243 : 0.0; });
    // The top index is set above the bottom index, so the section covers both segments only if the
    // two are put in order.
    FillInput(slope, "TOP_SEG_IN_SECTION", [](int, int) { return 1; });
    FillInput(slope, "BOTTOM_SEG_IN_SECTION", [](int, int) { return 0; });
    catalog.Run();
    const std::vector<double> flags = Column("SECTION_SIM_DAY_HAVE_EROSIVITY", 0, nullptr);
    ASSERT_EQ(static_cast<int>(flags.size()), days);
    // The day of the year is taken first, because the pattern starts again each year: day 365 is
    // day 0 and has no erosivity, although 365 % 3 is 2.
    for (int d = 0; d < days; ++d) EXPECT_EQ(flags[d], d % 365 % 3 ? 1 : 0) << d;
}

// Holds the sequence, the runoff events and their return periods as inputs, so that a day's
// erosivity depends on known numbers. Tests change one of them, run the catalog again and read the
// result through Erosivity().
struct StormSequence : ::testing::Test {
    SlopeCore catalog;
    MessageCapture messages;
    CFileObj* slope = nullptr;
    CSubObj* stormDays = nullptr;
    int days = 0;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        slope = catalog.Slope("hill");
        ASSERT_NE(slope, nullptr);
        for (const char* name : kOutputs) SlopeCore::Param(slope, name);
        catalog.Run();
        days = SlopeCore::Param(slope, "DAY_IN_SIM")->GetSize();
        // The last event falls on day 30 and one test cuts the sequence to 20 days, so the axis
        // has to reach beyond both.
        ASSERT_GE(days, 40);
        stormDays = SlopeCore::Param(slope, "STORM_SEQ_SIM_DAY_PTR")->GetObj(0);
        ASSERT_NE(stormDays, nullptr);
        Sequence(days);
        // Events on days 10, 20 and 30: 10 years, 1.9 years, and 10 years without runoff.
        CAttr* dates = SlopeCore::Param(slope, "SLOPE_RUNOFF_EVENT_DATE");
        CAttr* simDays = SlopeCore::Param(slope, "DAY_IN_SIM");
        dates->SetCalcFn("");  // held: the events and their return periods under test
        // Without their calculations, these three keep the values stored below when the catalog
        // runs.
        for (const char* name : {"SEG_RUNOFF_EVENT_RET_PERIOD", "SEG_RUNOFF_EVENT_RET_PERIOD_RUNOFF",
                                 "SEG_RUNOFF_EVENT_RET_PERIOD_SEG_INDEX"})
            SlopeCore::Param(slope, name)->SetCalcFn("");
        dates->SetDimSize(3);
        for (int j = 0; j < 3; ++j) CAttr::SetIntAt(dates, simDays->GetIntAt(10 * (j + 1), 0), j, 0);
        AnnounceChange(dates);
        const double periods[] = {10, 1.9, 10}, runoff[] = {5, 5, 0};
        FillInput(slope, "SEG_RUNOFF_EVENT_RET_PERIOD", [&](int j, int) { return periods[j]; }, "U_YEARS");
        FillInput(slope, "SEG_RUNOFF_EVENT_RET_PERIOD_RUNOFF", [&](int j, int) { return runoff[j]; }, "U_MM");
        FillInput(slope, "SEG_RUNOFF_EVENT_RET_PERIOD_SEG_INDEX", [](int, int) { return 0; });
        FillInput(SlopeCore::Param(slope, "CLIMATE_PTR")->GetObj(0), "EI_DAILY_IN_USE",
                  [](int, int) { return 1.0 / 365; }, "U_FRACTION");
        catalog.Run();
        // Drops messages raised while the inputs were still being put in place, since the tests
        // compare the whole list of keys.
        MessageCapture::asked.clear();
    }
    /// The sequence over its first n days: 2 a day.
    void Sequence(int n) {
        // The axis gets a length but no dates here. It is resized and announced before the daily
        // values are filled in.
        CAttr* axis = SlopeCore::Param(stormDays, "STORM_SEQ_EROS_DAY_IN_SIM");
        axis->SetCalcFn("");
        axis->SetDimSize(n);
        AnnounceChange(axis);
        FillInput(stormDays, "STORM_SEQ_SIM_DAY_OVERALL_EROSIVITY", [](int, int) { return 2.0; }, kStorm);
    }
    std::vector<double> Erosivity() { return SlopeCore::Values(slope, "SIM_DAY_EROSIVITY", kStorm); }
};

TEST_F(StormSequence, AnEventDayIsScaledByItsWholeYearsOfReturnPeriodWhenItHasRunoff) {
    // Nothing in the fixture sets the choice, so this confirms the precondition that the slope
    // uses the storm sequence.
    ASSERT_EQ(GetRootSingleStormObj(slope)->GetAttr("SINGLE_STORM_MODEL_CHOICE", GA_CREATE | GA_BOUND)->GetStr(0),
              "SINGLE_STORM_MODEL_CHOICE_STORM_SEQUENCE");
    const std::vector<double> erosivity = Erosivity();
    // The factor is 1 + log10(10) = 2, applied to the 2 a day of the sequence. A period cut down
    // to 1 year gives log10(1) = 0 and leaves the day at 2.
    EXPECT_NEAR(erosivity[10], 4.0, 1e-12) << "10 years doubles the erosivity";
    EXPECT_NEAR(erosivity[20], 2.0, 1e-12) << "1.9 years counts as 1";
    EXPECT_NEAR(erosivity[30], 2.0, 1e-12) << "no runoff";
    EXPECT_NEAR(erosivity[11], 2.0, 1e-12);
    EXPECT_EQ(SlopeCore::Values(slope, "SEG_SIM_DAY_EROSIVITY", kStorm), erosivity);
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{});
}

TEST_F(StormSequence, TheFrozenSoilChoiceAndTheNormalModelIgnoreTheSequence) {
    CSubObj* climate = SlopeCore::Param(slope, "CLIMATE_PTR")->GetObj(0);
    FillInput(climate, "CHOOSE_FROZEN_EI", [](int, int) { return 1; });
    // 365 times a share of 1/365 gives 1 on event day 10, where the scaled sequence would give 4.
    FillInput(climate, "R_EQUIV", [](int, int) { return 365.0; }, "U_ENGLISH_EROS_ANNUAL");
    catalog.Run();
    EXPECT_NEAR(Erosivity()[10], 1.0, 1e-9) << "R_EQUIV times the day's share";
    FillInput(climate, "CHOOSE_FROZEN_EI", [](int, int) { return 0; });
    // 730 / 365 gives 2, again different from the 4 that the sequence would give on this day.
    FillInput(climate, "R_FACTOR", [](int, int) { return 730.0; }, "U_ENGLISH_EROS_ANNUAL");
    CAttr* choice = GetRootSingleStormObj(slope)->GetAttr("SINGLE_STORM_MODEL_CHOICE", GA_CREATE | GA_BOUND);
    choice->SetStr("SINGLE_STORM_MODEL_CHOICE_NORMAL", 0, 0, kVariantInterval, nullptr);
    AnnounceChange(choice);
    catalog.Run();
    EXPECT_NEAR(Erosivity()[10], 2.0, 1e-9) << "R_FACTOR times the day's share";
}

TEST_F(StormSequence, DaysBeyondAShortSequenceGetNoErosivityAndOneReport) {
    // Days 0 to 19 remain covered. Event day 10 keeps its doubled value, while event days 20 and
    // 30 now lie beyond the end and must give 0.
    Sequence(20);
    catalog.Run();
    const std::vector<double> erosivity = Erosivity();
    EXPECT_NEAR(erosivity[10], 4.0, 1e-12);
    // A fatal check, so one wrong day stops the test instead of printing a failure for each
    // remaining day.
    for (int d = 20; d < days; ++d) ASSERT_EQ(erosivity[d], 0) << d;
    // At least 20 days are missing, yet the message must come once and not once a day.
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_STORM_SEQUENCE_DAYS_MISSING"});
}

TEST(ReturnPeriodErosivity, TruncatesTheReturnPeriodToWholeYears) {
    const struct {
        double period, factor;
    } cases[] = {{0, 1}, {1, 1}, {1.99, 1}, {2, 1 + std::log10(2.0)}, {10, 2}, {10.9, 2}, {100, 3}};
    for (const auto& c : cases) EXPECT_NEAR(ReturnPeriodErosivity(3, c.period), 3 * c.factor, 1e-12) << c.period;
}

}  // namespace
