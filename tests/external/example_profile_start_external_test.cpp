// The sandy-loam profile of a copy of the example database, opened through the function API:
// its start function and that of its single-storm object have run, so the segment lengths of
// a piece-based slope refuse a typed value and the storm-sequence inputs follow the model
// choice; after a save and reopen, and as object XML opened under another name, alike.
#include <gtest/gtest.h>

#include <string>

#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/file_obj.h"
#include "framework/core/sub_obj.h"
#include "tests/science/residue/example_profile.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::ManagementCore;

// Each test opens the profile by this path, and one reopens it by the same path. Its last part is
// also the name that the object XML test looks for in the exported text, so the two literals must
// change together.
constexpr const char* kSandyLoam = "profiles\\Example data\\Corn, sandy loam over clay, 250 ft (example)";
// These inputs are expected to be editable under the storm-sequence model and closed under the
// normal one.
const char* const kSourceInputs[] = {"SINGLE_STORM_SOURCE_MAN_PTR", "SINGLE_STORM_SOURCE_SOIL_PTR",
                                     "SINGLE_STORM_SOURCE_SLOPE_HORIZ", "SINGLE_STORM_SOURCE_SLOPE_STEEP",
                                     "SINGLE_STORM_TILLAGE_RESET_PORTION"};

// SetUp opens the profile anew for each test, so an edit in one test does not reach the next
// through the slope pointer. A fatal failure in SetUp keeps the test body from running, which is
// why the bodies use slope without checking it for null.
struct ExampleProfileStart : ::testing::Test {
    ManagementCore catalog;
    testenv::MessageCapture messages;
    CFileObj* slope = nullptr;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        ASSERT_NO_FATAL_FAILURE(testenv::OpenExampleProfile(&catalog.core, {}, kSandyLoam, slope));
    }
    static CAttr* Attr(CSubObj* object, const char* name) { return ObjGetAttr(object, name); }
    static CSubObj* SingleStorm(CSubObj* slope) { return Attr(slope, "SINGLE_STORM_EROSIVITY_PTR")->GetObj(0); }
    // Stores the text as a user's entry and then runs the engine, so that whatever depends on the
    // value is up to date before the caller checks it. The result is that of the store, not of the
    // run: the tests expect 1 for an accepted value and -1 for a refused one.
    int Edit(CSubObj* object, const char* name, const char* text, int index = 0) {
        const int stored = AttrSetStr(Attr(object, name), text, index, 0, nullptr);
        OrvixEngineRun(OrvixGetEngine(&catalog.core));
        return stored;
    }
    double Feet(const char* name, int index) {
        return Attr(slope, name)->GetFloat(index, 0, kVariantInterval, "U_FOOT");
    }
    /// The opened profile is started: its segment lengths are the layers' and refuse a typed
    /// value, and its single-storm object has run its start function.
    void ExpectStarted(CSubObj* profile, const std::string& road) {
        EXPECT_TRUE(profile->IsSet(OBJ_START_FN_MADE)) << road;
        EXPECT_EQ(AttrCanUserEdit(Attr(profile, "SEG_HORIZ")), 0) << road << ": piece-based";
        EXPECT_EQ(AttrCanUserEdit(Attr(profile, "SEG_STEEP")), 0) << road;
        CSubObj* storm = SingleStorm(profile);
        // A fatal assertion leaves only this helper, not the test that called it; here it keeps
        // the next line from using a null pointer.
        ASSERT_NE(storm, nullptr) << road;
        EXPECT_TRUE(storm->IsSet(OBJ_START_FN_MADE)) << road;
    }
};

TEST_F(ExampleProfileStart, APieceBasedProfileRefusesATypedSegmentLengthAndKeepsItsLayers) {
    ExpectStarted(slope, "opened from the database");
    EXPECT_EQ(Edit(slope, "SEG_HORIZ", "20"), -1);
    // The refused 20 must leave no trace: the slope stays 250 ft long, which is the sum of its two
    // soil layers, 150 + 100.
    EXPECT_DOUBLE_EQ(Feet("SLOPE_HORIZ", 0), 250);
    EXPECT_EQ(Attr(slope, "SOIL_HORIZ")->GetCount(), 2) << "the two soil layers stay apart";
    EXPECT_DOUBLE_EQ(Feet("SOIL_HORIZ", 0), 150);
    EXPECT_DOUBLE_EQ(Feet("SOIL_HORIZ", 1), 100);
}

TEST_F(ExampleProfileStart, TheApproachChosenAfterTheOpenOpensTheSegmentsAndLabelsTheLayersFromZero) {
    // The approach is switched there and back, because both the lock on the segment lengths and
    // the first management layer's label, 0 by segment and 1 by cell, must follow each change and
    // not just the state at opening.
    ASSERT_EQ(Edit(slope, "SLOPE_APPROACH", "SLOPE_APPROACH_BY_SEGMENT"), 1);
    EXPECT_EQ(AttrCanUserEdit(Attr(slope, "SEG_HORIZ")), 1);
    EXPECT_EQ(Attr(slope, "MAN_LAYER")->GetFloat(0, 0, kVariantInterval, nullptr), 0) << "labelled from 0";
    ASSERT_EQ(Edit(slope, "SLOPE_APPROACH", "SLOPE_APPROACH_BY_CELL"), 1);
    EXPECT_EQ(AttrCanUserEdit(Attr(slope, "SEG_HORIZ")), 0);
    EXPECT_EQ(Attr(slope, "MAN_LAYER")->GetFloat(0, 0, kVariantInterval, nullptr), 1) << "labelled from 1";
}

TEST_F(ExampleProfileStart, TheStormSequenceInputsFollowTheModelChoiceOfTheOpenedProfile) {
    CSubObj* storm = SingleStorm(slope);
    ASSERT_NE(storm, nullptr);
    // The storm starts on the normal choice, so the steps below go to the storm sequence first;
    // each step is then a real change, and the second shows that the inputs close again.
    ASSERT_EQ(Attr(storm, "SINGLE_STORM_MODEL_CHOICE")->GetStr(0), "SINGLE_STORM_MODEL_CHOICE_NORMAL");
    for (const char* name : kSourceInputs) ASSERT_NE(Attr(storm, name), nullptr) << name;
    const struct {
        const char* choice;
        int editable;
    } steps[] = {{"SINGLE_STORM_MODEL_CHOICE_STORM_SEQUENCE", 1}, {"SINGLE_STORM_MODEL_CHOICE_NORMAL", 0}};
    for (const auto& step : steps) {
        ASSERT_EQ(Edit(storm, "SINGLE_STORM_MODEL_CHOICE", step.choice), 1) << step.choice;
        for (const char* name : kSourceInputs)
            EXPECT_EQ(AttrCanUserEdit(Attr(storm, name)), step.editable) << step.choice << " " << name;
    }
}

TEST_F(ExampleProfileStart, AProfileSavedAndOpenedAgainOrOpenedAsObjectXmlStartsAsWell) {
    // The text is taken while the profile is still open, since slope is not used after the close
    // below.
    std::string xml;
    ASSERT_TRUE(slope->GetXMLString(xml));
    ASSERT_EQ(OrvixFileSave(slope), 1);
    ASSERT_EQ(OrvixFileClose(slope), 1);
    CFileObj* reopened = OrvixFilesOpen(OrvixGetFiles(&catalog.core), kSandyLoam, 0);
    ASSERT_NE(reopened, nullptr);
    ExpectStarted(reopened, "saved and opened again");
    ASSERT_EQ(OrvixFileClose(reopened), 1);

    const std::string from = "Corn, sandy loam over clay, 250 ft (example)";
    // Only the first occurrence of the name is replaced. The assertion guards the replace call,
    // which would throw on npos.
    const size_t at = xml.find(from);
    ASSERT_NE(at, std::string::npos);
    xml.replace(at, from.size(), "Corn, sandy loam over clay, as object text");
    xml = "<?xml version='1.0'?>\n" + xml;
    // The open call receives the XML text itself where the reopening above passed a path.
    CFileObj* fromText = OrvixFilesOpen(OrvixGetFiles(&catalog.core), xml.c_str(), 0);
    ASSERT_NE(fromText, nullptr);
    ExpectStarted(fromText, "object XML");
    OrvixFileClose(fromText);
}

}  // namespace
