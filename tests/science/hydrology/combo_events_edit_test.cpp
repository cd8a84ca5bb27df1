// A combination's runoff events edited through the edit road on the real catalog: its storms
// come from the rain data of its simulation control, through its management set's storm days,
// and its irrigation from the monthly depths of its management instance's irrigation system.
// An edited rain event, monthly depth or irrigation system of the instance, run, gives every
// event output and the irrigation as a combination built fresh with the edited values does.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/param_access.h"
#include "framework/core/combo_name.h"
#include "framework/core/file_sys.h"
#include "science/common/constants.h"
#include "science/common/outputs.h"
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

/// Types the text at the index through the edit road; true when it was stored.
bool Typed(CSubObj* object, const char* name, const std::string& text, int index, const char* unit) {
    CAttr* attr = Param(object, name);
    return attr && attr->DoCmdSetStr(text.c_str(), index, 0, kVariantOwn, unit) == 1;
}

/// What the user enters: the two storms' depths (in) on dates 1001 and 1003, and the monthly
/// irrigation depths (in).
struct Entries {
    std::vector<double> rainIn = {2, 0.5};
    std::vector<double> irrigationIn = {0, 0, 0, 1, 2, 3, 4, 3, 2, 1, 0, 0};
    /// The instance's irrigation system: the monthly one above, or one of 12 in every month.
    std::string system = "irrigation-systems\\monthly";
};

const char* const kOutputs[] = {
    "MAN_DAY_IRRIG_DEPTH",
    "COMBO_RUNOFF_EVENT_DATE",
    "COMBO_RUNOFF_EVENT_SIM_DAY_INDEX",
    "COMBO_RUNOFF_EVENT_PPT_DEPTH",
    "COMBO_RUNOFF_EVENT_PPT_DURATION",
    "COMBO_RUNOFF_EVENT_RAIN_DATA_DURATION",
    "COMBO_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH",
    "COMBO_RUNOFF_EVENT_START_TIME_HRS",
    "COMBO_RUNOFF_EVENT_TIME_TO_PEAK",
    "COMBO_RUNOFF_EVENT_NUM_EVENTS",
    "COMBO_RUNOFF_EVENT_YEARLY_SR",
    "COMBO_RUNOFF_EVENT_YEARLY_RUNOFF_ADJUST_RATIO",
    "COMBO_RUNOFF_EVENT_RET_PERIOD_RUNOFF",
    "COMBO_RUNOFF_EVENT_RUNOFF_DEPTH",
    "COMBO_EVENT_ADJUST_NET_INFIL_DEPTH",
    "COMBO_RUNOFF_EVENT_ADJUST_RUNOFF_DEPTH",
    "COMBO_RUNOFF_EVENT_ADJUST_NET_RUNOFF_DEPTH",
    "COMBO_RUNOFF_EVENT_ADJUST_DISCHARGE",
    "COMBO_LENGTH_TO_BOTTOM",
};

using Results = std::map<std::string, std::vector<double>>;

/// A core holding one hillslope combination on a management set of five simulation days
/// (dates 1000 to 1004 from day 100 of the year), whose control's user-entered storms come
/// from a rain data object and whose instance's irrigation system irrigates by month; every
/// entry typed through the edit road.
struct EventsCore {
    ManagementCore catalog;
    testenv::MessageCapture messages;
    CSubObj* combo = nullptr;
    CSubObj* instance = nullptr;
    CSubObj* rain = nullptr;
    CSubObj* system = nullptr;

    /// Builds the objects from the entries; false with a test failure when a step fails.
    bool Build(const Entries& entries) {
        if (!catalog.Started()) return false;
        catalog.core.SetState(DLLSTATE_APPRUNNING);
        catalog.File("climates\\c");
        rain = catalog.File("rain-data\\storms");
        system = catalog.File("irrigation-systems\\monthly");
        instance = catalog.File("management-instances\\i");
        CFileObj* control = catalog.File("sim-controls\\ctl");
        CFileObj* set = catalog.File("management-sets\\set");
        EXPECT_TRUE(rain && system && instance && control && set);
        if (!(rain && system && instance && control && set)) return false;

        EXPECT_TRUE(Typed(rain, "RAIN_DATA_NUM_EVENTS", "2", 0, ""));
        catalog.Run();
        CAttr* dates = Param(rain, "RAIN_DATA_DATE");
        EXPECT_EQ(dates->GetSize(), 2);
        for (int e = 0; e < 2; ++e) CAttr::SetIntAt(dates, 1001 + 2 * e, e, 0);
        AnnounceChange(dates);
        for (int e = 0; e < 2; ++e) {
            EXPECT_TRUE(Typed(rain, "RAIN_DATA_DEPTH", std::to_string(entries.rainIn[static_cast<size_t>(e)]), e, "U_INCH"));
            EXPECT_TRUE(Typed(rain, "RAIN_DATA_DURATION", e == 0 ? "6" : "2", e, "U_HOURS"));
        }
        EXPECT_TRUE(Typed(system, "IRRIGATION_CHOICE", "IRRIGATION_CHOICE_MONTHLY_DEPTH", 0, ""));
        catalog.Run();
        for (int m = 0; m < 12; ++m)
            EXPECT_TRUE(Typed(system, "IRRIG_BY_MONTH_DEPTH", std::to_string(entries.irrigationIn[static_cast<size_t>(m)]), m,
                              "U_INCH") ||
                        entries.irrigationIn[static_cast<size_t>(m)] == 0)
                << m;
        CFileObj* heavy = catalog.File("irrigation-systems\\heavy");
        EXPECT_NE(heavy, nullptr);
        if (!heavy) return false;
        EXPECT_TRUE(Typed(heavy, "IRRIGATION_CHOICE", "IRRIGATION_CHOICE_MONTHLY_DEPTH", 0, ""));
        catalog.Run();
        for (int m = 0; m < 12; ++m) EXPECT_TRUE(Typed(heavy, "IRRIG_BY_MONTH_DEPTH", "12", m, "U_INCH")) << m;
        EXPECT_TRUE(Typed(instance, "MAN_INSTANCE_IRRIG_SYSTEM_PTR", entries.system, 0, ""));

        EXPECT_TRUE(Typed(control, "SIM_CNTRL_CLIMATE_PTR", "climates\\c", 0, ""));
        Param(set, "MAN_SET_SIM_CNTRL_OBJ_PTR")->SetStr("sim-controls\\ctl", 0, 0, kVariantInterval, "");
        AnnounceChange(Param(set, "MAN_SET_SIM_CNTRL_OBJ_PTR"));
        // The storm days of the management set take the control's storms.
        CSubObj* stormDays = GetParamPtr("MAN_SET_STORM_SEQ_SIM_DAY_OBJ_PTR", set);
        EXPECT_NE(stormDays, nullptr);
        if (!stormDays) return false;
        for (const char* name : {"STORM_SEQ_SIM_DAY_MODEL_CHOICE", "STORM_SEQ_SIM_DAY_RAIN_DATA_OBJ_PTR"}) Param(stormDays, name);
        catalog.Run();
        CSubObj* storm = GetParamPtr("SIM_CNTRL_STORM_SEQUENCE_PTR", control);
        EXPECT_NE(storm, nullptr);
        if (!storm) return false;
        EXPECT_TRUE(Typed(storm, "SINGLE_STORM_MODEL_CHOICE", "SINGLE_STORM_MODEL_CHOICE_USER_ENTERED", 0, ""));
        EXPECT_TRUE(Typed(storm, "SINGLE_STORM_USER_DATA_PTR", "rain-data\\storms", 0, ""));

        // The simulation days of the management set, which a simulation would lay out.
        const std::vector<double> simDates = {1000, 1001, 1002, 1003, 1004};
        Hold(set, "MAN_SET_JULIAN_DAY_START_SIM", {100}, nullptr);
        CAttr* days = Param(set, "MAN_SET_DAY_IN_SIM");
        days->SetCalcFn("");
        days->SetDimSize(kDays);
        Hold(set, "MAN_SET_DAY_IN_SIM", simDates, nullptr);
        Hold(set, "MAN_SET_MAN_DAY_INDEX_IN_SIM", {0, 1, 2, 3, 4}, nullptr);

        const std::string name = ComboNameFormat("COMBO_CLIMATE_PTR=\"climates\\c\"", "COMBO_MAN_SET_PTR=\"management-sets\\set\"",
                                                 "COMBO_TYPE=\"COMBO_TYPE_HILLSLOPE\"", "COMBO_LENGTH=\"50\"", nullptr);
        combo = catalog.core.FileSys().OpenByRefName(name.c_str());
        EXPECT_NE(combo, nullptr);
        if (!combo) return false;
        CAttr* manDays = Param(combo, "COMBO_MAN_INSTANCE_DAY_IN_MAN");
        manDays->SetCalcFn("");
        manDays->SetDimSize(kDays);
        AnnounceChange(manDays);
        CAttr* general = Param(combo, "COMBO_SIM_GENERAL_TYPE");
        general->SetCalcFn("");
        general->SetStr("SIM_GENERAL_TYPE_NORMAL", 0, 0, kVariantInterval, "");
        AnnounceChange(general);
        CAttr* instancePtr = Param(combo, "COMBO_MAN_INSTANCE_OBJ_PTR");
        instancePtr->SetCalcFn("");
        instancePtr->SetStr("management-instances\\i", 0, 0, kVariantInterval, "");
        AnnounceChange(instancePtr);
        CAttr* comboControl = Param(combo, "COMBO_SIM_CNTRL_PTR");
        comboControl->SetCalcFn("");
        comboControl->SetStr("sim-controls\\ctl", 0, 0, kVariantInterval, "");
        AnnounceChange(comboControl);
        Hold(combo, "SIM_DAY_ADJUSTED_CN", {90, 90, 90, 80, 80}, "U_NONE");
        Hold(combo, "SIM_DAY_EROSION_LENGTH_TO_BOTTOM", std::vector<double>(kDays, 50), "U_FOOT");
        Hold(combo, "SIM_DAY_STRIP_ADD_WIDTH", std::vector<double>(kDays, 0), "U_FOOT");
        Hold(combo, "SIM_DAY_SED_LOAD_BOTTOM", std::vector<double>(kDays, 0), "U_POUND_P_FT");
        for (const char* output : kOutputs) Param(combo, output);
        catalog.Run();
        return true;
    }

    Results Read() const {
        Results results;
        for (const char* output : kOutputs) results[output] = ManagementCore::Values(combo, output, nullptr);
        return results;
    }
};

/// The results of a combination built fresh from the entries.
Results Fresh(const Entries& entries) {
    EventsCore fresh;
    return fresh.Build(entries) ? fresh.Read() : Results();
}

void ExpectSame(const Results& edited, const Results& built) {
    ASSERT_EQ(edited.size(), built.size());
    for (const auto& [name, values] : built) {
        const std::vector<double>& got = edited.at(name);
        ASSERT_EQ(got.size(), values.size()) << name;
        for (size_t j = 0; j < values.size(); ++j) EXPECT_NEAR(got[j], values[j], 1e-9) << name << " " << j;
    }
}

TEST(ComboEventsEdit, AnEditedRainEventGivesWhatAFreshCombinationWithThatEventGives) {
    Entries edited;
    edited.rainIn[0] = 3;
    const Results built = Fresh(edited);
    ASSERT_FALSE(built.empty());

    EventsCore core;
    ASSERT_TRUE(core.Build(Entries()));
    const Results before = core.Read();
    // The storm days carry the rain data's events to the combination.
    ASSERT_EQ(before.at("COMBO_RUNOFF_EVENT_DATE"), (std::vector<double>{1001, 1003}));
    EXPECT_NEAR(before.at("COMBO_RUNOFF_EVENT_PPT_DEPTH").at(0), 2 * 25.4, 1e-9);
    EXPECT_NEAR(before.at("COMBO_RUNOFF_EVENT_PPT_DEPTH").at(1), 0.5 * 25.4, 1e-9);
    ASSERT_TRUE(Typed(core.rain, "RAIN_DATA_DEPTH", "3", 0, "U_INCH"));
    core.catalog.Run();
    const Results after = core.Read();
    EXPECT_NEAR(after.at("COMBO_RUNOFF_EVENT_PPT_DEPTH").at(0), 3 * 25.4, 1e-9) << "the edit reaches the events";
    EXPECT_GT(after.at("COMBO_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH").at(0), before.at("COMBO_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH").at(0));
    ExpectSame(after, built);
}

TEST(ComboEventsEdit, AnEditedIrrigationDepthGivesWhatAFreshCombinationWithThatDepthGives) {
    // The five management days lie in April (days 99 to 103 of the year). An inch in April
    // stays below the initial abstraction of a day (0.22 in at CN 90) and runs off nothing;
    // 12 in run off with the storm.
    Entries edited;
    edited.irrigationIn[3] = 12;
    const Results built = Fresh(edited);
    ASSERT_FALSE(built.empty());

    EventsCore core;
    ASSERT_TRUE(core.Build(Entries()));
    const Results before = core.Read();
    ASSERT_GT(before.at("MAN_DAY_IRRIG_DEPTH").at(1), 0) << "April irrigates";
    ASSERT_TRUE(Typed(core.system, "IRRIG_BY_MONTH_DEPTH", "12", 3, "U_INCH"));
    core.catalog.Run();
    const Results after = core.Read();
    EXPECT_GT(after.at("MAN_DAY_IRRIG_DEPTH").at(1), before.at("MAN_DAY_IRRIG_DEPTH").at(1));
    EXPECT_GT(after.at("COMBO_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH").at(0), before.at("COMBO_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH").at(0))
        << "the day's irrigation joins the storm's runoff";
    ExpectSame(after, built);
}

TEST(ComboEventsEdit, AnotherIrrigationSystemOfTheInstanceGivesWhatAFreshCombinationOnItGives) {
    Entries edited;
    edited.system = "irrigation-systems\\heavy";
    const Results built = Fresh(edited);
    ASSERT_FALSE(built.empty());

    EventsCore core;
    ASSERT_TRUE(core.Build(Entries()));
    const Results before = core.Read();
    ASSERT_TRUE(Typed(core.instance, "MAN_INSTANCE_IRRIG_SYSTEM_PTR", "irrigation-systems\\heavy", 0, ""));
    core.catalog.Run();
    const Results after = core.Read();
    EXPECT_GT(after.at("MAN_DAY_IRRIG_DEPTH").at(1), before.at("MAN_DAY_IRRIG_DEPTH").at(1));
    EXPECT_GT(after.at("COMBO_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH").at(0), before.at("COMBO_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH").at(0));
    ExpectSame(after, built);
}

}  // namespace
