// The monthly and daily runoff of a profile's single-storm object through the engine on the
// built-in catalogs, the internal slope's daily curve numbers held: without the climate's runoff
// adjustment every month's adjustment and the year's ratio are 1, as is the adjustment of a month
// whose climate precipitation has no value; a month of curve number 100
// has no retention and runs off its precipitation; the regression runoff stays within 0 and the
// precipitation; the days of a year hold the months' runoff with the largest day found; the
// daily curve numbers lie on their days of the year from the start day; and the normal model
// has no values.
#include "science/hydrology/storm_monthly.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/outputs.h"
#include "science/hydrology/storm_runoff.h"
#include "tests/science/management/management_core.h"

namespace {

using testenv::ManagementCore;

// Runs a storm object inside a catalog and compares its monthly, yearly and daily outputs with
// figures worked out from the same daily curve numbers. The fixture fixes the inputs first:
// calculation functions are cleared so that written values stand, the profile is linked to the
// climate, and one series goes both into the internal slope and into cn. A test names its outputs
// through Calculate, which runs the catalog, and reads them with At. An input set directly inside
// a test is announced before the next Calculate.
constexpr int kJanuary2004 = 731461;

struct StormMonthly : ::testing::Test {
    ManagementCore catalog;
    CSubObj* storm = nullptr;
    CSubObj* internal = nullptr;
    std::vector<double> cn;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        catalog.core.SetState(DLLSTATE_APPRUNNING);
        CFileObj* climate = catalog.File("climates\\monthly");
        CAttr* precip = Param(climate, "MONTHLY_SNOW_ADJUSTED_PRECIP");
        // Cleared before the values are written, so that the 40 mm stand as given and are not
        // worked out from other climate inputs.
        precip->SetCalcFn("");
        for (int m = 0; m < 12; ++m) precip->SetFloat(40, m, 0, kVariantInterval, "U_MM");
        Param(climate, "USE_CLIMATE_RUNOFF_ADJUST")->SetStr("No", 0, 0, kVariantInterval, "");
        CFileObj* slope = catalog.File("profiles\\monthly");
        Param(slope, "CLIMATE_PTR")->SetStr("climates\\monthly", 0, 0, kVariantInterval, "");
        storm = Param(slope, "SINGLE_STORM_EROSIVITY_PTR")->GetObj(0);
        // The storm must exist before its internal slope can be looked up, so a null pointer ends
        // the setup here.
        ASSERT_NE(storm, nullptr);
        internal = Param(storm, "SINGLE_STORM_SOURCE_INTERNAL_SLOPE_PTR")->GetObj(0);
        ASSERT_NE(internal, nullptr);
        CAttr* days = Hold(internal, "DAY_IN_SIM");
        days->SetDimSize(365);
        for (int i = 0; i < 365; ++i) CAttr::SetIntAt(days, kJanuary2004 + i, i, 0);
        // January's 100 leaves no retention. From day 31 the value climbs by 0.05 a day, from
        // 61.55 to 78.2, so a day put in the wrong place shows up as a different number.
        for (int i = 0; i < 365; ++i) cn.push_back(i < 31 ? 100 : 60 + 0.05 * i);
        for (const char* name : {"SEG_SIM_DAY_CN", "SEG_SIM_DAY_ADJUSTED_CN"}) {
            CAttr* daily = Hold(internal, name);
            for (int i = 0; i < 365; ++i) daily->SetFloat(cn[i], i, 0, kVariantInterval, nullptr);
        }
    }
    static CAttr* Param(CSubObj* object, const char* name) { return ManagementCore::Param(object, name); }
    static CAttr* Hold(CSubObj* object, const char* name) {
        CAttr* attr = Param(object, name);
        attr->SetCalcFn("");
        attr->SetCustom(true);
        return attr;
    }
    // Depths compared with the millimetre inputs are read with "U_MM"; ratios, retentions, curve
    // numbers and day indices pass no unit.
    double At(const char* name, int index, const char* unit = nullptr) {
        return Param(storm, name)->GetFloat(index, 0, kVariantInterval, unit);
    }
    void Calculate(std::initializer_list<const char*> outputs) {
        // The result of Param is dropped on purpose: the outputs are looked up by name before the
        // run that has to fill them.
        for (const char* name : outputs) Param(storm, name);
        catalog.Run();
    }
};

TEST_F(StormMonthly, TheMonthsOfTheInternalSlopeWithoutTheClimatesAdjustment) {
    // The expectations below hold for the storm-sequence model only; under the normal model these
    // outputs have no values.
    ASSERT_EQ(Param(storm, "SINGLE_STORM_MODEL_CHOICE")->GetStr(0), "SINGLE_STORM_MODEL_CHOICE_STORM_SEQUENCE");
    Calculate({"SS_MONTHLY_SR_VAL", "SS_MONTHLY_SE_SI_SA_VAL", "SS_MONTHLY_RUNOFF_INDEX", "SS_MONTHLY_RUNOFF_VALS",
               "SS_YEARLY_SR_VAL", "SS_YEARLY_RUNOFF_ADJUST_RATIO"});
    for (int m = 0; m < 12; ++m) {
        EXPECT_DOUBLE_EQ(At("SS_MONTHLY_SE_SI_SA_VAL", m), 1) << m;
        EXPECT_GE(At("SS_MONTHLY_RUNOFF_VALS", m, "U_MM"), 0) << m;
        EXPECT_LE(At("SS_MONTHLY_RUNOFF_VALS", m, "U_MM"), 40 + 1e-9) << m;
    }
    EXPECT_DOUBLE_EQ(At("SS_YEARLY_RUNOFF_ADJUST_RATIO", 0), 1);
    EXPECT_DOUBLE_EQ(At("SS_MONTHLY_SR_VAL", 0), 0) << "January's curve number is 100";
    EXPECT_NEAR(At("SS_MONTHLY_RUNOFF_INDEX", 0, "U_MM"), 40, 1e-9) << "all of January's precipitation";
    double february = 0;
    // Days 31 to 58 are February, 28 days even in 2004. The curve numbers are averaged before the
    // retention is taken: their mean 62.225 gives 25400 / 62.225 - 254, about 154.2.
    for (int i = 31; i < 59; ++i) february += cn[i];
    EXPECT_NEAR(At("SS_MONTHLY_SR_VAL", 1), CurveNumberRetention(february / 28), 1e-9);
    double year = 0;
    // The year's retention comes from the mean of all 365 daily curve numbers, about 72.43, and
    // not from averaging the twelve monthly retentions.
    for (double v : cn) year += v;
    EXPECT_NEAR(At("SS_YEARLY_SR_VAL", 0), CurveNumberRetention(year / 365), 1e-9);

    Calculate({"SS_DAILY_RUNOFF_DEPTH", "SS_YEARLY_MAX_DAILY_RUNOFF", "SS_YEARLY_DAY_INDEX_MAX_RUNOFF"});
    double months = 0, days = 0, largest = 0;
    int largestDay = 0;
    for (int m = 0; m < 12; ++m) months += At("SS_MONTHLY_RUNOFF_VALS", m, "U_MM");
    for (int j = 0; j < 365; ++j) {
        const double v = At("SS_DAILY_RUNOFF_DEPTH", j, "U_MM");
        EXPECT_GE(v, 0) << j;
        days += v;
        // The strict comparison keeps the earliest of equal days, and day 0 if no day has runoff.
        if (v > largest) largest = v, largestDay = j;
    }
    // The tolerance grows with the total but is never below 1e-6 mm, so a very small total is not
    // held to an impossible match.
    EXPECT_NEAR(days, months, 1e-6 * std::max(1.0, months)) << "the days hold the months' totals";
    EXPECT_DOUBLE_EQ(At("SS_YEARLY_MAX_DAILY_RUNOFF", 0, "U_MM"), largest);
    EXPECT_DOUBLE_EQ(At("SS_YEARLY_DAY_INDEX_MAX_RUNOFF", 0), largestDay);
}

TEST_F(StormMonthly, AMonthOfTheClimateWithoutPrecipitationTakesNoAdjustment) {
    CSubObj* climate = catalog.Open("climates\\monthly");
    ASSERT_NE(climate, nullptr);
    // An ASSERT inside a lambda leaves only the lambda, so each call to edit is wrapped in
    // ASSERT_NO_FATAL_FAILURE to end the test as well.
    const auto edit = [&](const char* name, const std::string& text, int index) {
        ASSERT_GE(Param(climate, name)->DoCmdSetStr(text.c_str(), index, 0, kVariantOwn, nullptr), 0) << name << " " << text;
    };
    ASSERT_NO_FATAL_FAILURE(edit("USE_CLIMATE_RUNOFF_ADJUST", "Yes", 0));
    ASSERT_NO_FATAL_FAILURE(edit("DAILY_RAINFALL_TO_USE", "DAILY_RAINFALL_TO_USE_NORMAL_RAIN", 0));
    // The months get 40, 50 and so on up to 150 mm; April has 70 until it is taken away below.
    for (int m = 0; m < 12; ++m) ASSERT_NO_FATAL_FAILURE(edit("PRECIP", std::to_string(40 + 10 * m), m));
    // April's precipitation taken away: the climate has no adjustment for it.
    CAttr* precip = Param(climate, "PRECIP");
    ASSERT_EQ(precip->SetStr("NaN", 3, 0, kVariantInterval, ""), 1);
    AnnounceChange(precip);
    CAttr* climateAdjust = Param(climate, "MONTHLY_CLIMATE_RUNOFF_ADJUST");
    const auto expectAprilUnadjusted = [&](const char* what) {
        Calculate({"SS_MONTHLY_SE_SI_SA_VAL", "SS_MONTHLY_SR_VAL", "SS_MONTHLY_RUNOFF_VALS"});
        EXPECT_DOUBLE_EQ(At("SS_MONTHLY_SE_SI_SA_VAL", 3), 1) << what << ": the retention of April stands unadjusted";
        int adjusted = 0;
        for (int m = 0; m < 12; ++m) {
            const double a = At("SS_MONTHLY_SE_SI_SA_VAL", m);
            ASSERT_GT(a, 0) << what << " " << m;
            ASSERT_LT(a, 100) << what << " " << m;
            adjusted += a != 1;
        }
        // Without this count the test would also pass if the climate's adjustment were ignored and
        // every month stood at 1.
        EXPECT_GT(adjusted, 0) << what << ": the other months follow the climate";
    };
    expectAprilUnadjusted("April's precipitation without a value");
    // A climate stored with no adjustment for April, as an older one may be.
    climateAdjust->SetCalcFn("");
    climateAdjust->SetCustom(true);
    // Only April is overwritten. The other months keep what the previous run gave them, so some
    // must still differ from 1.
    ASSERT_GE(climateAdjust->SetFloat(kNoValueFloat, 3, 0, kVariantInterval, nullptr), 0);
    AnnounceChange(climateAdjust);
    expectAprilUnadjusted("April's adjustment without a value");
}

TEST_F(StormMonthly, TheDailyCurveNumbersLieOnTheirDaysOfTheYear) {
    CAttr* start = Hold(internal, "JULIAN_DAY_START_SIM");
    struct Case {
        int start, day, index;
    };
    // The slot is (start - 1 + day) modulo 365: start 200 and day 166 give 365, which wraps to 0,
    // while start 200 and day 0 give 199. The dates held in DAY_IN_SIM stay the same throughout,
    // so the start day alone moves the values.
    const Case cases[] = {{1, 0, 0}, {1, 200, 200}, {200, 166, 0}, {200, 0, 199}};
    for (const Case& c : cases) {
        start->SetFloat(c.start, 0, 0, kVariantInterval, nullptr);
        AnnounceChange(start);
        Calculate({"SS_DAILY_NORMAL_CN", "SS_DAILY_ADJUSTED_CN"});
        EXPECT_DOUBLE_EQ(At("SS_DAILY_NORMAL_CN", c.index), cn[c.day]) << "start " << c.start << " day " << c.day;
        EXPECT_DOUBLE_EQ(At("SS_DAILY_ADJUSTED_CN", c.index), cn[c.day]) << "start " << c.start << " day " << c.day;
    }
}

TEST_F(StormMonthly, TheNormalModelHasNoMonthlyOrDailyValues) {
    CAttr* model = Param(storm, "SINGLE_STORM_MODEL_CHOICE");
    model->SetStr("SINGLE_STORM_MODEL_CHOICE_NORMAL", 0, 0, kVariantInterval, "");
    model->SetCustom(true);
    // All the daily inputs from SetUp are still in place, so the missing values below come from
    // the model choice and not from missing data.
    AnnounceChange(model);
    const std::initializer_list<const char*> outputs = {"SS_MONTHLY_RUNOFF_VALS", "SS_YEARLY_SR_VAL",
                                                        "SS_DAILY_RUNOFF_DEPTH", "SS_YEARLY_MAX_DAILY_RUNOFF",
                                                        "SS_DAILY_NORMAL_CN"};
    Calculate(outputs);
    for (const char* name : outputs) EXPECT_EQ(At(name, 0), kNoValueFloat) << name;
}

}  // namespace
