// The Ctrl-drag of a visual in a view window, offscreen: a drag in a maximised frame is refused
// with its warning; a drag shows the visual's picture, the first move takes the visual from its
// place, and the release moves it by the mouse's offset in the folder and ends the drag (as
// does the view's going); a
// release without a drag clears the grid selection and gives the view the focus; the view's
// context menu opens at the mouse (Insert control then inserts at the cell under it) or, from
// the keyboard, at the middle of the view's top edge.
#include "app/qt/views/visual_drag.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QStyle>
#include <QTimer>
#include <QTest>
#include <string>
#include <vector>

#include "app/desktop_notify.h"
#include "app/qt/interface_qt.h"
#include "app/qt/views/attr_view_wnd.h"
#include "app/qt/views/notes_wnd.h"
#include "app/qt/views/visual_wnd.h"
#include "app/views/grid.h"
#include "app/views/layout_edit.h"
#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/folder.h"
#include "framework/core/interface_metrics.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/core/visual_pref.h"
#include "framework/database/db_sys.h"
#include "framework/database/memory_store.h"
#include "tests/support/catalog_core.h"

namespace {

// Sends mouse and context menu events to a view window and reads from the GENERAL folder where the
// visuals ended up. The fixture stores a SOIL file, opens it and lays out DG_NOTE at row 0, column
// 0 and DG_OTHER at row 5, column 5, each three cells wide. A Ctrl press on a visual starts a
// drag; the moves and the release then go to the view's viewport. The drag, its name, the grid
// selection and the insert chooser are reached without the fixture, so tests clear what they leave
// in them.
const char* kCatalog = R"(
  <Objects>
    <Obj Name="SOIL" Ext="sol" Table="soils"/>
  </Objects>
  <Obj Name="SOIL">
    <Str Name="DG_NOTE" Default="a note"/>
    <Str Name="DG_OTHER" Default="another"/>
  </Obj>
)";

const char kSoil[] = "<Obj><Type>SOIL</Type>\n<Str><Name>DG_NOTE</Name><Data>Stony loam</Data></Str>\n</Obj>\n";

void Settle() {
    // Handlers may post further events, such as a layout after a change, so one pass is not
    // enough. The fixed count makes sure the wait ends.
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
}

class VisualDragTest : public ::testing::Test {
protected:
    VisualDragTest() : catalog(kCatalog) {}
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        catalog.core.SetNotifyCallback(DesktopNotify);
        catalog.core.Titles().Session().Store("GENERAL", "General");
        // Records each message and answers 0 in place of a box that would wait for a user. The
        // list is static, so the lambda reaches it without a capture.
        catalog.core.SetMessageHook([](const char* text, const char*, const char*, int, unsigned, const char*) {
            asked.push_back(text ? text : "");
            return 0;
        });
        asked.clear();
        // The record has to be in the store before the file of the same name can be opened.
        ASSERT_NE(DbSysNewNode(&catalog.Store(), "soils", "soils\\Layers", 0, kSoil), nullptr);
        file = OrvixFilesOpen(OrvixGetFiles(&catalog.core), "soils\\Layers", 0);
        ASSERT_NE(file, nullptr);
        catalog.core.Engine().SetAutocalc(0);
        window.resize(800, 600);
        area = new QMdiArea(&window);
        area->setGeometry(0, 0, 800, 600);
        window.show();
        ASSERT_TRUE(InterfaceInit(window));
        InstallSimpleVisuals();
        CObjectPref* prefs = catalog.core.CurrentTemplate()->GetObjectPref("SOIL");
        // Drops whatever layout the object has, so the only visuals are the two added below and
        // their cells are known.
        prefs->folders.clear();
        general = prefs->GetFolder("GENERAL");
        ASSERT_NE(general->AddParamVisual(VK_STATIC, "DG_NOTE", 2, 0, 0, 3, 1, 1, 1, 0), nullptr);
        ASSERT_NE(general->AddParamVisual(VK_STATIC, "DG_OTHER", 2, 5, 5, 3, 1, 1, 1, 0), nullptr);
        view = dynamic_cast<CAttrViewWnd*>(MakeViewWindow(area, false));
        ASSERT_NE(view, nullptr);
        view->SetObj(file);
        view->Frame()->move(0, 0);
        // The layout is made only as events run, so the view is marked and the queue emptied
        // before a test looks for windows.
        view->InvalidateView();
        Settle();
        ASSERT_FALSE(view->NeedsRebuild());
        // Forgets messages from the opening, so a test sees only its own.
        asked.clear();
    }
    void TearDown() override {
        // Null when a test has destroyed the frame itself or SetUp stopped before making the view.
        if (view) view->DestroyFrame();
        Settle();
        InterfaceDestroy();
    }
    /// The shown window of the note.
    CVisual* Note() const {
        // Looks afresh on every call, because a window found before a drag need not be the one
        // shown after it. Hidden windows are passed over, so null also means that the visual has
        // been taken from its place.
        for (QWidget* child : view->Canvas()->findChildren<QWidget*>())
            if (auto* visual = dynamic_cast<CVisual*>(child);
                visual && visual->isVisible() && visual->GetAttr() && visual->GetAttr()->GetName() == "DG_NOTE")
                return visual;
        return nullptr;
    }
    std::vector<int> NoteCell() const {
        // Starts outside the folder, so a name that is not found cannot pass for one at row 0,
        // column 0.
        int row = -1, col = -1;
        general->FindCell("DG_NOTE", row, col);
        return {row, col};
    }

    testenv::CatalogCore catalog;
    CFileObj* file = nullptr;
    QWidget window;
    QMdiArea* area = nullptr;
    CFolder* general = nullptr;
    CAttrViewWnd* view = nullptr;
    static inline std::vector<std::string> asked;
};

TEST_F(VisualDragTest, ACtrlDragMovesTheVisualByTheMouseOffset) {
    CVisual* note = Note();
    ASSERT_NE(note, nullptr);
    const InterfaceMetrics& metrics = InterfaceMetricsRecord();
    const QPoint press(note->width() / 2, note->height() / 2);
    QTest::mousePress(note, Qt::LeftButton, Qt::ControlModifier, press);
    ASSERT_TRUE(IsVisualDragging());
    QLabel* image = VisualDragImage();
    ASSERT_NE(image, nullptr) << "the visual's picture";
    EXPECT_EQ(image->size(), note->size());
    EXPECT_EQ(CVisual::DraggedName(), "DG_NOTE");
    // Mapped now, while the visual is still in its place; the later mouse positions are all
    // counted from this point in the viewport.
    const QPoint start = note->mapTo(view->viewport(), press);
    const QPoint offset(2 * metrics.cellWidth, 3 * metrics.lineHeight);
    // Half the way is enough for the first move, which hides the visual, and leaves the release to
    // set the final offset.
    QTest::mouseMove(view->viewport(), start + offset / 2);
    Settle();
    EXPECT_EQ(Note(), nullptr) << "the visual left its place";
    EXPECT_TRUE(image->isVisible());
    // The picture keeps its place relative to the mouse, shifted by 2 pixels. With a press at (30,
    // 10) its corner lies 28 pixels left of the mouse and 8 above.
    EXPECT_EQ(image->pos(), start + offset / 2 - (press - QPoint(2, 2)));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::ControlModifier, start + offset);
    EXPECT_FALSE(IsVisualDragging());
    EXPECT_EQ(VisualDragImage(), nullptr);
    EXPECT_EQ(CVisual::DraggedName(), "");
    // The mouse offset is given as x and y, the cell as row and column: two columns and three rows
    // from {0, 0} make {3, 2}.
    EXPECT_EQ(NoteCell(), (std::vector<int>{3, 2}));
    EXPECT_TRUE(catalog.core.CurrentTemplate()->modified);
    Settle();
    ASSERT_NE(Note(), nullptr) << "shown at its new place";
    EXPECT_EQ(Note()->pos(), QPoint(metrics.ColumnX(2), metrics.RowY(3)));
}

TEST_F(VisualDragTest, ADropOnAnotherNameLeavesTheVisualWhereItWas) {
    CVisual* note = Note();
    ASSERT_NE(note, nullptr);
    const InterfaceMetrics& metrics = InterfaceMetricsRecord();
    const QPoint press(3, 3);
    QTest::mousePress(note, Qt::LeftButton, Qt::ControlModifier, press);
    // Adding the press point makes the visual's corner, and not the mouse, land on column 4 of row
    // 5. Its cells 4 to 6 would then cover DG_OTHER, so the drop is refused.
    const QPoint onto = view->Canvas()->mapTo(view->viewport(), QPoint(metrics.ColumnX(4), metrics.RowY(5))) + press;
    QTest::mouseMove(view->viewport(), onto);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::ControlModifier, onto);
    EXPECT_FALSE(IsVisualDragging());
    EXPECT_EQ(NoteCell(), (std::vector<int>{0, 0})) << "three cells from column 4 reach the name at column 5";
    Settle();
    ASSERT_NE(Note(), nullptr) << "back at the next layout";
    EXPECT_EQ(Note()->pos(), QPoint(metrics.ColumnX(0), metrics.RowY(0)));
}

TEST_F(VisualDragTest, AViewThatGoesDuringADragEndsIt) {
    CVisual* note = Note();
    ASSERT_NE(note, nullptr);
    QTest::mousePress(note, Qt::LeftButton, Qt::ControlModifier, QPoint(3, 3));
    ASSERT_TRUE(IsVisualDragging());
    view->DestroyFrame();
    // Keeps TearDown from destroying the frame a second time.
    view = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Settle();
    EXPECT_FALSE(IsVisualDragging());
    EXPECT_EQ(VisualDragImage(), nullptr);
    // Takes away the name that the broken-off drag may have left, so the next test does not find
    // it.
    CVisual::TakeDraggedName();
}

TEST_F(VisualDragTest, NoDragInAMaximisedFrame) {
    view->Frame()->showMaximized();
    Settle();
    CVisual* note = Note();
    ASSERT_NE(note, nullptr);
    QTest::mousePress(note, Qt::LeftButton, Qt::ControlModifier, QPoint(3, 3));
    EXPECT_FALSE(IsVisualDragging());
    // Exactly one message, and the hook receives its key.
    EXPECT_EQ(asked, (std::vector<std::string>{"WRN_TEMPLATE_MAXIMIZED"}));
    EXPECT_EQ(CVisual::DraggedName(), "");
    // With no drag begun, the release must not move anything either.
    QTest::mouseRelease(note, Qt::LeftButton, Qt::ControlModifier, QPoint(3, 3));
    EXPECT_EQ(NoteCell(), (std::vector<int>{0, 0}));
}

TEST_F(VisualDragTest, AReleaseWithoutADragClearsTheGridSelection) {
    // Holds the focus first, so the view can have it at the end only because the release gave it.
    QLineEdit elsewhere(&window);
    elsewhere.show();
    elsewhere.setFocus();
    Settle();
    // Set by hand with no grid involved. The row is set too, so the check covers a full reset and
    // not only the state.
    GridSelection().state = CSelection::CELLS;
    GridSelection().lastRow = 4;
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(GridSelection().state, CSelection::NONE);
    EXPECT_EQ(GridSelection().lastRow, 0);
    EXPECT_EQ(QApplication::focusWidget(), view);
    EXPECT_EQ(NoteCell(), (std::vector<int>{0, 0}));
}

/// Sends a context-menu event to the view; the menu's place, its items, and Insert control
/// chosen when asked.
struct MenuSeen {
    QPoint place;
    std::vector<std::string> items;
};
// The menu runs its own event loop inside sendEvent, so nothing after that call could act on it
// while it is open. The timer is therefore set first; it fires within that loop, where the
// captured locals are still alive, and either chooses an item or closes the menu.
MenuSeen OpenViewMenu(CAttrViewWnd* view, QContextMenuEvent::Reason reason, const QPoint& at, bool insert) {
    MenuSeen seen;
    QTimer::singleShot(0, [&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(popup, nullptr);
        seen.place = popup->pos();
        // Separators are noted as "-" and submenus as ">", so the list shows the menu's shape
        // without their texts.
        for (QAction* action : popup->actions())
            seen.items.push_back(action->isSeparator() ? "-" : action->menu() ? ">" : action->text().toStdString());
        if (insert && popup->actions().size() > 2) {
            // Index 2 is Insert control, after the Tabs submenu and the separator. Return chooses
            // it and so closes the menu.
            popup->setActiveAction(popup->actions()[2]);
            QTest::keyClick(popup, Qt::Key_Return);
        } else {
            popup->close();
        }
    });
    QContextMenuEvent event(reason, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &event);
    return seen;
}

TEST_F(VisualDragTest, TheViewsMenuInsertsAtTheCellUnderTheMouse) {
    // Answers in place of the dialog: the name is one already in the folder, so the command has to
    // move a visual and not add a second.
    SetInsertControlChooser([](const std::string& type, std::string& name, int& control) {
        name = type == "SOIL" ? "DG_OTHER" : "";
        control = VK_MEMO;
        return true;
    });
    const InterfaceMetrics& metrics = InterfaceMetricsRecord();
    // A few pixels inside the cell at row 2, column 1, so the position has to be rounded down to
    // the cell's corner.
    const QPoint at = view->Canvas()->mapTo(view->viewport(), QPoint(metrics.ColumnX(1) + 4, metrics.RowY(2) + 3));
    const MenuSeen seen = OpenViewMenu(view, QContextMenuEvent::Mouse, at, true);
    // Removed before the checks, so a failing ASSERT cannot leave it for another test.
    SetInsertControlChooser(nullptr);
    EXPECT_EQ(seen.place, view->viewport()->mapToGlobal(at));
    ASSERT_EQ(seen.items.size(), 4u);
    EXPECT_EQ(seen.items[0], ">") << "the Tabs submenu of a view without tabs";
    EXPECT_EQ(seen.items[1], "-");
    EXPECT_EQ(seen.items[3], "&Copy bitmap");
    int row = -1, col = -1;
    general->FindCell("DG_OTHER", row, col);
    EXPECT_EQ(std::vector<int>({row, col}), std::vector<int>({2, 1})) << "the existing static moved to the cell";
}

TEST_F(VisualDragTest, TheKeyboardOpensTheViewsMenuAtTheMiddleOfItsTopEdge) {
    // The point (5, 5) is there only to be ignored: a menu opened from the keyboard does not go by
    // the mouse.
    const MenuSeen seen = OpenViewMenu(view, QContextMenuEvent::Keyboard, QPoint(5, 5), false);
    const int border = view->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, view->Frame());
    // With a view 400 wide and a frame border of 4 the menu opens at (200, -2), in the middle of
    // the border above the view.
    EXPECT_EQ(seen.place, view->mapToGlobal(QPoint(view->width() / 2, -border / 2)));
    EXPECT_EQ(NoteCell(), (std::vector<int>{0, 0}));
}

}  // namespace
