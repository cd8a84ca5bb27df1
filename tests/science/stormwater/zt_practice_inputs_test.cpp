// A practice's general inputs by its type through the engine on the fixture's bioretention
// practice: each type against each output row from missing values; the user's entries kept
// through a change among the types where they apply;
// the rows that follow a drain layer and a treating volume; the vegetation inputs; a type
// changed through the edit road with the first curve number missing; and the characteristic
// names of practices and goals against the model's titles file.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "science/common/outputs.h"
#include "tests/science/stormwater/stormwater_core.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_env.h"

namespace {

using testenv::StormwaterCore;

// The marker for a missing value serves both as the input that is stored and as the result that is
// expected. The checks with EXPECT_EQ and EXPECT_NEAR can only pass because it is an ordinary
// number that equals itself.
constexpr double N = kNoValueFloat;
// The order of these names is the column order of the Case table below and of the values given to
// StoreAll. Both are read by position with operator[], so a name added or moved here needs the
// same change in each table row, or the checks read past the end or compare the wrong rows. Curve
// numbers A and D are listed here, while B and C are checked by name in later tests.
const std::vector<const char*> kRows = {
    "ZT_INFIL_PRACT_STORAGE_VOLUME",  "ZT_INFIL_PRACT_WITHDRAWAL_RATE",  "ZT_INFIL_PRACT_MANNINGS_N",
    "ZT_INFIL_PRACT_SPEC_TSS_REMOVAL", "ZT_INFIL_PRACT_DISCHARGE_SPEC_TSS_REMOVAL", "ZT_INFIL_PRACT_BYPASS_WHEN_FULL",
    "ZT_INFIL_PRACT_CURVE_NUMBER_A",  "ZT_INFIL_PRACT_CURVE_NUMBER_D",  "ZT_INFIL_PRACT_INTERCEPTION",
    "ZT_INFIL_PRACT_DEPRESSION_STORAGE"};

// Fixture around one opened practice. A test changes an input, calls Ask and then runs the
// catalog, and only then reads results with Value or Editable. SetType bundles these steps for a
// change of type; after other edits the test has to call Ask and Run itself.
class ZtPracticeInputs : public ::testing::Test {
protected:
    StormwaterCore catalog;
    CSubObj* practice = nullptr;

    // The asserts stop at the first failed step, and GoogleTest then skips the test body, so no
    // test works with a null practice.
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        ASSERT_TRUE(catalog.imported);
        practice = catalog.Open("zt-rrat-scms\\fixture-bioretention");
        ASSERT_NE(practice, nullptr);
        // Ask comes before Run here and after each later change, so the run always happens with
        // the rows already requested.
        Ask();
        catalog.Run();
        // Drains are switched off last, because the discharge removal row depends on them and the
        // tests need the same starting point. No run follows here; the one inside SetType picks
        // the change up.
        SetDrains("No");
    }
    // The returned attributes are dropped; the calls are made for their effect on the practice
    // before the run. The second list holds inputs that the tests read but that have no column in
    // the Case table.
    void Ask() {
        for (const char* name : kRows) StormwaterCore::Param(practice, name);
        for (const char* name : {"ZT_INFIL_PRACT_VEG_TYPE", "ZT_INFIL_PRACT_VEG_EXTRACT_DEPTH",
                                 "ZT_INFIL_PRACT_VEG_EXTRACT_STRENGTH", "ZT_INFIL_PRACT_AFFECT_INFIL_DEPTH"})
            StormwaterCore::Param(practice, name);
    }
    // Writes the same answer into each layer by looping over the attribute's own count, so it fits
    // whatever number of layers the practice has. The edit results are not checked here.
    void SetDrains(const char* text) {
        CAttr* drains = StormwaterCore::Param(practice, "ZT_INFIL_PRACT_LAYER_HAS_DRAIN");
        for (int i = 0; i < drains->GetCount(); ++i) drains->DoCmdSetStr(text, i, 0, -2, nullptr);
    }
    // Expects at least one value for each name in kRows, since it indexes without a bounds check.
    // The values go in through SetFloat and not through the edit call that the user-entry tests
    // use.
    void StoreAll(const std::vector<double>& values) {
        for (size_t r = 0; r < kRows.size(); ++r)
            StormwaterCore::Param(practice, kRows[r])->SetFloat(values[r], 0, 0, kVariantInterval, nullptr);
        // The depth that affects infiltration has no column in kRows, so it is emptied separately.
        // Left filled, it would let the next run start from a leftover depth instead of from
        // missing values.
        StormwaterCore::Param(practice, "ZT_INFIL_PRACT_AFFECT_INFIL_DEPTH")
            ->SetFloat(N, 0, 0, kVariantInterval, nullptr);
    }
    // Takes the type without its common prefix, so "JUST_SUB" becomes
    // "ZT_INFIL_PRACT_UNIT_TYPE_JUST_SUB". Ask and Run follow even when the type was already set,
    // so edits made just before the call are calculated too.
    void SetType(const std::string& type) {
        CAttr* attr = StormwaterCore::Param(practice, "ZT_INFIL_PRACT_UNIT_TYPE");
        const std::string text = "ZT_INFIL_PRACT_UNIT_TYPE_" + type;
        // The edit is skipped when the type is already in place, so the demand for a result of 1
        // is never put to an edit that changes nothing. A failed assert returns from this helper
        // only: Ask and Run are skipped, but the calling test goes on.
        if (attr->GetStr(0) != text) ASSERT_EQ(attr->DoCmdSetStr(text.c_str(), 0, 0, -2, nullptr), 1) << type;
        Ask();
        catalog.Run();
    }
    // Reads the first element of a row as a double, so that one table of doubles can describe
    // numbers and the yes/no row alike.
    double Value(const char* name) {
        CAttr* attr = StormwaterCore::Param(practice, name);
        // The bypass row is read as an integer, whose missing marker is a different constant. It
        // is translated to N here: a flag of 0 gives 0.0 and kNoValueInt gives N, which lets the
        // table write N for a missing flag.
        if (std::string(name) == "ZT_INFIL_PRACT_BYPASS_WHEN_FULL") {
            const int flag = attr->GetInt(0, 0);
            return flag == kNoValueInt ? N : flag;
        }
        return attr->GetFloat(0, 0, kVariantInterval, nullptr);
    }
    bool Editable(const char* name) { return StormwaterCore::Param(practice, name)->IsEditable(); }
};

// Goes through the types one after the other on the same practice. The rows are emptied for each
// type, so that the values found afterwards come from the rule of that type and not from the type
// before it.
TEST_F(ZtPracticeInputs, EachTypeGivesEachGeneralInputItsRule) {
    struct Case {
        const char* type;
        std::vector<double> fromMissing;
        // A false entry makes no claim: the loop checks only the true ones. The storage volume
        // under VOL_USE, for example, is expected to be 0, but whether it can be edited is left
        // open.
        std::vector<bool> editable;  // of the rows where the type switches editing on
    };
    // storage, withdrawal, Manning, TSS, discharge TSS, bypass, CN A, CN D, interception, depression
    const Case cases[] = {
        {"JUST_SURF", {N, N, 0.011, 0, N, N, N, N, N, N},
         {false, false, true, true, false, false, false, false, false, false}},
        {"SURF_AND_SUB", {N, 0, 0.011, 0, N, 0, 98, 98, 0, 0.05},
         {false, true, true, true, true, true, false, false, false, false}},
        {"SURF_AND_SUB_W_SPREAD", {N, 0, 0.011, 0, N, 0, 98, 98, 0, 0.05},
         {false, true, true, true, true, true, false, false, false, false}},
        {"JUST_SUB", {N, 0, N, 0, N, N, 98, 98, 0, 0.05},
         {false, true, true, true, true, true, false, false, false, false}},
        {"VOL_USE", {0, 0, N, N, N, 0, N, N, N, N},
         {false, false, false, false, false, true, false, false, false, false}},
        {"VOL_TREAT", {N, N, N, N, 0, N, N, N, N, N},
         {false, false, false, false, true, false, false, false, false, false}},
        {"INCLUDE", {N, N, N, N, N, N, N, N, N, N},
         {false, false, false, false, false, false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        // This first run lets the change of type settle. The rows still hold whatever that run
        // gave them, which is why they are emptied afterwards and calculated once more.
        SetType(c.type);
        // Editing is switched off by hand before the second run, so a row found editable at the
        // end must have been switched on by that run and not left so by an earlier type.
        for (const char* name : kRows) StormwaterCore::Param(practice, name)->SetEditable(false);
        StoreAll(std::vector<double>(kRows.size(), N));
        // The type itself is not edited again after the rows were emptied, so its change is
        // announced by hand. Without this the second run would have no change of type to respond
        // to.
        AnnounceChange(StormwaterCore::Param(practice, "ZT_INFIL_PRACT_UNIT_TYPE"));
        Ask();
        catalog.Run();
        for (size_t r = 0; r < kRows.size(); ++r) {
            // For JUST_SURF this expects 0.011 for Manning's n and 0 for the TSS removal, with N
            // for the other eight rows. For INCLUDE all ten stay missing.
            EXPECT_NEAR(Value(kRows[r]), c.fromMissing[r], 1e-9) << c.type << " " << kRows[r];
            if (c.editable[r]) EXPECT_TRUE(Editable(kRows[r])) << c.type << " " << kRows[r];
        }
    }
}

// Two of the three entries belong to rows that both types use, and the third to a row that only
// one of them uses. Going to JUST_SUB and back shows which entries survive.
TEST_F(ZtPracticeInputs, UserEntriesThroughTheEditRoadSurviveATypeChange) {
    SetType("SURF_AND_SUB");
    // None of the three numbers equals the type's default of 0.011, 98 or 0, so a row that was
    // reset cannot be mistaken for one that was kept.
    for (const auto& [name, text] : {std::pair{"ZT_INFIL_PRACT_MANNINGS_N", "0.02"},
                                     std::pair{"ZT_INFIL_PRACT_CURVE_NUMBER_A", "80"},
                                     std::pair{"ZT_INFIL_PRACT_WITHDRAWAL_RATE", "50"}})
        ASSERT_EQ(StormwaterCore::Param(practice, name)->DoCmdSetStr(text, 0, 0, -2, nullptr), 1) << name;
    Ask();
    catalog.Run();
    // Confirms that the run leaves the entry alone while the type stays the same; otherwise the
    // later loss could not be put down to the change of type.
    EXPECT_NEAR(Value("ZT_INFIL_PRACT_MANNINGS_N"), 0.02, 1e-12);
    SetType("JUST_SUB");
    // Manning's n does not apply to JUST_SUB, so the 0.02 is replaced by the missing marker. The
    // entry is gone from here on and is not remembered for a later return.
    EXPECT_EQ(Value("ZT_INFIL_PRACT_MANNINGS_N"), N);
    EXPECT_NEAR(Value("ZT_INFIL_PRACT_CURVE_NUMBER_A"), 80, 1e-12) << "a value that still applies stays";
    EXPECT_NEAR(Value("ZT_INFIL_PRACT_WITHDRAWAL_RATE"), 50, 1e-12);
    SetType("SURF_AND_SUB");
    // On the way back the row is missing, so it gets 0.011 and not the earlier 0.02. The curve
    // number was never emptied, so it is still 80 and not 98.
    EXPECT_NEAR(Value("ZT_INFIL_PRACT_MANNINGS_N"), 0.011, 1e-12) << "the default where none is left";
    EXPECT_NEAR(Value("ZT_INFIL_PRACT_CURVE_NUMBER_A"), 80, 1e-12);
}

// In the table test, which runs without drains, these same three types leave the discharge removal
// missing. With drains on the layers each of them gives 0 and lets the user edit the row.
TEST_F(ZtPracticeInputs, TheDischargeRemovalFollowsADrainLayer) {
    // The drains must be set before the loop, because the run inside SetType is what turns them
    // into a result. They stay set through all three types.
    SetDrains("Yes");
    for (const char* type : {"SURF_AND_SUB", "JUST_SURF", "VOL_USE"}) {
        SetType(type);
        EXPECT_EQ(Value("ZT_INFIL_PRACT_DISCHARGE_SPEC_TSS_REMOVAL"), 0) << type << " drains";
        EXPECT_TRUE(Editable("ZT_INFIL_PRACT_DISCHARGE_SPEC_TSS_REMOVAL")) << type;
    }
}

// Compare the table test, where the same type with a missing depth ends with curve numbers of 98.
// A depth of zero is a real entry and not a missing one, and it removes the curve numbers instead
// of bringing in defaults.
TEST_F(ZtPracticeInputs, NoDepthAffectingInfiltrationLeavesNoCurveNumbers) {
    SetType("SURF_AND_SUB");
    StormwaterCore::Param(practice, "ZT_INFIL_PRACT_AFFECT_INFIL_DEPTH")
        ->DoCmdSetStr("0", 0, 0, -2, "U_INCH");
    // The type does not change after this edit, so nothing else would ask for the rows and run the
    // catalog.
    Ask();
    catalog.Run();
    // All four letters are checked, including B and C, which Ask does not request.
    for (const char* name : {"ZT_INFIL_PRACT_CURVE_NUMBER_A", "ZT_INFIL_PRACT_CURVE_NUMBER_B",
                             "ZT_INFIL_PRACT_CURVE_NUMBER_C", "ZT_INFIL_PRACT_CURVE_NUMBER_D"})
        EXPECT_EQ(Value(name), N) << name;
}

// Follows the two extraction inputs through three states: no vegetation, a chosen vegetation type,
// and practice types to which vegetation does not apply.
TEST_F(ZtPracticeInputs, VegetationInputsFollowTheVegetationType) {
    SetType("SURF_AND_SUB");
    for (const char* name : {"ZT_INFIL_PRACT_VEG_EXTRACT_DEPTH", "ZT_INFIL_PRACT_VEG_EXTRACT_STRENGTH"}) {
        EXPECT_EQ(Value(name), N) << "vegetation type NONE";
        EXPECT_TRUE(Editable(name));
        // The rows are set to missing again before a vegetation type is chosen, so the numbers
        // checked below must come from that choice.
        StormwaterCore::Param(practice, name)->SetFloat(N, 0, 0, kVariantInterval, nullptr);
    }
    ASSERT_EQ(StormwaterCore::Param(practice, "ZT_INFIL_PRACT_VEG_TYPE")
                  ->DoCmdSetStr("ZT_INFIL_PRACT_VEG_TYPE_FACULTATIVE", 0, 0, -2, nullptr),
              1);
    Ask();
    catalog.Run();
    // Read in a named unit, so the expected numbers do not depend on the unit in which the value
    // is kept.
    EXPECT_NEAR(StormwaterCore::Values(practice, "ZT_INFIL_PRACT_VEG_EXTRACT_DEPTH", "U_INCH").at(0), 24, 1e-9);
    // The tolerance of 1e-9 pins the rounded figure 66.67. An exact two thirds, 66.666..., would
    // be off by about 0.0033 and fail.
    EXPECT_NEAR(StormwaterCore::Values(practice, "ZT_INFIL_PRACT_VEG_EXTRACT_STRENGTH", "U_PERCENT").at(0), 66.67,
                1e-9);
    SetType("JUST_SUB");
    EXPECT_EQ(StormwaterCore::Param(practice, "ZT_INFIL_PRACT_VEG_TYPE")->GetStr(0), "");
    // The 24 inches from the vegetation type do not outlast the change to JUST_SUB, although the
    // depth that affects infiltration does.
    EXPECT_EQ(Value("ZT_INFIL_PRACT_VEG_EXTRACT_DEPTH"), N);
    EXPECT_EQ(Value("ZT_INFIL_PRACT_AFFECT_INFIL_DEPTH"), 24) << "a layered type keeps its depth";
    // VOL_TREAT is the contrast to the check above: under it the infiltration depth becomes
    // missing as well.
    SetType("VOL_TREAT");
    EXPECT_EQ(Value("ZT_INFIL_PRACT_AFFECT_INFIL_DEPTH"), N);
}

// Covers a practice in which only part of the curve number group is missing. Curve number A is
// emptied and B, C and D are not touched, yet all four have to come out as 98.
TEST_F(ZtPracticeInputs, AJustSubsurfacePracticeTurnedSurfaceAndSubsurfaceWithoutCurveNumbersGetsTheDefaults) {
    SetType("JUST_SUB");
    // No run separates these stores from SetType below, so the change of type meets the emptied
    // values as they are.
    for (const char* name : {"ZT_INFIL_PRACT_CURVE_NUMBER_A", "ZT_INFIL_PRACT_AFFECT_INFIL_DEPTH",
                             "ZT_INFIL_PRACT_INTERCEPTION", "ZT_INFIL_PRACT_SPEC_TSS_REMOVAL"})
        StormwaterCore::Param(practice, name)->SetFloat(N, 0, 0, kVariantInterval, nullptr);
    // Depression storage gets a real value, unlike the rows above. If it were treated on its own
    // it would be kept, as the user's 80 is in the earlier test; that it turns into 0.05 inches
    // shows that the group is reset together.
    StormwaterCore::Param(practice, "ZT_INFIL_PRACT_DEPRESSION_STORAGE")->SetFloat(1, 0, 0, kVariantInterval, nullptr);
    SetType("SURF_AND_SUB");
    // The depth was emptied too and comes back as 24, so the zero-depth rule that removes curve
    // numbers does not apply here.
    EXPECT_EQ(Value("ZT_INFIL_PRACT_AFFECT_INFIL_DEPTH"), 24);
    for (const char* name : {"ZT_INFIL_PRACT_CURVE_NUMBER_A", "ZT_INFIL_PRACT_CURVE_NUMBER_B",
                             "ZT_INFIL_PRACT_CURVE_NUMBER_C", "ZT_INFIL_PRACT_CURVE_NUMBER_D"})
        EXPECT_EQ(Value(name), 98) << name;
    EXPECT_EQ(Value("ZT_INFIL_PRACT_INTERCEPTION"), 0);
    EXPECT_NEAR(StormwaterCore::Values(practice, "ZT_INFIL_PRACT_DEPRESSION_STORAGE", "U_INCH").at(0), 0.05, 1e-12)
        << "the whole group resets with the first curve number missing";
    EXPECT_EQ(Value("ZT_INFIL_PRACT_SPEC_TSS_REMOVAL"), 0);
}

/// The keys of the model's practice titles file, in its order, each with a text.
std::vector<std::string> TitleKeys() {
    // If the file cannot be opened, the first getline fails and the list stays empty. The caller's
    // check for 21 keys then reports it.
    std::ifstream in(testenv::SourceDir() + "/resources/Text/en/titles_model_stormwater_practice.txt");
    std::vector<std::string> keys;
    std::string line;
    while (std::getline(in, line)) {
        const size_t tab = line.find('\t');
        // A line counts only if it has a tab, at least one character after it, and the prefix at
        // position 0; rfind with a start of 0 looks nowhere else. For "ZT_INFIL_COMP_CHAR_A"
        // followed by a bare tab, the tab is at 20 and the size is 21, so 21 < 21 is false and the
        // key is left out.
        if (tab != std::string::npos && tab + 1 < line.size() && line.rfind("ZT_INFIL_COMP_CHAR_", 0) == 0)
            keys.push_back(line.substr(0, tab));
    }
    return keys;
}

// The keys read from the file give the expected order, and practice and goal must each show the
// matching titles at the same positions.
TEST_F(ZtPracticeInputs, PracticesAndGoalsListTheTwentyOneCharacteristics) {
    const std::vector<std::string> keys = TitleKeys();
    // This has to be an assert, because the loop indexes the keys up to 20 and the last checks
    // call front and back, which need a list that is not empty.
    ASSERT_EQ(keys.size(), 21u) << "every characteristic has a title";
    CSubObj* characteristics = StormwaterCore::Sub(practice, "ZT_INFIL_PRACT_COMP_CHAR_OBJ_PTR");
    CSubObj* goal = catalog.Open("zt-rrat-goals\\fixture");
    // The attributes of both objects are fetched before the single run, so that one run serves the
    // practice and the goal.
    CAttr* names = StormwaterCore::Param(characteristics, "ZT_INFIL_PRACT_CHAR_NAME");
    CAttr* goalNames = StormwaterCore::Param(goal, "ZT_INFIL_GOAL_CHAR_NAME");
    CAttr* goalNumbers = StormwaterCore::Param(goal, "ZT_INFIL_GOAL_CHAR_NUM");
    catalog.Run();
    ASSERT_EQ(names->GetSize(), 21);
    ASSERT_EQ(goalNames->GetSize(), 21);
    for (int i = 0; i < 21; ++i) {
        const std::string title = TitlesGet(keys[static_cast<size_t>(i)].c_str());
        EXPECT_EQ(names->GetStr(i), title) << i;
        EXPECT_EQ(goalNames->GetStr(i), title) << i;
        // The goal's numbers start at 1 while the index starts at 0, so the first entry is 1 and
        // the last, at index 20, is 21.
        EXPECT_EQ(goalNumbers->GetFloat(i, 0, kVariantInterval, nullptr), i + 1);
    }
    // The loop ties the names to the file but would follow the file into any new order. These two
    // checks pin the first and last key themselves.
    EXPECT_EQ(keys.front(), "ZT_INFIL_COMP_CHAR_VEG_LAWN");
    EXPECT_EQ(keys.back(), "ZT_INFIL_COMP_CHAR_PARKING_LIGHT");
}

constexpr const char* kLayerNum = "ZT_INFIL_PRACT_LAYER_NUM";
constexpr const char* kMaterial = "ZT_INFIL_PRACT_LAYER_MATL_OBJ_PTR";
constexpr const char* kDesign = "ZT_INFIL_PRACT_LAYER_DEPTH_DESIGN";
constexpr const char* kMin = "ZT_INFIL_PRACT_LAYER_DEPTH_MIN";
constexpr const char* kMax = "ZT_INFIL_PRACT_LAYER_DEPTH_MAX";
constexpr const char* kDrain = "ZT_INFIL_PRACT_LAYER_HAS_DRAIN";
// Calculate and the editability checks address these by index 0 to 2, so a fourth flag has to be
// added there as well. The loops over kFlags pick it up by themselves.
constexpr const char* kFlags[] = {kDrain, "ZT_INFIL_PRACT_LAYER_HAS_IMP_BOTTOM", "ZT_INFIL_PRACT_LAYER_HAS_FIXED_MATL"};
// The key of the notice that the drain test counts when checking one layer clears the others.
constexpr const char* kOneFlag = "MB_ZT_INFIL_AREA_BOOL_CHECK";

/// A practice of three layers stored with drains on layers 1 and 3.
constexpr const char* kTwoDrains = R"(<Obj><Science>20231213</Science><Filename>zt-rrat-scms\two drains</Filename>
<Lst><Name>ZT_INFIL_PRACT_UNIT_TYPE</Name><Data>'ZT_INFIL_PRACT_UNIT_TYPE_SURF_AND_SUB'</Data></Lst>
<Flt><Name>ZT_INFIL_PRACT_LAYER_NUM</Name><Dims>3</Dims><Data>1 2 3</Data></Flt>
<ObR><Name>ZT_INFIL_PRACT_LAYER_MATL_OBJ_PTR</Name><Dims>ZT_INFIL_PRACT_LAYER_NUM</Dims><Data>'#ENTRY_NONE' 'zt-rrat-materials\fixture-stone' 'zt-rrat-materials\fixture-stone'</Data></ObR>
<Flt><Name>ZT_INFIL_PRACT_LAYER_DEPTH_DESIGN</Name><Dims>ZT_INFIL_PRACT_LAYER_NUM</Dims><Data>6 12 12</Data><Unit>U_INCH</Unit></Flt>
<Flt><Name>ZT_INFIL_PRACT_LAYER_DEPTH_MIN</Name><Dims>ZT_INFIL_PRACT_LAYER_NUM</Dims><Data>6 6 6</Data><Unit>U_INCH</Unit></Flt>
<Flt><Name>ZT_INFIL_PRACT_LAYER_DEPTH_MAX</Name><Dims>ZT_INFIL_PRACT_LAYER_NUM</Dims><Data>6 18 18</Data><Unit>U_INCH</Unit></Flt>
<Bol><Name>ZT_INFIL_PRACT_LAYER_HAS_DRAIN</Name><Dims>ZT_INFIL_PRACT_LAYER_NUM</Dims><Data>Yes No Yes</Data></Bol>
<Bol><Name>ZT_INFIL_PRACT_LAYER_HAS_IMP_BOTTOM</Name><Dims>ZT_INFIL_PRACT_LAYER_NUM</Dims><Data>No No No</Data></Bol>
</Obj>
)";

// Fixture for the layer table. Unlike the fixture above it opens no practice itself, since each
// test needs a different one: new, stored or from the fixtures. The capture is declared after the
// catalog, so it is built later and destroyed first.
class ZtPracticeLayers : public ::testing::Test {
protected:
    StormwaterCore catalog;
    testenv::MessageCapture messages;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        ASSERT_TRUE(catalog.imported);
    }
    // Requests the eight layer attributes and then runs. A test calls it once after getting its
    // practice and again after each change of type.
    void Calculate(CSubObj* practice) {
        for (const char* name : {kLayerNum, kMaterial, kDesign, kMin, kMax, kFlags[0], kFlags[1], kFlags[2]})
            StormwaterCore::Param(practice, name);
        catalog.Run();
    }
    // Reads in inches. The volume test compares a missing depth with kNoValueFloat through this
    // function, so the marker has to come through the unit unchanged.
    static double At(CSubObj* practice, const char* name, int index = 0) {
        return StormwaterCore::Param(practice, name)->GetFloat(index, 0, kVariantInterval, "U_INCH");
    }
    static int Flag(CSubObj* practice, const char* name, int index = 0) {
        return StormwaterCore::Param(practice, name)->GetInt(index, 0);
    }
    // Returns the raw result of the edit, so the caller decides what counts as accepted. The text
    // is taken in inches, as in At.
    static int Edit(CSubObj* practice, const char* name, const char* text, int index = 0) {
        return StormwaterCore::Param(practice, name)->DoCmdSetStr(text, index, 0, -2, "U_INCH");
    }
    // Counts exact matches in a static list that grows until it is cleared. A test that wants the
    // notices of one step has to clear the list before it.
    static int Count(const char* key) {
        int n = 0;
        for (const auto& asked : testenv::MessageCapture::asked) n += asked.text == key ? 1 : 0;
        return n;
    }
};

// The practice is created from a name alone, so what is checked here are the defaults: one layer
// numbered 1, no material, depths of 0, flags off, and everything editable.
TEST_F(ZtPracticeLayers, ANewLayeredPracticeHasOneEditableEmptyLayer) {
    CSubObj* practice = catalog.File("zt-rrat-scms\\new");
    Calculate(practice);
    CAttr* numbers = StormwaterCore::Param(practice, kLayerNum);
    ASSERT_EQ(numbers->GetSize(), 1);
    EXPECT_EQ(numbers->GetFloat(0, 0, kVariantInterval, nullptr), 1);
    EXPECT_EQ(StormwaterCore::Param(practice, kMaterial)->GetStr(0), "#ENTRY_NONE");
    for (const char* name : {kDesign, kMin, kMax}) EXPECT_EQ(At(practice, name), 0) << name;
    for (const char* name : kFlags) EXPECT_EQ(Flag(practice, name), 0) << name;
    for (const char* name : {kLayerNum, kMaterial, kDesign, kMin, kMax, kFlags[0], kFlags[1], kFlags[2]})
        EXPECT_TRUE(StormwaterCore::Param(practice, name)->IsEditable()) << name;
}

// Goes from a layered type to a volume type and back. The single layer stays in the table
// throughout; only its contents switch between missing and the starting defaults.
TEST_F(ZtPracticeLayers, AVolumePracticeHasOneLayerOfNoValuesAndLayersComeBackFilled) {
    CSubObj* practice = catalog.File("zt-rrat-scms\\new");
    Calculate(practice);
    CAttr* type = StormwaterCore::Param(practice, "ZT_INFIL_PRACT_UNIT_TYPE");
    ASSERT_EQ(type->DoCmdSetStr("ZT_INFIL_PRACT_UNIT_TYPE_VOL_USE", 0, 0, -2, nullptr), 1);
    Calculate(practice);
    // This pointer is used again after the type is changed back, so the test also relies on the
    // attribute outliving the change of type.
    CAttr* numbers = StormwaterCore::Param(practice, kLayerNum);
    EXPECT_EQ(numbers->GetSize(), 1);
    // The size is still 1 although the layer number is missing, so the size alone does not tell
    // whether a practice has layers.
    EXPECT_EQ(numbers->GetFloat(0, 0, kVariantInterval, nullptr), kNoValueFloat);
    EXPECT_FALSE(numbers->IsEditable());
    EXPECT_EQ(StormwaterCore::Param(practice, kMaterial)->GetStr(0), "");
    for (const char* name : {kDesign, kMin, kMax}) EXPECT_EQ(At(practice, name), kNoValueFloat) << name;
    for (const char* name : kFlags) EXPECT_EQ(Flag(practice, name), kNoValueInt) << name;

    // The type comes back with the same values that a new practice starts with: layer number 1,
    // depths of 0 and flags of 0, rather than the missing markers left by VOL_USE.
    ASSERT_EQ(type->DoCmdSetStr("ZT_INFIL_PRACT_UNIT_TYPE_SURF_AND_SUB", 0, 0, -2, nullptr), 1);
    Calculate(practice);
    EXPECT_EQ(numbers->GetFloat(0, 0, kVariantInterval, nullptr), 1);
    EXPECT_TRUE(numbers->IsEditable());
    EXPECT_EQ(StormwaterCore::Param(practice, kMaterial)->GetStr(0), "#ENTRY_NONE");
    for (const char* name : {kDesign, kMin, kMax}) EXPECT_EQ(At(practice, name), 0) << name;
    for (const char* name : kFlags) EXPECT_EQ(Flag(practice, name), 0) << name;
}

// The stored layer must keep its depth, flag and material through the run while its fields are
// locked. The layer number is not part of the editability check.
TEST_F(ZtPracticeLayers, ASurfacePracticeKeepsItsLayerReadOnly) {
    CSubObj* practice = catalog.Open("zt-rrat-scms\\fixture-impervious");
    Calculate(practice);
    EXPECT_EQ(At(practice, kDesign), 6);
    EXPECT_EQ(Flag(practice, "ZT_INFIL_PRACT_LAYER_HAS_IMP_BOTTOM"), 1);
    EXPECT_EQ(StormwaterCore::Param(practice, kMaterial)->GetStr(0), "zt-rrat-materials\\fixture-sealed");
    for (const char* name : {kMaterial, kDesign, kMin, kMax, kFlags[0], kFlags[1], kFlags[2]})
        EXPECT_FALSE(StormwaterCore::Param(practice, name)->IsEditable()) << name;
}

// Tries edits that break the order minimum, design, maximum. Some are refused with a notice, while
// others are accepted and pull the design depth along.
TEST_F(ZtPracticeLayers, LayerDepthsAreCheckedAgainstEachOther) {
    CSubObj* practice = catalog.File("zt-rrat-scms\\two drains", kTwoDrains);
    Calculate(practice);
    // Layer 2: design 12 in, minimum 6 in, maximum 18 in.
    struct Case {
        const char* name;
        const char* text;
        int accepted;
        // Null means that none of the six notices may appear, as for the maximum of 2000000, which
        // is refused without one of them.
        const char* notice;
        // The design depth of layer 2 after the edit, whichever of the three depths was edited.
        double design;
    };
    // The cases build on each other, so their order matters. The five refused edits leave 6, 12
    // and 18. A minimum of 14 lifts the design from 12 to 14; lowering the minimum to 6 leaves it
    // at 14; a maximum of 10 then brings it down to 10, which is allowed only because the minimum
    // is 6 again.
    const Case cases[] = {
        {kDesign, "4", 0, "MB_ZT_DESIGN_DEPTH_LT_MIN_DEPTH", 12},
        {kDesign, "20", 0, "MB_ZT_DESIGN_DEPTH_GT_MAX_DEPTH", 12},
        {kMax, "5", 0, "MB_ZT_MAX_DEPTH_LT_MIN_DEPTH", 12},
        {kMin, "20", 0, "MB_ZT_MIN_DEPTH_LT_MAX_DEPTH", 12},
        {kMax, "2000000", 0, nullptr, 12},
        {kMin, "14", 1, "MB_ZT_MIN_DEPTH_LT_DESIGN_DEPTH", 14},
        {kMin, "6", 1, nullptr, 14},
        {kMax, "10", 1, "MB_ZT_DESIGN_DEPTH_LT_DESIGN_DEPTH", 10},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the counts below belong to this edit alone.
        testenv::MessageCapture::asked.clear();
        // Only a result of 1 counts as accepted; every other result is folded to 0. Index 1 is
        // layer 2.
        EXPECT_EQ(Edit(practice, c.name, c.text, 1) == 1 ? 1 : 0, c.accepted) << c.name << " " << c.text;
        catalog.Run();
        EXPECT_EQ(At(practice, kDesign, 1), c.design) << c.name << " " << c.text;
        // Each of the six keys is counted, so a wrong or additional notice fails as well as a
        // missing one. The pointer is tested before the comparison because a string must not be
        // compared with a null pointer.
        for (const char* key : {"MB_ZT_DESIGN_DEPTH_LT_MIN_DEPTH", "MB_ZT_DESIGN_DEPTH_GT_MAX_DEPTH",
                                "MB_ZT_MAX_DEPTH_LT_MIN_DEPTH", "MB_ZT_MIN_DEPTH_LT_MAX_DEPTH",
                                "MB_ZT_DESIGN_DEPTH_LT_DESIGN_DEPTH", "MB_ZT_MIN_DEPTH_LT_DESIGN_DEPTH"})
            EXPECT_EQ(Count(key), c.notice && std::string(key) == c.notice ? 1 : 0) << c.name << " " << c.text << " " << key;
    }
    EXPECT_EQ(At(practice, kMax, 1), 10) << "the refused maximum of 2000000 in left the accepted one";
}

// The rule of one drain acts on an edit and not on loading. The stored Yes, No, Yes survives the
// first run as it is, and checking layer 2 then clears layers 1 and 3 with a single notice.
TEST_F(ZtPracticeLayers, AStoredPracticeKeepsTwoDrainsUntilTheUserChecksOne) {
    CSubObj* practice = catalog.File("zt-rrat-scms\\two drains", kTwoDrains);
    Calculate(practice);
    EXPECT_EQ(Count(kOneFlag), 0) << "no notice while the practice loads and runs";
    EXPECT_EQ(Flag(practice, kDrain, 0), 1);
    EXPECT_EQ(Flag(practice, kDrain, 2), 1);

    // The edit goes to index 1, the one layer without a drain, so all three flags have to change.
    ASSERT_EQ(StormwaterCore::Param(practice, kDrain)->DoCmdSetStr("Yes", 1, 0, -2, nullptr), 1);
    catalog.Run();
    EXPECT_EQ(Count(kOneFlag), 1);
    EXPECT_EQ(Flag(practice, kDrain, 0), 0);
    EXPECT_EQ(Flag(practice, kDrain, 1), 1);
    EXPECT_EQ(Flag(practice, kDrain, 2), 0);
}

}  // namespace
