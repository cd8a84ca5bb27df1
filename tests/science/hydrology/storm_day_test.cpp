// The storm-sequence day object on the built-in catalogs: the model choice edited on a
// profile's single-storm object reaching its day object (NORMAL under a frozen-soil climate);
// the set-up that clears the day values once for a change of choice; a management set's day
// object taking its simulation control's choice and rain data, locked; the normal daily values
// laid over the simulation days from the start day; the clean-up of objects stored before
// 20121023; the start function of a day object made through its pointer; the profile's
// erosivity and soil loss under the storm sequence, on the sequence's storm days;
// and the built-in fileset with its six storm-sequence objects, checked by xmllint.
#include "science/hydrology/storm_day.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/catalog_loader.h"
#include "framework/catalog/param_access.h"
#include "framework/core/fileset.h"
#include "framework/core/sub_obj.h"
#include "science/hydrology/storm_sources.h"
#include "science/common/outputs.h"
#include "tests/science/erosion/first_chain_profile.h"
#include "tests/science/management/management_core.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_env.h"

namespace {

using testenv::ManagementCore;

constexpr const char* kNormal = "SINGLE_STORM_MODEL_CHOICE_NORMAL";
constexpr const char* kSequence = "SINGLE_STORM_MODEL_CHOICE_STORM_SEQUENCE";
constexpr const char* kUserEntered = "SINGLE_STORM_MODEL_CHOICE_USER_ENTERED";

/// The built-in catalog, with the storm values of the day object that the clean-up reads.
std::string CatalogWithStormValues() {
    // Both values are sized by STORM_SEQ_EROS_DAY_IN_SIM, so a test must set the number of days
    // before it fills them.
    std::string text(ModelCatalogText());
    const std::string values = R"(
  <Sub Name="STORM_SEQ_SIM_DAY_OBJ">
    <Flt Name="STORM_SEQ_SIM_DAY_OVERALL_EROSIVITY" Unit="U_ENGLISH_EROS_STORM" Min="0" Default="0" Max="10000" d0="STORM_SEQ_EROS_DAY_IN_SIM"/>
    <Flt Name="STORM_SEQ_SIM_DAY_EROS_DENS_MULT" Unit="U_NONE" Min="0" Default="1" Max="10000" d0="STORM_SEQ_EROS_DAY_IN_SIM"/>
  </Sub>
)";
    return text.insert(text.rfind("</Catalog>"), values);
}

struct StormDay : ::testing::Test {
    // The catalog is built from this text before SetUp runs, so a derived fixture that needs other
    // parameters passes its own text here, as StormDayCleanup does.
    explicit StormDay(const std::string& catalogText = std::string(ModelCatalogText())) : catalog(catalogText) {}
    ManagementCore catalog;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        catalog.core.SetState(DLLSTATE_APPRUNNING);
    }
    static CAttr* Param(CSubObj* object, const char* name) { return ManagementCore::Param(object, name); }
    static std::string Text(CSubObj* object, const char* name) { return Param(object, name)->GetStr(0); }
    static CSubObj* Target(CSubObj* object, const char* pointer) { return Param(object, pointer)->GetObj(0); }
    /// A climate whose frozen-soil choice is held at the value.
    CFileObj* Climate(const char* name, bool frozen) {
        CFileObj* climate = catalog.File(name);
        // The calculation function is emptied before the value is stored, so an engine run cannot
        // work the choice out again and replace the value the test relies on.
        CAttr* choose = Param(climate, "CHOOSE_FROZEN_EI");
        choose->SetCalcFn("");
        choose->SetStr(frozen ? "Yes" : "No", 0, 0, kVariantInterval, "");
        return climate;
    }
    /// A text stored as an edit stores it: entered, kept by the parameter's calculation.
    static void Entered(CSubObj* object, const char* name, const char* text) {
        // The custom mark is what makes the text count as entered. Without it the parameter's own
        // calculation could put its result in place of the test's choice.
        CAttr* attr = Param(object, name);
        ASSERT_GE(attr->SetStr(text, 0, 0, kVariantInterval, ""), 0) << name;
        attr->SetCustom(true);
    }
    /// The day dimension of a day object held at a number of days.
    static void Days(CSubObj* day, int count) {
        // With the calculation function emptied, the dimension keeps the test's size instead of
        // following the owner's simulation days.
        CAttr* days = Param(day, "STORM_SEQ_EROS_DAY_IN_SIM");
        days->SetCalcFn("");
        days->SetDimSize(count);
    }
    // Element i of the list goes to day i, in the given unit. The day dimension must already hold
    // that many days.
    static void Values(CSubObj* object, const char* name, const std::vector<double>& values, const char* unit) {
        CAttr* attr = Param(object, name);
        for (size_t i = 0; i < values.size(); ++i)
            attr->SetFloat(values[i], static_cast<int>(i), 0, kVariantInterval, unit);
    }
    static std::vector<double> ValuesOf(CSubObj* object, const char* name, int count, const char* unit) {
        std::vector<double> values;
        for (int i = 0; i < count; ++i) values.push_back(Param(object, name)->GetFloat(i, 0, kVariantInterval, unit));
        return values;
    }
};

// The edit goes through DoCmdSetStr, so this covers the whole path from the single-storm object to
// the day object. A frozen-soil climate turns the day object's choice to NORMAL while the text
// stored on the single-storm object stays as edited.
TEST_F(StormDay, AnEditedChoiceReachesTheProfilesDayObjectAndNormalUnderAFrozenSoilClimate) {
    Climate("climates\\frozen", true);
    Climate("climates\\plain", false);
    catalog.File("rain-data\\storms");
    CFileObj* slope = catalog.File("profiles\\storm");
    CSubObj* storm = Target(slope, "SINGLE_STORM_EROSIVITY_PTR");
    CSubObj* day = Target(slope, "STORM_SEQ_SIM_DAY_PTR");
    CSubObj* internal = Target(storm, "SINGLE_STORM_SOURCE_INTERNAL_SLOPE_PTR");
    ASSERT_NE(day, nullptr);
    ASSERT_NE(internal, nullptr);
    struct Case {
        const char* climate;
        const char* edited;
        const char* dayChoice;
        bool rainDataEditable;
    };
    // The edited choice differs from one row to the next, so each edit is a real change and
    // DoCmdSetStr must return 1. The climate alone decides between the two results for one choice:
    // user-entered gives NORMAL in the first row and stays user-entered in the third.
    const Case cases[] = {
        {"climates\\frozen", kUserEntered, kNormal, false},
        {"climates\\plain", kSequence, kSequence, false},
        {"climates\\plain", kUserEntered, kUserEntered, true},
        {"climates\\frozen", kSequence, kNormal, false},
    };
    for (const Case& c : cases) {
        Param(slope, "CLIMATE_PTR")->SetStr(c.climate, 0, 0, kVariantInterval, "");
        CAttr* userData = Param(storm, "SINGLE_STORM_USER_DATA_PTR");
        // Filled again before each edit. Finding #ENTRY_NONE afterwards then shows that this edit
        // emptied the pointer, not that it was empty all along.
        userData->SetStr("rain-data\\storms", 0, 0, kVariantInterval, "");
        ASSERT_EQ(Param(storm, "SINGLE_STORM_MODEL_CHOICE")->DoCmdSetStr(c.edited, 0, 0, kVariantOwn, ""), 1)
            << c.climate << " " << c.edited;
        EXPECT_EQ(Text(storm, "SINGLE_STORM_MODEL_CHOICE"), c.edited) << "the stored choice stays";
        EXPECT_EQ(Text(day, "STORM_SEQ_SIM_DAY_MODEL_CHOICE"), c.dayChoice) << c.climate << " " << c.edited;
        EXPECT_EQ(Text(day, "HOLD_STORM_SEQ_SIM_DAY_MODEL_CHOICE"), c.dayChoice) << c.climate << " " << c.edited;
        // Taken from the day object's choice and not from the edited one. In the first row the
        // user picks user-entered under frozen soil, the day object ends on NORMAL, and the rain
        // data must be emptied and locked.
        const bool userEntered = std::string(c.dayChoice) == kUserEntered;
        EXPECT_EQ(Param(day, "STORM_SEQ_SIM_DAY_RAIN_DATA_OBJ_PTR")->IsEditable(), c.rainDataEditable) << c.edited;
        EXPECT_EQ(userData->IsEditable(), userEntered) << c.edited;
        if (!userEntered) EXPECT_EQ(userData->GetStr(0), "#ENTRY_NONE") << c.edited;
        // Under the storm sequence the internal source slope must run on the profile's climate. Of
        // the four rows only the second gets this far, since the last one falls back to NORMAL.
        if (std::string(c.dayChoice) == kSequence) EXPECT_EQ(Text(internal, "CLIMATE_PTR"), c.climate);
    }
}

TEST_F(StormDay, TheDayObjectAndTheSingleStormObjectCarryEachOthersChoiceAndRainData) {
    catalog.File("rain-data\\storms");
    catalog.File("rain-data\\other");
    CFileObj* slope = catalog.File("profiles\\storm");
    CSubObj* storm = Target(slope, "SINGLE_STORM_EROSIVITY_PTR");
    CSubObj* day = Target(slope, "STORM_SEQ_SIM_DAY_PTR");
    struct Case {
        CSubObj* from;
        const char* trigger;
        const char* text;
        CSubObj* to;
        const char* follower;
    };
    // The rain data is carried in both directions, with a different file each way so that the
    // second row cannot pass on the first one's result. The last two rows follow one trigger to
    // its two followers, the single-storm object's choice and the held copy.
    const Case cases[] = {
        {day, "STORM_SEQ_SIM_DAY_RAIN_DATA_OBJ_PTR", "rain-data\\storms", storm, "SINGLE_STORM_USER_DATA_PTR"},
        {storm, "SINGLE_STORM_USER_DATA_PTR", "rain-data\\other", day, "STORM_SEQ_SIM_DAY_RAIN_DATA_OBJ_PTR"},
        {day, "STORM_SEQ_SIM_DAY_MODEL_CHOICE", kUserEntered, storm, "SINGLE_STORM_MODEL_CHOICE"},
        {day, "STORM_SEQ_SIM_DAY_MODEL_CHOICE", kUserEntered, day, "HOLD_STORM_SEQ_SIM_DAY_MODEL_CHOICE"},
    };
    for (const Case& c : cases) {
        CAttr* trigger = Param(c.from, c.trigger);
        // The fourth row stores the text the third has already put there, so the check accepts any
        // result from 0 up and not just 1.
        ASSERT_GE(trigger->SetStr(c.text, 0, 0, kVariantInterval, ""), 0) << c.trigger;
        // SetStr alone is the plain store, so the interlock function is run by hand here. It is
        // the step that carries the text to the other object.
        trigger->RunInterlockFn();
        EXPECT_EQ(Text(c.to, c.follower), c.text) << c.trigger << " to " << c.follower;
    }
    EXPECT_TRUE(Param(storm, "SINGLE_STORM_MODEL_CHOICE")->IsCustom()) << "kept by its own calculation";
}

// The set-up recognises a change by comparing the day object's choice with the held copy. When
// they differ it clears the storm depth, the duration and the rain data, then brings the held copy
// up to date, so a second call finds nothing to do.
TEST_F(StormDay, AChangeOfChoiceClearsTheDayValuesOnce) {
    catalog.File("rain-data\\storms");
    CFileObj* slope = catalog.File("profiles\\storm");
    CSubObj* day = Target(slope, "STORM_SEQ_SIM_DAY_PTR");
    Days(day, 3);
    CAttr* rainData = Param(day, "STORM_SEQ_SIM_DAY_RAIN_DATA_OBJ_PTR");
    // Held as inputs: the set-up alone is under test, not the function that calculates them.
    for (const char* name : {"STORM_SEQ_SIM_DAY_STORM_DEPTH", "STORM_SEQ_SIM_DAY_DURATION", "STORM_SEQ_SIM_DAY_PPT_DEPTH_WB"})
        Param(day, name)->SetCalcFn("");
    // Called before each set-up, so both calls start from the same nonzero values and differ only
    // in whether the held choice matches.
    auto fill = [&] {
        Values(day, "STORM_SEQ_SIM_DAY_STORM_DEPTH", {5, 6, 7}, "U_MM");
        Values(day, "STORM_SEQ_SIM_DAY_DURATION", {1, 2, 3}, "U_HOURS");
        Values(day, "STORM_SEQ_SIM_DAY_PPT_DEPTH_WB", {4, 4, 4}, "U_MM");
        rainData->SetStr("rain-data\\storms", 0, 0, kVariantInterval, "");
    };
    fill();
    // The two stores create the mismatch by hand: the held copy says storm sequence and the
    // current choice says user-entered.
    Param(day, "HOLD_STORM_SEQ_SIM_DAY_MODEL_CHOICE")->StoreStr(kSequence, 0);
    Param(day, "STORM_SEQ_SIM_DAY_MODEL_CHOICE")->StoreStr(kUserEntered, 0);

    EXPECT_EQ(StormSeqSimDaySetup(day), 0);
    EXPECT_EQ(ValuesOf(day, "STORM_SEQ_SIM_DAY_STORM_DEPTH", 3, "U_MM"), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(ValuesOf(day, "STORM_SEQ_SIM_DAY_DURATION", 3, "U_HOURS"), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(ValuesOf(day, "STORM_SEQ_SIM_DAY_PPT_DEPTH_WB", 3, "U_MM"), (std::vector<double>{4, 4, 4}))
        << "made, not cleared";
    EXPECT_EQ(rainData->GetStr(0), "#ENTRY_NONE");
    EXPECT_TRUE(rainData->IsEditable()) << "a top-level profile's user enters the rain data";
    EXPECT_EQ(Text(day, "HOLD_STORM_SEQ_SIM_DAY_MODEL_CHOICE"), kUserEntered);

    // The held copy now equals the choice. If the set-up cleared regardless, values a user had
    // entered would be lost at each later call.
    fill();
    EXPECT_EQ(StormSeqSimDaySetup(day), 0);
    EXPECT_EQ(ValuesOf(day, "STORM_SEQ_SIM_DAY_STORM_DEPTH", 3, "U_MM"), (std::vector<double>{5, 6, 7}))
        << "the same choice again clears nothing";
    EXPECT_EQ(rainData->GetStr(0), "rain-data\\storms");
}

/// A management set under a simulation control on a plain climate, with its day object.
struct ManagementSetDay : StormDay {
    CSubObj* set = nullptr;
    CSubObj* storm = nullptr;
    CSubObj* day = nullptr;
    void SetUp() override {
        // A fatal assertion in the base SetUp returns from that function only. This wrapper ends
        // the derived SetUp as well, so it does not go on with a catalog that never started.
        ASSERT_NO_FATAL_FAILURE(StormDay::SetUp());
        Climate("climates\\plain", false);
        catalog.File("rain-data\\storms");
        CFileObj* control = catalog.File("sim-controls\\control");
        // The chain is built from the far end: climate on the control, control on the set, and the
        // day object asked for last, when the path from the set through its control to the storm
        // object is complete.
        Param(control, "SIM_CNTRL_CLIMATE_PTR")->SetStr("climates\\plain", 0, 0, kVariantInterval, "");
        storm = Target(control, "SIM_CNTRL_STORM_SEQUENCE_PTR");
        ASSERT_NE(storm, nullptr);
        set = catalog.File("management-sets\\set");
        Param(set, "MAN_SET_SIM_CNTRL_OBJ_PTR")->SetStr("sim-controls\\control", 0, 0, kVariantInterval, "");
        day = Target(set, "MAN_SET_STORM_SEQ_SIM_DAY_OBJ_PTR");
        ASSERT_NE(day, nullptr);
    }
};

// Checks the path from the simulation control's storm object to the set's day object through the
// engine. The day object's own parameters are only read, so what they show comes from the control.
TEST_F(ManagementSetDay, TheDayObjectTakesTheControlsChoiceAndRainDataLocked) {
    Entered(storm, "SINGLE_STORM_MODEL_CHOICE", kUserEntered);
    Param(storm, "SINGLE_STORM_USER_DATA_PTR")->SetStr("rain-data\\storms", 0, 0, kVariantInterval, "");
    // Both values were stored directly and not through the edit command, so their dependants have
    // to be told before the run; otherwise the day object would have no reason to recalculate.
    for (const char* name : {"SINGLE_STORM_MODEL_CHOICE", "SINGLE_STORM_USER_DATA_PTR"}) AnnounceChange(Param(storm, name));
    CAttr* choice = Param(day, "STORM_SEQ_SIM_DAY_MODEL_CHOICE");
    CAttr* rainData = Param(day, "STORM_SEQ_SIM_DAY_RAIN_DATA_OBJ_PTR");
    catalog.Run();
    EXPECT_EQ(choice->GetStr(0), kUserEntered);
    EXPECT_EQ(rainData->GetStr(0), "rain-data\\storms");
    EXPECT_FALSE(rainData->IsEditable()) << "a management set's day object is never entered by hand";
    EXPECT_FALSE(choice->IsEditable());
    EXPECT_EQ(Text(day, "HOLD_STORM_SEQ_SIM_DAY_MODEL_CHOICE"), kUserEntered);
    EXPECT_TRUE(Param(day, "HOLD_STORM_SEQ_SIM_DAY_MODEL_CHOICE")->IsCustom());

    CAttr* model = Param(storm, "SINGLE_STORM_MODEL_CHOICE");
    // Only the choice is changed; the test leaves the control's rain data pointer alone. The day
    // object must still drop its rain data, because NORMAL takes none.
    Entered(storm, "SINGLE_STORM_MODEL_CHOICE", kNormal);
    AnnounceChange(model);
    catalog.Run();
    EXPECT_EQ(choice->GetStr(0), kNormal);
    EXPECT_EQ(rainData->GetStr(0), "#ENTRY_NONE");
}

TEST_F(ManagementSetDay, ABrokenChainFailsAndAnotherOwnerIsLeftAlone) {
    // Stored without announcing the change, since the function is called directly on the next line
    // and no engine run is involved.
    Param(set, "MAN_SET_SIM_CNTRL_OBJ_PTR")->StoreStr("#ENTRY_NONE", 0);
    EXPECT_EQ(FnStormSeqSimDayModelChoice(nullptr, day), -1);
    CFileObj* slope = catalog.File("profiles\\storm");
    // A profile's day object gets its choice from the profile's single-storm object, so the
    // function for management sets returns 0 there and not the failure code.
    EXPECT_EQ(FnStormSeqSimDayModelChoice(nullptr, Target(slope, "STORM_SEQ_SIM_DAY_PTR")), 0);
}

// The climate holds 365 values by day of the year, while the simulation may start on any day and
// run past the year's end. The test checks that each simulation day picks the right one of the
// 365.
TEST_F(ManagementSetDay, TheNormalsOfEachSimulationDayComeFromItsDayOfTheYear) {
    CSubObj* climate = catalog.File("climates\\normals");
    std::vector<double> precip(365), erosivity(365), density(365);
    // Each series grows with the index, so a value names the day it came from: index 34 gives 0.34
    // in, an erosivity of 3.4 and a density of 1.034. Reading the neighbouring day fails by far
    // more than the tolerance.
    for (int v = 0; v < 365; ++v) {
        precip[v] = 0.01 * v;
        erosivity[v] = 0.1 * v;
        density[v] = 1 + 0.001 * v;
    }
    // The climate's own calculations are switched off first, so the later runs keep the series
    // stored below.
    for (const char* name : {"DAILY_PRECIP", "EI_DAILY_AMOUNT", "DAILY_EROSIVITY_DENSITY"}) Param(climate, name)->SetCalcFn("");
    Values(climate, "DAILY_PRECIP", precip, "U_INCH");
    Values(climate, "EI_DAILY_AMOUNT", erosivity, "U_ENGLISH_EROS_STORM");
    Values(climate, "DAILY_EROSIVITY_DENSITY", density, "U_METRIC_EROS_PER_MM");
    Param(set, "MAN_SET_CLIMATE_PTR")->SetStr("climates\\normals", 0, 0, kVariantInterval, "");
    CAttr* days = Param(set, "MAN_SET_DAY_IN_SIM");
    // The first case reads simulation day 100, so 101 days are needed. They carry consecutive
    // numbers, which the day object must take over unchanged.
    days->SetDimSize(101);
    for (int i = 0; i < 101; ++i) CAttr::SetIntAt(days, 731461 + i, i, 0);
    struct Case {
        int start, day, yearDay;
    };
    // The expected index is (start - 1 + day) modulo 365. Start 300 and day 100 give 399, which
    // wraps to 34; start 365 and day 1 give 365, which wraps to 0. Start 0 and day 0 give -1,
    // which must become 364 and not a negative index.
    const Case cases[] = {{300, 100, 34}, {300, 0, 299}, {0, 0, 364}, {0, 1, 0}, {1, 0, 0}, {365, 1, 0}};
    CAttr* start = Param(set, "MAN_SET_JULIAN_DAY_START_SIM");
    for (const Case& c : cases) {
        // Neighbouring rows can share a start day, so storing it may change nothing. Any result
        // from 0 up is accepted.
        ASSERT_EQ(start->SetFloat(c.start, 0, 0, kVariantInterval, nullptr) >= 0, true);
        // The start day is stored directly, so the functions that depend on it are queued and the
        // change announced here, before the run that recalculates the normals.
        start->AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
        start->Changed(0);
        // The returned attributes are dropped: the calls are there to have the three outputs on
        // the day object before the engine runs.
        for (const char* name : {"STORM_SEQ_SIM_DAY_NORMAL_PRECIP", "STORM_SEQ_SIM_DAY_NORMAL_EROSIVITY",
                                 "STORM_SEQ_SIM_DAY_NORMAL_EROS_DENS"})
            Param(day, name);
        catalog.Run();
        ASSERT_EQ(Param(day, "STORM_SEQ_EROS_DAY_IN_SIM")->GetCount(), 101) << "the days of the set";
        EXPECT_EQ(Param(day, "STORM_SEQ_EROS_DAY_IN_SIM")->GetIntAt(c.day, 0), 731461 + c.day);
        EXPECT_NEAR(Param(day, "STORM_SEQ_SIM_DAY_NORMAL_PRECIP")->GetFloat(c.day, 0, kVariantInterval, "U_INCH"),
                    precip[c.yearDay], 1e-9)
            << "start " << c.start << " day " << c.day;
        EXPECT_NEAR(Param(day, "STORM_SEQ_SIM_DAY_NORMAL_EROSIVITY")
                        ->GetFloat(c.day, 0, kVariantInterval, "U_ENGLISH_EROS_STORM"),
                    erosivity[c.yearDay], 1e-9)
            << "start " << c.start << " day " << c.day;
        EXPECT_NEAR(Param(day, "STORM_SEQ_SIM_DAY_NORMAL_EROS_DENS")
                        ->GetFloat(c.day, 0, kVariantInterval, "U_METRIC_EROS_PER_MM"),
                    density[c.yearDay], 1e-9)
            << "start " << c.start << " day " << c.day;
    }
}

struct StormDayCleanup : StormDay {
    StormDayCleanup() : StormDay(CatalogWithStormValues()) {}
};

// The multiplier is worked out as the stored erosivity over depth times normal density. Day 0
// gives 100 / (10 x 2) = 5. Day 1 has no erosivity and keeps its 7. Day 2 has no depth, so the
// division is not possible and the multiplier becomes 0.
TEST_F(StormDayCleanup, AnOlderObjectOfTheStormSequenceGetsItsMultiplierWorkedOut) {
    struct Case {
        int version;
        const char* choice;
        std::vector<double> want;
    };
    // The second and third rows stand on either side of the version limit: 20121022 is still
    // converted and 20121023 is not. The last row shows that age alone is not enough; the choice
    // must be the storm sequence.
    const Case cases[] = {
        {20100101, kSequence, {5, 7, 0}},
        {20121022, kSequence, {5, 7, 0}},
        {20121023, kSequence, {7, 7, 7}},
        {20100101, kNormal, {7, 7, 7}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each row gets a profile of its own name, so no multiplier or version from an earlier row
        // carries over.
        CFileObj* slope = catalog.File("profiles\\old" + std::to_string(n++));
        CSubObj* storm = Target(slope, "SINGLE_STORM_EROSIVITY_PTR");
        Entered(storm, "SINGLE_STORM_MODEL_CHOICE", c.choice);
        CSubObj* day = Target(slope, "STORM_SEQ_SIM_DAY_PTR");
        Days(day, 3);
        Values(day, "STORM_SEQ_SIM_DAY_STORM_DEPTH", {10, 10, 0}, "U_MM");
        Values(day, "STORM_SEQ_SIM_DAY_NORMAL_EROS_DENS", {2, 2, 2}, "U_METRIC_EROS_PER_MM");
        Values(day, "STORM_SEQ_SIM_DAY_OVERALL_EROSIVITY", {100, 0, 50}, "U_METRIC_EROS_STORM");
        Values(day, "STORM_SEQ_SIM_DAY_EROS_DENS_MULT", {7, 7, 7}, "U_NONE");
        // The version is set on the profile, yet the clean-up is handed only the day object, so it
        // has to find the version through the object's owner. It must be in place before the call.
        slope->SetDataScienceVersion(c.version);
        StormSeqSimDayCleanupFn(day);
        const std::vector<double> got = ValuesOf(day, "STORM_SEQ_SIM_DAY_EROS_DENS_MULT", 3, "U_NONE");
        for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(got[i], c.want[i], 1e-9) << c.version << " " << c.choice << " " << i;
    }
}

// After reopening, the held copy must agree with the choice as well. If it came back different,
// the set-up would take the reopening for a change of choice and clear the day values.
TEST_F(StormDay, TheChoiceAnEditCarriedToTheDayObjectStaysAfterASaveAndReopen) {
    Climate("climates\\plain", false);
    CFileObj* slope = catalog.File("profiles\\edited");
    Param(slope, "CLIMATE_PTR")->SetStr("climates\\plain", 0, 0, kVariantInterval, "");
    CSubObj* storm = Target(slope, "SINGLE_STORM_EROSIVITY_PTR");
    CAttr* model = Param(storm, "SINGLE_STORM_MODEL_CHOICE");
    // Two edits in a row make sure the choice has really moved from NORMAL to user-entered before
    // the profile is saved.
    ASSERT_EQ(model->DoCmdSetStr(kNormal, 0, 0, kVariantOwn, ""), 1);
    ASSERT_EQ(model->DoCmdSetStr(kUserEntered, 0, 0, kVariantOwn, ""), 1);
    catalog.Run();
    ASSERT_EQ(Text(Target(slope, "STORM_SEQ_SIM_DAY_PTR"), "STORM_SEQ_SIM_DAY_MODEL_CHOICE"), kUserEntered);
    std::string xml;
    ASSERT_TRUE(slope->GetXMLString(xml));
    // The saved text is opened under a second name, so the checks below read a separate profile
    // and not the one that was edited.
    CFileObj* reopened = catalog.File("profiles\\reopened", xml.c_str());
    ASSERT_NE(reopened, nullptr);
    catalog.Run();
    CSubObj* day = Target(reopened, "STORM_SEQ_SIM_DAY_PTR");
    EXPECT_EQ(Text(Target(reopened, "SINGLE_STORM_EROSIVITY_PTR"), "SINGLE_STORM_MODEL_CHOICE"), kUserEntered);
    EXPECT_EQ(Text(day, "STORM_SEQ_SIM_DAY_MODEL_CHOICE"), kUserEntered);
    EXPECT_EQ(Text(day, "HOLD_STORM_SEQ_SIM_DAY_MODEL_CHOICE"), kUserEntered);
}

TEST_F(StormDay, ADayObjectMadeThroughItsPointerHasRunItsStartFunction) {
    CFileObj* slope = catalog.File("profiles\\fresh");
    CSubObj* day = Target(slope, "STORM_SEQ_SIM_DAY_PTR");
    ASSERT_NE(day, nullptr);
    // FindOwnAttr looks without making the parameter, unlike the helpers used elsewhere. A result
    // here, with no engine run in between, shows that making the object has already run its
    // set-up.
    CAttr* held = day->FindOwnAttr("HOLD_STORM_SEQ_SIM_DAY_MODEL_CHOICE");
    ASSERT_NE(held, nullptr) << "the set-up held the choice";
    EXPECT_EQ(held->GetStr(0), kNormal);
    EXPECT_TRUE(held->IsCustom());
}

// Follows the storm sequence through the whole chain to soil loss: the profile's daily erosivity
// must equal the day object's, fall on the storm days only, and add up to the same yearly total.
TEST(StormSequenceErosivity, AProfileUnderTheStormSequenceTakesTheSequencesErosivityOnItsStormDays) {
    ManagementCore catalog;
    ASSERT_TRUE(catalog.Started());
    std::vector<std::string> tables = testenv::FirstChainObjectTables();
    std::string profile = testenv::FirstChainProfileTable("sequence", {150}, {6});
    const std::string normal = "SINGLE_STORM_MODEL_CHOICE SINGLE_STORM_MODEL_CHOICE_NORMAL";
    // The search text must be present, or the replace below would throw on the npos position.
    ASSERT_NE(profile.find(normal), std::string::npos);
    profile.replace(profile.find(normal), normal.size(), std::string("SINGLE_STORM_MODEL_CHOICE ") + kSequence);
    tables.push_back(profile);
    CFileObj* slope = nullptr;
    // The helper hands the profile back through its last argument. The wrapper stops the test if
    // it fails, before the null pointer is used.
    ASSERT_NO_FATAL_FAILURE(testenv::StoreFirstChainProfile(catalog, tables, slope));
    CSubObj* storm = ManagementCore::Param(slope, "SINGLE_STORM_EROSIVITY_PTR")->GetObj(0);
    ASSERT_EQ(GetParamStr("SINGLE_STORM_MODEL_CHOICE", storm, 0), kSequence);
    CAttr* erosivity = ManagementCore::Param(slope, "SIM_DAY_EROSIVITY");
    CAttr* loss = ManagementCore::Param(slope, "SLOPE_SOIL_LOSS");
    catalog.Run();
    CSubObj* day = ManagementCore::Param(slope, "STORM_SEQ_SIM_DAY_PTR")->GetObj(0);
    CAttr* overall = ManagementCore::Param(day, "STORM_SEQ_SIM_DAY_OVERALL_EROSIVITY");
    CAttr* events = ManagementCore::Param(day, "STORM_SEQ_SIM_DAY_NUM_EVENTS");
    // The loop uses one day index for both series, so their lengths have to agree first.
    ASSERT_EQ(overall->GetCount(), erosivity->GetCount());
    double year = 0;
    int stormDays = 0;
    for (int d = 0; d < erosivity->GetCount(); ++d) {
        const double e = erosivity->GetFloat(d, 0, kVariantInterval, "U_ENGLISH_EROS_STORM");
        ASSERT_DOUBLE_EQ(e, overall->GetFloat(d, 0, kVariantInterval, "U_ENGLISH_EROS_STORM")) << d;
        const bool storm = events->GetFloat(d, 0, kVariantInterval, nullptr) > 0;
        // Checked in both directions: a day with events must have erosivity, and a day without
        // events must have none.
        ASSERT_EQ(e > 0, storm) << d;
        stormDays += storm;
        year += e;
    }
    EXPECT_GT(stormDays, 1);
    // Integer division sets the limit, so a run of 365 days would allow at most 35 storm days.
    EXPECT_LT(stormDays, erosivity->GetCount() / 10) << "a few storms, not every day";
    // The sum covers the whole simulation, so it is scaled to one year. Over 730 days, for
    // example, it is halved before the comparison.
    EXPECT_NEAR(year * 365 / erosivity->GetCount(), testenv::kFirstChainR, 1e-6) << "the storms carry the year's erosivity";
    // The normal model spreads the same erosivity over every day: 32.69 t/ac/yr.
    EXPECT_NEAR(loss->GetFloat(0, 0, kVariantInterval, "U_TON_P_AC_YR"), 32.87, 0.005);
}

TEST_F(StormDay, TheSixStormSequenceObjectsOpenFromTheBuiltInFileset) {
    // Messages from the start are dropped here, so the loop below that fails on each message
    // reports only what the import itself raised.
    catalog.messages.asked.clear();
    ASSERT_TRUE(ImportBuiltinFileset());
    // The position matters: names[3], the moldboard plow, is looked up again below for its
    // process.
    const char* const names[] = {"operations\\Cropland\\harrows\\harrow, spike tooth storm sequence",
                                 "operations\\basic\\general\\no operation storm sequence",
                                 "operations\\Cropland\\disks\\disk, tandem secondary op. storm sequence",
                                 "operations\\Cropland\\moldboard plows\\moldboard plow storm sequence",
                                 kStormSourceManName, kStormSourceSoilName};
    for (const char* name : names) EXPECT_NE(catalog.core.FileSys().FindOpenFile(name), nullptr) << name;
    for (const auto& asked : testenv::MessageCapture::asked) ADD_FAILURE() << asked.text << " " << asked.arg1;
    CSubObj* management = catalog.core.FileSys().FindOpenFile(kStormSourceManName);
    ASSERT_NE(management, nullptr);
    CAttr* operations = Param(management, "OP_PTR");
    // The loop reads rows 0 to 3, so the count is settled first. A row whose operation could not
    // be resolved would give a null object.
    ASSERT_EQ(operations->GetCount(), 4);
    for (int row = 0; row < 4; ++row) EXPECT_NE(operations->GetObj(row), nullptr) << "row " << row << " names an operation";
    CSubObj* plow = catalog.core.FileSys().FindOpenFile(names[3]);
    ASSERT_NE(plow, nullptr);
    CSubObj* process = Param(plow, "OP_PROCESS_PTR")->GetObj(0);
    ASSERT_NE(process, nullptr);
    EXPECT_TRUE(CSubObj::IsType(process, "OP_PROCESS_DISTURB_SURF"));
    EXPECT_DOUBLE_EQ(Param(process, "OP_PERC_SURF_DIST")->GetFloat(0, 0, kVariantInterval, "U_PERCENT"), 100);
    CSubObj* soil = catalog.core.FileSys().FindOpenFile(kStormSourceSoilName);
    ASSERT_NE(soil, nullptr);
    EXPECT_EQ(Text(soil, "HYDROLOGIC_CLASS"), "HYDROLOGIC_CLASS_MOD_HIGH_RO");
    EXPECT_EQ(Text(soil, "TEXTURE_NAME"), "TEXTURE_SILT_LOAM");
}

TEST(StormSequenceFileset, XmllintAcceptsTheBuiltInFilesetWithItsSixCompletedObjects) {
    // The checks depend on an external program, so the test is skipped, not failed, on a machine
    // without it.
    if (!testenv::HaveTool("xmllint")) GTEST_SKIP() << "xmllint is not installed";
    const std::string path = testenv::SourceDir() + "/resources/xml/fileset.builtin.xml";
    const testenv::CommandResult lint = testenv::Run("xmllint --noout '" + path + "' 2>/dev/null");
    EXPECT_EQ(lint.exitCode, 0) << lint.output;
    // Counts by name across the whole fileset, operations, management and soil alike. The tool
    // ends its answer with a line break, which is why the expected text is "6\n".
    const testenv::CommandResult count =
        testenv::Run("xmllint --xpath 'count(//file[contains(@name, \"storm sequence\")])' '" + path + "' 2>/dev/null");
    EXPECT_EQ(count.output, "6\n");
    struct Case {
        const char* xpath;
        const char* want;
    };
    // The first three rows belong together: four operations have a process, three of them disturb
    // the surface, and the remaining one has no effect. Texts are stored in single quotes inside
    // Data, so the expected values include them.
    const Case cases[] = {
        {"count(//file[contains(@name, 'operations')]/Obj/SbR[Name='OP_PROCESS_PTR'])", "4"},
        {"count(//file[contains(@name, 'operations')]/Obj/SbR[contains(Data, 'OP_PROCESS_DISTURB_SURF')])", "3"},
        {"string(//file[contains(@name, 'no operation')]/Obj/SbR/Data)", "'OP_PROCESS_NO_EFFECT'"},
        {"string(//file[contains(@name, 'soils')]/Obj/Lst[Name='HYDROLOGIC_CLASS']/Data)", "'HYDROLOGIC_CLASS_MOD_HIGH_RO'"},
        {"sum(//file[contains(@name, 'soils')]/Obj/Flt[Name='CLAY' or Name='SILT' or Name='SAND']/Data)", "100"},
        {"string(//file[contains(@name, 'soils')]/Obj/Lst[Name='TEXTURE_NAME']/Data)", "'TEXTURE_SILT_LOAM'"},
    };
    for (const Case& c : cases) {
        // The expressions contain single quotes, so the shell argument is wrapped in double quotes
        // here, the other way round from the count above.
        const testenv::CommandResult got = testenv::Run(std::string("xmllint --xpath \"") + c.xpath + "\" '" + path + "' 2>/dev/null");
        EXPECT_EQ(got.output, std::string(c.want) + "\n") << c.xpath;
    }
}

}  // namespace
