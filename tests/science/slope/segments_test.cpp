// The segments of a slope profile on the built-in catalogs: the breaks of the three layer
// families and the flow paths merged into segments (snapping, skipped flow paths, merged
// managements), user segments bound to layers, the reconciliation after row insertions and
// removals, slope-total edits by what is on screen, a refused drop, a profile whose totals
// cannot agree, the worksheet road, segments built by the engine from layers alone, and the
// segments a stored profile takes when it is switched to by segment.
#include "science/slope/segments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/notify.h"
#include "science/slope/profile_geometry.h"
#include "science/slope/slope_state.h"
#include "tests/science/slope/slope_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::MessageCapture;
using testenv::SlopeCore;

// The number GetFloat gives back for an entry stored as the text "NaN"; the test of the layer that
// never adds up checks this before it relies on it.
constexpr double kNoValue = -1.0e8;

/// Interval lengths from the positions where the layers end.
std::vector<double> Lengths(const std::vector<double>& ends) {
    // Turns positions into lengths by taking the end before from each end: {50, 150} gives {50,
    // 100}. The ends must rise from the top down, or a length comes out negative.
    std::vector<double> lengths;
    double top = 0;
    for (double end : ends) {
        lengths.push_back(end - top);
        top = end;
    }
    return lengths;
}

// Reads in the cumulative variant, which gives the position where a row ends and not its length:
// lengths 50, 25 and 75 read as 50, 75 and 150. It is the counterpart of Lengths.
std::vector<double> Ends(CSubObj* slope, const char* name) {
    CAttr* attr = SlopeCore::Param(slope, name);
    std::vector<double> ends;
    for (int i = 0; i < attr->GetCount(); ++i) ends.push_back(attr->GetFloat(i, 0, kVariantCumulative, "U_FOOT"));
    return ends;
}

// Layer numbers and labels are read without a unit, and the cast cuts off a fraction instead of
// rounding.
std::vector<int> Ints(CSubObj* slope, const char* name) {
    CAttr* attr = SlopeCore::Param(slope, name);
    std::vector<int> values;
    for (int i = 0; i < attr->GetCount(); ++i)
        values.push_back(static_cast<int>(attr->GetFloat(i, 0, kVariantInterval, nullptr)));
    return values;
}

// One text per row, so a comparison fails on a wrong number of rows too.
std::vector<std::string> Texts(CSubObj* slope, const char* name) {
    CAttr* attr = SlopeCore::Param(slope, name);
    std::vector<std::string> texts;
    for (int i = 0; i < attr->GetCount(); ++i) texts.push_back(attr->GetStr(i));
    return texts;
}

using testenv::ExpectNear;
using testenv::ShowVisuals;

// A test stores layers with Profile and Topography and then either calls Build, sends an edit
// through DoCmdSetStr, or lets the engine run, and compares the SEG_ parameters. FreshSlope gives
// a case a slope of its own where an earlier case would leave changed values behind.
struct Segments : testenv::SlopeTest {
    MessageCapture messages;
    int visual = 0;  ///< the test's visual: only its address is used

    // The slopes a test has left behind through FreshSlope. They may still carry a visual, so they
    // are kept for TearDown to clear.
    std::vector<CSubObj*> slopes;

    void TearDown() override {
        // The current slope joins the list, so that the loop takes it off screen along with the
        // earlier ones. Their visuals hold the address of a member of this fixture and must not
        // outlast it.
        slopes.push_back(slope);
        for (CSubObj* each : slopes) Hide(each);
        catalog.core.SetNotifyCallback(nullptr);
    }
    /// Takes every parameter of the slope off screen.
    static void Hide(CSubObj* object) {
        object->Attrs().ForEach([](const std::string&, CAttr* attr) { attr->Visuals().RemoveAll(); });
    }
    /// The tests go on with a fresh slope of the name.
    void FreshSlope(const std::string& name) {
        // The old slope is noted before the pointer is replaced; afterwards nothing in the fixture
        // would lead to it.
        slopes.push_back(slope);
        slope = catalog.Slope(name);
        ASSERT_NE(slope, nullptr);
    }
    CAttr* Param(const char* name) { return SlopeCore::Param(slope, name); }
    /// Puts the parameter on screen, as a view showing it would.
    void Show(const char* name) {
        // The callback must be set before the assertion, which checks that callback and visual
        // together make the parameter count as shown.
        catalog.core.SetNotifyCallback(ShowVisuals);
        Param(name)->AddVisual(reinterpret_cast<CVisualBase*>(&visual));
        ASSERT_TRUE(Param(name)->IsShown()) << name;
    }
    void Text(const char* name, const char* text, int index = 0) {
        CAttr* attr = Param(name);
        // The text is stored directly and not by DoCmdSetStr, so a case can set up several values
        // before anything is built from them.
        attr->SetCustom(true);
        attr->SetStr(text, index, 0, kVariantInterval, nullptr);
    }
    /// A profile of layers ending at the positions, on a slope of their common length.
    void Profile(const std::vector<double>& topo, const std::vector<double>& soil, const std::vector<double>& man,
                 double length = 150) {
        // Converts the ends to lengths per family. The slope length is given apart from them, so
        // the families agree with it when their last end equals it, 150 ft by default. Steepness
        // and drops are left as they were.
        SlopeCore::Put(slope, "TOPO_HORIZ", Lengths(topo));
        SlopeCore::Put(slope, "SOIL_HORIZ", Lengths(soil));
        SlopeCore::Put(slope, "MAN_HORIZ", Lengths(man));
        SlopeCore::Put(slope, "SLOPE_HORIZ", {length});
    }
    /// One topography layer per steepness (percent), each of the given horizontal length.
    void Topography(const std::vector<double>& steeps, double each) {
        // With steepness {6, 1} and 75 ft each, the drops are 4.5 and 0.75 ft. Storing them along
        // with length and steepness keeps the layers consistent before the slope totals are taken
        // from them, here 150 ft of length and 5.25 ft of drop.
        std::vector<double> lengths(steeps.size(), each), drops;
        for (double steep : steeps) drops.push_back(steep / 100 * each);
        SlopeCore::Put(slope, "TOPO_HORIZ", lengths);
        SlopeCore::Put(slope, "TOPO_STEEP", steeps, "U_PERCENT_SLOPE");
        SlopeCore::Put(slope, "TOPO_VERT", drops);
        SlopeTotalsFromTopoLayers(slope);
    }
    // Answers in advance the two questions a change of length raises: the slope keeps its length,
    // and the scaling takes in all. Without these settings an edit may ask the user.
    void KeepLength() {
        Text("SLOPE_HOW_DEAL_WITH_LENGTH_CHANGE", "SLOPE_HOW_DEAL_WITH_LENGTH_CHANGE_KEEP_LENGTH");
        Text("SLOPE_HOW_LENGTH_CHANGE_SCALES", "SLOPE_HOW_LENGTH_CHANGE_SCALES_ALL");
    }
    /// The build on the slope's segment parameters, looked up once: a later look-up of one
    /// that an edit made old runs the segment function, which builds them first.
    int Build() {
        // The parameters belong to one slope, so they are looked up again once FreshSlope has
        // changed it. The build's result is passed on: 1 when the number of segments changed, 0
        // when a second build finds nothing to change.
        if (paramsOf != slope) {
            params = SlopeSegmentParams(slope);
            paramsOf = slope;
        }
        return SlopeBuildSegments(slope, params);
    }
    SegmentParams params{};
    // The slope whose parameters are held in params, null before the first build.
    CSubObj* paramsOf = nullptr;
    int Asked(const char* key) {
        int count = 0;
        // The comparison adds 1 for a matching key and 0 otherwise, so messages asked more than
        // once are counted as often.
        for (const std::string& asked : MessageCapture::Keys()) count += asked == key;
        return count;
    }
};

TEST_F(Segments, TheBreaksOfTheFamiliesAndFlowPathsMergeIntoSegments) {
    struct Case {
        const char* what;
        // Positions in feet from the top where layers end and where flow paths lie, then the
        // expected ends of the segments. In the first case 50 and 50.05 are closer than 0.1 ft and
        // give one break, at the soil's 50.05.
        std::vector<double> topo, soil, man, flows, ends;
        // The layer, counted from 0, that each expected segment takes from its family. In the last
        // case the flow path at 160 lies below the slope's 150 ft, and the segment it adds takes
        // the last layer of each.
        std::vector<int> topoLayers, soilLayers, manLayers;
    } cases[] = {
        {"soil looked at before topography takes up its break", {50, 150}, {50.05, 150}, {100, 150}, {},
         {50.05, 100, 150}, {0, 1, 1}, {0, 1, 1}, {0, 0, 1}},
        {"topography snapped onto the management break", {49.95, 150}, {49.8, 150}, {50, 150}, {},
         {49.8, 50, 150}, {0, 0, 1}, {0, 1, 1}, {0, 0, 1}},
        {"a soil break closer than 0.1 ft is snapped", {150}, {49.95, 150}, {50, 150}, {}, {50, 150}, {0, 0}, {0, 1},
         {0, 1}},
        {"a soil break 0.1 ft away is not snapped", {150}, {49.9, 150}, {50, 150}, {}, {49.9, 50, 150}, {0, 0, 0},
         {0, 1, 1}, {0, 0, 1}},
        {"a flow path at 0 is skipped, one at 75 adds a break", {150}, {150}, {150}, {0, 75}, {75, 150}, {0, 0},
         {0, 0}, {0, 0}},
        {"families that end keep their last layer below them", {50, 150}, {150}, {100, 150}, {75, 160},
         {50, 75, 100, 150, 160}, {0, 1, 1, 1, 1}, {0, 0, 0, 0, 0}, {0, 0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        Profile(c.topo, c.soil, c.man);
        // Each topography layer has a steepness of its own: 6 % for the first, 2 % below.
        SlopeCore::Put(slope, "TOPO_STEEP", c.topo.size() == 1 ? std::vector<double>{6} : std::vector<double>{6, 2},
                       "U_PERCENT_SLOPE");
        // A case without flow paths gets one at 150 ft, the bottom, which coincides with the end
        // of the layers and adds no break.
        SlopeCore::Put(slope, "FLOW_PATH_HORIZ", c.flows.empty() ? std::vector<double>{150} : c.flows);
        Build();
        ExpectNear(Ends(slope, "SEG_HORIZ"), c.ends, c.what);
        EXPECT_EQ(Texts(slope, "SEGMENT").size(), c.ends.size()) << c.what;
        // The topography layer of a segment is not stored as a number compared here, so it is told
        // by its steepness: 6 % stands for layer 0 and 2 % for layer 1.
        std::vector<double> steeps;
        for (int layer : c.topoLayers) steeps.push_back(layer == 0 ? 6 : 2);
        ExpectNear(SlopeCore::Values(slope, "SEG_STEEP", "U_PERCENT_SLOPE"), steeps, c.what);
        EXPECT_EQ(Ints(slope, "SEG_SOIL_LAYER"), c.soilLayers) << c.what;
        EXPECT_EQ(Ints(slope, "SEG_MAN_LAYER"), c.manLayers) << c.what;
    }
    EXPECT_EQ(Asked("MB_SLOPE_LAYERS_APART_FROM_LENGTH"), 0) << "the families agree: no reconciliation";
}

TEST_F(Segments, EachSegmentTakesItsTopographyLayersSteepnessAndLabelsFromOne) {
    Build();
    ASSERT_EQ(Ints(slope, "SEGMENT"), std::vector<int>{1}) << "the default profile is one segment";
    Topography({6, 1}, 75);
    // Stores the same topography lengths, 75 and 75, and adds a management break at 50. The breaks
    // 50, 75 and 150 give segments of 50, 25 and 75 ft, the first two inside the 6 % layer.
    Profile({75, 150}, {150}, {50, 150});
    EXPECT_EQ(Build(), 1) << "the number of segments changed";
    EXPECT_EQ(Ints(slope, "SEGMENT"), (std::vector<int>{1, 2, 3}));
    ExpectNear(SlopeCore::Values(slope, "SEG_STEEP", "U_PERCENT_SLOPE"), {6, 6, 1}, "steepness");
    ExpectNear(SlopeCore::Values(slope, "SEG_HORIZ"), {50, 25, 75}, "horizontal");
    // Each drop is length times steepness: 50 * 6 % = 3, 25 * 6 % = 1.5 and 75 * 1 % = 0.75 ft.
    ExpectNear(SlopeCore::Values(slope, "SEG_VERT"), {3, 1.5, 0.75}, "drop");
    ExpectNear(SlopeCore::Values(slope, "SEG_HYPOT"), {std::hypot(50, 3), std::hypot(25, 1.5), std::hypot(75, 0.75)},
               "along the surface", 1e-9);
    // The build must be repeatable: on unchanged layers it reports no change, so a caller can tell
    // from the result whether something has to follow.
    EXPECT_EQ(Build(), 0) << "a second build changes nothing";
}

TEST_F(Segments, AFlatTopographyLayerGetsTheSteepnessFloorBeforeTheBuild) {
    // The floor of 0.001 % is written to the topography layer itself as well as to the segment, so
    // the two do not differ after the build.
    SlopeCore::Put(slope, "TOPO_STEEP", {0}, "U_PERCENT_SLOPE");
    Build();
    ExpectNear(SlopeCore::Values(slope, "SEG_STEEP", "U_PERCENT_SLOPE"), {0.001}, "floor", 1e-12);
    ExpectNear(SlopeCore::Values(slope, "TOPO_STEEP", "U_PERCENT_SLOPE"), {0.001}, "floor", 1e-12);
}

TEST_F(Segments, ASegmentManagementIsTheMergedOneOnlyWhenTheLayerMergesAndHasOne) {
    catalog.File("managements\\corn");
    catalog.File("managements\\merged");
    struct Case {
        // Two conditions have to hold for the merged management: the rotation choice is the one
        // with merge, and a merged management is named. The first case fails the second condition,
        // the last case the first.
        const char* rotation;
        const char* merged;
        const char* expected;
    } cases[] = {
        {"NO_WITH_MERGE", "#ENTRY_NONE", "managements\\corn"},
        {"NO_WITH_MERGE", "managements\\merged", "managements\\merged"},
        {"YES", "managements\\merged", "managements\\corn"},
    };
    for (const Case& c : cases) {
        Text("MAN_PTR", "managements\\corn");
        Text("MAN_ROTATION_CHOICE", c.rotation);
        Text("MERGE_MAN_PTR", c.merged);
        Build();
        EXPECT_EQ(Texts(slope, "SEG_MAN"), std::vector<std::string>{c.expected}) << c.rotation << " " << c.merged;
    }
}

TEST_F(Segments, UserSegmentsAreBoundToLayersByNumberOrByName) {
    catalog.File("managements\\corn");
    catalog.File("managements\\beans");
    // The first build binds the parameters and keeps them in the fixture, so the later call of
    // Build works without a look-up that could start the segment function.
    Build();
    // The build runs here alone: no look-up below runs the segment function over values half stored.
    for (const char* name : {"SEGMENT", "SEG_HORIZ", "SEG_STEEP", "SEG_SOIL", "SEG_MAN", "SEG_VERT", "SEG_HYPOT",
                             "SEG_MAN_LAYER", "SEG_SOIL_LAYER"})
        Param(name)->SetCalcFn("");
    Text("SLOPE_APPROACH", "SLOPE_APPROACH_LINEAR_SEGMENT_BASED");
    // Three management layers, corn, beans and corn, so that corn stands for two layers and the
    // choice between them shows.
    SlopeCore::Put(slope, "MAN_HORIZ", {50, 50, 50});
    Text("MAN_PTR", "managements\\corn", 0);
    Text("MAN_PTR", "managements\\beans", 1);
    Text("MAN_PTR", "managements\\corn", 2);
    SlopeCore::Put(slope, "SEG_HORIZ", {40, 40, 70});
    // A number within the layers wins: segment 0 takes layer 1 and gets its name, beans, from
    // there.
    Text("SEG_MAN_LAYER", "1", 0);
    // Beyond the last layer, 2, the number is useless and the name decides: corn is found in
    // layers 0 and 2, and the last one is taken.
    Text("SEG_MAN_LAYER", "7", 1);
    Text("SEG_MAN", "managements\\corn", 1);
    // A negative number also falls back to the name, and beans leads to layer 1.
    Text("SEG_MAN_LAYER", "-1", 2);
    Text("SEG_MAN", "managements\\beans", 2);
    EXPECT_EQ(Build(), 1);
    EXPECT_EQ(Ints(slope, "SEGMENT"), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Ints(slope, "SEG_MAN_LAYER"), (std::vector<int>{1, 2, 1})) << "the last layer of the name";
    EXPECT_EQ(Texts(slope, "SEG_MAN"),
              (std::vector<std::string>{"managements\\beans", "managements\\corn", "managements\\beans"}));
    ExpectNear(SlopeCore::Values(slope, "SEG_HORIZ"), {40, 40, 70}, "the user's segments stay");
}

TEST_F(Segments, BySegmentTheSlopeLengthFollowsTheSegmentsAndLayerEditsLeaveThem) {
    Text("SLOPE_APPROACH", "SLOPE_APPROACH_BY_SEGMENT");
    SlopeCore::Put(slope, "SEG_HORIZ", {60, 60});
    // Two layers of 75 ft make 150, on purpose more than the 120 ft of the segments, so the test
    // shows which of the two the slope length follows.
    SlopeCore::Put(slope, "MAN_HORIZ", {75, 75});
    ASSERT_EQ(Param("MAN_HORIZ")->DoCmdSetStr("90", 0, 0, kVariantInterval, "U_FOOT"), 1);
    EXPECT_DOUBLE_EQ(SlopeCore::Value(slope, "SLOPE_HORIZ"), 120);
    ExpectNear(SlopeCore::Values(slope, "SEG_HORIZ"), {60, 60}, "segments");
    // The layers now add up to 165 ft against a slope of 120. Under this approach the difference
    // is left alone, where the approaches built on layers would bring the two together.
    ExpectNear(SlopeCore::Values(slope, "MAN_HORIZ"), {90, 75}, "the edited layers are left as they are");
    catalog.Run();
    ExpectNear(SlopeCore::Values(slope, "SEG_HORIZ"), {60, 60}, "segments after a run");
}

TEST_F(Segments, AnInsertedRowSharesItsNeighboursLengthAndARemovedOneGivesItsLengthBackPerFamily) {
    // A removed management row leaves its length to the row now at its index; a soil or
    // topography row to the row after that.
    struct Case {
        const char* layers;
        const char* lengths;
        int row;
        // True removes the row and false inserts one. An insertion at row 1 of {50, 100} halves
        // the 50 ft of the row above, which gives {25, 25, 100}; the total stays at 150.
        bool remove;
        std::vector<double> expected;
    } cases[] = {
        {"MAN_LAYER", "MAN_HORIZ", 1, false, {25, 25, 100}},
        {"SOIL_LAYER", "SOIL_HORIZ", 1, false, {25, 25, 100}},
        {"TOPO_LAYER", "TOPO_HORIZ", 1, false, {25, 25, 100}},
        {"MAN_LAYER", "MAN_HORIZ", 0, true, {100, 50}},
        {"SOIL_LAYER", "SOIL_HORIZ", 0, true, {50, 100}},
        {"TOPO_LAYER", "TOPO_HORIZ", 0, true, {50, 100}},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.layers) + (c.remove ? " removed" : " inserted");
        // A slope per case keeps the rows added or removed in one case out of the next. The text
        // that describes the case also serves as its name.
        FreshSlope(what);
        KeepLength();
        Profile({150}, {150}, {150});
        Topography({6}, 150);
        // Replaces the single layer of the family under test; both lists add up to the 150 ft set
        // before, so the command starts from a consistent slope.
        SlopeCore::Put(slope, c.lengths, c.remove ? std::vector<double>{50, 50, 50} : std::vector<double>{50, 100});
        // Topography also needs drops that fit the new lengths at 6 %: 3 ft for 50 ft and 6 ft for
        // 100 ft.
        if (std::string(c.lengths) == "TOPO_HORIZ")
            SlopeCore::Put(slope, "TOPO_VERT", c.remove ? std::vector<double>{3, 3, 3} : std::vector<double>{3, 6});
        ASSERT_EQ(UserCmdResizeDim(Param(c.layers), "", c.row, c.remove), 1) << what;
        ExpectNear(SlopeCore::Values(slope, c.lengths), c.expected, what);
        EXPECT_DOUBLE_EQ(SlopeCore::Value(slope, "SLOPE_HORIZ"), 150) << what;
        // Stops the test here if no segments were built, because back() on an empty list is
        // undefined.
        ASSERT_FALSE(Ends(slope, "SEG_HORIZ").empty()) << what;
        EXPECT_NEAR(Ends(slope, "SEG_HORIZ").back(), 150, 1e-9) << what << ": segments rebuilt";
    }
    for (const char* key : {"MB_SLOPE_CHANGE_SLOPE_LENGTH", "MB_SLOPE_CHANGE_SCALES", "MB_PIECE_TOO_SHORT"})
        EXPECT_EQ(Asked(key), 0) << key << ": the settings answer how the length changes";
}

TEST_F(Segments, AnEditOfTheSlopeLengthKeepsWhatIsOnScreen) {
    struct Case {
        const char* shown;
        // The expected drop in feet and steepness in percent after 150 ft at 6 % become 300 ft. A
        // drop on screen is kept at 9 ft, which leaves 3 %; otherwise the 6 % are kept and the
        // drop doubles to 18 ft.
        double drop, steep;
    } cases[] = {
        {"SLOPE_VERT", 9, 3},
        {"SLOPE_STEEP", 18, 6},
        {nullptr, 18, 6},
    };
    for (const Case& c : cases) {
        const std::string what = c.shown ? c.shown : "nothing";
        FreshSlope(what);
        Profile({150}, {150}, {150});
        Topography({6}, 150);
        if (c.shown) Show(c.shown);
        ASSERT_EQ(Param("SLOPE_HORIZ")->DoCmdSetStr("300", 0, 1, kVariantInterval, "U_FOOT"), 1) << what;
        EXPECT_NEAR(SlopeCore::Value(slope, "SLOPE_VERT"), c.drop, 1e-9) << what;
        EXPECT_NEAR(SlopeCore::Value(slope, "SLOPE_STEEP", "U_PERCENT_SLOPE"), c.steep, 1e-9) << what;
        ExpectNear(SlopeCore::Values(slope, "TOPO_HORIZ"), {300}, what);
        ExpectNear(SlopeCore::Values(slope, "SOIL_HORIZ"), {300}, what + ": soil follows");
        ExpectNear(SlopeCore::Values(slope, "MAN_HORIZ"), {300}, what + ": management follows");
        // The edit has already settled the layers; the run checks that the engine's segments agree
        // with them and do not undo the choice made by what was on screen.
        catalog.Run();
        ExpectNear(Ends(slope, "SEG_HORIZ"), {300}, what + ": the engine's segments");
        EXPECT_NEAR(SlopeCore::Value(slope, "SEG_STEEP", "U_PERCENT_SLOPE"), c.steep, 1e-9) << what;
    }
}

TEST_F(Segments, ADropNotShorterThanTheSurfaceLengthIsPutBackWithOneReport) {
    Topography({6}, 150);
    const double surface = SlopeCore::Value(slope, "SLOPE_HYPOT");
    ASSERT_NEAR(surface, std::hypot(150, 9), 1e-9);
    // A drop of 200 ft cannot lie under a surface length of about 150.27 ft, since no horizontal
    // length would complete the triangle. The command still returns 1, and the refusal shows in
    // the message and in the restored values.
    ASSERT_EQ(Param("SLOPE_VERT")->DoCmdSetStr("200", 0, 1, kVariantInterval, "U_FOOT"), 1);
    EXPECT_EQ(Asked("MB_SLOPE_DROP_NOT_BELOW_SURFACE"), 1);
    EXPECT_NEAR(SlopeCore::Value(slope, "SLOPE_VERT"), 9, 1e-9) << "put back from the layers";
    ExpectNear(SlopeCore::Values(slope, "TOPO_HORIZ"), {150}, "horizontal");
    ExpectNear(SlopeCore::Values(slope, "TOPO_VERT"), {9}, "drop");

    // A drop that fits under the surface keeps the surface length.
    ASSERT_EQ(Param("SLOPE_VERT")->DoCmdSetStr("12", 0, 1, kVariantInterval, "U_FOOT"), 1);
    EXPECT_NEAR(SlopeCore::Value(slope, "SLOPE_HYPOT"), surface, 1e-9);
    // The horizontal length is the remaining side of the triangle: 150 * 150 + 9 * 9 - 12 * 12 =
    // 22437, whose root is about 149.79 ft.
    EXPECT_NEAR(SlopeCore::Value(slope, "SLOPE_HORIZ"), std::sqrt(surface * surface - 144), 1e-9);
    EXPECT_EQ(Asked("MB_SLOPE_DROP_NOT_BELOW_SURFACE"), 1);
}

TEST_F(Segments, ATopographyLengthEditedWithTheSlopeLengthKeptIsTakenFromTheOtherLayer) {
    KeepLength();
    Topography({6, 2}, 75);
    Profile({75, 150}, {150}, {150});
    // The first layer grows by 25 ft, and with the slope length kept the second gives them up. The
    // steepness stays, so the drops become 100 * 6 % = 6 and 50 * 2 % = 1 ft.
    ASSERT_EQ(Param("TOPO_HORIZ")->DoCmdSetStr("100", 0, 1, kVariantInterval, "U_FOOT"), 1);
    ExpectNear(SlopeCore::Values(slope, "TOPO_HORIZ"), {100, 50}, "horizontal");
    ExpectNear(SlopeCore::Values(slope, "TOPO_VERT"), {6, 1}, "drops from the kept steepness");
    EXPECT_DOUBLE_EQ(SlopeCore::Value(slope, "SLOPE_HORIZ"), 150);
    ExpectNear(Ends(slope, "SEG_HORIZ"), {100, 150}, "segments");
}

TEST_F(Segments, ALayerThatNeverAddsUpIsReconciledOnceAndReportedOnce) {
    Build();  // binds the segment parameters, whose first binding runs the build of its own
    Profile({150}, {50, 150}, {150});
    Text("SOIL_HORIZ", "NaN", 1);
    // Makes sure that the text was taken as a missing value; with an ordinary number the layers
    // could be reconciled and nothing would be reported.
    ASSERT_DOUBLE_EQ(SlopeCore::Param(slope, "SOIL_HORIZ")->GetFloat(1, 0, kVariantInterval, "U_FOOT"), kNoValue);
    SlopeSegmentLayers(slope, Param("SLOPE_HORIZ"));
    // The look-up of the segment parameters after the reconciliation runs the segment function,
    // whose build finds the layers apart as the build that follows does: the same text, asked
    // once per text, is shown once.
    std::vector<MessageCapture::Asked> apart;
    // Whole records are collected and not just counted, because the check is on their options and
    // arguments: equal arguments with the once-per-arguments option make repeated askings one
    // report.
    for (const MessageCapture::Asked& asked : MessageCapture::asked)
        if (asked.text == "MB_SLOPE_LAYERS_APART_FROM_LENGTH") apart.push_back(asked);
    // Must be an ASSERT, as the loop below reads the first entry for its comparison.
    ASSERT_FALSE(apart.empty());
    for (const MessageCapture::Asked& asked : apart) {
        EXPECT_TRUE(asked.options & MSG_ONCE_PER_ARGS);
        EXPECT_EQ(asked.arg1, apart[0].arg1);
        EXPECT_EQ(asked.arg2, apart[0].arg2);
    }
    ExpectNear(Ends(slope, "SEG_HORIZ"), {150}, "built from what there is");
    EXPECT_EQ(Ints(slope, "SEG_SOIL_LAYER"), std::vector<int>{0});
}

TEST_F(Segments, TheEngineBuildsTheSegmentsFromLayersAlone) {
    // The look-up is made for its effect, which is to bind the parameter to the slope before the
    // run; the pointer it returns is not needed.
    for (const char* name : {"SEGMENT", "SEG_MAN", "SEG_SOIL", "SEG_STEEP", "SEG_HORIZ", "SEG_VERT", "SEG_HYPOT",
                             "SEG_MAN_LAYER", "SEG_SOIL_LAYER"})
        Param(name);
    catalog.Run();
    ExpectNear(SlopeCore::Values(slope, "SEG_HORIZ"), {150}, "uniform");
    ExpectNear(SlopeCore::Values(slope, "SEG_STEEP", "U_PERCENT_SLOPE"), {6}, "uniform");

    // Changes the layers without calling Build, so the two segments expected below have to come
    // from the engine run.
    Topography({6, 1}, 75);
    catalog.Run();
    ExpectNear(SlopeCore::Values(slope, "SEG_HORIZ"), {75, 75}, "6 % over 1 %");
    ExpectNear(SlopeCore::Values(slope, "SEG_STEEP", "U_PERCENT_SLOPE"), {6, 1}, "6 % over 1 %");
    EXPECT_EQ(Param("SEG_HORIZ")->GetCalcFnName(), "FN_SEG_FROM_PIECE");
}

/// The built-in catalogs with a worksheet that shows two slopes.
std::string CatalogWithWorksheetSlopes() {
    // Works on a copy of the catalog text. The worksheet object goes in just before the last
    // closing tag, which must be present: with none found, insert would throw.
    std::string text(ModelCatalogText());
    const std::string worksheet = R"(
  <Obj Name="WORKSHEET">
    <ObR Name="WORK_ALT_SLOPE_PTR" Obj="SLOPE" Default="#ENTRY_NONE" d0="2"/>
    <Flags>ACF_ALLOW_NONE</Flags>
    <AllowAttr Attr="SLOPE_HORIZ"/>
  </Obj>
)";
    return text.insert(text.rfind("</Catalog>"), worksheet);
}

TEST(SegmentsWorksheet, AnEditOnAWorksheetReconcilesEachSlopeItShows) {
    testenv::PtrCore catalog{CatalogWithWorksheetSlopes()};
    ASSERT_TRUE(catalog.Started());
    MessageCapture messages;
    CFileObj* worksheet = catalog.File("worksheets\\alternatives");
    // The pointer parameter has room for two slopes, d0 being 2 in the catalog text above, and the
    // loop below fills both rows.
    CAttr* slopes = SlopeCore::Param(worksheet, "WORK_ALT_SLOPE_PTR");
    std::vector<CSubObj*> shown;
    for (int i = 0; i < 2; ++i) {
        const std::string name = "profiles\\alternative " + std::to_string(i + 1);
        CFileObj* slope = catalog.File(name, "<Obj><Type>SLOPE</Type><Science>20231213</Science></Obj>");
        // The slopes get different lengths, 200 and 300 ft, and their layers are left alone. The
        // reconciliation has to bring the layers to each slope's own length, so a mix-up between
        // the two would show.
        SlopeCore::Put(slope, "SLOPE_HORIZ", {200.0 + 100 * i});
        slopes->SetCustom(true);
        slopes->SetStr(name.c_str(), i, 0, kVariantInterval, nullptr);
        shown.push_back(slope);
    }
    // The edited parameter and the object passed are the worksheet's, not a slope's, so the
    // function has to reach the slopes through the pointers.
    InterlockSlopePieces(SlopeCore::Param(worksheet, "SLOPE_HORIZ"), worksheet);
    for (int i = 0; i < 2; ++i) {
        const double length = 200.0 + 100 * i;
        for (const char* family : {"TOPO_HORIZ", "SOIL_HORIZ", "MAN_HORIZ", "SEG_HORIZ"})
            ExpectNear(SlopeCore::Values(shown[i], family), {length}, std::string(family) + " of slope " + std::to_string(i));
    }
}

}  // namespace

namespace {

/// The elements of a stored profile of three topography layers (50, 60 and 40 ft at 4, 8 and
/// 2 %) and nothing else of its own, with the extra elements given.
std::string StoredPieces(const std::string& extra) {
    // The lengths add up to the 150 ft stored as the slope length. No segment is stored here, so
    // segments appear in the profile when the extra text brings them or when they are made after
    // opening.
    return SlopeCore::Dimension("TOPO_LAYER", 3) + SlopeCore::Layers("TOPO_HORIZ", "TOPO_LAYER", {50, 60, 40}) +
           "<Flt><Name>TOPO_STEEP</Name><Dims>TOPO_LAYER</Dims><Data>4 8 2 </Data><Unit>U_PERCENT_SLOPE</Unit></Flt>"
           "<Flt><Name>SLOPE_HORIZ</Name><Data>150 </Data><Unit>U_FOOT</Unit></Flt>" +
           extra;
}

// Builds the element of one choice, in the form a stored profile has it, to be passed on as extra
// text.
std::string StoredChoice(const char* name, const char* choice) {
    return std::string("<Lst><Name>") + name + "</Name><Data>'" + choice + "'</Data></Lst>";
}

TEST(SegmentsStored, AStoredProfileSwitchedBySegmentTakesThePiecesSegmentsOrKeepsItsOwn) {
    struct Case {
        const char* what;
        std::string extra;
        // An empty steepness list means that steepness, topography and labels are not checked, as
        // in the case with segments of its own.
        std::vector<double> horiz, steep;
    } cases[] = {
        {"pieces alone", "", {50, 60, 40}, {4, 8, 2}},
        {"pieces, first approach recorded", StoredChoice("SLOPE_APPROACH_INITIAL", "SLOPE_APPROACH_LINEAR_PIECE_BASED"),
         {50, 60, 40}, {4, 8, 2}},
        // The user's own segments of a segment-based profile stay theirs.
        {"own segments", StoredChoice("SLOPE_APPROACH", "SLOPE_APPROACH_LINEAR_SEGMENT_BASED") +
                             SlopeCore::Dimension("SEGMENT", 2) + SlopeCore::Layers("SEG_HORIZ", "SEGMENT", {70, 80}),
         {70, 80}, {}},
    };
    testenv::SlopeCore catalog;
    ASSERT_TRUE(catalog.Started());
    testenv::MessageCapture messages;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFileObj* slope = catalog.Slope("pieces " + std::to_string(++n), 20231213, StoredPieces(c.extra));
        ASSERT_NE(slope, nullptr);
        // The switch goes through the edit road, so it runs what a user's change of approach would
        // run. Pieces give one segment per topography layer; stored segments of 70 and 80 ft must
        // not be replaced by them.
        ASSERT_EQ(SlopeCore::Param(slope, "SLOPE_APPROACH")->DoCmdSetStr("SLOPE_APPROACH_BY_SEGMENT", 0, 1, kVariantInterval, nullptr), 1);
        catalog.Run();
        ExpectNear(SlopeCore::Values(slope, "SEG_HORIZ"), c.horiz, "segment lengths");
        if (!c.steep.empty()) {
            ExpectNear(SlopeCore::Values(slope, "SEG_STEEP", "U_PERCENT_SLOPE"), c.steep, "segment steepness");
            ExpectNear(SlopeCore::Values(slope, "TOPO_HORIZ"), {50, 60, 40}, "the pieces stay");
            EXPECT_EQ(Ints(slope, "SEGMENT"), (std::vector<int>{0, 1, 2})) << "by segment labelled from 0";
        }
        // Holds in all three cases, as both 50 + 60 + 40 and 70 + 80 make 150.
        EXPECT_DOUBLE_EQ(SlopeCore::Value(slope, "SLOPE_HORIZ"), 150);

        // Saved and opened again, the segments are the user's.
        std::string xml;
        ASSERT_TRUE(slope->GetXMLString(xml));
        // Opened under another name, so it is a second object read from the saved text and not the
        // one still open.
        CFileObj* reopened = catalog.File("profiles\\reopened " + std::to_string(n), xml.c_str());
        ASSERT_NE(reopened, nullptr);
        catalog.Run();
        // The approach itself must have been saved; otherwise the segments could be built from the
        // pieces again and, in the third case, lose the user's lengths.
        EXPECT_EQ(SlopeCore::Param(reopened, "SLOPE_APPROACH")->GetStr(0), "SLOPE_APPROACH_BY_SEGMENT");
        ExpectNear(SlopeCore::Values(reopened, "SEG_HORIZ"), c.horiz, "segment lengths after a reopen");
    }
}

}  // namespace
