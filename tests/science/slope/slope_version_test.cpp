// The slope's version switch through the edit road (the old and new options, an option's own
// edit marking the switch as set by the user, which changes nothing) and the climate pointer's
// one-shot fill of the storm-sequence source, shared by every slope and renewed by a climate
// pointer that holds stored data.
#include "science/slope/slope_version.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "science/hydrology/storm_sources.h"
#include "science/slope/slope_state.h"
#include "tests/science/slope/profile_record.h"
#include "tests/science/slope/slope_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::SlopeCore;
using testenv::SlopeTest;

// Keeps the slope and catalog that SlopeTest supplies and reads the options back as one vector, so
// each comparison also shows a change in an option that the edit was not meant to touch.
struct VersionSwitch : SlopeTest {
    // The water balance, MASC and bulk density options sit on objects behind pointers of the
    // slope, so they are reached through the first object the pointer holds.
    CSubObj* Sub(const char* pointer) { return SlopeCore::Param(slope, pointer)->GetObj(0); }
    /// The five options in table order: sorting, redistribution, water balance, MASC, bulk density.
    std::vector<std::string> Options() {
        // The order is relied on below: index 3 must stay MASC_DO_CALC, because the test replaces
        // that entry by its number.
        return {SlopeCore::Param(slope, "SLOPE_USE_NEW_SED_SORTING")->GetStr(0),
                SlopeCore::Param(slope, "SLOPE_TILLAGE_BIOMASS_REDIST_METHOD")->GetStr(0),
                SlopeCore::Param(Sub("SLOPE_WATER_BALANCE_OBJ_PTR"), "USE_WATER_BALANCE_FOR_RUNOFF")->GetStr(0),
                SlopeCore::Param(Sub("SLOPE_MASC_OBJ_PTR"), "MASC_DO_CALC")->GetStr(0),
                SlopeCore::Param(Sub("SLOPE_BULK_DENSITY_OBJ_PTR"), "BULK_DENSITY_DO_CALC")->GetStr(0)};
    }
    // DoCmdSetStr is the road that sets off the effects on other parameters; it returns 1 for an
    // accepted edit, which the callers assert.
    int Edit(CSubObj* object, const char* name, const char* text) {
        return SlopeCore::Param(object, name)->DoCmdSetStr(text, 0, 0, kVariantInterval, nullptr);
    }
};

TEST_F(VersionSwitch, TheSwitchSetsTheOptionsAndAnOptionsEditMarksItUserSet) {
    const std::vector<std::string> oldOptions = {"No", "SLOPE_TILLAGE_BIOMASS_REDIST_METHOD_OLD", "No", "No", "No"};
    const std::vector<std::string> newOptions = {"Yes", "SLOPE_TILLAGE_BIOMASS_REDIST_METHOD_NEW", "Yes", "Yes",
                                                 "Yes"};
    CAttr* version = SlopeCore::Param(slope, "SLOPE_WHICH_VERSION_USE");
    EXPECT_EQ(version->GetStr(0), "SLOPE_WHICH_VERSION_USE_VOSK");
    ASSERT_EQ(Options(), oldOptions) << "the catalog defaults are the old options";

    ASSERT_EQ(Edit(slope, "SLOPE_WHICH_VERSION_USE", "SLOPE_WHICH_VERSION_USE_KOV"), 1);
    catalog.Run();
    EXPECT_EQ(Options(), newOptions);
    EXPECT_EQ(version->GetStr(0), "SLOPE_WHICH_VERSION_USE_KOV");

    // The edited option belongs to the MASC object, yet the mark must appear on the version
    // parameter of the slope that owns it.
    ASSERT_EQ(Edit(Sub("SLOPE_MASC_OBJ_PTR"), "MASC_DO_CALC", "No"), 1);
    catalog.Run();
    EXPECT_EQ(version->GetStr(0), "SLOPE_WHICH_VERSION_USE_USER_SET");
    // Starting from the new options and replacing one gives Yes, NEW, Yes, No, Yes: a mix that
    // neither version would produce.
    std::vector<std::string> userSet = newOptions;
    userSet[3] = "No";
    EXPECT_EQ(Options(), userSet) << "the other options stay";

    // Called directly while the switch reads USER_SET, which has no option set of its own, so the
    // mix must survive.
    FnInterlockSlopeVersion(version, slope);
    EXPECT_EQ(Options(), userSet) << "user set changes nothing";
    // Choosing a version again overrides the hand-made No as well as the remaining new options.
    // The options are read without a run, so the edit itself must have set them.
    ASSERT_EQ(Edit(slope, "SLOPE_WHICH_VERSION_USE", "SLOPE_WHICH_VERSION_USE_VOSK"), 1);
    EXPECT_EQ(Options(), oldOptions);

    for (const char* name : {"SLOPE_USE_NEW_SED_SORTING", "SLOPE_TILLAGE_BIOMASS_REDIST_METHOD"}) {
        // Each pass goes back to the old version first; otherwise the second would start from the
        // USER_SET left by the first and prove nothing.
        Edit(slope, "SLOPE_WHICH_VERSION_USE", "SLOPE_WHICH_VERSION_USE_VOSK");
        CAttr* option = SlopeCore::Param(slope, name);
        // Both texts differ from the value the old version has just set, so the edit is a real
        // change.
        const std::string text = std::string(name) == "SLOPE_USE_NEW_SED_SORTING"
                                     ? "Yes"
                                     : "SLOPE_TILLAGE_BIOMASS_REDIST_METHOD_NEW";
        ASSERT_EQ(option->DoCmdSetStr(text.c_str(), 0, 0, kVariantInterval, nullptr), 1) << name;
        EXPECT_EQ(version->GetStr(0), "SLOPE_WHICH_VERSION_USE_USER_SET") << name;
    }
}

// Puts a recorder in place of the storm source function, so the length of filled tells how often
// the climate interlock asked for a fill and its entries tell for which object.
struct ClimateFill : ::testing::Test {
    SlopeCore catalog;
    testenv::MessageCapture messages;
    // Static so that the lambda can reach it without a capture. It therefore outlives each test,
    // and SetUp has to empty it.
    static inline std::vector<CSubObj*> filled;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        filled.clear();
        SetSingleStormSourceSync([](CSubObj* storm) {
            filled.push_back(storm);
            return 1;
        });
    }
    // The replacement is not tied to the fixture's lifetime, so the real function is put back for
    // whatever test runs next.
    void TearDown() override { SetSingleStormSourceSync(SingleStormSourceSync); }
    // Calls the interlock directly and leaves the pointer's text as it is; a change here is only
    // the notification.
    static void Change(CSubObj* slope) { InterlockClimatePtr(SlopeCore::Param(slope, "CLIMATE_PTR"), slope); }
};

TEST_F(ClimateFill, ANewSlopeFillsOnceAndAStoredClimateEveryTime) {
    CFileObj* fresh = catalog.Slope("fresh");
    Change(fresh);
    ASSERT_EQ(filled.size(), 1u);
    EXPECT_EQ(filled[0], SlopeCore::Param(fresh, "SINGLE_STORM_EROSIVITY_PTR")->GetObj(0));
    Change(fresh);
    EXPECT_EQ(filled.size(), 1u) << "the second change does not fill";
    Change(catalog.Slope("another"));
    EXPECT_EQ(filled.size(), 1u) << "the mark is shared by every slope";

    const std::string climate = testenv::ProfileRecordRow("ObR", "CLIMATE_PTR", "", {"'climates\\here'"});
    CFileObj* stored = catalog.Slope("stored", 20231213, climate);
    ASSERT_TRUE(SlopeCore::Param(stored, "CLIMATE_PTR")->HasStoredData());
    // One fill is left over from the fresh slope, and these two changes bring the count to 1 + 2 =
    // 3 although the shared mark is already set.
    Change(stored);
    Change(stored);
    EXPECT_EQ(filled.size(), 3u) << "a stored climate fills on every change";
    EXPECT_TRUE(SlopeState::Get().ClimateSourceFilled());
}

TEST_F(ClimateFill, OnlyTheStormSequenceModelFills) {
    CFileObj* slope = catalog.Slope("normal");
    CSubObj* storm = SlopeCore::Param(slope, "SINGLE_STORM_EROSIVITY_PTR")->GetObj(0);
    ASSERT_NE(storm, nullptr);
    SlopeCore::Param(storm, "SINGLE_STORM_MODEL_CHOICE")->StoreStr("SINGLE_STORM_MODEL_CHOICE_NORMAL", 0);
    Change(slope);
    EXPECT_TRUE(filled.empty());
    // A change that does not fill must not use up the one-shot mark, or the change after the
    // switch to the storm sequence would find it set and fill nothing.
    EXPECT_FALSE(SlopeState::Get().ClimateSourceFilled());
    SlopeCore::Param(storm, "SINGLE_STORM_MODEL_CHOICE")->StoreStr("SINGLE_STORM_MODEL_CHOICE_STORM_SEQUENCE", 0);
    Change(slope);
    EXPECT_EQ(filled.size(), 1u);
}

}  // namespace

namespace {

TEST_F(VersionSwitch, TheLoadTriggerMakesTheInternalManagementTheBaseAndTheSaveTriggerRepaints) {
    testenv::MessageCapture messages;
    CAttr* base = SlopeCore::Param(slope, "MAN_BASE_PTR");
    // The base must start as something else, or the check after the trigger would pass without the
    // trigger doing anything.
    ASSERT_NE(base->GetStr(0), "#ENTRY_INTERNAL");
    ASSERT_EQ(SlopeCore::Param(slope, "SLOPE_INTERNAL_LOAD_MAN_TRIGGER")->DoCmdSetStr("Yes", 0, 0, kVariantInterval,
                                                                                    nullptr),
              1);
    EXPECT_EQ(base->GetStr(0), "#ENTRY_INTERNAL");

    // Emptied so that notifications from the load trigger cannot satisfy the check on the save
    // trigger.
    SlopeCore::told().clear();
    ASSERT_EQ(SlopeCore::Param(slope, "SLOPE_INTERNAL_SAVE_MAN_TRIGGER")->DoCmdSetStr("Yes", 0, 0, kVariantInterval,
                                                                                    nullptr),
              1);
    EXPECT_TRUE(SlopeCore::WasTold(514, slope)) << "the slope's views repaint";
    catalog.Run();
}

}  // namespace
