// The segment-form frame on a core of the test's own catalog: each segment's block of days
// (rotating and not, merged, negative and missing inputs), the reuse offer, the spin-up with its
// bound, the block copied forward over every day, the day walk and the by-cell branch.
#include "science/residue/seg_cover_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_attr.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "tests/support/catalog_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::CatalogCore;
using testenv::MessageCapture;

/// Whether the key was asked while the capture lives.
bool Asked(const char* key) {
    // The keys are taken at the moment of the call, so a message asked later is missed; call it
    // after the step under test.
    const std::vector<std::string> keys = MessageCapture::Keys();
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// SEG_SIM_DAY_VALUE is laid out by day first and segment second, which is the index order used by
// At and by the writes below. SEG_MAN_LAYER defaults to 0 and MAN_ROTATION_CHOICE to YES, so a
// segment a test leaves alone is on layer 0 and rotates.
const char kCatalog[] = R"(
  <Obj Name="SLOPE">
    <Lst Name="SLOPE_APPROACH" Default="SLOPE_APPROACH_LINEAR_PIECE_BASED"/>
    <Choices Attr="SLOPE_APPROACH">"SLOPE_APPROACH_LINEAR_PIECE_BASED", "SLOPE_APPROACH_BY_CELL"</Choices>
    <Int Name="SLOPE_SIM_HAS_CHANGED" Min="0" Default="0" Max="1"/>
    <Int Name="DAY_IN_SIM" Min="0" Default="0" Max="1000000"/>
    <Int Name="SEGMENT" Min="0" Default="1" Max="1000"/>
    <Int Name="MAN_LAYER" Min="0" Default="1" Max="1000"/>
    <Flt Name="SEG_SIM_DAY_VALUE" Min="-1e9" Default="0" Max="1e9" d0="DAY_IN_SIM" d1="SEGMENT"/>
    <ObR Name="SEG_MAN" Obj="MANAGEMENT" d0="SEGMENT"/>
    <Flags>ACF_ALLOW_NONE</Flags>
    <Int Name="SEG_MAN_LAYER" Min="0" Default="0" Max="100" d0="SEGMENT"/>
    <Int Name="SLOPE_MAN_YRS_OFFSET" Min="-100" Default="0" Max="100" d0="MAN_LAYER"/>
    <Lst Name="MAN_ROTATION_CHOICE" Default="YES" d0="MAN_LAYER"/>
    <Choices Attr="MAN_ROTATION_CHOICE">"YES", "NO", "NO_WITH_MERGE"</Choices>
    <Int Name="DAY_IN_THIS_MAN" Min="0" Default="0" Max="1000000" d0="MAN_LAYER"/>
    <Int Name="MAN_JULIAN_DAY_FIRST_OP" Min="-100000" Default="1" Max="100000" d0="MAN_LAYER"/>
    <Int Name="JULIAN_DAY_FIRST_OP_FIRST_MAN" Min="-100000" Default="1" Max="100000"/>
    <ObR Name="MERGE_MAN_PTR" Obj="MANAGEMENT" d0="MAN_LAYER"/>
    <Flags>ACF_ALLOW_NONE</Flags>
    <Int Name="SIM_DAY_START_MAN" Min="-100000" Default="0" Max="100000" d0="MAN_LAYER"/>
  </Obj>
)";

// Three segments that all hold corn, two management layers, and a simulation of 3650 days. Only
// layer 1 has a merge management, so a test that wants the merged one must put its segment on that
// layer.
class SegCoverFrameTest : public ::testing::Test {
protected:
    // The dimensions are sized before any entry is set, because the entries are addressed by
    // segment and layer. The first Days call comes while value is still null, so its count check
    // is skipped there.
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        slope = catalog.Obj("SLOPE", "profiles\\frame");
        corn = catalog.Obj("MANAGEMENT", "managements\\corn");
        merged = catalog.Obj("MANAGEMENT", "managements\\merged");
        Days(3650);
        CatalogCore::Attr(slope, "SEGMENT")->SetDimSize(3);
        CatalogCore::Attr(slope, "MAN_LAYER")->SetDimSize(2);
        for (int s = 0; s < 3; ++s) CatalogCore::Attr(slope, "SEG_MAN")->SetEntryObj(s, corn);
        CatalogCore::Attr(slope, "MERGE_MAN_PTR")->SetEntryObj(1, merged);
        value = CatalogCore::Attr(slope, "SEG_SIM_DAY_VALUE");
        for (int layer = 0; layer < 2; ++layer) Set("DAY_IN_THIS_MAN", layer, 730);
    }
    // Resizes the simulation. Once value is known, the count must be days times the three
    // segments, for example 729 days give 2187 entries; this shows that the output follows the
    // dimension.
    void Days(int n) {
        CatalogCore::Attr(slope, "DAY_IN_SIM")->SetDimSize(n);
        if (value) ASSERT_EQ(value->GetCount(), n * 3);
    }
    void Set(const char* name, int index, double number) {
        CatalogCore::Attr(slope, name)->SetFloat(number, index, 0, kVariantInterval, nullptr);
    }
    void Choice(int layer, const char* text) {
        CatalogCore::Attr(slope, "MAN_ROTATION_CHOICE")->SetStr(text, layer, 0, kVariantInterval, nullptr);
    }
    double At(int day, int s) { return value->GetFloat(day, s, kVariantInterval, nullptr); }

    CatalogCore catalog{kCatalog};
    CSubObj* slope = nullptr;
    CSubObj* corn = nullptr;
    CSubObj* merged = nullptr;
    CAttr* value = nullptr;
};

// Start of a rotating block: 365 x offset + first operation day - that of the first management,
// wrapped into 0..3649. So 730 + 100 - 1 = 829, 0 + 1 - 200 = -199 wraps to 3451, and 3650 + 1 - 1
// wraps to 0. A block that does not rotate runs from its start day to the end: 3650 - 365 = 3285
// days, and -10 becomes day 3640 with 10 days left.
TEST_F(SegCoverFrameTest, TheBlockOfEachSegment) {
    struct Case {
        const char* what;
        const char* choice;
        double offset, firstOp, firstOpFirstMan, daysInMan, simDayStart;
        bool rotating;
        int start, blockDays;
        bool mergedMan;
    };
    const Case cases[] = {
        {"rotation: 365 x offset + first op - first op of the first management", "YES", 2, 100, 1, 730, 0, true,
         829, 730, false},
        {"negative offsets count as 0", "YES", -3, 100, 1, 730, 0, true, 99, 730, false},
        {"a start before day 0 wraps into the simulation", "YES", 0, 1, 200, 730, 0, true, 3451, 730, false},
        {"a start beyond the end wraps too", "YES", 10, 1, 1, 730, 0, true, 0, 730, false},
        {"no rotation length: one cycle over the simulation", "YES", 0, 1, 1, 0, 0, true, 0, 3650, false},
        {"not rotating: its own start day to the end", "NO", 2, 100, 1, 730, 365, false, 365, 3285, false},
        {"a negative start day wraps", "NO", 0, 1, 1, 730, -10, false, 3640, 10, false},
        {"merged: the merge management is stepped", "NO_WITH_MERGE", 0, 1, 1, 730, 730, false, 730, 2920, true},
    };
    // One capture spans the loop, so the message asked in the case with no rotation length is
    // still held when the check after the loop looks for it.
    MessageCapture messages;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Choice(1, c.choice);
        Set("SLOPE_MAN_YRS_OFFSET", 1, c.offset);
        Set("MAN_JULIAN_DAY_FIRST_OP", 1, c.firstOp);
        Set("JULIAN_DAY_FIRST_OP_FIRST_MAN", 0, c.firstOpFirstMan);
        Set("DAY_IN_THIS_MAN", 1, c.daysInMan);
        Set("SIM_DAY_START_MAN", 1, c.simDayStart);
        // Segment 2 points at layer 1, so mixing up the segment index with the layer index, or
        // falling back to layer 0, gives wrong numbers. Every input is written before
        // SegFrameRead.
        Set("SEG_MAN_LAYER", 2, 1);
        const SegFrameInputs in = SegFrameRead(slope);
        ASSERT_FALSE(in.byCell);
        ASSERT_EQ(in.days, 3650);
        ASSERT_EQ(in.segments, 3);
        const SegFrameSegment seg = SegFrameSegmentOf(in, 2);
        EXPECT_EQ(seg.layer, 1);
        EXPECT_EQ(seg.rotating, c.rotating);
        EXPECT_EQ(seg.start, c.start);
        EXPECT_EQ(seg.blockDays, c.blockDays);
        EXPECT_EQ(seg.segManagement, corn);
        // The merge changes only the management that is stepped; segManagement above stays the one
        // entered on the segment.
        EXPECT_EQ(seg.management, c.mergedMan ? merged : corn);
    }
    EXPECT_TRUE(Asked("MB_SEG_COVER_NO_ROTATION_LENGTH"));
}

// Writes one block by hand, copies it forward and checks the whole column, including days before
// the start. From start 3500 by 1095 the source covers days 3500 to 3649 and then 0 to 944; day
// 945 is k = 1095, so it must hold 0 again.
TEST_F(SegCoverFrameTest, TheBlockIsCopiedForwardOverEveryDayTheLastPartialBlockToo) {
    struct Case {
        int days, start, count;
    };
    // 3650 days of 1095-day blocks: three copies, the last of 365 days; a start near the end
    // wraps; a block as long as the simulation is not copied.
    const Case cases[] = {{3650, 0, 730}, {3650, 0, 1095}, {3650, 3500, 1095}, {729, 5, 365}, {730, 7, 730}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.days << " days from " << c.start << " by " << c.count);
        Days(c.days);
        // Fill with -1, which no block day holds, so a day the copy skips shows up.
        for (int d = 0; d < c.days; ++d) value->SetFloat(-1, d, 1, kVariantInterval, nullptr);
        for (int k = 0; k < c.count; ++k) value->SetFloat(k, (c.start + k) % c.days, 1, kVariantInterval, nullptr);
        ASSERT_GE(SegFrameCopyForward(value, 1, c.start, c.count, c.days), 0);
        for (int d = 0; d < c.days; ++d) {
            // The remainder of a negative number is negative in C++, hence the added c.days. Day 0
            // from start 3500 gives -3500 + 3650 = 150.
            const int k = ((d - c.start) % c.days + c.days) % c.days;
            ASSERT_EQ(At(d, 1), k % c.count) << "day " << d;
        }
    }
    // No output is not a failure: it returns 0, while the missing column below returns -1.
    EXPECT_EQ(SegFrameCopyForward(nullptr, 1, 0, 10, 100), 0);
    EXPECT_EQ(SegFrameCopyForward(value, 7, 0, 10, 100), -1) << "a column the output lacks fails";
}

// The silent passes run until settled accepts their count or the cap is reached; then exactly one
// storing pass follows. With settleAt 4 that is four silent passes and one stored, and beyond the
// cap it is the cap's number of passes plus the message.
TEST_F(SegCoverFrameTest, SpinUpEndsWhenSettledOrAtTheBoundAndTheStoringPassIsCopied) {
    const SegFrameInputs in = SegFrameRead(slope);
    // Set after SegFrameRead on purpose or not, the expected block of 1000 days depends on
    // SegFrameSegmentOf taking the length from the catalog when it is called.
    Set("DAY_IN_THIS_MAN", 0, 1000);
    ASSERT_EQ(in.days, 3650);
    SegFrameSegment seg = SegFrameSegmentOf(in, 0);
    ASSERT_TRUE(seg.rotating);
    ASSERT_EQ(seg.blockDays, 1000);
    for (int settleAt : {1, 4, 1000}) {
        SCOPED_TRACE(settleAt);
        // A fresh capture for each round, so a message from one round cannot answer for the next.
        MessageCapture messages;
        int silent = 0, stored = 0;
        SegFrameBlock block;
        block.pass = [&](bool store) {
            if (!store) {
                ++silent;
                return 0;
            }
            ++stored;
            // Days from 1000 on stay -1 in the storing pass; only the copy that follows can give
            // them the values checked below.
            std::vector<double> column(3650, -1);
            // Adding settleAt makes the column differ between rounds, so values left by the
            // previous round would fail.
            for (int k = 0; k < 1000; ++k) column[k] = k + settleAt;
            return dynamic_cast<CFloat*>(value)->SetFloats(column.data(), 3650, 0, kVariantInterval, nullptr) > 0 ? 1 : 0;
        };
        block.settled = [&](int passes) { return passes >= settleAt; };
        EXPECT_EQ(SegFrameRotation(in, seg, block, {value}), 1);
        EXPECT_EQ(silent, std::min(settleAt, kSegFrameSpinUpCap));
        EXPECT_EQ(stored, 1);
        EXPECT_EQ(Asked("MB_SEG_COVER_SPIN_UP_BOUND"), settleAt > kSegFrameSpinUpCap);
        // Day 3649 is day 649 of the fourth block, as 3649 - 3000 = 649; day 2000 is the first day
        // of the third, so it holds settleAt alone.
        EXPECT_EQ(At(3649, 0), 649 + settleAt) << "the last partial block";
        EXPECT_EQ(At(2000, 0), settleAt);
    }
}

// Segment 0 gets a column where each day holds its own number, and segment 1, with the same
// management and layer, takes it over. Segment 0 has no earlier segment, so its source is -1, and
// segment 2 is refused once its management differs.
TEST_F(SegCoverFrameTest, ReuseIsOfferedOnlyForAnEarlierSegmentOfTheSameManagement) {
    for (int d = 0; d < 3650; ++d) value->SetFloat(d, d, 0, kVariantInterval, nullptr);
    const SegFrameInputs in = SegFrameRead(slope);
    int result = 0;
    EXPECT_TRUE(SegFrameOfferCopy(in, SegFrameSegmentOf(in, 1), value, in.days, result));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(At(3000, 1), 3000);
    EXPECT_EQ(SegFrameReuseSource(in, SegFrameSegmentOf(in, 1), in.days), 0);
    EXPECT_FALSE(SegFrameOfferCopy(in, SegFrameSegmentOf(in, 0), value, in.days, result));
    EXPECT_EQ(SegFrameReuseSource(in, SegFrameSegmentOf(in, 0), in.days), -1);
    CatalogCore::Attr(slope, "SEG_MAN")->SetEntryObj(2, merged);
    EXPECT_FALSE(SegFrameOfferCopy(in, SegFrameSegmentOf(in, 2), value, in.days, result));
}

TEST_F(SegCoverFrameTest, AValueThatIsNotFiniteIsStoredAsTheNoValueAndReported) {
    const SegFrameInputs in = SegFrameRead(slope);
    std::vector<double> column(3650, 0.5);
    column[10] = std::nan("");
    // exp(1000) is beyond the range of a double, so this is minus infinity, the second kind of
    // value that is not finite.
    column[11] = -std::exp(1000.0);
    MessageCapture messages;
    EXPECT_EQ(SegFrameWriteColumn(in, value, column, 2, nullptr), 1);
    // The neighbours and the last day keep 0.5: only the bad entries are replaced, and the write
    // still returns 1.
    EXPECT_EQ(At(9, 2), 0.5);
    EXPECT_EQ(At(10, 2), kNoValueFloat);
    EXPECT_EQ(At(11, 2), kNoValueFloat);
    EXPECT_EQ(At(3649, 2), 0.5);
    EXPECT_TRUE(Asked("MB_SEG_COVER_BAD_NUMBER"));
}

// Operations run once more than the steps when the walk completes: from day 3 with count 4 of 5
// days, the steps fall on 3, 4, 0, 1 and operation 4 comes without a step. Without wrapping, k = 2
// would be day 5, so neither is called for it. A count of 0 still gives operation 0.
TEST(SegFrameWalk, OperationsOnEveryCountStepsBelowTheCountWrappedOrEnded) {
    struct Case {
        int start, count, days;
        bool wrap;
        std::vector<int> operations, stepDays;
    };
    const Case cases[] = {
        {3, 4, 5, true, {0, 1, 2, 3, 4}, {3, 4, 0, 1}},
        {3, 4, 5, false, {0, 1}, {3, 4}},  // the end of the simulation ends the walk
        {-1, 2, 5, true, {0, 1, 2}, {4, 0}},
        {0, 0, 5, true, {0}, {}},
    };
    for (const Case& c : cases) {
        std::vector<int> operations, stepDays;
        SegFrameWalk(c.start, c.count, c.days, c.wrap, [&](int k) { operations.push_back(k); },
                     [&](int k, int day) {
                         // The step's k must run from 0 without gaps, so it equals the number of
                         // steps recorded so far.
                         EXPECT_EQ(k, static_cast<int>(stepDays.size()));
                         stepDays.push_back(day);
                     });
        EXPECT_EQ(operations, c.operations);
        EXPECT_EQ(stepDays, c.stepDays);
    }
}

TEST_F(SegCoverFrameTest, ByCellWithoutASimulationFailsAndStoresNothing) {
    CatalogCore::Attr(slope, "SLOPE_APPROACH")->SetStr("SLOPE_APPROACH_BY_CELL", 0, 0, kVariantInterval, nullptr);
    // A known number in the output before the failing call; finding 5 afterwards shows that day 0
    // was not overwritten.
    value->SetFloat(5, 0, 0, kVariantInterval, nullptr);
    const SegFrameInputs in = SegFrameRead(slope);
    ASSERT_TRUE(in.byCell);
    EXPECT_EQ(in.segMan, nullptr);
    MessageCapture messages;
    EXPECT_EQ(SegFrameFromCells(in, {{"SEG_SIM_DAY_VALUE", "MAN_DAY_VALUE", "U_FRACTION", -1}}, {}), -1);
    EXPECT_EQ(At(0, 0), 5);
}

}  // namespace
