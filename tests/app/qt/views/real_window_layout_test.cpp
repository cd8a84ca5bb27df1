// The first edit through a laid-out view, driven from outside by tests/app/qt/check_layout.sh:
// a desktop core on a copy of the example database opens the default soil with the open
// action's flags, which shows it in a view; the view lays out the template's general folder,
// whose table holds the typed clay and the erodibility the soil's own function computes from
// it (the nomograph option). The script types into the clay cell through the X server; after
// the engine is idle the erodibility cell must show the new result, Ctrl+Z (the edit command's
// undo) restores both, the value is typed again, and the saved soil is read back by sqlite3.
// Skipped unless the script runs it (EROVAN2_REAL_WINDOWS).
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QMainWindow>
#include <QMdiArea>
#include <QShortcut>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <string>
#include <cstdlib>
#include <filesystem>

#include "app/qt/desktop.h"
#include "app/qt/interface_qt.h"
#include "app/qt/views/attr_view_wnd.h"
#include "app/qt/views/grid_wnd.h"
#include "app/qt/views/table_wnd.h"
#include "app/table_factory.h"
#include "app/views/view_services.h"
#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/core/command.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/folder.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/core/sub_obj.h"
#include "framework/core/table_pref.h"
#include "tests/app/desktop_root.h"

namespace {

QMdiArea* g_area = nullptr;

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

/// The cell of a parameter's grid in the view's tables; null when none shows it.
CCellWnd* CellOf(CAttrView* view, const char* name) {
    for (CTableBase* table : view->Tables())
        if (auto* window = dynamic_cast<CTableWnd*>(table))
            for (CTableGridWnd* grid : window->Grids())
                if (grid->GetAttr() && grid->GetAttr()->GetName() == name)
                    return dynamic_cast<CCellWnd*>(grid->GetCell(0, 0));
    return nullptr;
}

/// The stored values of the parameters, blank-separated.
std::string Values(CFileObj* file, std::initializer_list<const char*> names) {
    std::string text;
    for (const char* name : names) text += std::string(text.empty() ? "" : " ") + OrvixFileGetAttrValue(file, name, 0);
    return text;
}

/// Whether the cell shows the parameter's stored value (to the digits it shows).
bool ShowsValue(CCellWnd* cell, CFileObj* file, const char* name) {
    const double shown = std::stod(cell->GetText()), stored = std::stod(OrvixFileGetAttrValue(file, name, 0));
    return std::abs(shown - stored) < 0.0006;
}

TEST(RealWindowLayout, TheFirstEditThroughALaidOutView) {
    const char* signalDir = std::getenv("EROVAN2_REAL_WINDOWS");
    if (!signalDir) GTEST_SKIP() << "run by check_layout.sh under Xvfb";
    const std::string signalPath = signalDir;
    const std::filesystem::path example =
        std::filesystem::path(testenv::LibOrvixPath()).parent_path() / "example" / "example.gdb";
    ASSERT_TRUE(std::filesystem::exists(example)) << "no example database";
    auto core = std::make_unique<COrvixCore>();
    const std::string root = testenv::DesktopDataRoot("real-window-layout");
    ASSERT_EQ(testenv::StartDesktopCore(*core, root, {}), core.get()) << OrvixGetLastError(nullptr);
    DesktopInstall();
    const std::string database = signalPath + "/layout.gdb";
    std::filesystem::copy_file(example, database, std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(OrvixDatabaseOpen(OrvixGetDatabase(core.get()), database.c_str()), 1) << OrvixGetLastError(nullptr);
    core->Engine().SetAutocalc(1);

    QMainWindow window;
    window.setWindowTitle("Erovan2 layout");
    g_area = new QMdiArea;
    window.setCentralWidget(g_area);
    window.resize(1000, 640);
    window.show();
    ASSERT_TRUE(InterfaceInit(window));
    InitTavlo();
    SetViewFactory([](CSubObj*, bool modal) { return MakeViewWindow(g_area, modal); });
    // The edit command's undo, as the Edit menu runs it.
    QShortcut undo(QKeySequence(Qt::CTRL | Qt::Key_Z), &window);
    QObject::connect(&undo, &QShortcut::activated, [&] { core->Commands().Undo(); });

    // The soil's layout: tables of the general folder holding the typed clay and sand and
    // the erodibility the nomograph computes from them (a table of scalars holds one).
    CObjectPref* prefs = core->CurrentTemplate()->GetObjectPref("SOIL");
    prefs->folders.clear();
    CFolder* general = prefs->GetFolder("GENERAL");
    int column = 0;
    for (const char* name : {"CLAY", "SAND", "ERODIBILITY"}) {
        CTablePref* table = general->NewTablePref(0, column, 1, 1, 2, 0);
        ASSERT_NE(table, nullptr);
        table->AppendParam(name, 3, 1, 0);
        column += 2;
    }
    CFileObj* opened = core->FileSys().FileOpen("soils\\default", 0x413, nullptr);
    ASSERT_NE(opened, nullptr) << OrvixGetLastError(nullptr);
    // The function API's handle of the same file.
    CFileObj* soil = OrvixFilesOpen(OrvixGetFiles(core.get()), "soils\\default", 0);
    ASSERT_EQ(soil, opened);
    ASSERT_EQ(OrvixFileSetAttrValue(soil, "ERODIBILITY_OPTION_PTR", "ERODIBILITY_OPTION_STD_NOMOGRAPH", 0), 1)
        << OrvixGetLastError(nullptr);
    OrvixEngineFinishUpdates(OrvixGetEngine(core.get()));
    CAttrView* view = CAttrView::ViewOf(soil);
    ASSERT_NE(view, nullptr) << "the open action shows the soil";
    Settle();
    CCellWnd* clay = CellOf(view, "SAND");
    CCellWnd* erodibility = CellOf(view, "ERODIBILITY");
    ASSERT_NE(clay, nullptr) << "the layout made the table";
    ASSERT_NE(erodibility, nullptr);
    const std::string clayBefore = clay->GetText(), erodibilityBefore = erodibility->GetText();
    Say("BEFORE=" + clayBefore + " " + erodibilityBefore);
    Say("FRACTIONS=" + Values(soil, {"SAND", "SILT", "CLAY", "ERODIBILITY"}));
    Say(std::string("SHOWS_RESULT=") + (ShowsValue(erodibility, soil, "ERODIBILITY") ? "1" : "0"));
    Say("SHOWN");
    WaitForFile(signalPath + "/step0");

    // The edit road: the sand cell takes the focus with its text selected; the script types.
    auto focus = [&] {
        g_area->setActiveSubWindow(dynamic_cast<CAttrViewWnd*>(view)->Frame());
        window.activateWindow();
        clay->Edit()->setFocus();
        Settle();
        clay->Edit()->selectAll();
    };
    focus();
    Say("EDIT_READY");
    WaitForFile(signalPath + "/step1");
    OrvixEngineFinishUpdates(OrvixGetEngine(core.get()));
    Settle();
    Say("TYPED=" + clay->GetText() + " " + erodibility->GetText());
    Say("FRACTIONS=" + Values(soil, {"SAND", "SILT", "CLAY", "ERODIBILITY"}));
    Say(std::string("SHOWS_RESULT=") + (ShowsValue(erodibility, soil, "ERODIBILITY") ? "1" : "0"));
    const std::string stored = OrvixFileGetAttrValue(soil, "SAND", 0);
    Say("STORED=" + stored + " " + std::string(OrvixFileGetAttrValue(soil, "ERODIBILITY", 0)));
    Say(std::string("UNDOABLE=") + (core->Commands().CanUndo() ? "1" : "0"));
    // The keys go to the view, as after a click on its background.
    view->TakeFocus();
    Settle();
    Say("AFTER_EDIT");
    WaitForFile(signalPath + "/step2");
    OrvixEngineFinishUpdates(OrvixGetEngine(core.get()));
    Settle();
    Say("UNDONE=" + clay->GetText() + " " + erodibility->GetText());
    Say(std::string("RESTORED=") + (clay->GetText() == clayBefore ? "1" : "0"));
    Say("FRACTIONS=" + Values(soil, {"SAND", "SILT", "CLAY", "ERODIBILITY"}));
    Say(std::string("SHOWS_RESULT=") + (ShowsValue(erodibility, soil, "ERODIBILITY") ? "1" : "0"));
    focus();
    Say("EDIT_AGAIN");
    WaitForFile(signalPath + "/step3");
    OrvixEngineFinishUpdates(OrvixGetEngine(core.get()));
    Settle();
    Say("RETYPED=" + clay->GetText() + " " + erodibility->GetText());
    Say("SAVED=" + std::to_string(OrvixFileSave(soil)));
    Say("DATABASE=" + database);
    WaitForFile(signalPath + "/step4");
    OrvixFileClose(soil);
    for (CAttrView* open : std::vector<CAttrView*>(CAttrView::Views())) open->DestroyFrame();
    Settle();
    SetViewFactory(nullptr);
    InterfaceDestroy();
    core.reset();
}

}  // namespace
