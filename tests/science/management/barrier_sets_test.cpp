// The barrier system and the barrier management set of a slope through the edit road: the
// rows a system lays out by spacing or number (and the layouts it refuses), the position
// choices and typed distances, the validations of the setting and removing operations, the
// start function's edit states, and the changed marks with and without a view's layout.
#include "science/management/barrier_sets.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/core/folder.h"
#include "framework/core/preferences.h"
#include "framework/core/visual_pref.h"
#include "science/management/view_object_pref.h"
#include "tests/science/management/barrier_core.h"

namespace {

using testenv::BarrierTest;
using testenv::ExpectNearEach;
using testenv::MessageCapture;

// Drives a slope's barrier set as a user would, typing inputs and pressing the apply button, and
// checks the rows, messages and edit states that follow. The fixture adds one step to its base: it
// types a whole barrier system in a fixed order and applies it, which replaces the rows of the
// set. The tests reuse one set for several cases, so each case starts from what the last one left.
// Layout arithmetic and the start function are also called directly. The last test installs a view
// layout for a while and must take it out again before that layout dies.
struct BarrierSets : BarrierTest {
    /// Lays the system out through the edit road and presses its apply button.
    void System(double length, const char* choice, const std::string& amount, bool bottom,
                const std::string& barrier = kGrass) {
        // The length comes first because the layout is worked out from it, and the helper runs the
        // engine before anything else is typed.
        Length(length);
        // A result of 0 is accepted as well as 1, since a repeated case types a choice that is
        // already stored.
        ASSERT_EQ(Type(set, "BARRIER_SYSTEM_MAN_SET_CHOICE", choice) >= 0, true);
        // The choice decides which of the two amounts is open for editing, so it is carried
        // through before the amount is typed.
        Run();
        const bool bySpacing = std::string(choice) == "BARRIER_SYSTEM_MAN_SET_CHOICE_SPACING";
        ASSERT_GE(Type(set, bySpacing ? "BARRIER_SYSTEM_MAN_SPACING" : "BARRIER_SYSTEM_MAN_NUM_BARRIERS", amount, 0,
                       bySpacing ? "U_FOOT" : nullptr),
                  0);
        ASSERT_GE(Type(set, "BARRIER_SYSTEM_MAN_BARRIER_AT_BOTTOM", bottom ? "Yes" : "No"), 0);
        ASSERT_GE(Type(set, "BARRIER_SYSTEM_MAN_BARRIER_PTR", barrier), 0);
        ASSERT_GE(Type(set, "BARRIER_SYSTEM_MAN_ON_OP_PTR", kSetOp), 0);
        // Pressing turns the button's value over, so it counts on the button standing at No; the
        // layout test checks that it returns there after each case.
        Press("BARRIER_SYSTEM_MAN_SET_APPLY");
    }
};

TEST_F(BarrierSets, ASystemLaysOutItsRowsBySpacingOrNumber) {
    struct Case {
        const char* what;
        double length;
        const char* choice;
        const char* amount;
        bool bottom;
        std::vector<double> rows;
    };
    const char* spacing = "BARRIER_SYSTEM_MAN_SET_CHOICE_SPACING";
    const char* number = "BARRIER_SYSTEM_MAN_SET_CHOICE_NUMBER";
    // Three barriers one foot wide leave 97 ft of a 100 ft slope, split into three gaps of 97/3
    // ft. Each lower edge lies a gap and a width further down, at about 33.33, 66.67 and 100 ft.
    const double g = 97.0 / 3 + 1;
    // Rows to the bottom are counted upwards: 72.6 less three steps of 20 leaves 12.6 for the
    // first. Not to the bottom, that 12.6 is halved, leaving 6.3 ft above the first and below the
    // last. Where 24.2 divides 72.6 exactly, no row appears at 0. By number without the bottom, 97
    // ft makes four gaps of 24.25, so the first edge is at 25.25. On half a foot of slope one row
    // remains, at its end.
    const Case cases[] = {
        {"20 ft to the bottom", 72.6, spacing, "20", true, {12.6, 32.6, 52.6, 72.6}},
        {"20 ft not to the bottom", 72.6, spacing, "20", false, {6.3, 26.3, 46.3, 66.3}},
        {"a spacing that divides the slope", 72.6, spacing, "24.2", true, {24.2, 48.4, 72.6}},
        {"three to the bottom", 100, number, "3", true, {g, 2 * g, 100}},
        {"three not to the bottom", 100, number, "3", false, {25.25, 50.5, 75.75}},
        {"a slope below a foot", 0.5, spacing, "0.2", true, {0.5}},
    };
    for (const Case& c : cases) {
        System(c.length, c.choice, c.amount, c.bottom);
        // A differing count ends only the helper, not this loop, so the remaining cases still run.
        ExpectNearEach(Feet(set, "BARRIER_MAN_SET_DIST_FROM_TOP"), c.rows, c.what);
        const size_t rows = c.rows.size();
        EXPECT_EQ(Texts(set, "BARRIER_MAN_SET_BARRIER_PTR"), std::vector<std::string>(rows, kGrass)) << c.what;
        EXPECT_EQ(Texts(set, "BARRIER_MAN_SET_ON_OP_PTR"), std::vector<std::string>(rows, kSetOp)) << c.what;
        EXPECT_EQ(Feet(set, "BARRIER_MAN_SET_WIDTH"), std::vector<double>(rows, 1.0)) << c.what;
        EXPECT_EQ(Texts(set, "BARRIER_MAN_SET_WHERE_CHOICE"),
                  std::vector<std::string>(rows, "BARRIER_MAN_SET_WHERE_CHOICE_USER_SET"))
            << c.what;
        EXPECT_EQ(Param(set, "BARRIER_SYSTEM_MAN_SET_APPLY")->GetInt(0, 0), 0) << c.what;
        EXPECT_EQ(Param(set, "BARRIER_MAN_SET_READY_TO_APPLY")->GetInt(0, 0), 1) << c.what;
        EXPECT_EQ(Param(set, "BARRIER_MAN_SET_APPLY")->GetInt(0, 0), 1) << c.what << ": the set waits to be applied";
    }
}

TEST_F(BarrierSets, ASystemWithoutABarrierGivesOneRowAtTheSlopeLength) {
    // With a barrier, 20 ft spacing on 90 ft would give 10, 30, 50, 70 and 90; without one, the
    // spacing has no effect.
    System(90, "BARRIER_SYSTEM_MAN_SET_CHOICE_SPACING", "20", true, "#ENTRY_NONE");
    EXPECT_EQ(Feet(set, "BARRIER_MAN_SET_DIST_FROM_TOP"), (std::vector<double>{90}));
    EXPECT_EQ(Texts(set, "BARRIER_MAN_SET_BARRIER_PTR"), (std::vector<std::string>{"#ENTRY_NONE"}));
}

TEST_F(BarrierSets, ALayoutThatCannotFitIsRefusedAndChangesNothing) {
    struct Case {
        const char* what;
        double length;
        const char* choice;
        const char* amount;
        const char* key;
    };
    // At a spacing of 0.5 the rows run from 1 ft to 100 ft, (100 - 1) / 0.5 + 1 = 199 of them. In
    // the second case three one-foot barriers need 3 ft of a 2 ft slope.
    const Case cases[] = {
        {"0.5 ft spacing on 100 ft gives 199 rows", 100, "BARRIER_SYSTEM_MAN_SET_CHOICE_SPACING", "0.5",
         "MB_BARRIER_SYSTEM_TOO_MANY"},
        {"3 barriers of a foot on 2 ft", 2, "BARRIER_SYSTEM_MAN_SET_CHOICE_NUMBER", "3",
         "MB_BARRIER_SYSTEM_SLOPE_TOO_SHORT"},
    };
    for (const Case& c : cases) {
        // A layout that fits goes in first, so that "unchanged" is compared with known rows: 50
        // less two steps of 20 gives 10, 30 and 50.
        System(50, "BARRIER_SYSTEM_MAN_SET_CHOICE_SPACING", "20", true);
        const std::vector<double> before = Feet(set, "BARRIER_MAN_SET_DIST_FROM_TOP");
        ASSERT_EQ(before, (std::vector<double>{10, 30, 50}));
        MessageCapture::asked.clear();
        System(c.length, c.choice, c.amount, true);
        // The new slope length has been typed by now, yet the old distances must stand exactly,
        // even 50 ft on a slope of 2 ft.
        EXPECT_EQ(Feet(set, "BARRIER_MAN_SET_DIST_FROM_TOP"), before) << c.what;
        int shown = 0;
        // Matches are counted, so a refusal shown twice fails, while other messages on the way are
        // tolerated.
        for (const std::string& key : MessageCapture::Keys()) shown += key == c.key;
        EXPECT_EQ(shown, 1) << c.what;
    }
}

TEST(BarrierLayouts, TheCountStopsAtNoneAndIsCheckedBeforeAnyRowIsMade) {
    // Two outcomes must be kept apart: change with no distances asks for a single row at the slope
    // length, while no change leaves the present rows alone.
    const BarrierLayout none = BarrierLayoutBySpacing(0.5, 0.2, false, 100);
    EXPECT_TRUE(none.change);
    EXPECT_TRUE(none.feet.empty()) << "no barrier fits: the one row at the slope length";
    EXPECT_FALSE(BarrierLayoutBySpacing(100, 0, true, 100).change) << "no spacing changes nothing";
    // Rows at 1.5, 2.5 and so on to 100.5 ft make exactly 100. One more at 0.5 ft would reach
    // above the top with its one-foot width.
    EXPECT_EQ(BarrierLayoutBySpacing(100.5, 1, true, 100).feet.size(), 100u) << "100 rows are allowed";
    // This asks for about 1e34 rows, far beyond an int or any memory, so the limit has to be
    // applied before the count is narrowed or a row is made.
    EXPECT_EQ(BarrierLayoutBySpacing(1e4, 1e-30, true, 100).refusal, "MB_BARRIER_SYSTEM_TOO_MANY");
    EXPECT_FALSE(BarrierLayoutByNumber(100, 0, true).change);
}

TEST_F(BarrierSets, APositionChoiceSetsTheDistanceAndATypedDistanceBecomesTheUsers) {
    Length(90);
    ASSERT_EQ(Type(set, "BARRIER_MAN_SET_WHERE_CHOICE", "BARRIER_MAN_SET_WHERE_CHOICE_033_FROM_TOP"), 1);
    Run();
    // The tolerance demands an exact third of 90; a factor of 0.33 would give 29.7 and fail.
    EXPECT_NEAR(Feet(set, "BARRIER_MAN_SET_DIST_FROM_TOP")[0], 30, 1e-9);
    ASSERT_EQ(Type(set, "BARRIER_MAN_SET_DIST_FROM_TOP", "40", 0, "U_FOOT"), 1);
    Run();
    EXPECT_EQ(Texts(set, "BARRIER_MAN_SET_WHERE_CHOICE")[0], "BARRIER_MAN_SET_WHERE_CHOICE_USER_SET");
    Length(120);
    EXPECT_NEAR(Feet(set, "BARRIER_MAN_SET_DIST_FROM_TOP")[0], 40, 1e-9) << "the distance function leaves it";

    Type(set, "BARRIER_MAN_SET_WHERE_CHOICE", "BARRIER_MAN_SET_WHERE_CHOICE_BOTTOM");
    Run();
    EXPECT_NEAR(Feet(set, "BARRIER_MAN_SET_DIST_FROM_TOP")[0], 120, 1e-9);
    // 9.144 m / 0.3048 is 30 ft.
    ASSERT_EQ(Type(set, "BARRIER_MAN_SET_DIST_FROM_TOP", "9.144", 0, "U_METER"), 1);
    Run();
    EXPECT_NEAR(Feet(set, "BARRIER_MAN_SET_DIST_FROM_TOP")[0], 30, 1e-9) << "typed in metres, stored in feet";
    EXPECT_EQ(Texts(set, "BARRIER_MAN_SET_WHERE_CHOICE")[0], "BARRIER_MAN_SET_WHERE_CHOICE_USER_SET");
    // Text that is no known choice falls back to the whole length, which puts the barrier at the
    // bottom.
    EXPECT_EQ(BarrierWhereFraction("not a choice"), 1.0);
}

TEST_F(BarrierSets, OperationsWithoutTheBarrierProcessAreRefused) {
    struct Case {
        const char* name;
        const char* text;
        int result;
        const char* key;
    };
    // A barrier process of the wrong kind is refused too: the removing operation cannot set, nor
    // the setting one remove. The last row shows that the entry for none is accepted in lower
    // case.
    const Case cases[] = {
        {"BARRIER_MAN_SET_ON_OP_PTR", kSetOp, 1, nullptr},
        {"BARRIER_MAN_SET_ON_OP_PTR", kDisk, -1, "MB_OP_NO_SET_PERM_BARRIER"},
        {"BARRIER_MAN_SET_ON_OP_PTR", kRemoveOp, -1, "MB_OP_NO_SET_PERM_BARRIER"},
        {"BARRIER_SYSTEM_MAN_ON_OP_PTR", kPlant, -1, "MB_OP_NO_SET_PERM_BARRIER"},
        {"BARRIER_MAN_SET_OFF_OP_PTR", kRemoveOp, 1, nullptr},
        {"BARRIER_MAN_SET_OFF_OP_PTR", kSetOp, -1, "MB_OP_NO_REMOVE_PERM_BARRIER"},
        {"BARRIER_SYSTEM_MAN_OFF_OP_PTR", kDisk, -1, "MB_OP_NO_REMOVE_PERM_BARRIER"},
        {"BARRIER_MAN_SET_OFF_OP_PTR", "#entry_none", 1, nullptr},
    };
    for (const Case& c : cases) {
        MessageCapture::asked.clear();
        // Clearing the field first gives a refused edit a known value to fall back on, which the
        // last check of the loop reads.
        Type(set, c.name, "#ENTRY_NONE");
        EXPECT_EQ(Type(set, c.name, c.text) >= 0, c.result > 0) << c.name << " " << c.text;
        const std::vector<std::string> keys = MessageCapture::Keys();
        bool shown = false;
        // The key is tested before the comparison because comparing a string with a null pointer
        // is undefined.
        for (const std::string& key : keys) shown |= c.key && key == c.key;
        EXPECT_EQ(shown, c.key != nullptr) << c.name << " " << c.text;
        if (c.result < 0) EXPECT_EQ(Texts(set, c.name)[0], "#ENTRY_NONE") << c.name;
    }
}

TEST_F(BarrierSets, TheStartFunctionOpensTheNumberOrTheSpacing) {
    EXPECT_TRUE(Param(set, "BARRIER_SYSTEM_MAN_SPACING")->IsEditable());
    EXPECT_FALSE(Param(set, "BARRIER_SYSTEM_MAN_NUM_BARRIERS")->IsEditable());
    EXPECT_NEAR(Feet(set, "BARRIER_SYSTEM_MAN_SPACING")[0], 20, 1e-9);
    FnBarrierManSetBuildObj(nullptr, set);
    // This writes the choice directly and not through the edit road, so the start function is
    // called by hand afterwards to bring the edit states in line.
    Param(set, "BARRIER_SYSTEM_MAN_SET_CHOICE")->SetStr("BARRIER_SYSTEM_MAN_SET_CHOICE_NUMBER", 0, 0, kVariantInterval,
                                                        nullptr);
    FnBarrierManSetBuildObj(nullptr, set);
    EXPECT_TRUE(Param(set, "BARRIER_SYSTEM_MAN_NUM_BARRIERS")->IsEditable());
    EXPECT_FALSE(Param(set, "BARRIER_SYSTEM_MAN_SPACING")->IsEditable());
    EXPECT_EQ(Param(set, "BARRIER_SYSTEM_MAN_NUM_BARRIERS")->GetFloat(0, 0, kVariantInterval, nullptr), 1);
    // The closed input gives up its 20 ft, and the number just opened starts at 1.
    EXPECT_EQ(Param(set, "BARRIER_SYSTEM_MAN_SPACING")->GetFloat(0, 0, kVariantInterval, nullptr), -1.0e8);
}

// The installed function takes only the object, so the layout reaches it through this pointer,
// which does not own it.
CObjectPref* s_shown = nullptr;
CObjectPref* ShownLayout(CSubObj* object) {
    return CSubObj::IsType(object, "BARRIER_MAN_SET_BUILD_OBJ") ? s_shown : nullptr;
}

TEST_F(BarrierSets, TheChangedMarksHighlightTheShownInputsAndKeepTheTemplateUnmodified) {
    // Without a view nothing is highlighted, yet the set waits to be applied.
    ASSERT_EQ(Type(set, "BARRIER_MAN_SET_WIDTH", "3", 0, "U_FOOT"), 1);
    EXPECT_EQ(Param(set, "BARRIER_MAN_SET_APPLY")->GetInt(0, 0), 1);
    EXPECT_EQ(Param(set, "BARRIER_MAN_SET_READY_TO_APPLY")->GetInt(0, 0), 1);
    EXPECT_TRUE(Param(set, "BARRIER_MAN_SET_WIDTH")->IsCustom());

    CPreferences* current = catalog.core.CurrentTemplate();
    std::unique_ptr<CPreferences> own;
    if (!current) {
        // Without a current template the test makes its own. It is declared ahead of the layout,
        // so it outlives the layout that refers to it.
        own = std::make_unique<CPreferences>(&catalog.core);
        current = own.get();
    }
    CObjectPref layout(current, "BARRIER_MAN_SET_BUILD_OBJ");
    layout.folders.push_back(std::make_unique<CFolder>(&layout, "TAB_1"));
    CFolder* folder = layout.folders.back().get();
    for (const char* name : {"BARRIER_MAN_SET_WIDTH", "BARRIER_SYSTEM_MAN_SPACING"})
        folder->SetVisualPref(name, std::make_unique<CVisualPref>(folder), false);
    // Cleared after the layout is built, so that a mark found later can come only from the edits
    // and the highlighting.
    current->modified = false;
    s_shown = &layout;
    ViewObjectPrefInstall(ShownLayout);
    Type(set, "BARRIER_MAN_SET_WIDTH", "4", 0, "U_FOOT");
    CVisualPref* width = layout.FindVisualPref("BARRIER_MAN_SET_WIDTH", 7);
    CVisualPref* spacing = layout.FindVisualPref("BARRIER_SYSTEM_MAN_SPACING", 7);
    // No engine run lies between the typing and this check, so the edit itself has to set the
    // mark.
    EXPECT_TRUE(width->Flags & 8u);
    EXPECT_FALSE(spacing->Flags & 8u) << "a system input is marked by the system's mark only";
    EXPECT_TRUE(layout.modified);
    EXPECT_FALSE(current->modified) << "highlighting is no edit of the template";
    Type(set, "BARRIER_SYSTEM_MAN_SPACING", "30", 0, "U_FOOT");
    EXPECT_TRUE(spacing->Flags & 8u);
    // Each call answers for one group of inputs, the set's own and the system's, so both are
    // needed to clear the two marks.
    BarrierManSetUnhighlight(set);
    BarrierSystemSetUnhighlight(set);
    EXPECT_FALSE(width->Flags & 8u);
    EXPECT_FALSE(spacing->Flags & 8u);
    EXPECT_FALSE(current->modified);
    // The layout is local, so the hook and pointer go before it does; otherwise a later test's
    // edit would reach a destroyed object. The checks since the install are non-fatal, which
    // guarantees that control gets here, and an added ASSERT would break that.
    ViewObjectPrefInstall(nullptr);
    s_shown = nullptr;
}

}  // namespace
