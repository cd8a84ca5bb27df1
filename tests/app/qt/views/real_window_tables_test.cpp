// Tables in a real window, driven from outside by tests/app/qt/check_tables.sh: a view of a
// stored soil holds a vertical table and a horizontal table with a title bar, laid out from
// the template's general folder through the table library, and the vertical table opens
// enlarged in a frame of its own. The script types into a table cell through the X server (the
// value is read back through the function API), then Ctrl-drags the horizontal table's title
// bar; the table's new cell is read from the folder and the template saved for xmllint.
// Skipped unless the script runs it (EROVAN2_REAL_WINDOWS).
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "app/desktop_notify.h"
#include "app/qt/interface_qt.h"
#include "app/qt/views/attr_view_wnd.h"
#include "app/qt/views/table_wnd.h"
#include "app/table_factory.h"
#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/folder.h"
#include "framework/core/interface_metrics.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/core/sub_obj.h"
#include "framework/core/table_pref.h"
#include "framework/database/db_sys.h"
#include "framework/database/memory_store.h"
#include "tests/support/catalog_core.h"

namespace {

const char* kCatalog = R"(
  <Objects>
    <Obj Name="SOIL" Ext="sol" Table="soils"/>
  </Objects>
  <Obj Name="SOIL">
    <Flt Name="TX_DEPTH" Min="0" d0="6"/>
    <Flt Name="TX_SAND" Min="0" Max="100" d0="TX_DEPTH"/>
    <Flt Name="TX_CLAY" Min="0" Max="100" d0="TX_DEPTH"/>
  </Obj>
)";

const char kSoil[] = "<Obj><Type>SOIL</Type>\n"
                     "<Flt><Name>TX_DEPTH</Name><Dims>6</Dims><Data>10 20 30 40 50 60</Data></Flt>\n"
                     "<Flt><Name>TX_SAND</Name><Dims>6</Dims><Data>41 42 43 44 45 46</Data></Flt>\n"
                     "<Flt><Name>TX_CLAY</Name><Dims>6</Dims><Data>11 12 13 14 15 16</Data></Flt>\n"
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

/// A table of sand and clay with the cells of dimension 0 down (vertical) or across.
CTablePref* AddTable(CFolder& folder, int row, int col, int cells, unsigned flags, const char* title) {
    const bool across = (flags & TPF_HORIZONTAL) != 0;
    CTablePref* pref = folder.NewTablePref(row, col, across ? 1 : cells, across ? cells : 1, 2, flags);
    pref->AppendParam("TX_SAND", 2, 1, 0);
    pref->AppendParam("TX_CLAY", 2, 1, 0);
    pref->Title = title;
    return pref;
}

TEST(RealWindowTables, TablesShowEditDragAndExpandInAView) {
    const char* signalDir = std::getenv("EROVAN2_REAL_WINDOWS");
    if (!signalDir) GTEST_SKIP() << "run by check_tables.sh under Xvfb";
    const std::string signalPath = signalDir;
    testenv::CatalogCore catalog(kCatalog);
    ASSERT_TRUE(catalog.Started());
    catalog.core.SetNotifyCallback(DesktopNotify);
    catalog.core.Titles().Session().Store("TX_SAND", "Sand %");
    catalog.core.Titles().Session().Store("TX_CLAY", "Clay %");
    ASSERT_NE(DbSysNewNode(&catalog.Store(), "soils", "soils\\Layers", 0, kSoil), nullptr);
    CFileObj* file = OrvixFilesOpen(OrvixGetFiles(&catalog.core), "soils\\Layers", 0);
    ASSERT_NE(file, nullptr);
    catalog.core.Engine().SetAutocalc(0);

    QWidget window;
    window.setWindowTitle("Erovan2 tables");
    window.resize(900, 620);
    QMdiArea area(&window);
    area.setGeometry(0, 0, 900, 620);
    window.show();
    ASSERT_TRUE(InterfaceInit(window));
    InitTavlo();
    const InterfaceMetrics& metrics = InterfaceMetricsRecord();

    CFolder& general = *catalog.core.CurrentTemplate()->GetObjectPref("SOIL")->GetFolder("GENERAL");
    CTablePref* vertical = AddTable(general, 0, 0, 4, 0, "Vertical layers");
    CTablePref* across = AddTable(general, 0, 4, 4, TPF_HORIZONTAL | TPF_TITLE_BAR, "TX_ACROSS");
    catalog.core.Titles().Session().Store("TX_ACROSS", "Layers across");

    auto* view = dynamic_cast<CAttrViewWnd*>(MakeViewWindow(&area, false));
    ASSERT_NE(view, nullptr);
    view->SetObj(file);
    view->SetFrameTitle();
    view->SetLayoutSize(11 * metrics.cellWidth, 14 * metrics.lineHeight);
    view->Frame()->move(0, 0);
    view->FitFrameToLayout();
    std::vector<CTableBase*> tables;
    for (CTablePref* pref : {vertical, across}) {
        CTableBase* table = NewTable(*pref, view);
        ASSERT_NE(table, nullptr);
        view->Tables().push_back(table);
        int row = -1, col = -1;
        general.FindCell(pref->Name, row, col);
        table->CreateTableWnd(row, col, view);
        tables.push_back(table);
    }
    tables[0]->CreateExpandedTable();
    ASSERT_EQ(view->TableFrames().size(), 1u);
    auto* frame = dynamic_cast<CTableFrameWnd*>(view->TableFrames().front());
    ASSERT_NE(frame, nullptr);
    frame->move(0, view->Frame()->height() + 10);
    Settle();
    Say("SHOWN");
    WaitForFile(signalPath + "/step0");

    // The edit road: the first sand cell of the vertical table, its text selected.
    auto* verticalWnd = dynamic_cast<CTableWnd*>(tables[0]);
    auto* cell = dynamic_cast<CCellWnd*>(verticalWnd->Grids()[0]->GetCell(0, 0));
    ASSERT_NE(cell, nullptr);
    area.setActiveSubWindow(view->Frame());
    window.activateWindow();
    cell->Edit()->setFocus();
    Settle();
    cell->Edit()->selectAll();
    Say("EDIT_READY");
    WaitForFile(signalPath + "/step1");
    Settle();
    Say(std::string("STORED=") + OrvixFileGetAttrValue(file, "TX_SAND", 0));

    // The title bar of the horizontal table, and a free cell two rows below the tables.
    auto* acrossWnd = dynamic_cast<CTableWnd*>(tables[1]);
    CTitleBarWnd* bar = acrossWnd->TitleBarWnd();
    ASSERT_NE(bar, nullptr);
    const QPoint grab = bar->mapToGlobal(QPoint(bar->width() / 3, bar->height() / 2));
    const int targetRow = 8, targetCol = 1;
    const QPoint tableTop = acrossWnd->mapToGlobal(QPoint(0, 0));
    const QPoint target = view->Canvas()->mapToGlobal(QPoint(metrics.ColumnX(targetCol), metrics.RowY(targetRow))) +
                          (grab - tableTop) + QPoint(3, 3);
    Say("DRAG=" + std::to_string(grab.x()) + " " + std::to_string(grab.y()) + " " + std::to_string(target.x()) +
        " " + std::to_string(target.y()));
    WaitForFile(signalPath + "/step2");
    Settle();
    int row = -1, col = -1;
    general.FindCell(across->Name, row, col);
    Say("MOVED=" + std::to_string(row) + " " + std::to_string(col));
    const QPoint placed = acrossWnd->pos();
    Say("PLACED=" + std::to_string(placed.x() == metrics.ColumnX(col) && placed.y() == metrics.RowY(row) ? 1 : 0));
    const std::string saved = signalPath + "/tables.tpl";
    Say("SAVED=" + std::to_string(catalog.core.SaveTemplate(saved.c_str())));
    Say("TEMPLATE=" + saved);
    WaitForFile(signalPath + "/step3");
    delete frame;
    for (CTableBase* table : tables) delete table;
    delete view->Frame();
    Settle();
    InterfaceDestroy();
}

}  // namespace
