// The user's segment edits on the built-in catalogs: the length kept by what is on screen and
// the length edited last, a typed drop replaced, the layers bound to the segments by name or
// merged from runs, the input-segment row of an edited segment, the layer lengths along the
// surface and their edits, a layer number beyond the layers, flow paths at segment bottoms, the
// save offer of the base management, and an edit of a segment through the engine.
#include "science/slope/segment_edits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/core/file_sys.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/util/notify.h"
#include "science/slope/segments.h"
#include "science/slope/slope_state.h"
#include "tests/science/slope/slope_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::MessageCapture;
using testenv::SlopeCore;

// The list has one entry per row the parameter holds, so comparing it with an expected list checks
// the number of rows as well as the names.
std::vector<std::string> Texts(CSubObj* slope, const char* name) {
    CAttr* attr = SlopeCore::Param(slope, name);
    std::vector<std::string> texts;
    for (int i = 0; i < attr->GetCount(); ++i) texts.push_back(attr->GetStr(i));
    return texts;
}

// Reads the rows without a unit, as layer numbers and labels have none. The cast drops a fraction,
// so a stored 2.9 would compare as 2.
std::vector<int> Ints(CSubObj* slope, const char* name) {
    CAttr* attr = SlopeCore::Param(slope, name);
    std::vector<int> values;
    for (int i = 0; i < attr->GetCount(); ++i)
        values.push_back(static_cast<int>(attr->GetFloat(i, 0, kVariantInterval, nullptr)));
    return values;
}

using testenv::ExpectNear;
using testenv::ShowVisuals;

// Tests build their profile with UserSegments and then edit it in one of two ways: Type goes
// through the edit road and so runs the interlock, while Text, PutTexts and Put store values first
// and the test then calls the function under test by hand.
struct SegmentEdits : testenv::SlopeTest {
    MessageCapture messages;
    int visual = 0;  ///< the test's visual: only its address is used

    void TearDown() override {
        // AddVisual was given the address of a member of this fixture, so the visuals must come
        // off before the fixture is gone. A test may also call TearDown between cases to start
        // again with nothing on screen.
        slope->Attrs().ForEach([](const std::string&, CAttr* attr) { attr->Visuals().RemoveAll(); });
        catalog.core.SetNotifyCallback(nullptr);
    }
    CAttr* Param(const char* name) { return SlopeCore::Param(slope, name); }
    void Show(const char* name) {
        // The callback is in place before the visual is added, and the closing assertion proves
        // that the parameter now counts as shown. A failed ASSERT in a helper leaves the helper,
        // not the test.
        catalog.core.SetNotifyCallback(ShowVisuals);
        Param(name)->AddVisual(reinterpret_cast<CVisualBase*>(&visual));
        ASSERT_TRUE(Param(name)->IsShown()) << name;
    }
    void Text(const char* name, const char* text, int index = 0) {
        CAttr* attr = Param(name);
        // Stores the text without DoCmdSetStr, so a test that wants the interlock to act on it
        // calls the interlock itself afterwards.
        attr->SetCustom(true);
        attr->SetStr(text, index, 0, kVariantInterval, nullptr);
    }
    void PutTexts(const char* name, const std::vector<std::string>& texts) {
        // Sizing comes first, so that the rows exist before their texts are stored and the count
        // matches the list when an earlier one was longer.
        Param(name)->SetDimSize(static_cast<int>(texts.size()));
        for (int i = 0; i < static_cast<int>(texts.size()); ++i) Text(name, texts[i].c_str(), i);
    }
    /// The user's segments: horizontal lengths (ft) and steepness (%), each drop and surface
    /// length from them, under the approach.
    void UserSegments(const char* approach, const std::vector<double>& horiz, const std::vector<double>& steep) {
        // The user's profile of that approach as it opens, its start function run.
        static int profiles = 0;
        // The counter is static and goes on over calls and tests, so no two calls ask for the same
        // profile name. The approach is part of the stored text and is in force as the profile
        // opens, with no switch of approach to run afterwards.
        slope = catalog.Slope("segments " + std::to_string(++profiles), 20231213,
                              std::string("<Lst><Name>SLOPE_APPROACH</Name><Data>'") + approach + "'</Data></Lst>");
        ASSERT_NE(slope, nullptr);
        SlopeSegmentParams(slope);  // bound first: their first binding builds the segments
        std::vector<double> verts, hypots;
        for (size_t i = 0; i < horiz.size(); ++i) {
            // Steepness is drop over horizontal length in percent: 50 ft at 20 % gives a drop of
            // 10 ft and a surface length of sqrt(2600), about 50.99 ft.
            verts.push_back(horiz[i] * steep[i] / 100);
            hypots.push_back(std::hypot(horiz[i], verts.back()));
        }
        // The four parameters are stored in agreement with one another, so a difference found
        // later comes from the edit under test.
        SlopeCore::Put(slope, "SEG_HORIZ", horiz);
        SlopeCore::Put(slope, "SEG_STEEP", steep, "U_PERCENT_SLOPE");
        SlopeCore::Put(slope, "SEG_VERT", verts);
        SlopeCore::Put(slope, "SEG_HYPOT", hypots);
    }
    /// A typed value through the edit road, which runs the parameter's interlock.
    int Type(const char* name, const char* text, int index, const char* unit = "U_FOOT") {
        // The tests expect 1 even where the interlock then replaces the typed value, so the result
        // tells that the edit was taken, not that its value stayed.
        return Param(name)->DoCmdSetStr(text, index, 0, kVariantInterval, unit);
    }
};

TEST_F(SegmentEdits, TheLengthEditedLastIsKeptWhileBothAreOnScreen) {
    UserSegments("SLOPE_APPROACH_LINEAR_SEGMENT_BASED", {100, 50}, {10, 20});
    Show("SEG_HORIZ");
    Show("SEG_HYPOT");
    // The second segment keeps its 20 %, so 60 ft along the surface become 60 / sqrt(1 + 0.2 *
    // 0.2), about 58.83 ft horizontal. The edit is also recorded in SlopeState, on which the
    // steepness edit below depends.
    ASSERT_EQ(Type("SEG_HYPOT", "60", 1), 1);
    EXPECT_EQ(SlopeState::Get().SegLengthEdited(), "SEG_HYPOT");
    ExpectNear(SlopeCore::Values(slope, "SEG_HORIZ"), {100, 60 / std::sqrt(1.04)}, "horizontal from the surface");

    ASSERT_EQ(Type("SEG_STEEP", "30", 0, "U_PERCENT_SLOPE"), 1);
    // The first segment's surface length was never typed, yet it is kept too: the choice holds for
    // the slope, not per segment. Its 100.50 ft at 30 % give about 96.26 ft horizontal and a drop
    // of 28.88 ft.
    const double hypot0 = std::hypot(100, 10);
    ExpectNear(SlopeCore::Values(slope, "SEG_HYPOT"), {hypot0, 60}, "surface lengths kept");
    ExpectNear(SlopeCore::Values(slope, "SEG_HORIZ"), {hypot0 / std::sqrt(1.09), 60 / std::sqrt(1.04)},
               "horizontal lengths follow the steepness");
    ExpectNear(SlopeCore::Values(slope, "SEG_VERT"), {hypot0 * std::sin(std::atan(0.3)), 60 * std::sin(std::atan(0.2))},
               "drops");

    // Typing a horizontal length turns the choice round: 80 ft at 5 % drop 4 ft and the surface
    // length follows. The second segment stays at its converted 58.83 ft.
    ASSERT_EQ(Type("SEG_HORIZ", "80", 0), 1);
    ASSERT_EQ(Type("SEG_STEEP", "5", 0, "U_PERCENT_SLOPE"), 1);
    ExpectNear(SlopeCore::Values(slope, "SEG_HORIZ"), {80, 60 / std::sqrt(1.04)}, "horizontal lengths kept again");
    EXPECT_NEAR(SlopeCore::Values(slope, "SEG_HYPOT")[0], std::hypot(80, 4), 1e-9);
    // The totals are sums over both segments: 80 + 58.83 = 138.83 ft of length and 4 + 11.77 =
    // 15.77 ft of drop.
    EXPECT_NEAR(SlopeCore::Value(slope, "SLOPE_HORIZ"), 80 + 60 / std::sqrt(1.04), 1e-9) << "slope totals follow";
    EXPECT_NEAR(SlopeCore::Value(slope, "SLOPE_VERT"), 4 + 60 * std::sin(std::atan(0.2)), 1e-9);
}

TEST_F(SegmentEdits, WhatIsOnScreenDecidesTheLengthKeptAfterAnyOtherEdit) {
    struct Case {
        const char* shown;
        const char* editedLast;
        // A single length on screen is the one kept, whatever was edited last. With both shown the
        // last edit decides, and the horizontal length is kept when neither is shown or no edit is
        // recorded.
        bool surfaceKept;
    } cases[] = {
        {nullptr, "", false},
        {"SEG_HYPOT", "", true},
        {"SEG_HORIZ", "SEG_HYPOT", false},
        {"both", "", false},
        {"both", "SEG_HYPOT", true},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.shown ? c.shown : "nothing") + " after " + c.editedLast;
        // Takes the previous case's slope off screen while the fixture still points to it;
        // UserSegments then puts a new slope in its place.
        TearDown();
        UserSegments("SLOPE_APPROACH_LINEAR_SEGMENT_BASED", {100, 50}, {10, 10});
        // The word "both" equals neither parameter name, so it passes this condition and the next
        // and shows the two lengths.
        if (c.shown && std::string(c.shown) != "SEG_HORIZ") Show("SEG_HYPOT");
        if (c.shown && std::string(c.shown) != "SEG_HYPOT") Show("SEG_HORIZ");
        // SlopeState is reached through Get and outlives a case, so the last edit must be set
        // here, even to nothing, or the previous case would decide this one.
        SlopeState::Get().SetSegLengthEdited(c.editedLast);
        // The first segment goes from 10 to 20 %. With the surface kept, 100.50 ft stay and the
        // horizontal length falls to about 98.55 ft; otherwise 100 ft stay and the surface grows
        // to about 101.98 ft.
        Text("SEG_STEEP", "20");
        InterlockSegment(Param("SEG_STEEP"), slope);
        const double surface = std::hypot(100, 10);
        EXPECT_NEAR(SlopeCore::Values(slope, "SEG_HYPOT")[0], c.surfaceKept ? surface : std::hypot(100, 20), 1e-9) << what;
        EXPECT_NEAR(SlopeCore::Values(slope, "SEG_HORIZ")[0], c.surfaceKept ? surface / std::sqrt(1.04) : 100, 1e-9) << what;
    }
}

TEST_F(SegmentEdits, ATypedDropGoesBackToSteepnessTimesLength) {
    UserSegments("SLOPE_APPROACH_BY_SEGMENT", {100, 50}, {10, 20});
    // The edit is taken, then the interlock works the drop out again as 100 ft * 10 % = 10 ft, so
    // 25 is gone while length and steepness stay.
    ASSERT_EQ(Type("SEG_VERT", "25", 0), 1);
    ExpectNear(SlopeCore::Values(slope, "SEG_VERT"), {10, 10}, "drops");
    ExpectNear(SlopeCore::Values(slope, "SEG_HORIZ"), {100, 50}, "lengths");
}

TEST_F(SegmentEdits, BySegmentASegmentIsBoundToTheLastLayerOfItsSoilAndANewSoilIsAppended) {
    for (const char* name : {"soils\\a", "soils\\b", "soils\\c"}) catalog.File(name);
    UserSegments("SLOPE_APPROACH_BY_SEGMENT", {30, 30, 30}, {5, 5, 5});
    PutTexts("SOIL_PTR", {"soils\\a", "soils\\b", "soils\\a"});
    PutTexts("SEG_SOIL", {"soils\\a", "soils\\b", "soils\\c"});
    // The numbers disagree with the names on purpose: segment 0 says layer 1, which is soils\b,
    // but is named soils\a. The name wins, and of layers 0 and 2 with that name the last is taken.
    SlopeCore::Put(slope, "SEG_SOIL_LAYER", {1, 1, 0}, nullptr);
    InterlockSegment(Param("SEG_SOIL"), slope);
    EXPECT_EQ(Ints(slope, "SEG_SOIL_LAYER"), (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(Texts(slope, "SOIL_PTR"), (std::vector<std::string>{"soils\\a", "soils\\b", "soils\\a", "soils\\c"}));
    EXPECT_EQ(Texts(slope, "SEG_SOIL"), (std::vector<std::string>{"soils\\a", "soils\\b", "soils\\c"}))
        << "segments take the names of their layers";
    EXPECT_EQ(Ints(slope, "SOIL_LAYER"), (std::vector<int>{0, 1, 2, 3})) << "labelled from 0";
}

TEST_F(SegmentEdits, PieceBasedRunsOfOneSoilBecomeOneLayer) {
    for (const char* name : {"soils\\a", "soils\\b"}) catalog.File(name);
    UserSegments("SLOPE_APPROACH_LINEAR_PIECE_BASED", {10, 20, 30, 40}, {5, 5, 5, 5});
    // The first two names differ in case alone and still form one run. The last soils\a does not
    // touch that run, so it becomes a layer of its own.
    PutTexts("SEG_SOIL", {"soils\\a", "soils\\A", "soils\\b", "soils\\a"});
    SegLayersFromSegments(slope, Param("SEG_HORIZ"));
    EXPECT_EQ(Texts(slope, "SOIL_PTR"), (std::vector<std::string>{"soils\\a", "soils\\b", "soils\\a"}));
    ExpectNear(SlopeCore::Values(slope, "SOIL_HORIZ"), {30, 30, 40}, "summed over the runs");
    // The numbers bound to the segments count from 0 although the labels below start at 1: they
    // are row indexes, not labels.
    EXPECT_EQ(Ints(slope, "SEG_SOIL_LAYER"), (std::vector<int>{0, 0, 1, 2}));
    EXPECT_EQ(Ints(slope, "SOIL_LAYER"), (std::vector<int>{1, 2, 3})) << "labelled from 1";
}

TEST_F(SegmentEdits, AnEditedSegmentsInputsLieAboveItEachOnce) {
    UserSegments("SLOPE_APPROACH_BY_SEGMENT", {10, 10, 10, 10, 10, 10}, {5, 5, 5, 5, 5, 5});
    CAttr* inputs = Param("SEG_INPUT_SEG_NUM");
    // Segments 2 and 1 lie above segment 4 and stay. The first 5 does not, and becomes 3, the
    // nearest one above. The later 5, 4 and 9 would give 3 again and are dropped, and -1 fills the
    // rest.
    const double row[] = {2, 5, 1, 5, -1, 4, 9, -1};
    for (int j = 0; j < 8; ++j) inputs->SetFloat(row[j], 4, j, kVariantInterval, nullptr);
    // The interlock takes the segment to tidy from the current index, so it is set before the
    // call.
    Param("SEGMENT")->SetCurIndex(4, 0, 0);
    InterlockSegment(Param("SEGMENT"), slope);
    std::vector<double> tidied;
    for (int j = 0; j < 8; ++j) tidied.push_back(inputs->GetFloat(4, j, kVariantInterval, nullptr));
    ExpectNear(tidied, {2, 3, 1, -1, -1, -1, -1, -1}, "segment 4's inputs");
}

TEST_F(SegmentEdits, TheSurfaceLengthOfEachLayerIsTheSumOverItsSegments) {
    UserSegments("SLOPE_APPROACH_LINEAR_SEGMENT_BASED", {30, 40, 50}, {10, 20, 30});
    SlopeCore::Put(slope, "SOIL_HORIZ", {70, 50});
    // The third management layer is 0.5 ft long but no segment carries its number 2, so its
    // surface length is expected to be 0: the sum runs over segments, not over the layers' own
    // lengths.
    SlopeCore::Put(slope, "MAN_HORIZ", {30, 90, 0.5});
    SlopeCore::Put(slope, "SEG_SOIL_LAYER", {0, 0, 1}, nullptr);
    SlopeCore::Put(slope, "SEG_MAN_LAYER", {0, 1, 1}, nullptr);
    catalog.Run();
    const std::vector<double> h = SlopeCore::Values(slope, "SEG_HYPOT");
    ExpectNear(SlopeCore::Values(slope, "SOIL_LENGTH_ALONG_SLOPE"), {h[0] + h[1], h[2]}, "soil");
    ExpectNear(SlopeCore::Values(slope, "MAN_LENGTH_ALONG_SLOPE"), {h[0], h[1] + h[2], 0}, "management");
}

TEST_F(SegmentEdits, AnAlongSurfaceLengthIsConvertedWithTheSteepnessOfTheSegmentItEndsIn) {
    // Segments of 30 and 40 ft horizontal at 10 and 20 %; soil layers 0 and 1 on the segments.
    UserSegments("SLOPE_APPROACH_LINEAR_SEGMENT_BASED", {30, 40}, {10, 20});
    SlopeCore::Put(slope, "SOIL_HORIZ", {50, 20});
    SlopeCore::Put(slope, "SEG_SOIL_LAYER", {0, 0}, nullptr);
    // The segments end at about 30.15 ft and 30.15 + 40.79 = 70.94 ft along the surface, the
    // positions the typed lengths are set against.
    const double h0 = std::hypot(30, 3), h1 = std::hypot(40, 8);
    struct Case {
        const char* what;
        double typed;  ///< the along-surface length typed for layer 0
        double horiz;  ///< the horizontal length it becomes
    } cases[] = {
        {"a bottom within 0.1 ft of the first segment's bottom: all at 10 %", h0 + 0.05, (h0 + 0.05) / std::sqrt(1.01)},
        {"a bottom inside the second segment: the rest at 20 %", h0 + 10, 30 + 10 / std::sqrt(1.04)},
        {"a bottom beyond the slope: the rest at the last segment's 20 %", h0 + h1 + 30,
         30 + (h1 + 30) / std::sqrt(1.04)},
    };
    CAttr* along = Param("SOIL_LENGTH_ALONG_SLOPE");
    for (const Case& c : cases) {
        // Layer 0 starts at the top, so its typed length is also the position of its bottom. In
        // the second case 10 ft lie past the first segment and give 10 / 1.0198 = 9.81 ft, in all
        // 39.81 ft horizontal.
        along->SetFloat(c.typed, 0, 0, kVariantInterval, "U_FOOT");
        along->SetCurIndex(0, 0, 0);
        InterlockSoilLengthAlongSlope(along, slope);
        EXPECT_NEAR(SlopeCore::Values(slope, "SOIL_HORIZ")[0], c.horiz, 1e-9) << c.what;
    }
}

TEST_F(SegmentEdits, AManagementLengthAlongTheSurfaceIsAManagementLengthEdit) {
    // By segment the reconciliation leaves the layers as the conversion made them.
    UserSegments("SLOPE_APPROACH_BY_SEGMENT", {30, 40}, {10, 20});
    SlopeCore::Put(slope, "MAN_HORIZ", {30, 40});
    SlopeCore::Put(slope, "SEG_MAN_LAYER", {0, 1}, nullptr);
    CAttr* along = Param("MAN_LENGTH_ALONG_SLOPE");
    // Half of the first segment's surface length, about 15.07 ft, lies wholly at 10 % and so
    // becomes half of its 30 ft.
    along->SetFloat(std::hypot(30, 3) / 2, 0, 0, kVariantInterval, "U_FOOT");
    along->SetCurIndex(0, 0, 0);
    InterlockManLengthAlongSlope(along, slope);
    EXPECT_NEAR(SlopeCore::Values(slope, "MAN_HORIZ")[0], 15, 1e-9);
    EXPECT_EQ(Param("MAN_HORIZ")->GetCurIndex(0), 0);
}

TEST_F(SegmentEdits, ALayerNumberBeyondTheLayersIsSetBackAndTheSegmentKeepsItsSoil) {
    for (const char* name : {"soils\\a", "soils\\b"}) catalog.File(name);
    UserSegments("SLOPE_APPROACH_BY_SEGMENT", {30, 30}, {5, 5});
    PutTexts("SOIL_PTR", {"soils\\a", "soils\\b", "soils\\a"});
    PutTexts("SEG_SOIL", {"soils\\a", "soils\\b"});
    SlopeCore::Put(slope, "SEG_SOIL_LAYER", {0, 1}, nullptr);
    // The cases run in order on one slope: the first moves segment 0 to layer 1, and the second
    // finds it there and expects it back there after the 7.
    struct Case {
        const char* typed;
        int segment;
        int layer;
        const char* soil;
        bool reset;
    } cases[] = {
        {"1", 0, 1, "soils\\b", false},
        {"7", 0, 1, "soils\\b", true},
        {"9", 1, 1, "soils\\b", true},
        {"2", 1, 2, "soils\\a", false},
    };
    for (const Case& c : cases) {
        // The captured messages are static, so they are cleared or a reset in one case would count
        // in the next.
        MessageCapture::asked.clear();
        ASSERT_EQ(Type("SEG_SOIL_LAYER", c.typed, c.segment, nullptr), 1) << c.typed;
        EXPECT_EQ(Ints(slope, "SEG_SOIL_LAYER")[c.segment], c.layer) << c.typed;
        EXPECT_EQ(Texts(slope, "SEG_SOIL")[c.segment], c.soil) << c.typed;
        EXPECT_EQ(MessageCapture::Keys(),
                  c.reset ? std::vector<std::string>{"MB_VALUE_DATA_OUT_OF_RANGE_RESET"} : std::vector<std::string>{})
            << c.typed;
    }
    // A soil name found in no layer would add a layer; a number beyond the layers must not.
    EXPECT_EQ(Texts(slope, "SOIL_PTR").size(), 3u) << "the layers stay";
}

TEST_F(SegmentEdits, SegmentBottomsAreMatchedToTheFlowPaths) {
    // The middle segment rises, so 40 ft is a low point and 80 ft a crest. The topography gives no
    // flow path at the crest; the one there comes from the user's choice for the second segment.
    UserSegments("SLOPE_APPROACH_BY_SEGMENT", {40, 40, 40}, {5, -5, 5});
    SlopeCore::Put(slope, "SLOPE_HORIZ", {120});
    SlopeCore::Put(slope, "TOPO_HORIZ", {40, 40, 40});
    SlopeCore::Put(slope, "TOPO_STEEP", {5, -5, 5}, "U_PERCENT_SLOPE");
    PutTexts("SEG_FLOW_PATH_PTR", {"#ENTRY_NONE", "#ENTRY_DEFAULT", "#ENTRY_NONE"});
    SegFlowPathsSync(slope, "SEG_FLOW_PATH_PTR", Param("SEG_HORIZ"));
    ExpectNear(SlopeCore::Values(slope, "FLOW_PATH_HORIZ"), {40, 80, 120}, "low point, the user's, bottom");
    EXPECT_EQ(Ints(slope, "FLOW_PATH_TYPE"), (std::vector<int>{4, 1, 16}));
    const std::string topographic = "hydraulic-element-flow-paths\\default";
    EXPECT_EQ(Texts(slope, "SEG_FLOW_PATH_PTR"),
              (std::vector<std::string>{topographic, "#ENTRY_DEFAULT", topographic}));

    // Another edit takes only the topographic flow paths; a bottom on none loses its path.
    SegFlowPathsSync(slope, "SEG_STEEP", Param("SEG_HORIZ"));
    // With the steepness named as the edited parameter, the path at 80 ft is not taken up again,
    // and the segment ending there falls back to none.
    ExpectNear(SlopeCore::Values(slope, "FLOW_PATH_HORIZ"), {40, 120}, "topographic");
    EXPECT_EQ(Texts(slope, "SEG_FLOW_PATH_PTR"), (std::vector<std::string>{topographic, "#ENTRY_NONE", topographic}));
}

TEST_F(SegmentEdits, TheSaveTriggerOffersTheBaseManagementForSaving) {
    std::vector<DbDialogRequest> dialogs;
    // Each request is recorded, so the size of the list is the number of offers made so far.
    catalog.core.FileSys().SetDialog([&](const DbDialogRequest& request) {
        dialogs.push_back(request);
        return std::string();  // the headless answer: nothing chosen
    });
    CAttr* trigger = Param("SLOPE_ROT_BUILD_SAVE_COMBINED_MAN_TRIGGER");
    Param("MAN_BASE_PTR")->StoreStr("", 0);
    InterlockSlopeRotBuildSaveCombinedManTrigger(trigger, slope);
    EXPECT_TRUE(dialogs.empty()) << "no base management, no offer";

    catalog.File("managements\\combined");
    Text("MAN_BASE_PTR", "managements\\combined");
    ASSERT_EQ(trigger->DoCmdSetStr("Yes", 0, 0, kVariantInterval, nullptr), 1);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].kind, DbDialogRequest::SAVE);
    EXPECT_NE(catalog.core.FileSys().FindOpenFile("managements\\combined"), nullptr) << "kept under its name";
    // The same interlock called for another parameter must do nothing, so the count stays at 1.
    InterlockSlopeRotBuildSaveCombinedManTrigger(Param("MAN_BASE_PTR"), slope);
    EXPECT_EQ(dialogs.size(), 1u) << "only the trigger offers it";
}

TEST_F(SegmentEdits, BySegmentAnEditedLengthReachesTheSlopeTheTopographyAndTheEngine) {
    catalog.Run();
    UserSegments("SLOPE_APPROACH_BY_SEGMENT", {60, 90}, {4, 8});
    catalog.Run();
    // The first segment shrinks from 60 to 40 ft and the second stays: 40 + 90 = 130 ft. At 4 and
    // 8 % the drops are 1.6 and 7.2 ft.
    ASSERT_EQ(Param("SEG_HORIZ")->DoCmdSetStr("40", 0, 1, kVariantInterval, "U_FOOT"), 1);
    catalog.Run();
    EXPECT_DOUBLE_EQ(SlopeCore::Value(slope, "SLOPE_HORIZ"), 130);
    EXPECT_NEAR(SlopeCore::Value(slope, "SLOPE_VERT"), 1.6 + 7.2, 1e-9);
    // The slope's steepness is total drop over total length, 8.8 / 130 or about 6.77 %, not the
    // plain mean of 4 and 8.
    EXPECT_NEAR(SlopeCore::Value(slope, "SLOPE_STEEP", "U_PERCENT_SLOPE"), 8.8 / 130 * 100, 1e-9);
    EXPECT_EQ(Ints(slope, "TOPO_LAYER"), (std::vector<int>{1, 2}));
    ExpectNear(SlopeCore::Values(slope, "TOPO_HORIZ"), {40, 90}, "topography, one layer a segment");
    ExpectNear(SlopeCore::Values(slope, "TOPO_STEEP", "U_PERCENT_SLOPE"), {4, 8}, "topography steepness");
    ExpectNear(SlopeCore::Values(slope, "TOPO_HYPOT"), {std::hypot(40, 1.6), std::hypot(90, 7.2)}, "surface");
    ExpectNear(SlopeCore::Values(slope, "SEG_HORIZ"), {40, 90}, "the engine keeps the user's segments");
    ExpectNear(SlopeCore::Values(slope, "SOIL_LENGTH_ALONG_SLOPE"), {std::hypot(40, 1.6) + std::hypot(90, 7.2)},
               "one soil layer along the surface");
}

}  // namespace
