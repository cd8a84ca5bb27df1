// The positions of a profile's segments through the engine: a section walked from its top and a
// frontslope section from its last segment up, a network of input segments (a segment that
// drains nowhere, one fed by two halves), a loop of inputs that ends with one report, an input
// beyond the segments that stores nothing, the (day, segment) index, the centroid height
// weighted by the days' erosivity shares with a segment of no length; and the two routines of
// the input table, the upslope length and the tidy-up.
#include "science/erosion/positions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/core/orvix_core.h"
#include "tests/science/slope/day_inputs.h"
#include "tests/support/message_capture.h"
#include "science/common/input_segs.h"

namespace {

using testenv::ExpectNear;
using testenv::FillInput;
using testenv::MessageCapture;
using testenv::SlopeCore;

constexpr const char* kOutputs[] = {"SEG_LENGTH_TO_TOP",
                                    "SEG_LENGTH_TO_BOTTOM",
                                    "SEG_BOTTOM_LENGTH_TO_SECTION_BOTTOM",
                                    "SEG_BOTTOM_VERT_TO_SECTION_BOTTOM",
                                    "SEG_SECTION",
                                    "SEG_VERT_DIST_CENTROID_TO_SECTION_BOTTOM",
                                    "SIM_DAY_BY_SEG"};
constexpr int kEmpty = -1;

struct Positions : testenv::LayeredSlopeTest {
    MessageCapture messages;

    /// Each test stores its own profile.
    void SetUp() override {}
    void Profile(const std::vector<double>& lengths) {
        Store(lengths, {});
        // The daily centroids and erosion lengths are the test's own: neither the LS values
        // nor the runoff values, which tidy the input table, run here.
        FillInput(slope, "SEG_SIM_DAY_CENTROID_VAL", [](int, int) { return 0.0; }, "U_FOOT");
        FillInput(slope, "SEG_SIM_DAY_EROSION_LENGTH_TO_BOTTOM", [](int, int) { return 0.0; }, "U_FOOT");
        for (const char* name : kOutputs) SlopeCore::Param(slope, name);
        catalog.Run();
    }
    std::vector<double> Feet(const char* name) { return SlopeCore::Values(slope, name, "U_FOOT"); }
    /// The segments' input table: inputs[s] the (segment, portion) pairs of its first slots.
    void Inputs(const std::vector<std::vector<std::pair<int, double>>>& inputs) {
        auto slot = [&](int s, int j) { return j < static_cast<int>(inputs[s].size()) ? inputs[s][j] : std::pair<int, double>{kEmpty, 1.0}; };
        FillInput(slope, "SEG_INPUT_SEG_NUM", [&](int s, int j) { return slot(s, j).first; });
        FillInput(slope, "SEG_INPUT_SEG_PORTION", [&](int s, int j) { return slot(s, j).second; }, "U_FRACTION");
    }
    void BySegment() {
        CAttr* approach = SlopeCore::Param(slope, "SLOPE_APPROACH");
        approach->SetStr("SLOPE_APPROACH_BY_SEGMENT", 0, 0, kVariantInterval, nullptr);
        AnnounceChange(approach);
    }
};

TEST_F(Positions, ASectionIsWalkedFromItsTopAndAFrontslopeSectionFromItsLastSegmentUp) {
    Profile({30, 50, 70});
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<double> vert = Feet("SEG_VERT");
    const double drop = vert[0] + vert[1] + vert[2];
    const struct {
        int top, bottom, front;
        std::vector<double> toTop, toBottom, below, vertBelow;
    } cases[] = {
        {0, 2, 0, {0, 30, 80}, {30, 80, 150}, {120, 70, 0}, {drop - vert[0], vert[2], 0}},
        {2, 0, 1, {120, 70, 0}, {150, 120, 70}, {0, 30, 80}, {0, vert[0], vert[0] + vert[1]}},
    };
    for (const auto& c : cases) {
        FillInput(slope, "TOP_SEG_IN_SECTION", [&](int, int) { return c.top; });
        FillInput(slope, "BOTTOM_SEG_IN_SECTION", [&](int, int) { return c.bottom; });
        FillInput(slope, "FRONTSLOPE_SECTION", [&](int, int) { return c.front; });
        FillInput(slope, "SECTION_LENGTH", [](int, int) { return 150.0; }, "U_FOOT");
        FillInput(slope, "SECTION_VERT", [&](int, int) { return drop; }, "U_FOOT");
        catalog.Run();
        const std::string what = "frontslope " + std::to_string(c.front);
        ExpectNear(Feet("SEG_LENGTH_TO_TOP"), c.toTop, what + " to top");
        ExpectNear(Feet("SEG_LENGTH_TO_BOTTOM"), c.toBottom, what + " to bottom");
        ExpectNear(Feet("SEG_BOTTOM_LENGTH_TO_SECTION_BOTTOM"), c.below, what + " below");
        ExpectNear(Feet("SEG_BOTTOM_VERT_TO_SECTION_BOTTOM"), c.vertBelow, what + " drop below");
        EXPECT_EQ(SlopeCore::Values(slope, "SEG_SECTION", nullptr), std::vector<double>(3, 0.0)) << what;
    }
}

TEST_F(Positions, ANetworkSumsTheReceiversBelowAndThePortionsOfTheInputsAbove) {
    Profile({15, 30, 60, 45});
    ASSERT_FALSE(HasFatalFailure());
    BySegment();
    // 0 feeds 1; 1 and 2 feed 3 by halves; 3 drains nowhere.
    Inputs({{}, {{0, 1.0}}, {}, {{1, 0.5}, {2, 0.5}}});
    catalog.Run();
    const std::vector<double> vert = Feet("SEG_VERT");
    ExpectNear(Feet("SEG_LENGTH_TO_TOP"), {0, 15, 0, 0.5 * 45 + 0.5 * 60}, "to top");
    ExpectNear(Feet("SEG_LENGTH_TO_BOTTOM"), {15, 45, 60, 97.5}, "to bottom");
    ExpectNear(Feet("SEG_BOTTOM_LENGTH_TO_SECTION_BOTTOM"), {75, 45, 45, 0}, "below");
    ExpectNear(Feet("SEG_BOTTOM_VERT_TO_SECTION_BOTTOM"), {vert[1] + vert[3], vert[3], vert[3], 0}, "drop below");
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{});
}

TEST_F(Positions, ALoopOfInputsEndsEachWalkWhereItClosesWithOneReport) {
    Profile({50, 100});
    ASSERT_FALSE(HasFatalFailure());
    BySegment();
    Inputs({{{1, 1.0}}, {{0, 1.0}}});
    catalog.Run();
    ExpectNear(Feet("SEG_BOTTOM_LENGTH_TO_SECTION_BOTTOM"), {150, 150}, "each walk meets both segments once");
    ExpectNear(Feet("SEG_LENGTH_TO_TOP"), {0, 50}, "an input not yet placed counts nothing");
    int told = 0;
    for (const std::string& key : MessageCapture::Keys()) told += key == "MB_SEG_INPUT_LOOP";
    EXPECT_GE(told, 1);

    // An input numbered beyond the segments is left out, with one report.
    MessageCapture::asked.clear();
    Inputs({{}, {{7, 1.0}}});
    catalog.Run();
    ExpectNear(Feet("SEG_LENGTH_TO_TOP"), {0, 0}, "no input");
    ExpectNear(Feet("SEG_BOTTOM_LENGTH_TO_SECTION_BOTTOM"), {0, 0}, "no receiver");
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_SEG_INPUT_BEYOND_SEGMENTS"});
}

TEST_F(Positions, TheIndexOfDayAndSegmentRunsOverTheDaysOfEachSegment) {
    Profile({25, 50, 75});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(days, 365);
    CAttr* index = SlopeCore::Param(slope, "SIM_DAY_BY_SEG");
    const struct {
        int day, segment, index;
    } cases[] = {{3, 2, 733}, {0, 0, 0}, {364, 0, 364}, {0, 1, 365}, {364, 2, 1094}};
    for (const auto& c : cases)
        EXPECT_EQ(index->GetFloat(c.day, c.segment, kVariantInterval, nullptr), c.index) << c.day << ", " << c.segment;
}

TEST_F(Positions, TheCentroidIsWeightedByTheDaysSharesAndASegmentWithoutLengthHasItAtItsBottom) {
    Profile({50, 100});
    ASSERT_FALSE(HasFatalFailure());
    FillInput(slope, "SIM_DAY_EI", [](int d, int) { return d == 0 ? 0.01 : d == 1 ? 0.03 : 0; }, "U_FRACTION");
    const double centroids[2][2] = {{20, 40}, {100, 140}};
    FillInput(slope, "SEG_SIM_DAY_CENTROID_VAL", [&](int d, int s) { return d < 2 ? centroids[s][d] : 999; }, "U_FOOT");
    catalog.Run();
    const std::vector<double> vert = Feet("SEG_VERT"), below = Feet("SEG_BOTTOM_VERT_TO_SECTION_BOTTOM");
    const double c0 = (0.01 * 20 + 0.03 * 40) / 0.04, c1 = (0.01 * 100 + 0.03 * 140) / 0.04;
    ExpectNear(Feet("SEG_VERT_DIST_CENTROID_TO_SECTION_BOTTOM"),
               {below[0] + (50 - c0) / 50 * vert[0], below[1] + (150 - c1) / 100 * vert[1]}, "weighted centroids");

    // Segments of the user's own: a piece-based build would write its lengths over the
    // stored ones whenever it reruns.
    BySegment();
    FillInput(slope, "SEG_HORIZ", [](int s, int) { return s == 0 ? 0.0 : 100.0; }, "U_FOOT");
    catalog.Run();
    EXPECT_DOUBLE_EQ(Feet("SEG_VERT_DIST_CENTROID_TO_SECTION_BOTTOM")[0], Feet("SEG_BOTTOM_VERT_TO_SECTION_BOTTOM")[0]);
}

TEST_F(Positions, DaysWithoutACentroidAreLeftOutAndASegmentWithNoneHasItAtItsBottom) {
    Profile({50, 100});
    ASSERT_FALSE(HasFatalFailure());
    FillInput(slope, "SIM_DAY_EI", [](int d, int) { return d == 0 ? 0.01 : d == 1 ? 0.03 : 0; }, "U_FRACTION");
    // Segment 0 has a centroid on day 1 only; segment 1, as every segment of a slope by cells,
    // on no day.
    FillInput(slope, "SEG_SIM_DAY_CENTROID_VAL", [&](int d, int s) { return s == 0 && d == 1 ? 40.0 : kNoValueFloat; },
              "U_FOOT");
    catalog.Run();
    const std::vector<double> vert = Feet("SEG_VERT"), below = Feet("SEG_BOTTOM_VERT_TO_SECTION_BOTTOM");
    ExpectNear(Feet("SEG_VERT_DIST_CENTROID_TO_SECTION_BOTTOM"), {below[0] + (50 - 40.0) / 50 * vert[0], below[1]},
               "the days with a centroid");
}

TEST_F(Positions, TheUpslopeLengthFollowsTheInputsAboveASegment) {
    Profile({15, 30, 60, 45});
    ASSERT_FALSE(HasFatalFailure());
    // 1 also names 3, below it, which does not count.
    Inputs({{}, {{0, 1.0}, {3, 1.0}}, {}, {{1, 0.5}, {2, 0.5}}});
    const double expected[] = {0, 15, 0, (30 + 15) + 60};
    for (int n = 0; n < 4; ++n) EXPECT_DOUBLE_EQ(SegUpslopeLength(slope, n), expected[n]) << n;
    EXPECT_EQ(SegUpslopeLength(slope, 9), 0);
}

TEST_F(Positions, TheTidyUpKeepsEveryInputAboveItsSegmentAndEmptiesRepeats) {
    Profile({30, 30, 30, 30, 30});
    ASSERT_FALSE(HasFatalFailure());
    Inputs({{{0, 1}}, {{1, 1}, {0, 1}}, {{4, 1}}, {}, {{2, 1}, {2, 1}, {3, 1}}});
    SegInputNumsTidy(slope, 5);
    CAttr* numbers = SlopeCore::Param(slope, "SEG_INPUT_SEG_NUM");
    const std::vector<std::vector<int>> expected = {{kEmpty}, {0, kEmpty}, {1}, {}, {2, kEmpty, 3}};
    for (int s = 0; s < 5; ++s) {
        for (int j = 0; j < static_cast<int>(expected[s].size()); ++j)
            EXPECT_EQ(numbers->GetFloat(s, j, kVariantInterval, nullptr), expected[s][j]) << "segment " << s << " slot " << j;
        for (int j = static_cast<int>(expected[s].size()); j < 8; ++j)
            EXPECT_EQ(numbers->GetFloat(s, j, kVariantInterval, nullptr), kEmpty) << "segment " << s << " slot " << j;
    }
}

}  // namespace
