// The window-free table on a started core: the candidates of its context menu (by dimension
// form, through a remote dimension, by access level) and the menu's columns, the data rows and
// their cap, showing and hiding the dimension, growing and shrinking in the folder, dragging to
// a cell or another folder, the title bar's rename, the frame's title, and the links through a
// remote chain that repaint the table.
#include "app/views/table_base.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/desktop_notify.h"
#include "app/views/attr_view.h"
#include "app/views/view_services.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/attr_catalog.h"
#include "framework/core/folder.h"
#include "framework/core/interface_metrics.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/core/sub_obj.h"
#include "framework/core/table_pref.h"
#include "framework/core/visual_pref.h"
#include "tests/support/catalog_core.h"

namespace {

// Builds the catalog the tests start from. TB_P01 to TB_P86 share the dimension TB_DEPTH, enough
// to fill two menu columns of forty and begin a third. TB_RATE and TB_SPEED sit in the sub-object
// TB_PART behind the pointer TB_PART_PTR, so a SOIL table reaches them through a remote dimension.
// Changing the 86 means changing the access levels in SetUp and the counts expected of the menus.
std::string TableCatalog() {
    std::string soil;
    for (int i = 1; i <= 86; ++i) {
        char name[16];
        // The number is padded to two digits, so 7 becomes TB_P07; SetUp spells the same names
        // when it grants their access levels.
        std::snprintf(name, sizeof name, "TB_P%02d", i);
        soil += std::string("<Flt Name=\"") + name + "\" d0=\"TB_DEPTH\"/>\n";
    }
    return std::string(R"(
  <Objects>
    <Obj Name="SOIL" Ext="sol" Table="soils"/>
    <Obj Name="MANAGEMENT" Ext="man" Table="managements"/>
    <Sub Name="TB_PART" Flags="OBJT_NONE"/>
  </Objects>
  <Obj Name="SOIL">
    <Flt Name="TB_DEPTH" d0="4"/>
    <Flt Name="TB_HIDDEN" d0="TB_DEPTH"/>
    <Flt Name="TB_PLAIN"/>
    <SbR Name="TB_PART_PTR" Default="TB_PART" d0="1"/>
    <Choices Attr="TB_PART_PTR">"TB_PART"</Choices>
    <Sub Name="TB_PART">
      <Flt Name="TB_ROWS" d0="5"/>
      <Flt Name="TB_RATE" d0="TB_ROWS"/>
      <Flt Name="TB_SPEED" d0="TB_ROWS"/>
    </Sub>
)") + soil + R"(
  </Obj>
)";
}

/// A table with a window stand-in: its rows, the rectangle it is moved to, repaints.
class TestTable : public CTableBase {
public:
    // Registers itself in the view's table list, as the view would expect of a real table, and
    // takes its row count from the preference, so both agree until a resize.
    TestTable(CTablePref& pref, CAttrView* view, int large = 0) : CTableBase(pref), m_large(large) {
        m_view = view;
        view->Tables().push_back(this);
        rows = pref.DataRows;
    }
    int IsLargeTable() const override { return m_large; }
    void CreateTableWnd(int, int, CAttrView*) override {}
    int GetTableRows() const override { return rows; }
    int GetTableCols() const override { return 1; }
    // A negative row count leaves the rows as they are, yet the call is still counted. A test that
    // expects sized to be 0 therefore proves that no resize was asked for, not merely that the
    // rows came out equal.
    void SetTableSize(int r, int) override {
        if (r >= 0) rows = r;
        ++sized;
    }
    int GetShownRows() const override { return rows; }
    int GetNeededRows() const override { return needed; }
    bool HasWindow() const override { return true; }
    void InvalidateWindow(bool) override { ++repaints; }
    CellRect WindowRect() const override { return rect; }
    // Keeps the width and forces a height of 20. The new rectangle is complete before it is
    // assigned, so Width() still reads the old edges: from {0, 0, 62, 20}, a move to (100, 40)
    // gives {100, 40, 162, 60}.
    void MoveWindowTo(int x, int y) override { rect = {x, y, x + rect.Width(), y + 20}; }
    void CaptureMouse(bool on) override { captured = on; }
    bool HasCapture() const override { return captured; }
    // Counts the request and deletes nothing, because most of these tables live on the stack of
    // their test. Tests read the count to see that a handler asked for the table's removal.
    void DestroyElement() override { ++destroyed; }
    int rows = 0, needed = 0, sized = 0, repaints = 0, destroyed = 0;
    bool captured = false;
    CellRect rect{0, 0, 62, 20};

private:
    int m_large;
};

class TestView : public CAttrView {};

// Fixture with a started core, a SOIL object and a view on it. The catalog is declared before the
// view, so the core is destroyed after it. Tests build preferences with MakeTable, wrap them in a
// TestTable and compare cells through Span or FindCell.
class TableTest : public ::testing::Test {
protected:
    // The message list is static because the hook is a plain function without access to the
    // fixture. It outlives a test, so it is emptied here; otherwise a message of an earlier test
    // could satisfy a later expectation.
    TableTest() : catalog(TableCatalog()) {
        messages.clear();
        catalog.core.SetMessageHook(Hook);
        catalog.core.SetNotifyCallback(DesktopNotify);
    }
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        // Level 0 for TB_HIDDEN is what keeps it out of the candidates although it has the same
        // dimension as the TB_P parameters.
        std::string levels = "SOIL=2\r\nTB_PART=2\r\n[SOIL]\r\nTB_HIDDEN=0\r\nTB_PLAIN=2\r\nTB_DEPTH=2\r\n";
        for (int i = 1; i <= 86; ++i) levels += "TB_P" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "=1\r\n";
        levels += "[TB_PART]\r\nTB_ROWS=2\r\nTB_RATE=2\r\nTB_SPEED=2\r\n";
        testenv::ActivateProfile(catalog.core, "TABLES", levels);
        soil = catalog.Obj("SOIL", "soils\\Default");
        view.SetObj(soil);
    }
    // Detaches the view from the soil while the core and its objects still exist; the members are
    // destroyed after this body has run.
    ~TableTest() override { view.SetObj(nullptr); }
    // Returns the folder at the index and first creates the ones missing up to it. New folders are
    // named by the current count, so with one folder present Folder(1) creates TAB_1. The loop
    // ends because GetFolder adds a folder for a name it does not know.
    CFolder& Folder(int index) {
        CObjectPref* prefs = catalog.core.CurrentTemplate()->GetObjectPref("SOIL");
        while (static_cast<int>(prefs->folders.size()) <= index)
            prefs->GetFolder("TAB_" + std::to_string(prefs->folders.size()));
        return *prefs->folders[index];
    }
    /// A table of the dimension's parameters at the cell of the general folder.
    CTablePref& MakeTable(int row, int col, int dataRows, unsigned flags, std::vector<const char*> params,
                          int folder = 0) {
        // The preference is created before it has parameters, so its area in the folder is
        // computed and placed again once they are appended. Without that second step the cells
        // could still show the size of the empty table.
        CTablePref* table = Folder(folder).NewTablePref(row, col, dataRows, 1, 1, flags);
        for (const char* name : params) table->AppendParam(name, 2, 1, 0);
        int r = -1, c = -1;
        Folder(folder).FindCell(table->Name, r, c);
        if (r >= 0) Folder(folder).PlaceName(table->Name, r, c, table->CalcFolderRows(), table->CalcFolderCols(), false);
        return *table;
    }
    // Reads the rows and columns the table occupies in its folder; both are 0 if the folder has no
    // cell with its name.
    void Span(const CTablePref& table, int& h, int& w, int folder = 0) {
        int r = -1, c = -1;
        Folder(folder).FindCell(table.Name, r, c);
        h = w = 0;
        if (r >= 0) Folder(folder).GetSpan(r, c, h, w);
    }
    // Records the message text and returns 0; a null text is kept as an empty string.
    static int Hook(const char* text, const char*, const char*, int, unsigned, const char*) {
        messages.push_back(text ? text : "");
        return 0;
    }
    testenv::CatalogCore catalog;
    CSubObj* soil = nullptr;
    TestView view;
    static inline std::vector<std::string> messages;
};

/// The popup whose first item is the command.
const CMenu* PopupStartingWith(const CMenu& menu, unsigned id) {
    // Entries without a popup and empty popups are skipped. The pointer returned belongs to the
    // menu, which must outlive its use.
    for (int i = 0; i < menu.GetCount(); ++i) {
        const CMenu* popup = menu.GetEntry(i).popup.get();
        if (popup && popup->GetCount() > 0 && popup->GetEntry(0).id == id) return popup;
    }
    return nullptr;
}

std::vector<std::string> Candidates(const char* type, const char* d0, const char* d1) {
    // The catalog leaves its result in one shared list. Returning it by value gives the caller a
    // copy that the next listing cannot change, so a test can hold several results at once.
    AttrCatalog().ListParamsForMenu(type, d0, d1);
    return CAttrCatalog::MenuCandidates();
}
bool Has(const std::vector<std::string>& list, const char* name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

TEST_F(TableTest, CandidatesFollowTheDimensionsFormRemoteDimensionsAndAccess) {
    const auto numeric = Candidates("SOIL", "1", "");
    EXPECT_TRUE(Has(numeric, "TB_PLAIN")) << "a numeric dimension counts as none";
    EXPECT_FALSE(Has(numeric, "TB_P01"));

    const auto byDepth = Candidates("SOIL", "TB_DEPTH", "");
    EXPECT_TRUE(Has(byDepth, "TB_P01"));
    EXPECT_TRUE(Has(byDepth, "TB_P86"));
    EXPECT_FALSE(Has(byDepth, "TB_PLAIN"));
    EXPECT_FALSE(Has(byDepth, "TB_HIDDEN")) << "access level 0 leaves it out";
    // The exact count also shows that the dimension TB_DEPTH is not offered as a candidate of
    // itself.
    EXPECT_EQ(byDepth.size(), 86u);

    // The remote form names the pointer and then the dimension in the object it points to.
    // Candidates come back with the same prefix, so the bare name TB_RATE must not appear.
    const auto remote = Candidates("SOIL", "#RD:TB_PART_PTR:TB_ROWS", "");
    EXPECT_TRUE(Has(remote, "#RD:TB_PART_PTR:TB_RATE")) << "the target type's names under the prefix";
    EXPECT_TRUE(Has(remote, "#RD:TB_PART_PTR:TB_SPEED"));
    EXPECT_FALSE(Has(remote, "TB_RATE"));
    EXPECT_FALSE(Has(remote, "#RD:TB_PART_PTR:TB_P01"));
}

TEST_F(TableTest, ContextMenuBreaksCandidatesIntoColumnsOfFortyAndOffersTwentyDataRows) {
    // 86 parameters share the dimension; the one the table shows is no candidate.
    CTablePref& pref = MakeTable(0, 0, 3, 0, {"TB_P01"});
    TestTable table(pref, &view);
    ASSERT_EQ(table.GetDim0(), "TB_DEPTH") << "the dimension comes from the parameter";
    // Must be set before the menu is built, since the item for this many rows gets the star.
    table.needed = 6;
    CMenu menu;
    table.BuildContextMenu(menu);
    const CMenu* add = PopupStartingWith(menu, CMD_ADD_ATTR_BASE + 1);
    ASSERT_NE(add, nullptr);
    // 86 parameters share the dimension and TB_P01 is already shown, which leaves 85. They fill
    // columns of 40, 40 and 5, so items 41 and 81 start a new column.
    ASSERT_EQ(add->GetCount(), 85);
    std::vector<int> columnStarts;
    for (int i = 0; i < add->GetCount(); ++i)
        if (add->GetEntry(i).flags & MF_MENUBREAK) columnStarts.push_back(i + 1);
    EXPECT_EQ(columnStarts, (std::vector<int>{41, 81}));

    const CMenu* rows = PopupStartingWith(menu, CMD_DATA_ROWS_FIRST);
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->GetCount(), 20);
    // Item i stands for i + 1 rows, and the break at index 10 puts 11 to 20 in the second column.
    // Index 2 is thus the table's 3 rows and index 5 the 6 rows needed.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ((rows->GetEntry(i).flags & MF_MENUBREAK) != 0, i == 10) << "item " << i + 1;
    EXPECT_TRUE(rows->GetEntry(2).flags & MF_CHECKED) << "3 rows is the table's";
    EXPECT_EQ(rows->GetEntry(5).text.back(), '*') << "the rows the data needs";
    EXPECT_NE(rows->GetEntry(4).text.back(), '*');
    EXPECT_EQ(menu.FindItem(CMD_DELETE_TABLE) != nullptr, true);

    // 25 is above the largest count offered and is cut to 20, in the preference as well as in the
    // table.
    table.ChangeRows(25);
    EXPECT_EQ(pref.DataRows, 20);
    EXPECT_EQ(table.rows, 20);
    table.ChangeRows(0);
    EXPECT_EQ(pref.DataRows, 20) << "fewer than one row changes nothing";
}

TEST_F(TableTest, AddingACandidateAppendsItAndTheTableGoesAfterItsCommand) {
    CTablePref& pref = MakeTable(0, 0, 3, 0, {"TB_P01"});
    TestTable table(pref, &view);
    CMenu menu;
    table.BuildContextMenu(menu);
    // This is a reference to the shared list that BuildContextMenu has just filled. Add commands
    // count from 1, so CMD_ADD_ATTR_BASE + 1 picks the front of the list; the list must not be
    // refilled between building the menu and handling the command.
    const auto& candidates = CAttrCatalog::MenuCandidates();
    ASSERT_FALSE(Has(candidates, "TB_P01")) << "a parameter of the table is no candidate";
    // Copied before the handler runs, so the comparison does not depend on what the handler does
    // to the list.
    const std::string first = candidates.front();
    table.OnAddAttr(CMD_ADD_ATTR_BASE + 1);
    EXPECT_EQ(pref.GetParamFromIndex(1), first);
    EXPECT_EQ(table.destroyed, 1) << "deleted after the handler, not inside it";
    // The list has 85 candidates, so number 500 picks none and the table keeps its two parameters.
    table.OnAddAttr(CMD_ADD_ATTR_BASE + 500);
    EXPECT_EQ(pref.GetNumParams(), 2) << "outside the list nothing";
}

TEST_F(TableTest, ShowingAndHidingTheDimension) {
    // The same expectations hold for both orientations: the width changes and the height does not.
    struct Case {
        unsigned flags;
    } cases[] = {{0}, {TPF_HORIZONTAL}};
    for (const Case& c : cases) {
        // Only the dimension: nothing happens.
        CTablePref& only = MakeTable(0, 0, 3, c.flags, {"TB_DEPTH"});
        TestTable onlyTable(only, &view);
        onlyTable.OnShowDimension();
        EXPECT_EQ(only.GetNumParams(), 1);
        EXPECT_EQ(onlyTable.destroyed, 0);

        CTablePref& pref = MakeTable(0, 5, 3, c.flags, {"TB_P01", "TB_P02"});
        TestTable table(pref, &view);
        int h0, w0;
        Span(pref, h0, w0);
        // The same command shows the dimension and, called again, hides it. The two are not
        // symmetric: showing keeps the width w0, while hiding takes one column off, so the pair
        // leaves the table at w0 - 1.
        table.OnShowDimension();
        EXPECT_EQ(pref.GetParamFromIndex(0), "TB_DEPTH");
        EXPECT_TRUE(pref.HasFlag(TPF_DIM0_SHOWN));
        int h1, w1;
        Span(pref, h1, w1);
        EXPECT_EQ(h1, h0);
        EXPECT_EQ(w1, w0) << "showing leaves the area";

        ASSERT_EQ(pref.GetNumParams(), 3);
        table.OnShowDimension();
        EXPECT_LT(pref.FindParamIndex("TB_DEPTH"), 0);
        EXPECT_FALSE(pref.HasFlag(TPF_DIM0_SHOWN));
        Span(pref, h1, w1);
        EXPECT_EQ(w1, w0 - 1) << "hiding takes a column off, flags " << c.flags;
        EXPECT_EQ(h1, h0);
        // Frees the cells at columns 0 and 5, where the next pass places its own tables.
        Folder(0).Clear();
    }
}

TEST_F(TableTest, ResizeSmallerAndLargerAndAutosize) {
    CTablePref& pref = MakeTable(0, 0, 6, 0, {"TB_P01"});
    TestTable table(pref, &view);
    int h, w;
    Span(pref, h, w);
    table.needed = 6;
    table.ResizeSmaller(99);
    EXPECT_EQ(table.sized, 0) << "rows not above needed: nothing";
    table.needed = 4;
    // The table shrinks from 6 rows to the 4 needed, although the argument is 1, and its area in
    // the folder loses the same two rows.
    table.ResizeSmaller(1);
    EXPECT_EQ(table.rows, 4) << "the argument is not used";
    int h1, w1;
    Span(pref, h1, w1);
    EXPECT_EQ(h1, h - 2);

    // One free row below, then a name: growing by two takes the one free row.
    CTablePref& grows = MakeTable(0, 2, 4, 0, {"TB_P05"});
    TestTable growing(grows, &view);
    int gh, gw;
    Span(grows, gh, gw);
    // The growing table covers rows 0 to gh - 1. A name at gh + 1 leaves just row gh free, so a
    // request for two rows yields one: 4 becomes 5.
    MakeTable(gh + 1, 2, 1, 0, {"TB_P06"});
    growing.ResizeLarger(2);
    EXPECT_EQ(growing.rows, 5) << "into the free row below";
    int gh1, gw1;
    Span(grows, gh1, gw1);
    EXPECT_EQ(gh1, gh + 1);
    // Directly on a name: no row is taken.
    CTablePref& tight = MakeTable(20, 0, 2, 0, {"TB_P07"});
    TestTable tightTable(tight, &view);
    int th, tw;
    Span(tight, th, tw);
    // Row 20 + th is the first below the table, so there is no free row to grow into.
    MakeTable(20 + th, 0, 1, 0, {"TB_P08"});
    tightTable.ResizeLarger(1);
    EXPECT_EQ(tightTable.rows, 2) << "the strip below is taken";
    int th1, tw1;
    Span(tight, th1, tw1);
    EXPECT_EQ(th1, th);

    // A horizontal table keeps its row count but refits its area.
    CTablePref& across = MakeTable(0, 4, 1, TPF_HORIZONTAL, {"TB_P03", "TB_P04"});
    TestTable acrossTable(across, &view);
    int ah, aw;
    Span(across, ah, aw);
    // Stretches the area by two rows by hand, so that Autosize has something to refit; needing 9
    // rows must not change the row count.
    Folder(0).PlaceName(across.Name, 0, 4, ah + 2, aw, false);
    acrossTable.needed = 9;
    acrossTable.Autosize();
    EXPECT_EQ(acrossTable.sized, 0);
    int ah1, aw1;
    Span(across, ah1, aw1);
    EXPECT_EQ(ah1, ah) << "refitted to its size";
}

TEST_F(TableTest, DraggingNeedsCtrlAndDropsIntoAFreeAreaOrGoesBack) {
    CTablePref& pref = MakeTable(0, 0, 2, 0, {"TB_P01"});
    CTablePref& other = MakeTable(0, 3, 2, 0, {"TB_P02"});
    TestTable table(pref, &view);
    table.BeginDrag(0, 5, 5);
    EXPECT_FALSE(table.IsDragging()) << "without Ctrl";

    const InterfaceMetrics& m = InterfaceMetricsRecord();
    // Onto the other table's cells: back to its own.
    table.BeginDrag(kMouseControl, 5, 5);
    ASSERT_TRUE(table.IsDragging());
    // The drag began at x = 5, so this moves the window's left edge to column 3, where the other
    // table lies.
    table.OnMouseMove(0, 5 + m.ColumnX(3) - table.rect.left, 5);
    table.EndDrag(0, 0, 0);
    int r = -1, c = -1;
    Folder(0).FindCell(pref.Name, r, c);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(table.rect.left, m.ColumnX(0)) << "the window is back at its cell";
    EXPECT_FALSE(table.captured);

    // To a free cell of the same folder.
    table.BeginDrag(kMouseControl, 0, 0);
    // The drop cell comes from the window's position, not from the mouse coordinates given to
    // EndDrag, which are 0 here. Being 3 and 2 pixels off the grid still resolves to row 1, column
    // 6.
    table.MoveWindowTo(m.ColumnX(6) + 3, m.RowY(1) + 2);
    table.EndDrag(0, 0, 0);
    Folder(0).FindCell(pref.Name, r, c);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(c, 6);
    Folder(0).FindCell(other.Name, r, c);
    EXPECT_EQ(c, 3);
    EXPECT_TRUE(Folder(0).Template()->modified);
}

TEST_F(TableTest, ADropIntoAnotherFolderTakesThatFoldersNextTableNumber) {
    CTablePref& pref = MakeTable(0, 0, 2, 0, {"TB_P01"});
    CTablePref& there = MakeTable(0, 0, 1, 0, {"TB_P09"}, 1);
    const std::string oldName = pref.Name;
    // Read before the drop, because the drop uses this number up. Table numbers are counted within
    // a folder, so the table cannot simply keep its old name.
    const std::string expected = Folder(1).NextTableNumber();
    TestTable table(pref, &view);
    const InterfaceMetrics& m = InterfaceMetricsRecord();
    // Below the general area and the tab strip lies the tab's folder.
    const int tabRow = view.GeneralAreaLines() + 2;
    table.BeginDrag(kMouseControl, 0, 0);
    // Rows in the tab's folder count from tabRow, so tabRow + 1 is its row 1, and the table is
    // expected at row 1, column 2.
    table.MoveWindowTo(m.ColumnX(2), m.RowY(tabRow + 1));
    table.EndDrag(0, 0, 0);
    EXPECT_EQ(table.GetLayoutName(), expected);
    EXPECT_NE(Folder(1).FindTablePref(expected), nullptr);
    EXPECT_EQ(Folder(0).FindTablePref(oldName), nullptr);
    int r = -1, c = -1;
    Folder(1).FindCell(expected, r, c);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(c, 2);
    Folder(0).FindCell(oldName, r, c);
    EXPECT_LT(r, 0) << "the old folder's cells are free";
    // The table now works on a preference of the new folder. After such a drop, go through
    // GetTablePref() instead of a reference taken earlier.
    EXPECT_EQ(&table.GetTablePref()->Folder(), &Folder(1));
    (void)there;
}

TEST_F(TableTest, RenameCommitsOnEnterOrFocusLossAndEscapeKeepsTheTitle) {
    CTablePref& pref = MakeTable(0, 0, 2, TPF_TITLE_BAR, {"TB_P01"});
    pref.Title = "Old";
    TestTable table(pref, &view);
    // The edit is a static member shared by all title bars, so it has to be closed by Cancel or
    // Commit before another title is edited.
    CInPlaceEdit& edit = CTitleBar::m_Edit;
    edit.Open(&table, pref.Title);
    edit.SetText("Typed");
    edit.Cancel();
    EXPECT_EQ(pref.Title, "Old") << "Escape";
    edit.Open(&table, pref.Title);
    edit.SetText("Typed");
    edit.Commit();
    EXPECT_EQ(pref.Title, "Typed");
    EXPECT_FALSE(edit.IsOpen());

    pref.Title.clear();
    EXPECT_EQ(table.TitleBar().GetTableTitle(), "");
    // Of the 200 pixels, 14 at the right are kept free, which puts the text's right edge at 186;
    // the other sides lose one pixel.
    const CellRect text = CTitleBar::TextRect(200, 13);
    EXPECT_EQ(text, (CellRect{1, 1, 186, 12})) << "the button's square at the right is left out";
}

TEST_F(TableTest, AFrameWithoutTableShowsUntitledAndANullFrameIsReported) {
    catalog.core.Titles().Session().Store("STR_UNTITLED", "Untitled");
    CTableFrameBase frame(&view);
    EXPECT_EQ(frame.MakeTitle(), "Untitled");

    CTablePref& pref = MakeTable(0, 0, 2, 0, {"TB_P01"});
    TestTable table(pref, &view);
    // Without a factory no frame can be made, so enlarging must report the failure and leave the
    // view's frame list empty. The frame built above does not appear there either, since
    // constructing one does not register it.
    SetTableFrameFactory(nullptr);
    table.CreateExpandedTable();
    EXPECT_TRUE(Has(messages, "ERR_TABLE_CREATE_FAILURE"));
    EXPECT_TRUE(view.TableFrames().empty());
}

TEST_F(TableTest, ATableLinkedThroughARemoteChainRepaintsWhenTheTargetChanges) {
    CTablePref& pref = MakeTable(0, 0, 2, 0, {"#RD:TB_PART_PTR:TB_RATE"});
    TestTable table(pref, &view);
    table.LinkAttributes();
    EXPECT_FALSE(table.LinkFlag());
    CAttr* pointer = testenv::CatalogCore::Attr(soil, "TB_PART_PTR");
    CSubObj* part = pointer->GetObj(0);
    ASSERT_NE(part, nullptr);
    CAttr* rate = testenv::CatalogCore::Attr(part, "TB_RATE");
    // Linking may already have repainted the table, so the test compares with the count just
    // before the change instead of with 0.
    const int before = table.repaints;
    ASSERT_EQ(CAttr::SetStrAt(rate, "4", 0, 3, -2, ""), 1);
    EXPECT_GT(table.repaints, before);
    // Takes the links off while the table and the attributes both still exist.
    table.UnlinkAttrs();
}

TEST_F(TableTest, AViewThatGoesDeletesItsTablesAndFrames) {
    CTablePref& pref = MakeTable(0, 0, 2, 0, {"TB_P01"});
    // Static because the member functions of a local class cannot use the automatic variables of
    // the function around it. It keeps its value if the test runs again in the same process, hence
    // the reset below.
    static int deleted = 0;
    struct CountedTable : TestTable {
        using TestTable::TestTable;
        ~CountedTable() override { ++deleted; }
    };
    struct CountedFrame : CTableFrameBase {
        using CTableFrameBase::CTableFrameBase;
        ~CountedFrame() override { ++deleted; }
    };
    deleted = 0;
    TestView other;
    // Created without a delete: the constructor enters the table in the view's list, and
    // ReleaseViewTables deletes what is listed. The frame has to be added by hand. A local view
    // keeps the fixture's own lists out of the count.
    new CountedTable(pref, &other);
    other.TableFrames().push_back(new CountedFrame(&other));
    ReleaseViewTables(&other);
    EXPECT_EQ(deleted, 2);
    EXPECT_TRUE(other.Tables().empty());
}

/// A grid of a table, without a window.
class TableGrid : public CGrid {
public:
    // Does nothing, as there is no window to fit.
    void AdjustSize(int) override {}
};

TEST_F(TableTest, AGridOfATableKeepsTheTablesDimensionFlagsWhenEnlarged) {
    CTablePref& pref = MakeTable(0, 0, 3, 0, {"TB_P01"});
    TestTable table(pref, &view);
    pref.SetFlags("TB_DEPTH", 0x8);
    TableGrid grid;
    grid.SetAttr(testenv::CatalogCore::Attr(soil, "TB_P01"));
    grid.SetVisualPref(pref.FindPref("TB_P01"));
    grid.SetView(&view);
    // The grid finds the outer table's flags through this link. The enlarged preference starts
    // without them, so the 0x8 expected below can only have come from the outer table.
    grid.SetParentTable(&table);
    CTablePref enlarged(Folder(0));
    grid.InitTablePref(&enlarged, 600, 400);
    ASSERT_EQ(enlarged.GetDim0(), "TB_DEPTH");
    EXPECT_EQ(enlarged.GetFlags("TB_DEPTH"), 0x8u) << "the outer table's flags of the shared dimension";

    SetTableFrameFactory(nullptr);
    // The grid's command ends in the same failure report as enlarging a whole table when no frame
    // factory is set.
    grid.OnGridCommand(CMD_EXPAND_GRID);
    EXPECT_TRUE(Has(messages, "ERR_TABLE_CREATE_FAILURE"));
    EXPECT_TRUE(view.TableFrames().empty());
}

}  // namespace
