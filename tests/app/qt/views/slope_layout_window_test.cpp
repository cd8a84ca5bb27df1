// The example profile's attribute view in a real window, driven from outside by
// tests/app/qt/check_slope_layout.sh: a SLOPE of a copy of the example database, its results
// computed, opens with the built-in template and lays itself out. The general folder shows the
// slope graphic at its first cell and the folder's tables at their cells; then the daily
// erosion folder is made current and its tables come below the general area and the tab strip.
// Each table's window is checked against its folder cell; the script takes the screenshots.
// Skipped unless the script runs it (EROVAN2_SLOPE_LAYOUT_WINDOW set).
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/qt/interface_qt.h"
#include "app/qt/views/attr_view_wnd.h"
#include "app/qt/views/slope_graphic_wnd.h"
#include "app/table_factory.h"
#include "app/views/table_base.h"
#include "app/views/view_services.h"
#include "framework/api/orvix.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/folder.h"
#include "framework/core/interface_metrics.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/core/visual_pref.h"
#include "tests/app/desktop_root.h"
#include "tests/app/qt/script_signal.h"

namespace {

const char* kProfile = "profiles\\Example data\\Corn, sandy loam over clay, 250 ft (example)";
QMdiArea* g_area = nullptr;

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void Settle() {
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
}

/// The view's tables of the folder: how many, and how many stand away from their folder cell.
std::pair<int, int> TablesOf(CAttrViewWnd* view, CFolder* folder) {
    const InterfaceMetrics& metrics = InterfaceMetricsRecord();
    int count = 0, misplaced = 0;
    for (CTableBase* table : view->Tables()) {
        if (table->Folder() != folder || !table->HasWindow() || table->IsLargeTable()) continue;
        int row = -1, col = -1;
        folder->FindCell(table->GetLayoutName(), row, col);
        ++count;
        const CellRect rect = table->WindowRect();
        if (row < 0 || rect.left != metrics.ColumnX(col) || rect.top != metrics.RowY(view->LayoutRowOf(folder, row))) {
            ++misplaced;
            Say("MISPLACED " + table->GetLayoutName() + " at " + std::to_string(rect.left) + "," +
                std::to_string(rect.top));
        }
    }
    return {count, misplaced};
}

TEST(RealWindowSlopeLayout, TheExampleProfileOpensWithTheBuiltInLayout) {
    const char* signalDir = std::getenv("EROVAN2_SLOPE_LAYOUT_WINDOW");
    if (!signalDir) GTEST_SKIP() << "run by check_slope_layout.sh under Xvfb";
    const std::string signalFolder = signalDir;
    COrvixCore core;
    const std::string root = testenv::DesktopDataRoot("slope-layout-window");
    ASSERT_EQ(testenv::StartDesktopCore(core, root, {}), &core) << OrvixGetLastError(nullptr);
    core.Titles().Load(testenv::SourceDir() + "/resources/Text/en", "");
    const std::filesystem::path example =
        std::filesystem::path(testenv::LibOrvixPath()).parent_path() / "example" / "example.gdb";
    ASSERT_TRUE(std::filesystem::exists(example)) << "no example database";
    const std::string database = root + "/example.gdb";
    std::filesystem::copy_file(example, database, std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(OrvixDatabaseOpen(OrvixGetDatabase(&core), database.c_str()), 1) << OrvixGetLastError(nullptr);
    CFileObj* profile = OrvixFilesOpen(OrvixGetFiles(&core), kProfile, 0);
    ASSERT_NE(profile, nullptr) << OrvixGetLastError(nullptr);
    // The results are computed before the view opens.
    core.Engine().SetAutocalc(1);
    OrvixEngineFinishUpdates(OrvixGetEngine(&core));
    Say(std::string("SOIL_LOSS=") + OrvixFileGetAttrValue(profile, "SLOPE_DEGRAD", 0));

    QMainWindow window;
    window.setWindowTitle("Erovan2 slope layout");
    g_area = new QMdiArea;
    window.setCentralWidget(g_area);
    window.resize(1260, 780);
    window.show();
    ASSERT_TRUE(InterfaceInit(window));
    InitTavlo();
    CGraphicWnd::Install();
    SetViewFactory([](CSubObj*, bool modal) { return MakeViewWindow(g_area, modal); });
    ASSERT_EQ(ShowView(profile), 1);
    auto* view = dynamic_cast<CAttrViewWnd*>(CAttrView::ViewOf(profile));
    ASSERT_NE(view, nullptr);
    Settle();
    view->Frame()->resize(1240, 760);
    Settle();

    // The view's layout is the built-in one of the start-up template.
    ASSERT_NE(core.CurrentTemplate(), nullptr);
    EXPECT_EQ(core.CurrentTemplate()->fileName, "*default*");
    CObjectPref* prefs = view->GetObjectPrefs();
    ASSERT_NE(prefs, nullptr);
    ASSERT_EQ(prefs->folders.size(), 46u);
    CFolder* general = view->GetFirstFolder();
    ASSERT_NE(general, nullptr);
    EXPECT_EQ(general->name, "GENERAL");
    EXPECT_EQ(general->GetCellName(0, 0), "SLOPE_GRAPHIC");

    // The graphic at the first cell, the profile drawn in it.
    auto* graphic = dynamic_cast<CGraphicWnd*>(view->FindPlaceholder("SLOPE_GRAPHIC"));
    ASSERT_NE(graphic, nullptr) << "the view made no slope graphic";
    const InterfaceMetrics& metrics = InterfaceMetricsRecord();
    EXPECT_EQ(graphic->pos(), QPoint(metrics.ColumnX(0), metrics.RowY(0)));
    ASSERT_TRUE(graphic->Layout());
    const GraphicPolygon& surface = graphic->Surface();
    const QPoint topography = graphic->mapToGlobal(QPoint((surface[0].x + surface[1].x) / 2,
                                                          (surface[0].y + surface[1].y) / 2 - graphic->Geometry().band / 2));
    const QPoint corner = graphic->mapToGlobal(QPoint(0, 0));
    std::printf("GRAPHIC=%d %d %d %d\n", corner.x(), corner.y(), graphic->width(), graphic->height());
    std::printf("TOPOGRAPHY=%d %d\n", topography.x(), topography.y());
    const auto [tables, misplaced] = TablesOf(view, general);
    Say("GENERAL_TABLES=" + std::to_string(tables) + " " + std::to_string(misplaced));
    Say("GENERAL");
    testenv::WaitForScriptSignal(signalFolder + "/step0");

    // A result folder below the general area and the tab strip.
    view->SetCurrentFolderName("DAILY_EROSION");
    view->InvalidateView();
    Settle();
    CFolder* result = view->GetCurrentFolder();
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->name, "DAILY_EROSION");
    const auto [resultTables, resultMisplaced] = TablesOf(view, result);
    Say("RESULT_TABLES=" + std::to_string(resultTables) + " " + std::to_string(resultMisplaced));
    EXPECT_NE(view->FindPlaceholder("SLOPE_GRAPHIC"), nullptr) << "the general folder stays shown";
    Say("RESULT");
    testenv::WaitForScriptSignal(signalFolder + "/done");

    for (CAttrView* shown : std::vector<CAttrView*>(CAttrView::Views())) shown->DestroyFrame();
    Settle();
    SetViewFactory(nullptr);
    RegisterVisualMaker(VK_GRAPHIC, nullptr);
    OrvixFileClose(profile);
    InterfaceDestroy();
}

}  // namespace
