// The user's edits of a slope's flow paths on the edit road: a renamed flow path, rows
// inserted (at the top, inside a section, inside a frontslope section) and removed, positions
// kept off section ridges and in their order, the question before a system's paths change
// (answered, unanswered and headless), and positions beyond the slope refused.
#include "science/slope/flow_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/util/titles.h"
#include "platform/message_box/message_box.h"
#include "tests/science/slope/profile_record.h"
#include "tests/science/slope/slope_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::MessageCapture;
using testenv::SlopeCore;

/// The built-in catalog with the segment and section parameters that the slope's own
/// functions compute elsewhere (each added only while the catalog lacks it).
std::string CatalogWithSections() {
    // Each entry pairs the parameter's name, used to look it up in the catalog text, with the XML
    // that declares it.
    const std::pair<const char*, const char*> params[] = {
        {"SEG_HORIZ", R"(<Flt Name="SEG_HORIZ" Unit="U_FOOT" Min="0" Default="150" Max="1000" d0="SEGMENT"/>)"},
        {"NUM_SECTIONS", R"(<Int Name="NUM_SECTIONS" Min="0" Default="1" Max="100"/>)"},
        {"TOP_SEG_IN_SECTION", R"(<Int Name="TOP_SEG_IN_SECTION" Min="0" Default="0" Max="1000" d0="NUM_SECTIONS"/>)"},
        {"BOTTOM_SEG_IN_SECTION",
         R"(<Int Name="BOTTOM_SEG_IN_SECTION" Min="0" Default="0" Max="1000" d0="NUM_SECTIONS"/>)"},
        {"SECTION_LENGTH",
         R"(<Flt Name="SECTION_LENGTH" Unit="U_FOOT" Min="0" Default="150" Max="1000" d0="NUM_SECTIONS"/>)"},
        {"FRONTSLOPE_SECTION", R"(<Bol Name="FRONTSLOPE_SECTION" Default="FALSE" d0="NUM_SECTIONS"/>)"},
    };
    // The text is copied because the declarations are inserted into it.
    std::string text(ModelCatalogText());
    std::string missing;
    // The search includes the opening and closing quotes, so a parameter whose name merely
    // contains one of these, such as one ending in SEG_HORIZ, does not count as a match.
    for (const auto& [name, xml] : params)
        if (text.find(std::string("Name=\"") + name + "\"") == std::string::npos) missing += xml;
    // The missing parameters go in as one SLOPE object just before the last closing catalog tag,
    // which keeps them inside the root element. A catalog that already has them all is returned
    // unchanged.
    if (!missing.empty()) text.insert(text.rfind("</Catalog>"), "<Obj Name=\"SLOPE\">" + missing + "</Obj>\n");
    return text;
}

using testenv::SectionRow;

// Fixture for edits made through the command calls. The slope stays null until a test calls
// Profile, so Param, Store, UseSystem and ExpectList may be used only after that. The system
// object belongs to the catalog side and exists from SetUp on.
struct FlowPathEdits : ::testing::Test {
    SlopeCore catalog{CatalogWithSections()};
    MessageCapture messages;
    CFileObj* slope = nullptr;
    const std::string system = "hydraulic-element-systems\\three";
    const std::string mine = "hydraulic-element-flow-paths\\mine";
    CFileObj* systemFile = nullptr;
    int profiles = 0;

    // The two flow paths and the system get their catalog files before any slope names them. A
    // catalog that did not start fails here, and the test body is then not run.
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        catalog.File(mine);
        catalog.File("hydraulic-element-flow-paths\\default");
        systemFile = catalog.File(system);
    }
    CAttr* Param(const char* name) { return SlopeCore::Param(slope, name); }

    /// A new slope of topography layers (feet, percent) with one segment per layer, and the
    /// sections, stored with it.
    void Profile(const std::vector<double>& lengths, const std::vector<double>& steepness,
                 const std::vector<SectionRow>& sections) {
        // The counter gives each slope its own name, so a test that builds several profiles in a
        // loop gets "hill 1", "hill 2" and so on instead of meeting its earlier slope again.
        slope = catalog.Slope("hill " + std::to_string(++profiles), 20231213,
                              testenv::ProfileRecord(lengths, steepness, sections));
        ASSERT_NE(slope, nullptr);
    }
    /// A falling 300 ft slope of three segments in two sections (0-100 and 100-300).
    void FallingProfile() { Profile({100, 100, 100}, {5, 5, 5}, {{0, 0, false}, {1, 2, false}}); }
    // Writes a list directly, not as a user's edit. Both vectors must have the same length, since
    // kinds is indexed by the positions. Kinds are bits that can be combined: 1 a user's path, 2 a
    // system's path, 4 a low point, 8 the top, 16 the bottom.
    void Store(const std::vector<double>& positions, const std::vector<int>& kinds) {
        FlowPathList list;
        for (size_t i = 0; i < positions.size(); ++i) list.Append(positions[i], kinds[i], mine);
        FlowPathsStore(slope, list);
    }
    // The count and the pointer are set before the rebuild because the rebuild works from both. On
    // the 300 ft slope three flow paths come out 100 ft apart, the last one at the bottom.
    void UseSystem() {
        SlopeCore::Param(systemFile, "NUM_FLOW_PATH_IN_SYSTEM")->SetFloat(3, 0, 0, kVariantInterval, nullptr);
        Param("HYD_ELEM_SYSTEM_PTR")->SetStr(system.c_str(), 0, 0, kVariantInterval, nullptr);
        FlowPathsRebuild(slope);
    }
    // A list is held in parallel parameters, so the check covers them together: FLOW_PATH_HORIZ
    // and FLOW_PATH_BREAK must hold the same positions, the kinds must match entry by entry, and
    // NUM_FLOW_PATHS must have one row per path. Positions are compared exactly, without a
    // tolerance.
    void ExpectList(const std::vector<double>& positions, const std::vector<int>& kinds, const std::string& what) {
        EXPECT_EQ(SlopeCore::Values(slope, "FLOW_PATH_HORIZ"), positions) << what;
        EXPECT_EQ(SlopeCore::Values(slope, "FLOW_PATH_BREAK"), positions) << what;
        EXPECT_EQ(SlopeCore::Values(slope, "FLOW_PATH_TYPE", nullptr), std::vector<double>(kinds.begin(), kinds.end()))
            << what;
        EXPECT_EQ(Param("NUM_FLOW_PATHS")->GetCount(), static_cast<int>(positions.size())) << what;
    }
    // The index counts from 0, and an index equal to the number of rows adds one at the end. The
    // last argument chooses between inserting (false) and removing (true). The result is 1 for a
    // row that stays and 0 for one that is taken back.
    int InsertRow(int index) { return UserCmdResizeDim(Param("NUM_FLOW_PATHS"), "", index, false); }
};

// The same edit, a new name for the path at 200 ft, is made under four answers. Only Yes lets the
// edit through and turns the system into a custom list; No, a missing answer and a run without
// dialogs all keep the system and its paths.
TEST_F(FlowPathEdits, EditingASystemPathAsksWhetherTheSystemMayGo) {
    struct Case {
        const char* what;
        std::vector<int> answers;
        bool headless;
        bool custom;
    };
    const Case cases[] = {
        {"answered No", {IDNO}, false, false},
        {"not answered", {}, false, false},
        {"started by automation, no dialog", {}, true, false},
        {"answered Yes", {IDYES}, false, true},
    };
    FallingProfile();
    for (const Case& c : cases) {
        // Each case starts again from the bottom path alone and lets the system fill in the rest,
        // so nothing from the previous case's edit is carried over.
        Store({300}, {16});
        UseSystem();
        ExpectList({100, 200, 300}, {2, 2, 2 | 16}, "the system's paths");
        // The captured questions and the prepared answers are static and outlive a case, so both
        // are reset before the edit.
        MessageCapture::asked.clear();
        MessageCapture::answers = c.answers;
        // The current host is kept so that it can be put back after the edit. The automation host
        // is a local of this loop pass and must not stay installed beyond it.
        MessageHost* capture = MessageAppHost();
        MessageHost automation;
        automation.launchedByAutomation = true;
        if (c.headless) MessageSetAppHost(&automation);
        // Row 1 is the path at 200 ft. The call returns 1 even when the system is kept, so the
        // result does not show whether the edit survived; the checks below do.
        const int stored = Param("HYD_ELEM_FLOW_PATH_PTR")->DoCmdSetStr(mine.c_str(), 1, 0, kVariantInterval, "");
        // The host is restored before the first ASSERT, because a failing ASSERT leaves the test
        // at once and would otherwise leave a pointer to a destroyed host.
        MessageSetAppHost(capture);
        ASSERT_EQ(stored, 1) << c.what;
        EXPECT_EQ(MessageCapture::Keys(),
                  c.headless ? std::vector<std::string>{} : std::vector<std::string>{"MB_DESTROYING_FLOW_PATH_SYSTEM"})
            << c.what;
        CAttr* names = Param("HYD_ELEM_FLOW_PATH_PTR");
        if (c.custom) {
            EXPECT_EQ(Param("HYD_ELEM_SYSTEM_PTR")->GetStr(0), "#ENTRY_CUSTOM") << c.what;
            // All three paths become the user's: kinds 2, 2 and 18 turn into 1, 1 and 1, so the
            // last one loses its bottom bit as well as its system bit.
            ExpectList({100, 200, 300}, {1, 1, 1}, c.what);
            EXPECT_EQ(names->GetStr(1), mine) << c.what;
            EXPECT_EQ(Param("FLOW_PATH_HOLD_PTR")->GetStr(1), mine) << c.what;
        } else {
            EXPECT_EQ(Param("HYD_ELEM_SYSTEM_PTR")->GetStr(0), system) << c.what;
            // The entry at the bottom keeps only its system bit when it is collected again.
            ExpectList({100, 200, 300}, {2, 2, 2}, c.what);
            // The new name is undone too: the row is back to the default flow path that the system
            // gives its paths.
            EXPECT_EQ(names->GetStr(1), "hydraulic-element-flow-paths\\default") << c.what;
        }
    }
}

TEST_F(FlowPathEdits, ChoosingASystemReplacesTheListWithoutAQuestion) {
    FallingProfile();
    // The path at 50 ft is the user's and does not fall on any of the system's positions, so its
    // absence afterwards shows that the list was started afresh.
    Store({50, 300}, {1, 16});
    SlopeCore::Param(systemFile, "NUM_FLOW_PATH_IN_SYSTEM")->SetFloat(3, 0, 0, kVariantInterval, nullptr);
    ASSERT_EQ(Param("HYD_ELEM_SYSTEM_PTR")->DoCmdSetStr(system.c_str(), 0, 0, kVariantInterval, ""), 1);
    EXPECT_TRUE(MessageCapture::Keys().empty());
    ExpectList({100, 200, 300}, {2, 2, 2 | 16}, "the user's path at 50 ft is gone");
    EXPECT_EQ(Param("HYD_ELEM_SYSTEM_PTR")->GetStr(0), system);
    // Going back to no system removes the system's paths as well. What remains is the bottom path
    // that a falling slope has from its topography.
    ASSERT_EQ(Param("HYD_ELEM_SYSTEM_PTR")->DoCmdSetStr("#ENTRY_NONE", 0, 0, kVariantInterval, ""), 1);
    ExpectList({300}, {16}, "no system: the bottom only");
}

TEST_F(FlowPathEdits, WithoutASystemAnEditIsTakenWithoutAQuestion) {
    FallingProfile();
    Store({100, 300}, {1, 16});
    // Row 1 is the topographic bottom path. Renaming it makes it the user's, so its kind goes from
    // 16 to 1, and the slope's system becomes custom although none was chosen before.
    ASSERT_EQ(Param("HYD_ELEM_FLOW_PATH_PTR")->DoCmdSetStr("hydraulic-element-flow-paths\\default", 1, 0,
                                                           kVariantInterval, ""),
              1);
    EXPECT_TRUE(MessageCapture::Keys().empty());
    ExpectList({100, 300}, {1, 1}, "the bottom path is the user's now");
    EXPECT_EQ(Param("HYD_ELEM_SYSTEM_PTR")->GetStr(0), "#ENTRY_CUSTOM");
}

TEST_F(FlowPathEdits, OtherApproachesLeaveTheListAlone) {
    FallingProfile();
    Store({100, 300}, {1, 16});
    Param("SLOPE_APPROACH")->SetStr("SLOPE_APPROACH_BY_SEGMENT", 0, 0, kVariantInterval, nullptr);
    // Under this approach the new row only lengthens NUM_FLOW_PATHS to 3. No position is worked
    // out for it, so FLOW_PATH_BREAK keeps its 2 entries, and the system pointer is not turned to
    // custom.
    ASSERT_EQ(InsertRow(2), 1);
    EXPECT_EQ(Param("FLOW_PATH_BREAK")->GetCount(), 2);
    EXPECT_EQ(Param("NUM_FLOW_PATHS")->GetCount(), 3) << "the row stays as the user made it";
    EXPECT_EQ(Param("HYD_ELEM_SYSTEM_PTR")->GetStr(0), "#ENTRY_NONE");
}

// The sections run from 0 to 100 ft and from 100 to 300 ft. Row 2 is placed against the path at
// 300 ft: (100 + 300) / 2 = 200. Rows 0 and 1 are both placed against the path at 100 ft, which
// ends the first section: (0 + 100) / 2 = 50.
TEST_F(FlowPathEdits, AnInsertedRowGoesHalfwayTowardsItsNeighbourInsideItsSection) {
    const std::string other = "hydraulic-element-flow-paths\\default";
    struct Case {
        const char* what;
        int row;
        std::vector<double> positions;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"below the last path: above it, halfway to the path above", 2, {100, 200, 300}, {mine, other, other}},
        {"at the top: next to the first path, halfway to the section's top", 0, {50, 100, 300}, {mine, mine, other}},
        {"between two paths: above the upper one", 1, {50, 100, 300}, {mine, mine, other}},
    };
    FallingProfile();
    for (const Case& c : cases) {
        Store({100, 300}, {1, 16});
        ASSERT_EQ(InsertRow(c.row), 1) << c.what;
        ExpectList(c.positions, {1, 1, 16}, c.what);
        CAttr* names = Param("HYD_ELEM_FLOW_PATH_PTR");
        // The new path ends up with the same name as the path it was placed against. The bottom
        // path has the default name afterwards in all three cases, although it was stored with the
        // other one.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(names->GetStr(i), c.names[i]) << c.what << " " << i;
    }
}

TEST_F(FlowPathEdits, AnInsertedRowInAFrontslopeSectionGoesBelowItsNeighbour) {
    // Falling to a low point at 100 ft, then rising to the bottom: one frontslope section
    // from 100 to 300 ft holding a user path at 200 ft.
    Profile({100, 100, 100}, {5, -5, -5}, {{0, 0, false}, {1, 2, true}});
    // The slope rises at its end, so there is no bottom path. The new row goes below the path at
    // 200 ft: (200 + 300) / 2 = 250, and with a path at 280 ft in the way (200 + 280) / 2 = 240.
    Store({100, 200}, {4, 1});
    ASSERT_EQ(InsertRow(2), 1);
    ExpectList({100, 200, 250}, {4, 1, 1}, "halfway to the section's bottom");
    Store({100, 200, 280}, {4, 1, 1});
    ASSERT_EQ(InsertRow(2), 1);
    ExpectList({100, 200, 240, 280}, {4, 1, 1, 1}, "halfway to the next path");
}

TEST_F(FlowPathEdits, ARowThatNoSectionHoldsIsNotInsertedYetTheListIsTheUsers) {
    // The only section covers the first segment, 0 to 100 ft. The new row would belong next to the
    // path at 300 ft, which lies in no section, so there is no place to put it.
    Profile({100, 100, 100}, {5, 5, 5}, {{0, 0, false}});
    Store({100, 300}, {1, 16});
    EXPECT_EQ(InsertRow(2), 0) << "a row the interlocks take back is no resize";
    ExpectList({100, 300}, {1, 16}, "the rows return to the list's length");
    EXPECT_EQ(Param("HYD_ELEM_SYSTEM_PTR")->GetStr(0), "#ENTRY_CUSTOM");
}

TEST_F(FlowPathEdits, ARemovedRowRemovesItsFlowPath) {
    FallingProfile();
    Store({50, 100, 300}, {1, 1, 16});
    // The last argument, true, removes the row; index 1 is the path at 100 ft.
    ASSERT_EQ(UserCmdResizeDim(Param("NUM_FLOW_PATHS"), "", 1, true), 1);
    ExpectList({50, 300}, {1, 16}, "the path at 100 ft is gone");
}

TEST_F(FlowPathEdits, APositionOnARidgeMovesOneFootOffIt) {
    struct Case {
        const char* what;
        std::vector<SectionRow> sections;
        const char* typed;
        double kept;
        const char* direction;
    };
    const Case cases[] = {
        {"just below the top of a section", {{0, 0, false}, {1, 2, false}}, "100.05", 101, "right"},
        {"just above the bottom of a frontslope section", {{0, 1, false}, {2, 2, true}}, "299.95", 299, "left"},
    };
    for (const Case& c : cases) {
        Profile({100, 100, 100}, {5, 5, 5}, c.sections);
        Store({50, 300}, {1, 16});
        MessageCapture::asked.clear();
        ASSERT_EQ(Param("FLOW_PATH_HORIZ")->DoCmdSetStr(c.typed, 0, 0, kVariantInterval, "U_FOOT"), 1) << c.what;
        // An ASSERT, since the next lines read the first captured message. The message counts flow
        // paths from 1, so row 0 is reported as "1".
        ASSERT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_FLOW_PATH_ON_PEAK"}) << c.what;
        EXPECT_EQ(MessageCapture::asked[0].arg1, "1") << "the flow path's number";
        EXPECT_EQ(MessageCapture::asked[0].arg2, c.direction) << c.what;
        EXPECT_EQ(SlopeCore::Values(slope, "FLOW_PATH_HORIZ")[0], c.kept) << c.what;
        EXPECT_EQ(SlopeCore::Values(slope, "FLOW_PATH_BREAK")[0], c.kept) << c.what;
    }
}

TEST_F(FlowPathEdits, AMovedPositionTakesItsPlaceInTheOrder) {
    FallingProfile();
    Store({50, 150, 300}, {1, 1, 16});
    // Row 0 moves from 50 to 200 ft, past the path at 150 ft. The list is put in order again, so
    // the edited path is row 1 afterwards.
    ASSERT_EQ(Param("FLOW_PATH_HORIZ")->DoCmdSetStr("200", 0, 0, kVariantInterval, "U_FOOT"), 1);
    ExpectList({150, 200, 300}, {1, 1, 16}, "moved below the path at 150 ft");
    EXPECT_TRUE(MessageCapture::Keys().empty());
}

TEST_F(FlowPathEdits, APositionBeyondTheSlopeIsSetToItsLengthAndRefused) {
    FallingProfile();
    Store({50, 300}, {1, 16});
    CAttr* horiz = Param("FLOW_PATH_HORIZ");
    // A position within the 300 ft slope passes without a message, so the message found later
    // comes from the 350 ft entry.
    EXPECT_EQ(ValidateFlowPathHoriz(horiz, "250", 0, 0), 1);
    EXPECT_TRUE(MessageCapture::Keys().empty());
    // The refusal shows as a result below 1, yet the entry does not return to its old 50 ft: it is
    // set to the slope's length.
    EXPECT_LT(horiz->DoCmdSetStr("350", 0, 0, kVariantInterval, "U_FOOT"), 1);
    ASSERT_FALSE(MessageCapture::asked.empty());
    EXPECT_EQ(MessageCapture::asked[0].text, "MB_VALUE_DATA_OUT_OF_RANGE_RESET");
    EXPECT_EQ(MessageCapture::asked[0].arg1, TitlesGet("OUT_OF_RANGE_FLOW_PATH_POSITION_HIGH"));
    EXPECT_EQ(MessageCapture::asked[0].arg2, "300.00");
    EXPECT_EQ(horiz->GetFloat(0, 0, kVariantInterval, "U_FOOT"), 300) << "the entry is set to the length";
}

}  // namespace
