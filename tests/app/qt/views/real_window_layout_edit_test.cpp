// Layout editing in a real window, driven from outside by tests/app/qt/check_layout_edit.sh: a
// view of a stored soil without tabs shows a static text laid out from the template's general
// folder. The script right-clicks a free cell (the menu's items are reported: the Tabs submenu,
// a separator, Insert control, Copy bitmap), chooses Insert control, picks the sand parameter and
// the table control in the insert chooser and confirms; the inserted table is read from the
// folder. It then Ctrl-drags
// the static text to a free cell; its new cell is read from the folder and the template saved
// for xmllint. Skipped unless the script runs it (EROVAN2_REAL_WINDOWS).
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>

#include "app/desktop_notify.h"
#include "app/qt/dialogs/small_dialogs.h"
#include "app/qt/interface_qt.h"
#include "app/qt/views/attr_view_wnd.h"
#include "app/qt/views/notes_wnd.h"
#include "app/qt/views/visual_drag.h"
#include "app/qt/views/visual_wnd.h"
#include "app/table_factory.h"
#include "app/views/layout_edit.h"
#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/listing.h"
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

const char* kCatalog = R"(
  <Objects>
    <Obj Name="SOIL" Ext="sol" Table="soils"/>
  </Objects>
  <Obj Name="SOIL">
    <Flt Name="LX_DEPTH" Min="0" d0="3"/>
    <Flt Name="LX_SAND" Min="0" Max="100" d0="LX_DEPTH"/>
    <Str Name="LX_NOTE" Default="a note"/>
  </Obj>
)";

const char kSoil[] = "<Obj><Type>SOIL</Type>\n"
                     "<Flt><Name>LX_DEPTH</Name><Dims>3</Dims><Data>10 20 30</Data></Flt>\n"
                     "<Flt><Name>LX_SAND</Name><Dims>3</Dims><Data>41 42 43</Data></Flt>\n"
                     "<Str><Name>LX_NOTE</Name><Data>Stony loam</Data></Str>\n"
                     "</Obj>\n";

void WaitForFile(const std::string& path) {
    QEventLoop loop;
    QTimer poll;
    int ticks = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QFileInfo::exists(QString::fromStdString(path)) || ++ticks > 600) loop.quit();
    });
    poll.start(100);
    loop.exec();
}

void Settle() {
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
}

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string Point(const QPoint& point) {
    return std::to_string(point.x()) + " " + std::to_string(point.y());
}

/// Reports the open popup menu's items and where Insert control is, and the insert chooser's
/// sand line, as each appears.
void WatchPopups(QTimer& timer) {
    QObject::connect(&timer, &QTimer::timeout, [] {
        static bool menuSaid = false, dialogSaid = false, tableSaid = false;
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()); menu && !menuSaid) {
            menuSaid = true;
            std::string items;
            for (QAction* action : menu->actions())
                items += std::string(items.empty() ? "" : "|") +
                         (action->isSeparator() ? "-" : action->menu() ? ">" : action->text().toStdString());
            Say("MENU=" + items);
            const QList<QAction*> actions = menu->actions();
            if (actions.size() > 2) Say("MENU_INSERT=" + Point(menu->mapToGlobal(menu->actionGeometry(actions[2]).center())));
        }
        // The chooser is reported once the window manager has placed it: shown, exposed, and
        // at the same place for three ticks.
        static QPoint lastPlace;
        static int stillTicks = 0;
        auto* dialog = dynamic_cast<CInsertControlWindow*>(QApplication::activeModalWidget());
        if (dialog) {
            const QPoint place = dialog->mapToGlobal(QPoint(0, 0));
            const bool exposed = dialog->windowHandle() && dialog->windowHandle()->isExposed();
            stillTicks = exposed && place == lastPlace ? stillTicks + 1 : 0;
            lastPlace = place;
            if (stillTicks < 3) return;
        }
        if (dialog && dialogSaid && !tableSaid) {
            QListWidget* types = dialog->TypesList();
            for (int row = 0; row < types->count(); ++row) {
                QListWidgetItem* item = types->item(row);
                if (item->data(Qt::UserRole).toInt() != kInsertTable) continue;
                tableSaid = true;
                Say("DIALOG_TABLE=" + Point(types->viewport()->mapToGlobal(types->visualItemRect(item).center())));
            }
        }
        if (dialog && !dialogSaid) {
            for (int row = 0; row < dialog->ParamsList()->count(); ++row) {
                QListWidgetItem* item = dialog->ParamsList()->item(row);
                if (!item->text().contains("Sand")) continue;
                dialogSaid = true;
                QListWidget* list = dialog->ParamsList();
                Say("DIALOG_SAND=" + Point(list->viewport()->mapToGlobal(list->visualItemRect(item).center())));
            }
        }
    });
    timer.start(100);
}

TEST(RealWindowLayoutEdit, InsertAControlAndDragAVisualInAView) {
    const char* signalDir = std::getenv("EROVAN2_REAL_WINDOWS");
    if (!signalDir) GTEST_SKIP() << "run by check_layout_edit.sh under Xvfb";
    const std::string signalPath = signalDir;
    testenv::CatalogCore catalog(kCatalog);
    ASSERT_TRUE(catalog.Started());
    catalog.core.SetNotifyCallback(DesktopNotify);
    catalog.core.Titles().Session().Store("LX_SAND", "Sand %");
    catalog.core.Titles().Session().Store("LX_NOTE", "Note");
    ASSERT_NE(DbSysNewNode(&catalog.Store(), "soils", "soils\\Layers", 0, kSoil), nullptr);
    CFileObj* file = OrvixFilesOpen(OrvixGetFiles(&catalog.core), "soils\\Layers", 0);
    ASSERT_NE(file, nullptr);
    catalog.core.Engine().SetAutocalc(0);

    QWidget window;
    window.setWindowTitle("Erovan2 layout editing");
    window.resize(900, 620);
    QMdiArea area(&window);
    area.setGeometry(0, 0, 900, 620);
    window.show();
    ASSERT_TRUE(InterfaceInit(window));
    InitTavlo();
    InstallSimpleVisuals();
    InstallLayoutEditing();
    const InterfaceMetrics& metrics = InterfaceMetricsRecord();
    // A layout showed sand before in a vertical grid: the chooser offers its controls.
    AttrCatalog().Find("LX_SAND")->layout.defaultView = {VK_VERT_GRID, 3, 3, 1};

    CObjectPref* prefs = catalog.core.CurrentTemplate()->GetObjectPref("SOIL");
    prefs->folders.clear();
    CFolder& general = *prefs->GetFolder("GENERAL");
    ASSERT_NE(general.AddParamVisual(VK_STATIC, "LX_NOTE", 2, 0, 0, 3, 1, 1, 1, 0), nullptr);

    auto* view = dynamic_cast<CAttrViewWnd*>(MakeViewWindow(&area, false));
    ASSERT_NE(view, nullptr);
    view->SetObj(file);
    view->SetFrameTitle();
    view->Frame()->move(0, 0);
    view->Frame()->resize(700, 480);
    view->InvalidateView();
    Settle();
    ASSERT_FALSE(view->NeedsRebuild()) << "the view laid itself out";
    QTimer watch;
    WatchPopups(watch);
    const int menuRow = 2, menuCol = 1;
    Say("CONTEXT=" + Point(view->Canvas()->mapToGlobal(
                         QPoint(metrics.ColumnX(menuCol) + metrics.cellWidth / 2, metrics.RowY(menuRow) + 3))));
    Say("SHOWN");
    WaitForFile(signalPath + "/step0");
    Settle();
    int row = -1, col = -1;
    for (const auto& [key, table] : general.Tables()) {
        if (!table->HasParam("LX_SAND")) continue;
        general.FindCell(key, row, col);
        Say("INSERTED=" + table->GetTitleName() + " " + std::to_string(row) + " " + std::to_string(col) + " " +
            std::to_string(table->Flags & 0xF));
        const std::string* title = catalog.core.Titles().User().Find(table->GetTitleName());
        Say("USER_TITLE=" + (title ? *title : std::string()));
    }
    Say(std::string("VIEW_TABLES=") + std::to_string(view->Tables().size()));

    // The static text's window, and a free cell below the inserted control.
    QWidget* note = nullptr;
    for (QWidget* child : view->Canvas()->findChildren<QWidget*>())
        if (auto* visual = dynamic_cast<CVisual*>(child); visual && visual->GetAttr() &&
                                                          visual->GetAttr()->GetName() == "LX_NOTE" && visual->isVisible())
            note = child;
    ASSERT_NE(note, nullptr) << "the static text is shown";
    const QPoint grab = note->mapToGlobal(QPoint(note->width() / 2, note->height() / 2));
    const int targetRow = 8, targetCol = 4;
    const QPoint target = view->Canvas()->mapToGlobal(QPoint(metrics.ColumnX(targetCol), metrics.RowY(targetRow))) +
                          (grab - note->mapToGlobal(QPoint(0, 0)));
    Say("DRAG=" + Point(grab) + " " + Point(target));
    WaitForFile(signalPath + "/step1");
    Settle();
    general.FindCell("LX_NOTE", row, col);
    Say("MOVED=" + std::to_string(row) + " " + std::to_string(col));
    Say(std::string("DRAGGING=") + (IsVisualDragging() ? "1" : "0"));
    const std::string saved = signalPath + "/layout_edit.tpl";
    Say("SAVED=" + std::to_string(catalog.core.SaveTemplate(saved.c_str())));
    Say("TEMPLATE=" + saved);
    WaitForFile(signalPath + "/step2");
    watch.stop();
    view->DestroyFrame();
    Settle();
    InterfaceDestroy();
}

}  // namespace
