// The fixture of a combination's runoff events: combinations on one climate and one
// management set of five simulation days whose storm days hold the user's storms.
#pragma once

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

namespace testenv::combo_events {

using testenv::ManagementCore;

// Puts a management set and a combination into a known five-day state by writing fixed values over
// attributes the engine would otherwise calculate. SetUp prepares the climate, the set and its
// storm days. Combo then opens a combination that refers to them by name, so it needs a completed
// SetUp. Nothing here runs the engine: a test requests the outputs it wants, runs the catalog and
// then reads the values.
inline constexpr int kDays = 5;

inline CAttr* Param(CSubObj* object, const char* name) { return ManagementCore::Param(object, name); }

// Writes values[i] at index i without sizing the attribute, so a day dimension has to be sized
// beforehand. A missing attribute records a fatal failure but returns only from this helper; the
// caller carries on unless it checks. One announcement after the loop covers the whole series.
inline void Hold(CSubObj* object, const char* name, const std::vector<double>& values, const char* unit) {
    CAttr* attr = Param(object, name);
    ASSERT_NE(attr, nullptr) << name;
    attr->SetCalcFn("");
    attr->SetCustom(true);
    for (size_t i = 0; i < values.size(); ++i) attr->SetFloat(values[i], static_cast<int>(i), 0, kVariantInterval, unit);
    AnnounceChange(attr);
}

// Stores a single text at index 0 and, unlike Hold, does not mark the attribute custom.
inline void HoldText(CSubObj* object, const char* name, const char* text) {
    CAttr* attr = Param(object, name);
    ASSERT_NE(attr, nullptr) << name;
    attr->SetCalcFn("");
    attr->SetStr(text, 0, 0, kVariantInterval, "");
    AnnounceChange(attr);
}

inline std::vector<double> Values(CSubObj* object, const char* name, const char* unit) {
    return ManagementCore::Values(object, name, unit);
}

inline constexpr const char* kEventOutputs[] = {
    "COMBO_RUNOFF_EVENT_DATE",          "COMBO_RUNOFF_EVENT_SIM_DAY_INDEX",       "COMBO_RUNOFF_EVENT_PPT_DEPTH",
    "COMBO_RUNOFF_EVENT_PPT_DURATION",  "COMBO_RUNOFF_EVENT_RAIN_DATA_DURATION",  "COMBO_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH",
    "COMBO_RUNOFF_EVENT_START_TIME_HRS", "COMBO_RUNOFF_EVENT_TIME_TO_PEAK",       "COMBO_RUNOFF_EVENT_NUM_EVENTS",
    "COMBO_RUNOFF_EVENT_YEARLY_SR",     "COMBO_RUNOFF_EVENT_YEARLY_RUNOFF_ADJUST_RATIO"};

/// Combinations on one climate and one management set of five simulation days (dates 1000 to
/// 1004, management day d on simulation day d), whose storm days hold the user's storms.
struct ComboEvents : ::testing::Test {
    ManagementCore catalog{};
    // Declared after the catalog, so it is constructed after it and destroyed before it.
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
        // Sized before the five dates are written; the Hold that follows announces the change.
        days->SetDimSize(kDays);
        Hold(set, "MAN_SET_DAY_IN_SIM", {1000, 1001, 1002, 1003, 1004}, nullptr);
        Hold(set, "MAN_SET_MAN_DAY_INDEX_IN_SIM", {0, 1, 2, 3, 4}, nullptr);
        stormDays = GetParamPtr("MAN_SET_STORM_SEQ_SIM_DAY_OBJ_PTR", set);
        ASSERT_NE(stormDays, nullptr);
        CAttr* stormDayDims = Param(stormDays, "STORM_SEQ_EROS_DAY_IN_SIM");
        stormDayDims->SetCalcFn("");
        stormDayDims->SetDimSize(kDays);
        // No values are written to this dimension here, so its new size needs its own announcement
        // before the storm series are held.
        AnnounceChange(stormDayDims);
        // Rain on days 1 and 3; day 4 is irrigated only.
        Hold(stormDays, "STORM_SEQ_SIM_DAY_STORM_DEPTH", {0, 2, 0, 0.5, 0}, "U_INCH");
        // In these series the position is the simulation day: index 1 (date 1001) has 2 in over 6
        // hours, index 3 (date 1003) has 0.5 in over 2 hours.
        Hold(stormDays, "STORM_SEQ_SIM_DAY_DURATION", {0, 6, 0, 2, 0}, "U_HOURS");
        Hold(stormDays, "STORM_SEQ_SIM_DAY_RAIN_DATA_DURATION", {0, 5, 0, 1.5, 0}, "U_HOURS");
        Hold(stormDays, "STORM_SEQ_SIM_DAY_START_TIME_HRS", {0, 8, 0, 13, 0}, "U_HOURS");
        Hold(stormDays, "STORM_SEQ_SIM_DAY_TIME_TO_PEAK", {0, 2.5, 0, 0.75, 0}, "U_HOURS");
        Hold(stormDays, "STORM_SEQ_SIM_DAY_NUM_EVENTS", {0, 2, 0, 1, 0}, nullptr);
    }

    // Returns null when the combination, its control or the control's storm object cannot be
    // obtained, so callers must check the result; gtest's ASSERT macros cannot be used in a
    // function that returns a value.
    CSubObj* Combo(const char* type, const char* choice = "SINGLE_STORM_MODEL_CHOICE_USER_ENTERED") {
        const std::string typeItem = std::string("COMBO_TYPE=\"") + type + "\"";
        // The trailing nullptr ends an argument list of varying length.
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
        // By the standard curve number relation, initial abstraction is 0.2 * (1000 / CN - 10)
        // inches: about 0.22 at 90 and 0.5 at 80, so day 3's 0.5 in storm only just equals it.
        Hold(combo, "SIM_DAY_ADJUSTED_CN", {90, 90, 90, 80, 80}, "U_NONE");
        // Day 1 has 1 in of irrigation on top of its 2 in storm, while day 4 has 5 in and no
        // storm.
        Hold(combo, "MAN_DAY_IRRIG_DEPTH", {0, 1, 0, 0, 5}, "U_INCH");
        return combo;
    }
};


/// The number of messages of the key shown so far.
inline int MessagesShown(const char* key) {
    int shown = 0;
    // Each comparison adds 0 or 1; the list is a static member, so no fixture instance is needed.
    for (const auto& message : testenv::MessageCapture::asked) shown += message.text == key;
    return shown;
}

}  // namespace testenv::combo_events
