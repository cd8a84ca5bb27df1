// The layout elements' window-free half on a started core answered by the desktop's callback:
// the core's visual requests reaching live elements only, the toggles and digits, the variant
// choice that never clears the template's mark, the unit command with its undo, the functions
// chosen from the menu, the parameter name on the clipboard, deleting elements from folders and
// tables, the element count and the focus element, and the log elements read by xmllint.
#include "app/views/visual_base.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/views/cmd_change_units.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/listing.h"
#include "framework/core/table_pref.h"
#include "framework/util/notify.h"
#include "tests/app/views/views_fixture.h"

namespace {

// The catalog gives this function as the code of both FN_VW_A and FN_VW_B, so VW_CALC can switch
// between two function names that run the same body. It writes no value and returns 1.
int FnViewsCalc(CAttr*, CSubObj*) {
    return 1;
}
ORVIX_REGISTER_FN(FnViewsCalc);

using viewtest::TestView;
using viewtest::TestVisual;

// Adds a default soil, its VW_DEPTH parameter and one view on that soil to the shared core. The
// view is not deleted here: the base destructor deletes the views still listed in
// CAttrView::Views(), newest first. Elements made on the stack by a test are gone by then, because
// the test body ends before the fixture does.
class VisualBaseTest : public viewtest::ViewsCore {
protected:
    // The ASSERT checks stop the setup at the first missing piece, so a test does not run on a
    // null template or parameter.
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        ASSERT_NE(catalog.core.CurrentTemplate(), nullptr);
        soil = catalog.Obj("SOIL", "soils\\Default");
        depth = testenv::CatalogCore::Attr(soil, "VW_DEPTH");
        ASSERT_NE(depth, nullptr);
        view = new TestView;
        view->SetObj(soil);
        // Taken last, after the view has its object, so the baseline holds whatever exists before
        // the test makes its own elements. Tests compare with it to show that each element they
        // made is gone.
        refCount = CVisualBase::nRefCount;
    }
    /// A preference of the folder entered under its name at a cell.
    CVisualPref* Place(CFolder& folder, const char* name, int row, int col, int kind = 0) {
        // The folder takes over the preference, so callers get a plain pointer that stays valid
        // until the folder drops it by a delete command or Clear. The name is entered before it is
        // placed in a cell, and a failed placement is reported without stopping the test.
        auto pref = std::make_unique<CVisualPref>(&folder);
        pref->Set(kind, name, 2, 3, 1, 1, 1, 0);
        CVisualPref* placed = folder.SetVisualPref(name, std::move(pref), false);
        EXPECT_TRUE(folder.PlaceVisual(name, row, col)) << name;
        return placed;
    }
    CSubObj* soil = nullptr;
    CAttr* depth = nullptr;
    TestView* view = nullptr;
    int refCount = 0;
};

// The elements are made with new because the core's requests may destroy them. After UpdateVisuals
// the pointer to the first one dangles and serves as an address to look up, not to dereference.
TEST_F(VisualBaseTest, TheCoresRequestsReachLiveVisualsOnly) {
    CFolder& folder = FolderOf("SOIL");
    CVisualPref* pref = Place(folder, "VW_DEPTH", 0, 0);
    auto* shown = new TestVisual(depth, pref, view);
    ASSERT_EQ(depth->Referrers().visuals.GetSize(), 1);
    EXPECT_EQ(shown->LinkedAttrs().GetSize(), 1);

    depth->SetFloat(4.0, 0, 0, 70, "");
    EXPECT_GE(shown->repaints, 1) << "a value change repaints the visual";
    ASSERT_EQ(depth->Insert(1, 0), 1);
    EXPECT_GE(shown->layouts, 1) << "a row insert lays it out again";

    // A second view of the same object keeps its visual when the first view's go.
    auto* other = new TestView;
    other->SetObj(soil);
    view->SetObj(soil);
    auto* kept = new TestVisual(depth, pref, other);
    // With these arguments the call destroys the elements of the given view. The one in the other
    // view shows the same attribute and the same preference, so the view is what tells them apart.
    soil->UpdateVisuals(view, 3);
    EXPECT_FALSE(CVisualBase::IsLive(shown));
    EXPECT_TRUE(CVisualBase::IsLive(kept));
    EXPECT_EQ(depth->Referrers().visuals.GetSize(), 1);

    // A pointer that names no live visual answers 0, folder and view included.
    NotifyVisual request;
    // The address of the destroyed element is passed on purpose. The callback has to check that it
    // is live before reading anything through it, and must leave the answer pointer null.
    request.visual = shown;
    request.attr = depth;
    for (int code :
         {NOTIFY_VISUAL_HAS_WINDOW, NOTIFY_VISUAL_UNLINK_ATTR, NOTIFY_VISUAL_FOLDER, NOTIFY_VISUAL_VIEW}) {
        EXPECT_EQ(DesktopNotify(code, &request), 0) << code;
        EXPECT_EQ(request.answer, nullptr);
    }
    // The same request with a live element now gets its folder, reached through the preference,
    // which was created for that folder.
    request.visual = kept;
    EXPECT_EQ(DesktopNotify(NOTIFY_VISUAL_FOLDER, &request), 1);
    EXPECT_EQ(request.answer, &folder);
    delete kept;
    EXPECT_EQ(depth->Referrers().visuals.GetSize(), 0) << "a visual going unlinks itself";
    EXPECT_EQ(CVisualBase::nRefCount, refCount);
}

TEST_F(VisualBaseTest, TogglesMarkTheTemplate) {
    CFolder& folder = FolderOf("SOIL");
    CVisualPref* pref = Place(folder, "VW_DEPTH", 0, 0);
    // 0x48 is 0x40 plus 0x8. Highlight clears 0x8 and leaves 0x40, which shows that a toggle
    // touches its own bit and keeps the others.
    pref->Flags = 0x48;
    Template().modified = false;
    TestVisual shown(depth, pref, view);
    shown.OnCommand(CMD_HIGHLIGHT);
    EXPECT_EQ(pref->Flags, 0x40u);
    EXPECT_TRUE(Template().modified);
    EXPECT_EQ(shown.repaints, 1);

    struct Case {
        unsigned command, flag;
    } cases[] = {
        {CMD_DISABLE, 0x4}, {CMD_DIMENSION, 0x2}, {CMD_HIDE_TOPLEVEL, 0x80}, {CMD_ALWAYS_SHOW, 0x40}};
    // The flags build up from case to case: 0x40 becomes 0x44, 0x46, 0xC6 and, as the last command
    // clears 0x40 again, 0x86. The template's mark is reset each time, or the previous toggle
    // would satisfy the check.
    for (const Case& c : cases) {
        const unsigned before = pref->Flags;
        Template().modified = false;
        shown.OnCommand(c.command);
        EXPECT_EQ(pref->Flags, before ^ c.flag) << c.command;
        EXPECT_TRUE(Template().modified) << c.command;
    }
    EXPECT_TRUE(view->NeedsRebuild()) << "Always show rebuilds the view";

    Template().modified = false;
    TestVisual bare(depth, nullptr, view);
    bare.ToggleHighlight();
    EXPECT_EQ(bare.repaints, 1);
    EXPECT_FALSE(Template().modified) << "without a preference only a repaint";
}

// The digits are kept in the template under the parameter's name, not in the element's preference,
// so an element without a preference can change them too. The first toggle creates that entry with
// 0 digits, and the next one goes from 0 to 2.
TEST_F(VisualBaseTest, IntegerAndDigits) {
    TestVisual shown(depth, nullptr, view);
    ASSERT_EQ(Template().FindParamPref("VW_DEPTH"), nullptr);
    Template().modified = false;
    shown.ToggleInteger();
    ASSERT_NE(Template().FindParamPref("VW_DEPTH"), nullptr);
    EXPECT_EQ(Template().FindParamPref("VW_DEPTH")->digits, 0);
    EXPECT_TRUE(Template().modified) << "the change is kept at exit";
    shown.ToggleInteger();
    EXPECT_EQ(Template().FindParamPref("VW_DEPTH")->digits, 2);

    // Declared before the element that points to it, so it is destroyed after that element. It
    // belongs to no folder, which the digit commands do not need.
    CVisualPref pref(nullptr);
    TestVisual placed(depth, &pref, view);
    // 2911 and 2912 give 1 and 2, while 2922 and 2924 give -2 and -4. 2920 gives 15, not 0. Each
    // case differs from the one before, so a command that did nothing would show.
    const std::pair<unsigned, int> cases[] = {{2920, 15}, {2922, -2}, {2911, 1}, {2924, -4}, {2912, 2}};
    for (const auto& [command, digits] : cases) {
        placed.OnCommand(command);
        EXPECT_EQ(Template().GetParamDigits("VW_DEPTH"), digits) << command;
    }
}

// The mark may be raised by a real change but not lowered by a choice that changes nothing. It is
// therefore tested from both sides: set beforehand it must stay set, and cleared beforehand it
// must stay clear when the same variant is chosen again.
TEST_F(VisualBaseTest, ChoosingTheShownVariantKeepsTheMark) {
    TestVisual shown(depth, nullptr, view);
    Template().modified = true;  // an earlier layout change, not saved
    shown.SetAndShowPreferredVariant(CMD_VARIANT_INTERVAL);
    EXPECT_TRUE(Template().modified);
    Template().modified = false;
    shown.SetAndShowPreferredVariant(CMD_VARIANT_INTERVAL);
    EXPECT_FALSE(Template().modified) << "nothing changed";
    shown.SetAndShowPreferredVariant(CMD_VARIANT_CUMULATIVE);
    EXPECT_TRUE(Template().modified);
    EXPECT_EQ(Template().FindParamPref("VW_DEPTH")->variant, 71);
}

TEST_F(VisualBaseTest, UnitsThroughTheCommandList) {
    CAttr* sand = testenv::CatalogCore::Attr(soil, "VW_LAYER_SAND");
    ASSERT_NE(sand, nullptr);
    // Moved off 0 so that the reset by the unit change can be seen: VW_LAYER_SAND has VW_DEPTH as
    // its dimension.
    sand->SetCurIndex(2, 0, 0);
    TestVisual shown(depth, nullptr, view);
    // The unit choices of the parameter, in order; the second is some other length.
    const std::string second = depth->GetUnitChoice(1);
    // An empty second choice or one equal to U_METER would make the checks below pass or fail for
    // the wrong reason, so the test stops here.
    ASSERT_FALSE(second.empty());
    ASSERT_NE(second, "U_METER");
    CCommandList& list = catalog.core.Commands();
    const int position = list.GetPosition();
    // The offset from CMD_UNIT_FIRST is the index of the unit choice, so + 1 picks the second.
    shown.ChangeUnit(CMD_UNIT_FIRST + 1);
    ASSERT_EQ(list.GetPosition(), position + 1);
    EXPECT_EQ(Template().GetParamUnit("VW_DEPTH"), second);
    EXPECT_EQ(sand->GetCurIndex(0), 0) << "the dimensioned attributes start again at 0";
    // The position read before the change is the index of the command just added.
    auto* command = dynamic_cast<CCmdChangeUnits*>(list[position]);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->OldUnit(), "U_METER") << "the unit in force at Do";
    const std::string log = CommandLog();
    // The log's old unit is empty although the command itself remembers U_METER for its undo. The
    // two are separate values and need not agree.
    EXPECT_NE(log.find("<cmd name='ChangeUnits' attr='VW_DEPTH'><new s='" + second + "'/><old s=''/></cmd>"),
              std::string::npos)
        << log;

    // A second change finds the first one's unit; undo puts back each unit in force at its Do.
    const std::string third = depth->GetUnitChoice(2);
    ASSERT_FALSE(third.empty());
    // With two commands on the list the undo steps go from the third unit to the second and then
    // to U_METER. Had each command kept the unit of its creation or of the first change, the
    // middle step would differ.
    shown.ChangeUnit(CMD_UNIT_FIRST + 2);
    EXPECT_EQ(Template().GetParamUnit("VW_DEPTH"), third);
    ASSERT_TRUE(list.Undo());
    EXPECT_EQ(Template().GetParamUnit("VW_DEPTH"), second);
    ASSERT_TRUE(list.Undo());
    EXPECT_EQ(Template().GetParamUnit("VW_DEPTH"), "U_METER");
}

TEST_F(VisualBaseTest, FunctionsFromTheMenu) {
    CAttr* calc = testenv::CatalogCore::Attr(soil, "VW_CALC");
    ASSERT_NE(calc, nullptr);
    ASSERT_EQ(calc->GetCalcFnName(), "FN_VW_A");
    TestVisual shown(calc, nullptr, view);
    const CStringArray names = calc->GetListing()->FnNames();
    ASSERT_EQ(names.GetSize(), 2);
    // The offset is an index into the listing's function names, so + 1 takes the second one, and 1
    // is returned when the change is made.
    EXPECT_EQ(shown.ChangeFunctionFromMenu(CMD_CALC_FN_FIRST + 1), 1);
    EXPECT_EQ(calc->GetCalcFnName(), names[1]);
    EXPECT_EQ(shown.ChangeFunctionFromMenu(CMD_USER_ENTRY), 1);
    EXPECT_EQ(calc->GetCalcFnName(), "") << "the user's entry drops the function";
    const std::string log = CommandLog();
    // This search ends with the opening tag and leaves the element's content open. The next one
    // includes the closing tag, so for the user's entry the element must be empty.
    EXPECT_NE(log.find("<user name='ChangeFn' attr='VW_CALC' new='" + names[1] + "' old='FN_VW_A'>"),
              std::string::npos)
        << log;
    EXPECT_NE(
        log.find("<user name='ChangeFn' attr='VW_CALC' new='(user entry)' old='" + names[1] + "'></user>"),
        std::string::npos);
    // VW_LOCKED carries the flag against user edits and has no calculation function in the
    // catalog. The menu command is refused with 0.
    CAttr* locked = testenv::CatalogCore::Attr(soil, "VW_LOCKED");
    TestVisual fixed(locked, nullptr, view);
    EXPECT_EQ(fixed.ChangeFunctionFromMenu(CMD_CALC_FN_FIRST), 0);
}

// The catalog name is copied, not the title "Depth" that the fixture stores for it. The fixture's
// clipboard hook catches the text, so the system clipboard is not used.
TEST_F(VisualBaseTest, ParamNameGoesToTheClipboard) {
    TestVisual shown(depth, nullptr, view);
    EXPECT_TRUE(shown.OnCommand(CMD_PARAM_NAME));
    EXPECT_EQ(clipboard, "VW_DEPTH");
}

TEST_F(VisualBaseTest, DeletingFromAFolder) {
    CFolder& folder = FolderOf("SOIL");
    CVisualPref* pref = Place(folder, "VW_DEPTH", 1, 0);
    Template().modified = false;
    auto* shown = new TestVisual(depth, pref, view);
    // Set by hand so that the delete has a focus pointer to clear; left alone, it would point to a
    // destroyed element.
    CVisualBase::pFocusVisual = shown;
    // The command destroys the element it is called on, so the element must come from new, and
    // neither it nor its preference may be read afterwards.
    shown->OnCommand(CMD_DELETE_VISUAL);
    EXPECT_FALSE(CVisualBase::IsLive(shown));
    EXPECT_EQ(folder.FindVisualPref("VW_DEPTH", FVP_OWN), nullptr);
    // Starting at -1 means that a search that finds nothing must leave the row negative.
    int row = -1, col = -1;
    folder.FindCell("VW_DEPTH", row, col);
    EXPECT_LT(row, 0) << "the name left the grid";
    EXPECT_TRUE(Template().modified);
    EXPECT_EQ(CVisualBase::pFocusVisual, nullptr);
    EXPECT_EQ(CVisualBase::nRefCount, refCount);
    EXPECT_EQ(depth->Referrers().visuals.GetSize(), 0);
}

TEST_F(VisualBaseTest, DeletingTableColumns) {
    CFolder& folder = FolderOf("SOIL");
    CTablePref* table = folder.NewTablePref(0, 0, 3, 1, 3, 0);
    ASSERT_NE(table, nullptr);
    table->AppendParam("VW_DEPTH", 2, 1, 0);
    table->AppendParam("VW_LAYER_SAND", 2, 1, 0);
    std::string key;
    // The table comes back as a pointer without its name, so the name is found by comparing
    // addresses. SetArea, FindCell and FindTablePref all work by that name.
    for (const auto& [name, t] : folder.Tables())
        if (t.get() == table) key = name;
    ASSERT_TRUE(folder.SetArea(key, 0, 0, table->CalcFolderRows(), table->CalcFolderCols()));
    // Remembered before the first delete, since the width is worked out from the columns the table
    // has at that moment.
    const int twoColumns = table->CalcFolderCols();
    CAttr* sand = testenv::CatalogCore::Attr(soil, "VW_LAYER_SAND");
    auto* first = new TestVisual(depth, table->GetPref("VW_DEPTH"), view, true);
    // Deleting an element in a table removes its column, not the table, as long as another column
    // remains. The table keeps its cell at 0, 0, and its span has to shrink to the new calculated
    // width.
    first->OnDeleteVisual();
    ASSERT_NE(folder.FindTablePref(key), nullptr) << "one of two columns leaves the table";
    EXPECT_EQ(table->GetNumParams(), 1);
    int row = -1, col = -1;
    folder.FindCell(key, row, col);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(col, 0);
    int height = 0, width = 0;
    folder.GetSpan(row, col, height, width);
    EXPECT_EQ(width, table->CalcFolderCols());
    EXPECT_LT(width, twoColumns);
    auto* last = new TestVisual(sand, table->GetPref("VW_LAYER_SAND"), view, true);
    // With no column left the table is dropped from the folder, so the table pointer must not be
    // used after this call.
    last->OnDeleteVisual();
    EXPECT_EQ(folder.FindTablePref(key), nullptr) << "the last column takes the table with it";
    EXPECT_EQ(CVisualBase::nRefCount, refCount);
}

// A successful resize destroys the element but keeps its preference, so a new element is made on
// the same preference before each further command. The sizes therefore carry over from step to
// step.
TEST_F(VisualBaseTest, WidthAndHeightInCells) {
    CFolder& folder = FolderOf("SOIL");
    CVisualPref* pref = Place(folder, "VW_DEPTH", 0, 0, VK_VERT_GRID);
    Place(folder, "VW_CALC", 0, 6);
    const int cols = pref->ColsRes, width = pref->ColWidth, viewRows = pref->ViewRows;
    view->PaintStep();
    auto* shown = new TestVisual(depth, pref, view, true);
    // The offset from CMD_WIDTH_CELLS_0 is the wanted width itself, not a difference.
    shown->OnCommand(CMD_WIDTH_CELLS_0 + cols + 1);
    EXPECT_FALSE(CVisualBase::IsLive(shown)) << "the view makes it again at its new size";
    EXPECT_EQ(pref->ColsRes, cols + 1);
    EXPECT_EQ(pref->ColWidth, width + 1) << "a grid widens its columns with it";
    EXPECT_TRUE(view->NeedsRebuild());
    int height = 0, spanned = 0;
    folder.GetSpan(0, 0, height, spanned);
    EXPECT_EQ(spanned, cols + 1);

    shown = new TestVisual(depth, pref, view, true);
    shown->OnCommand(CMD_HEIGHT_CELLS_0 + pref->RowsRes + 2);
    EXPECT_EQ(pref->ViewRows, viewRows + 2);

    // Wider than the room before the neighbour: the neighbour moves over.
    shown = new TestVisual(depth, pref, view, true);
    asked.clear();
    // VW_CALC starts in column 6, so a width of 9 from column 0 overlaps it. The neighbour has to
    // end up in column 9 or later, without any message to the user.
    shown->OnCommand(CMD_WIDTH_CELLS_0 + 9);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(pref->ColsRes, 9);
    int row = -1, col = -1;
    folder.FindCell("VW_CALC", row, col);
    EXPECT_GE(col, 9) << "pushed to the right";

    // Narrower again: the element shrinks; a smaller size is no failure.
    shown = new TestVisual(depth, pref, view, true);
    shown->OnCommand(CMD_WIDTH_CELLS_0 + 2);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(pref->ColsRes, 2);
    EXPECT_FALSE(CVisualBase::IsLive(shown));

    // A preference whose name has no cell in the folder cannot be resized.
    CVisualPref loose(&folder);
    shown = new TestVisual(depth, &loose, view, true);
    loose.name = "VW_DEPTH";
    folder.RemoveName("VW_DEPTH", "");
    // The refused resize asks one message and leaves the element alive. The test therefore deletes
    // it itself, while the local preference it points to still exists.
    shown->OnCommand(CMD_WIDTH_CELLS_0 + 3);
    EXPECT_EQ(Keys(), (std::vector<std::string>{"MB_MOVE_ADJACENT_VISUAL"}));
    EXPECT_TRUE(CVisualBase::IsLive(shown));
    delete shown;
}

// A typed text is stored as one undoable command on the given row. The row is read before and
// after: 7.5 is stored, the undo restores the earlier number, and a text that is not a number
// leaves it unchanged.
TEST_F(VisualBaseTest, TypedTextsGoThroughTheCommandList) {
    TestVisual shown(depth, nullptr, view);
    const double before = depth->GetFloat(1, 0, 70, "");
    CCommandList& list = catalog.core.Commands();
    const int position = list.GetPosition();
    EXPECT_EQ(shown.StoreAndUpdateDeps("7.5", 1), 1);
    EXPECT_EQ(depth->GetFloat(1, 0, 70, ""), 7.5);
    EXPECT_TRUE(depth->IsCustom()) << "the user's entry";
    ASSERT_EQ(list.GetPosition(), position + 1);
    ASSERT_TRUE(list.Undo());
    EXPECT_EQ(depth->GetFloat(1, 0, 70, ""), before);
    EXPECT_NE(shown.StoreAndUpdateDeps("deep", 1), 1) << "not a number";
    EXPECT_EQ(depth->GetFloat(1, 0, 70, ""), before);
}

TEST_F(VisualBaseTest, HeaderSizeGrowsTheElement) {
    CFolder& folder = FolderOf("SOIL");
    struct Case {
        int kind;
        int rowsGrow, colsGrow;
    } cases[] = {{VK_VERT_GRID, 2, 0}, {VK_HOR_GRID, 0, 2}};
    // Growing the header from 3 to 5 adds 2 cells along the side the header lies on: rows for the
    // vertical grid, columns for the horizontal one. The element ends with each round, before the
    // next Clear drops the preference it points to.
    for (const Case& c : cases) {
        folder.Clear();
        CVisualPref* pref = Place(folder, "VW_DEPTH", 0, 0, c.kind);
        const int rows = pref->RowsRes, cols = pref->ColsRes;
        TestVisual shown(depth, pref, view, true);
        // The offset is one less than the size, so + 4 means 5.
        shown.OnCommand(CMD_HEADER_SIZE_FIRST + 4);  // 3 -> 5
        EXPECT_EQ(pref->HeaderSize, 5);
        EXPECT_EQ(pref->RowsRes, rows + c.rowsGrow) << c.kind;
        EXPECT_EQ(pref->ColsRes, cols + c.colsGrow) << c.kind;
        // The window follows the new cell count at 62 per column plus 1; 3 columns, for example,
        // give 187.
        EXPECT_EQ(shown.width, pref->ColsRes * 62 + 1);
    }
}

// The replacement shows when it is set and differs from the name asked about. An empty one or the
// same name hides it.
TEST_F(VisualBaseTest, ReplacementVisibleOnlyForAnotherName) {
    CVisualPref pref(nullptr);
    TestVisual shown(depth, &pref, view);
    EXPECT_FALSE(shown.IsReplacementVisible("VW_DEPTH")) << "empty replacement";
    pref.ReplaceParam = "VW_DEPTH";
    EXPECT_FALSE(shown.IsReplacementVisible("VW_DEPTH"));
    pref.ReplaceParam = "VW_CALC";
    EXPECT_TRUE(shown.IsReplacementVisible("VW_DEPTH"));
    EXPECT_FALSE(shown.IsReplacementVisible("VW_CALC"));
}

// VW_LAYER_SAND is dimensioned by VW_DEPTH, so the depths are the graph's x axis. Preparing the
// graph works here even though the menu does not offer the command.
TEST_F(VisualBaseTest, GraphPreparation) {
    CAttr* sand = testenv::CatalogCore::Attr(soil, "VW_LAYER_SAND");
    CFolder& folder = FolderOf("SOIL");
    CVisualPref* pref = Place(folder, "VW_LAYER_SAND", 0, 0, VK_VERT_GRID);
    TestVisual shown(sand, pref, view, true);
    CMenu menu;
    shown.CreateMenu(menu);
    EXPECT_EQ(menu.FindItem(CMD_GRAPH), nullptr) << "no graph window yet";
    // What counts is how far the steps differ. Steps of 10 and 10.4 pass, while 10 and 11 or 1 and
    // 3 bring the warning. The warning does not stop the graph: the result is true in each case.
    struct Case {
        std::vector<double> x;
        bool warned;
    } cases[] = {{{1, 2, 3}, false}, {{0, 10, 20.4}, false}, {{0, 10, 21}, true}, {{1, 2, 5}, true}};
    for (const Case& c : cases) {
        for (int i = 0; i < 3; ++i) depth->SetFloat(c.x[i], i, 0, 70, "");
        asked.clear();
        EXPECT_TRUE(shown.PrepareGraph());
        EXPECT_EQ(asked.size(), c.warned ? 1u : 0u) << c.x[2];
        if (c.warned && !asked.empty()) {
            EXPECT_EQ(asked[0].key, "MB_CANNOT_GRAPH_THIS_PARAMETER_X_AXIS_TOO_UNEVEN");
            EXPECT_EQ(asked[0].arg1, depth->GetTitle());
        }
    }
    // The test did not place VW_DEPTH in this folder, so PrepareGraph must have made the
    // preference. Its flags, 66, are 0x40 plus 0x2, the bits that the Always show and Dimension
    // commands toggle.
    const CVisualPref* axis = folder.FindVisualPref("VW_DEPTH", FVP_OWN);
    ASSERT_NE(axis, nullptr) << "the x axis gets a preference of the folder";
    EXPECT_EQ(axis->Flags, 66u);
    EXPECT_EQ(axis->HeaderSize, 3);
    EXPECT_EQ(axis->ColWidth, 1);
    // Without a preference there is no folder to hold the axis, and the preparation fails.
    TestVisual bare(sand, nullptr, view);
    EXPECT_FALSE(bare.PrepareGraph());
}

TEST_F(VisualBaseTest, LogElementsAreWellFormed) {
    CVisualPref pref(nullptr);
    TestVisual shown(depth, &pref, view);
    CAttr* calc = testenv::CatalogCore::Attr(soil, "VW_CALC");
    TestVisual calculated(calc, nullptr, view);
    // Each of the three commands should leave one kind of element in the log: digits, variant and
    // function.
    shown.OnCommand(2921);
    shown.OnCommand(CMD_VARIANT_CUMULATIVE);
    calculated.OnCommand(CMD_CALC_FN_FIRST + 1);
    const std::string log = CommandLog();
    for (const char* element : {"ChangeDigits", "ChangeVariant", "ChangeFn"})
        EXPECT_NE(log.find(std::string("<user name='") + element + "'"), std::string::npos) << element << "\n"
                                                                                            << log;
    // The log is still open: its root element closes at the end of the session.
    const std::string path = testenv::MakeDir("views_log") + "/commands.xml";
    // The closing tag goes into a copy, so the session's own log stays open. The check needs
    // xmllint on the machine, and its output is shown if it fails.
    std::ofstream(path) << log << "</commands>\n";
    const testenv::CommandResult lint = testenv::Run("xmllint --noout '" + path + "'");
    EXPECT_EQ(lint.exitCode, 0) << lint.output;
}

}  // namespace
