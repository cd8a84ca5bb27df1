// The grid's and cells' windows offscreen, on a core over a small catalog answered by the
// desktop's callback: the edit box's keys driven with QTest (stores, moves, the caret, Delete,
// a read-only cell), a refused text shown again from the stored value and undone from the
// core's list, the drill and drop-down buttons, the scroll bar's control, and the colour
// dialog of a management graphic answered through the desktop's dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "app/desktop_notify.h"
#include "app/interface_res.h"
#include "app/qt/interface_qt.h"
#include "app/qt/views/grid_wnd.h"
#include "app/qt/views/visual_wnd.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/bool_attr.h"
#include "framework/core/command.h"
#include "framework/core/interface_metrics.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/core/visual_pref.h"
#include "framework/util/notify.h"
#include "tests/support/catalog_core.h"

namespace {

// Checks that what a user does in a grid reaches the parameter behind it. The fixture starts a
// core from the catalog text, opens the interface on a window and stores 1, 2 and 3 in the depth
// parameter. The tests build grids over a parameter as children of that window, send events to
// their widgets, and compare what the widgets show with values read from the parameter itself. The
// grids are locals of the test body, so they are gone before TearDown closes the interface. The
// selection and the collected messages outlive a fixture and are cleared between tests.
const char* kCatalog = R"(
  <Objects>
    <Obj Name="SOIL" Ext="sol" Table="soils"/>
    <Obj Name="MANAGEMENT" Ext="man" Table="managements"/>
    <Sub Name="GW_PART" Flags="OBJT_NONE"/>
  </Objects>
  <Obj Name="SOIL">
    <Flt Name="GW_DEPTH" Min="0" Max="100" d0="3"/>
    <Flt Name="GW_LONG" d0="40"/>
    <Flt Name="GW_LOCKED" d0="2"/><Flags>ACF_NO_USER_EDIT</Flags>
    <SbR Name="GW_PART_PTR" Default="GW_PART" d0="1"/>
    <Choices Attr="GW_PART_PTR">"GW_PART"</Choices>
    <Sub Name="GW_PART">
      <Flt Name="GW_RATE" Default="1"/>
    </Sub>
  </Obj>
  <Obj Name="MANAGEMENT">
    <Bit Name="MAN_GRAPHIC"/>
  </Obj>
)";

/// A plain horizontal grid of one line in its own window: the values run along the line, so
/// that Left, Right and Tab move between them.
class PlainGrid : public CGridWnd {
public:
    enum Orientation { ALONG, DOWN };
    // pref gets its rows and columns, and m_attr and m_pref are set, before LinkAttr,
    // RecreateCells and Display run, so these find a complete grid. A count of 3 makes one row of
    // 3 cells ALONG and 3 rows of one cell DOWN.
    PlainGrid(QWidget* parent, CAttr* attr, int values, Orientation orientation = ALONG) : CGridWnd(parent) {
        const bool along = orientation == ALONG;
        SetHorizontal(along ? 1 : 0);
        pref.ViewRows = along ? 1 : values;
        pref.ViewCols = along ? values : 1;
        m_attr = attr;
        m_pref = &pref;
        LinkAttr(attr);
        const int width = InterfaceMetricsRecord().cellWidth, height = InterfaceMetricsRecord().lineHeight;
        RecreateCells(0, 0, width, pref.ViewRows, pref.ViewCols);
        // The 20 extra pixels leave a strip right of the cells that no cell covers. With cells 60
        // wide, a DOWN grid is 80 wide and its strip runs from x 60 to 79; the row-selection test
        // clicks there, at x 75.
        setGeometry(0, 0, pref.ViewCols * width + 20, pref.ViewRows * height + 2);
        Display();
    }
    void AdjustSize(int) override {}
    // The index counts along the line or down the column, whichever way the grid runs. Ed needs a
    // non-null result, so callers stay within the count given to the constructor.
    CCellWnd* Cell(int index) const {
        return dynamic_cast<CCellWnd*>(IsHor() ? GetCell(0, index) : GetCell(index, 0));
    }
    CEd* Ed(int row) const { return Cell(row)->Edit(); }
    CVisualPref pref{nullptr};
};

class GridWindows : public ::testing::Test {
protected:
    GridWindows() : catalog(kCatalog) {
        messages.clear();
        catalog.core.SetMessageHook(Hook);
        catalog.core.SetNotifyCallback(Notify);
    }
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        ASSERT_TRUE(InterfaceInit(window));
        window.resize(400, 300);
        window.show();
        window.activateWindow();
        // Qt reports hasFocus only for a widget in the active window, so the focus checks would
        // fail if a test ran on before the activation.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        soil = catalog.Obj("SOIL", "soils\\Default");
        depth = testenv::CatalogCore::Attr(soil, "GW_DEPTH");
        for (int i = 0; i < 3; ++i) depth->StoreStr(std::to_string(i + 1).c_str(), i);
    }
    void TearDown() override {
        // The selection is global and records the grid that owns it; that grid was local to the
        // finished test, so the record must not reach the next one.
        GridSelection().Reset();
        InterfaceDestroy();
    }
    static int Notify(int code, void* data) {
        if (code == NOTIFY_COLOUR_DIALOG) return AnswerColourDialog(static_cast<int*>(data));
        return DesktopNotify(code, data);
    }
    static int Hook(const char* text, const char*, const char*, int, unsigned, const char*) {
        messages.push_back(text ? text : "");
        return 0;
    }
    /// Focuses the edit box of a row with its whole text selected, then types.
    static void TypeInto(PlainGrid& grid, int row, const char* keys) {
        // The focus events are run before selectAll, so they cannot disturb the selection that
        // makes the first key replace the old text.
        grid.Ed(row)->setFocus();
        QApplication::processEvents();
        grid.Ed(row)->selectAll();
        QTest::keyClicks(grid.Ed(row), keys);
    }
    double Value(int index) { return depth->GetFloatAt(index, 70, ""); }
    // Tests compare this pointer before and after an action: the same command on top means that
    // nothing was added to the undo list.
    CCommand* LastCommand() { return catalog.core.Commands().UndoCommand(); }

    testenv::CatalogCore catalog;
    QWidget window;
    CSubObj* soil = nullptr;
    CAttr* depth = nullptr;
    static inline std::vector<std::string> messages;
};

TEST_F(GridWindows, TabStoresAndMovesASecondTabStoresNothing) {
    PlainGrid grid(&window, depth, 3);
    TypeInto(grid, 0, "12");
    QTest::keyClick(grid.Ed(0), Qt::Key_Tab);
    EXPECT_DOUBLE_EQ(Value(0), 12.0);
    EXPECT_TRUE(grid.Ed(1)->hasFocus()) << "Tab moves to the next cell";
    CCommand* stored = LastCommand();
    ASSERT_NE(stored, nullptr);
    QTest::keyClick(grid.Ed(1), Qt::Key_Tab);
    EXPECT_EQ(LastCommand(), stored) << "a Tab without typing stores nothing";
    EXPECT_DOUBLE_EQ(Value(1), 2.0);
    EXPECT_TRUE(grid.Ed(2)->hasFocus());
    QTest::keyClick(grid.Ed(2), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(grid.Ed(1)->hasFocus()) << "Shift+Tab goes back";
}

TEST_F(GridWindows, BackspaceThenEnterStoresTheShortenedText) {
    PlainGrid grid(&window, depth, 3);
    TypeInto(grid, 1, "123");
    QTest::keyClick(grid.Ed(1), Qt::Key_Backspace);
    EXPECT_EQ(grid.Ed(1)->text(), "12");
    QTest::keyClick(grid.Ed(1), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(Value(1), 12.0);
    EXPECT_TRUE(grid.Ed(1)->hasFocus()) << "Enter does not move";
}

TEST_F(GridWindows, ArrowsMoveTheCaretOrTheCell) {
    PlainGrid grid(&window, depth, 3);
    TypeInto(grid, 0, "45");
    // With the caret at 1 in 45 the first Right goes to 2, the end of the text; the second finds
    // no character to pass and moves to the next cell, without Enter.
    grid.Ed(0)->setCursorPosition(1);
    QTest::keyClick(grid.Ed(0), Qt::Key_Right);
    EXPECT_TRUE(grid.Ed(0)->hasFocus()) << "in the middle the caret moves";
    EXPECT_EQ(grid.Ed(0)->cursorPosition(), 2);
    QTest::keyClick(grid.Ed(0), Qt::Key_Right);
    EXPECT_TRUE(grid.Ed(1)->hasFocus()) << "at the end the next cell";
    EXPECT_DOUBLE_EQ(Value(0), 45.0) << "the text is stored as the focus leaves";

    // Position 1 leaves the caret a character to pass on its left, so the change of cell comes
    // from the select-all mark and not from reaching the start.
    grid.Ed(1)->setCursorPosition(1);
    grid.Cell(1)->SetSelectAll(true);
    QTest::keyClick(grid.Ed(1), Qt::Key_Left);
    EXPECT_TRUE(grid.Ed(0)->hasFocus()) << "a text shown all selected moves between cells";
    grid.Cell(0)->SetSelectAll(true);
    QTest::keyClick(grid.Ed(0), Qt::Key_Right);
    EXPECT_TRUE(grid.Ed(1)->hasFocus());
    // An ordinary line edit would take the caret to 0 on Home; finding it still at 1 shows that
    // the key was used for moving between cells.
    grid.Ed(1)->setCursorPosition(1);
    QTest::keyClick(grid.Ed(1), Qt::Key_Home);
    EXPECT_EQ(grid.Ed(1)->cursorPosition(), 1) << "Home never moves the caret";
    EXPECT_TRUE(grid.Ed(0)->hasFocus()) << "Home goes to the first value";
}

TEST_F(GridWindows, DeleteStoresAtOnce) {
    PlainGrid grid(&window, depth, 3);
    TypeInto(grid, 2, "45");
    QTest::keyClick(grid.Ed(2), Qt::Key_Return);
    // From position 0 Delete removes the 4 and leaves 5. No Enter or change of focus follows, so
    // the value 5 must come from the key itself.
    grid.Ed(2)->setCursorPosition(0);
    QTest::keyClick(grid.Ed(2), Qt::Key_Delete);
    EXPECT_DOUBLE_EQ(Value(2), 5.0);
}

TEST_F(GridWindows, AReadOnlyCell) {
    CAttr* locked = testenv::CatalogCore::Attr(soil, "GW_LOCKED");
    for (int i = 0; i < 2; ++i) locked->StoreStr("7", i);
    PlainGrid grid(&window, locked, 2);
    CEd* ed = grid.Ed(0);
    EXPECT_TRUE(ed->isReadOnly());
    EXPECT_EQ(grid.Cell(0)->Drill(), nullptr);
    EXPECT_EQ(grid.Cell(0)->Caret(), nullptr);
    const int colour = CInterface::Get().GetColor(11);
    const QColor base = ed->palette().color(QPalette::Active, QPalette::Base);
    // The colour number keeps red in its lowest byte, then green, then blue: 0x00C0FF would be red
    // 255, green 192 and blue 0.
    EXPECT_EQ(base, QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
    ed->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(ed->hasFocus()) << "a read-only cell with a value takes the focus";
    ed->setCursorPosition(1);
    QTest::keyClick(ed, Qt::Key_Right);
    EXPECT_TRUE(grid.Ed(1)->hasFocus());
    grid.Ed(1)->setCursorPosition(1);
    QTest::keyClick(grid.Ed(1), Qt::Key_Left);
    EXPECT_TRUE(grid.Ed(0)->hasFocus());
}

TEST_F(GridWindows, ARefusedTextIsShownAgainAndUndoRestores) {
    PlainGrid grid(&window, depth, 3);
    TypeInto(grid, 0, "30");
    QTest::keyClick(grid.Ed(0), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(Value(0), 30.0);
    TypeInto(grid, 0, "500");
    QTest::keyClick(grid.Ed(0), Qt::Key_Return);
    EXPECT_FALSE(messages.empty()) << "the refusal is reported";
    EXPECT_DOUBLE_EQ(Value(0), 30.0);
    EXPECT_EQ(grid.Ed(0)->text(), "500") << "the typed text stays until the next display";
    grid.Display();
    EXPECT_EQ(grid.Ed(0)->text().toDouble(), 30.0);
    // A single Undo goes from 30 back to 1, which shows that the refused 500 left no command of
    // its own on the list.
    ASSERT_TRUE(catalog.core.Commands().Undo());
    EXPECT_DOUBLE_EQ(Value(0), 1.0);
    grid.Display();
    EXPECT_EQ(grid.Ed(0)->text().toDouble(), 1.0);
}

TEST_F(GridWindows, TheGridIsAnElementWithItsLabelAreaCommandsAndKeys) {
    PlainGrid grid(&window, depth, 3, PlainGrid::DOWN);
    grid.show();
    grid.pref.HeaderSize = 3;
    auto* element = dynamic_cast<CVisual*>(&grid);
    ASSERT_NE(element, nullptr) << "a grid's window is an element";
    element->SetLabelRect();
    const InterfaceMetrics& m = InterfaceMetricsRecord();
    // The two-point QRect includes both corners. With cells 60 by 14 and a header of 3 cells it
    // runs from (1, 1) to (179, 13), which is 179 by 13 pixels.
    EXPECT_EQ(element->LabelRect(), QRect(QPoint(1, 1), QPoint(3 * m.cellWidth - 1, m.lineHeight - 1)));

    // Commands 300 and 400 are the grid's: a row after the current one, then the current row.
    depth->SetCurIndex(1, 0, 0);
    // Entries 1, 2, 3 with row 1 current become 1, 2, new, 3, so the old third value is found at
    // index 3.
    ASSERT_TRUE(grid.RouteToElement(CMD_APPEND_ROW));
    EXPECT_EQ(depth->GetSize(), 4);
    EXPECT_DOUBLE_EQ(Value(1), 2.0);
    EXPECT_DOUBLE_EQ(Value(3), 3.0);
    depth->SetCurIndex(0, 0, 0);
    ASSERT_TRUE(grid.RouteToElement(CMD_DELETE_ROW));
    EXPECT_EQ(depth->GetSize(), 3);
    EXPECT_DOUBLE_EQ(Value(0), 2.0);
    ASSERT_TRUE(catalog.core.Commands().Undo());
    EXPECT_EQ(depth->GetSize(), 4);
    EXPECT_DOUBLE_EQ(Value(0), 1.0) << "one Undo brings the deleted row back";

    // The grid's own keys: Insert appends; Delete goes to the current cell's edit box.
    grid.setFocus();
    QApplication::processEvents();
    depth->SetCurIndex(0, 0, 0);
    QTest::keyClick(&grid, Qt::Key_Insert);
    EXPECT_EQ(depth->GetSize(), 5);
    depth->SetCurIndex(0, 0, 0);
    grid.Ed(0)->PutText("78");
    grid.Ed(0)->setCursorPosition(0);
    // The key has to reach the grid itself and not the box, so the focus goes back to the grid;
    // the grid passes Delete on, which takes the 7 off 78.
    grid.setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(grid.hasFocus());
    QTest::keyClick(&grid, Qt::Key_Delete);
    EXPECT_DOUBLE_EQ(Value(0), 8.0) << "the edit box deleted and stored at once";
    EXPECT_TRUE(grid.ChangeMark()) << "the change mark is set for the next commit";

    // A click beside the cells selects all rows.
    const QPoint beside(grid.width() - 5, 1);
    ASSERT_EQ(grid.childAt(beside), nullptr);
    QTest::mouseClick(&grid, Qt::LeftButton, Qt::NoModifier, beside);
    EXPECT_EQ(GridSelection().owner, &grid);
    EXPECT_EQ(GridSelection().state, CSelection::ROWS);
    // Five entries exist by now and three are shown; the selection ends at row 4, so it covers the
    // rows out of sight as well.
    EXPECT_EQ(GridSelection().lastRow, depth->GetSize() - 1);
    EXPECT_TRUE(grid.Cell(2)->IsSelectAll());
}

TEST_F(GridWindows, ButtonsAndTheScrollBar) {
    CAttr* part = testenv::CatalogCore::Attr(soil, "GW_PART_PTR");
    PlainGrid pointer(&window, part, 1);
    ASSERT_NE(pointer.Cell(0)->Drill(), nullptr) << part->GetStr(0);
    EXPECT_EQ(pointer.Cell(0)->Drill()->width(), kDrillWidth);
    EXPECT_EQ(pointer.Ed(0)->x(), kDrillWidth);
    if (part->HasDropDown()) {
        ASSERT_NE(pointer.Cell(0)->Caret(), nullptr);
        EXPECT_EQ(pointer.Cell(0)->Caret()->width(), kCaretWidth);
    }
    EXPECT_EQ(pointer.Ed(0)->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);

    CAttr* longAttr = testenv::CatalogCore::Attr(soil, "GW_LONG");
    PlainGrid grid(&window, longAttr, 10, PlainGrid::DOWN);
    grid.CreateScroll(62, 0, 76, 140);
    ASSERT_NE(grid.Bar(), nullptr);
    EXPECT_EQ(grid.Bar()->property("controlId").toInt(), kScrollBarId);
    EXPECT_EQ(grid.Bar()->orientation(), Qt::Vertical);
    EXPECT_EQ(grid.Bar()->maximum(), 30) << "40 entries, a page of 10";
    grid.Bar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(grid.GetRowOffset(), 1);
    grid.Bar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(grid.GetRowOffset(), 11);
    EXPECT_EQ(grid.Bar()->value(), 11);

    const QPoint corner = grid.mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(grid.GetDropListLeft(), corner.x());
    longAttr->SetCurIndex(14, 0, 0);
    // Current row 14 with an offset of 11 is the shown row 3, hence three lines below the grid's
    // top.
    EXPECT_EQ(grid.GetDropListTop(), corner.y() + 3 * InterfaceMetricsRecord().lineHeight);
    longAttr->SetCurIndex(2, 0, 0);
    // Row 2 minus the offset 11 would be -9 lines; the result is held at the grid's top.
    EXPECT_EQ(grid.GetDropListTop(), corner.y()) << "a current row above the shown block";
}

TEST_F(GridWindows, TheColourDialogOfAManagementGraphic) {
    CSubObj* management = catalog.Obj("MANAGEMENT", "managements\\Corn");
    auto* graphic = testenv::CatalogCore::Attr<CBitAttr>(management, "MAN_GRAPHIC");
    ASSERT_NE(graphic, nullptr);
    PlainGrid grid(&window, graphic, 1);
    const int before = graphic->GetColour();
    // ChooseColour blocks while the modal dialog is open, so the answer must be scheduled first;
    // the timer fires inside the dialog's own event loop. The flag is captured by value because
    // this lambda has returned by then.
    auto answer = [](bool ok) {
        QTimer::singleShot(50, [ok] {
            auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->setCurrentColor(QColor(0, 0, 255));
            if (ok) dialog->accept(); else dialog->reject();
        });
    };
    answer(false);
    // The result is 1 for Cancel and for OK alike, so only the colour tells whether something was
    // chosen.
    EXPECT_EQ(grid.Cell(0)->ChooseColour(), 1);
    EXPECT_EQ(graphic->GetColour(), before) << "Cancel changes nothing";
    answer(true);
    EXPECT_EQ(grid.Cell(0)->ChooseColour(), 1);
    EXPECT_EQ(graphic->GetColour(), 0xFF0000) << "blue in the form colour parameters keep";
    ASSERT_NE(graphic->GetSwatch(), nullptr);
    EXPECT_EQ(graphic->GetSwatch()->Pixel(0, 0), 0xFF0000u);
    grid.Display();
    const QImage shown = grid.Cell(0)->grab().toImage();
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(0, 0, 255))
        << "the first cell is painted from the new swatch";
}

}  // namespace
