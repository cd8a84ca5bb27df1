// The storm-sequence sources of a profile's single-storm object on the built-in catalogs: the
// internal slope brought into step with the profile's climate (return periods kept after the
// default climate, reset after another), its length within a tolerance and its management with
// the management's own checks; the update lock lowered after a synchronisation that throws; the
// default source soil and management; the source checks on the edit road and from a
// calculation, with their remembered texts; the toggled source check; and the climate pointer's
// edit that reaches the internal slope through the installed synchronisation.
#include "science/hydrology/storm_sources.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/catalog_loader.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "science/hydrology/hydrology_state.h"
#include "science/slope/slope_state.h"
#include "science/slope/slope_version.h"
#include "tests/science/management/management_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::ManagementCore;
using testenv::MessageCapture;

// Drives a profile's single-storm object through the calls that keep its internal slope in step,
// on a fresh catalog for each test. Values enter either as plain stores or as user edits; the
// synchronisation then copies climate, length, steepness and management from the profile and the
// storm's source fields to the internal slope, and its result tells whether something was stored.
// The return period serves as the witness: it is set to a value other than 1 beforehand, so that a
// reset to one year can be told from a period left alone. Remembered source texts, captured
// messages and the installed synchronisation live outside the fixture, so the tests that rely on
// them set them first.
constexpr const char* kSequence = "SINGLE_STORM_MODEL_CHOICE_STORM_SEQUENCE";

/// A profile, its single-storm object and that object's internal slope.
struct StormSources : ::testing::Test {
    // The catalog is built from this text in the constructor, before SetUp opens anything, so a
    // derived fixture that needs a changed catalog has to hand its text over here.
    explicit StormSources(const std::string& catalogText = std::string(ModelCatalogText())) : catalog(catalogText) {}
    ManagementCore catalog;
    CFileObj* slope = nullptr;
    CSubObj* storm = nullptr;
    CSubObj* internal = nullptr;

    // Walks from the profile to its storm object and from there to the internal slope. Each
    // pointer is asserted before the next step uses it, and a fatal failure here keeps the test
    // body from running on null objects.
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        catalog.core.SetState(DLLSTATE_APPRUNNING);
        slope = catalog.File("profiles\\storm");
        ASSERT_NE(slope, nullptr);
        storm = Param(slope, "SINGLE_STORM_EROSIVITY_PTR")->GetObj(0);
        ASSERT_NE(storm, nullptr);
        internal = Param(storm, "SINGLE_STORM_SOURCE_INTERNAL_SLOPE_PTR")->GetObj(0);
        ASSERT_NE(internal, nullptr);
        ASSERT_TRUE(CSubObj::IsType(internal, "SLOPE"));
    }
    static CAttr* Param(CSubObj* object, const char* name) { return ManagementCore::Param(object, name); }
    static std::string Text(CSubObj* object, const char* name) { return Param(object, name)->GetStr(0); }
    // A failed assertion leaves only this helper, not the test that called it, so the message
    // names the field and the text to make the later failures readable.
    static void SetText(CSubObj* object, const char* name, const char* text) {
        ASSERT_GE(Param(object, name)->SetStr(text, 0, 0, kVariantInterval, ""), 0) << name << " " << text;
    }
    // Counts exact matches among the captured keys. Tests that depend on the count clear
    // MessageCapture::asked first, or earlier messages would be counted too.
    static int Told(const std::string& key) {
        int told = 0;
        for (const std::string& asked : MessageCapture::Keys()) told += asked == key;
        return told;
    }
    double Period() { return Param(storm, "SS_YEARLY_RETURN_PERIODS")->GetFloat(0, 0, kVariantInterval, "U_YEARS"); }
    void SetPeriod(double years) {
        Param(storm, "SS_YEARLY_RETURN_PERIODS")->SetFloat(years, 0, 0, kVariantInterval, "U_YEARS");
    }
};

TEST_F(StormSources, AClimateAfterTheDefaultKeepsTheReturnPeriodAndAnotherResetsIt) {
    for (const char* name : {"climates\\default", "climates\\a", "climates\\b"}) catalog.File(name);
    // This first synchronisation settles the differences the new profile starts with, so that the
    // later results come from the climate alone.
    SingleStormSourceSync(storm);
    // Written straight into the internal slope, because the climate it holds before the
    // synchronisation decides whether the return period is kept.
    SetText(internal, "CLIMATE_PTR", "climates\\default");
    SetPeriod(5);
    SetText(slope, "CLIMATE_PTR", "climates\\a");
    // Only the lowest bit is looked at here; the unchanged case below demands a result of exactly
    // 0.
    EXPECT_EQ(SingleStormSourceSync(storm) & 1, 1);
    EXPECT_EQ(Text(internal, "CLIMATE_PTR"), "climates\\a");
    EXPECT_DOUBLE_EQ(Period(), 5) << "a change from the default climate keeps the return period";

    EXPECT_EQ(SingleStormSourceSync(storm), 0) << "nothing new, nothing stored";
    EXPECT_DOUBLE_EQ(Period(), 5);

    SetText(slope, "CLIMATE_PTR", "climates\\b");
    // The internal slope now holds climates\a, which is not the default, so this second change
    // takes the resetting branch and 5 years become 1.
    SingleStormSourceSync(storm);
    EXPECT_EQ(Text(internal, "CLIMATE_PTR"), "climates\\b");
    EXPECT_DOUBLE_EQ(Period(), 1) << "a change from another climate resets it to one year";
}

TEST_F(StormSources, TheLengthFollowsOnlyAChangeBeyondATenThousandth) {
    Param(storm, "SINGLE_STORM_SOURCE_SLOPE_HORIZ")->SetFloat(200, 0, 0, kVariantInterval, "U_FOOT");
    SingleStormSourceSync(storm);
    ASSERT_DOUBLE_EQ(Param(internal, "SLOPE_HORIZ")->GetFloat(0, 0, kVariantInterval, "U_FOOT"), 200);
    // Set after the length has settled at 200, so a reset by one of the later synchronisations
    // would show as 1 instead of 7.
    SetPeriod(7);
    struct Case {
        double source, want;
    };
    // Against 200 feet, 0.019 is a share of 0.000095 and stays under a ten-thousandth, while 0.5
    // is 0.0025 and goes through. The order matters: the first two cases leave 200 in place, and
    // the last one moves the internal length.
    const Case cases[] = {{200.019, 200}, {199.981, 200}, {200.5, 200.5}};
    for (const Case& c : cases) {
        Param(storm, "SINGLE_STORM_SOURCE_SLOPE_HORIZ")->SetFloat(c.source, 0, 0, kVariantInterval, "U_FOOT");
        const int result = SingleStormSourceSync(storm);
        // The wanted length equals the source only where the change is to be stored, so the same
        // comparison gives the expected result: 1 for 200.5 and 0 for the two within the
        // tolerance.
        EXPECT_EQ(result, c.want == c.source ? 1 : 0) << c.source;
        EXPECT_DOUBLE_EQ(Param(internal, "SLOPE_HORIZ")->GetFloat(0, 0, kVariantInterval, "U_FOOT"), c.want) << c.source;
    }
    Param(storm, "SINGLE_STORM_SOURCE_SLOPE_STEEP")->SetFloat(12, 0, 0, kVariantInterval, "U_PERCENT_SLOPE");
    SingleStormSourceSync(storm);
    EXPECT_NEAR(Param(internal, "SLOPE_STEEP")->GetFloat(0, 0, kVariantInterval, "U_PERCENT_SLOPE"), 12, 1e-9);
    EXPECT_DOUBLE_EQ(Period(), 7) << "length and steepness leave the return period alone";
}

TEST_F(StormSources, ANewSourceManagementIsTheInternalSlopesWithItsVegetationIndexesMadeUnique) {
    catalog.File("vegetations\\corn");
    catalog.File("vegetations\\wheat");
    CFileObj* management = catalog.Management(
        "rotation", 20231213,
        {{"Dte", "OP_DATE", {"1", "100", "400"}, "U_MMDDYY"},
         {"ObR", "VEG_PTR", {"vegetations\\corn", "vegetations\\wheat", "vegetations\\corn"}}});
    ASSERT_NE(management, nullptr);
    CAttr* unique = Param(management, "MAN_OP_VEG_UNIQUE_INDEX");
    // Without its calculation function the column keeps the zeros stored next; otherwise a
    // calculation could fill it and hide what the synchronisation does.
    unique->SetCalcFn("");
    // All three rows start with the same index, so distinct values afterwards must come from the
    // synchronisation.
    for (int row = 0; row < 3; ++row) unique->SetFloat(0, row, 0, kVariantInterval, "U_NONE");
    SetPeriod(9);
    SetText(storm, "SINGLE_STORM_SOURCE_MAN_PTR", "managements\\rotation");

    EXPECT_EQ(SingleStormSourceSync(storm) & 1, 1);
    EXPECT_EQ(Text(internal, "MAN_PTR"), "managements\\rotation");
    EXPECT_TRUE(Param(internal, "MAN_PTR")->IsCustom()) << "entered, not calculated";
    EXPECT_EQ(Text(internal, "SEG_MAN"), "managements\\rotation");
    EXPECT_TRUE(Param(internal, "SEG_MAN")->IsCustom());
    std::vector<int> indexes;
    // Read from the management file itself, not through the internal slope: the indexes are
    // changed in the management the source names.
    for (int row = 0; row < 3; ++row) indexes.push_back(static_cast<int>(unique->GetFloat(row, 0, kVariantInterval, "U_NONE")));
    EXPECT_NE(indexes[0], indexes[1]);
    // Rows 0 and 2 both hold corn and must still differ, so the index is unique for each row and
    // not for each vegetation.
    EXPECT_NE(indexes[0], indexes[2]);
    EXPECT_NE(indexes[1], indexes[2]);
    EXPECT_DOUBLE_EQ(Period(), 1) << "a new management resets the return period";
}

/// SEG_SOIL's check throws, as a fault in a store of the synchronisation would.
int TestThrowingSoilCheck(CAttr*, const char* text, int, int) {
    // Only a text containing "throws" fails; other soils pass with 1, so the fixture can still be
    // set up with this check in the catalog.
    if (std::string(text).find("throws") != std::string::npos) throw std::runtime_error("store failed");
    return 1;
}
// The registration lets the Code attribute in the catalog text below find the function by its
// name, so the two spellings must agree.
ORVIX_REGISTER_FN(TestThrowingSoilCheck);

std::string CatalogWithThrowingSoilCheck() {
    std::string text(ModelCatalogText());
    const std::string check = R"(
  <Obj Name="SLOPE"><ValFn Name="FN_TEST_THROWING_SOIL_CHECK" Code="TestThrowingSoilCheck" Attr="SEG_SOIL"/></Obj>
)";
    // The extra SLOPE entry goes in before the last closing tag, which keeps it inside the catalog
    // element. If the tag were absent, rfind would give npos and insert would throw.
    return text.insert(text.rfind("</Catalog>"), check);
}

struct StormSourcesThrowing : StormSources {
    StormSourcesThrowing() : StormSources(CatalogWithThrowingSoilCheck()) {}
};

TEST_F(StormSourcesThrowing, TheUpdateLockIsLoweredAfterASynchronisationThatThrows) {
    catalog.File("soils\\throws");
    // The check hangs on the internal slope's SEG_SOIL and not on this source pointer, so the text
    // is stored here without a throw and the fault comes only when the synchronisation passes it
    // on.
    SetText(storm, "SINGLE_STORM_SOURCE_SOIL_PTR", "soils\\throws");
    // The lock is compared with its level before the call, so the test does not depend on that
    // level being zero.
    const int before = catalog.Engine().UpdateLock();
    EXPECT_THROW(SingleStormSourceSync(storm), std::runtime_error);
    EXPECT_EQ(catalog.Engine().UpdateLock(), before);
}

TEST_F(StormSources, UnderTheNormalModelTheSourceSoilStaysAsItIs) {
    CAttr* soil = Param(storm, "SINGLE_STORM_SOURCE_SOIL_PTR");
    soil->StoreStr("#ENTRY_DEFAULT", 0);
    ASSERT_EQ(slope->CoreFindOpenFile(soil->GetStr(0)), nullptr) << "a text that names no open file";
    SetText(storm, "SINGLE_STORM_MODEL_CHOICE", "SINGLE_STORM_MODEL_CHOICE_NORMAL");
    // The attribute argument is null, so the function has to reach the source pointer through the
    // storm object.
    EXPECT_EQ(FnSingleStormSourceSoilPtr(nullptr, storm), 0);
    EXPECT_EQ(soil->GetStr(0), "#ENTRY_DEFAULT");

    SetText(storm, "SINGLE_STORM_MODEL_CHOICE", kSequence);
    // The text is the same as under the normal model; only the model choice has changed, and now
    // the default replaces it and the result is 1.
    EXPECT_EQ(FnSingleStormSourceSoilPtr(nullptr, storm), 1);
    EXPECT_EQ(soil->GetStr(0), kStormSourceSoilName) << "the same source under the storm sequence";
}

TEST_F(StormSources, TheDefaultSourcesAreTheBuiltInOnesOpenedFromTheBuiltInFileset) {
    ASSERT_EQ(Text(storm, "SINGLE_STORM_MODEL_CHOICE"), kSequence);
    struct Case {
        const char* pointer;
        const char* text;
        const char* want;
        int (*fn)(CAttr*, CSubObj*);
    };
    const Case cases[] = {
        {"SINGLE_STORM_SOURCE_SOIL_PTR", "#ENTRY_DEFAULT", kStormSourceSoilName, FnSingleStormSourceSoilPtr},
        {"SINGLE_STORM_SOURCE_MAN_PTR", "#ENTRY_DEFAULT", kStormSourceManName, FnSingleStormSourceManPtr},
        {"SINGLE_STORM_SOURCE_SOIL_PTR", "#ENTRY_NONE", kStormSourceSoilName, FnSingleStormSourceSoilPtr},
        {"SINGLE_STORM_SOURCE_SOIL_PTR", "soils\\not open", kStormSourceSoilName, FnSingleStormSourceSoilPtr},
    };
    for (const Case& c : cases) {
        CAttr* pointer = Param(storm, c.pointer);
        pointer->StoreStr(c.text, 0);
        // A result of 0 or more is accepted, since what counts is the stored name and, below, that
        // its file is open.
        EXPECT_GE(c.fn(nullptr, storm), 0) << c.text;
        EXPECT_EQ(pointer->GetStr(0), c.want) << c.text;
        // Storing the name is not enough: the default file must be open as well, or the pointer
        // would lead nowhere.
        EXPECT_NE(slope->CoreFindOpenFile(c.want), nullptr) << c.want;
    }
    catalog.File("soils\\own");
    SetText(storm, "SINGLE_STORM_SOURCE_SOIL_PTR", "soils\\own");
    EXPECT_EQ(FnSingleStormSourceSoilPtr(nullptr, storm), 0) << "an open source stays";
    EXPECT_EQ(Text(storm, "SINGLE_STORM_SOURCE_SOIL_PTR"), "soils\\own");
}

TEST_F(StormSources, ADefaultTypedByTheUserIsRefusedWithTheDefaultStored) {
    CAttr* soil = Param(storm, "SINGLE_STORM_SOURCE_SOIL_PTR");
    ASSERT_TRUE(soil->CanUserEdit());
    MessageCapture::asked.clear();
    // The result of -1 refuses the typed text, yet the pointer does change: it ends up on the
    // built-in soil. A caller must not read -1 as "nothing stored".
    EXPECT_EQ(soil->DoCmdSetStr("my default soil", 0, 0, kVariantOwn, ""), -1);
    EXPECT_EQ(soil->GetStr(0), kStormSourceSoilName);
    // Guards the access to the first key, which would be out of range on an empty list.
    ASSERT_FALSE(MessageCapture::Keys().empty());
    EXPECT_EQ(MessageCapture::Keys()[0], "MB_SS_SET_SOIL_TO_DEFAULT") << "told first, then the edit's refusal";

    catalog.File("soils\\own");
    ASSERT_EQ(soil->DoCmdSetStr("soils\\own", 0, 0, kVariantOwn, ""), 1) << "another soil is taken";
    EXPECT_EQ(soil->GetStr(0), "soils\\own");

    MessageCapture::asked.clear();
    CAttr* management = Param(storm, "SINGLE_STORM_SOURCE_MAN_PTR");
    // SetStr is the road of a calculation, DoCmdSetStr that of a user's edit. Both return -1 and
    // store the default, but only the edit shows the message.
    EXPECT_EQ(management->SetStr("a default management", 0, 0, kVariantInterval, ""), -1)
        << "the text is not stored over the default";
    EXPECT_EQ(management->GetStr(0), kStormSourceManName) << "set by a calculation, the default is stored";
    EXPECT_EQ(Told("MB_SS_SET_MAN_TO_DEFAULT"), 0) << "and nobody is told";
}

TEST_F(StormSources, ANewSourceAfterARememberedDefaultPutsTheReturnPeriodBack) {
    // The argument picks the remembered text: false for the soil, true for the management. A
    // remembered text with "default" in it makes the next source count as the first one after a
    // default.
    HydrologyState::Get().StormSourceText(false) = "default soil";
    SetPeriod(25);
    catalog.File("soils\\own");
    MessageCapture::asked.clear();
    CAttr* soil = Param(storm, "SINGLE_STORM_SOURCE_SOIL_PTR");
    ASSERT_EQ(soil->DoCmdSetStr("soils\\own", 0, 0, kVariantOwn, ""), 1);
    EXPECT_DOUBLE_EQ(Period(), 1);
    EXPECT_EQ(Told("MB_SS_SET_SOIL_RESET_RETURN_PERIOD"), 1);
    // The new soil replaces the remembered text, so the following edit is judged against soils\own
    // and no longer against the default.
    EXPECT_EQ(HydrologyState::Get().StormSourceText(false), "soils\\own");
}

TEST_F(StormSources, TheResetForgetsTheRememberedSourceTexts) {
    // Both texts are filled first, since an empty one would pass without the reset doing anything.
    HydrologyState::Get().StormSourceText(false) = "soils\\a";
    HydrologyState::Get().StormSourceText(true) = "managements\\a";
    HydrologyState::Get().Reset();
    EXPECT_EQ(HydrologyState::Get().StormSourceText(false), "");
    EXPECT_EQ(HydrologyState::Get().StormSourceText(true), "");
}

TEST_F(StormSources, TheSourceCheckRunTwiceIsAsItWas) {
    CAttr* check = Param(storm, "SINGLE_STORM_SOURCE_CHECK");
    const int before = check->GetInt(0, 0);
    // The toggle is tested as 1 - before, which is its opposite only for 0 and 1.
    ASSERT_TRUE(before == 0 || before == 1);
    FnSingleStormSourceCheck(nullptr, storm);
    EXPECT_EQ(check->GetInt(0, 0), 1 - before);
    FnSingleStormSourceCheck(nullptr, storm);
    EXPECT_EQ(check->GetInt(0, 0), before);
}

TEST_F(StormSources, AClimateEditOfTheProfileReachesTheInternalSlope) {
    catalog.File("climates\\edited");
    ASSERT_EQ(Text(storm, "SINGLE_STORM_MODEL_CHOICE"), kSequence);
    // This flag belongs to the shared slope state, so it is put to a known value here and not
    // taken as it stands.
    SlopeState::Get().SetClimateSourceFilled(false);
    // The synchronisation the slope area installs at start-up (a test of the hook may have
    // replaced it).
    SetSingleStormSourceSync(SingleStormSourceSync);
    CAttr* climate = Param(slope, "CLIMATE_PTR");
    // No synchronisation is called in this test; the new climate can reach the internal slope only
    // through the edit and the installed hook.
    ASSERT_EQ(climate->DoCmdSetStr("climates\\edited", 0, 0, kVariantOwn, ""), 1);
    EXPECT_EQ(Text(internal, "CLIMATE_PTR"), "climates\\edited");
}

}  // namespace
