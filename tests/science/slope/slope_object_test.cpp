// The slope's start function and clean-up on the built-in catalogs: the segment parameters
// editable by approach and the layer labels, the rotation offsets, a strip build without its
// apply mark, the start function run again by the engine; slopes stored at older versions and
// read back through the store and cleaned up: the approach, strip system and pre-management steps, a
// segment-based slope that only gets its flow paths matched, and the rock cover.
#include "science/slope/slope_object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/core/sub_obj.h"
#include "science/slope/flow_paths.h"
#include "science/slope/slope_cleanup.h"
#include "science/slope/slope_state.h"
#include "tests/science/slope/slope_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::MessageCapture;
using testenv::SlopeCore;

// Exercises the slope's start function, FnSlopeObj, and its clean-up, SlopeCleanupFn, mostly by
// calling them directly on prepared values and reading the parameters back. Start function tests
// work on the fixture's own slope and pass the parameter that changed, or null for none. Most
// clean-up tests build a slope from a version number and element text, because what is cleaned up
// can depend on the version. The last test calls neither function itself and goes through the
// engine's Run.
constexpr double kNoValue = -1.0e8;
// The editable lists of the approach test follow this order and its loop runs to 12, so a
// parameter added or moved here must be changed there too.
constexpr const char* kSegmentParams[] = {"SEGMENT",  "SEG_INPUT_SEG_NUM", "SEG_INPUT_SEG_PORTION", "SEG_MAN_LAYER",
                                          "SEG_SOIL_LAYER", "SEG_MAN", "SEG_SOIL", "SEG_STEEP",
                                          "SEG_HORIZ", "SEG_VERT", "SEG_HYPOT", "SEG_FLOW_PATH_PTR"};

// Element text of a stored pointer parameter. The text goes in between single quotes as it is, so
// it must hold no quote or markup of its own.
std::string Pointer(const char* name, const std::string& text) {
    return std::string("<ObR><Name>") + name + "</Name><Data>'" + text + "'</Data></ObR>";
}
// The same form for a choice parameter, which is stored under a different element than a pointer.
std::string Choice(const char* name, const std::string& text) {
    return std::string("<Lst><Name>") + name + "</Name><Data>'" + text + "'</Data></Lst>";
}

struct SlopeObject : testenv::SlopeTest {
    MessageCapture messages;
    /// A slope stored at a science version, read back through the store and cleaned up.
    CFileObj* Stored(const std::string& name, int version, const std::string& elements) {
        CFileObj* stored = catalog.Slope(name, version, elements);
        // A slope that could not be read is handed on as null, for the test to assert, and not
        // cleaned up.
        if (stored) SlopeCleanupFn(stored);
        return stored;
    }
    // Reads the fixture's own slope; for a stored slope or a sub-object use SlopeCore::Param with
    // that object.
    CAttr* Param(const char* name) { return SlopeCore::Param(slope, name); }
    void Text(const char* name, const char* text, int index = 0) {
        CAttr* attr = Param(name);
        // Marks the parameter as set by the user before writing, so the value stands as an input
        // of the function under test.
        attr->SetCustom(true);
        attr->SetStr(text, index, 0, kVariantInterval, nullptr);
    }
    // The labels are texts; std::stoi throws on one that does not start with a number, which fails
    // the test.
    std::vector<int> Labels(const char* name) {
        std::vector<int> labels;
        for (int i = 0; i < Param(name)->GetCount(); ++i) labels.push_back(std::stoi(Param(name)->GetStr(i)));
        return labels;
    }
};

TEST_F(SlopeObject, TheApproachDecidesWhichSegmentParametersTheUserEditsAndHowLayersAreLabelled) {
    // Both layer lists add up to 150 ft and have two layers, hence two labels in each check below.
    SlopeCore::Put(slope, "MAN_HORIZ", {75, 75});
    SlopeCore::Put(slope, "SOIL_HORIZ", {50, 100});
    struct Case {
        const char* approach;
        std::vector<bool> editable;  ///< in the order of kSegmentParams
        // The two segment approaches label layers from 0, giving 0 and 1; the other two label them
        // from 1, giving 1 and 2.
        int firstLabel;
    } cases[] = {
        {"SLOPE_APPROACH_BY_SEGMENT", {true, true, true, true, true, true, true, true, true, true, true, false}, 0},
        {"SLOPE_APPROACH_LINEAR_SEGMENT_BASED",
         {false, false, false, true, true, true, true, true, true, true, true, false}, 0},
        {"SLOPE_APPROACH_LINEAR_PIECE_BASED", std::vector<bool>(12, false), 1},
        {"SLOPE_APPROACH_BY_CELL", std::vector<bool>(12, false), 1},
    };
    // The cases share one slope and build on each other: the third has to close the parameters
    // that the first two opened, so their order matters.
    for (const Case& c : cases) {
        Text("SLOPE_APPROACH", c.approach);
        EXPECT_EQ(FnSlopeObj(Param("SLOPE_APPROACH"), slope), 0) << c.approach;
        for (int i = 0; i < 12; ++i) EXPECT_EQ(Param(kSegmentParams[i])->IsEditable(), c.editable[i]) << c.approach << " " << kSegmentParams[i];
        EXPECT_EQ(Labels("MAN_LAYER"), (std::vector<int>{c.firstLabel, c.firstLabel + 1})) << c.approach;
        EXPECT_EQ(Labels("SOIL_LAYER"), (std::vector<int>{c.firstLabel, c.firstLabel + 1})) << c.approach;
    }
}

TEST_F(SlopeObject, RotationOffsetsFollowHowEachLayerRepeats) {
    // Makes the five layers first, so that the per-layer parameters filled below have a cell for
    // each.
    SlopeCore::Put(slope, "MAN_HORIZ", {50, 50, 50, 50, 50});
    const char* choices[] = {"YES", "NO", "NO_WITH_MERGE", "YES", "YES"};
    const double years[] = {3, 3, 3, 1, 3};
    // Written to the offsets, the inverses and the merge offsets alike, so a result that differs
    // from this list was set by the start function.
    const double stored[] = {kNoValue, 2, -3, 2, 2};
    CAttr* durations = Param("MAN_DURATION");
    CAttr* offsets = Param("SLOPE_MAN_YRS_OFFSET");
    CAttr* inverse = Param("SLOPE_MAN_YRS_OFFSET_INVERSE");
    CAttr* merged = Param("SLOPE_MAN_MERGE_YRS_OFFSET");
    // The stored values as they stand, not those the layers' managements would give.
    for (CAttr* attr : {durations, offsets, inverse, merged}) attr->SetCustom(true);
    for (int i = 0; i < 5; ++i) {
        Text("MAN_ROTATION_CHOICE", choices[i], i);
        durations->SetFloat(years[i], i, 0, kVariantInterval, "U_YEARS");
        offsets->SetFloat(stored[i], i, 0, kVariantInterval, nullptr);
        inverse->SetFloat(stored[i], i, 0, kVariantInterval, nullptr);
        merged->SetFloat(stored[i], i, 0, kVariantInterval, nullptr);
    }
    // Null stands for no particular parameter having changed.
    FnSlopeObj(nullptr, slope);
    // A rotation over one year has no offset; the inverse of a kept offset is the rest of the rotation.
    EXPECT_EQ(SlopeCore::Values(slope, "SLOPE_MAN_YRS_OFFSET", nullptr),
              (std::vector<double>{0, kNoValue, kNoValue, kNoValue, 2}));
    // The last layer's inverse was stored as 2 and comes back as 1, the 3 years less the offset of
    // 2: it is worked out again, not kept.
    EXPECT_EQ(SlopeCore::Values(slope, "SLOPE_MAN_YRS_OFFSET_INVERSE", nullptr),
              (std::vector<double>{0, kNoValue, kNoValue, kNoValue, 1}));
    // Only the NO_WITH_MERGE layer has a merge offset, and its stored -3 is raised to 0. The
    // others lose theirs, even the last, whose stored 2 is a valid rotation offset.
    EXPECT_EQ(SlopeCore::Values(slope, "SLOPE_MAN_MERGE_YRS_OFFSET", nullptr),
              (std::vector<double>{kNoValue, kNoValue, 0, kNoValue, kNoValue}));
}

// The strip build is passed as the changed parameter, yet without the mark set by ConfirmModal the
// layers must stay at 60 and 90 ft.
TEST_F(SlopeObject, AStripBuildIsAppliedOnlyWithItsApplyMark) {
    SlopeCore::Put(slope, "MAN_HORIZ", {60, 90});
    CAttr* build = Param("SLOPE_MAN_STRIP_BUILD_PTR");
    ASSERT_NE(build->GetObj(0), nullptr);
    EXPECT_EQ(FnSlopeObj(build, slope), 0);
    EXPECT_EQ(SlopeCore::Values(slope, "MAN_HORIZ"), (std::vector<double>{60, 90}));
    EXPECT_FALSE(build->GetObj(0)->TakeApplyPending());
}

TEST_F(SlopeObject, ChoicesEditedThroughTheEditRoadOpenTheirParameters) {
    // Brings the parameters to the state of the default choices, so the three checks below show
    // them closed before a choice is edited.
    FnSlopeObj(nullptr, slope);
    EXPECT_FALSE(Param("SEG_HORIZ")->IsEditable()) << "piece-based";
    EXPECT_FALSE(Param("SLOPE_BIN_NUM_SED_CLASSES")->IsEditable()) << "sediment by segment";
    EXPECT_FALSE(Param("USER_DEF_CONTROL")->IsEditable()) << "calendar years";
    struct Case {
        const char* choice;
        const char* text;
        const char* opened;
    } cases[] = {
        {"SLOPE_APPROACH", "SLOPE_APPROACH_BY_SEGMENT", "SEG_HORIZ"},
        {"SLOPE_SEDIMENT_APPROACH_CHOICE", "SLOPE_SEDIMENT_APPROACH_CHOICE_BY_BIN", "SLOPE_BIN_NUM_SED_CLASSES"},
        {"USER_DEF_TIME_APPROACH", "USER_DEF_TIME_APPROACH_BY_USER", "USER_DEF_CONTROL_DATE"},
    };
    for (const Case& c : cases) {
        // The edit command must accept the choice, returning 1, before the start function is
        // called with that choice as the changed parameter.
        ASSERT_EQ(Param(c.choice)->DoCmdSetStr(c.text, 0, 1, kVariantInterval, nullptr), 1) << c.choice;
        EXPECT_EQ(FnSlopeObj(Param(c.choice), slope), 0);
        EXPECT_TRUE(Param(c.opened)->IsEditable()) << c.choice;
    }
    // The choices add up over the loop, so the time approach by user still holds here, and so does
    // the segment approach for the check below.
    EXPECT_TRUE(Param("USER_DEF_CONTROL")->IsEditable());
    EXPECT_FALSE(Param("SEG_FLOW_PATH_PTR")->IsEditable()) << "never the user's";
}

// The cut-off lies between the versions 20190101 and 20210101: up to it the default management is
// turned into none, after it the name is kept. The two rows of 20190101 show that the approach
// makes no difference, and the post-management follows the same rule.
TEST_F(SlopeObject, ThePreManagementOfTheDefaultMeansNoneUpToItsVersion) {
    struct Case {
        int version;
        const char* approach;
        const char* expected;
    } cases[] = {
        {20190101, "SLOPE_APPROACH_LINEAR_PIECE_BASED", "#ENTRY_NONE"},
        {20190101, "SLOPE_APPROACH_BY_SEGMENT", "#ENTRY_NONE"},
        {20150101, "SLOPE_APPROACH_LINEAR_PIECE_BASED", "#ENTRY_NONE"},
        {20210101, "SLOPE_APPROACH_LINEAR_PIECE_BASED", "managements\\default"},
    };
    for (const Case& c : cases) {
        // Version and approach both go into the name, since two rows share a version and each
        // needs its own stored slope.
        const std::string name = "pre " + std::to_string(c.version) + " " + c.approach;
        CFileObj* stored = Stored(name, c.version,
                                         Choice("SLOPE_APPROACH", c.approach) +
                                             Pointer("SLOPE_PRE_MAN_PTR", "managements\\default") +
                                             Pointer("SLOPE_POST_MAN_PTR", "managements\\default"));
        ASSERT_NE(stored, nullptr) << name;
        EXPECT_EQ(SlopeCore::Param(stored, "SLOPE_PRE_MAN_PTR")->GetStr(0), c.expected) << name;
        EXPECT_EQ(SlopeCore::Param(stored, "SLOPE_POST_MAN_PTR")->GetStr(0), c.expected) << name;
    }
}

TEST_F(SlopeObject, AStripSystemNeedsThreeBreaksOnAPieceBasedSlope) {
    // The system exists, so a pointer that comes back empty was cleared because of the breaks and
    // not because its file was lacking.
    catalog.File("strip-barrier-systems\\rows");
    struct Case {
        const char* approach;
        const char* expected;
    } cases[] = {
        {"SLOPE_APPROACH_LINEAR_PIECE_BASED", "#ENTRY_NONE"},
        {"SLOPE_APPROACH_BY_SEGMENT", "strip-barrier-systems\\rows"},
    };
    for (const Case& c : cases) {
        CFileObj* stored = Stored(std::string("strips ") + c.approach, 20231213,
                                         Choice("SLOPE_APPROACH", c.approach) +
                                             Pointer("STRIP_BARRIER_SYSTEM_PTR", "strip-barrier-systems\\rows"));
        ASSERT_NE(stored, nullptr) << c.approach;
        // Both slopes have fewer than three breaks, the state in question; only the piece-based
        // one loses its system for it.
        ASSERT_LT(SlopeCore::Param(stored, "MAN_NEW_USE_BREAK")->GetCount(), 3) << c.approach;
        EXPECT_EQ(SlopeCore::Param(stored, "STRIP_BARRIER_SYSTEM_PTR")->GetStr(0), c.expected) << c.approach;
    }
}

TEST_F(SlopeObject, ASegmentBasedSlopeGetsItsSegmentBottomsMatchedToFlowPaths) {
    // Not read with Stored, because the clean-up must wait until the segments and the slope length
    // have been written.
    CFileObj* stored = catalog.Slope("by segment", 20231213, Choice("SLOPE_APPROACH", "SLOPE_APPROACH_BY_SEGMENT"));
    ASSERT_NE(stored, nullptr);
    // Lengths, not positions: the segments end at 50 and 150 ft. With a slope of 150 ft, the
    // second ends at the bottom, where there is a flow path, and the first does not.
    SlopeCore::Put(stored, "SEG_HORIZ", {50, 100});
    SlopeCore::Param(stored, "SEG_HORIZ")->SetStoredData(true);  // as the read marks stored segments
    SlopeCore::Put(stored, "SLOPE_HORIZ", {150});
    SlopeCleanupFn(stored);
    CAttr* paths = SlopeCore::Param(stored, "SEG_FLOW_PATH_PTR");
    EXPECT_EQ(paths->GetStr(0), "#ENTRY_NONE") << "no flow path at 50 ft";
    EXPECT_NE(paths->GetStr(1), "#ENTRY_NONE") << "the bottom's flow path";
}

TEST_F(SlopeObject, ARockCoverBelowZeroIsZero) {
    CAttr* pointer = Param("SLOPE_ROCK_COVER_INPUTS_PTR");
    CSubObj* inputs = pointer->GetObj(0);
    ASSERT_NE(inputs, nullptr);
    CAttr* values = SlopeCore::Param(inputs, "SLOPE_ROCK_COVER_INPUTS_VAL");
    values->SetDimSize(3);
    const double stored[] = {-3, kNoValue, 12};
    for (int i = 0; i < 3; ++i) values->SetFloat(stored[i], i, 0, kVariantInterval, "U_PERCENT");
    // The clean-up is given the slope but must reach the rock cover values in the object it points
    // to. Both -3 and the no-value number become 0, while 12 stays.
    SlopeCleanupFn(slope);
    EXPECT_EQ(SlopeCore::Values(inputs, "SLOPE_ROCK_COVER_INPUTS_VAL", "U_PERCENT"), (std::vector<double>{0, 0, 12}));
}

TEST_F(SlopeObject, AnOldFlowPathListLosesItsDefaultTopEntryAndKeepsANamedOneAsTheUsers) {
    // The named flow path must exist as a file for the first row's entry to point to something.
    catalog.File("hydraulic-element-flow-paths\\named");
    struct Case {
        const char* top;
        // Expected kind of the top flow path after the clean-up: a named entry is kept as the
        // user's, a default one is replaced by a top path with the default file's name.
        int kind;
        const char* name;
    } cases[] = {
        {"hydraulic-element-flow-paths\\named", FLOW_PATH_USER, "hydraulic-element-flow-paths\\named"},
        {"#ENTRY_DEFAULT", FLOW_PATH_TOP, "hydraulic-element-flow-paths\\default"},
    };
    for (const Case& c : cases) {
        CFileObj* stored = catalog.Slope(std::string("old paths ") + c.name, 20040101);
        ASSERT_NE(stored, nullptr);
        // Rising from the top, falling to the bottom: flow paths at the top and the bottom.
        SlopeCore::Put(stored, "TOPO_HORIZ", {75, 75});
        // The heights below fit these steepnesses: 5 percent of 75 ft is 3.75 ft, up on the first
        // piece and down on the second.
        SlopeCore::Put(stored, "TOPO_STEEP", {-5, 5}, "U_PERCENT_SLOPE");
        SlopeCore::Put(stored, "TOPO_VERT", {-3.75, 3.75});
        SlopeCore::Put(stored, "FLOW_PATH_HORIZ", {0, 150});
        CAttr* names = SlopeCore::Param(stored, "HYD_ELEM_FLOW_PATH_PTR");
        names->SetCustom(true);
        names->SetStr(c.top, 0, 0, kVariantInterval, nullptr);
        names->SetStr("#ENTRY_DEFAULT", 1, 0, kVariantInterval, nullptr);
        SlopeCleanupFn(stored);
        // The positions are the same for both rows, so only the kind and the name checked below
        // tell a kept entry from a replaced one.
        EXPECT_EQ(SlopeCore::Values(stored, "FLOW_PATH_HORIZ"), (std::vector<double>{0, 150})) << c.top;
        CAttr* kinds = SlopeCore::Param(stored, "FLOW_PATH_TYPE");
        ASSERT_EQ(kinds->GetCount(), 2) << c.top;
        EXPECT_EQ(kinds->GetFloat(0, 0, kVariantInterval, nullptr), c.kind) << c.top;
        EXPECT_EQ(kinds->GetFloat(1, 0, kVariantInterval, nullptr), FLOW_PATH_BOTTOM) << c.top;
        EXPECT_EQ(SlopeCore::Param(stored, "HYD_ELEM_FLOW_PATH_PTR")->GetStr(0), c.name) << c.top;
    }
}

}  // namespace

TEST_F(SlopeObject, TheOkayOfTheStripBuildsViewAppliesItOnceThroughTheEngine) {
    // The slope and its single layer get the same length, the 95 ft that the strips have to fill
    // later.
    SlopeCore::Put(slope, "SLOPE_HORIZ", {95});
    SlopeCore::Put(slope, "MAN_HORIZ", {95});
    CSubObj* build = Param("SLOPE_MAN_STRIP_BUILD_PTR")->GetObj(0);
    ASSERT_NE(build, nullptr);
    // One set is 10 and 20 ft, with one management per strip. Three sets cover 90 ft of the 95,
    // and the next 10 ft strip is cut to the 5 ft left, which gives the seven widths expected
    // below.
    SlopeCore::Put(build, "MAN_STRIP_WIDTH_IN_SET", {10, 20});
    const char* managements[] = {"managements\\one", "managements\\two"};
    for (int row = 0; row < 2; ++row) {
        catalog.File(managements[row]);
        SlopeCore::Param(build, "MAN_STRIP_BUILD_MAN_PTR")->SetStr(managements[row], row, 0, kVariantInterval, nullptr);
    }
    // Lets the engine work off what the edits above have set going, so the check shows that widths
    // and managements alone build no strips.
    catalog.Run();
    EXPECT_EQ(SlopeCore::Values(slope, "MAN_HORIZ"), std::vector<double>{95}) << "nothing applied before the Okay";

    // Sets the apply mark; the strips themselves are built in the Run that follows.
    build->ConfirmModal();
    catalog.Run();
    EXPECT_EQ(SlopeCore::Values(slope, "MAN_HORIZ"), (std::vector<double>{10, 20, 10, 20, 10, 20, 5}));
    EXPECT_FALSE(build->TakeApplyPending()) << "the mark is taken";

    // Goes back to one layer and queues the build's dependent functions again. If the mark were
    // still set, this Run would split the 95 ft a second time.
    SlopeCore::Put(slope, "MAN_HORIZ", {95});
    Param("SLOPE_MAN_STRIP_BUILD_PTR")->AddParamsDepFnsToList(TRIGGER_EDIT, 0);
    catalog.Run();
    EXPECT_EQ(SlopeCore::Values(slope, "MAN_HORIZ"), std::vector<double>{95}) << "applied once per Okay";
}
