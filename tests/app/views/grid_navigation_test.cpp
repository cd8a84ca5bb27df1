// The keys of a grid on a started core, both orientations: moves within the parameter and
// across the grids of a tab-order group (cyclic, placeholders skipped), pages, Home and End,
// the cancel rule of outside callers, the click beside the cells, the selection of a table's
// dimension-1 parameter, and rows appended and deleted as one undoable step each, the strip
// system's question included.
#include <gtest/gtest.h>

#include "app/desktop_notify.h"
#include "app/views/grid.h"
#include "app/views/tab_order.h"
#include "app/views/table_base.h"
#include "app/views/unused_visual.h"
#include "framework/catalog/attr.h"
#include "framework/core/command.h"
#include "framework/core/folder.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/core/table_pref.h"
#include "framework/core/visual_pref.h"
#include "tests/support/catalog_core.h"

namespace {

const char* kCatalog = R"(
  <Objects>
    <Obj Name="SOIL" Ext="sol" Table="soils"/>
  </Objects>
  <Obj Name="SOIL">
    <Flt Name="NV_TEN" d0="10"/>
    <Flt Name="NV_ROWS" d0="3"/>
    <Flt Name="NV_OTHER" d0="3"/>
    <Flt Name="NV_BLOCK" d0="4" d1="3"/>
    <Flt Name="NV_GRID" d0="NV_ROWS" d1="NV_OTHER"/>
    <Flt Name="NV_ONE" d0="1"/>
    <Flt Name="NV_LOCKED" d0="3"/><Flags>ACF_NO_USER_EDIT</Flags>
    <Str Name="MAN_LAYER" d0="2"/>
    <Str Name="USE_SLOPE_BARRIER_MAN_SET"/>
    <Str Name="STRIP_BARRIER_SYSTEM_PTR" Default="strips\one"/>
  </Obj>
)";

/// A grid of rows by columns with a window stand-in.
class NavGrid : public CGrid {
public:
    NavGrid(CAttr* attr, int rows, int cols, int horizontal = 0) {
        m_attr = attr;
        m_pref = &pref;
        SetHorizontal(horizontal);
        pref.ViewRows = rows;
        pref.ViewCols = cols;
        LinkAttr(attr);
        RecreateCells(0, 0, 62, rows, cols);
    }
    void AdjustSize(int) override {}
    bool HasWindow() const override { return true; }
    void FocusCell(CCell* cell) override { focused = cell; }
    std::pair<int, int> Current() const { return {m_attr->GetCurIndex(0), m_attr->GetCurIndex(1)}; }
    void Key(int key, int shift = 0, int ctrl = 0) { DoNavigate(key, shift, ctrl, 1); }
    CVisualPref pref{nullptr};
    CCell* focused = nullptr;
};

class GridNavigation : public ::testing::Test {
protected:
    GridNavigation() : catalog(kCatalog) {
        messages.clear();
        answers.clear();
        catalog.core.SetMessageHook(Hook);
        catalog.core.SetNotifyCallback(DesktopNotify);
    }
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        soil = catalog.Obj("SOIL", "soils\\Default");
    }
    ~GridNavigation() override { GridSelection().Reset(); }
    CAttr* Attr(const char* name) { return testenv::CatalogCore::Attr(soil, name); }
    static double Num(CAttr* attr, int index) { return attr->GetFloatAt(index, 70, ""); }
    static void Number(CAttr* attr) {
        for (int i = 0; i < attr->GetSize(); ++i) attr->StoreStr(std::to_string(i).c_str(), i);
    }
    static int Hook(const char* text, const char*, const char*, int, unsigned, const char*) {
        messages.push_back(text ? text : "");
        if (answers.empty()) return 0;
        const int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    testenv::CatalogCore catalog;
    CSubObj* soil = nullptr;
    static inline std::vector<std::string> messages;
    static inline std::vector<int> answers;
};

TEST_F(GridNavigation, MovesWithinTheParameterBothOrientations) {
    struct Case {
        const char* name;
        int horizontal;
        std::pair<int, int> start;
        int key, shift, ctrl;
        std::pair<int, int> expected;
    } cases[] = {
        {"Down, vertical", 0, {1, 1}, KEY_DOWN, 0, 0, {2, 1}},
        {"Up, vertical", 0, {1, 1}, KEY_UP, 0, 0, {0, 1}},
        {"Right, vertical", 0, {1, 1}, KEY_RIGHT, 0, 0, {1, 2}},
        {"Tab is Right", 0, {1, 1}, KEY_TAB, 0, 0, {1, 2}},
        {"Shift+Tab is Left", 0, {1, 1}, KEY_TAB, 1, 0, {1, 0}},
        {"Down, horizontal", 1, {1, 1}, KEY_DOWN, 0, 0, {1, 2}},
        {"Right, horizontal", 1, {1, 1}, KEY_RIGHT, 0, 0, {2, 1}},
        {"Left, horizontal", 1, {1, 1}, KEY_LEFT, 0, 0, {0, 1}},
        {"Home, vertical", 0, {2, 2}, KEY_HOME, 0, 0, {2, 0}},
        {"End, vertical", 0, {2, 0}, KEY_END, 0, 0, {2, 2}},
        {"Home, horizontal", 1, {2, 2}, KEY_HOME, 0, 0, {0, 2}},
        {"End, horizontal", 1, {0, 2}, KEY_END, 0, 0, {3, 2}},
        {"Ctrl+Home", 0, {2, 2}, KEY_HOME, 0, 1, {0, 0}},
        {"Ctrl+End", 1, {1, 0}, KEY_END, 0, 1, {3, 2}},
        {"Enter stays", 0, {1, 1}, KEY_ENTER, 0, 0, {1, 1}},
        {"Page Down, horizontal: along dimension 1", 1, {0, 0}, KEY_PAGE_DOWN, 0, 0, {0, 2}},
    };
    CAttr* block = Attr("NV_BLOCK");
    for (const Case& c : cases) {
        NavGrid grid(block, 2, 2, c.horizontal);
        block->SetCurIndex(c.start.first, 0, 0);
        block->SetCurIndex(c.start.second, 1, 0);
        grid.Key(c.key, c.shift, c.ctrl);
        EXPECT_EQ(grid.Current(), c.expected) << c.name;
        if (c.key != KEY_ENTER) EXPECT_EQ(GridSelection().owner, &grid) << c.name;
        GridSelection().Reset();
    }
}

TEST_F(GridNavigation, PagesMoveByTheVisibleRowsAndStopAtTheEnd) {
    CAttr* ten = Attr("NV_TEN");
    Number(ten);
    NavGrid grid(ten, 4, 1);
    struct Case { int from, key, to; } cases[] = {
        {2, KEY_PAGE_DOWN, 6}, {8, KEY_PAGE_DOWN, 9}, {6, KEY_PAGE_UP, 2}, {1, KEY_PAGE_UP, 0}};
    for (const Case& c : cases) {
        ten->SetCurIndex(c.from, 0, 0);
        grid.Key(c.key);
        EXPECT_EQ(ten->GetCurIndex(0), c.to) << c.from;
        // The shown block follows the current row and the focus goes to its cell.
        EXPECT_LE(grid.GetRowOffset(), c.to);
        EXPECT_GT(grid.GetRowOffset() + grid.GetNumRows(), c.to);
        EXPECT_EQ(grid.focused, grid.GetCell(c.to - grid.GetRowOffset(), 0)) << c.from;
        EXPECT_EQ(std::stod(grid.GetCell(c.to - grid.GetRowOffset(), 0)->GetText()), c.to);
    }
}

TEST_F(GridNavigation, TheEndsMoveAcrossTheGroupCyclically) {
    CAttr* rows = Attr("NV_ROWS");
    CAttr* other = Attr("NV_OTHER");
    // The groups outlive their grids, as a view's and a table's do.
    CTabOrder group, alone;
    NavGrid first(rows, 3, 1), second(other, 2, 1);
    second.SetColOffset(0);

    // Without a group nothing happens at the ends.
    rows->SetCurIndex(0, 0, 0);
    first.Key(KEY_UP);
    EXPECT_EQ(first.Current().first, 0);
    EXPECT_EQ(GridSelection().owner, nullptr);

    CUnusedVisual placeholder(nullptr);
    first.LinkTabOrder(&group);
    group.push_back(&placeholder);
    second.LinkTabOrder(&group);
    EXPECT_EQ(group, (CTabOrder{&first, &placeholder, &second}));
    EXPECT_EQ(TabOrderNeighbour(group, &first, true), &second) << "the placeholder is skipped";
    EXPECT_EQ(TabOrderNeighbour(group, &second, true), &first) << "round the end";
    EXPECT_EQ(TabOrderNeighbour(group, &first, false), &second) << "round the start";

    // Up at row 0 selects the previous grid's (ViewRows - 1, ViewCols - 1).
    first.Key(KEY_UP);
    EXPECT_EQ(GridSelection().owner, &second);
    EXPECT_EQ(second.Current(), std::make_pair(1, 0));
    EXPECT_EQ(second.focused, second.GetCell(1, 0));
    // Down at the last row goes on to (0, 0) of the next grid.
    rows->SetCurIndex(2, 0, 0);
    first.Key(KEY_DOWN);
    EXPECT_EQ(GridSelection().owner, &second);
    EXPECT_EQ(second.Current(), std::make_pair(0, 0));
    // Tab in a one-dimensional parameter goes to the next grid at the same row.
    rows->SetCurIndex(1, 0, 0);
    first.Key(KEY_TAB);
    EXPECT_EQ(GridSelection().owner, &second);
    EXPECT_EQ(other->GetCurIndex(0), 1);

    // The only grid of its group answers itself.
    second.LinkTabOrder(&alone);
    EXPECT_EQ(group, (CTabOrder{&first, &placeholder})) << "linking elsewhere leaves the old group";
    other->SetCurIndex(2, 0, 0);
    second.Key(KEY_DOWN);
    EXPECT_EQ(second.Current(), std::make_pair(0, 0));
    EXPECT_EQ(GridSelection().owner, &second);

    // Unlinking forgets the group and the table number; a grid that goes leaves its group.
    second.pref.TableNum = 4;
    second.UnlinkTabOrder();
    EXPECT_TRUE(alone.empty());
    EXPECT_EQ(second.GetTabOrder(), nullptr);
    EXPECT_EQ(second.pref.TableNum, -1);
    {
        NavGrid passing(other, 1, 1);
        passing.LinkTabOrder(&group);
        EXPECT_EQ(group.size(), 3u);
    }
    EXPECT_EQ(group, (CTabOrder{&first, &placeholder}));
    std::erase(group, &placeholder);
}

TEST_F(GridNavigation, TheCancelRuleOfOutsideCallers) {
    struct Case { const char* attr; int key, shift, ctrl; bool kept; } cases[] = {
        {"NV_LOCKED", KEY_ENTER, -1, 0, true},    // a parameter the user may not edit keeps it
        {"NV_LOCKED", KEY_ESCAPE, -1, 0, true},
        {"NV_LOCKED", KEY_ENTER, 0, 0, false},
        {"NV_ROWS", KEY_ESCAPE, -1, 0, false},
        {"NV_ROWS", KEY_OTHER, 0, 1, true},       // another key with Ctrl keeps it
        {"NV_ROWS", KEY_OTHER, 0, 0, false},
        {"NV_LOCKED", KEY_DELETE, -1, 0, false},  // Delete always cancels
    };
    for (const Case& c : cases) {
        NavGrid grid(Attr(c.attr), 3, 1);
        grid.OnLButtonDown(false);
        ASSERT_EQ(GridSelection().state, CSelection::ROWS);
        grid.Key(c.key, c.shift, c.ctrl);
        EXPECT_EQ(GridSelection().state == CSelection::ROWS, c.kept) << c.attr << " key " << c.key;
        GridSelection().Reset();
    }
}

TEST_F(GridNavigation, AClickBesideTheCellsSelectsAllRows) {
    CAttr* ten = Attr("NV_TEN");
    NavGrid grid(ten, 4, 1);
    NavGrid before(Attr("NV_ROWS"), 2, 1);
    before.SelectCell(1, -1);
    grid.OnLButtonDown(false);
    const CSelection& sel = GridSelection();
    EXPECT_EQ(sel.owner, &grid);
    EXPECT_EQ(sel.state, CSelection::ROWS);
    EXPECT_EQ(sel.firstRow, 0);
    EXPECT_EQ(sel.lastRow, 9);
    for (int r = 0; r < 4; ++r) EXPECT_TRUE(grid.GetCell(r, 0)->IsSelectAll()) << r;
    EXPECT_FALSE(before.GetCell(1, 0)->IsSelectAll()) << "the other grid let go";

    // Extending moves the last ends, clamped; another owner's selection is cleared first.
    grid.SelectCell(2, -1);
    grid.ExtendSel(3, 0);
    EXPECT_EQ(sel.lastRow, 5);
    grid.ExtendSel(20, 5);
    EXPECT_EQ(sel.lastRow, 9);
    EXPECT_EQ(sel.lastCol, 0);
    before.ExtendSel(1, 0);
    EXPECT_EQ(sel.owner, &before);
    EXPECT_EQ(sel.state, CSelection::NONE);
}

/// The table's half only: the preference a grid of it reads.
class PrefTable : public CTableBase {
public:
    explicit PrefTable(CTablePref& pref) : CTableBase(pref) {}
    void CreateTableWnd(int, int, CAttrView*) override {}
    int GetTableRows() const override { return 2; }
    int GetTableCols() const override { return 2; }
    void SetTableSize(int, int) override {}
    int GetShownRows() const override { return 2; }
    int GetNeededRows() const override { return 2; }
};

TEST_F(GridNavigation, ATablesDimensionOneParameterShowsNoSelectedCells) {
    CFolder folder;
    CTablePref tp(folder);
    tp.AppendParam("NV_GRID", 2, 1, 0);
    tp.AppendParam("NV_OTHER", 2, 1, 0);
    ASSERT_EQ(tp.GetDim1(), "NV_OTHER");
    PrefTable table(tp);
    NavGrid block(Attr("NV_GRID"), 2, 2), rows(Attr("NV_OTHER"), 2, 1);
    block.SetParentTable(&table);
    rows.SetParentTable(&table);
    for (NavGrid* grid : {&block, &rows}) {
        grid->OnLButtonDown(false);
        EXPECT_EQ(grid->GetCell(0, 0)->IsSelectAll(), grid == &block) << "rows of " << grid->GetAttr()->GetName();
        grid->SelectCell(0, 0);
        GridSelection().firstParam = 0;
        GridSelection().lastParam = 1;
        grid->UpdateSelState(0);
        EXPECT_EQ(grid->GetCell(0, 0)->IsSelectAll(), grid == &block) << grid->GetAttr()->GetName();
    }
}

TEST_F(GridNavigation, RowsAppendedAndDeletedAreOneUndoableStepEach) {
    CAttr* ten = Attr("NV_TEN");
    Number(ten);
    NavGrid grid(ten, 4, 1);
    CCommandList& commands = catalog.core.Commands();

    // Insert at row 3 makes the new row 4.
    ten->SetCurIndex(3, 0, 0);
    grid.Key(KEY_INSERT);
    ASSERT_EQ(ten->GetSize(), 11);
    EXPECT_EQ(Num(ten, 3), 3);
    EXPECT_EQ(Num(ten, 5), 4);
    ASSERT_TRUE(commands.Undo());
    EXPECT_EQ(ten->GetSize(), 10);

    // A store at row 5, then row 2 deleted: Undo brings the row back, the next Undo the text.
    for (int i = 0; i < 10; ++i) ten->StoreStr(std::to_string(i).c_str(), i);
    ASSERT_EQ(grid.StoreAndUpdateDeps("55", 5), 1);
    ten->SetCurIndex(2, 0, 0);
    EXPECT_EQ(grid.OnClickedDelete(), 1);
    ASSERT_EQ(ten->GetSize(), 9);
    EXPECT_EQ(Num(ten, 2), 3);
    EXPECT_EQ(ten->GetCurIndex(0), 1);
    ASSERT_TRUE(commands.Undo());
    ASSERT_EQ(ten->GetSize(), 10);
    EXPECT_EQ(Num(ten, 2), 2);
    EXPECT_EQ(Num(ten, 5), 55);
    ASSERT_TRUE(commands.Undo());
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Num(ten, i), i) << i;

    // Row 0 of a three-row parameter goes and row 0 stays current; one row cannot go.
    CAttr* three = Attr("NV_ROWS");
    Number(three);
    NavGrid small(three, 3, 1);
    three->SetCurIndex(0, 0, 0);
    EXPECT_EQ(small.OnClickedDelete(), 1);
    EXPECT_EQ(three->GetSize(), 2);
    EXPECT_EQ(Num(three, 0), 1);
    EXPECT_EQ(three->GetCurIndex(0), 0);
    NavGrid one(Attr("NV_ONE"), 1, 1);
    messages.clear();
    EXPECT_EQ(one.OnClickedDelete(), 0);
    EXPECT_EQ(messages, std::vector<std::string>{"MB_CANT_DELETE_ONLY_ELEMENT"});
    EXPECT_EQ(Attr("NV_ONE")->GetSize(), 1);

    // A parameter that may not be resized, or is not a dimension, changes nothing.
    for (const char* name : {"NV_LOCKED", "NV_BLOCK"}) {
        CAttr* attr = Attr(name);
        const int size = attr->GetSize();
        NavGrid fixed(attr, 2, 1);
        CCommand* last = commands.UndoCommand();
        EXPECT_EQ(fixed.OnClickedAppend(), 0) << name;
        EXPECT_EQ(fixed.OnClickedDelete(), 0) << name;
        EXPECT_EQ(attr->GetSize(), size) << name;
        EXPECT_EQ(commands.UndoCommand(), last) << name;
    }
}

TEST_F(GridNavigation, AManagementLayerRowAsksAboutTheStripSystem) {
    CAttr* layers = Attr("MAN_LAYER");
    NavGrid grid(layers, 2, 1);
    layers->SetCurIndex(0, 0, 0);
    answers = {7};
    EXPECT_EQ(grid.OnClickedAppend(), 0);
    EXPECT_EQ(messages, std::vector<std::string>{"MB_DESTROYING_STRIP_SYSTEM"});
    EXPECT_EQ(layers->GetSize(), 2) << "No changes nothing";
    answers = {6};
    EXPECT_EQ(grid.OnClickedAppend(), 1);
    EXPECT_EQ(layers->GetSize(), 3);
}

}  // namespace
