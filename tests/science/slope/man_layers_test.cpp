// The management layers of a slope built from its break list on the built-in catalogs: the
// strips of a buffer system stored as breaks and layers that a stored copy gives back, a hand
// edit that breaks the strips turning the system into the user's own, a layer ending at the top
// leaving everything as it was, stored breaks out of order read in order, and barrier sets
// snapped onto breaks as internal layers.
#include "science/slope/man_layers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/sub_obj.h"
#include "platform/message_box/message_box.h"
#include "tests/science/slope/slope_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::MessageCapture;
using testenv::SlopeCore;

// Drives ManLayersBuild and ManStripBuildApply on small slopes and compares the break list, the
// layer ends and the management texts they leave. A test writes layer lengths and a strip system,
// barrier sets or a strip pattern, runs the build and reads the slope back. A built slope has a
// break at 0 and one at each layer end, so the two lists can be checked against each other. This
// function gives the build a text for a position; no test compares that text.
std::string Display(double position, int) {
    return "internal at " + std::to_string(static_cast<int>(position));
}

// MAN_HORIZ is written as the length of each layer, while the cumulative variant reads it back as
// distances from the top: lengths {30, 40, 20, 60} give ends {30, 70, 90, 150}.
std::vector<double> Ends(CSubObj* slope) {
    CAttr* ends = SlopeCore::Param(slope, "MAN_HORIZ");
    std::vector<double> values;
    for (int i = 0; i < ends->GetCount(); ++i)
        values.push_back(ends->GetFloat(i, 0, kVariantCumulative, "U_FOOT"));
    return values;
}

std::vector<std::string> Managements(CSubObj* slope) {
    CAttr* managements = SlopeCore::Param(slope, "MAN_PTR");
    std::vector<std::string> texts;
    for (int i = 0; i < managements->GetCount(); ++i) texts.push_back(managements->GetStr(i));
    return texts;
}

struct ManLayers : testenv::SlopeTest {
    MessageCapture messages;
    /// The slope on a buffer system of five 30 ft strips, at the bottom for water quality.
    void BufferSystem(const std::string& name = "buffer") {
        // The name is a parameter so that a test building several times gets a new system file
        // each time.
        CFileObj* system = catalog.File("strip-barrier-systems\\" + name);
        SlopeCore::Param(system, "STRIP_BARRIER_TYPE")->StoreStr("STRIP_BARRIER_TYPE_BUFFER", 0);
        SlopeCore::Param(system, "NUM_STRIPS_BARRIERS")->SetFloat(5, 0, 0, kVariantInterval, nullptr);
        CAttr* pointer = SlopeCore::Param(slope, "STRIP_BARRIER_SYSTEM_PTR");
        pointer->SetCustom(true);
        pointer->SetStr(CSubObj::GetFilename(system).c_str(), 0, 0, kVariantInterval, nullptr);
        // Starts from a single 150 ft layer, which the build splits into three of 30 ft and a last
        // one of 60 ft.
        SlopeCore::Put(slope, "MAN_HORIZ", {150});
        ManLayersBuild(slope, Display);
    }
};

TEST_F(ManLayers, TheStripsOfABufferSystemBecomeBreaksAndLayersThatAStoredCopyKeeps) {
    BufferSystem();
    const ManBreakList list = ManBreaksRead(slope);
    EXPECT_EQ(list.positions, (std::vector<double>{0, 30, 60, 90, 150}));
    // 64 marks a strip starting at the break and 128 one ending there, so the breaks between
    // strips carry both. The top has only a start and the bottom only an end, joined with 1 and 2
    // for the ends of the slope.
    EXPECT_EQ(list.kinds, (std::vector<int>{1 | 64, 128 | 64, 128 | 64, 128 | 64, 2 | 128}));
    EXPECT_EQ(Ends(slope), (std::vector<double>{30, 60, 90, 150}));
    // The expected management is read from the system itself, so the test does not depend on which
    // one the catalog supplies.
    const std::string strip =
        SlopeCore::Param(catalog.Open("strip-barrier-systems\\buffer"), "STRIP_BARRIER_MANAGEMENT")
            ->GetStr(0);
    EXPECT_EQ(Managements(slope), std::vector<std::string>(4, strip));

    std::string xml;
    ASSERT_TRUE(slope->GetXMLString(xml));
    CFileObj* copy = catalog.File("profiles\\copy", xml.c_str());
    ASSERT_NE(copy, nullptr);
    // Read before any build of the copy, so the comparison covers what the XML holds and not what
    // a build would work out again.
    const ManBreakList stored = ManBreaksRead(copy);
    EXPECT_EQ(stored.positions, list.positions);
    EXPECT_EQ(stored.kinds, list.kinds);
    EXPECT_EQ(stored.names, list.names);
    EXPECT_EQ(Ends(copy), Ends(slope));
    EXPECT_EQ(Managements(copy), Managements(slope));
    ManLayersBuild(copy, Display);
    EXPECT_EQ(ManBreaksRead(copy).positions, list.positions) << "a build of the stored copy changes nothing";
    EXPECT_EQ(Ends(copy), Ends(slope));
}

// The strips put breaks at 30, 60 and 90 ft. Lengths {30, 40, 20, 60} move the one at 60 to 70,
// which breaks a strip and makes the system custom; a single 150 ft layer leaves no strips, so the
// system becomes none. In both cases the barrier set switch, turned on beforehand, must end up
// off.
TEST_F(ManLayers, AHandEditAtAStripBreakMakesTheSystemTheUsersOwn) {
    struct Case {
        const char* what;
        std::vector<double> layers;
        const char* system;
        std::vector<double> ends;
    };
    const Case cases[] = {
        {"layers edited", {30, 40, 20, 60}, "#ENTRY_CUSTOM", {30, 70, 90, 150}},
        {"one layer left", {150}, "#ENTRY_NONE", {150}},
    };
    for (const Case& c : cases) {
        BufferSystem(c.what);
        SlopeCore::Param(slope, "USE_SLOPE_BARRIER_MAN_SET")->SetStr("Yes", 0, 0, kVariantInterval, nullptr);
        // Replaces the lengths after BufferSystem has built, so the stored breaks and the layers
        // disagree; that difference is how the next build sees a hand edit.
        SlopeCore::Put(slope, "MAN_HORIZ", c.layers);
        ManLayersBuild(slope, Display);
        EXPECT_EQ(SlopeCore::Param(slope, "STRIP_BARRIER_SYSTEM_PTR")->GetStr(0), c.system) << c.what;
        EXPECT_EQ(SlopeCore::Param(slope, "USE_SLOPE_BARRIER_MAN_SET")->GetInt(0, 0), 0) << c.what;
        EXPECT_EQ(Ends(slope), c.ends) << c.what;
        std::vector<double> breaks = {0};
        breaks.insert(breaks.end(), c.ends.begin(), c.ends.end());
        EXPECT_EQ(ManBreaksRead(slope).positions, breaks) << c.what;
    }
}

TEST_F(ManLayers, ALayerEndingAtTheTopWithoutStoredBreaksChangesNothing) {
    // The clean-up on load stored the slope's break list; this slope has none beyond the top.
    SlopeCore::Put(slope, "MAN_NEW_USE_BREAK", {0});
    // The first layer has no length, so the layers end at 0 and 150 ft. A normal build would store
    // a break for each end; here the single break at 0 must remain alone.
    SlopeCore::Put(slope, "MAN_HORIZ", {0, 150});
    ManLayersBuild(slope, Display);
    EXPECT_EQ(SlopeCore::Param(slope, "MAN_NEW_USE_BREAK")->GetCount(), 1);
    EXPECT_EQ(Ends(slope), (std::vector<double>{0, 150}));
}

// Down the slope, 40 does not follow 60, so it is read as 60 + 1 = 61 ft and the order holds
// again.
TEST_F(ManLayers, AStoredBreakNotBelowTheOneBeforeIsReadOneFootBelowIt) {
    SlopeCore::Param(slope, "USE_SLOPE_BARRIER_MAN_SET")->SetStr("Yes", 0, 0, kVariantInterval, nullptr);
    // These lengths end at 60, 61 and 150 ft, matching the corrected breaks, so the build finds no
    // hand edit.
    SlopeCore::Put(slope, "MAN_HORIZ", {60, 1, 89});
    ManBreakList stored;
    stored.Append(0, 1, "");
    stored.Append(60, 3 | 64, "");
    // The strip starts at the break before (64) and ends here (128); moving this break must not
    // lose its kind, or the strip would have no end.
    stored.Append(40, 3 | 128, "");
    stored.Append(150, 2, "");
    ManBreaksStore(slope, stored);
    ManLayersBuild(slope, Display);
    EXPECT_EQ(ManBreaksRead(slope).positions, (std::vector<double>{0, 60, 61, 150}));
    EXPECT_EQ(Ends(slope), (std::vector<double>{60, 61, 150}));
    EXPECT_EQ(SlopeCore::Param(slope, "STRIP_BARRIER_SYSTEM_PTR")->GetStr(0), "#ENTRY_NONE")
        << "the end of the strip is kept at 61 ft, so no span was broken";
    EXPECT_EQ(SlopeCore::Param(slope, "USE_SLOPE_BARRIER_MAN_SET")->GetInt(0, 0), 1);
}

// The layers end at 30, 50 and 150 ft and the barrier is 5 ft wide. With its bottom at 60 it spans
// 55 to 60: its top is 5 ft from the break at 50, too far for a snap of 1 but within 10, where it
// moves to 50 to 55. With its bottom at 48 it spans 43 to 48, and the bottom moves 2 ft to 50,
// giving 45 to 50. The width is kept each time.
TEST_F(ManLayers, ABarrierSetSnapsOntoABreakWithinTheStoredDistanceAndIsAnInternalLayer) {
    struct Case {
        const char* what;
        double snap;
        double bottom;
        std::vector<double> ends;
        int internalLayer;
    };
    const Case cases[] = {
        {"beyond the default distance", 1, 60, {30, 50, 55, 60, 150}, 4},
        {"snapped down onto the break above", 10, 60, {30, 50, 55, 150}, 3},
        {"snapped up onto the break below", 10, 48, {30, 45, 50, 150}, 3},
    };
    catalog.File("permeable-barriers\\grass");
    for (const Case& c : cases) {
        // A new slope per case, since a build leaves its barrier breaks in the slope it ran on.
        slope = catalog.Slope(c.what);
        SlopeCore::Put(slope, "MAN_HORIZ", {30, 20, 100});
        SlopeCore::Param(slope, "USE_SLOPE_BARRIER_MAN_SET")->SetStr("Yes", 0, 0, kVariantInterval, nullptr);
        CSubObj* sets = SlopeCore::Param(slope, "SLOPE_BARRIER_MAN_SET_BUILD_PTR")->GetObj(0);
        ASSERT_NE(sets, nullptr);
        SlopeCore::Param(sets, "BARRIER_MAN_SET_BARRIER_PTR")
            ->SetStr("permeable-barriers\\grass", 0, 0, kVariantInterval, nullptr);
        SlopeCore::Put(sets, "BARRIER_MAN_SET_DIST_FROM_TOP", {c.bottom});
        SlopeCore::Put(sets, "BARRIER_MAN_SET_WIDTH", {5});
        SlopeCore::Param(sets, "BARRIER_SYSTEM_MAN_SNAP_DIST")
            ->SetFloat(c.snap, 0, 0, kVariantInterval, "U_FOOT");
        ManLayersBuild(slope, Display);
        EXPECT_EQ(Ends(slope), c.ends) << c.what;
        const std::vector<std::string> managements = Managements(slope);
        ASSERT_EQ(managements.size(), c.ends.size()) << c.what;
        // The number in the entry is the layer's position counted from one, the same as
        // internalLayer.
        const std::string internal = "MAN_PTR:INTERNAL[" + std::to_string(c.internalLayer) + "]";
        // Comparing the two conditions checks both ways: the barrier's layer has the internal
        // entry and no other layer has it.
        for (int i = 0; i < static_cast<int>(managements.size()); ++i)
            EXPECT_EQ(managements[i] == internal, i + 1 == c.internalLayer) << c.what << ": layer " << i + 1;
    }
}

// Prepares a pattern of two rows, 10 ft of "one" and 20 ft of "two", on a 95 ft slope with one
// layer. The base SetUp has to run first because it supplies the slope.
struct StripBuild : ManLayers {
    CSubObj* build = nullptr;
    void SetUp() override {
        ManLayers::SetUp();
        build = SlopeCore::Param(slope, "SLOPE_MAN_STRIP_BUILD_PTR")->GetObj(0);
        ASSERT_NE(build, nullptr);
        const char* managements[] = {"managements\\one", "managements\\two"};
        SlopeCore::Put(build, "MAN_STRIP_WIDTH_IN_SET", {10, 20});
        for (int row = 0; row < 2; ++row) {
            catalog.File(managements[row]);
            SlopeCore::Param(build, "MAN_STRIP_BUILD_MAN_PTR")
                ->SetStr(managements[row], row, 0, kVariantInterval, nullptr);
        }
        SlopeCore::Param(build, "MAN_STRIP_BUILD_MAN_PTR")->SetCustom(true);
        SlopeCore::Put(slope, "SLOPE_HORIZ", {95});
        SlopeCore::Put(slope, "MAN_HORIZ", {95});
        // Drops messages raised by the set-up, so a test sees those of its own build.
        MessageCapture::asked.clear();
    }
};

// Three sets of 30 ft cover 90 of the 95 ft, and the last 5 ft take a cut-off row. From the top,
// that is 5 ft of "one" at the bottom. From the bottom, the rows are laid upwards with "two"
// lowest, so 5 ft of "two" remain at the top.
TEST_F(StripBuild, RowsRepeatFromTheTopOrTheBottomUntilTheSlopeIsUsedUp) {
    struct Case {
        const char* direction;
        std::vector<double> ends;
        std::vector<std::string> managements;
    };
    const std::string one = "managements\\one", two = "managements\\two";
    const Case cases[] = {
        {"MAN_STRIP_BUILD_APPLY_DIR_CHOICE_FROM_TOP",
         {10, 30, 40, 60, 70, 90, 95},
         {one, two, one, two, one, two, one}},
        {"MAN_STRIP_BUILD_APPLY_DIR_CHOICE_FROM_BOTTOM",
         {5, 15, 35, 45, 65, 75, 95},
         {two, one, two, one, two, one, two}},
    };
    for (const Case& c : cases) {
        SlopeCore::Param(build, "MAN_STRIP_BUILD_APPLY_DIR_CHOICE")->StoreStr(c.direction, 0);
        // The second direction runs on the layers the first one left, so the build must replace
        // them all and not add to them.
        ManStripBuildApply(slope, build);
        EXPECT_EQ(Ends(slope), c.ends) << c.direction;
        EXPECT_EQ(Managements(slope), c.managements) << c.direction;
        std::vector<double> breaks = {0};
        breaks.insert(breaks.end(), c.ends.begin(), c.ends.end());
        EXPECT_EQ(ManBreaksRead(slope).positions, breaks) << c.direction;
        // Seven layers have eight breaks; each inner one is 3, that is 1 and 2 together, and none
        // carries the strip bits 64 or 128.
        EXPECT_EQ(ManBreaksRead(slope).kinds, (std::vector<int>{1, 3, 3, 3, 3, 3, 3, 2})) << c.direction;
    }
    EXPECT_EQ(SlopeCore::Value(build, "MAN_STRIP_BUILD_NUM_SETS_ON_SLOPE", nullptr), 3) << "95 / 30 ft sets";
}

TEST_F(StripBuild, ABuildThatCannotEndIsRefusedAndNoChangesNothing) {
    const int breaks = SlopeCore::Param(slope, "MAN_NEW_USE_BREAK")->GetCount();
    MessageCapture::answers = {IDNO};
    ManStripBuildApply(slope, build);
    EXPECT_EQ(Ends(slope), std::vector<double>{95}) << "No keeps the layers";

    // One row without width is enough for a refusal, even though the other is 10 ft. The single No
    // was used by the first build, so this one gets past the question and is refused afterwards,
    // as the order of the two keys shows.
    SlopeCore::Put(build, "MAN_STRIP_WIDTH_IN_SET", {10, 0});
    MessageCapture::asked.clear();
    ManStripBuildApply(slope, build);
    EXPECT_EQ(MessageCapture::Keys(),
              (std::vector<std::string>{"MB_REPLACING_MANS_WITH_STRIP_BUILD", "MB_STRIP_BUILD_REFUSED"}));
    EXPECT_EQ(Ends(slope), std::vector<double>{95});
    EXPECT_EQ(SlopeCore::Param(slope, "MAN_NEW_USE_BREAK")->GetCount(), breaks) << "the break list is kept";

    // Rows of 0.01 ft on 1000 ft would need 100,000 layers. The build could end, but it is refused
    // for their number and the old 95 ft layer stays.
    SlopeCore::Put(build, "MAN_STRIP_WIDTH_IN_SET", {0.01, 0.01});
    SlopeCore::Put(slope, "SLOPE_HORIZ", {1000});
    MessageCapture::asked.clear();
    ManStripBuildApply(slope, build);
    EXPECT_EQ(MessageCapture::Keys().back(), "MB_STRIP_BUILD_REFUSED")
        << "more strips than layers a slope holds";
    EXPECT_EQ(Ends(slope), std::vector<double>{95});
}

}  // namespace
