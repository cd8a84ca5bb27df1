// The example profile's attribute view in a real window, driven from outside by
// tests/app/qt/check_slope_layout.sh: a SLOPE of a copy of the example database opens with the
// built-in template. The view does not yet turn folders into visuals, so once the script has
// taken the bare view, outlines of the layout's areas are drawn on its canvas at the cells the
// view will use: the general folder (the slope graphic's place marked as such), then the
// general folder with a result folder below it. Skipped unless the script runs it
// (EROVAN2_SLOPE_LAYOUT_WINDOW set).
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/qt/interface_qt.h"
#include "app/qt/views/attr_view_wnd.h"
#include "app/views/view_services.h"
#include "framework/api/orvix.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/folder.h"
#include "framework/core/interface_metrics.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/core/table_pref.h"
#include "framework/util/titles.h"
#include "tests/app/desktop_root.h"
#include "tests/app/qt/script_signal.h"

namespace {

const char* kProfile = "profiles\\Example data\\Corn, sandy loam over clay, 250 ft (example)";
// The tab strip's height in lines at the first update.
constexpr int kTabLines = 2;
QMdiArea* g_area = nullptr;

void Say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

/// Outlines every area of the folder on the canvas, its rows starting at the layout row given;
/// the graphic's outline is returned (null when the folder has none).
QLabel* Outline(QWidget* canvas, const CFolder& folder, int firstRow) {
    const InterfaceMetrics& metrics = InterfaceMetricsRecord();
    std::set<std::string> done;
    QLabel* graphic = nullptr;
    for (int r = 0; r < folder.Rows(); ++r)
        for (int c = 0; c < folder.Cols(); ++c) {
            const std::string& cell = folder.GetCellName(r, c);
            if (cell.empty() || !done.insert(cell).second) continue;
            int height = 0, width = 0;
            folder.GetSpan(r, c, height, width);
            const CTablePref* table = folder.FindTablePref(cell);
            const CVisualPref* visual = table ? nullptr : folder.FindVisualPref(cell.c_str(), FVP_OWN);
            const bool isGraphic = visual && visual->CtrlType == VK_GRAPHIC;
            // A one-parameter table ("V_GRID:", "DRILL:" or "BUTTON:" and the name) shows its parameter.
            const bool oneParameter = table && table->Title.find(':') != std::string::npos;
            const std::string key =
                !table ? cell : oneParameter ? table->Title.substr(table->Title.find(':') + 1) : table->Title;
            const std::string text = isGraphic ? "Slope graphic (not built yet): " + key : TitlesGet(key.c_str());
            auto* label = new QLabel(QString::fromStdString(text), canvas);
            label->setStyleSheet(isGraphic      ? "background: #ffe08a; border: 2px solid #a06000;"
                                 : oneParameter ? "background: #d8f0d0; border: 1px solid #408040;"
                                                : "background: #d0e0f8; border: 1px solid #4060a0;");
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            label->setWordWrap(true);
            label->setGeometry(metrics.ColumnX(c), metrics.RowY(firstRow + r), width * metrics.cellWidth,
                               height * metrics.lineHeight);
            label->show();
            if (isGraphic) graphic = label;
        }
    return graphic;
}

TEST(RealWindowSlopeLayout, TheExampleProfileOpensWithTheBuiltInLayout) {
    const char* signalDir = std::getenv("EROVAN2_SLOPE_LAYOUT_WINDOW");
    if (!signalDir) GTEST_SKIP() << "run by check_slope_layout.sh under Xvfb";
    const std::string signalFolder = signalDir;
    COrvixCore core;
    const std::string root = testenv::DesktopDataRoot("slope-layout-window");
    ASSERT_EQ(testenv::StartDesktopCore(core, root, {}), &core) << OrvixGetLastError(nullptr);
    core.Titles().Load(testenv::SourceDir() + "/resources/Text/en", "");
    core.Engine().SetAutocalc(0);
    const std::filesystem::path example =
        std::filesystem::path(testenv::LibOrvixPath()).parent_path() / "example" / "example.gdb";
    ASSERT_TRUE(std::filesystem::exists(example)) << "no example database";
    const std::string database = root + "/example.gdb";
    std::filesystem::copy_file(example, database, std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(OrvixDatabaseOpen(OrvixGetDatabase(&core), database.c_str()), 1) << OrvixGetLastError(nullptr);
    CFileObj* profile = OrvixFilesOpen(OrvixGetFiles(&core), kProfile, 0);
    ASSERT_NE(profile, nullptr) << OrvixGetLastError(nullptr);

    QMainWindow window;
    window.setWindowTitle("Erovan2 slope layout");
    g_area = new QMdiArea;
    window.setCentralWidget(g_area);
    window.resize(1260, 780);
    window.show();
    ASSERT_TRUE(InterfaceInit(window));
    SetViewFactory([](CSubObj*, bool modal) { return MakeViewWindow(g_area, modal); });
    ASSERT_EQ(ShowView(profile), 1);
    auto* view = dynamic_cast<CAttrViewWnd*>(CAttrView::ViewOf(profile));
    ASSERT_NE(view, nullptr);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();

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
    EXPECT_EQ(view->GeneralAreaLines(), general->Rows() + 1);
    Say("BARE");
    testenv::WaitForScriptSignal(signalFolder + "/step0");

    const InterfaceMetrics& metrics = InterfaceMetricsRecord();
    QLabel* graphic = Outline(view->Canvas(), *general, 0);
    ASSERT_NE(graphic, nullptr);
    view->SetLayoutSize(general->Cols() * metrics.cellWidth + 8, view->GeneralAreaLines() * metrics.lineHeight);
    view->FitFrameToLayout();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    const QPoint corner = graphic->mapToGlobal(QPoint(0, 0));
    std::printf("GRAPHIC=%d %d %d %d\n", corner.x(), corner.y(), graphic->width(), graphic->height());
    Say("GENERAL");
    testenv::WaitForScriptSignal(signalFolder + "/step1");

    view->SetCurrentFolderName("DAILY_EROSION");
    CFolder* result = view->GetCurrentFolder();
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->name, "DAILY_EROSION");
    const int firstRow = view->GeneralAreaLines() + kTabLines;
    auto* tabs = new QLabel(QString::fromStdString(std::string("Folder: ") + TitlesGet(result->name.c_str())), view->Canvas());
    tabs->setGeometry(metrics.ColumnX(0), metrics.RowY(view->GeneralAreaLines()), 4 * metrics.cellWidth,
                      kTabLines * metrics.lineHeight);
    tabs->show();
    Outline(view->Canvas(), *result, firstRow);
    view->SetLayoutSize(std::max(general->Cols(), result->Cols()) * metrics.cellWidth + 8,
                        (firstRow + result->Rows()) * metrics.lineHeight);
    view->FitFrameToLayout();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    Say("RESULT");
    testenv::WaitForScriptSignal(signalFolder + "/done");

    for (CAttrView* shown : std::vector<CAttrView*>(CAttrView::Views())) shown->DestroyFrame();
    QApplication::processEvents();
    EXPECT_TRUE(CAttrView::Views().empty());
    SetViewFactory(nullptr);
    OrvixFileClose(profile);
}

}  // namespace
