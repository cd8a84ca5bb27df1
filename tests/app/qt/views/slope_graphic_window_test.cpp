// The slope graphic in a real window, driven from outside by tests/app/qt/check_slope_graphic.sh:
// the example database's profile (a copy) opens in its laid-out view, given a third segment
// (a topography break at 60 ft), two flow paths and the average slope line. The script presses
// the add-break button and clicks inside the management, then the erase-break button and a
// click beside the new break; the function API reads the management rows after each, and the
// Edit menu's Undo takes each step back, one at a time. Skipped unless the script runs it
// (EROVAN2_SLOPE_GRAPHIC_WINDOW set).
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/cmd_autocalc.h"
#include "app/qt/interface_qt.h"
#include "app/qt/views/attr_view_wnd.h"
#include "app/qt/views/slope_graphic_wnd.h"
#include "app/table_factory.h"
#include "app/views/view_services.h"
#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/core/cmd_break_layer.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/orvix_core.h"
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

std::string Point(const QPoint& p) { return std::to_string(p.x()) + " " + std::to_string(p.y()); }

/// The management rows and their lengths, as the function API reads them.
std::string ManagementRows(CFileObj* file) {
    CAttr* rows = OrvixFileGetAttr(file, "MAN_HORIZ");
    std::string text = std::to_string(AttrGetSize(rows));
    for (int i = 0; i < AttrGetSize(rows); ++i) {
        char value[32];
        std::snprintf(value, sizeof value, " %.12g", std::stod(OrvixFileGetAttrValue(file, "MAN_HORIZ", i)));
        text += value;
    }
    return text;
}

CGraphicWnd* GraphicOf(CFileObj* profile) {
    CAttrView* view = CAttrView::ViewOf(profile);
    return view ? dynamic_cast<CGraphicWnd*>(view->FindPlaceholder("SLOPE_GRAPHIC")) : nullptr;
}

/// A point inside the management band at a distance down the slope, on the screen.
QPoint ManagementPoint(CGraphicWnd* graphic, double feet) {
    graphic->Layout();
    const int x = graphic->XOf(feet);
    const GraphicPolygon& band = graphic->Band(LAYER_MANAGEMENT);
    int top = 10000, bottom = -1;
    for (int y = 0; y < graphic->height(); ++y)
        if (PolygonContains(band, x, y)) {
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    return graphic->mapToGlobal(QPoint(x, (top + bottom) / 2));
}

TEST(RealWindowSlopeGraphic, BreaksAddedAndErasedWithTheMouse) {
    const char* signalDir = std::getenv("EROVAN2_SLOPE_GRAPHIC_WINDOW");
    if (!signalDir) GTEST_SKIP() << "run by check_slope_graphic.sh under Xvfb";
    const std::string signalFolder = signalDir;
    COrvixCore core;
    const std::string root = testenv::DesktopDataRoot("slope-graphic-real-window");
    ASSERT_EQ(testenv::StartDesktopCore(core, root, {}), &core) << OrvixGetLastError(nullptr);
    core.Titles().Load(testenv::SourceDir() + "/resources/Text/en", "");
    core.Engine().SetAutocalc(0);
    const std::filesystem::path example =
        std::filesystem::path(testenv::LibOrvixPath()).parent_path() / "example" / "example.gdb";
    ASSERT_TRUE(std::filesystem::exists(example)) << "no example database";
    std::filesystem::copy_file(example, root + "/example.gdb", std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(OrvixDatabaseOpen(OrvixGetDatabase(&core), (root + "/example.gdb").c_str()), 1);
    CFileObj* profile = OrvixFilesOpen(OrvixGetFiles(&core), kProfile, 0);
    ASSERT_NE(profile, nullptr) << OrvixGetLastError(nullptr);
    // A third segment: a topography break at 60 ft. Two flow paths, at the
    // topography break and at the foot.
    ASSERT_TRUE(core.Commands().Execute(new CCmdBreakLayer(0, OrvixFileGetAttr(profile, "TOPO_HORIZ"),
                                                           OrvixFileGetAttr(profile, "TOPO_LAYER"), 0, 60, 150)));
    ASSERT_EQ(OrvixFileSetAttrValue(profile, "NUM_FLOW_PATHS", "2", 0), 1) << OrvixGetLastError(nullptr);
    // (1 stored, 0 when the path was there already.)
    ASSERT_GE(OrvixFileSetAttrValue(profile, "FLOW_PATH_HORIZ", "250", 1), 0) << OrvixGetLastError(nullptr);
    ASSERT_GE(OrvixFileSetAttrValue(profile, "FLOW_PATH_HORIZ", "60", 0), 0) << OrvixGetLastError(nullptr);
    ASSERT_DOUBLE_EQ(std::stod(OrvixFileGetAttrValue(profile, "FLOW_PATH_HORIZ", 0)), 60);
    Say("SEGMENTS=" + std::to_string(AttrGetSize(OrvixFileGetAttr(profile, "SEG_HORIZ"))));

    QMainWindow window;
    window.setWindowTitle("Erovan2 slope graphic");
    g_area = new QMdiArea;
    window.setCentralWidget(g_area);
    window.resize(1260, 780);
    window.show();
    ASSERT_TRUE(InterfaceInit(window));
    InitTavlo();
    CGraphicWnd::Install();
    SetViewFactory([](CSubObj*, bool modal) { return MakeViewWindow(g_area, modal); });
    ASSERT_EQ(ShowView(profile), 1);
    Settle();
    CGraphicWnd* graphic = GraphicOf(profile);
    ASSERT_NE(graphic, nullptr) << "the view made no slope graphic";
    graphic->OnGraphicCommand(CMD_AVERAGE_SLOPE_LINE);
    Settle();
    const int commandsBefore = core.Commands().GetPosition();
    Say("ADD=" + Point(graphic->AddButton()->mapToGlobal(graphic->AddButton()->rect().center())));
    Say("MANAGEMENT=" + Point(ManagementPoint(graphic, 200)));
    Say("GRAPHIC=" + Point(graphic->mapToGlobal(QPoint(0, 0))) + " " + std::to_string(graphic->width()) + " " +
        std::to_string(graphic->height()));
    Say("ROWS=" + ManagementRows(profile));
    Say("READY");
    testenv::WaitForScriptSignal(signalFolder + "/step0");

    Settle();
    Say("ROWS=" + ManagementRows(profile));
    graphic = GraphicOf(profile);
    ASSERT_NE(graphic, nullptr);
    Say("STEPS=" + std::to_string(core.Commands().GetPosition() - commandsBefore));
    graphic->Layout();
    const int breakX = graphic->Pieces(LAYER_MANAGEMENT)[0].rect.right;
    Say("ERASE=" + Point(graphic->EraseButton()->mapToGlobal(graphic->EraseButton()->rect().center())));
    Say("NEAR=" + Point(graphic->mapToGlobal(QPoint(breakX + 8, graphic->mapFromGlobal(ManagementPoint(graphic, 230)).y()))));
    Say("ADDED");
    testenv::WaitForScriptSignal(signalFolder + "/step1");

    Settle();
    Say("ROWS=" + ManagementRows(profile));
    Say("STEPS=" + std::to_string(core.Commands().GetPosition() - commandsBefore));
    // The Edit menu: each step back on its own, then the break added again.
    Say("UNDO=" + UndoRedoState(core.Commands(), true).text);
    UndoRedoRun(core.Commands(), true);
    Say("ROWS=" + ManagementRows(profile));
    Say("UNDO=" + UndoRedoState(core.Commands(), true).text);
    UndoRedoRun(core.Commands(), true);
    Say("ROWS=" + ManagementRows(profile));
    UndoRedoRun(core.Commands(), false);
    Say("ROWS=" + ManagementRows(profile));
    Settle();
    // A rebuilt layout makes the graphic anew, its switches off: the line is switched on again.
    graphic = GraphicOf(profile);
    ASSERT_NE(graphic, nullptr);
    if (!graphic->AverageLine()) graphic->OnGraphicCommand(CMD_AVERAGE_SLOPE_LINE);
    Settle();
    Say("REDONE");
    testenv::WaitForScriptSignal(signalFolder + "/done");

    for (CAttrView* shown : std::vector<CAttrView*>(CAttrView::Views())) shown->DestroyFrame();
    Settle();
    SetViewFactory(nullptr);
    RegisterVisualMaker(VK_GRAPHIC, nullptr);
    OrvixFileClose(profile);
    InterfaceDestroy();
}

}  // namespace
