// The table windows offscreen on a core over a small catalog: a vertical table lays out one grid
// per parameter beside the other with one shared scroll bar, a horizontal one stacks them; the
// title bar's rename box commits on Enter and focus loss and Escape keeps the title; an empty
// title paints only the background and the bottom edge; a frame without a table is untitled;
// a grid and a table open enlarged in a frame of their own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QPointer>
#include <QScrollBar>
#include <QTest>

#include "app/desktop_notify.h"
#include "app/qt/interface_qt.h"
#include "app/qt/views/attr_view_wnd.h"
#include "app/qt/views/table_wnd.h"
#include "app/views/attr_view.h"
#include "framework/catalog/attr.h"
#include "framework/core/folder.h"
#include "framework/core/interface_metrics.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/core/sub_obj.h"
#include "framework/core/table_pref.h"
#include "tests/support/catalog_core.h"

namespace {

// Drives table windows over a small catalog in which TW_DEPTH is the dimension of TW_SAND and
// TW_CLAY. The fixture opens the interface on a shown window, hands one SOIL object to a view and
// stores six values per parameter. A test adds a table preference to the GENERAL folder, builds a
// CTableWnd from it and the view, and creates its windows before it reads grids, bar or title bar.
// The grid selection and the frame area are shared beyond one table, so the tests that set them
// clear them again.
const char* kCatalog = R"(
  <Objects>
    <Obj Name="SOIL" Ext="sol" Table="soils"/>
  </Objects>
  <Obj Name="SOIL">
    <Flt Name="TW_DEPTH" d0="6"/>
    <Flt Name="TW_SAND" d0="TW_DEPTH"/>
    <Flt Name="TW_CLAY" d0="TW_DEPTH"/>
  </Obj>
)";

// Adds nothing to CAttrView. Tables made on it take the plain test window as their parent, and
// only the cell border test needs a real view window.
class ShownView : public CAttrView {};

class TableWindows : public ::testing::Test {
protected:
    TableWindows() : catalog(kCatalog) { catalog.core.SetNotifyCallback(DesktopNotify); }
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        ASSERT_TRUE(InterfaceInit(window));
        window.resize(600, 400);
        window.show();
        window.activateWindow();
        // Qt gives a widget the keyboard focus only in an active window, so the focus checks and
        // the commit on focus loss depend on this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        soil = catalog.Obj("SOIL", "soils\\Default");
        view.SetObj(soil);
        for (const char* name : {"TW_DEPTH", "TW_SAND", "TW_CLAY"}) {
            CAttr* attr = testenv::CatalogCore::Attr(soil, name);
            // name[3] is the letter after "TW_", so the columns differ as well as the rows: row 2
            // holds 20 + 83 = 103 in TW_SAND and 20 + 67 = 87 in TW_CLAY. A cell that shows a
            // wrong row or column shows a wrong number.
            for (int i = 0; i < 6; ++i) attr->StoreStr(std::to_string(i * 10 + name[3]).c_str(), i);
        }
    }
    void TearDown() override {
        // The view lets go of the object while the core that holds it still exists; the members
        // are destroyed only after TearDown.
        view.SetObj(nullptr);
        InterfaceDestroy();
    }
    CFolder& General() { return *catalog.core.CurrentTemplate()->GetObjectPref("SOIL")->GetFolder("GENERAL"); }
    // Adds another preference to the folder on every call and returns a reference to it, which the
    // tests may change but do not delete. The 3 is the number of rows shown at once, against six
    // rows of data. TW_DEPTH is not appended, so the table has two grids.
    CTablePref& MakePref(unsigned flags) {
        CTablePref* pref = General().NewTablePref(0, 0, 3, 1, 2, flags);
        pref->AppendParam("TW_SAND", 2, 1, 0);
        pref->AppendParam("TW_CLAY", 2, 1, 0);
        return *pref;
    }
    // Declared first and therefore destroyed last, after the view and the window that were used
    // with its core.
    testenv::CatalogCore catalog;
    QWidget window;
    CSubObj* soil = nullptr;
    ShownView view;
};

TEST_F(TableWindows, AVerticalTableSharesOneScrollBarOverItsGrids) {
    CTablePref& pref = MakePref(TPF_TITLE_BAR);
    auto* table = new CTableWnd(pref, &view);
    table->CreateInside(&window);
    const InterfaceMetrics& m = InterfaceMetricsRecord();
    ASSERT_EQ(table->Grids().size(), 2u);
    CTableGridWnd* sand = table->Grids()[0];
    CTableGridWnd* clay = table->Grids()[1];
    // The title bar takes one line and the header two, so the grids begin three line heights down.
    EXPECT_EQ(sand->geometry().top(), m.lineHeight + 2 * m.lineHeight) << "below the title bar and header";
    EXPECT_EQ(clay->geometry().left(), sand->geometry().left() + m.cellWidth) << "side by side";
    EXPECT_EQ(sand->GetNumRows(), 3);
    EXPECT_EQ(table->GetNeededRows(), 6);
    ASSERT_NE(table->Bar(), nullptr);
    // Six rows needed less three shown leave 6 - 3 = 3 positions to scroll.
    EXPECT_EQ(table->Bar()->maximum(), 3);
    ASSERT_NE(table->TitleBarWnd(), nullptr);
    EXPECT_EQ(table->TitleBarWnd()->height(), m.lineHeight - 1);

    // Keeps the text of row 0, whose value is 67. After scrolling by 2 the same cell stands for
    // row 2 with 87, so a changed text proves that the cells were refilled and not only the offset
    // moved.
    const std::string before = clay->GetCell(0, 0)->GetText();
    table->Bar()->setValue(2);
    EXPECT_EQ(sand->GetRowOffset(), 2);
    EXPECT_EQ(clay->GetRowOffset(), 2) << "one scroll for both";
    EXPECT_NE(clay->GetCell(0, 0)->GetText(), before);
    delete table;
}

TEST_F(TableWindows, KeysMoveAcrossTheGridsAndTheWholeTableFollows) {
    CTablePref* pref = General().NewTablePref(0, 0, 3, 1, 2, 0);
    // Here the dimension gets a column of its own, so Tab has a grid to start from and one to go
    // on to.
    for (const char* name : {"TW_DEPTH", "TW_SAND", "TW_CLAY"}) pref->AppendParam(name, 2, 1, 0);
    auto* table = new CTableWnd(*pref, &view);
    table->CreateInside(&window);
    ASSERT_EQ(table->Grids().size(), 3u);
    CTableGridWnd* depths = table->Grids()[0];
    CTableGridWnd* sand = table->Grids()[1];
    CTableGridWnd* clay = table->Grids()[2];
    EXPECT_EQ(table->TabOrder(), (CTabOrder{depths, sand, clay}));
    depths->SelectCell(0, -1);
    depths->DoNavigate(KEY_TAB, 0, 0, 1);
    EXPECT_EQ(GridSelection().owner, sand) << "Tab goes on to the next column";
    // End goes to the last of the six rows, index 5. With three rows shown the offset becomes 5 -
    // 2 = 3, in all three grids and in the bar.
    sand->DoNavigate(KEY_END, 0, 1, 1);
    CAttr* depth = testenv::CatalogCore::Attr(soil, "TW_DEPTH");
    // The key went to the TW_SAND grid, yet the position is kept in TW_DEPTH, the dimension the
    // columns share. That is what lets the other grids follow.
    EXPECT_EQ(depth->GetCurIndex(0), 5);
    for (CTableGridWnd* grid : {depths, sand, clay}) {
        const std::string name = grid->GetAttr()->GetName();
        EXPECT_EQ(grid->GetRowOffset(), 3) << name;
        // The cells show the rows of the new offset already.
        const std::string shown = grid->GetCell(2, 0)->GetText();
        // Refreshing the cells must change nothing. A different text would mean that they had
        // lagged behind the offset.
        grid->Display();
        EXPECT_EQ(grid->GetCell(2, 0)->GetText(), shown) << name;
    }
    EXPECT_EQ(table->Bar()->value(), 3) << "the table's bar follows";
    // Row 5 at offset 3 sits in grid row 5 - 3 = 2.
    auto* current = dynamic_cast<CCellWnd*>(sand->GetCell(2, 0));
    ASSERT_NE(current, nullptr);
    EXPECT_TRUE(current->IsSelectAll()) << "the cell moved to is the selected one";
    EXPECT_TRUE(current->Edit()->hasFocus());
    EXPECT_EQ(current->Edit()->selectedText(), current->Edit()->text()) << "its text shown all selected";
    delete table;
    // The selection is shared and had a grid of this table as its owner, so it is cleared before
    // another test can start from it.
    GridSelection().Reset();
}

TEST_F(TableWindows, ALargeTablesGridGoesWithItsWindow) {
    for (bool large : {true, false}) {
        CTablePref& pref = MakePref(0);
        auto* table = new CTableWnd(pref, &view, large);
        table->CreateInside(&window);
        ASSERT_EQ(table->Grids().size(), 2u);
        // The pointer turns null when the grid is destroyed, so it can be asked after the
        // deletion.
        QPointer<CTableGridWnd> closed = table->Grids()[1];
        EXPECT_EQ(closed->IsInLargeTable(), large);
        closed->close();
        // Sends only the deferred deletions, so a grid that is to be deleted on closing is gone
        // before the checks. An ordinary table's grid merely closes and stays in the table's
        // lists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(closed.isNull(), large) << "large " << large;
        EXPECT_EQ(table->Grids().size(), large ? 1u : 2u);
        EXPECT_EQ(table->TabOrder().size(), large ? 1u : 2u) << "a grid that goes leaves its group";
        delete table;  // the table deletes the grids it still holds, once
        EXPECT_TRUE(closed.isNull());
    }
}

TEST_F(TableWindows, AHorizontalTableStacksItsGridsAndScrollsAcross) {
    CTablePref& pref = MakePref(TPF_HORIZONTAL);
    auto* table = new CTableWnd(pref, &view);
    table->CreateInside(&window);
    ASSERT_EQ(table->Grids().size(), 2u);
    const QRect first = table->Grids()[0]->geometry();
    const QRect second = table->Grids()[1]->geometry();
    // Each parameter takes one line of the stack.
    EXPECT_EQ(second.top(), first.top() + InterfaceMetricsRecord().lineHeight);
    EXPECT_EQ(first.left(), second.left());
    EXPECT_TRUE(table->Grids()[0]->IsHor());
    EXPECT_EQ(table->Bar()->orientation(), Qt::Horizontal);
    table->Bar()->setValue(1);
    // The data runs across here, so the bar moves the column offset. The second grid is the one
    // asked, which shows that the bar reaches past the first.
    EXPECT_EQ(table->Grids()[1]->GetColOffset(), 1);
    delete table;
}

TEST_F(TableWindows, RenameCommitsOnEnterAndFocusLossEscapeKeepsTheTitle) {
    CTablePref& pref = MakePref(TPF_TITLE_BAR);
    pref.Title = "Layers";
    auto* table = new CTableWnd(pref, &view);
    table->CreateInside(&window);
    QApplication::processEvents();
    CTitleBarWnd* bar = table->TitleBarWnd();
    ASSERT_NE(bar, nullptr);
    bar->repaint();

    table->OnRename();
    ASSERT_NE(bar->Edit(), nullptr);
    // The whole title is selected when the box opens, so typing replaces it: the result is "Typed"
    // and not "LayersTyped".
    EXPECT_EQ(bar->Edit()->selectedText(), "Layers");
    QTest::keyClicks(bar->Edit(), "Other");
    QTest::keyClick(bar->Edit(), Qt::Key_Escape);
    EXPECT_EQ(pref.Title, "Layers");
    // Lets whatever the closing box has posted run before the next rename opens one.
    QApplication::processEvents();

    table->OnRename();
    QTest::keyClicks(bar->Edit(), "Typed");
    QTest::keyClick(bar->Edit(), Qt::Key_Return);
    EXPECT_EQ(pref.Title, "Typed");
    QApplication::processEvents();

    // Gives the focus another place to go within the same active window. As a local it is
    // destroyed, and so leaves the window's children, before the fixture's window goes.
    QLineEdit elsewhere(&window);
    elsewhere.show();
    table->OnRename();
    QTest::keyClicks(bar->Edit(), "Lost");
    elsewhere.setFocus();
    QApplication::processEvents();
    EXPECT_EQ(pref.Title, "Lost") << "focus loss commits";
    delete table;
}

TEST_F(TableWindows, AnEmptyTitlePaintsOnlyTheBackgroundAndTheEdge) {
    CTablePref& pref = MakePref(TPF_TITLE_BAR);
    auto* table = new CTableWnd(pref, &view);
    table->CreateInside(&window);
    CTitleBarWnd* bar = table->TitleBarWnd();
    ASSERT_NE(bar, nullptr);
    // A visible button would be rendered too and would count as pixels that are not background.
    bar->Button()->hide();
    QImage image(bar->size(), QImage::Format_RGB32);
    bar->render(&image);
    // Both sides of the comparison are opaque colours: rgb() sets the alpha to 255, as pixel()
    // does for an RGB32 image.
    const QRgb background = InterfaceBrush(0).color().rgb();
    // Leaves out a strip at the right as wide as the bar is high. The loops also stop one row
    // short, because the bottom row holds the edge.
    const int textWidth = bar->width() - bar->height();
    int other = 0;
    for (int y = 0; y < image.height() - 1; ++y)
        for (int x = 0; x < textWidth; ++x)
            if (image.pixel(x, y) != background) ++other;
    EXPECT_EQ(other, 0) << "nothing but the background above the edge";
    EXPECT_NE(image.pixel(textWidth / 2, image.height() - 1), background) << "the bottom edge";

    // The bar reads the preference when it paints, so setting the field is enough for the next
    // render.
    pref.Title = "Soil layers";
    bar->render(&image);
    other = 0;
    for (int y = 0; y < image.height() - 1; ++y)
        for (int x = 0; x < textWidth; ++x)
            if (image.pixel(x, y) != background) ++other;
    EXPECT_GT(other, 0) << "a title draws text";
    delete table;
}

TEST_F(TableWindows, FramesShowAGridOrATableEnlargedAndUntitledWithoutOne) {
    // Fixes the wording behind the title key, so the window titles can be compared with known
    // text.
    catalog.core.Titles().Session().Store("STR_UNTITLED", "Untitled");
    QMdiArea area(&window);
    area.resize(500, 350);
    area.show();
    CTableFrameWnd::SetArea(&area);
    {
        CTableFrameWnd empty(&view, nullptr, nullptr);
        EXPECT_EQ(empty.windowTitle().toStdString(), "Untitled");
    }

    CTablePref& pref = MakePref(0);
    auto* table = new CTableWnd(pref, &view);
    table->CreateInside(&window);
    CTableFrameWnd::SetArea(&area);
    InitTavlo();
    // The enlarged table comes in a new frame that enters itself in the view's list, which is
    // where the test picks it up.
    table->CreateExpandedTable();
    ASSERT_EQ(view.TableFrames().size(), 1u);
    auto* frame = dynamic_cast<CTableFrameWnd*>(view.TableFrames().front());
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->Table(), nullptr);
    EXPECT_TRUE(frame->Table()->IsLargeTable());
    EXPECT_EQ(frame->Table()->Grids().size(), 2u);
    // The preference asks for three rows; the large table ignores that limit and shows all six.
    EXPECT_EQ(frame->Table()->GetTableRows(), 6) << "enlarged to every row the data needs";
    EXPECT_EQ(area.subWindowList().size(), 1);
    // Eleven characters are the eight of "Untitled" and the three of " - ".
    EXPECT_EQ(frame->windowTitle().left(11), "Untitled - ") << "the file's name and type follow";

    // Enlarging one grid builds a table with a preference of its own. TW_SAND depends on TW_DEPTH,
    // so the dimension is put in at index 0, ahead of the parameter.
    table->Grids()[0]->CreateExpandedTable();
    ASSERT_EQ(view.TableFrames().size(), 2u);
    auto* gridFrame = dynamic_cast<CTableFrameWnd*>(view.TableFrames().back());
    ASSERT_NE(gridFrame, nullptr);
    ASSERT_NE(gridFrame->Table(), nullptr);
    const CTablePref& enlarged = *gridFrame->Table()->GetTablePref();
    EXPECT_TRUE(enlarged.HasParam("TW_SAND"));
    EXPECT_FALSE(enlarged.HasParam("TW_CLAY")) << "the grid's parameter alone, with its dimension";
    EXPECT_EQ(enlarged.GetParamFromIndex(0), "TW_DEPTH");
    delete gridFrame;
    delete frame;
    EXPECT_TRUE(view.TableFrames().empty()) << "a frame leaves its view's list";
    delete table;
    // The area is a local of this test, so the static pointer to it is cleared before it is
    // destroyed.
    CTableFrameWnd::SetArea(nullptr);
}

TEST_F(TableWindows, ACellBorderIsDrawnRoundTheCellOnTheView) {
    QMdiArea area(&window);
    area.resize(500, 350);
    area.show();
    // Hides the fixture's view of the same name: the border is placed on a canvas, which a real
    // view window has.
    auto* view = dynamic_cast<CAttrViewWnd*>(MakeViewWindow(&area, false));
    ASSERT_NE(view, nullptr);
    view->SetObj(soil);
    view->SetLayoutSize(400, 200);
    CTablePref& pref = MakePref(0);
    auto* table = new CTableWnd(pref, view);
    table->CreateTableWnd(1, 1, view);
    CTableGridWnd* grid = table->Grids()[1];
    // The grid shows three rows, so row 9 has no cell and no border window is made for it.
    grid->RedrawCellBorder(9, 0);
    EXPECT_EQ(grid->CellBorder(), nullptr) << "no such cell";
    grid->RedrawCellBorder(2, 0);
    ASSERT_NE(grid->CellBorder(), nullptr);
    auto* cell = dynamic_cast<CCellWnd*>(grid->GetCell(2, 0));
    // The border lies in the canvas's coordinates and not the grid's, so the cell's corner is
    // mapped there before comparing.
    EXPECT_EQ(grid->CellBorder()->geometry(), QRect(cell->mapTo(view->Canvas(), QPoint(0, 0)), cell->size()));
    EXPECT_TRUE(grid->CellBorder()->isVisible());
    delete table;
    // The object belongs to the catalog and outlives this view, so it is detached before the frame
    // is deleted.
    view->SetObj(nullptr);
    delete view->Frame();
}

}  // namespace
