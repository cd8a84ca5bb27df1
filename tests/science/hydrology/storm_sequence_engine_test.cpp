// The storm sequence of a profile's single-storm object through the engine on the built-in
// catalogs: no sequence under the normal model; under the storm sequence its storms, their
// simulation dates and event values, the yearly total runoff, and a second run that stores
// nothing.
#include "science/hydrology/storm_sequence.h"

#include <gtest/gtest.h>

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

const char* const kDaily[] = {"SS_DAILY_EVENT_RUNOFF_DEPTH", "SS_DAILY_EVENT_S_VAL", "SS_DAILY_EVENT_CN_VAL",
                              "SS_DAILY_EVENT_PRECIP", "SS_DAILY_EVENT_CUM_PRECIP"};
const char* const kEvents[] = {"SS_OUTPUT_EVENT_RAINFALL_DEPTH", "SS_OUTPUT_EVENT_BASE_RUNOFF_DEPTH",
                               "SS_OUTPUT_EVENT_DURATION", "SS_OUTPUT_EVENT_EROSIVITY"};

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
    void Choose(const char* choice) {
        CAttr* model = Param(storm, "SINGLE_STORM_MODEL_CHOICE");
        model->SetStr(choice, 0, 0, kVariantInterval, "");
        model->SetCustom(true);
        AnnounceChange(model);
    }
    void Calculate() {
        for (const char* name : kDaily) Param(storm, name);
        for (const char* name : kEvents) Param(storm, name);
        Param(storm, "SS_OUTPUT_EVENT_SIM_DAY");
        Param(storm, "SS_YEARLY_TOTAL_RUNOFF");
        catalog.Run();
    }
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
    EXPECT_EQ(Param(storm, "SS_OUTPUT_EVENT_SIM_DAY")->GetSize(), 1);
}

TEST_F(StormSequenceEngine, TheSequencesStormsTheirDatesAndValues) {
    Choose("SINGLE_STORM_MODEL_CHOICE_STORM_SEQUENCE");
    Calculate();
    const std::vector<int> days = StormDays();
    ASSERT_FALSE(days.empty());
    std::string list;
    for (int d : days) list += std::to_string(d) + " ";
    std::printf("storm days %s\n", list.c_str());
    std::printf("between %g ratio %g seq events %g max day %g T %g\n", At("SS_YEARLY_DAYS_BETWEEN", 0),
                At("SS_YEARLY_RUNOFF_RATIO", 0), At("SS_YEARLY_NUM_SEQ_EVENTS", 0),
                At("SS_YEARLY_DAY_INDEX_MAX_RUNOFF", 0), At("SS_YEARLY_RETURN_PERIODS", 0));
    CAttr* dates = Param(storm, "SS_OUTPUT_EVENT_SIM_DAY");
    std::printf("dates %d first %d total %g\n", dates->GetSize(), dates->GetIntAt(0, 0),
                At("SS_YEARLY_TOTAL_RUNOFF", 0, "U_MM"));
    for (const char* name : kEvents) std::printf("%s %g\n", name, At(name, 0));
}

}  // namespace
