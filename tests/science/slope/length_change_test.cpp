// A change of a profile's length on the built-in catalogs: the spread of a length difference
// over a family's layers by history, position and preference, with the 1 ft floor and the
// part left over; the two length questions answered from a script and by a host that shows
// no dialog, asked once per edited parameter; and the edit history of the three families.
#include "science/slope/length_change.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/message_box/message_box.h"
#include "tests/science/slope/slope_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::MessageCapture;
using testenv::SlopeCore;

// Calls the length-change functions directly on a slope of the built-in catalog. A spread test
// writes layer lengths with Put, passes the change by reference and reads back both the new
// lengths and what is left of the change. A question test works on three attributes kept on the
// slope: the two answers and a marker naming the parameter handled last, which decides whether a
// later call does anything. MessageCapture keeps its answers and recorded messages in static
// members, so tests clear them between steps. The history test needs no slope and works on the
// SlopeState singleton.
struct LengthChange : testenv::SlopeTest {
    std::string Setting(const char* name) { return SlopeCore::Param(slope, name)->GetStr(0); }
};

TEST_F(LengthChange, TheChangeGoesToTheLayerOfLowestPriority) {
    struct Case {
        const char* what;
        std::vector<double> lengths;
        // Layer numbers counted from 1, the oldest edit first and the newest last; 0 is an empty
        // slot.
        LayerEditHistory history;
        // An index counted from 0, unlike the numbers in the history; -1 means no preference.
        int preferred;
        double change;
        std::vector<double> expected;
    };
    // With history {0, 0, 0, 0, 3} layer 3 was edited last, so the 10 ft go to layer 2. In {3, 0,
    // 0, 0, 2} layer 3's edit is the oldest and too light to protect it, so layer 3 still gives up
    // the 10 ft and 50 becomes 40. The index 7 ends up at the first layer.
    const Case cases[] = {
        {"the last layer", {50, 50, 50}, {}, -1, 10, {50, 50, 60}},
        {"the last layer was edited last", {50, 50, 50}, {0, 0, 0, 0, 3}, -1, 10, {50, 60, 50}},
        {"equal priorities: the later layer", {50, 50, 50}, {3, 0, 0, 0, 0}, -1, 10, {50, 50, 60}},
        {"an older edit weighs less", {50, 50, 50}, {3, 0, 0, 0, 2}, -1, -10, {50, 50, 40}},
        {"the preferred layer", {50, 50, 50}, {}, 0, -10, {40, 50, 50}},
        {"a preferred index past the last layer", {50, 50, 50}, {}, 7, 10, {60, 50, 50}},
        {"too small to place", {50, 50, 50}, {}, -1, 0.00005, {50, 50, 50}},
    };
    for (const Case& c : cases) {
        SlopeCore::Put(slope, "SOIL_HORIZ", c.lengths);
        // The function lowers the change it is given by what it places, so it gets a copy and the
        // case keeps its own value for the checks.
        double change = c.change;
        const int result =
            LayersSpreadLengthChange(SlopeCore::Param(slope, "SOIL_HORIZ"), c.history, change, c.preferred);
        // A result of 0 means no length was written; the change then comes back untouched, as
        // 0.00005 does.
        EXPECT_EQ(result, c.expected == c.lengths ? 0 : 1) << c.what;
        EXPECT_EQ(SlopeCore::Values(slope, "SOIL_HORIZ"), c.expected) << c.what;
        EXPECT_EQ(change, c.expected == c.lengths ? c.change : 0) << c.what;
    }
}

TEST_F(LengthChange, ALayerStopsAtOneFootAndTheRestMovesOn) {
    MessageCapture messages;
    // Layer 3 can give 0.5 ft before it reaches 1, and the remaining 1.5 ft come off layer 2: 50 -
    // 1.5 = 48.5.
    SlopeCore::Put(slope, "SOIL_HORIZ", {50, 50, 1.5});
    double change = -2;
    EXPECT_EQ(LayersSpreadLengthChange(SlopeCore::Param(slope, "SOIL_HORIZ"), {}, change, -1), 1);
    EXPECT_EQ(SlopeCore::Values(slope, "SOIL_HORIZ"), (std::vector<double>{50, 48.5, 1}));
    EXPECT_EQ(change, 0);
    ASSERT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_PIECE_TOO_SHORT"});
    EXPECT_EQ(MessageCapture::asked[0].arg1, " 3") << "the layer number";
    // rfind from position 0 is a prefix test: the text must start with the floor of 1, and what
    // follows is left open.
    EXPECT_EQ(MessageCapture::asked[0].arg2.rfind("1 ", 0), 0u) << MessageCapture::asked[0].arg2;

    MessageCapture::asked.clear();
    // The two layers can give 0.5 + 0.2 = 0.7 ft of the 5, so -4.3 is handed back, and both floors
    // bring a message.
    SlopeCore::Put(slope, "SOIL_HORIZ", {1.5, 1.2});
    change = -5;
    LayersSpreadLengthChange(SlopeCore::Param(slope, "SOIL_HORIZ"), {}, change, -1);
    EXPECT_EQ(SlopeCore::Values(slope, "SOIL_HORIZ"), (std::vector<double>{1, 1}));
    EXPECT_NEAR(change, -4.3, 1e-12) << "every layer took its part once";
    EXPECT_EQ(MessageCapture::asked.size(), 2u);
}

TEST_F(LengthChange, TheScriptedAnswersAreKeptWithTheSlope) {
    MessageCapture messages;
    struct Case {
        std::vector<int> answers;
        const char* dealWith;
        const char* scales;
        LengthChangeFlags flags;
    };
    // Yes to the first question keeps the slope length (flag 0) and No changes it (flag 1). For
    // the second, Yes scales all layers (flag 1) and No the bottom (flag 0).
    const Case cases[] = {
        {{IDYES, IDNO},
         "SLOPE_HOW_DEAL_WITH_LENGTH_CHANGE_KEEP_LENGTH",
         "SLOPE_HOW_LENGTH_CHANGE_SCALES_BOTTOM",
         {0, 0}},
        {{IDNO, IDYES},
         "SLOPE_HOW_DEAL_WITH_LENGTH_CHANGE_CHANGE_LENGTH",
         "SLOPE_HOW_LENGTH_CHANGE_SCALES_ALL",
         {1, 1}},
    };
    for (const Case& c : cases) {
        // A slope of its own for the case: answers already stored on a shared one would keep the
        // second round from asking.
        CFileObj* asked = catalog.Slope(std::string("asked ") + c.dealWith);
        const LengthChangeSettings settings = SlopeLengthChangeSettings(asked);
        MessageCapture::asked.clear();
        MessageCapture::answers = c.answers;
        LengthChangeFlags flags;
        SlopeLengthChangeCheck(settings, flags, 150, 160, "MAN_HORIZ", true);
        EXPECT_EQ(MessageCapture::Keys(),
                  (std::vector<std::string>{"MB_SLOPE_CHANGE_SLOPE_LENGTH", "MB_SLOPE_CHANGE_SCALES"}));
        EXPECT_EQ(MessageCapture::asked[0].type & MB_TYPEMASK, MB_YESNO);
        EXPECT_EQ(settings.dealWith->GetStr(0), c.dealWith);
        EXPECT_EQ(settings.scales->GetStr(0), c.scales);
        EXPECT_EQ(settings.marker->GetStr(0), "MAN_HORIZ");
        EXPECT_TRUE(settings.dealWith->IsCustom() && settings.scales->IsCustom() &&
                    settings.marker->IsCustom())
            << "the answers are kept when the slope is stored";
        EXPECT_EQ(flags.changeLength, c.flags.changeLength) << c.dealWith;
        EXPECT_EQ(flags.scaleAll, c.flags.scaleAll) << c.scales;

        MessageCapture::asked.clear();
        // The check sets flags to 0 or 1, so a 7 found afterwards shows that the call left them
        // alone.
        LengthChangeFlags again{7, 7};
        SlopeLengthChangeCheck(settings, again, 150, 170, "MAN_HORIZ", true);
        EXPECT_TRUE(MessageCapture::asked.empty()) << "the change of this parameter was handled";
        EXPECT_EQ(again.changeLength, 7);
        // SOIL_HORIZ differs from the marker, so the flags are filled again, this time from the
        // stored answers, and the marker moves on.
        SlopeLengthChangeCheck(settings, again, 150, 170, "SOIL_HORIZ", true);
        EXPECT_TRUE(MessageCapture::asked.empty()) << "answered questions are not asked again";
        EXPECT_EQ(again.changeLength, c.flags.changeLength);
        EXPECT_EQ(again.scaleAll, c.flags.scaleAll);
        EXPECT_EQ(settings.marker->GetStr(0), "SOIL_HORIZ");
    }
}

TEST_F(LengthChange, NothingIsAskedForTheSameLengthOrAboutScalingWhenNotAsked) {
    MessageCapture messages;
    const LengthChangeSettings settings = SlopeLengthChangeSettings(slope);
    LengthChangeFlags flags{5, 5};
    SlopeLengthChangeCheck(settings, flags, 150, 150.1, "TOPO_HORIZ", true);
    EXPECT_TRUE(MessageCapture::asked.empty());
    EXPECT_EQ(Setting("SLOPE_CHANGE_CHECK_MESSAGE_PARAM"), "") << "nothing handled within 0.1 ft";
    EXPECT_EQ(flags.changeLength, 5);

    MessageCapture::answers = {IDYES};
    // A difference of 0.2 ft is enough to ask. The last argument, false, leaves out the scaling
    // question, so scaleAll keeps its 5.
    SlopeLengthChangeCheck(settings, flags, 150, 150.2, "TOPO_HORIZ", false);
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_SLOPE_CHANGE_SLOPE_LENGTH"});
    EXPECT_EQ(flags.changeLength, 0);
    EXPECT_EQ(flags.scaleAll, 5);
    EXPECT_EQ(Setting("SLOPE_HOW_LENGTH_CHANGE_SCALES"), "SLOPE_HOW_LENGTH_CHANGE_SCALES_UNSET");
}

TEST_F(LengthChange, WithoutADialogTheLengthChangesAndAllLayersScale) {
    const LengthChangeSettings settings = SlopeLengthChangeSettings(slope);
    // Both flags start at 0, so the 1s below must come from the check. A MessageCapture declared
    // here would answer in place of the host.
    LengthChangeFlags flags{0, 0};
    SlopeLengthChangeCheck(settings, flags, 150, 100, "SLOPE_HORIZ", true);
    EXPECT_EQ(Setting("SLOPE_HOW_DEAL_WITH_LENGTH_CHANGE"),
              "SLOPE_HOW_DEAL_WITH_LENGTH_CHANGE_CHANGE_LENGTH");
    EXPECT_EQ(Setting("SLOPE_HOW_LENGTH_CHANGE_SCALES"), "SLOPE_HOW_LENGTH_CHANGE_SCALES_ALL");
    EXPECT_EQ(flags.changeLength, 1);
    EXPECT_EQ(flags.scaleAll, 1);
}

TEST(SlopeStateHistory, EditsAreAppendedUnlessEqualToTheNewest) {
    SlopeState& state = SlopeState::Get();
    state.Reset();
    // The second 2 equals the newest entry and is dropped, leaving 2, 3, 1, 4, 5, 6. There are
    // five slots, so the first 2 falls out when 6 arrives.
    for (int layer : {2, 2, 3, 1, 4, 5, 6}) state.RecordLayerEdit(LayerFamily::Soil, layer);
    EXPECT_EQ(state.History(LayerFamily::Soil), (LayerEditHistory{3, 1, 4, 5, 6}));
    EXPECT_EQ(state.History(LayerFamily::Man), (LayerEditHistory{}));
    state.Reset();
    EXPECT_EQ(state.History(LayerFamily::Soil), (LayerEditHistory{}));
}

}  // namespace
