// Durations of managements and of a slope's management layers, the year offsets and merge
// offsets of the layers and their rotation choices, through the edit road and the engine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "tests/science/erosion/first_chain_profile.h"
#include "tests/science/management/management_core.h"

namespace {

using testenv::ManagementCore;
using testenv::MessageCapture;
using Texts = std::vector<std::string>;

// Types durations, offsets and rotation choices, or writes them directly, and checks how the
// engine corrects and spreads them between a management and the slope layers that use it. Dated
// supplies managements whose operation dates fix the minimum duration, and Years and LayerYears
// read the results. Asked and TooShort turn captured messages into comparable text. The captured
// list is shared, so a test clears it before the step whose messages it checks. HandProfile
// repeats the duration checks on a full profile, with the hand value either loaded with the
// management or typed afterwards.
struct ManDurations : testenv::ManagementTest {
    static CAttr* Param(CSubObj* object, const char* name) { return ManagementCore::Param(object, name); }
    /// A management whose operations fall on the days given.
    CFileObj* Dated(const std::string& name, const std::vector<int>& days) {
        CFileObj* dated = catalog.File("managements\\" + name);
        if (dated)
            ManagementCore::Rows(dated, days, Texts(days.size(), "operations\\default"),
                                 Texts(days.size(), ""));
        return dated;
    }
    static int Years(CSubObj* object, const char* name, int index = 0) {
        return static_cast<int>(ManagementCore::Value(object, name, "U_YEARS", index));
    }
    // One entry per layer, in layer order, so a whole slope can be compared at once.
    static std::vector<int> LayerYears(CSubObj* slope, const char* name) {
        std::vector<int> years;
        for (int i = 0; i < Param(slope, name)->GetCount(); ++i) years.push_back(Years(slope, name, i));
        return years;
    }
    /// The too-short message of a minimum, as Asked lists it.
    static std::string TooShort(int minimum) {
        // Built in the same form as Asked, key, first argument, bar, second argument, so the two
        // can be compared as equal strings.
        return std::string("MB_VALUE_DATA_OUT_OF_RANGE_RESET ") + TitlesGet("OUT_OF_RANGE_DURATION_LOW") +
               "|" + std::to_string(minimum);
    }
    /// The messages asked with their two arguments, "key arg1|arg2".
    static Texts Asked() {
        Texts asked;
        for (const auto& a : MessageCapture::asked) asked.push_back(a.text + " " + a.arg1 + "|" + a.arg2);
        return asked;
    }
};

TEST_F(ManDurations, TheShortestDurationCoversTheOperationDatesInWholeYears) {
    // The span counts both its first and last day and is rounded up to whole years: 10 to 374 is
    // 365 days and one year, 10 to 375 is 366 days and two. It starts at the first operation, not
    // at day 1.
    const struct {
        std::vector<int> days;
        int years;
    } cases[] = {{{10, 700}, 2}, {{100}, 1}, {{10, 374}, 1}, {{10, 375}, 2}, {{1, 365, 1095}, 3}};
    int n = 0;
    for (const auto& c : cases) {
        CFileObj* dated = Dated("dated" + std::to_string(n++), c.days);
        ASSERT_NE(dated, nullptr);
        catalog.Run();
        EXPECT_EQ(Years(dated, "DURATION_IN_MAN_MIN"), c.years) << c.days.back();
        EXPECT_EQ(Years(dated, "DURATION_IN_MAN"), c.years) << "no hand value: the minimum";
    }
    CFileObj* empty = catalog.File("managements\\empty");
    Param(empty, "OP_DATE")->SetDimSize(0);
    catalog.Run();
    EXPECT_EQ(Years(empty, "DURATION_IN_MAN_MIN"), 1) << "no rows: one year";
    // A minimum that merely fills in for a missing entry corrects nothing, so no message is due.
    EXPECT_TRUE(MessageCapture::asked.empty());
}

TEST_F(ManDurations, AnEnteredDurationBelowTheMinimumIsRaisedAndOneAboveBecomesTheHandValue) {
    CFileObj* dated = Dated("three", {10, 800});
    catalog.Run();
    ASSERT_EQ(Years(dated, "DURATION_IN_MAN_MIN"), 3);
    CAttr* duration = Param(dated, "DURATION_IN_MAN");
    // An entry of 1 is below the minimum of 3: the message names 3, the duration shows 3 again,
    // and no hand value is kept.
    AttrSetStr(duration, "1", 0, 0, "");
    catalog.Run();
    EXPECT_EQ(Asked(), Texts{TooShort(3)});
    EXPECT_EQ(Years(dated, "DURATION_IN_MAN"), 3);
    EXPECT_EQ(Years(dated, "DURATION_IN_MAN_HAND"), 0);

    MessageCapture::asked.clear();
    AttrSetStr(duration, "5", 0, 0, "");
    catalog.Run();
    EXPECT_TRUE(MessageCapture::asked.empty());
    EXPECT_EQ(Years(dated, "DURATION_IN_MAN_HAND"), 5);
    EXPECT_EQ(Years(dated, "DURATION_IN_MAN"), 5);

    // Dates that now need 6 years make the hand value too short: cleared, the minimum in use.
    CAttr::SetIntAt(Param(dated, "OP_DATE"), 1900, 1, 0);
    // Days 10 to 1900 span 1891 days, just over 5 x 365 = 1825, so the minimum becomes 6 and
    // passes the hand value of 5. The direct write needs its dependents queued before the run.
    Param(dated, "OP_DATE")->AddParamsDepFnsToList(TRIGGER_EDIT, 0);
    catalog.Run();
    EXPECT_EQ(Years(dated, "DURATION_IN_MAN_MIN"), 6);
    EXPECT_EQ(Years(dated, "DURATION_IN_MAN_HAND"), 0);
    EXPECT_EQ(Years(dated, "DURATION_IN_MAN"), 6);
    EXPECT_EQ(Asked(), Texts{TooShort(6)});
}

TEST_F(ManDurations, LayerDurationsBelowTheMinimumAreRaisedOnRotatingLayersWithOneMessage) {
    // Both managements span 791 days, so every layer that has one gets a minimum of 3 years.
    ASSERT_TRUE(Dated("three", {10, 800}) && Dated("again", {20, 810}));
    CFileObj* slope =
        catalog.Slope("layers", {"managements\\three", "managements\\again", "managements\\three", ""});
    ASSERT_NE(slope, nullptr);
    catalog.Run();
    ASSERT_EQ(LayerYears(slope, "MAN_DURATION"), (std::vector<int>{3, 3, 3, 0})) << "no management: 0";
    // The third layer does not rotate: its short duration stays and becomes its hand value.
    Param(slope, "MAN_ROTATION_CHOICE")->SetStr("NO", 2, 0, kVariantInterval, nullptr);
    CAttr* durations = Param(slope, "MAN_DURATION");
    // These short values are written directly, not typed, so they stand until the typed entry
    // below sets off the check.
    for (int layer : {0, 1, 2}) durations->SetFloat(1, layer, 0, kVariantInterval, "U_YEARS");
    MessageCapture::asked.clear();
    // The entry is typed on the layer without a management, yet the check covers all layers.
    // Layers 0 and 1 are both raised, and they share one message.
    AttrSetStr(durations, "2", 3, 0, "");
    EXPECT_EQ(Asked(), Texts{TooShort(3)});
    EXPECT_EQ(LayerYears(slope, "MAN_DURATION"), (std::vector<int>{3, 3, 1, 2}))
        << "a layer without a management is left as it is";
    // Raised layers keep no hand value. Layer 2 keeps its 1, and layer 3 gets none even though its
    // duration of 2 stands.
    EXPECT_EQ(LayerYears(slope, "MAN_DURATION_HAND"), (std::vector<int>{0, 0, 1, 0}));
}

TEST_F(ManDurations, AnOffsetStoresItsInverseWithinTheLayerDuration) {
    ASSERT_TRUE(Dated("five", {10, 1500}));
    CFileObj* slope = catalog.Slope("offsets", {"managements\\five"});
    ASSERT_NE(slope, nullptr);
    catalog.Run();
    ASSERT_EQ(Years(slope, "MAN_DURATION"), 5);
    // The inverse is what is left of the layer's 5 years: 5 - 2 = 3. Offsets of 0 and 5 both give
    // 0, because a full turn counts as no offset, and a negative offset has no inverse.
    const struct {
        const char* entered;
        int inverse;
    } cases[] = {{"2", 3}, {"0", 0}, {"-1", kNoValueInt}, {"5", 0}};
    for (const auto& c : cases) {
        ASSERT_EQ(AttrSetStr(Param(slope, "SLOPE_MAN_YRS_OFFSET"), c.entered, 0, 0, ""), 1) << c.entered;
        EXPECT_EQ(Years(slope, "SLOPE_MAN_YRS_OFFSET_INVERSE"), c.inverse) << c.entered;
    }
    // It works the other way as well: an inverse of 1 gives 5 - 1 = 4.
    ASSERT_EQ(AttrSetStr(Param(slope, "SLOPE_MAN_YRS_OFFSET_INVERSE"), "1", 0, 0, ""), 1);
    EXPECT_EQ(Years(slope, "SLOPE_MAN_YRS_OFFSET"), 4) << "the inverse writes the offset back";
}

TEST_F(ManDurations, TheMergeOffsetExistsOnlyOnMergedLayersAndIsNeverNegative) {
    CFileObj* slope = catalog.Slope("merged", {"", "", ""});
    ASSERT_NE(slope, nullptr);
    const char* choices[] = {"YES", "NO_WITH_MERGE", "NO_WITH_MERGE"};
    // The offsets are in place before the choices are typed. Layer 0 is not merged and loses its
    // value, layer 1 keeps 2, and the -3 of layer 2 is raised to 0.
    const double offsets[] = {2, 2, -3};
    for (int layer = 0; layer < 3; ++layer) {
        ManagementCore::Set(slope, "SLOPE_MAN_MERGE_YRS_OFFSET", offsets[layer], "U_YEARS", layer);
        AttrSetStr(Param(slope, "MAN_ROTATION_CHOICE"), choices[layer], layer, 0, "");
    }
    catalog.Run();
    EXPECT_EQ(LayerYears(slope, "SLOPE_MAN_MERGE_YRS_OFFSET"), (std::vector<int>{kNoValueInt, 2, 0}));
}

TEST_F(ManDurations, LayersRotateAsTheirManagementsSayUnlessTheStripSystemRotates) {
    CFileObj* fixed = Dated("fixed", {10});
    ASSERT_TRUE(fixed && Dated("rotating", {10}));
    // With its base choice at 0, this management gives its layer NO, while the other one, left
    // untouched, gives YES.
    CAttr::SetIntAt(Param(fixed, "MAN_BASE_ROTATION_CHOICE"), 0, 0, 0);
    CFileObj* slope = catalog.Slope("rotation", {"managements\\rotating", "managements\\fixed"});
    ASSERT_NE(slope, nullptr);
    catalog.Run();
    EXPECT_EQ(ManagementCore::Texts(slope, "MAN_ROTATION_CHOICE"), (Texts{"YES", "NO"}));

    CFileObj* system = catalog.File("strip-barrier-systems\\rot");
    ASSERT_NE(system, nullptr);
    // The system gets its rotating type before the slope is pointed at it; after the run the layer
    // that had NO shows YES too.
    Param(system, "STRIP_BARRIER_TYPE")->SetStr("STRIP_BARRIER_TYPE_ROT", 0, 0, kVariantInterval, nullptr);
    ASSERT_EQ(AttrSetStr(Param(slope, "STRIP_BARRIER_SYSTEM_PTR"), "strip-barrier-systems\\rot", 0, 0, ""), 1);
    catalog.Run();
    EXPECT_EQ(ManagementCore::Texts(slope, "MAN_ROTATION_CHOICE"), (Texts{"YES", "YES"}));
}

/// The first-chain profile of 150 ft on a two-year management that rotates unless told
/// otherwise, its hand duration stored with it when given.
struct HandProfile {
    ManagementCore catalog;
    CFileObj* slope = nullptr;
    // Null until Profile has run, which fetches it from the slope's first layer; Expect relies on
    // both pointers being set.
    CSubObj* management = nullptr;

    // A null storedHand leaves the hand duration line out of the management's text altogether,
    // which differs from storing a 0.
    void Profile(const char* storedHand, bool rotates) {
        ASSERT_TRUE(catalog.Started());
        std::vector<std::string> tables = testenv::FirstChainObjectTables();
        // The operations run from 15 April of year 1 to 1 October of year 2, that is days 105 to
        // 639 or 535 days, so the minimum is 2 years.
        std::string twoYears =
            "type MANAGEMENT\nname managements\\fallow\n"
            "OP_DATE U_MMDDYY 4/15/1 5/1/1 10/1/1 5/1/2 10/1/2\n"
            "OP_PTR operations\\cultivator operations\\cultivator operations\\cultivator "
            "operations\\cultivator operations\\cultivator\n"
            "VEG_PTR \"\" \"\" \"\" \"\" \"\"\n"
            "MAN_BASE_ROTATION_CHOICE " +
            std::string(rotates ? "Yes" : "No") + "\n";
        if (storedHand) twoYears += std::string("DURATION_IN_MAN_HAND U_YEARS ") + storedHand + "\n";
        // Replaces the last stock table, so it must come before the profile's table is appended;
        // afterwards back() would be the profile.
        tables.back() = twoYears;
        tables.push_back(testenv::FirstChainProfileTable("hand", {150}, {6}));
        // Cleared before the load, so a message raised by a stored hand value is still there when
        // the test compares.
        MessageCapture::asked.clear();
        ASSERT_NO_FATAL_FAILURE(testenv::StoreFirstChainProfile(catalog, tables, slope));
        management = ManagementCore::Param(slope, "MAN_PTR")->GetObj(0);
        ASSERT_NE(management, nullptr);
    }
    /// The management's durations, the slope's and the days of its management cycle.
    void Expect(int hand, int duration, int days, const std::string& what) {
        ManagementCore::Param(slope, "MAN_DURATION");
        ManagementCore::Param(slope, "DAY_IN_THIS_MAN");
        catalog.Run();
        EXPECT_EQ(ManDurations::Years(management, "DURATION_IN_MAN_MIN"), 2) << what;
        EXPECT_EQ(ManDurations::Years(management, "DURATION_IN_MAN_HAND"), hand) << what;
        EXPECT_EQ(ManDurations::Years(management, "DURATION_IN_MAN"), duration) << what;
        EXPECT_EQ(ManDurations::Years(slope, "MAN_DURATION"), duration) << what;
        EXPECT_EQ(ManagementCore::Value(slope, "DAY_IN_THIS_MAN", nullptr, 0), days) << what;
    }
};

TEST(HandDuration, AHandDurationOfARotatingManagementBelowItsMinimumIsResetWhicheverRoadSetsIt) {
    // A hand value of 1 against a minimum of 2 is reset to 0 with a message only if the management
    // rotates. Without rotation the 1 stands as the duration, yet the slope's cycle still covers
    // all 2 x 365 = 730 days. A value of 3 is accepted and gives 3 x 365 = 1095.
    const struct {
        const char* what;
        const char* stored;  ///< the hand value stored with the management, or none
        const char* typed;   ///< the hand value typed through the edit road, or none
        bool rotates;
        int hand, duration;
        int days;  ///< of the slope's management cycle: the whole two years when it does not rotate
        bool tooShort;
    } cases[] = {
        {"1 typed", nullptr, "1", true, 0, 2, 730, true},
        {"1 stored", "1", nullptr, true, 0, 2, 730, true},
        {"3 typed", nullptr, "3", true, 3, 3, 1095, false},
        {"3 stored", "3", nullptr, true, 3, 3, 1095, false},
        {"1 typed, not rotating", nullptr, "1", false, 1, 1, 730, false},
        {"1 stored, not rotating", "1", nullptr, false, 1, 1, 730, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HandProfile profile;
        ASSERT_NO_FATAL_FAILURE(profile.Profile(c.stored, c.rotates));
        profile.catalog.Run();
        if (c.typed) {
            // In the typed cases only the typing may account for a message. The stored cases skip
            // this, since their message comes from loading or from the first run.
            MessageCapture::asked.clear();
            // Typed into the hand value itself, not into the duration as in the earlier tests, so
            // the check has to hold on this attribute too.
            CAttr* hand = ManagementCore::Param(profile.management, "DURATION_IN_MAN_HAND");
            EXPECT_GE(hand->DoCmdSetStr(c.typed, 0, 1, -2, ""), 0);
        }
        profile.Expect(c.hand, c.duration, c.days, c.what);
        EXPECT_EQ(ManDurations::Asked(), c.tooShort ? Texts{ManDurations::TooShort(2)} : Texts{}) << c.what;
    }
}

}  // namespace

