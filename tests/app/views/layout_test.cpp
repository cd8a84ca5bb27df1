// The view's layout engine without windows: the layout's size with and without tabs and for a
// modal object, the rows of a tab below the general area and the strip, grids converted to
// tables in the template, names and tables the object cannot show dropped from it, tables that
// outlive a rebuild, visuals passed over without a window, placeholders and their sizes, and a
// layout whose parameters cannot be resolved, which leaves every file open.
#include "app/views/attr_view.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "app/desktop_notify.h"
#include "app/table_factory.h"
#include "app/views/table_base.h"
#include "app/views/unused_visual.h"
#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/folder.h"
#include "framework/core/interface_metrics.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/core/sub_obj.h"
#include "framework/core/table_pref.h"
#include "framework/core/visual_pref.h"
#include "framework/database/db_sys.h"
#include "framework/database/memory_store.h"
#include "tests/support/catalog_core.h"

namespace {

// LY_SAND, LY_CLAY and LY_HIDDEN run over LY_DEPTH and so have three rows, while LY_PLAIN has no
// dimension. LY_AMOUNT runs over LY_STEPS, which belongs to MANAGEMENT, so a table of it cannot be
// shown for a SOIL. LY_BUILDER is the object flagged as modal.
const char* kCatalog = R"(
  <Objects>
    <Obj Name="SOIL" Ext="sol" Table="soils"/>
    <Obj Name="MANAGEMENT" Ext="man" Table="managements"/>
    <Sub Name="LY_BUILDER" Flags="OBJT_MODAL"/>
  </Objects>
  <Obj Name="SOIL">
    <Flt Name="LY_DEPTH" d0="3"/>
    <Flt Name="LY_SAND" d0="LY_DEPTH"/>
    <Flt Name="LY_CLAY" d0="LY_DEPTH"/>
    <Flt Name="LY_HIDDEN" d0="LY_DEPTH"/>
    <Flt Name="LY_PLAIN"/>
    <SbR Name="LY_BUILDER_PTR" Default="LY_BUILDER" d0="1"/>
    <Choices Attr="LY_BUILDER_PTR">"LY_BUILDER"</Choices>
    <Sub Name="LY_BUILDER">
      <Flt Name="LY_RATE"/>
    </Sub>
  </Obj>
  <Obj Name="MANAGEMENT">
    <Flt Name="LY_STEPS" d0="4"/>
    <Flt Name="LY_AMOUNT" d0="LY_STEPS"/>
  </Obj>
)";

// The stored file gives values to LY_DEPTH and LY_SAND alone; the other parameters are known from
// the catalog.
const char kSoil[] = "<Obj><Type>SOIL</Type>\n"
                     "<Flt><Name>LY_DEPTH</Name><Dims>3</Dims><Data>10 20 30</Data></Flt>\n"
                     "<Flt><Name>LY_SAND</Name><Dims>3</Dims><Data>41 42 43</Data></Flt>\n"
                     "</Obj>\n";

/// A table with a window stand-in: where the view asked for its window, its rectangle.
class LayoutTable : public CTableBase {
public:
    // The counter goes up once per construction, which lets a test tell a reused table from one
    // made again.
    LayoutTable(CTablePref& pref, CAttrView* view) : CTableBase(pref) {
        m_view = view;
        ++made;
    }
    // Keeps the cell the view asked for and derives a rectangle of 62 by 20 from the metrics. The
    // view argument is ignored, as the constructor has already stored the view.
    void CreateTableWnd(int row, int column, CAttrView*) override {
        placedRow = row;
        placedCol = column;
        const InterfaceMetrics& metrics = InterfaceMetricsRecord();
        rect = {metrics.ColumnX(column), metrics.RowY(row), metrics.ColumnX(column) + 62, metrics.RowY(row) + 20};
        LinkAttributes();
    }
    // Fixed at three rows and one column, in step with the three rows of LY_DEPTH.
    int GetTableRows() const override { return 3; }
    int GetTableCols() const override { return 1; }
    void SetTableSize(int, int) override {}
    int GetShownRows() const override { return 3; }
    int GetNeededRows() const override { return 3; }
    bool HasWindow() const override { return window; }
    void InvalidateWindow(bool) override { ++repaints; }
    CellRect WindowRect() const override { return rect; }
    // The new rectangle is worked out in full before it is assigned, so Width() still gives the
    // old width. The height is set back to 20.
    void MoveWindowTo(int x, int y) override { rect = {x, y, x + rect.Width(), y + 20}; }
    void AdjustSize(int) override { ++adjusted; }
    // Shared by the tests in the process, so the fixture sets it back to 0 before each one.
    static inline int made = 0;
    int placedRow = -1, placedCol = -1, repaints = 0, adjusted = 0;
    // A test clears this to play a table that has lost its window.
    bool window = true;
    CellRect rect;
};

// The factory the fixture registers. The view arrives as an untyped pointer, so the cast holds
// only if a CAttrView pointer was passed in. No test deletes a table itself.
CTableBase* MakeTable(CTablePref& pref, void* view) {
    return new LayoutTable(pref, static_cast<CAttrView*>(view));
}

/// A view without a window: what the layout asked of it.
class LayoutView : public CAttrView {
public:
    void ApplyLayoutSize(int w, int h) override { applied = {w, h}; }
    // Copies three rectangles, so the caller's array must hold at least that many and may go away
    // afterwards. An empty vector means that no buttons were placed.
    void PlaceButtons(const CellRect* rects) override { buttons.assign(rects, rects + 3); }
    void PlaceTabStrip(bool shown, int) override { stripShown = shown; }
    // Lets a test make the layout fail from inside; with the switch off the real resolving runs.
    void ResolveShown() override {
        if (throwing) throw std::runtime_error("resolving failed");
        CAttrView::ResolveShown();
    }
    std::vector<int> applied;
    std::vector<CellRect> buttons;
    // Starts as true, so finding false proves that the view hid the strip.
    bool stripShown = true;
    bool throwing = false;
};

// Each test gets an open SOIL file and a template without SOIL folders. It then fills the template
// and opens a view, in that order, because Open lays out at once.
class Layout : public ::testing::Test {
protected:
    Layout() : catalog(kCatalog) {
        // The list is static and still holds the messages of the test before, so it is emptied
        // before the hook goes in.
        asked.clear();
        catalog.core.SetMessageHook(Hook);
        catalog.core.SetNotifyCallback(DesktopNotify);
        // The factory is registered before InitTavlo runs, and the destructor keeps the same order
        // when it takes the factory away.
        RegisterTableLibrary(MakeTable, nullptr);
        InitTavlo();
        LayoutTable::made = 0;
    }
    // Fatal assertions need a function that returns void, so these steps cannot stand in the
    // constructor.
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        // The node has to be in the store before the file can be opened under its path.
        ASSERT_NE(DbSysNewNode(&catalog.Store(), "soils", "soils\\Layers", 0, kSoil), nullptr);
        file = OrvixFilesOpen(OrvixGetFiles(&catalog.core), "soils\\Layers", 0);
        ASSERT_NE(file, nullptr);
        catalog.Engine().SetAutocalc(0);
        CObjectPref* prefs = Template().GetObjectPref("SOIL");
        // Drops the folders the type starts with, so sizes and table names depend on what the test
        // adds.
        prefs->folders.clear();
    }
    ~Layout() override {
        // Deleting a view takes it off the list, so the loop walks a copy. The views go here, in
        // the destructor's body, while the catalog member is still alive.
        for (CAttrView* view : std::vector<CAttrView*>(CAttrView::Views())) delete view;
        RegisterTableLibrary(nullptr, nullptr);
        InitTavlo();
    }
    CPreferences& Template() { return *catalog.core.CurrentTemplate(); }
    // Adds folders until the index exists: on an empty list, index 2 makes GENERAL, TAB_1 and
    // TAB_2. The loop ends because GetFolder adds a folder for a name it does not have yet.
    CFolder& Folder(const char* type, int index) {
        CObjectPref* prefs = Template().GetObjectPref(type);
        while (static_cast<int>(prefs->folders.size()) <= index)
            prefs->GetFolder(index == 0 && prefs->folders.empty() ? "GENERAL" : "TAB_" + std::to_string(prefs->folders.size()));
        return *prefs->folders[index];
    }
    // Runs the layout directly, without waiting for a paint. The view stays on the list of views,
    // and the fixture deletes it unless the test has done so.
    LayoutView* Open(CSubObj* object) {
        auto* view = new LayoutView;
        view->SetObj(object);
        view->ShuffleGrids();
        return view;
    }
    /// A vertical table of the parameters at a cell.
    CTablePref* AddTable(CFolder& folder, int row, int col, std::initializer_list<const char*> params,
                         int dataRows = 3) {
        // The dimension follows from the parameters added: a table of LY_AMOUNT reports LY_STEPS
        // as its first dimension.
        CTablePref* pref = folder.NewTablePref(row, col, dataRows, 1, 2, 0);
        for (const char* name : params) pref->AppendParam(name, 2, 1, 0);
        return pref;
    }
    /// A visual preference of the kind at a cell.
    CVisualPref* AddVisual(CFolder& folder, int kind, const char* name, int row, int col, unsigned flags = 0,
                           int viewRows = 3) {
        return folder.AddParamVisual(kind, name, 2, row, col, 2, viewRows, 1, 1, flags);
    }
    // Looks for the key anywhere in a message, since the texts hold more than the part a test
    // cares about.
    static bool Asked(const std::string& key) {
        for (const std::string& k : asked)
            if (k.find(key) != std::string::npos) return true;
        return false;
    }

    testenv::CatalogCore catalog;
    CFileObj* file = nullptr;
    // Static because the hook is a plain function and has no fixture to reach.
    static inline std::vector<std::string> asked;

private:
    // Records the text and answers 0. A null text is kept as an empty string, since std::string
    // must not be built from a null pointer.
    static int Hook(const char* text, const char*, const char*, int, unsigned, const char*) {
        asked.push_back(text ? text : "");
        return 0;
    }
};

TEST_F(Layout, TheLayoutSizeOfAFolderlessModalAndTabbedType) {
    const InterfaceMetrics& metrics = InterfaceMetricsRecord();
    const int W = metrics.cellWidth, H = metrics.lineHeight;

    // No folders: three cells and two lines, plus the border; the strip out of sight.
    LayoutView* plain = Open(file);
    EXPECT_EQ(plain->applied, (std::vector<int>{3 * W + 4, 2 * H + 4}));
    EXPECT_FALSE(plain->stripShown);
    EXPECT_FALSE(plain->NeedsRebuild());
    EXPECT_TRUE(plain->buttons.empty());
    // Deleted here so that the modal view below is opened with no other view alive.
    delete plain;

    // A modal object: one and a half lines more, three buttons a column wide at the bottom.
    CSubObj* builder = testenv::CatalogCore::Attr(file, "LY_BUILDER_PTR")->GetObj(0);
    ASSERT_NE(builder, nullptr);
    ASSERT_TRUE(IsModalObject(builder));
    LayoutView* modal = Open(builder);
    // The division is a whole-number one: with a line height of 21 this is 42 + 4 + 10 + 21 = 77.
    const int height = 2 * H + 4 + H / 2 + H;
    EXPECT_EQ(modal->applied, (std::vector<int>{3 * W + 4, height}));
    ASSERT_EQ(modal->buttons.size(), 3u);
    // Button i spans one cell width from i * W, and the three share the lowest one and a half
    // lines.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(modal->buttons[i], (CellRect{i * W, height - (H / 2 + H), (i + 1) * W, height})) << i;
    // Opening the view also registers the object as the modal one and takes a backup.
    EXPECT_EQ(catalog.core.modalObj, builder);
    EXPECT_NE(CAttrView::ModalBackup(), nullptr);
    delete modal;

    // A general folder of 3 rows by 4 columns and a tab of 5 rows: the tab's band follows the
    // strip, and the tab's table sits at layout row 3 + 1 + 2.
    CFolder& general = Folder("SOIL", 0);
    AddTable(general, 0, 0, {"LY_SAND"}, 1);
    CFolder& tab = Folder("SOIL", 1);
    CTablePref* tabTable = AddTable(tab, 0, 1, {"LY_CLAY"});
    LayoutView* tabbed = Open(file);
    ASSERT_EQ(tabbed->Tables().size(), 2u);
    // The tables of the general folder come first, so the last one belongs to the tab.
    auto* inTab = dynamic_cast<LayoutTable*>(tabbed->Tables().back());
    ASSERT_EQ(inTab->GetTablePref(), tabTable);
    EXPECT_EQ(general.Rows(), 3);
    EXPECT_EQ(inTab->placedRow, 6);
    EXPECT_EQ(inTab->placedCol, 1);
    EXPECT_TRUE(tabbed->stripShown);
    // The widest of three wins: the general area, the tab, or the least width of the strip.
    const int width = std::max({general.Cols() * W + 4, tab.Cols() * W + 4, metrics.gridLeft + 3 * W});
    // With 3 and 5 rows the height comes to 3H + 4 + H + 5H + 2H, that is 11H + 4.
    EXPECT_EQ(tabbed->applied,
              (std::vector<int>{width, general.Rows() * H + 4 + H + tab.Rows() * H + 2 * H}));
}

TEST_F(Layout, AVerticalGridBecomesTableOneAndTheTemplateIsMarked) {
    CFolder& general = Folder("SOIL", 0);
    CVisualPref* grid = AddVisual(general, VK_VERT_GRID, "LY_SAND", 0, 0);
    ASSERT_NE(grid, nullptr);
    int row = -1, col = -1, height = 0, width = 0;
    // The grid's cells are noted before the layout runs, because the conversion takes the name off
    // the folder's grid.
    general.FindCell("LY_SAND", row, col);
    general.GetSpan(row, col, height, width);
    // Building the template may have set the mark already, so it is cleared to catch the change
    // made by the layout itself.
    Template().modified = false;
    LayoutView* view = Open(file);
    EXPECT_TRUE(Template().modified);
    EXPECT_EQ(general.FindVisualPref("LY_SAND", FVP_OWN), nullptr);
    CTablePref* table = general.FindTablePref("1");
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->HasParam("LY_SAND"));
    EXPECT_FALSE(table->IsHor()) << "a vertical grid's table runs down";
    // The parameter's entry inside the table keeps the kind of the grid it came from.
    EXPECT_EQ(table->FindPref("LY_SAND")->CtrlType, VK_VERT_GRID);
    int tableRow = -1, tableCol = -1, h = 0, w = 0;
    general.FindCell("1", tableRow, tableCol);
    general.GetSpan(tableRow, tableCol, h, w);
    EXPECT_EQ(std::vector<int>({tableRow, tableCol, h, w}), std::vector<int>({row, col, height, width}))
        << "the table takes the grid's cells";
    ASSERT_EQ(view->Tables().size(), 1u);
    EXPECT_EQ(view->Tables()[0]->GetTablePref(), table);
    // A second layout makes nothing new.
    view->InvalidateView();
    view->PaintStep();
    EXPECT_EQ(view->Tables().size(), 1u);
    // One construction over two layouts shows that the second one reused the table.
    EXPECT_EQ(LayoutTable::made, 1);
}

TEST_F(Layout, NamesAndTablesTheObjectCannotShowLeaveTheTemplate) {
    CFolder& general = Folder("SOIL", 0);
    // Gives cells to a bare name that has neither a preference nor a parameter in the catalog.
    ASSERT_TRUE(general.SetArea("LY_NOT_A_PARAMETER", 0, 0, 1, 3));
    AddTable(general, 1, 0, {"LY_AMOUNT"});
    // Read before the second table is added, so the first entry can only be this one. It is copied
    // as a string because the layout removes the table from the folder.
    const std::string foreign = general.Tables().begin()->first;
    ASSERT_EQ(general.FindTablePref(foreign)->GetDim0(), "LY_STEPS");
    CTablePref* own = AddTable(general, 1, 2, {"LY_SAND"});
    Template().modified = false;
    LayoutView* view = Open(file);
    int row = -1, col = -1;
    // A negative row is how FindCell reports a name that occupies no cell.
    general.FindCell("LY_NOT_A_PARAMETER", row, col);
    EXPECT_LT(row, 0) << "the name is off the grid";
    general.FindCell(foreign, row, col);
    EXPECT_LT(row, 0) << "the table of another type's dimension is off the grid";
    EXPECT_EQ(general.FindTablePref(foreign), nullptr);
    // Compares addresses: the usable table is the same preference as before, not a new one of the
    // same name.
    EXPECT_EQ(general.FindTablePref(own->Name), own);
    ASSERT_EQ(view->Tables().size(), 1u);
    EXPECT_EQ(view->Tables()[0]->GetTablePref(), own);
    EXPECT_TRUE(Template().modified);
}

TEST_F(Layout, TablesOutliveAValueChangeAndARebuild) {
    CFolder& general = Folder("SOIL", 0);
    AddTable(general, 0, 0, {"LY_SAND"});
    AddTable(general, 0, 2, {"LY_CLAY"});
    LayoutView* view = Open(file);
    ASSERT_EQ(view->Tables().size(), 2u);
    // A copy of the pointers, so the comparison after the rebuild covers both the identity of the
    // tables and their order.
    const std::vector<CTableBase*> before = view->Tables();
    const int made = LayoutTable::made;
    ASSERT_EQ(OrvixFileSetAttrValue(file, "LY_SAND", "7", 0), 1);
    // InvalidateView marks the view and PaintStep carries out the rebuild, as a paint would.
    view->InvalidateView();
    view->PaintStep();
    EXPECT_EQ(LayoutTable::made, made) << "no table made again";
    EXPECT_EQ(view->Tables(), before);
    // The reused tables must also be repainted, or they would go on showing the old value.
    for (CTableBase* table : before) EXPECT_GT(dynamic_cast<LayoutTable*>(table)->repaints, 0);
}

TEST_F(Layout, RepositioningPassesOverAVisualWithoutAWindow) {
    CFolder& general = Folder("SOIL", 0);
    AddTable(general, 0, 0, {"LY_SAND"});
    AddTable(general, 0, 5, {"LY_CLAY"});
    LayoutView* view = Open(file);
    ASSERT_EQ(view->Tables().size(), 2u);
    auto* first = dynamic_cast<LayoutTable*>(view->Tables()[0]);
    auto* second = dynamic_cast<LayoutTable*>(view->Tables()[1]);
    // Both tables move down a row in the folder; the first has lost its window.
    for (CTableBase* table : view->Tables()) {
        int row = -1, col = -1, h = 0, w = 0;
        // Cell and span are read before the name is removed, since afterwards there is nothing
        // left to look up. The view is not told, so its tables stay where they were until
        // RepositionVisuals.
        general.FindCell(table->GetLayoutName(), row, col);
        general.GetSpan(row, col, h, w);
        general.RemoveName(table->GetLayoutName(), std::string());
        ASSERT_TRUE(general.SetArea(table->GetLayoutName(), row + 1, col, h, w));
    }
    first->window = false;
    const CellRect firstBefore = first->rect;
    view->RepositionVisuals();
    const InterfaceMetrics& metrics = InterfaceMetricsRecord();
    // The windowless table keeps its rectangle, and the loop over the visuals must not stop there:
    // the second one still has to reach row 1, column 5.
    EXPECT_EQ(first->rect, firstBefore);
    EXPECT_EQ(second->rect.top, metrics.RowY(1)) << "the visual after the windowless one moves";
    EXPECT_EQ(second->rect.left, metrics.ColumnX(5));
}

TEST_F(Layout, PlaceholdersOfParametersTheObjectDoesNotShow) {
    // The two names set to 0 are the ones that turn into placeholders below.
    testenv::ActivateProfile(catalog.core, "LAYOUT", "SOIL=2\r\n[SOIL]\r\nLY_HIDDEN=0\r\nLY_PLAIN=0\r\nLY_SAND=2\r\n");
    const InterfaceMetrics& metrics = InterfaceMetricsRecord();
    CFolder& general = Folder("SOIL", 0);
    // The table number is what puts this placeholder into tab-order group 2 further down.
    AddVisual(general, VK_VERT_GRID, "LY_HIDDEN", 0, 0, 0, 2)->TableNum = 2;
    ASSERT_TRUE(general.SetArea("LY_PLAIN", 0, 4, 1, 3)) << "a name with no preference";
    LayoutView* view = Open(file);
    // The cast gives null both for a name not found and for a visual of another class, so one
    // check covers the two.
    auto* vertical = dynamic_cast<CUnusedVisual*>(view->FindPlaceholder("LY_HIDDEN"));
    ASSERT_NE(vertical, nullptr);
    EXPECT_TRUE(vertical->IsVert());
    EXPECT_EQ(vertical->LabelAlignment(), CUnusedVisual::LABEL_CENTRED);
    EXPECT_EQ(vertical->ControlId(), 0);
    EXPECT_EQ(general.FindTablePref("1"), nullptr) << "a placeholder's grid is not converted";
    auto* plain = dynamic_cast<CUnusedVisual*>(view->FindPlaceholder("LY_PLAIN"));
    ASSERT_NE(plain, nullptr);
    // With no preference to say otherwise, the placeholder lies horizontally.
    EXPECT_TRUE(plain->IsHor());
    EXPECT_EQ(plain->Rect(), (CellRect{metrics.ColumnX(4), metrics.RowY(0), metrics.ColumnX(4) + 3 * metrics.cellWidth + 1,
                                       metrics.RowY(0) + metrics.lineHeight + 1}))
        << "one line by three cells";
    // The id comes from the cell: row 0 and column 4 give 80, while the placeholder at 0, 0 has id
    // 0.
    EXPECT_EQ(plain->ControlId(), 0 + 20 * 4);
    EXPECT_EQ(view->GetTabOrderGroup(2), std::vector<CVisualBase*>{vertical}) << "its tab-order group";
    // The name without a preference does not fall into group 0.
    EXPECT_TRUE(view->GetTabOrderGroup(0).empty());
    // A rebuild makes them anew; the group holds the new one alone.
    view->InvalidateView();
    view->PaintStep();
    // Looked up again because the rebuild replaced the placeholders; the pointers taken earlier
    // must not be used from here on.
    CVisualBase* remade = view->FindPlaceholder("LY_HIDDEN");
    ASSERT_NE(remade, nullptr);
    EXPECT_EQ(view->GetTabOrderGroup(2), std::vector<CVisualBase*>{remade});
}

TEST(Placeholder, LabelAndDataAreaFollowThePreference) {
    const InterfaceMetrics& metrics = InterfaceMetricsRecord();
    const int W = metrics.cellWidth, H = metrics.lineHeight;
    // With a header of 2 and a width of 5, the horizontal label takes 2 cells and leaves 3 for the
    // data. The vertical label spans the 5 cells and is 2 lines high; the data begins below it
    // and, without rows, is one pixel high.
    struct Case {
        int kind;
        unsigned flags;
        int viewRows;
        CellRect label, data;
    } cases[] = {
        // Horizontal: header cells wide, one line, or two with 0x1000.
        {VK_HOR_GRID, 0, 0, {1, 1, 2 * W, H}, {2 * W, 0, 2 * W + 3 * W + 1, 2 * H + 1}},
        {VK_HOR_GRID, 0x1000, 0, {1, 1, 2 * W, 2 * H}, {2 * W, 0, 2 * W + 3 * W + 1, 2 * H + 1}},
        // Vertical without an attribute: no rows.
        {VK_VERT_GRID, 0, 0, {1, 1, 5 * W + 1 + 1, 2 * H}, {0, 2 * H, 5 * W + 1, 2 * H + 1}},
    };
    for (const Case& c : cases) {
        CVisualPref pref(nullptr);
        pref.CtrlType = c.kind;
        pref.Flags = c.flags;
        pref.HeaderSize = 2;
        pref.ColsRes = 5;
        pref.RowsRes = 2;
        pref.ViewRows = c.viewRows;
        CUnusedVisual visual(nullptr);
        // Created with a rectangle of 10 by 10 that fits nothing, so the size checked next can
        // only come from AdjustSize.
        ASSERT_TRUE(visual.Create(nullptr, &pref, {0, 0, 10, 10}, 3));
        visual.AdjustSize(0);
        EXPECT_EQ(visual.Rect(), (CellRect{0, 0, 5 * W + 1, 2 * H + 1}));
        // The label rectangle is worked out from the adjusted size, so this call follows
        // AdjustSize and comes before LabelRect is read.
        visual.SetLabelRect();
        EXPECT_EQ(visual.LabelRect(), c.label) << c.kind << " " << c.flags;
        EXPECT_EQ(visual.DataArea(), c.data) << c.kind << " " << c.flags;
    }
}

TEST_F(Layout, AVerticalPlaceholderShowsViewRowsOrTheAttributesRows) {
    const InterfaceMetrics& metrics = InterfaceMetricsRecord();
    CAttr* sand = file->GetAttr("LY_SAND", GA_CREATE | GA_BOUND);
    // The expected row counts below rest on the attribute having three rows.
    ASSERT_EQ(sand->Dims().GetSize(0), 3);
    // Pairs of ViewRows and rows shown: 0 means the attribute's own 3, 2 is taken as it is, and 5
    // is cut to 3.
    for (auto [viewRows, rows] : std::vector<std::pair<int, int>>{{0, 3}, {2, 2}, {3, 3}, {5, 3}}) {
        CVisualPref pref(nullptr);
        pref.CtrlType = VK_VERT_GRID;
        pref.HeaderSize = 2;
        pref.ColsRes = 1;
        pref.RowsRes = 6;
        pref.ViewRows = viewRows;
        CUnusedVisual visual(nullptr);
        ASSERT_TRUE(visual.Create(sand, &pref, {0, 0, 63, 85}, 0));
        const CellRect area = visual.DataArea();
        // The height follows the rows shown, not the 6 of RowsRes: two rows give two line heights
        // and one pixel.
        EXPECT_EQ(area.bottom - area.top, rows * metrics.lineHeight + 1) << viewRows;
    }
}

TEST_F(Layout, AFailedResolveKeepsEveryFileOpenAndWaitsForTheNextChange) {
    CFolder& general = Folder("SOIL", 0);
    AddTable(general, 0, 0, {"LY_SAND"});
    // An unsaved edit made beforehand: if the failure closed or reloaded the file, the value 7
    // would be lost.
    ASSERT_EQ(OrvixFileSetAttrValue(file, "LY_SAND", "7", 1), 1);
    ASSERT_NE(file->GetModified(), 0);
    // Open is not used because the switch has to be set between SetObj and ShuffleGrids.
    auto* view = new LayoutView;
    view->SetObj(file);
    view->throwing = true;
    view->ShuffleGrids();
    // The exception does not leave ShuffleGrids; its text reaches the message hook as the cause.
    EXPECT_TRUE(Asked("Exception in ShuffleGrids();\nFolder # = -1;\ncause = resolving failed"));
    EXPECT_TRUE(Asked("ERR_ENGINE_SHUFFLE"));
    EXPECT_EQ(OrvixFilesGetCount(OrvixGetFiles(&catalog.core)), 1) << "the file stays open";
    EXPECT_NE(file->GetModified(), 0) << "its edit stays";
    EXPECT_DOUBLE_EQ(std::stod(OrvixFileGetAttrValue(file, "LY_SAND", 1)), 7.0);
    EXPECT_TRUE(view->Tables().empty()) << "the view stays unbuilt";
    EXPECT_FALSE(view->NeedsRebuild()) << "no retry at every paint";
    // The failed layout must also give back the engine's lock, or later layouts would be held off.
    EXPECT_FALSE(catalog.Engine().IsLocked());
    // The view would still throw, so another attempt would post a message again. An empty list
    // after the paint proves that none was made.
    asked.clear();
    view->PaintStep();
    EXPECT_TRUE(asked.empty());
    // The next change marks it: the layout is built.
    view->throwing = false;
    // Turning the failure off is not enough: the mark was cleared, and a paint builds nothing
    // until it is set again.
    view->InvalidateView();
    view->PaintStep();
    EXPECT_EQ(view->Tables().size(), 1u);
    EXPECT_FALSE(view->NeedsRebuild());
}

TEST_F(Layout, NothingWhileTheEngineIsLocked) {
    CFolder& general = Folder("SOIL", 0);
    AddTable(general, 0, 0, {"LY_SAND"});
    // Made by hand because Open would lay out at once, before the lock is taken.
    auto* view = new LayoutView;
    view->SetObj(file);
    {
        // The lock lasts until the closing brace, so the second paint finds the engine free.
        CEngineUpdateLock lock(&catalog.Engine());
        view->PaintStep();
        EXPECT_TRUE(view->NeedsRebuild()) << "the mark stays for a later paint";
        EXPECT_TRUE(view->Tables().empty());
    }
    // The mark left by the refused paint is enough; the view need not be invalidated again.
    view->PaintStep();
    EXPECT_FALSE(view->NeedsRebuild());
    EXPECT_EQ(view->Tables().size(), 1u);
}

TEST_F(Layout, AnotherFolderDropsTheTablesOfTheOld) {
    CFolder& general = Folder("SOIL", 0);
    AddTable(general, 0, 0, {"LY_SAND"});
    CFolder& first = Folder("SOIL", 1);
    AddTable(first, 0, 0, {"LY_CLAY"});
    CFolder& second = Folder("SOIL", 2);
    AddTable(second, 0, 0, {"LY_DEPTH"});
    LayoutView* view = Open(file);
    // Three folders have a table but two are built: the general one and that of the current tab.
    ASSERT_EQ(view->Tables().size(), 2u);
    view->SetCurrentFolderName(second.name);
    // Drops the old tab's table without building the new one, which is left to the next layout.
    // The general folder's table stays.
    view->DropOtherFolders();
    ASSERT_EQ(view->Tables().size(), 1u);
    EXPECT_EQ(view->Tables()[0]->Folder(), &general);
    view->InvalidateView();
    view->PaintStep();
    ASSERT_EQ(view->Tables().size(), 2u);
    // The general table still comes first, and the second place now belongs to the newly chosen
    // tab.
    EXPECT_EQ(view->Tables()[1]->Folder(), &second);
}

}  // namespace
