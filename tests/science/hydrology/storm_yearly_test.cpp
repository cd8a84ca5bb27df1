// The yearly values of a profile's single-storm object through the engine on the built-in
// catalogs: the no value in all six under the normal model; under the storm sequence the events
// of the internal slope's climate and soil, the design storm of 20 events and 10 years and the
// spacing of a design depth 500 times the largest daily runoff; and the return period typed on
// the edit road, reset when its sequence would hold more than 364 storms (0 and periods of at
// most a year over the events included) and refused without a store when the reset is endless.
#include "science/hydrology/storm_yearly.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/outputs.h"
#include "science/hydrology/storm_statistics.h"
#include "tests/science/management/management_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::ManagementCore;
using testenv::MessageCapture;

const char* const kYearly[] = {"SS_YEARLY_NUM_EVENTS",   "SS_YEARLY_SIGMA_VALS",     "SS_YEARLY_DESIGN_STORM_DEPTH",
                               "SS_YEARLY_RUNOFF_RATIO", "SS_YEARLY_NUM_SEQ_EVENTS", "SS_YEARLY_DAYS_BETWEEN"};

struct StormYearly : ::testing::Test {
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
    double Value(const char* name, const char* unit = nullptr) {
        return Param(storm, name)->GetFloat(0, 0, kVariantInterval, unit);
    }
    /// Holds a yearly value as an input of the others.
    void Hold(const char* name, double value, const char* unit = nullptr) {
        CAttr* attr = Param(storm, name);
        attr->SetCalcFn("");
        attr->SetCustom(true);
        attr->SetFloat(value, 0, 0, kVariantInterval, unit);
        AnnounceChange(attr);
    }
    void Choose(const char* choice) {
        CAttr* model = Param(storm, "SINGLE_STORM_MODEL_CHOICE");
        model->SetStr(choice, 0, 0, kVariantInterval, "");
        model->SetCustom(true);
        AnnounceChange(model);
    }
    void Calculate() {
        for (const char* name : kYearly) Param(storm, name);
        catalog.Run();
    }
};

TEST_F(StormYearly, TheNormalModelHasNoYearlyValues) {
    Choose("SINGLE_STORM_MODEL_CHOICE_NORMAL");
    Calculate();
    for (const char* name : kYearly) EXPECT_EQ(Value(name), kNoValueFloat) << name;
}

TEST_F(StormYearly, TheStormSequenceTakesItsEventsFromTheInternalSlopesClimateAndSoil) {
    Choose("SINGLE_STORM_MODEL_CHOICE_STORM_SEQUENCE");
    Hold("SS_YEARLY_SR_VAL", 50);
    Calculate();
    CSubObj* internal = Param(storm, "SINGLE_STORM_SOURCE_INTERNAL_SLOPE_PTR")->GetObj(0);
    ASSERT_NE(internal, nullptr);
    EXPECT_EQ(Param(internal, "CLIMATE_PTR")->GetStr(0), "climates\\storms") << "synchronised first";
    CSubObj* climate = Param(internal, "CLIMATE_PTR")->GetObj(0);
    CSubObj* soil = Param(internal, "SOIL_PTR")->GetObj(0);
    ASSERT_NE(soil, nullptr);
    const StormClimateTerms terms = StormClimateTermsOf(climate);
    EXPECT_NEAR(terms.p10, 4.5 * 25.4, 1e-9);
    const std::string hydClass = Param(soil, "HYDROLOGIC_CLASS")->GetStr(0);
    EXPECT_EQ(Value("SS_YEARLY_NUM_EVENTS"), SSNumEventsRegression(terms, hydClass, 50));
    EXPECT_NEAR(Value("SS_YEARLY_SIGMA_VALS", "U_MM"), SSSigmaRegression(terms, hydClass, 50, 1), 1e-6);

    Hold("SS_YEARLY_NUM_EVENTS", 20);
    Hold("SS_YEARLY_SIGMA_VALS", 8, "U_MM");
    Param(storm, "SS_YEARLY_RETURN_PERIODS")->SetFloat(10, 0, 0, kVariantInterval, "U_YEARS");
    AnnounceChange(Param(storm, "SS_YEARLY_RETURN_PERIODS"));
    Calculate();
    EXPECT_NEAR(Value("SS_YEARLY_DESIGN_STORM_DEPTH", "U_MM"), 8 * 3.984375, 1e-9) << "p = 1 - 1/200 = 0.995";

    Hold("SS_YEARLY_DESIGN_STORM_DEPTH", 500, "U_MM");
    Hold("SS_YEARLY_MAX_DAILY_RUNOFF", 1, "U_MM");
    Calculate();
    EXPECT_DOUBLE_EQ(Value("SS_YEARLY_RUNOFF_RATIO"), 364);
    EXPECT_DOUBLE_EQ(Value("SS_YEARLY_NUM_SEQ_EVENTS"), 1);
    EXPECT_DOUBLE_EQ(Value("SS_YEARLY_DAYS_BETWEEN"), 365);
}

TEST_F(StormYearly, AReturnPeriodOfTooManyStormsIsResetAndAnEndlessResetIsRefused) {
    Hold("SS_YEARLY_NUM_EVENTS", 20);
    Hold("SS_YEARLY_SIGMA_VALS", 10, "U_MM");
    Hold("SS_YEARLY_MAX_DAILY_RUNOFF", 20, "U_MM");
    CAttr* periods = Param(storm, "SS_YEARLY_RETURN_PERIODS");
    const double reset = 1 / ((1 - GammaFractionBelow(20 * 365.0 / 364 / 10, 0.5, 1)) * 20);
    struct Case {
        const char* typed;
        int result;
        double stored;
        bool told;
    };
    const Case cases[] = {
        {"10", 1, 10, false},     // 183 storms
        {"1", -1, reset, true},   // p = 0.95: more than 364 storms
        {"7", 1, 7, false},
        {"0", -1, reset, true},   // 1 / (N x 0) gives no probability
        {"0.05", -1, reset, true},// at most a year over the events
    };
    for (const Case& c : cases) {
        MessageCapture::asked.clear();
        EXPECT_EQ(periods->DoCmdSetStr(c.typed, 0, 0, kVariantOwn, ""), c.result) << c.typed;
        EXPECT_NEAR(periods->GetFloat(0, 0, kVariantInterval, "U_YEARS"), c.stored, 1e-9) << c.typed;
        const std::vector<std::string> keys = MessageCapture::Keys();
        EXPECT_EQ(!keys.empty() && keys[0] == "MB_VALUE_DATA_OUT_OF_RANGE_RESET", c.told) << c.typed;
    }
    EXPECT_GT(reset, 1);

    Hold("SS_YEARLY_SIGMA_VALS", 0.001, "U_MM");  // 365/364 of the largest runoff lies beyond the grid
    ASSERT_EQ(periods->DoCmdSetStr("10", 0, 0, kVariantOwn, ""), -1);
    EXPECT_NEAR(periods->GetFloat(0, 0, kVariantInterval, "U_YEARS"), reset, 1e-9) << "nothing stored";
}

}  // namespace
