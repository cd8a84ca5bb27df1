// A combination's runoff events through the engine on the real catalog: the user-entered
// storms of its management set's storm days with its irrigation (irrigation alone makes no
// event), one no-value event under the normal choice, zeros for an external combination and
// the no value, told once, for one that is not ready.
#include "science/hydrology/combo_runoff_events.h"
#include "science/hydrology/combo_event_chain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/combo_name.h"
#include "framework/core/file_sys.h"
#include "framework/util/message.h"
#include "science/common/constants.h"
#include "tests/science/management/management_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::ManagementCore;

constexpr int kDays = 5;

CAttr* Param(CSubObj* object, const char* name) { return ManagementCore::Param(object, name); }

void Hold(CSubObj* object, const char* name, const std::vector<double>& values, const char* unit) {
    CAttr* attr = Param(object, name);
    ASSERT_NE(attr, nullptr) << name;
    attr->SetCalcFn("");
    attr->SetCustom(true);
    for (size_t i = 0; i < values.size(); ++i) attr->SetFloat(values[i], static_cast<int>(i), 0, kVariantInterval, unit);
    AnnounceChange(attr);
}

void HoldText(CSubObj* object, const char* name, const char* text) {
    CAttr* attr = Param(object, name);
    ASSERT_NE(attr, nullptr) << name;
    attr->SetCalcFn("");
    attr->SetStr(text, 0, 0, kVariantInterval, "");
    AnnounceChange(attr);
}

std::vector<double> Values(CSubObj* object, const char* name, const char* unit) {
    return ManagementCore::Values(object, name, unit);
}

constexpr const char* kEventOutputs[] = {
    "COMBO_RUNOFF_EVENT_DATE",          "COMBO_RUNOFF_EVENT_SIM_DAY_INDEX",       "COMBO_RUNOFF_EVENT_PPT_DEPTH",
    "COMBO_RUNOFF_EVENT_PPT_DURATION",  "COMBO_RUNOFF_EVENT_RAIN_DATA_DURATION",  "COMBO_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH",
    "COMBO_RUNOFF_EVENT_START_TIME_HRS", "COMBO_RUNOFF_EVENT_TIME_TO_PEAK",       "COMBO_RUNOFF_EVENT_NUM_EVENTS",
    "COMBO_RUNOFF_EVENT_YEARLY_SR",     "COMBO_RUNOFF_EVENT_YEARLY_RUNOFF_ADJUST_RATIO"};

/// Combinations on one climate and one management set of five simulation days (dates 1000 to
/// 1004, management day d on simulation day d), whose storm days hold the user's storms.
struct ComboEvents : ::testing::Test {
    ManagementCore catalog{};
    testenv::MessageCapture messages;
    CFileObj* set = nullptr;
    CSubObj* stormDays = nullptr;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        catalog.core.SetState(DLLSTATE_APPRUNNING);
        catalog.File("climates\\c");
        set = catalog.File("management-sets\\set");
        Hold(set, "MAN_SET_JULIAN_DAY_START_SIM", {100}, nullptr);
        CAttr* days = Param(set, "MAN_SET_DAY_IN_SIM");
        days->SetCalcFn("");
        days->SetDimSize(kDays);
        Hold(set, "MAN_SET_DAY_IN_SIM", {1000, 1001, 1002, 1003, 1004}, nullptr);
        Hold(set, "MAN_SET_MAN_DAY_INDEX_IN_SIM", {0, 1, 2, 3, 4}, nullptr);
        stormDays = GetParamPtr("MAN_SET_STORM_SEQ_SIM_DAY_OBJ_PTR", set);
        ASSERT_NE(stormDays, nullptr);
        CAttr* stormDayDims = Param(stormDays, "STORM_SEQ_EROS_DAY_IN_SIM");
        stormDayDims->SetCalcFn("");
        stormDayDims->SetDimSize(kDays);
        AnnounceChange(stormDayDims);
        // Rain on days 1 and 3; day 4 is irrigated only.
        Hold(stormDays, "STORM_SEQ_SIM_DAY_STORM_DEPTH", {0, 2, 0, 0.5, 0}, "U_INCH");
        Hold(stormDays, "STORM_SEQ_SIM_DAY_DURATION", {0, 6, 0, 2, 0}, "U_HOURS");
        Hold(stormDays, "STORM_SEQ_SIM_DAY_RAIN_DATA_DURATION", {0, 5, 0, 1.5, 0}, "U_HOURS");
        Hold(stormDays, "STORM_SEQ_SIM_DAY_START_TIME_HRS", {0, 8, 0, 13, 0}, "U_HOURS");
        Hold(stormDays, "STORM_SEQ_SIM_DAY_TIME_TO_PEAK", {0, 2.5, 0, 0.75, 0}, "U_HOURS");
        Hold(stormDays, "STORM_SEQ_SIM_DAY_NUM_EVENTS", {0, 2, 0, 1, 0}, nullptr);
    }

    CSubObj* Combo(const char* type, const char* choice = "SINGLE_STORM_MODEL_CHOICE_USER_ENTERED") {
        const std::string typeItem = std::string("COMBO_TYPE=\"") + type + "\"";
        const std::string name = ComboNameFormat("COMBO_CLIMATE_PTR=\"climates\\c\"", "COMBO_MAN_SET_PTR=\"management-sets\\set\"",
                                                 typeItem.c_str(), nullptr);
        CSubObj* combo = catalog.core.FileSys().OpenByRefName(name.c_str());
        if (!combo) return nullptr;
        CAttr* manDays = Param(combo, "COMBO_MAN_INSTANCE_DAY_IN_MAN");
        manDays->SetCalcFn("");
        manDays->SetDimSize(kDays);
        AnnounceChange(manDays);
        HoldText(combo, "COMBO_SIM_GENERAL_TYPE", "SIM_GENERAL_TYPE_NORMAL");
        CSubObj* control = GetParamPtr("COMBO_SIM_CNTRL_PTR", combo);
        CSubObj* storm = control ? GetParamPtr("SIM_CNTRL_STORM_SEQUENCE_PTR", control) : nullptr;
        if (!storm) return nullptr;
        HoldText(storm, "SINGLE_STORM_MODEL_CHOICE", choice);
        Hold(combo, "SIM_DAY_ADJUSTED_CN", {90, 90, 90, 80, 80}, "U_NONE");
        Hold(combo, "MAN_DAY_IRRIG_DEPTH", {0, 1, 0, 0, 5}, "U_INCH");
        return combo;
    }
};

TEST_F(ComboEvents, UserEnteredStormsMakeTheEventsAndTheirIrrigationJoinsTheRunoff) {
    CSubObj* combo = Combo("COMBO_TYPE_HILLSLOPE");
    ASSERT_NE(combo, nullptr);
    catalog.Run();
    EXPECT_EQ(Values(combo, "COMBO_RUNOFF_EVENT_DATE", nullptr), (std::vector<double>{1001, 1003}))
        << "day 4 is irrigated only and is no event";
    EXPECT_EQ(Values(combo, "COMBO_RUNOFF_EVENT_SIM_DAY_INDEX", nullptr), (std::vector<double>{1, 3}));
    // 2 in of rain and 1 in of irrigation on CN 90, lambda 0.2: both run off, so 3 in together:
    // (3 - 0.2222)^2 / (3 + 0.8889) = 1.984 in. 0.5 in on CN 80 stays below 0.2 S.
    const std::vector<double> runoff = Values(combo, "COMBO_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", "U_MM");
    ASSERT_EQ(runoff.size(), 2u);
    EXPECT_NEAR(runoff[0], 50.40, 0.01);
    EXPECT_EQ(runoff[1], 0);
    struct Row { const char* name; const char* unit; std::vector<double> expected; };
    for (const Row& row : {Row{"COMBO_RUNOFF_EVENT_PPT_DEPTH", "U_MM", {50.8, 12.7}},
                           Row{"COMBO_RUNOFF_EVENT_PPT_DURATION", "U_HOURS", {6, 2}},
                           Row{"COMBO_RUNOFF_EVENT_RAIN_DATA_DURATION", "U_HOURS", {5, 1.5}},
                           Row{"COMBO_RUNOFF_EVENT_START_TIME_HRS", "U_HOURS", {8, 13}},
                           Row{"COMBO_RUNOFF_EVENT_TIME_TO_PEAK", "U_HOURS", {2.5, 0.75}},
                           Row{"COMBO_RUNOFF_EVENT_NUM_EVENTS", nullptr, {2, 1}}}) {
        const std::vector<double> values = Values(combo, row.name, row.unit);
        ASSERT_EQ(values.size(), 2u) << row.name;
        for (size_t j = 0; j < 2; ++j) EXPECT_NEAR(values[j], row.expected[j], 1e-4) << row.name << " " << j;
    }
    for (const char* yearly : {"COMBO_RUNOFF_EVENT_YEARLY_SR", "COMBO_RUNOFF_EVENT_YEARLY_RUNOFF_ADJUST_RATIO"})
        EXPECT_EQ(Values(combo, yearly, nullptr).at(0), kNoValueFloat) << yearly;

    // An edit of the rain runs the events again as a fresh combination gives them.
    Hold(stormDays, "STORM_SEQ_SIM_DAY_STORM_DEPTH", {1, 2, 0, 0, 0}, "U_INCH");
    catalog.Run();
    EXPECT_EQ(Values(combo, "COMBO_RUNOFF_EVENT_DATE", nullptr), (std::vector<double>{1000, 1001}));
    EXPECT_NEAR(Values(combo, "COMBO_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", "U_MM").at(1), 50.40, 0.01);
}

TEST_F(ComboEvents, TheNormalChoiceAnExternalAndANotReadyCombination) {
    CSubObj* normal = Combo("COMBO_TYPE_HILLSLOPE", "SINGLE_STORM_MODEL_CHOICE_NORMAL");
    ASSERT_NE(normal, nullptr);
    catalog.Run();
    for (const char* name : kEventOutputs) {
        const std::vector<double> values = Values(normal, name, nullptr);
        ASSERT_EQ(values.size(), 1u) << name;
        EXPECT_EQ(values[0], name == std::string("COMBO_RUNOFF_EVENT_DATE") || std::string(name).find("_NUM_") != std::string::npos ||
                                     std::string(name).find("_INDEX") != std::string::npos
                                 ? kNoValueInt
                                 : kNoValueFloat)
            << name;
    }

    CSubObj* external = Combo("COMBO_TYPE_EXTERNAL");
    ASSERT_NE(external, nullptr);
    for (const char* name : kEventOutputs) Param(external, name)->SetFloat(5, 0, 0, kVariantInterval, nullptr);
    catalog.Run();
    for (const char* name : kEventOutputs)
        for (double v : Values(external, name, nullptr)) EXPECT_EQ(v, 0) << name;

    const std::string name = ComboNameFormat("COMBO_CELL_NAME=\"events-not-ready\"", "COMBO_CLIMATE_PTR=\"climates\\c\"",
                                             "COMBO_MAN_SET_PTR=\"management-sets\\set\"", nullptr);
    CSubObj* notReady = catalog.core.FileSys().OpenByRefName(name.c_str());
    ASSERT_NE(notReady, nullptr);
    catalog.Run();
    for (const char* output : kEventOutputs) {
        const std::vector<double> values = Values(notReady, output, nullptr);
        ASSERT_FALSE(values.empty()) << output;
        for (double v : values) EXPECT_TRUE(v == kNoValueFloat || v == kNoValueInt) << output << " " << v;
    }
    int shown = 0;
    for (const auto& message : testenv::MessageCapture::asked) shown += message.text == "MB_SIM_OBJ_NOT_READY";
    EXPECT_GE(shown, 1);
}

TEST_F(ComboEvents, TheEventRunoffDepthIsTheReturnPeriodRunoffWhereThereIsOneElseTheNormalRunoff) {
    CSubObj* combo = Combo("COMBO_TYPE_HILLSLOPE");
    ASSERT_NE(combo, nullptr);
    catalog.Run();
    const std::vector<double> normal = Values(combo, "COMBO_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", "U_MM");
    ASSERT_EQ(normal.size(), 2u);
    for (double v : Values(combo, "COMBO_RUNOFF_EVENT_RET_PERIOD_RUNOFF", nullptr)) EXPECT_EQ(v, kNoValueFloat);
    EXPECT_EQ(Values(combo, "COMBO_RUNOFF_EVENT_RUNOFF_DEPTH", "U_MM"), normal) << "no return period";
    // The depth above the precipitation infiltrates nothing: 50.8 - 50.40 mm, then 12.7 - 0.
    const std::vector<double> infiltrated = Values(combo, "COMBO_EVENT_ADJUST_NET_INFIL_DEPTH", "U_MM");
    EXPECT_NEAR(infiltrated.at(0), 50.8 - normal[0], 1e-4);
    EXPECT_NEAR(infiltrated.at(1), 12.7, 1e-4);
    Hold(combo, "COMBO_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", {60, 0}, "U_MM");
    catalog.Run();
    EXPECT_EQ(Values(combo, "COMBO_EVENT_ADJUST_NET_INFIL_DEPTH", "U_MM").at(0), 0);

    // Periods on both events: only the first receives a runoff, and only with the yearly values.
    Hold(combo, "COMBO_RUNOFF_EVENT_RET_PERIOD", {10, 25}, "U_YEARS");
    catalog.Run();
    for (double v : Values(combo, "COMBO_RUNOFF_EVENT_RET_PERIOD_RUNOFF", nullptr))
        EXPECT_EQ(v, kNoValueFloat) << "user-entered storms have no yearly retention";
    Hold(combo, "COMBO_RUNOFF_EVENT_YEARLY_SR", {60}, nullptr);
    Hold(combo, "COMBO_RUNOFF_EVENT_YEARLY_RUNOFF_ADJUST_RATIO", {1}, nullptr);
    catalog.Run();
    const std::vector<double> periodRunoff = Values(combo, "COMBO_RUNOFF_EVENT_RET_PERIOD_RUNOFF", "U_MM");
    ASSERT_EQ(periodRunoff.size(), 2u);
    EXPECT_NE(periodRunoff[0], kNoValueFloat);
    EXPECT_EQ(periodRunoff[1], kNoValueFloat);
    const std::vector<double> depth = Values(combo, "COMBO_RUNOFF_EVENT_RUNOFF_DEPTH", "U_MM");
    if (periodRunoff[0] > 0) EXPECT_DOUBLE_EQ(depth[0], periodRunoff[0]);
    EXPECT_EQ(depth[1], 0);

    // The normal choice: no event runoff depth at all.
    HoldText(GetParamPtr("SIM_CNTRL_STORM_SEQUENCE_PTR", GetParamPtr("COMBO_SIM_CNTRL_PTR", combo)),
             "SINGLE_STORM_MODEL_CHOICE", "SINGLE_STORM_MODEL_CHOICE_NORMAL");
    ASSERT_NE(catalog.File("sim-controls\\ctl"), nullptr);
    HoldText(set, "MAN_SET_SIM_CNTRL_OBJ_PTR", "sim-controls\\ctl");
    CSubObj* setControl = GetParamPtr("MAN_SET_SIM_CNTRL_OBJ_PTR", set);
    CSubObj* setStorm = setControl ? GetParamPtr("SIM_CNTRL_STORM_SEQUENCE_PTR", setControl) : nullptr;
    ASSERT_NE(setStorm, nullptr);
    HoldText(setStorm, "SINGLE_STORM_MODEL_CHOICE", "SINGLE_STORM_MODEL_CHOICE_NORMAL");
    catalog.Run();
    for (const char* name : {"COMBO_RUNOFF_EVENT_RUNOFF_DEPTH", "COMBO_EVENT_ADJUST_NET_INFIL_DEPTH"})
        for (double v : Values(combo, name, nullptr)) EXPECT_EQ(v, kNoValueFloat) << name;
}

TEST_F(ComboEvents, TheAdjustedRunoffOfACombinationAndOneWithoutLengthAndItsLengthToBottom) {
    CSubObj* combo = Combo("COMBO_TYPE_HILLSLOPE");
    CSubObj* external = Combo("COMBO_TYPE_EXTERNAL");
    ASSERT_TRUE(combo && external);
    Hold(combo, "COMBO_LENGTH", {50}, "U_FOOT");
    Hold(external, "COMBO_LENGTH", {50}, "U_FOOT");
    Hold(combo, "COMBO_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", {25.4, 0}, "U_MM");
    Hold(combo, "SIM_DAY_EROSION_LENGTH_TO_BOTTOM", std::vector<double>(kDays, 50), "U_FOOT");
    Hold(combo, "SIM_DAY_STRIP_ADD_WIDTH", std::vector<double>(kDays, 0), "U_FOOT");
    Hold(combo, "SIM_DAY_SED_LOAD_BOTTOM", std::vector<double>(kDays, 0), "U_POUND_P_FT");
    for (CSubObj* c : {combo, external}) Values(c, "COMBO_LENGTH_TO_BOTTOM", nullptr);
    catalog.Run();
    // 1 in on 50 ft with 50 ft to the bottom: 1/43200 x 50 ft3/s per ft, stored per hour.
    EXPECT_NEAR(Values(combo, "COMBO_RUNOFF_EVENT_ADJUST_RUNOFF_DEPTH", "U_INCH").at(0), 1, 1e-9);
    EXPECT_NEAR(Values(combo, "COMBO_RUNOFF_EVENT_ADJUST_NET_RUNOFF_DEPTH", "U_INCH").at(0), 1, 1e-9);
    EXPECT_NEAR(Values(combo, "COMBO_RUNOFF_EVENT_ADJUST_DISCHARGE", "U_FT3_P_FT").at(0), 50.0 / 12, 1e-6);
    EXPECT_NEAR(Values(combo, "COMBO_LENGTH_TO_BOTTOM", "U_FOOT").at(0), 50, 1e-9);
    EXPECT_EQ(Values(external, "COMBO_LENGTH_TO_BOTTOM", "U_FOOT").at(0), 0);

    // Without length the combination passes on what comes in (nothing here), an earlier run's
    // discharge not kept.
    Hold(combo, "COMBO_LENGTH", {0}, "U_FOOT");
    catalog.Run();
    EXPECT_EQ(Values(combo, "COMBO_RUNOFF_EVENT_ADJUST_DISCHARGE", nullptr), (std::vector<double>{0, 0}));
    EXPECT_EQ(Values(combo, "COMBO_RUNOFF_EVENT_ADJUST_RUNOFF_DEPTH", nullptr), (std::vector<double>{0, 0}));
}

}  // namespace
