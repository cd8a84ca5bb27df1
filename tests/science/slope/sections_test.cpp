// The sections of a slope profile: the breaks from the flow paths, rising stretches and the
// outlet, the cut into sections (frontslopes, duplicate and stray breaks), the outputs stored by
// the engine, and a flow path added on the edit road.
#include "science/slope/sections.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "science/slope/flow_paths.h"
#include "tests/science/slope/profile_record.h"
#include "tests/science/slope/slope_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::MessageCapture;
using testenv::SlopeCore;

/// Segments of equal length (feet), one per steepness (percent), over a slope of their total.
SectionProfile Profile(const std::vector<double>& steeps, double each, const std::vector<double>& flowPaths) {
    // The three lists stay parallel: entry i of each describes the same segment, counted from the
    // top.
    SectionProfile profile;
    for (double steep : steeps) {
        profile.horiz.push_back(each);
        // The drop is signed: 6 % over 150 ft gives 9 ft, and -5 % over 50 ft gives -2.5 ft, so a
        // rising segment carries a negative drop.
        profile.vert.push_back(steep / 100 * each);
        profile.steep.push_back(steep);
    }
    profile.flowPaths = flowPaths;
    // The slope length is taken from the segments, so the two agree in every case and only the
    // flow paths can place a break off a segment's end.
    profile.slopeLength = each * static_cast<double>(steeps.size());
    return profile;
}

/// A section as the tests state it: first and last segment, where flow enters and leaves,
/// frontslope, length, drop and the flow path at the outlet.
struct Expected {
    // Segments count from 0. On a frontslope water runs back towards the top of the profile, so
    // top equals last and bottom equals first; otherwise top equals first and bottom equals last.
    int first, last, top, bottom;
    bool frontslope;
    double length, vert;
    // Counted from 1 in the flow-path list. An outlet that meets no listed flow path gets the
    // list's size plus one, so an empty list gives 1.
    int flowPathBelow;
};

// SectionBreaks and SectionsCut are checked on the same profile, because a break may stand in the
// first result and still open no section in the second.
TEST(SectionCut, BreaksAndSectionsFollowFlowPathsRisingStretchesAndTheOutlet) {
    struct Case {
        const char* what;
        std::vector<double> steeps;
        double each;
        std::vector<double> flowPaths;
        // Distances in feet from the top of the slope.
        std::vector<double> breaks;
        std::vector<Expected> sections;
    };
    // In the four-segment case the rise ends at 150 ft and breaks there, while its start at 100
    // ft, without a flow path, does not. Segments 0 to 2 therefore form one frontslope with a net
    // drop of 2.5 + 2.5 - 2.5 = 2.5 ft. It leaves at 0 ft, where no flow path lies, hence number 2
    // with one path listed.
    const Case cases[] = {
        {"a flow path at the bottom of a uniform slope", {6}, 150, {150}, {150}, {{0, 0, 0, 0, false, 150, 9, 1}}},
        {"a flow path at 0.05 ft is no break", {6}, 150, {0.05, 150}, {150}, {{0, 0, 0, 0, false, 150, 9, 2}}},
        {"falling, falling, rising, falling",
         {5, 5, -5, 5},
         50,
         {200},
         {150, 200},
         {{0, 2, 2, 0, true, 150, 2.5, 2}, {3, 3, 3, 3, false, 50, 2.5, 1}}},
        {"a last rising segment adds the slope length",
         {5, -5},
         50,
         {50},
         {50, 100},
         {{0, 0, 0, 0, false, 50, 2.5, 1}, {1, 1, 1, 1, true, 50, -2.5, 1}}},
        {"no flow path at all: the outlet", {6}, 150, {}, {150}, {{0, 0, 0, 0, false, 150, 9, 1}}},
        {"a rising stretch without a break beyond it, and the outlet",
         {5, -5, 5},
         50,
         {50},
         {50, 100, 150},
         {{0, 0, 0, 0, false, 50, 2.5, 1}, {1, 1, 1, 1, true, 50, -2.5, 1}, {2, 2, 2, 2, false, 50, 2.5, 2}}},
        {"a duplicate break opens no empty section",
         {6, 6},
         75,
         {75, 75.05, 150},
         {75, 75.05, 150},
         {{0, 0, 0, 0, false, 75, 4.5, 1}, {1, 1, 1, 1, false, 75, 4.5, 3}}},
        {"a duplicate break keeps the next break",
         {6, 6, 6},
         50,
         {50, 50.05, 100, 150},
         {50, 50.05, 100, 150},
         {{0, 0, 0, 0, false, 50, 3, 1}, {1, 1, 1, 1, false, 50, 3, 3}, {2, 2, 2, 2, false, 50, 3, 4}}},
    };
    for (const Case& c : cases) {
        const SectionProfile profile = Profile(c.steeps, c.each, c.flowPaths);
        // Exact comparison also pins the near duplicates: 75 and 75.05 both remain in the list,
        // and it is the cut that makes one section end of them.
        EXPECT_EQ(SectionBreaks(profile), c.breaks) << c.what;
        // Starts at the opposite of the expected result, so the check fails if the cut leaves the
        // flag unwritten.
        bool outOfOrder = true;
        const std::vector<SlopeSection> sections = SectionsCut(profile, outOfOrder);
        EXPECT_FALSE(outOfOrder) << c.what;
        // The counts must match before the loop indexes the expected sections by the same k.
        ASSERT_EQ(sections.size(), c.sections.size()) << c.what;
        for (size_t k = 0; k < sections.size(); ++k) {
            const SlopeSection& s = sections[k];
            const Expected& e = c.sections[k];
            const std::string at = std::string(c.what) + ", section " + std::to_string(k);
            EXPECT_EQ(s.first, e.first) << at;
            EXPECT_EQ(s.last, e.last) << at;
            EXPECT_EQ(s.top, e.top) << at;
            EXPECT_EQ(s.bottom, e.bottom) << at;
            EXPECT_EQ(s.frontslope, e.frontslope) << at;
            EXPECT_NEAR(s.length, e.length, 1e-9) << at;
            EXPECT_NEAR(s.vert, e.vert, 1e-9) << at;
            EXPECT_EQ(s.flowPathBelow, e.flowPathBelow) << at;
        }
    }
}

// The segments end at 50, 100 and 150 ft. With breaks at 100, 50, 150 the 50 lies behind a section
// already closed at segment 1, so the sections end at segments 1 and 2; 170 ft lies past the last
// segment and adds none.
TEST(SectionCut, BreaksOutOfOrderOrBeyondTheSegmentsAreLeftOutAndTold) {
    struct Case {
        const char* what;
        std::vector<double> flowPaths;
        std::vector<int> lasts;
    };
    const Case cases[] = {
        {"a break above the one before it", {100, 50, 150}, {1, 2}},
        {"a break beyond the slope's end", {100, 150, 170}, {1, 2}},
    };
    for (const Case& c : cases) {
        // Starts false, so a true result can only come from the cut.
        bool outOfOrder = false;
        const std::vector<SlopeSection> sections = SectionsCut(Profile({6, 6, 6}, 50, c.flowPaths), outOfOrder);
        EXPECT_TRUE(outOfOrder) << c.what;
        std::vector<int> lasts;
        for (const SlopeSection& s : sections) lasts.push_back(s.last);
        EXPECT_EQ(lasts, c.lasts) << c.what;
    }
}

// Reads the first index of a parameter over its whole count, with no unit conversion.
std::vector<int> Ints(CSubObj* slope, const char* name) {
    CAttr* attr = SlopeCore::Param(slope, name);
    std::vector<int> values;
    // The cast drops any fraction, so this suits only counts, segment numbers and 0/1 marks.
    for (int i = 0; i < attr->GetCount(); ++i)
        values.push_back(static_cast<int>(attr->GetFloat(i, 0, kVariantInterval, nullptr)));
    return values;
}

constexpr const char* kSectionOutputs[] = {"NUM_SECTIONS",     "TOP_SEG_IN_SECTION", "BOTTOM_SEG_IN_SECTION",
                                           "SEG_IS_SECTION_BOTTOM", "SECTION_LENGTH", "SECTION_VERT",
                                           "FRONTSLOPE_SECTION", "NUM_FLOW_PATH_BELOW_SECTION"};

struct Sections : ::testing::Test {
    SlopeCore catalog;
    MessageCapture messages;
    // Null until Build has made the slope; the tests read it only after that call.
    CFileObj* slope = nullptr;

    /// A slope of topography layers (feet, percent) with its flow-path list (positions and
    /// kinds), the section outputs bound and the engine run.
    void Build(const std::vector<double>& lengths, const std::vector<double>& steeps,
               const std::vector<double>& flowPaths, const std::vector<int>& kinds) {
        ASSERT_TRUE(catalog.Started());
        slope = catalog.Slope("sections", 20231213, testenv::ProfileRecord(lengths, steeps));
        ASSERT_NE(slope, nullptr);
        FlowPathList list;
        // Positions and kinds pair up by index, so kinds needs at least as many entries as
        // flowPaths.
        for (size_t i = 0; i < flowPaths.size(); ++i) list.Append(flowPaths[i], kinds[i], FlowPathDefaultName());
        // The list has to be stored before the run, since the sections are cut from it.
        FlowPathsStore(slope, list);
        // The record holds no flow-path list for its topography, which the clean-up on load
        // reports; the messages checked are those of the run.
        MessageCapture::asked.clear();
        for (const char* name : kSectionOutputs) SlopeCore::Param(slope, name);
        catalog.Run();
    }
};

// Breaks fall at 100 ft (flow path), 150 ft (end of the rise) and 200 ft (bottom). Unlike the same
// steepnesses with a path at 200 ft only, the path at 100 ft separates the falling pair from the
// frontslope.
TEST_F(Sections, TheEngineStoresEachSectionWithItsOutletAndSegmentMarks) {
    Build({50, 50, 50, 50}, {5, 5, -5, 5}, {100, 200}, {FLOW_PATH_LOW_POINT, FLOW_PATH_BOTTOM});
    EXPECT_EQ(SlopeCore::Param(slope, "NUM_SECTIONS")->GetCount(), 3);
    EXPECT_EQ(Ints(slope, "TOP_SEG_IN_SECTION"), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(Ints(slope, "BOTTOM_SEG_IN_SECTION"), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Ints(slope, "FRONTSLOPE_SECTION"), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(Ints(slope, "SEG_IS_SECTION_BOTTOM"), (std::vector<int>{0, 1, 1, 1}));
    // The frontslope, segment 2, drains back to 100 ft, so it shares flow path 1 with the section
    // above it.
    EXPECT_EQ(Ints(slope, "NUM_FLOW_PATH_BELOW_SECTION"), (std::vector<int>{1, 1, 2}));
    EXPECT_EQ(SlopeCore::Values(slope, "SECTION_LENGTH"), (std::vector<double>{100, 50, 50}));
    const std::vector<double> drops = SlopeCore::Values(slope, "SECTION_VERT");
    ASSERT_EQ(drops.size(), 3u);
    EXPECT_NEAR(drops[1], -2.5, 1e-9) << "a frontslope section rises";
    // NUM_SECTIONS holds one entry per section, numbered from 1, so its count and not its first
    // value tells how many there are.
    EXPECT_EQ(Ints(slope, "NUM_SECTIONS"), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(MessageCapture::Keys().empty()) << testing::PrintToString(MessageCapture::Keys());
}

TEST_F(Sections, AFlowPathAddedOnTheEditRoadGivesTwoSectionsAfterTheNextRun) {
    Build({150}, {6}, {150}, {FLOW_PATH_BOTTOM});
    ASSERT_EQ(SlopeCore::Param(slope, "NUM_SECTIONS")->GetCount(), 1);
    // A row inserted at the top takes the middle of the slope's first stretch.
    ASSERT_EQ(UserCmdResizeDim(SlopeCore::Param(slope, "NUM_FLOW_PATHS"), "", 0, false), 1);
    catalog.Run();
    // The new row goes in ahead of the bottom one at 150 / 2 = 75 ft, which makes the bottom flow
    // path number 2.
    EXPECT_EQ(SlopeCore::Values(slope, "FLOW_PATH_HORIZ"), (std::vector<double>{75, 150}));
    // The one topography layer now gives two segments, split at the new flow path, so the first
    // section can end on a segment's end.
    EXPECT_EQ(SlopeCore::Values(slope, "SEG_HORIZ"), (std::vector<double>{75, 75}));
    EXPECT_EQ(SlopeCore::Values(slope, "SECTION_LENGTH"), (std::vector<double>{75, 75}));
    EXPECT_EQ(Ints(slope, "NUM_FLOW_PATH_BELOW_SECTION"), (std::vector<int>{1, 2}));
    EXPECT_EQ(Ints(slope, "SEG_IS_SECTION_BOTTOM"), (std::vector<int>{1, 1}));
}

}  // namespace
