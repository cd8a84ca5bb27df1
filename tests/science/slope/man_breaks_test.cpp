// The management break list on the built-in catalogs: stored and read back, unmatched kind
// bits tidied away, span partners, the management at a position, spans inserted (barrier sets
// moved off a straddled break as the user answers, kept on the slope), and the strips of
// filter, buffer and rotational systems laid out.
#include "science/slope/man_breaks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/util/exceptions.h"
#include "platform/message_box/message_box.h"
#include "science/slope/strip_layout.h"
#include "tests/science/slope/slope_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::MessageCapture;
using testenv::SlopeCore;

// Builds break lists by hand, passes them to the break functions and compares positions, kinds and
// names, three arrays kept in step by index. A position is in feet from the top of the slope. A
// kind is a sum of bits: 1 starts a management layer and 2 ends one, so 3 is a break between two
// layers, and the strip and barrier kinds add a start and an end bit of their own, such as 16 and
// 32 for a filter. The functions change the list in place, so the case tables are copied first.
// This helper names the breaks m0, m1 and so on, which lets a test see where a name came from.
ManBreakList List(const std::vector<double>& positions, const std::vector<int>& kinds) {
    ManBreakList list;
    for (size_t i = 0; i < positions.size(); ++i)
        list.Append(positions[i], kinds[i], "m" + std::to_string(i));
    return list;
}

/// The name a new break gets in these tests: its position.
std::string NameByPosition(double position, int) {
    // The cast drops the fraction, so 49.5 would read "at 49".
    return "at " + std::to_string(static_cast<int>(position));
}

// A member instead of a local, so messages are captured for the whole of each test, also in
// StripLayout, which derives from this fixture.
struct ManBreaks : testenv::SlopeTest {
    MessageCapture messages;
};

TEST_F(ManBreaks, TheListIsStoredAndReadBack) {
    ManBreakList list = List({0, 40, 150}, {1, 3, 2});
    EXPECT_EQ(ManBreaksStore(slope, list), 1);
    const ManBreakList read = ManBreaksRead(slope);
    EXPECT_EQ(read.positions, list.positions);
    EXPECT_EQ(read.kinds, list.kinds);
    EXPECT_EQ(read.names, list.names);
    EXPECT_EQ(ManBreaksStore(slope, list), 0) << "nothing changed";
    // A shorter list must also shorten what is stored; otherwise the old third break would be read
    // back.
    list.Remove(1);
    EXPECT_EQ(ManBreaksStore(slope, list), 1);
    EXPECT_EQ(ManBreaksRead(slope).positions, (std::vector<double>{0, 150}));
}

TEST_F(ManBreaks, UnmatchedBitsAreClearedAndEmptyBreaksRemoved) {
    struct Case {
        const char* what;
        ManBreakList list;
        std::vector<double> positions;
        std::vector<int> kinds;
    };
    // A bit without its partner is cleared, and a break left with no bits goes: 4096 at 50 has no
    // 2048 above it and disappears, while 3 | 16 without a 32 below keeps its 3. With starts at 30
    // and 60 and one end at 100, the end belongs to the nearer start. In the last case 4096 stays
    // on the first break, but the 2 at 100 has no layer start above and is removed.
    const Case cases[] = {
        {"an end without a start above", List({0, 50, 100}, {1, 4096, 2}), {0, 100}, {1, 2}},
        {"a start without an end below", List({0, 50, 100}, {1, 3 | 16, 2}), {0, 50, 100}, {1, 3, 2}},
        {"a matched strip", List({0, 50, 100}, {1, 3 | 64, 2 | 128}), {0, 50, 100}, {1, 3 | 64, 2 | 128}},
        {"two starts: the upper one has no end",
         List({0, 30, 60, 100}, {1, 3 | 256, 3 | 256, 2 | 512}),
         {0, 30, 60, 100},
         {1, 3, 3 | 256, 2 | 512}},
        {"the first break is never examined", List({0, 100}, {4096, 2}), {0}, {4096}},
    };
    for (const Case& c : cases) {
        ManBreakList list = c.list;
        ManFlagsToArrays(list);
        EXPECT_EQ(list.positions, c.positions) << c.what;
        EXPECT_EQ(list.kinds, c.kinds) << c.what;
    }
}

TEST_F(ManBreaks, ASpanPartnerIsTheNearestBreakWithThePartnerBit) {
    const std::vector<int> kinds = {1, 3 | 64, 3, 2 | 128, 16};
    EXPECT_EQ(ManBreakSpanPartner(kinds, 1), 3) << "a strip bit is looked at before the layer bits";
    // Break 2 is nearer and starts a layer, but the buffer end 128 is matched before the layer
    // end, with the 64 at index 1.
    EXPECT_EQ(ManBreakSpanPartner(kinds, 3), 1) << "an end looks upwards";
    // Kind 3 has both layer bits; the start bit decides, so the partner is the next break with bit
    // 2.
    EXPECT_EQ(ManBreakSpanPartner(kinds, 2), 3) << "a layer start looks downwards";
    EXPECT_EQ(ManBreakSpanPartner(kinds, 4), -1) << "no filter end below";
    EXPECT_EQ(ManBreakSpanPartner({0, 0}, 0), -1);
}

TEST_F(ManBreaks, TheManagementAtAPositionIsThatOfTheLayerHoldingIt) {
    // MAN_HORIZ is given the lengths of the layers, so they end at 50, 100 and 150 ft.
    SlopeCore::Put(slope, "MAN_HORIZ", {50, 50, 50});
    CAttr* managements = SlopeCore::Param(slope, "MAN_PTR");
    const char* names[] = {"managements\\a", "managements\\b", "managements\\c"};
    for (int i = 0; i < 3; ++i) {
        catalog.File(names[i]);
        managements->SetStr(names[i], i, 0, kVariantInterval, nullptr);
    }
    CAttr* ends = SlopeCore::Param(slope, "MAN_HORIZ");
    EXPECT_EQ(ManPtrAtPosition(ends, managements, 0), names[0]);
    // A boundary belongs to the layer above it; the one below begins just past 50. Beyond 150 the
    // last layer answers, so a position off the end still gets a management.
    EXPECT_EQ(ManPtrAtPosition(ends, managements, 50), names[0]) << "a layer's own end";
    EXPECT_EQ(ManPtrAtPosition(ends, managements, 50.01), names[1]);
    EXPECT_EQ(ManPtrAtPosition(ends, managements, 200), names[2]) << "past the last layer";
}

TEST_F(ManBreaks, ASpanTakesNearbyBreaksAndInsertsItsOwnEnds) {
    ManBreakList list = List({0, 50, 100}, {1, 3, 2});
    // The start at 49.5 is close enough to the break at 50 to add its bit there, and the break
    // does not move. No break lies near 80, so one is inserted for the end bit.
    ManBreakSpanInsert(list, 16, 32, slope, 49.5, 80, 100, -1, NameByPosition);
    EXPECT_EQ(list.positions, (std::vector<double>{0, 50, 80, 100}));
    EXPECT_EQ(list.kinds, (std::vector<int>{1, 3 | 16, 32, 2}));
    EXPECT_EQ(list.names[2], "m2") << "an inserted end takes the name of the break below it";
    // This span starts at the slope's end of 100 ft, and the next one is 0.0005 ft long; both
    // calls must leave the list as it was.
    ManBreakSpanInsert(list, 64, 128, slope, 100, 120, 100, 0, NameByPosition);
    ManBreakSpanInsert(list, 64, 128, slope, 10, 10.0005, 100, 0, NameByPosition);
    EXPECT_EQ(list.Size(), 4) << "a span off the slope or too short is not inserted";
    ManBreakSpanInsert(list, 64, 128, slope, 10, 20, 100, 0, NameByPosition);
    EXPECT_EQ(list.positions, (std::vector<double>{0, 10, 20, 50, 80, 100}));
    // The start inserted at 10 ft is named after the management of the layer there, not after a
    // neighbouring break.
    EXPECT_EQ(list.names[1], SlopeCore::Param(slope, "MAN_PTR")->GetStr(0)) << "the management there";
}

TEST_F(ManBreaks, ABarrierSetStraddlingABreakMovesAsTheUserAnswers) {
    struct Case {
        const char* what;
        std::vector<int> answers;
        std::vector<double> positions;
        std::vector<int> kinds;
    };
    // The set from 40 to 60 ft crosses the break at 50 and keeps its 20 ft when moved: 30 to 50
    // above it, or 50 to 70 below it. The end that meets the break adds its bit there, so one new
    // break appears instead of two.
    const Case cases[] = {
        {"No keeps it above", {IDNO}, {0, 30, 50, 100}, {1, 2048, 3 | 4096, 2}},
        {"Yes moves it below", {IDYES}, {0, 50, 70, 100}, {1, 3 | 2048, 4096, 2}},
        {"no answer moves it below", {}, {0, 50, 70, 100}, {1, 3 | 2048, 4096, 2}},
    };
    for (const Case& c : cases) {
        // Messages pile up across cases; clearing them makes asked[0] the one from this case.
        MessageCapture::asked.clear();
        MessageCapture::answers = c.answers;
        ManBreakList list = List({0, 50, 100}, {1, 3, 2});
        ManBreakSpanInsert(list, 2048, 4096, slope, 40, 60, 100, 1, NameByPosition);
        EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_BARRIER_SET_STRADDLES_BREAK"})
            << c.what;
        // The call passes the set as index 1; the message counts from 1.
        EXPECT_EQ(MessageCapture::asked[0].arg1, "2") << "the set number";
        EXPECT_EQ(MessageCapture::asked[0].arg2, "1 & 2");
        EXPECT_EQ(list.positions, c.positions) << c.what;
        EXPECT_EQ(list.kinds, c.kinds) << c.what;
    }
}

// The set from 5 to 25 ft crosses the break at 10. Moved above it, the set would run from -10 to
// 10, so its start is held at 0 and it is left with 10 ft. Both ends then meet existing breaks and
// nothing is inserted.
TEST_F(ManBreaks, ABarrierSetMovedAboveTheTopStartsAtTheTop) {
    MessageCapture::answers = {IDNO};
    ManBreakList list = List({0, 10, 100}, {1, 3, 2});
    ManBreakSpanInsert(list, 2048, 4096, slope, 5, 25, 100, 0, NameByPosition);
    EXPECT_EQ(list.positions, (std::vector<double>{0, 10, 100}));
    EXPECT_EQ(list.kinds, (std::vector<int>{1 | 2048, 3 | 4096, 2}));
}

TEST_F(ManBreaks, AListOutOfOrderIsRepairedAndCloseBreaksMerge) {
    SlopeCore::Put(slope, "MAN_HORIZ", {50, 50, 50});
    struct Case {
        const char* what;
        ManBreakList list;
        int result;
        std::vector<double> positions;
        std::vector<int> kinds;
    };
    // The first list is out of order, but 100 + 30 + 20 is the slope's 150 ft, so the numbers are
    // read as widths and summed to 100, 130 and 150. In the second, 100 + 40 is not 150, so the
    // list is rebuilt from the layer ends and its buffer bits are lost. The third is in order and
    // returns 0 although it merges: the lower position, 50.05, stays and takes the bits of both
    // breaks.
    const Case cases[] = {
        {"widths adding up to the slope",
         List({0, 100, 30, 20}, {1, 3, 3, 2}),
         1,
         {0, 100, 130, 150},
         {1, 3, 3, 2}},
        {"rebuilt from the layers",
         List({0, 100, 40}, {1, 3 | 64, 2 | 128}),
         1,
         {0, 50, 100, 150},
         {1, 3, 3, 2}},
        {"two breaks within 0.1 ft",
         List({0, 50, 50.05, 150}, {1, 3, 16, 2 | 32}),
         0,
         {0, 50.05, 150},
         {1, 3 | 16, 2 | 32}},
    };
    for (const Case& c : cases) {
        ManBreakList list = c.list;
        EXPECT_EQ(ManBreaksRepair(list, slope, NameByPosition), c.result) << c.what;
        EXPECT_EQ(list.positions, c.positions) << c.what;
        EXPECT_EQ(list.kinds, c.kinds) << c.what;
    }
}

TEST_F(ManBreaks, BreaksThatEndNoLayerAreDroppedWithTheirSpan) {
    // The layers end at 50 and 150 ft, so the break at 100 ends none and goes, and its buffer end
    // bit goes with it.
    SlopeCore::Put(slope, "MAN_HORIZ", {50, 100});
    CAttr* ends = SlopeCore::Param(slope, "MAN_HORIZ");
    ManBreakList list = List({0, 50, 100, 150}, {1, 3 | 64, 3 | 128, 2});
    bool broken = false;
    EXPECT_EQ(ManBreaksDropUnmatched(list, ends, broken), 1);
    EXPECT_EQ(list.positions, (std::vector<double>{0, 50, 150}));
    EXPECT_EQ(list.kinds, (std::vector<int>{1, 3, 2})) << "the buffer start above lost its end";
    EXPECT_TRUE(broken);

    // The layer end at 50 is missing from this list, yet nothing changes: this function only drops
    // breaks, and ManBreaksAddLayerEnds puts in the missing ones.
    list = List({0, 150}, {1, 2});
    broken = false;
    EXPECT_EQ(ManBreaksDropUnmatched(list, ends, broken), 0);
    EXPECT_FALSE(broken);
}

TEST_F(ManBreaks, AMissingLayerEndIsAddedAndBreaksTheSpanItCuts) {
    struct Case {
        const char* what;
        std::vector<double> layers;
        ManBreakList list;
        bool broken;
        std::vector<double> positions;
        std::vector<int> kinds;
    };
    // In the first case the layers end at 100, 125 and 150 ft. The new break at 125 cuts the
    // filter strip, so both its bits go and the span is reported as broken. In the second, 150
    // lies past the last break, so the break at 100 becomes a boundary, 3, and the new one closes
    // the slope with 2; no span is touched.
    const Case cases[] = {
        {"inside a filter strip",
         {100, 25, 25},
         List({0, 100, 150}, {1, 3 | 16, 2 | 32}),
         true,
         {0, 100, 125, 150},
         {1, 3, 3, 3}},
        {"past the last break", {100, 50}, List({0, 100}, {1, 2}), false, {0, 100, 150}, {1, 3, 2}},
        {"a span start on the last break",
         {100, 50},
         List({0, 100}, {1, 3 | 4}),
         true,
         {0, 100, 150},
         {1, 3, 2}},
        {"a span start on the first break",
         {50, 100},
         List({0, 150}, {1 | 1024, 2}),
         true,
         {0, 50, 150},
         {3, 3, 3}},
    };
    for (const Case& c : cases) {
        SlopeCore::Put(slope, "MAN_HORIZ", c.layers);
        ManBreakList list = c.list;
        bool broken = false;
        EXPECT_EQ(ManBreaksAddLayerEnds(list, slope, NameByPosition, broken), 1) << c.what;
        EXPECT_EQ(broken, c.broken) << c.what;
        EXPECT_EQ(list.positions, c.positions) << c.what;
        EXPECT_EQ(list.kinds, c.kinds) << c.what;
    }
    ManBreakList empty;
    bool broken = false;
    // An empty list has no first break to build on, so the call throws instead of making one.
    EXPECT_THROW(ManBreaksAddLayerEnds(empty, slope, NameByPosition, broken), CInvalidArgException);
}

TEST_F(ManBreaks, TheListFollowsTheLayersAndNamesItsBreaks) {
    SlopeCore::Put(slope, "MAN_HORIZ", {50, 100});
    // Out of step with the layer ends of 50 and 150 in both ways: 100 is one break too many and 50
    // is missing. One call must drop the first and add the second.
    ManBreakList list;
    list.Append(0, 1, "");
    list.Append(100, 3 | 128, "m1");
    list.Append(150, 2, "m2");
    bool broken = false;
    EXPECT_EQ(ManBreaksSyncLayers(list, slope, NameByPosition, broken), 1);
    EXPECT_EQ(list.positions, (std::vector<double>{0, 50, 150}));
    EXPECT_EQ(list.kinds, (std::vector<int>{1, 3, 2}));
    EXPECT_TRUE(broken) << "the dropped break ended a buffer strip";
    EXPECT_EQ(list.names[0], "at 0") << "an empty name gets the display text";
    // The break added at 50 ft takes the management of the first layer, which ends there.
    EXPECT_EQ(list.names[1], SlopeCore::Param(slope, "MAN_PTR")->GetStr(0));

    broken = false;
    // A second call on its own result must change nothing and report no broken span.
    EXPECT_EQ(ManBreaksSyncLayers(list, slope, NameByPosition, broken), 0) << "in line already";
    EXPECT_FALSE(broken);
}

// Lays strips out from a system the slope points to. System fills in the type, the number of
// strips and the width, then links the system to the slope by its file name. The slope holds one
// such link, so a later call replaces the system of the case before.
struct StripLayout : ManBreaks {
    /// A strip/barrier system of the type with its strips, named by the slope.
    CSubObj* System(const std::string& name, const char* type, int strips, double width) {
        CFileObj* system = catalog.File("strip-barrier-systems\\" + name);
        SlopeCore::Param(system, "STRIP_BARRIER_TYPE")->StoreStr(type, 0);
        SlopeCore::Param(system, "NUM_STRIPS_BARRIERS")->SetFloat(strips, 0, 0, kVariantInterval, nullptr);
        SlopeCore::Param(system, "STRIP_BARRIER_WIDTH_ABS")
            ->SetFloat(width, 0, 0, kVariantInterval, "U_FOOT");
        SlopeCore::Param(slope, "STRIP_BARRIER_SYSTEM_PTR")
            ->SetStr(CSubObj::GetFilename(system).c_str(), 0, 0, kVariantInterval, nullptr);
        return system;
    }
};

TEST_F(StripLayout, TheStripsOfEachKindOfSystem) {
    struct Case {
        const char* name;
        const char* type;
        int strips;
        double length;
        std::vector<double> positions;
        std::vector<int> kinds;
    };
    // The strips are 30 ft wide, and the sums read 65 = 1 | 64, 192 = 64 | 128 and 130 = 2 | 128.
    // On 150 ft the buffers touch, so a break between them ends one and starts the next; on 100 ft
    // they run from 5 to 35 and from 40 to 100. The filter takes the lowest 30 ft, from 120,
    // although its strip count is 0. The rotational strips divide the length evenly: 90 / 3 = 30.
    // A single buffer on 50 ft and a rotation of 0 strips add nothing.
    const Case cases[] = {
        {"buffer 150", "STRIP_BARRIER_TYPE_BUFFER", 5, 150, {0, 30, 60, 90, 150}, {65, 192, 192, 192, 130}},
        {"buffer 100", "STRIP_BARRIER_TYPE_BUFFER", 5, 100, {0, 5, 35, 40, 100}, {1, 64, 128, 64, 130}},
        {"one buffer 50", "STRIP_BARRIER_TYPE_BUFFER", 1, 50, {0, 50}, {1, 2}},
        {"filter", "STRIP_BARRIER_TYPE_FILTER", 0, 150, {0, 120, 150}, {1, 16, 2 | 32}},
        {"rotational 3",
         "STRIP_BARRIER_TYPE_ROT",
         3,
         90,
         {0, 30, 60, 90},
         {1 | 256, 512 | 256, 512 | 256, 2 | 512}},
        {"rotational 0", "STRIP_BARRIER_TYPE_ROT", 0, 90, {0, 90}, {1, 2}},
    };
    for (const Case& c : cases) {
        System(c.name, c.type, c.strips, 30);
        // The layout adds to the list it is given, so a case starts from a bare slope with its top
        // and bottom breaks.
        ManBreakList list = List({0, c.length}, {1, 2});
        StripBarrierLayout(list, slope, c.length, NameByPosition);
        EXPECT_EQ(list.positions, c.positions) << c.name;
        EXPECT_EQ(list.kinds, c.kinds) << c.name;
    }
    // The slope still points to the last system of the loop, so the link has to be cleared to test
    // a slope without one.
    SlopeCore::Param(slope, "STRIP_BARRIER_SYSTEM_PTR")
        ->SetStr("#ENTRY_NONE", 0, 0, kVariantInterval, nullptr);
    ManBreakList list = List({0, 100}, {1, 2});
    StripBarrierLayout(list, slope, 100, NameByPosition);
    EXPECT_EQ(list.Size(), 2) << "no system, no strips";
}

}  // namespace
