// The flow-path list of a slope on the built-in catalogs: the topographic flow paths of
// falling, rising and valley profiles, the evenly spaced flow paths of a hydraulic-element
// system, the rebuild of the stored list and the check that leaves a stored list alone.
#include "science/slope/flow_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/science/slope/slope_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::MessageCapture;
using testenv::SlopeCore;

/// The flow-path object of the i-th entry of a test's list.
std::string PathName(size_t i) {
    // SetUp stores files for p0 to p3, so a list of up to four entries names objects that exist.
    return "hydraulic-element-flow-paths\\p" + std::to_string(i);
}

// Each entry gets a name of its own, which lets a test tell which entries survived a rebuild. The
// kinds are indexed by the positions, so both vectors need the same length.
FlowPathList Paths(const std::vector<double>& positions, const std::vector<int>& kinds) {
    FlowPathList list;
    for (size_t i = 0; i < positions.size(); ++i) list.Append(positions[i], kinds[i], PathName(i));
    return list;
}

// Fixture for the list functions themselves. Profile gives the slope its shape, UseSystem or
// UseSystemText its system, and the tests then collect, rebuild or check a list against both.
struct FlowPaths : testenv::SlopeTest {
    MessageCapture messages;
    CFileObj* system = nullptr;

    void SetUp() override {
        // The base fixture is set up first, because the files below go into its catalog.
        testenv::SlopeTest::SetUp();
        for (size_t i = 0; i < 4; ++i) catalog.File(PathName(i));
        system = catalog.File("hydraulic-element-systems\\even");
    }

    /// The slope's length and its topography layers (lengths in feet, steepness in percent).
    void Profile(const std::vector<double>& lengths, const std::vector<double>& steepness) {
        // The slope's length is the sum of its layers, so lengths of 100 and 200 make a 300 ft
        // slope. Positive steepness falls and negative steepness rises.
        double total = 0;
        for (double length : lengths) total += length;
        SlopeCore::Param(slope, "SLOPE_HORIZ")->SetFloat(total, 0, 0, kVariantInterval, "U_FOOT");
        SlopeCore::Put(slope, "TOPO_HORIZ", lengths);
        SlopeCore::Put(slope, "TOPO_STEEP", steepness, "U_PERCENT_SLOPE");
    }
    /// A stored hydraulic-element system of n flow paths, at the bottom or not.
    static void Spacing(CSubObj* system, int n, bool atBottom) {
        // The system is passed in and hides the fixture's member of the same name, so the helper
        // also serves the other systems that a test stores.
        SlopeCore::Param(system, "NUM_FLOW_PATH_IN_SYSTEM")->SetFloat(n, 0, 0, kVariantInterval, nullptr);
        SlopeCore::Param(system, "FLOW_PATH_AT_BOTTOM")->SetStr(atBottom ? "Yes" : "No", 0, 0, kVariantInterval, nullptr);
    }
    /// The slope's system: the stored system of n flow paths, at the bottom or not.
    void UseSystem(int n, bool atBottom) {
        Spacing(system, n, atBottom);
        UseSystemText(system->GetFilename().c_str());
    }
    void UseSystemText(const char* text) {
        CAttr* pointer = SlopeCore::Param(slope, "HYD_ELEM_SYSTEM_PTR");
        // A negative result means the text was not taken. An ASSERT in a helper ends only the
        // helper, not the test that called it.
        ASSERT_GE(pointer->SetStr(text, 0, 0, kVariantInterval, nullptr), 0) << text;
    }
};

TEST_F(FlowPaths, TheTopographyPlacesLowPointsTheTopAndTheBottom) {
    struct Case {
        const char* what;
        std::vector<double> lengths, steepness;
        FlowPathList list;
        std::vector<double> positions;
        std::vector<int> kinds;
    };
    // A low point (4) is where falling turns to rising, the top (8) counts when the slope rises
    // from it, and the bottom (16) counts when the slope falls to it. Lengths 100 and 200 with 5
    // and -3 percent thus give one path at 100 ft and none at 300 ft. A user's path 0.05 ft from a
    // low point keeps its own position and takes the bit, 1 | 4 = 5.
    const Case cases[] = {
        {"falling all the way", {100, 200}, {5, 3}, {}, {300}, {16}},
        {"a valley; rising at the bottom", {100, 200}, {5, -3}, {}, {100}, {4}},
        {"a valley, then falling", {100, 100, 100}, {5, -3, 4}, {}, {100, 300}, {4, 16}},
        {"rising from the top", {100, 200}, {-5, 5}, {}, {0, 300}, {8, 16}},
        {"rising all the way: the top only", {300}, {-2}, {}, {0}, {8}},
        {"a user path stays; one beyond the slope goes", {300}, {4}, Paths({150, 350}, {1, 1}), {150, 300},
         {1, 16}},
        {"stale topographic bits are cleared", {300}, {4}, Paths({120, 300}, {4, 16}), {300}, {16}},
        {"a user path at a valley takes its bit", {100, 200}, {5, -3}, Paths({100.05}, {1}), {100.05}, {1 | 4}},
        {"paths within 0.1 ft merge upwards", {300}, {4}, Paths({100, 100.08, 300}, {1, 2, 16}), {100, 300},
         {1 | 2, 16}},
        {"a first path near the top of a falling slope goes", {300}, {4}, Paths({0.05, 300}, {1, 16}), {300},
         {16}},
        {"a last path near the bottom of a rising slope goes", {100, 200}, {5, -3}, Paths({299.95}, {1}),
         {100}, {4}},
    };
    for (const Case& c : cases) {
        Profile(c.lengths, c.steepness);
        // The collection changes the list in place, so it works on a copy of the constant case.
        // Its result is the number of entries left in the list.
        FlowPathList list = c.list;
        EXPECT_EQ(FlowPathsCollect(slope, list), static_cast<int>(c.positions.size())) << c.what;
        EXPECT_EQ(list.positions, c.positions) << c.what;
        EXPECT_EQ(list.kinds, c.kinds) << c.what;
    }
}

TEST_F(FlowPaths, ANewTopographicPathTakesTheDefaultFlowPath) {
    Profile({100, 200}, {5, -3});
    FlowPathList list = Paths({100}, {1});
    // The entry already lies at the low point at 100 ft but names no flow path, so the collection
    // gives it the default one.
    list.names[0] = "#ENTRY_NONE";
    FlowPathsCollect(slope, list);
    EXPECT_EQ(list.names, std::vector<std::string>{"hydraulic-element-flow-paths\\default"});
    EXPECT_EQ(FlowPathDefaultName(), "hydraulic-element-flow-paths\\default");
}

TEST_F(FlowPaths, ASystemSpacesItsFlowPathsEvenly) {
    struct Case {
        const char* what;
        int n;
        bool atBottom;
        std::vector<double> positions;
        std::vector<int> kinds;
    };
    // Three flow paths at the bottom are 300 / 3 = 100 ft apart, and the last is also the bottom
    // path (2 | 16). Not at the bottom they are 300 / 4 = 75 ft apart, and the bottom path at 300
    // ft is separate, with kind 16 alone. A count of 0 leaves only that bottom path.
    const Case cases[] = {
        {"three at the bottom", 3, true, {100, 200, 300}, {2, 2, 2 | 16}},
        {"three not at the bottom", 3, false, {75, 150, 225, 300}, {2, 2, 2, 16}},
        {"none: no division", 0, true, {300}, {16}},
    };
    Profile({300}, {4});
    for (const Case& c : cases) {
        UseSystem(c.n, c.atBottom);
        FlowPathList list;
        EXPECT_EQ(FlowPathsFromSystem("SLOPE_HORIZ", slope, list, false), static_cast<int>(c.positions.size()))
            << c.what;
        EXPECT_EQ(list.positions, c.positions) << c.what;
        EXPECT_EQ(list.kinds, c.kinds) << c.what;
        // With a count of 0 the first entry is the topographic bottom path and not a system's, so
        // its name is not checked.
        if (c.n > 0) {
            EXPECT_EQ(list.names[0], "hydraulic-element-flow-paths\\default") << c.what;
        }
    }
}

// The slope falls to 100 ft, rises to 200 ft and falls again to 300 ft. Two flow paths are 300 / 2
// = 150 ft apart. The one meant for the bottom moves up to the low point at 100 ft, and the next
// would lie at 100 - 150 = -50 ft, so it is dropped. The path at 300 ft therefore comes from the
// topography alone.
TEST_F(FlowPaths, ASystemPathAtTheBottomMovesUpToALowPoint) {
    Profile({100, 100, 100}, {5, -3, 4});
    UseSystem(2, true);
    FlowPathList list;
    FlowPathsFromSystem("SLOPE_HORIZ", slope, list, false);
    EXPECT_EQ(list.positions, (std::vector<double>{100, 300}));
    EXPECT_EQ(list.kinds, (std::vector<int>{4 | 2, 16})) << "the second path would lie above the top";
}

TEST_F(FlowPaths, BothSpellingsOfTheNoSystemEntryMeanNoSystem) {
    struct Case {
        const char* text;
        bool none;
    };
    // Case and a leading backslash make no difference, but the whole name and its folder must
    // match, so "nonesuch" and a "none" under soils are not the empty entry. The custom entry is
    // not one either.
    const Case cases[] = {
        {"#ENTRY_NONE", true},
        {"#entry_none", true},
        {"hydraulic-element-systems\\none", true},
        {"\\Hydraulic-Element-Systems\\None", true},
        {"hydraulic-element-systems\\(none)", true},
        {"\\HYDRAULIC-ELEMENT-SYSTEMS\\(NONE)", true},
        {"hydraulic-element-systems\\nonesuch", false},
        {"soils\\none", false},
        {"#ENTRY_CUSTOM", false},
    };
    for (const Case& c : cases) EXPECT_EQ(HydSystemTextIsNone(c.text), c.none) << c.text;

    // Stored systems of those names, each spacing 3 flow paths, place none on the slope.
    Profile({300}, {4});
    for (const char* name : {"hydraulic-element-systems\\none", "hydraulic-element-systems\\(none)"}) {
        Spacing(catalog.File(name), 3, true);
        UseSystemText(name);
        EXPECT_FALSE(HydSystemInUse(slope)) << name;
        FlowPathList list = Paths({100}, {1});
        FlowPathsFromSystem("SLOPE_HORIZ", slope, list, false);
        // Three flow paths at the bottom would also have put one at 200 ft. Only the user's path
        // and the bottom path are there.
        EXPECT_EQ(list.positions, (std::vector<double>{100, 300})) << name;
    }
    // The custom entry is not a spelling of no system, yet it spaces no flow paths and so does not
    // count as a system in use.
    UseSystemText("#ENTRY_CUSTOM");
    EXPECT_FALSE(HydSystemInUse(slope));
}

TEST_F(FlowPaths, AForcedCollectionPlacesNoSystemPath) {
    Profile({300}, {4});
    UseSystem(3, true);
    EXPECT_TRUE(HydSystemInUse(slope));
    FlowPathList list;
    // The last argument forces the collection: the system is in use, but only the topographic
    // bottom path is collected.
    FlowPathsFromSystem("SLOPE_HORIZ", slope, list, true);
    EXPECT_EQ(list.positions, std::vector<double>{300});
}

TEST_F(FlowPaths, AChangedSystemStartsFromAnEmptyListUnlessCustom) {
    Profile({300}, {4});
    UseSystem(1, false);
    FlowPathList list = Paths({50}, {1});
    // The first argument names the parameter that changed. When it is the system pointer, the list
    // is emptied before the system places its paths: one path not at the bottom goes to 300 / 2 =
    // 150 ft. With the custom entry the user's path at 50 ft stays.
    FlowPathsFromSystem("HYD_ELEM_SYSTEM_PTR", slope, list, false);
    EXPECT_EQ(list.positions, (std::vector<double>{150, 300})) << "the user path is gone";
    UseSystemText("#ENTRY_CUSTOM");
    list = Paths({50}, {1});
    FlowPathsFromSystem("HYD_ELEM_SYSTEM_PTR", slope, list, false);
    EXPECT_EQ(list.positions, (std::vector<double>{50, 300}));
}

TEST_F(FlowPaths, TheRebuildReplacesTheSystemPathsAndStoresTheList) {
    Profile({300}, {4});
    UseSystem(3, true);
    FlowPathsStore(slope, Paths({50, 100, 200, 300}, {1, 2, 2, 2 | 16}));
    // The slope is lengthened after the list was stored, which leaves the stored list out of date.
    // The rebuild spaces the system's paths 600 / 3 = 200 ft apart and drops the old ones at 100
    // and 300 ft, while the user's path at 50 ft stays.
    Profile({600}, {4});
    EXPECT_EQ(FlowPathsRebuild(slope), 1);
    const std::vector<double> positions = {50, 200, 400, 600};
    EXPECT_EQ(SlopeCore::Values(slope, "FLOW_PATH_BREAK"), positions);
    EXPECT_EQ(SlopeCore::Values(slope, "FLOW_PATH_HORIZ"), positions);
    EXPECT_EQ(SlopeCore::Values(slope, "FLOW_PATH_TYPE", nullptr), (std::vector<double>{1, 2, 2, 2 | 16}));
    CAttr* count = SlopeCore::Param(slope, "NUM_FLOW_PATHS");
    ASSERT_EQ(count->GetCount(), 4);
    // NUM_FLOW_PATHS has one row per flow path, and each row holds its own number. The number of
    // paths is therefore the row count, not a value read from it.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(count->GetFloat(i, 0, kVariantInterval, nullptr), i + 1) << "labelled from 1";
    CAttr* names = SlopeCore::Param(slope, "HYD_ELEM_FLOW_PATH_PTR");
    CAttr* holds = SlopeCore::Param(slope, "FLOW_PATH_HOLD_PTR");
    ASSERT_EQ(names->GetCount(), 4);
    EXPECT_EQ(names->GetStr(0), PathName(0)) << "the user path keeps its name";
    for (int i = 0; i < 4; ++i) EXPECT_EQ(holds->GetStr(i), names->GetStr(i)) << i;
    // The result tells whether the list changed: 1 for the first rebuild, 0 for a second one on
    // the same slope.
    EXPECT_EQ(FlowPathsRebuild(slope), 0) << "nothing left to change";
    EXPECT_TRUE(MessageCapture::Keys().empty());
}

TEST_F(FlowPaths, TheCheckPassesAConsistentListAndLeavesABadOneAlone) {
    Profile({300}, {4});
    FlowPathsStore(slope, Paths({100, 300}, {1, 16}));
    EXPECT_EQ(FlowPathBreaksCheck(slope), 1);
    EXPECT_TRUE(MessageCapture::Keys().empty());

    // A falling slope needs a path at its bottom, here 300 ft. The check reports the missing one
    // and returns 0 but does not add it: position, kind and row count stay as stored.
    FlowPathsStore(slope, Paths({100}, {1}));
    EXPECT_EQ(FlowPathBreaksCheck(slope), 0) << "the bottom path of a falling slope is missing";
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_BAD_HYD_ELEMENT_VALUES"});
    EXPECT_EQ(SlopeCore::Values(slope, "FLOW_PATH_BREAK"), std::vector<double>{100});
    EXPECT_EQ(SlopeCore::Values(slope, "FLOW_PATH_TYPE", nullptr), std::vector<double>{1});
    EXPECT_EQ(SlopeCore::Param(slope, "NUM_FLOW_PATHS")->GetCount(), 1);
}

TEST_F(FlowPaths, TheCheckAllowsTheSystemItsPaths) {
    Profile({300}, {4});
    UseSystem(3, false);
    // These are the positions the system itself would give, 300 / 4 = 75 ft apart with a separate
    // bottom path, so the check accepts entries of kind 2 without a message.
    FlowPathsStore(slope, Paths({75, 150, 225, 300}, {2, 2, 2, 16}));
    EXPECT_EQ(FlowPathBreaksCheck(slope), 1);
    EXPECT_TRUE(MessageCapture::Keys().empty());
}

}  // namespace
