// The storm sequence of a profile's single-storm object through the engine on the built-in
// catalogs: no sequence under the normal model; under the storm sequence its storms, their
// simulation dates and event values, the yearly total runoff, and a second run that stores
// nothing.
#include "science/hydrology/storm_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/outputs.h"
#include "tests/science/management/management_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::ManagementCore;

// Indexed by day of the year, 0 to 364. Calculate fetches them before the run, and under the
// normal model each must hold kNoValueFloat at index 0.
const char* const kDaily[] = {"SS_DAILY_EVENT_RUNOFF_DEPTH", "SS_DAILY_EVENT_S_VAL", "SS_DAILY_EVENT_CN_VAL",
                              "SS_DAILY_EVENT_PRECIP", "SS_DAILY_EVENT_CUM_PRECIP"};
// Indexed by event, not by day: entry e belongs to the date at entry e of SS_OUTPUT_EVENT_SIM_DAY.
const char* const kEvents[] = {"SS_OUTPUT_EVENT_RAINFALL_DEPTH", "SS_OUTPUT_EVENT_BASE_RUNOFF_DEPTH",
                               "SS_OUTPUT_EVENT_DURATION", "SS_OUTPUT_EVENT_EROSIVITY"};

// Gives each test a profile on a climate with known rain erosivity and design rainfall. A test
// picks the model with Choose, runs the engine with Calculate and then reads the storm object's
// values with At; values read before Calculate say nothing about the chosen model.
struct StormSequenceEngine : ::testing::Test {
    ManagementCore catalog;
    CFileObj* slope = nullptr;
    CSubObj* storm = nullptr;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        catalog.core.SetState(DLLSTATE_APPRUNNING);
        CFileObj* climate = catalog.File("climates\\storms");
        for (const char* name : {"R_FACTOR", "10_YR_24_HR_PPT"}) Param(climate, name);
        Param(climate, "R_FACTOR")->SetFloat(150, 0, 0, kVariantInterval, "U_ENGLISH_EROS_ANNUAL");
        Param(climate, "10_YR_24_HR_PPT")->SetFloat(4.5, 0, 0, kVariantInterval, "U_INCH");
        slope = catalog.File("profiles\\storms");
        Param(slope, "CLIMATE_PTR")->SetStr("climates\\storms", 0, 0, kVariantInterval, "");
        storm = Param(slope, "SINGLE_STORM_EROSIVITY_PTR")->GetObj(0);
        ASSERT_NE(storm, nullptr);
    }
    static CAttr* Param(CSubObj* object, const char* name) { return ManagementCore::Param(object, name); }
    double At(const char* name, int i, const char* unit = nullptr) {
        return Param(storm, name)->GetFloat(i, 0, kVariantInterval, unit);
    }
    // Stores the choice directly instead of typing it, so the custom mark and the change
    // announcement are made here by hand. The engine itself runs only in Calculate.
    void Choose(const char* choice) {
        CAttr* model = Param(storm, "SINGLE_STORM_MODEL_CHOICE");
        model->SetStr(choice, 0, 0, kVariantInterval, "");
        model->SetCustom(true);
        AnnounceChange(model);
    }
    // Fetches every output the tests read before the engine runs; the returned attributes are not
    // needed here. It can be called again after an input changes, as the return-period test does.
    void Calculate() {
        for (const char* name : kDaily) Param(storm, name);
        for (const char* name : kEvents) Param(storm, name);
        Param(storm, "SS_OUTPUT_EVENT_SIM_DAY");
        Param(storm, "SS_YEARLY_TOTAL_RUNOFF");
        catalog.Run();
    }
    // Goes by the rainfall a storm carries, not by its runoff, so a storm day without runoff still
    // counts as a storm day.
    std::vector<int> StormDays() {
        std::vector<int> days;
        for (int i = 0; i < 365; ++i)
            if (At("SS_DAILY_EVENT_CUM_PRECIP", i, "U_MM") > 0) days.push_back(i);
        return days;
    }
};

TEST_F(StormSequenceEngine, TheNormalModelHasNoSequence) {
    Choose("SINGLE_STORM_MODEL_CHOICE_NORMAL");
    Calculate();
    for (const char* name : kDaily) EXPECT_EQ(At(name, 0), kNoValueFloat) << name;
    for (const char* name : kEvents) EXPECT_EQ(At(name, 0), kNoValueFloat) << name;
    EXPECT_EQ(At("SS_YEARLY_TOTAL_RUNOFF", 0), kNoValueFloat);
    // The date list keeps one entry even without a sequence, so its size alone does not tell that
    // there are no storms.
    EXPECT_EQ(Param(storm, "SS_OUTPUT_EVENT_SIM_DAY")->GetSize(), 1);
}

TEST_F(StormSequenceEngine, TheSequencesStormsTheirDatesAndValues) {
    Choose("SINGLE_STORM_MODEL_CHOICE_STORM_SEQUENCE");
    Calculate();
    const std::vector<int> days = StormDays();
    // With a single storm the spacing loop below would compare nothing and pass.
    ASSERT_GT(days.size(), 1u);
    const double between = At("SS_YEARLY_DAYS_BETWEEN", 0);
    ASSERT_GT(between, 1);
    const int largest = static_cast<int>(At("SS_YEARLY_DAY_INDEX_MAX_RUNOFF", 0));
    EXPECT_NE(std::find(days.begin(), days.end(), largest), days.end()) << "a storm on the largest runoff";
    // Storms fall on whole days while the spacing may be a fraction, so a gap may differ by up to
    // one day: at 14.6 days, gaps of 14 and 15 both pass. The gap from the year's last storm round
    // to its first is not compared.
    for (size_t k = 1; k < days.size(); ++k) EXPECT_NEAR(days[k] - days[k - 1], between, 1) << k;
    double runoff = 0, cum = 0;
    for (int i = 0; i < 365; ++i) {
        runoff += At("SS_DAILY_EVENT_RUNOFF_DEPTH", i, "U_MM");
        cum += At("SS_DAILY_EVENT_CUM_PRECIP", i, "U_MM");
    }
    // The tolerance is relative, one millionth of the sum, so a year without runoff would need an
    // exact 0.
    EXPECT_NEAR(At("SS_YEARLY_TOTAL_RUNOFF", 0, "U_MM"), runoff, 1e-6 * runoff);
    double annual = 0;
    CAttr* precip = Param(catalog.Open("climates\\storms"), "MONTHLY_SNOW_ADJUSTED_PRECIP");
    for (int m = 0; m < 12; ++m) annual += precip->GetFloat(m, 0, kVariantInterval, "U_MM");
    EXPECT_NEAR(cum, annual, 1e-4 * annual) << "every day's precipitation belongs to one storm";

    // Each storm has its simulation date; its values are those of its day of the year.
    CAttr* dates = Param(storm, "SS_OUTPUT_EVENT_SIM_DAY");
    ASSERT_EQ(dates->GetSize(), static_cast<int>(days.size()));
    for (int e = 0; e < dates->GetSize(); ++e) {
        // Turns a model date into the index of the daily arrays. Model years have 365 days, so
        // dates 1 and 366 both give index 0. Below, e reads the event arrays and b the daily ones.
        const int b = EventDayOfYear(dates->GetIntAt(e, 0));
        EXPECT_NE(std::find(days.begin(), days.end(), b), days.end()) << e;
        EXPECT_DOUBLE_EQ(At("SS_OUTPUT_EVENT_RAINFALL_DEPTH", e, "U_MM"), At("SS_DAILY_EVENT_CUM_PRECIP", b, "U_MM"));
        EXPECT_DOUBLE_EQ(At("SS_OUTPUT_EVENT_BASE_RUNOFF_DEPTH", e, "U_MM"),
                         At("SS_DAILY_EVENT_RUNOFF_DEPTH", b, "U_MM"));
        EXPECT_GT(At("SS_OUTPUT_EVENT_DURATION", e, "U_HOURS"), 0);
        EXPECT_LE(At("SS_OUTPUT_EVENT_DURATION", e, "U_HOURS"), 24);
        // Erosivity may be 0, unlike the duration, which must be positive.
        EXPECT_GE(At("SS_OUTPUT_EVENT_EROSIVITY", e), 0);
    }
}

// The first run finds how many storms the sequence has by itself; the second sets the limit two
// below that, so the engine has to lengthen the return period; the third checks that the result is
// stable.
TEST_F(StormSequenceEngine, TooManyStormsRaiseTheReturnPeriodOnceAndTheEngineSettles) {
    Choose("SINGLE_STORM_MODEL_CHOICE_STORM_SEQUENCE");
    Calculate();
    const int storms = static_cast<int>(StormDays().size());
    // Keeps the limit of storms - 2 at 1 or more.
    ASSERT_GT(storms, 2);
    CSubObj* coefficients = ManagementCore::Param(slope, "SLOPE_COEFF_OBJ_PTR")->GetObj(0);
    ASSERT_NE(coefficients, nullptr);
    CSubObj* model = Param(coefficients, "COEFF_EROVAN_MODEL_PTR")->GetObj(0);
    ASSERT_NE(model, nullptr);
    // A band wide enough for any total: only the count can raise the period.
    Param(model, "ERV_COEFF_MAX_RETURN_PERIOD")->SetFloat(1000, 0, 0, kVariantInterval, "U_YEARS");
    Param(model, "ERV_COEFF_MIN_ANNUAL_PPT_PORTION")->SetFloat(1, 0, 0, kVariantInterval, "U_FRACTION");
    for (const char* name : {"ERV_COEFF_MAX_RETURN_PERIOD", "ERV_COEFF_MIN_ANNUAL_PPT_PORTION"})
        AnnounceChange(Param(model, name));
    CAttr* events = Param(storm, "SS_YEARLY_NUM_EVENTS");
    // The calculation is taken off before the value is set, so that the run cannot replace the
    // limit. With 25 storms found, the limit is 23.
    events->SetCalcFn("");
    events->SetCustom(true);
    events->SetFloat(storms - 2, 0, 0, kVariantInterval, nullptr);
    AnnounceChange(events);
    Calculate();
    CAttr* periods = Param(storm, "SS_YEARLY_RETURN_PERIODS");
    const double raised = periods->GetFloat(0, 0, kVariantInterval, "U_YEARS");
    EXPECT_GT(raised, 1);
    EXPECT_TRUE(periods->IsCustom()) << "stored as entered";
    // Counts days with runoff rather than calling StormDays, since storm days without runoff would
    // be included there.
    int runoffDays = 0;
    for (int i = 0; i < 365; ++i) runoffDays += At("SS_DAILY_EVENT_RUNOFF_DEPTH", i, "U_MM") > 0;
    EXPECT_LE(runoffDays, storms - 2);
    // Another run finds the sequence within its limits and stores nothing.
    Calculate();
    EXPECT_DOUBLE_EQ(periods->GetFloat(0, 0, kVariantInterval, "U_YEARS"), raised);
    // An empty queue shows that the stored period did not set off a further round of calculation.
    EXPECT_TRUE(catalog.QueuedFns().empty());
}

}  // namespace

namespace {

// Needs only a rain data object, with no profile or climate.
struct RainDataEvents : ::testing::Test {
    ManagementCore catalog;
    CFileObj* rain = nullptr;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        catalog.core.SetState(DLLSTATE_APPRUNNING);
        rain = catalog.File("rain-data\\storms");
        ASSERT_NE(rain, nullptr);
    }
    CAttr* Param(const char* name) { return ManagementCore::Param(rain, name); }
};

TEST_F(RainDataEvents, TheNumberOfEventsAndTheDateListFollowEachOther) {
    CAttr* count = Param("RAIN_DATA_NUM_EVENTS");
    CAttr* dates = Param("RAIN_DATA_DATE");
    struct Case {
        const char* typed;
        int size;
    };
    // The cases run in order on one object, each starting from the size the last one left: up to
    // 3, up to 5, cut to 2, up to 4. Each count must differ from the one before, because typing an
    // unchanged value returns 0 and would fail the assertion.
    for (const Case& c : {Case{"3", 3}, Case{"5", 5}, Case{"2", 2}, Case{"4", 4}}) {
        ASSERT_GT(count->DoCmdSetStr(c.typed, 0, 0, kVariantOwn, ""), 0) << c.typed;
        catalog.Run();
        EXPECT_EQ(dates->GetSize(), c.size) << c.typed;
    }
    // The dates kept by a cut stay.
    ASSERT_GT(dates->DoCmdSetStr("7/1/2001", 1, 0, kVariantOwn, ""), 0);
    // Index 1 is the last entry that survives the cut to 2, so it tests the edge of what is kept.
    // The stored day number is compared, not the typed text.
    const int kept = dates->GetIntAt(1, 0);
    ASSERT_GT(count->DoCmdSetStr("2", 0, 0, kVariantOwn, ""), 0);
    ASSERT_GT(count->DoCmdSetStr("3", 0, 0, kVariantOwn, ""), 0);
    // Read without a run after the two edits, so the date must survive the resizing itself.
    EXPECT_EQ(dates->GetIntAt(1, 0), kept);
    // Removing a date sets the count.
    ASSERT_EQ(UserCmdResizeDim(dates, "", 0, true), 1);
    catalog.Run();
    EXPECT_EQ(dates->GetSize(), 2);
    EXPECT_EQ(count->GetFloat(0, 0, kVariantInterval, nullptr), 2);
}

}  // namespace
