// The slope approach on the built-in catalogs: the changes of approach a slope allows after
// its first one, the first approach as the interlock and the calculation record it, and the
// input segments a segment may take.
#include "science/slope/slope_approach.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/core/sub_obj.h"
#include "science/common/slope_params.h"
#include "tests/science/slope/slope_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::MessageCapture;
using testenv::SlopeCore;

constexpr const char* kPiece = "SLOPE_APPROACH_LINEAR_PIECE_BASED";
constexpr const char* kSegmentBased = "SLOPE_APPROACH_LINEAR_SEGMENT_BASED";
constexpr const char* kBySegment = "SLOPE_APPROACH_BY_SEGMENT";
constexpr const char* kByCell = "SLOPE_APPROACH_BY_CELL";

struct SlopeApproach : testenv::SlopeTest {
    MessageCapture messages;
    CAttr* Param(const char* name) { return SlopeCore::Param(slope, name); }
    /// The initial approach as the engine has it: reading it binds its calculation.
    std::string Initial() { return Param("SLOPE_APPROACH_INITIAL")->GetStr(0); }
    /// The initial approach before anything binds it.
    std::string Unbound() { return ChoiceOrDefault(slope->GetAttr("SLOPE_APPROACH_INITIAL", GA_CREATE)); }
    /// Types an approach through the edit road: 1 stored, -1 refused.
    int Choose(const char* approach) { return Param("SLOPE_APPROACH")->DoCmdSetStr(approach, 0, 1, kVariantInterval, nullptr); }
    void FreshSlope(const std::string& name) {
        slope = catalog.Slope(name);
        ASSERT_NE(slope, nullptr);
    }
};

TEST_F(SlopeApproach, ASlopeKeepsToItsFirstApproachOrGoesByCellOrFromLinearBySegment) {
    for (const char* approach : {kSegmentBased, kBySegment, kByCell}) {
        FreshSlope(std::string("new ") + approach);
        EXPECT_EQ(Unbound(), "SLOPE_APPROACH_UNSET");
        EXPECT_EQ(Choose(approach), 1) << "a new slope takes " << approach;
        // By cells a slope never starts: its cells are built from its pieces.
        EXPECT_EQ(Initial(), approach == std::string(kByCell) ? kPiece : approach)
            << "the interlock records the first approach";
    }
    EXPECT_TRUE(MessageCapture::asked.empty());

    struct Case {
        const char* initial;
        const char* wanted;
        bool allowed;
    } cases[] = {
        {kPiece, kSegmentBased, false}, {kPiece, kBySegment, true},      {kPiece, kByCell, true},
        {kPiece, kPiece, true},         {kSegmentBased, kBySegment, true}, {kSegmentBased, kPiece, false},
        {kBySegment, kPiece, false},    {kBySegment, kSegmentBased, false}, {kByCell, kBySegment, false},
        {kByCell, kByCell, true},
    };
    for (const Case& c : cases) {
        FreshSlope(std::string(c.initial) + " to " + c.wanted);
        // The default approach stores nothing; its first calculation records it. A first
        // approach by cells is that of a stored slope: stored as such.
        if (c.initial == std::string(kByCell)) {
            ASSERT_EQ(Choose(c.initial), 1);
            ASSERT_EQ(Param("SLOPE_APPROACH_INITIAL")->SetStr(kByCell, 0, 0, kVariantInterval, nullptr), 1);
        } else {
            ASSERT_EQ(Choose(c.initial), c.initial == std::string(kPiece) ? 0 : 1);
        }
        ASSERT_EQ(Initial(), c.initial);
        MessageCapture::asked.clear();
        EXPECT_EQ(Choose(c.wanted) != -1, c.allowed) << c.initial << " to " << c.wanted;
        EXPECT_EQ(Param("SLOPE_APPROACH")->GetStr(0), c.allowed ? c.wanted : c.initial);
        EXPECT_EQ(Initial(), c.initial) << "the first approach stays";
        if (c.allowed) {
            EXPECT_TRUE(MessageCapture::asked.empty()) << c.initial << " to " << c.wanted;
            continue;
        }
        ASSERT_FALSE(MessageCapture::asked.empty());
        EXPECT_EQ(MessageCapture::asked[0].text, "MB_BAD_SLOPE_APPROACH");
        EXPECT_EQ(MessageCapture::asked[0].arg1, c.initial);
        EXPECT_EQ(MessageCapture::asked[0].arg2, c.wanted);
        EXPECT_EQ(MessageCapture::asked[0].type, 22u);
    }
}

TEST_F(SlopeApproach, AFirstApproachByCellIsCalculatedAsPieceBased) {
    CAttr* approach = Param("SLOPE_APPROACH");
    approach->SetCustom(true);
    approach->SetStr(kByCell, 0, 0, kVariantInterval, nullptr);
    CAttr* initial = Param("SLOPE_APPROACH_INITIAL");
    EXPECT_EQ(initial->GetCalcFnName(), "FN_SLOPE_APPROACH_INITIAL");
    catalog.Run();
    EXPECT_EQ(Initial(), kPiece);

    // Once set, it stays whatever the approach becomes.
    approach->SetStr(kBySegment, 0, 0, kVariantInterval, nullptr);
    approach->AddParamsDepFnsToList(0, 0);
    catalog.Run();
    EXPECT_EQ(Initial(), kPiece);
}

TEST_F(SlopeApproach, AnInputSegmentLiesAboveTheSegmentItFeeds) {
    // Input segments are the user's by segment only.
    slope = catalog.Slope("by segment", 20231213, std::string("<Lst><Name>SLOPE_APPROACH</Name><Data>'") + kBySegment +
                                                      "'</Data></Lst>");
    ASSERT_NE(slope, nullptr);
    SlopeCore::Put(slope, "SEG_HORIZ", {10, 10, 10, 10, 10});
    CAttr* inputs = Param("SEG_INPUT_SEG_NUM");
    const int segments = 5, segment = 3, slot = 2;
    const int cell = segment + slot * segments;
    struct Case {
        const char* typed;
        bool accepted;
    } cases[] = {{"0", true}, {"1", true}, {"2", true}, {"3", false}, {"7", false}, {"-1", true}, {"4", false}};
    for (const Case& c : cases) {
        inputs->SetFloat(5, segment, slot, kVariantInterval, nullptr);
        MessageCapture::asked.clear();
        const int result = inputs->DoCmdSetStr(c.typed, cell, 0, kVariantInterval, nullptr);
        EXPECT_EQ(result, c.accepted ? 1 : -1) << c.typed;
        const double expected = c.accepted ? std::stod(c.typed) : -1;
        EXPECT_EQ(inputs->GetFloat(segment, slot, kVariantInterval, nullptr), expected) << c.typed;
        if (!c.accepted) {
            ASSERT_FALSE(MessageCapture::asked.empty()) << c.typed;
            EXPECT_EQ(MessageCapture::asked[0].text, "MB_VALUE_DATA_OUT_OF_RANGE_RESET") << c.typed;
        }
    }
    // Without segments no input number is taken.
    EXPECT_EQ(ValidateSegInputSegNum(inputs, "-1", 0, 0), 1);
    SlopeCore::Param(slope, "SEGMENT")->SetDimSize(0);
    EXPECT_EQ(ValidateSegInputSegNum(inputs, "0", 0, 0), 0);
}

}  // namespace
