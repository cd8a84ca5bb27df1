// A slope computed by cells through the engine on the built-in catalogs: the guards, the cells of
// its segments and of its sections with their values and links, the change mark, the combinations
// kept, moved and closed, the values the build stores kept against the cells' defaults, and the
// cell counts of the sections.
#include "science/simulation/cell_from_piece.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/sub_obj.h"
#include "science/simulation/sim_cells.h"
#include "tests/science/simulation/cell_build_core.h"

namespace {

using testenv::CellBuildCore;
using testenv::CellBuildTest;
using Segment = CellBuildCore::Segment;
using testenv::InputSegments;

// What a cell's downhill index reads when no cell lies below it, as for the outlets in the
// networks here.
constexpr int kNoIndex = -100000000;

// The types come in the order of the simulation's cell list, which the expected lists follow
// position by position, outlets included.
std::vector<std::string> CellTypes(CSubObj* simulation) {
    std::vector<std::string> types;
    for (int i = 0; i < CellBuildCore::Param(simulation, "SIM_CELL_PTR")->GetCount(); ++i)
        types.push_back(CellBuildCore::Text(CellBuildCore::Cell(simulation, i), "CELL_TYPE"));
    return types;
}

// The indexes count from 1 although the loop counts from 0, so a first cell draining into the
// second yields 2. Each cell contributes the first value of its list.
std::vector<int> DownhillIndexes(CSubObj* simulation) {
    std::vector<int> indexes;
    for (int i = 0; i < CellBuildCore::Param(simulation, "SIM_CELL_PTR")->GetCount(); ++i)
        indexes.push_back(
            CellBuildCore::Ints(CellBuildCore::Cell(simulation, i), "CELL_DOWNHILL_CELL_INDEX")[0]);
    return indexes;
}

/// The slope built: its simulation, whose cells drain and are typed as given; null without one.
CSubObj* BuiltNetwork(CellBuildCore& catalog, CSubObj* slope, const std::vector<int>& downhill,
                      const std::vector<std::string>& types, const char* what) {
    // The build has to come first, since it creates the simulation read next. The comparisons are
    // EXPECT checks because a function returning a value cannot use ASSERT; a mismatch is
    // therefore reported and the simulation still returned, and the caller has to test the result
    // for null.
    catalog.Build(slope);
    CSubObj* simulation = CellBuildCore::SlopeSimulation(slope);
    if (!simulation) return nullptr;
    EXPECT_EQ(DownhillIndexes(simulation), downhill) << what;
    EXPECT_EQ(CellTypes(simulation), types) << what;
    return simulation;
}

TEST_F(CellBuildTest, OtherApproachesAndInternalSlopesBuildNothing) {
    struct Case {
        const char* name;
        const char* approach;
    };
    // The third slope has the approach that gives cells in the other tests. Nothing but its name
    // and its length sets it apart from the one-segment slope "plot 2.5", which does get its
    // cells.
    for (const Case& c : {Case{"by segment", "SLOPE_APPROACH_BY_SEGMENT"},
                          Case{"piece based", "SLOPE_APPROACH_LINEAR_PIECE_BASED"},
                          Case{"an internal one", "SLOPE_APPROACH_BY_CELL"}}) {
        CFileObj* slope = catalog.Slope(c.name, {{100, 6, "A"}}, c.approach);
        ASSERT_NE(slope, nullptr) << c.name;
        catalog.Build(slope);
        // Three outward signs show that nothing was built: no simulation is open under the slope's
        // name, no segment names a cell, and the change mark is still 0.
        EXPECT_EQ(catalog.Open(std::string("simulations\\") + c.name), nullptr) << c.name;
        EXPECT_EQ(CellBuildCore::Text(slope, "HILLSLOPE_SEG_CELL_NAMES"), "") << c.name;
        EXPECT_EQ(CellBuildCore::Flag(slope), 0) << c.name;
    }
}

TEST_F(CellBuildTest, SegmentsBecomeCellsDrainingAsTheirInputsSay) {
    struct Case {
        const char* what;
        std::vector<std::vector<int>> inputs;
        std::vector<int> downhill;
        std::vector<std::string> types;
    };
    const std::string top = "CELL_TYPE_HILLSLOPE_TOP", general = "CELL_TYPE_HILLSLOPE_GENERAL",
                      outlet = "CELL_TYPE_EXTERNAL";
    // Row j of the inputs lists the segments draining into segment j. In the chain, segment 1
    // takes segment 0 and segment 2 takes segment 1, so cells 1, 2 and 3 drain into 2, 3 and 4,
    // and cell 4 is the outlet. A segment without inputs gives a top cell, one with inputs a
    // general cell. Two unlinked segments both drain into the outlet, cell 3.
    const std::vector<Case> cases = {
        {"one segment", {{}}, {2, kNoIndex}, {top, outlet}},
        {"a chain of three", {{}, {0}, {1}}, {2, 3, 4, kNoIndex}, {top, general, general, outlet}},
        {"two unlinked segments", {{}, {}}, {3, 3, kNoIndex}, {top, top, outlet}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // One segment is made for each row of inputs, so the stored inputs and the segments agree
        // in number.
        std::vector<Segment> segments(c.inputs.size(), Segment{50, 6, "A"});
        const std::string name = "net" + std::to_string(++n);
        CFileObj* slope = catalog.Slope(name, segments, "SLOPE_APPROACH_BY_CELL", "SLOPE_APPROACH_BY_SEGMENT",
                                        InputSegments(c.inputs));
        ASSERT_NE(slope, nullptr) << c.what;
        CSubObj* simulation = BuiltNetwork(catalog, slope, c.downhill, c.types, c.what);
        ASSERT_NE(simulation, nullptr) << c.what;
        const std::vector<std::string> cellNames = CellBuildCore::Texts(simulation, "SIM_CELL_NAME");
        const std::vector<std::string> segNames = CellBuildCore::Texts(slope, "HILLSLOPE_SEG_CELL_NAMES");
        // The simulation has one cell more than the slope has segments: the outlet belongs to no
        // segment and stands last, after the cells in segment order.
        ASSERT_EQ(segNames.size(), c.inputs.size()) << c.what;
        for (size_t s = 0; s < segNames.size(); ++s)
            EXPECT_EQ(segNames[s], cellNames[s]) << c.what << " " << s;
        // The cell of the last segment sits at the number of segments minus one, directly before
        // the outlet, and has to name the outlet as its downhill cell.
        CSubObj* last = CellBuildCore::Cell(simulation, static_cast<int>(c.inputs.size()) - 1);
        EXPECT_EQ(CellBuildCore::Text(last, "CELL_DOWNHILL_CELL_NAME"), cellNames.back()) << c.what;
        for (size_t i = 0; i < cellNames.size(); ++i)
            EXPECT_EQ(CellBuildCore::Text(CellBuildCore::Cell(simulation, static_cast<int>(i)),
                                          "CELL_PATH_DOWNHILL_STATE"),
                      "CELL_PATH_STATE_OK")
                << c.what << " " << i;
    }
}

TEST_F(CellBuildTest, OnlyABuildThatChangedSomethingFlipsTheMark) {
    CFileObj* slope = catalog.Slope("flip", {{100, 6, "A"}, {60, 12, "B"}});
    ASSERT_NE(slope, nullptr);
    catalog.Build(slope);
    // The mark is a toggle and not a yes or no: a build that changes something turns 0 into 1 or 1
    // into 0. What counts is the difference from an earlier reading, so the value is noted here
    // and compared later.
    const int first = CellBuildCore::Flag(slope);
    // The cell is held across the rebuild and read again afterwards, so the rebuild has to update
    // the existing cell instead of replacing it.
    CSubObj* cell = CellBuildCore::Cell(CellBuildCore::SlopeSimulation(slope), 0);
    const std::string combo = CellBuildCore::Combo(cell);
    catalog.Run();
    EXPECT_EQ(CellBuildCore::Flag(slope), first) << "an unchanged rebuild";
    // The soil is stored before it is typed into the slope, so the name in the edit leads to an
    // object that exists.
    catalog.File("soils\\C");
    ASSERT_TRUE(CellBuildCore::Edit(slope, "SOIL_PTR", "soils\\C", 0));
    catalog.Run();
    EXPECT_EQ(CellBuildCore::Text(cell, "CELL_INITIAL_SOIL_PTR"), "soils\\C");
    // 1 minus the first reading is the other state of the toggle, whichever one the first build
    // left.
    EXPECT_EQ(CellBuildCore::Flag(slope), 1 - first) << "one changed value";
    EXPECT_NE(CellBuildCore::Combo(cell), combo) << "the combination follows the soil";
    EXPECT_NE(catalog.Open(CellBuildCore::Combo(cell)), nullptr);
}

TEST_F(CellBuildTest, SegmentsDrainingIntoEachOtherLeaveTheNetworkUncalculated) {
    // The inputs make segment 1 drain into segment 0 and segment 0 into segment 1, so neither is a
    // start from which the calculation could go downhill.
    CFileObj* slope = catalog.Slope("loop", {{50, 6, "A"}, {50, 6, "A"}}, "SLOPE_APPROACH_BY_CELL",
                                    "SLOPE_APPROACH_BY_SEGMENT", InputSegments({{1}, {0}}));
    ASSERT_NE(slope, nullptr);
    catalog.Build(slope);
    // The build still creates the simulation; it is the uphill state of the two cells that is not
    // OK, and this keeps them from being ready to calculate. The loop covers these two cells and
    // leaves out the outlet.
    CSubObj* simulation = catalog.Open("simulations\\loop");
    ASSERT_NE(simulation, nullptr);
    for (int i = 0; i < 2; ++i) {
        CSubObj* cell = CellBuildCore::Cell(simulation, i);
        EXPECT_NE(CellBuildCore::Text(cell, "CELL_PATH_UPHILL_STATE"), "CELL_PATH_STATE_OK") << i;
        EXPECT_FALSE(SimObjReadyToCalc(cell, 0, 0)) << i;
    }
}

TEST_F(CellBuildTest, BuilderValuesOutliveTheCellDefaultsAndEdits) {
    CFileObj* slope = catalog.Slope("kept", {{100, 6, "A"}, {60, 12, "B"}});
    ASSERT_NE(slope, nullptr);
    catalog.File("soils\\C");
    catalog.Build(slope);
    CSubObj* simulation = CellBuildCore::SlopeSimulation(slope);
    ASSERT_NE(simulation, nullptr);
    // The edit comes after a complete build, so the values checked below have passed through a
    // rebuild as well as through the first storing.
    ASSERT_TRUE(CellBuildCore::Edit(slope, "SOIL_PTR", "soils\\C", 0));
    catalog.Run();
    CSubObj* first = CellBuildCore::Cell(simulation, 0);
    CSubObj* second = CellBuildCore::Cell(simulation, 1);
    // Checks the values of both cells and, when keys is set, their combination names too. The
    // second cell was not edited: its 60 ft, 12 percent and soil B must survive the change to the
    // first cell's soil.
    auto expectKept = [&](const char* when, bool keys) {
        EXPECT_NEAR(CellBuildCore::Number(first, "CELL_INITIAL_LENGTH", "U_FOOT"), 100, 1e-6) << when;
        EXPECT_EQ(CellBuildCore::Text(first, "CELL_INITIAL_SOIL_PTR"), "soils\\C") << when;
        EXPECT_NEAR(CellBuildCore::Number(second, "CELL_INITIAL_LENGTH", "U_FOOT"), 60, 1e-6) << when;
        EXPECT_NEAR(CellBuildCore::Number(second, "CELL_INITIAL_STEEP", "U_PERCENT_SLOPE"), 12, 1e-6) << when;
        EXPECT_EQ(CellBuildCore::Text(second, "CELL_INITIAL_SOIL_PTR"), "soils\\B") << when;
        EXPECT_NEAR(CellBuildCore::Number(second, "CELL_INITIAL_WIDTH", "U_FOOT"), 1, 1e-9) << when;
        if (!keys) return;
        // A combination's name spells out the cell's values, with the dot and the backslash
        // written as character references. The searches stop right after the dot, so 100 matches
        // with any number of decimals.
        const std::string key1 = CellBuildCore::Combo(first), key2 = CellBuildCore::Combo(second);
        EXPECT_NE(key1.find("COMBO_LENGTH=\"100&#x2E;"), std::string::npos) << when << " " << key1;
        EXPECT_NE(key1.find("soils&#x5C;C"), std::string::npos) << when << " " << key1;
        EXPECT_NE(key2.find("COMBO_LENGTH=\"60&#x2E;"), std::string::npos) << when << " " << key2;
        EXPECT_NE(key2.find("COMBO_INITIAL_STEEP=\"12&#x2E;"), std::string::npos) << when << " " << key2;
        EXPECT_NE(key2.find("soils&#x5C;B"), std::string::npos) << when << " " << key2;
    };
    expectKept("after the edit", true);
    // Every cell default runs again on a new initial value of the simulation.
    CellBuildCore::Store(simulation, "SIM_CELL_INITIAL_LENGTH", "33");
    // The new initial values differ from what the cells hold: 33 ft against 100 and 60, soil A
    // against C and B. A default written over a value of the build would therefore show.
    CellBuildCore::Store(simulation, "SIM_CELL_INITIAL_SOIL_PTR", "soils\\A");
    CellBuildCore::Store(simulation, "SIM_CELL_INITIAL_ROCK_COVER", "40");
    catalog.Run();
    // The stored values alone are compared this time; the combination names are left out.
    expectKept("after the defaults ran again", false);
}

TEST_F(CellBuildTest, ARebuildKeepsTheCombinationsOfUnchangedCellsAndOtherSlopes) {
    // "a" and "ab" share a prefix; "plot 2.5" has a dot in its name.
    CFileObj* a = catalog.Slope("a", {{50, 6, "A"}, {50, 6, "A"}});
    CFileObj* ab = catalog.Slope("ab", {{50, 6, "A"}});
    CFileObj* plot = catalog.Slope("plot 2.5", {{70, 6, "A"}});
    ASSERT_TRUE(a && ab && plot);
    // All three slopes are built before any names are noted, so the combinations of each exist
    // side by side when "a" and "plot 2.5" are rebuilt.
    for (CFileObj* slope : {a, ab, plot}) catalog.Build(slope);
    // Reads the combination of every cell in list order. The outlet is included, so a slope of one
    // segment gives two names.
    auto combos = [&](CSubObj* slope) {
        std::vector<std::string> names;
        CSubObj* simulation = CellBuildCore::SlopeSimulation(slope);
        for (int i = 0; i < CellBuildCore::Param(simulation, "SIM_CELL_PTR")->GetCount(); ++i)
            names.push_back(CellBuildCore::Combo(CellBuildCore::Cell(simulation, i)));
        return names;
    };
    const std::vector<std::string> ofA = combos(a), ofAb = combos(ab), ofPlot = combos(plot);
    for (const auto& list : {ofA, ofAb, ofPlot})
        for (const std::string& name : list) EXPECT_NE(catalog.Open(name), nullptr) << name;
    // A cell is named by the slope, a hyphen and its number from 1. The dot in "plot 2.5" must not
    // cut the name short, and its second cell is the outlet.
    EXPECT_EQ(CellBuildCore::Texts(CellBuildCore::SlopeSimulation(plot), "SIM_CELL_NAME"),
              (std::vector<std::string>{"plot 2.5-1", "plot 2.5-2"}));

    // A rebuild of "a" that moves its first cell to another combination, and one of "plot 2.5" that
    // moves its first: the cells of "ab" and the second cells keep their combinations.
    catalog.File("soils\\C");
    // Both edits are made before one run, so both slopes are rebuilt within it. In each, the first
    // segment's soil changes and the others keep theirs.
    ASSERT_TRUE(CellBuildCore::Edit(a, "SOIL_PTR", "soils\\C", 0));
    ASSERT_TRUE(CellBuildCore::Edit(plot, "SOIL_PTR", "soils\\C", 0));
    catalog.Run();
    EXPECT_NE(combos(a)[0], ofA[0]);
    EXPECT_EQ(combos(a)[1], ofA[1]);
    // The name "ab" begins with "a", so closing by a bare prefix of the slope's name would take
    // these combinations away with those of "a".
    for (const std::string& name : ofAb) EXPECT_NE(catalog.Open(name), nullptr) << name;
    EXPECT_NE(catalog.Open(ofA[1]), nullptr);
    EXPECT_EQ(combos(plot)[1], ofPlot[1]) << "an unchanged key keeps its combination";
    EXPECT_NE(catalog.Open(ofPlot[1]), nullptr);
}

/// The name of a combination of the cell name and nothing else.
std::string ComboName(const std::string& cellName) {
    // The backslash is the one character replaced here. That is enough for the cell names passed
    // in, which hold letters, digits and hyphens besides it; a name with a dot would need the dot
    // replaced too, as the names built for the cells show.
    std::string escaped;
    for (char c : cellName) escaped += c == '\\' ? std::string("&#x5C;") : std::string(1, c);
    return "combos\\COMBO_CELL_NAME=\"" + escaped + "\",COMBO_TYPE=\"COMBO_TYPE_HILLSLOPE\"";
}

TEST_F(CellBuildTest, AChangedBuildClosesTheCombinationsOfCellsItNoLongerHas) {
    CFileObj* slope = catalog.Slope("a", {{50, 6, "A"}, {50, 6, "B"}});
    ASSERT_NE(slope, nullptr);
    // Two segments and an outlet make the cells "a-1" to "a-3", so "a-4" and "a-9" in the list
    // below belong to no cell of this slope.
    catalog.Build(slope);
    // Combinations of cells of "a" that are gone (a cell name is the base, "-" and a number), and of
    // cells of "ab" and "a\\x", other simulations.
    const std::vector<std::pair<std::string, bool>> combos = {
        {"a-4", true}, {"a-9", true}, {"a-", true}, {"ab-1", false}, {"a\\x-1", false}};
    for (size_t i = 0; i < combos.size(); ++i) {
        CFileObj* combo = catalog.Core().FileSys().OpenByRefName(ComboName(combos[i].first).c_str());
        ASSERT_NE(combo, nullptr) << combos[i].first;
        // The cell name read back from the opened object equals the unescaped one, which shows
        // that the composed name was understood as meant.
        EXPECT_EQ(CellBuildCore::Text(combo, "COMBO_CELL_NAME"), combos[i].first);
    }
    catalog.File("soils\\C");
    // An edit that changes a value is needed here, because the closing under test belongs to a
    // build that changed something.
    ASSERT_TRUE(CellBuildCore::Edit(slope, "SOIL_PTR", "soils\\C", 0));
    catalog.Run();
    // True in the list means closed afterwards. "a-" goes although it lacks a number, while "ab-1"
    // and the cell of the simulation "a\x" stay: the match is on the slope's whole name followed
    // by the hyphen.
    for (size_t i = 0; i < combos.size(); ++i)
        EXPECT_EQ(catalog.Open(ComboName(combos[i].first)) == nullptr, combos[i].second) << combos[i].first;
    CSubObj* simulation = CellBuildCore::SlopeSimulation(slope);
    // The three cells the slope still has, the outlet among them, must keep open combinations,
    // including the new one of the first cell.
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(catalog.Open(CellBuildCore::Combo(CellBuildCore::Cell(simulation, i))), nullptr)
            << "cell " << i;
}

TEST(CellSetFromHydElement, ChannelAndImpoundmentCellsTakeTheirElement) {
    CellBuildCore catalog;
    ASSERT_TRUE(catalog.Started());
    struct Case {
        const char* element;
        const char* channelType;
        const char* valueName;
        double value;
        const char* unit;
    };
    for (const Case& c : {Case{"HYD_ELEMENT_TYPE_CHANNEL", "CELL_CHANNEL_TYPE_CHANNEL",
                               "CELL_INITIAL_CHANNEL_STEEP", 4, "U_PERCENT_SLOPE"},
                          Case{"HYD_ELEMENT_TYPE_IMPOUNDMENT", "CELL_CHANNEL_TYPE_IMPOUNDMENT",
                               "CELL_INITIAL_TRAP_EFFICIENCY", 70, "U_PERCENT"}}) {
        CSubObj* path = catalog.Obj("HYD_ELEMENT_FLOW_PATH");
        CSubObj* simulation = catalog.Simulation(std::string("simulations\\") + c.element, 1);
        ASSERT_TRUE(path && simulation);
        CellBuildCore::Param(path, "HYD_ELEMENT_TYPE_IN_PATH")
            ->SetStr(c.element, 0, 0, kVariantInterval, nullptr);
        // The path gets a grade of 4 and a trap efficiency of 70 in both cases. Each case then
        // looks at one of them, so the steepness must come from the grade for a channel and the
        // efficiency from the trap value for an impoundment.
        CellBuildCore::Param(path, "HYD_ELEMENT_GRADE_IN_PATH")
            ->SetFloat(4, 0, 0, kVariantInterval, "U_PERCENT_SLOPE");
        CellBuildCore::Param(path, "HYD_ELEMENT_TRAP_EFF")->SetFloat(70, 0, 0, kVariantInterval, "U_PERCENT");
        CSubObj* cell = CellBuildCore::Cell(simulation, 0);
        // The result is 1 when a value of the cell changed. The repeated call at the end of the
        // loop expects 0, so a caller can tell a real change from storing the same values again.
        EXPECT_EQ(CellSetFromHydElement(path, cell, 0, "climates\\x"), 1) << c.element;
        EXPECT_EQ(CellBuildCore::Text(cell, "CELL_TYPE"), "CELL_TYPE_CHANNEL") << c.element;
        EXPECT_EQ(CellBuildCore::Text(cell, "CELL_CHANNEL_TYPE"), c.channelType) << c.element;
        EXPECT_NEAR(CellBuildCore::Number(cell, c.valueName, c.unit), c.value, 1e-9) << c.element;
        // The element has no hillslope size of its own, and the cell gets 0.01 ft for its lengths
        // and its width. The tolerance is tightened to 1e-12 to suit so small a number.
        for (const char* name : {"CELL_INITIAL_LENGTH", "CELL_COMBO_LENGTH", "CELL_INITIAL_WIDTH"})
            EXPECT_NEAR(CellBuildCore::Number(cell, name, "U_FOOT"), 0.01, 1e-12) << c.element << " " << name;
        EXPECT_NEAR(CellBuildCore::Number(cell, "CELL_INITIAL_ROW_GRADE", "U_PERCENT_SLOPE"), 0.01, 1e-12);
        // The value is marked as custom, that is, as set and not as a default.
        EXPECT_TRUE(CellBuildCore::Param(cell, c.valueName)->IsCustom()) << c.element;
        EXPECT_EQ(CellSetFromHydElement(path, cell, 0, "climates\\x"), 0) << "the same values again";
    }
}

}  // namespace

namespace {

using testenv::ProfileDimension;
using testenv::ProfileNumbers;
using testenv::ProfileRecordRow;

}  // namespace

namespace {

/// Two stored flow paths, "one" with one channel element and "none" without elements.
void FlowPaths(CellBuildCore& catalog) {
    // Call this before storing a slope with SectionsOverPaths, whose record refers to both paths
    // by name. "one" is stored without a record and relies on the defaults for its element, while
    // "none" states a count of zero.
    ASSERT_NE(catalog.File("hydraulic-element-flow-paths\\one"), nullptr);
    ASSERT_NE(catalog.File("hydraulic-element-flow-paths\\none",
                           "<Obj><Int><Name>HYD_ELEMENT_NUM</Name><Dims>0</Dims><Data></Data></Int></Obj>"),
              nullptr);
}

/// Four segments of 25 ft on soils of their own.
std::vector<Segment> FourSegments() {
    return {{25, 6, "A"}, {25, 6, "B"}, {25, 6, "C"}, {25, 6, "D"}};
}

// The stored rows of a slope's sections. Segments count from 0, and a section may run upward with
// its top above its bottom index. Paths count from 1 in the stored list, so 1 is "one", 2 is
// "none" and 0 means no path. The number of sections is taken from tops, so the three lists must
// be equally long.
std::string SectionsOverPaths(const std::vector<double>& tops, const std::vector<double>& bottoms,
                              const std::vector<double>& paths) {
    return ProfileDimension("NUM_SECTIONS", tops.size()) +
           ProfileRecordRow("Int", "TOP_SEG_IN_SECTION", "NUM_SECTIONS", ProfileNumbers(tops)) +
           ProfileRecordRow("Int", "BOTTOM_SEG_IN_SECTION", "NUM_SECTIONS", ProfileNumbers(bottoms)) +
           ProfileRecordRow("Int", "NUM_FLOW_PATH_BELOW_SECTION", "NUM_SECTIONS", ProfileNumbers(paths)) +
           ProfileRecordRow("Int", "NUM_FLOW_PATHS", "", {"2"}) +
           ProfileRecordRow("ObR", "HYD_ELEM_FLOW_PATH_PTR", "2",
                            {"'hydraulic-element-flow-paths\\one'", "'hydraulic-element-flow-paths\\none'"});
}

TEST_F(CellBuildTest, SectionsCountTheirCellsAndTheLargestSizesTheList) {
    FlowPaths(catalog);
    struct Case {
        const char* what;
        std::vector<double> tops, bottoms, paths;
        std::vector<double> increments, segCells, channelCells;
        int largest;
    };
    // From segment 0 to 2 the step is 1, from 4 to 2 it is -1, and both sections hold three
    // segments. Path 1 adds one channel cell, and with the outlet the largest section has 3 + 1 +
    // 1 = 5 cells.
    const std::vector<Case> cases = {
        {"down the slope", {0}, {2}, {1}, {1}, {3}, {1}, 5},
        {"up the slope", {4}, {2}, {1}, {-1}, {3}, {1}, 5},
    };
    int n = 0;
    for (const Case& c : cases) {
        std::vector<CellBuildCore::Segment> segments(5, CellBuildCore::Segment{20, 6, "A"});
        // The slope is computed by segment and not by cells: the counts come from the sections
        // alone and do not need a cell network.
        CFileObj* slope =
            catalog.Slope("sections" + std::to_string(++n), segments, "SLOPE_APPROACH_BY_SEGMENT", "",
                          SectionsOverPaths(c.tops, c.bottoms, c.paths));
        ASSERT_NE(slope, nullptr) << c.what;
        CellBuildCore::Param(slope, "MAX_NUM_CELLS_IN_SECTION");
        catalog.Run();
        // Reads an integer attribute as doubles, so that it can be compared with the lists written
        // in the cases.
        auto values = [&](const char* name) {
            std::vector<double> list;
            CAttr* attr = CellBuildCore::Param(slope, name);
            for (int i = 0; i < attr->GetCount(); ++i)
                list.push_back(attr->GetFloat(i, 0, kVariantInterval, nullptr));
            return list;
        };
        EXPECT_EQ(values("SEG_INCREMENT_IN_SECTION"), c.increments) << c.what;
        EXPECT_EQ(values("NUM_SEG_CELLS_IN_SECTION"), c.segCells) << c.what;
        EXPECT_EQ(values("NUM_CHANNEL_CELLS_IN_SECTION"), c.channelCells) << c.what;
        // The number is read as the count of the attribute's elements, not as a value stored in
        // it.
        EXPECT_EQ(CellBuildCore::Param(slope, "MAX_NUM_CELLS_IN_SECTION")->GetCount(), c.largest) << c.what;
    }
}

TEST_F(CellBuildTest, SectionsBecomeChainsOfSegmentChannelAndOutletCells) {
    FlowPaths(catalog);
    const std::string top = "CELL_TYPE_HILLSLOPE_TOP", general = "CELL_TYPE_HILLSLOPE_GENERAL",
                      channel = "CELL_TYPE_CHANNEL", outlet = "CELL_TYPE_EXTERNAL";
    struct Case {
        const char* what;
        std::vector<double> tops, bottoms, paths;
        std::vector<int> downhill;
        std::vector<std::string> types;
        std::vector<int> segmentCells;  ///< the cell (from 1) of each segment, 0 for none
    };
    // In the first case segments 0 and 1 become cells 1 and 2, path "one" adds channel cell 3, and
    // cell 4 is the outlet. The second section starts again with cells 5 and 6 and has its own
    // outlet, cell 7, without a channel. In the second case the section runs from segment 3 up to
    // 2, so segment 3 is cell 1. Just the cell of segment 0 is a top one; the first cell of the
    // other sections is general.
    const std::vector<Case> cases = {
        {"two sections, a channel below the first",
         {0, 2},
         {1, 3},
         {1, 2},
         {2, 3, 4, kNoIndex, 6, 7, kNoIndex},
         {top, general, channel, outlet, general, general, outlet},
         {1, 2, 5, 6}},
        {"one section up the slope",
         {3},
         {2},
         {2},
         {2, 3, kNoIndex},
         {general, general, outlet},
         {0, 0, 2, 1}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "chain" + std::to_string(++n);
        CFileObj* slope = catalog.Slope(name, FourSegments(), "SLOPE_APPROACH_BY_CELL",
                                        "SLOPE_APPROACH_LINEAR_SEGMENT_BASED",
                                        SectionsOverPaths(c.tops, c.bottoms, c.paths));
        ASSERT_NE(slope, nullptr) << c.what;
        CSubObj* simulation = BuiltNetwork(catalog, slope, c.downhill, c.types, c.what);
        ASSERT_NE(simulation, nullptr) << c.what;
        const std::vector<std::string> cellNames = CellBuildCore::Texts(simulation, "SIM_CELL_NAME");
        const std::vector<std::string> segNames = CellBuildCore::Texts(slope, "HILLSLOPE_SEG_CELL_NAMES");
        // The list of names may be longer than the number of segments, so a minimum is asked for;
        // the loop expects the extra entries to be empty.
        ASSERT_GE(segNames.size(), c.segmentCells.size()) << c.what;
        // A segment no section covers names no cell.
        for (size_t s = 0; s < segNames.size(); ++s) {
            // The cells count from 1 and 0 means none, so an index past the expected list is
            // treated like a segment outside the sections.
            const int cell = s < c.segmentCells.size() ? c.segmentCells[s] : 0;
            EXPECT_EQ(segNames[s], cell ? cellNames[cell - 1] : "") << c.what << " " << s;
        }
    }
}

TEST_F(CellBuildTest, ASectionWithoutAFlowPathOrOutsideTheSegmentsStopsTheBuild) {
    FlowPaths(catalog);
    struct Case {
        const char* what;
        std::vector<double> tops, bottoms, paths;
        int outsideMessages;
    };
    int n = 0;
    // The first case has path 0, that is none, and stops without a message. In the second the
    // bottom is segment 40 where the last one is 3, and exactly one message tells of it.
    for (const Case& c :
         {Case{"no flow path below", {0}, {3}, {0}, 0}, Case{"past the last segment", {2}, {40}, {2}, 1}}) {
        const std::string name = "broken" + std::to_string(++n);
        CFileObj* slope = catalog.Slope(name, FourSegments(), "SLOPE_APPROACH_BY_CELL",
                                        "SLOPE_APPROACH_LINEAR_SEGMENT_BASED",
                                        SectionsOverPaths(c.tops, c.bottoms, c.paths));
        ASSERT_NE(slope, nullptr) << c.what;
        // The shown messages are kept outside the slope, so those of the case before are dropped;
        // otherwise they would count here too.
        CellBuildCore::Shown().clear();
        catalog.Build(slope);
        EXPECT_NE(CellBuildCore::Flag(slope), 1) << c.what << ": no change is told";
        EXPECT_EQ(CellBuildCore::CountShown("MB_CELL_SECTION_OUTSIDE_SEGMENTS"), c.outsideMessages) << c.what;
        // The simulation is there although the build stopped. What must be missing is the
        // combination: each cell it holds still reads as a null entry.
        CSubObj* simulation = catalog.Open("simulations\\" + name);
        ASSERT_NE(simulation, nullptr) << c.what;
        for (int i = 0; i < CellBuildCore::Param(simulation, "SIM_CELL_PTR")->GetCount(); ++i)
            EXPECT_EQ(CellBuildCore::Combo(CellBuildCore::Cell(simulation, i)), "#ENTRY_NULL")
                << c.what << " " << i;
    }
}

}  // namespace
