// Grid keys in a real window, driven from outside by tests/app/qt/check_navigation.sh: a view of
// a stored soil holds a vertical table of the layer depths, sand and clay (ten layers, four
// shown). The script presses Tab, Down, Page Down and Ctrl+End through the X server and the
// current parameter and row are read back through the function API after each; then Insert
// appends a layer after the current row of the depths, command 400 deletes it and one Undo
// from the core's list brings it back. Skipped unless the script runs it (EROVAN2_REAL_WINDOWS).
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QScrollBar>
#include <cstdio>
#include <cstdlib>

#include "app/desktop_notify.h"
#include "app/qt/interface_qt.h"
#include "app/qt/views/attr_view_wnd.h"
#include "app/qt/views/table_wnd.h"
#include "app/table_factory.h"
#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/core/command.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/folder.h"
#include "framework/core/interface_metrics.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/core/table_pref.h"
#include "framework/database/db_sys.h"
#include "framework/database/memory_store.h"
#include "tests/app/qt/script_signal.h"
#include "tests/support/catalog_core.h"

namespace {

const char* kCatalog = R"(
  <Objects>
    <Obj Name="SOIL" Ext="sol" Table="soils"/>
  </Objects>
  <Obj Name="SOIL">
    <Flt Name="NX_DEPTH" Min="0" d0="10"/>
    <Flt Name="NX_SAND" Min="0" Max="100" d0="NX_DEPTH"/>
    <Flt Name="NX_CLAY" Min="0" Max="100" d0="NX_DEPTH"/>
  </Obj>
)";

const char kSoil[] = "<Obj><Type>SOIL</Type>\n"
                     "<Flt><Name>NX_DEPTH</Name><Dims>10</Dims><Data>10 20 30 40 50 60 70 80 90 100</Data></Flt>\n"
                     "<Flt><Name>NX_SAND</Name><Dims>10</Dims><Data>41 42 43 44 45 46 47 48 49 50</Data></Flt>\n"
                     "<Flt><Name>NX_CLAY</Name><Dims>10</Dims><Data>11 12 13 14 15 16 17 18 19 20</Data></Flt>\n"
                     "</Obj>\n";

void Settle() {
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
}

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

/// The current parameter of the views and its row, through the function API.
std::string Current(CFileObj* file) {
    CAttr* current = CAttrView::CurrentAttr();
    if (!current) return "none";
    const std::string name = AttrGetName(current);
    return name + " " + std::to_string(AttrGetIndex(OrvixFileGetAttr(file, name.c_str()), 0));
}

TEST(RealWindowNavigation, KeysMoveAcrossATablesGridsAndARowComesBack) {
    const char* signalDir = std::getenv("EROVAN2_REAL_WINDOWS");
    if (!signalDir) GTEST_SKIP() << "run by check_navigation.sh under Xvfb";
    const std::string signalPath = signalDir;
    testenv::CatalogCore catalog(kCatalog);
    ASSERT_TRUE(catalog.Started());
    catalog.core.SetNotifyCallback(DesktopNotify);
    ASSERT_NE(DbSysNewNode(&catalog.Store(), "soils", "soils\\Layers", 0, kSoil), nullptr);
    CFileObj* file = OrvixFilesOpen(OrvixGetFiles(&catalog.core), "soils\\Layers", 0);
    ASSERT_NE(file, nullptr);
    catalog.core.Engine().SetAutocalc(0);

    QWidget window;
    window.setWindowTitle("Erovan2 navigation");
    window.resize(700, 400);
    QMdiArea area(&window);
    area.setGeometry(0, 0, 700, 400);
    window.show();
    ASSERT_TRUE(InterfaceInit(window));
    InitTavlo();
    const InterfaceMetrics& metrics = InterfaceMetricsRecord();

    CFolder& general = *catalog.core.CurrentTemplate()->GetObjectPref("SOIL")->GetFolder("GENERAL");
    CTablePref* pref = general.NewTablePref(0, 0, 4, 1, 2, 0);
    for (const char* name : {"NX_DEPTH", "NX_SAND", "NX_CLAY"}) pref->AppendParam(name, 2, 1, 0);
    auto* view = dynamic_cast<CAttrViewWnd*>(MakeViewWindow(&area, false));
    ASSERT_NE(view, nullptr);
    view->SetObj(file);
    view->SetFrameTitle();
    view->SetLayoutSize(8 * metrics.cellWidth, 9 * metrics.lineHeight);
    view->Frame()->move(0, 0);
    view->FitFrameToLayout();
    CTableBase* table = NewTable(*pref, view);
    ASSERT_NE(table, nullptr);
    view->Tables().push_back(table);
    int row = -1, col = -1;
    general.FindCell(pref->Name, row, col);
    table->CreateTableWnd(row, col, view);
    auto* tableWnd = dynamic_cast<CTableWnd*>(table);
    ASSERT_NE(tableWnd, nullptr);
    ASSERT_EQ(tableWnd->Grids().size(), 3u);
    EXPECT_EQ(tableWnd->TabOrder().size(), 3u) << "the table's grids form one group";
    area.setActiveSubWindow(view->Frame());
    window.activateWindow();
    Settle();

    CTableGridWnd* depths = tableWnd->Grids()[0];
    depths->SelectCell(0, -1);
    depths->ScrollToCurrentElement(1);
    Settle();
    Say("READY " + Current(file));
    for (int step = 1; step <= 4; ++step) {
        testenv::WaitForScriptSignal(signalPath + "/step" + std::to_string(step));
        Settle();
        Say("STEP" + std::to_string(step) + "=" + Current(file));
        std::string offsets;
        for (CTableGridWnd* grid : tableWnd->Grids()) offsets += " " + std::to_string(grid->GetRowOffset());
        Say("OFFSETS" + std::to_string(step) + "=" + offsets.substr(1) + " " + std::to_string(tableWnd->Bar()->value()));
    }

    // Back to the depths: Insert after row 2, then the new row deleted and brought back.
    testenv::WaitForScriptSignal(signalPath + "/step5");
    depths->SelectCell(2, -1);
    depths->ScrollToCurrentElement(1);
    Settle();
    Say("INSERT_READY " + Current(file));
    testenv::WaitForScriptSignal(signalPath + "/step6");
    Settle();
    CAttr* depth = OrvixFileGetAttr(file, "NX_DEPTH");
    Say("INSERTED=" + std::to_string(AttrGetProperty(depth, 16, 0, 0)) + " " + Current(file));
    depths->SelectCell(9, -1);
    EXPECT_TRUE(depths->RouteToElement(CMD_DELETE_ROW)) << "command 400 is the grid's";
    Say("DELETED=" + std::to_string(AttrGetProperty(depth, 16, 0, 0)) + " " +
        OrvixFileGetAttrValue(file, "NX_DEPTH", 9));
    const bool undone = catalog.core.Commands().Undo();
    Settle();
    Say("UNDONE=" + std::to_string(undone ? 1 : 0) + " " + std::to_string(AttrGetProperty(depth, 16, 0, 0)) +
        " " + OrvixFileGetAttrValue(file, "NX_DEPTH", 9));
    Say("DONE");
    testenv::WaitForScriptSignal(signalPath + "/step7");
    delete view->Frame();
    InterfaceDestroy();
}

}  // namespace
