// Layout editing without windows: the view's menu with and without tabs; inserted visuals at
// the first free area of their size (a memo at an occupied cell, the size of each control
// type, an existing preference's size kept, grids shown as tables); an inserted table from the
// listing's default view with its title key and user title; drops that move a visual by the
// offset or to another folder, join an accepting table, or change nothing.
#include "app/views/layout_edit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/desktop_notify.h"
#include "app/views/attr_view.h"
#include "app/views/folder_tabs.h"
#include "app/views/view_services.h"
#include "app/views/visual_base.h"
#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/menu.h"
#include "framework/core/folder.h"
#include "framework/core/interface_metrics.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/core/sub_obj.h"
#include "framework/core/table_pref.h"
#include "framework/core/visual_pref.h"
#include "framework/util/message.h"
#include "tests/support/catalog_core.h"

namespace {

// LE_SAND and LE_CLAY both take their dimension from LE_DEPTH, so one table can hold the two.
// LE_STEPS has 4 entries of its own and serves as the parameter such a table refuses. LE_PLAIN and
// LE_NOTE are single values.
const char* kCatalog = R"(
  <Objects>
    <Obj Name="SOIL" Ext="sol" Table="soils"/>
  </Objects>
  <Obj Name="SOIL">
    <Flt Name="LE_DEPTH" d0="3"/>
    <Flt Name="LE_SAND" d0="LE_DEPTH"/>
    <Flt Name="LE_CLAY" d0="LE_DEPTH"/>
    <Flt Name="LE_STEPS" d0="4"/>
    <Flt Name="LE_PLAIN"/>
    <Str Name="LE_NOTE" Default="plain"/>
  </Obj>
)";

class EditView : public CAttrView {};

class LayoutEditTest : public ::testing::Test {
protected:
    LayoutEditTest() : catalog(kCatalog) {
        catalog.core.SetMessageHook(Hook);
        catalog.core.SetNotifyCallback(DesktopNotify);
        // ShowView gets its views from this factory, which makes them with new; the destructor
        // below deletes them.
        SetViewFactory([](CSubObj*, bool) -> CAttrView* { return new EditView; });
        asked.clear();
        // The expected table title "Sand (LE_DEPTH)" takes its first word from this session title.
        catalog.core.Titles().Session().Store("LE_SAND", "Sand");
    }
    ~LayoutEditTest() override {
        // The list is copied, so the loop stays valid even if a view leaves the original when it
        // is deleted. This body runs before the members are destroyed, so the views go while the
        // core still exists.
        std::vector<CAttrView*> views = CAttrView::Views();
        for (auto it = views.rbegin(); it != views.rend(); ++it) delete *it;
        SetViewFactory(nullptr);
    }
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        soil = catalog.Obj("SOIL", "soils\\Default");
        ASSERT_EQ(ShowView(soil), 1);
        view = CAttrView::ViewOf(soil);
        ASSERT_NE(view, nullptr);
    }
    CPreferences& Template() { return *catalog.core.CurrentTemplate(); }
    /// The type's folder of the index (made up to it).
    CFolder& Folder(int index = 0) {
        // Folders are added until the index exists, named by the count so far: Folder(1) on an
        // empty list makes TAB_0 and TAB_1. The loop ends only because GetFolder adds a folder for
        // a new name. The list holds pointers, so a reference from an earlier call stays good when
        // the list grows.
        CObjectPref* prefs = Template().GetObjectPref("SOIL");
        while (static_cast<int>(prefs->folders.size()) <= index)
            prefs->GetFolder("TAB_" + std::to_string(prefs->folders.size()));
        return *prefs->folders[index];
    }
    /// The rectangle of a name in a folder: row, column, height, width.
    static std::vector<int> Area(const CFolder& folder, const std::string& name) {
        // Mind the order: height comes before width. A name that is not in the grid gives row -1,
        // which the tests use to show that a visual has left a folder.
        GridRect rect = folder.Grid().NameRect(name);
        return {rect.row, rect.col, rect.height, rect.width};
    }
    // Finishes the pending layout and then clears the template's flag, in this order, so that a
    // mark set while painting does not remain. What a test sees afterwards comes from its own
    // call. The loop relies on PaintStep to end the rebuild in time.
    void Unmark() {
        while (view->NeedsRebuild()) view->PaintStep();
        Template().modified = false;
    }
    static int Hook(const char* text, const char*, const char*, int, unsigned, const char*) {
        asked.push_back(text ? text : "");
        return 0;
    }

    testenv::CatalogCore catalog;
    CSubObj* soil = nullptr;
    CAttrView* view = nullptr;
    static inline std::vector<std::string> asked;
};

// Flattens a menu to one number per entry, so that a whole menu compares in one line: a separator
// gives CMD_SEPARATOR, a submenu 0, and a command its id. The submenu's own entries are not
// visited; the test below reads them with a second call.
std::vector<unsigned> Ids(const CMenu& menu) {
    std::vector<unsigned> ids;
    for (int i = 0; i < menu.GetCount(); ++i) {
        const CMenuEntry& entry = menu.GetEntry(i);
        ids.push_back(entry.flags & MF_SEPARATOR ? unsigned(CMD_SEPARATOR) : entry.popup ? 0u : entry.id);
    }
    return ids;
}

TEST_F(LayoutEditTest, TheMenuOfAViewWithoutTabsLeadsWithTheTabCommands) {
    // One folder alone gives a view without tabs; the next test asks for index 1 and so makes two.
    Folder(0);
    ASSERT_FALSE(view->HasTabs());
    CMenu menu;
    FillViewMenu(*view, menu);
    EXPECT_EQ(Ids(menu), (std::vector<unsigned>{0u, CMD_SEPARATOR, CMD_INSERT_CONTROL, CMD_COPY_BITMAP}));
    const CMenu* tabs = menu.GetEntry(0).popup.get();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(Ids(*tabs), (std::vector<unsigned>{CMD_HIGHLIGHT_TAB, CMD_ADD_TAB, CMD_RENAME_TAB, CMD_DELETE_TAB}));
    EXPECT_EQ(menu.GetEntry(3).text, "&Copy bitmap");
}

TEST_F(LayoutEditTest, TheMenuOfAViewWithTabsHoldsOnlyInsertAndCopy) {
    Folder(1);
    ASSERT_TRUE(view->HasTabs());
    CMenu menu;
    FillViewMenu(*view, menu);
    EXPECT_EQ(Ids(menu), (std::vector<unsigned>{CMD_INSERT_CONTROL, CMD_COPY_BITMAP}));
}

TEST_F(LayoutEditTest, TheCellAtAPointBelowTheStripIsTheCurrentFoldersRow) {
    Folder(1);
    view->ShuffleGrids();
    const InterfaceMetrics& metrics = InterfaceMetricsRecord();
    // The general area and the tab strip come first; rows from here on belong to the current tab
    // and are counted from 0 again. Line below + 4 is thus row 4 of the second folder, while line
    // below - 1 still counts for the first.
    const int below = view->GeneralAreaLines() + view->TabLines();
    // The added pixel puts the point inside the cell, not on its border.
    LayoutCell above = LayoutCellAt(*view, metrics.ColumnX(2) + 1, metrics.RowY(below - 1) + 1);
    EXPECT_EQ(above.folder, &Folder(0));
    EXPECT_EQ(above.row, below - 1);
    EXPECT_EQ(above.col, 2);
    LayoutCell tab = LayoutCellAt(*view, metrics.ColumnX(3) + 1, metrics.RowY(below + 4) + 1);
    EXPECT_EQ(tab.folder, &Folder(1));
    EXPECT_EQ(tab.row, 4);
    EXPECT_EQ(tab.col, 3);
    // A point left of and above the view is not refused but drawn to the first cell of the first
    // folder.
    LayoutCell outside = LayoutCellAt(*view, -50, -50);
    EXPECT_EQ(outside.folder, &Folder(0));
    EXPECT_EQ(outside.row, 0);
    EXPECT_EQ(outside.col, 0);
}

TEST_F(LayoutEditTest, AMemoAtAnOccupiedCellLandsRightWhereFourBySixCellsAreFree) {
    CFolder& folder = Folder(0);
    // The memo needs 2 header rows + 4 text rows = 6 rows and 4 columns. Column 0 is taken by
    // LE_PLAIN. A memo starting at column 1, 2 or 3 would cover column 3 down to row 5, where
    // LE_STEPS sits, so column 4 is the first that fits.
    ASSERT_TRUE(folder.SetArea("LE_PLAIN", 0, 0, 3, 1));
    ASSERT_TRUE(folder.SetArea("LE_STEPS", 5, 3, 1, 1));
    Unmark();
    ASSERT_TRUE(InsertControl(*view, {&folder, 0, 0}, "LE_NOTE", VK_MEMO));
    EXPECT_EQ(Area(folder, "LE_NOTE"), (std::vector<int>{0, 4, 6, 4}))
        << "columns 1 to 3 are free in row 0 but their 4 x 6 areas reach the name at row 5, column 3";
    CVisualPref* pref = folder.FindVisualPref("LE_NOTE", FVP_OWN);
    ASSERT_NE(pref, nullptr);
    EXPECT_EQ(std::vector<int>({pref->CtrlType, pref->HeaderSize, pref->ViewRows, pref->ViewCols, pref->ColWidth}),
              std::vector<int>({VK_MEMO, 2, 4, 4, 1}));
    EXPECT_EQ(pref->Flags, 0u);
    EXPECT_EQ(Area(folder, "LE_PLAIN"), (std::vector<int>{0, 0, 3, 1}));
    EXPECT_TRUE(Template().modified);
    EXPECT_TRUE(view->NeedsRebuild());
}

TEST_F(LayoutEditTest, EachControlTypeTakesItsSizeInCells) {
    struct Case {
        int type, header, rows, cols, width, height;
    };
    // The header adds to the height for the memo, 2 + 4 = 6, and for the graphic, 2 + 1 = 3, but
    // not for the static text or the picture, which stay one cell high. The type 64 gets the same
    // size as the graphic.
    const Case cases[] = {{VK_MEMO, 2, 4, 4, 4, 6},    {VK_STATIC, 3, 1, 3, 3, 1}, {VK_PICTURE, 2, 1, 1, 1, 1},
                          {VK_GRAPHIC, 2, 1, 1, 1, 3}, {64, 2, 1, 1, 1, 3}};
    for (const Case& c : cases) {
        CFolder& folder = Folder(0);
        // Without this the visual of the former case would count as existing and keep its old
        // size.
        folder.Clear();
        ASSERT_TRUE(InsertControl(*view, {&folder, 0, 0}, "LE_PLAIN", c.type)) << c.type;
        const CVisualPref* pref = folder.FindVisualPref("LE_PLAIN", FVP_OWN);
        ASSERT_NE(pref, nullptr) << c.type;
        EXPECT_EQ(std::vector<int>({pref->HeaderSize, pref->ViewRows, pref->ViewCols}),
                  std::vector<int>({c.header, c.rows, c.cols}))
            << c.type;
        EXPECT_EQ(Area(folder, "LE_PLAIN"), (std::vector<int>{0, 0, c.height, c.width})) << c.type;
    }
}

TEST_F(LayoutEditTest, AnExistingVisualKeepsItsSize) {
    CFolder& folder = Folder(0);
    // The arguments name row, column, width and then height, here 0, 0, 5, 2, while Area lists the
    // height first and so gives 0, 0, 2, 5.
    ASSERT_NE(folder.AddParamVisual(VK_STATIC, "LE_NOTE", 2, 0, 0, 5, 2, 1, 1, 0), nullptr);
    ASSERT_TRUE(InsertControl(*view, {&folder, 0, 0}, "LE_NOTE", VK_MEMO));
    const CVisualPref* pref = folder.FindVisualPref("LE_NOTE", FVP_OWN);
    ASSERT_NE(pref, nullptr);
    EXPECT_EQ(pref->CtrlType, VK_STATIC);
    EXPECT_EQ(Area(folder, "LE_NOTE"), (std::vector<int>{0, 0, 2, 5})) << "its own cells count as free";
    // The folder has only the two rows of this visual, so row 3 lies below its grid. The search
    // then begins at column 5, right of the cells in use, even though the visual will give those
    // up.
    ASSERT_TRUE(InsertControl(*view, {&folder, 3, 0}, "LE_NOTE", VK_MEMO));
    EXPECT_EQ(Area(folder, "LE_NOTE"), (std::vector<int>{0, 5, 2, 5}))
        << "below the grid the search starts right of it, and the visual leaves its former cells";
    EXPECT_TRUE(folder.IsCellEmpty(0, 0));
    EXPECT_FALSE(InsertControl(*view, {&folder, 0, kFolderGridMaxCols}, "LE_NOTE", VK_MEMO));
    EXPECT_EQ(Area(folder, "LE_NOTE"), (std::vector<int>{0, 5, 2, 5})) << "a place past the bounds changes nothing";
    EXPECT_NE(folder.FindVisualPref("LE_NOTE", FVP_OWN), nullptr);
}

TEST_F(LayoutEditTest, GridsButtonsAndDrillDownsAreShownAsTables) {
    for (int type : {VK_HOR_GRID, VK_VERT_GRID, VK_BUTTON, VK_DRILL}) {
        CFolder& folder = Folder(0);
        folder.Clear();
        ASSERT_TRUE(InsertControl(*view, {&folder, 0, 2}, "LE_SAND", type)) << type;
        // Runs a step of the layout the insertion asked for, so the checks see the folder after
        // the view has worked with the new table.
        view->PaintStep();
        EXPECT_EQ(folder.FindVisualPref("LE_SAND", FVP_OWN), nullptr) << type;
        ASSERT_EQ(folder.Tables().size(), 1u) << type;
        // The folder was cleared and holds exactly one table, so the first entry is the inserted
        // one. In the grid it stands under its layout name, not under the parameter's.
        const CTablePref& table = *folder.Tables().begin()->second;
        EXPECT_TRUE(table.HasParam("LE_SAND")) << type;
        EXPECT_EQ(Area(folder, table.GetLayoutName())[0], 0) << type;
        EXPECT_EQ(Area(folder, table.GetLayoutName())[1], 2) << type;
    }
}

TEST_F(LayoutEditTest, ATableOfAOneDimensionalParameterGetsItsTitleKeyAndUserTitle) {
    CListing* listing = AttrCatalog().Find("LE_SAND");
    ASSERT_NE(listing, nullptr);
    // The values come back in the table: header 3, 5 data rows, 1 data column. The test sets them
    // itself so that it does not depend on the listing's own default.
    listing->layout.defaultView = {VK_VERT_GRID, 3, 5, 1};
    CFolder& folder = Folder(0);
    // Fills columns 0 to 2 of row 0. The insertion asks for column 1 and has to move on to column
    // 3.
    ASSERT_TRUE(folder.SetArea("LE_PLAIN", 0, 0, 1, 3));
    // Cleared so that the later check shows that storing the table's title is what marks the user
    // titles as changed.
    catalog.core.Titles().User().modified = false;
    Unmark();
    ASSERT_TRUE(InsertControl(*view, {&folder, 0, 1}, "LE_SAND", kInsertTable));
    ASSERT_EQ(folder.Tables().size(), 1u);
    const CTablePref& table = *folder.Tables().begin()->second;
    EXPECT_EQ(table.GetTitleName(), "TABLE:LE_SAND");
    const std::string* title = catalog.core.Titles().User().Find("TABLE:LE_SAND");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(*title, "Sand (LE_DEPTH)");
    EXPECT_TRUE(catalog.core.Titles().User().modified);
    EXPECT_EQ(table.Flags & 0xF, kInsertedTableFlags);
    EXPECT_EQ(table.DataRows, 5);
    EXPECT_EQ(table.DataCols, 1);
    EXPECT_EQ(table.HeaderSize, 3);
    EXPECT_TRUE(table.HasParam("LE_SAND"));
    EXPECT_EQ(table.GetDim0(), "LE_DEPTH");
    EXPECT_EQ(Area(folder, table.GetLayoutName()),
              (std::vector<int>{0, 3, table.CalcFolderRows(), table.CalcFolderCols()}))
        << "the context cell was taken: the next free one";
    EXPECT_TRUE(Template().modified);
}

TEST_F(LayoutEditTest, WhatCannotBeInsertedChangesNothing) {
    CFolder& folder = Folder(0);
    // Belongs to no object type, so the view cannot find it among its folders.
    CFolder stranger;
    Unmark();
    EXPECT_FALSE(InsertControl(*view, {&folder, 0, 0}, "LE_UNLISTED", VK_MEMO));
    EXPECT_FALSE(Template().modified);
    EXPECT_FALSE(InsertControl(*view, {&stranger, 0, 0}, "LE_NOTE", VK_MEMO)) << "a folder of no view";
    EXPECT_FALSE(Template().modified);
    EXPECT_FALSE(InsertControl(*view, {&folder, 0, kFolderGridMaxCols}, "LE_NOTE", VK_MEMO)) << "past the bounds";
    EXPECT_EQ(folder.FindVisualPref("LE_NOTE", FVP_OWN), nullptr);
    // The refused column must not have widened or lengthened the grid on the way: the folder still
    // has its single row.
    EXPECT_EQ(folder.Rows(), 1);
    EXPECT_FALSE(Template().modified);
}

TEST_F(LayoutEditTest, UnderAutomationTheInsertCommandAsksNothing) {
    // Static so that the lambda can count without a capture, since it is handed over as a plain
    // callback. A static keeps its value, hence the reset on the next line.
    static int chooserCalls;
    chooserCalls = 0;
    SetInsertControlChooser([](const std::string& type, std::string& name, int& control) {
        ++chooserCalls;
        EXPECT_EQ(type, "SOIL");
        name = "LE_NOTE";
        control = VK_STATIC;
        return true;
    });
    CFolder& folder = Folder(0);
    OnInsertControl(*view, {&folder, 0, 0});
    EXPECT_EQ(chooserCalls, 1);
    EXPECT_EQ(Area(folder, "LE_NOTE"), (std::vector<int>{0, 0, 1, 3}));
    // Removes the first visual, so that one found after the second call could only come from that
    // call.
    folder.Clear();
    MessageHost* host = MessageAppHost();
    ASSERT_NE(host, nullptr);
    // The flag sits in the host, outside the fixture, so it is taken back right after the call;
    // the chooser is removed for the same reason. Otherwise later tests would run as if under
    // automation.
    host->launchedByAutomation = true;
    ASSERT_TRUE(catalog.core.LaunchedByAutomation());
    OnInsertControl(*view, {&folder, 0, 0});
    host->launchedByAutomation = false;
    SetInsertControlChooser(nullptr);
    EXPECT_EQ(chooserCalls, 1);
    EXPECT_EQ(folder.FindVisualPref("LE_NOTE", FVP_OWN), nullptr);
}

TEST_F(LayoutEditTest, ADropOntoItsOwnAreaMovesTheVisualByTheOffset) {
    CFolder& folder = Folder(0);
    ASSERT_TRUE(InsertControl(*view, {&folder, 0, 0}, "LE_NOTE", VK_MEMO));
    Unmark();
    // The memo covers rows 0 to 5 and columns 0 to 3, and its new place, rows 1 to 6 and columns 2
    // to 5, overlaps that. The move works only because its own cells count as free.
    EXPECT_EQ(DropVisual(*view, &folder, "LE_NOTE", {&folder, 1, 2}), DropResult::kMoved);
    EXPECT_EQ(Area(folder, "LE_NOTE"), (std::vector<int>{1, 2, 6, 4}));
    EXPECT_TRUE(folder.IsCellEmpty(0, 0));
    EXPECT_NE(folder.FindVisualPref("LE_NOTE", FVP_OWN), nullptr);
    EXPECT_TRUE(Template().modified);
    EXPECT_TRUE(view->NeedsRebuild());
}

TEST_F(LayoutEditTest, ADropIntoAFreeAreaOfTheTabMovesThePreferenceThere) {
    CFolder& general = Folder(0);
    CFolder& tab = Folder(1);
    ASSERT_TRUE(InsertControl(*view, {&general, 0, 0}, "LE_NOTE", VK_STATIC));
    ASSERT_TRUE(tab.SetArea("LE_PLAIN", 0, 0, 1, 1));
    // The target folder has a single occupied cell, so row 2 lies beyond its present rows and the
    // grid has to grow for the drop.
    EXPECT_EQ(DropVisual(*view, &general, "LE_NOTE", {&tab, 2, 1}), DropResult::kMoved);
    EXPECT_EQ(general.FindVisualPref("LE_NOTE", FVP_OWN), nullptr);
    EXPECT_EQ(Area(general, "LE_NOTE")[0], -1);
    CVisualPref* moved = tab.FindVisualPref("LE_NOTE", FVP_OWN);
    ASSERT_NE(moved, nullptr);
    // The preference itself changes folders, and its back pointer must follow, or it would still
    // name the folder it left.
    EXPECT_EQ(moved->folder, &tab);
    EXPECT_EQ(Area(tab, "LE_NOTE"), (std::vector<int>{2, 1, 1, 3}));
}

TEST_F(LayoutEditTest, ADropOnATableThatAcceptsTheParameterAddsItThere) {
    CFolder& folder = Folder(0);
    CListing* listing = AttrCatalog().Find("LE_SAND");
    listing->layout.defaultView = {VK_VERT_GRID, 3, 3, 1};
    ASSERT_TRUE(InsertControl(*view, {&folder, 0, 0}, "LE_SAND", kInsertTable));
    // Kept as a copy: the key is also the table's name in the grid, and it is used again after the
    // drop to compare the areas.
    const std::string key = folder.Tables().begin()->first;
    CTablePref& table = *folder.Tables().begin()->second;
    const std::vector<int> before = Area(folder, key);
    // Cell (0, 0) belongs to the table, so the memo lands to the right of it. Inserting does not
    // join a table; only the drop below does, because LE_CLAY shares the dimension LE_DEPTH.
    ASSERT_TRUE(InsertControl(*view, {&folder, 0, 0}, "LE_CLAY", VK_MEMO));
    ASSERT_GT(Area(folder, "LE_CLAY")[1], 0);
    Unmark();
    EXPECT_EQ(DropVisual(*view, &folder, "LE_CLAY", {&folder, 0, 0}), DropResult::kIntoTable);
    EXPECT_TRUE(table.HasParam("LE_CLAY"));
    EXPECT_EQ(folder.FindVisualPref("LE_CLAY", FVP_OWN), nullptr);
    EXPECT_EQ(Area(folder, "LE_CLAY")[0], -1);
    // The table keeps its corner but has its area worked out again for the additional column.
    EXPECT_EQ(Area(folder, key), (std::vector<int>{0, 0, table.CalcFolderRows(), table.CalcFolderCols()}));
    EXPECT_GT(Area(folder, key)[3], before[3]) << "one column more";
    EXPECT_TRUE(Template().modified);
}

TEST_F(LayoutEditTest, ADropOnATableOfAnotherDimensionChangesNothing) {
    CFolder& folder = Folder(0);
    ASSERT_TRUE(InsertControl(*view, {&folder, 0, 0}, "LE_SAND", kInsertTable));
    ASSERT_TRUE(InsertControl(*view, {&folder, 0, 0}, "LE_STEPS", VK_MEMO));
    const CTablePref& table = *folder.Tables().begin()->second;
    // The state is noted before the drop so that a refused one can be compared in full: the
    // parameters, both areas, the preference and the template's mark.
    const std::vector<std::string> params = table.Params();
    const std::vector<int> steps = Area(folder, "LE_STEPS");
    const std::vector<int> tableArea = Area(folder, table.GetLayoutName());
    Unmark();
    EXPECT_EQ(DropVisual(*view, &folder, "LE_STEPS", {&folder, 0, 0}), DropResult::kNone);
    EXPECT_EQ(table.Params(), params);
    EXPECT_EQ(Area(folder, "LE_STEPS"), steps);
    EXPECT_EQ(Area(folder, table.GetLayoutName()), tableArea);
    EXPECT_NE(folder.FindVisualPref("LE_STEPS", FVP_OWN), nullptr);
    EXPECT_FALSE(Template().modified);
    EXPECT_TRUE(view->NeedsRebuild()) << "the visual comes back at the next layout";
    // One column to the left of the visual's present place is the table's last column. Most of the
    // area would be free, yet one shared cell is enough to refuse the drop.
    EXPECT_EQ(DropVisual(*view, &folder, "LE_STEPS", {&folder, 0, steps[1] - 1}), DropResult::kNone)
        << "an area reaching into the table is not free either";
}

TEST_F(LayoutEditTest, ADropPastTheGridsBoundsLeavesTheVisualWhereItWas) {
    CFolder& folder = Folder(0);
    ASSERT_TRUE(folder.SetArea("LE_PLAIN", 0, 0, 1, 1));
    ASSERT_NE(folder.AddParamVisual(VK_STATIC, "LE_NOTE", 2, 1, 1, 3, 1, 1, 1, 0), nullptr);
    ASSERT_EQ(Area(folder, "LE_NOTE"), (std::vector<int>{1, 1, 1, 3}));
    Unmark();
    // The column equals the maximum, so it is the first one outside the grid. The visual must not
    // be taken out before the target is checked, or a refused drop would lose it.
    EXPECT_EQ(DropVisual(*view, &folder, "LE_NOTE", {&folder, 0, kFolderGridMaxCols}), DropResult::kNone);
    EXPECT_EQ(Area(folder, "LE_NOTE"), (std::vector<int>{1, 1, 1, 3}));
    EXPECT_FALSE(Template().modified);
    EXPECT_NE(folder.FindVisualPref("LE_NOTE", FVP_OWN), nullptr);
}

}  // namespace
