// Attribute views in real windows, driven from outside by tests/app/qt/check_views.sh: three
// objects shown in cascaded views of an MDI area, one holding visuals of a parameter whose
// function the user may choose with the three label alignments, another a visual of
// SLOPE_ACCT_PERIOD_LENGTH whose context menu the script opens; once the script says so, a
// modal builder's view. Skipped unless the script runs it (EROVAN2_REAL_WINDOWS set).
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QMainWindow>
#include <QMdiArea>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/qt/desktop.h"
#include "app/qt/interface_qt.h"
#include "app/qt/views/attr_view_wnd.h"
#include "app/qt/views/visual_wnd.h"
#include "app/views/view_services.h"
#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/listing.h"
#include "framework/core/engine.h"
#include "framework/core/file_sys.h"
#include "framework/core/folder.h"
#include "framework/core/interface_metrics.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/core/sub_obj.h"
#include "framework/core/visual_pref.h"
#include "framework/database/memory_store.h"
#include "tests/app/desktop_root.h"

namespace {

// Kept at namespace scope so that the view factory, a lambda without captures, can reach it. The
// main window owns the area; this pointer is null until the test sets it.
QMdiArea* g_area = nullptr;

/// Runs the events until the file exists (the script's signal), at most a minute.
void WaitForFile(const std::string& path) {
    // A nested event loop instead of a sleep keeps the windows painting and taking the script's
    // input while the test waits.
    QEventLoop loop;
    QTimer poll;
    int ticks = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Ticks count while the file is missing, and the 601st ends the wait: 601 times 100 ms is
        // about a minute. The caller is not told which of the two ended it, so after a timeout the
        // test simply goes on.
        if (QFileInfo::exists(QString::fromStdString(path)) || ++ticks > 600) loop.quit();
    });
    poll.start(100);
    loop.exec();
}

CSubObj* TopLevel(COrvixCore& core, const char* type, const char* name,
                  std::vector<std::unique_ptr<CSubObj>>& kept) {
    // The vector owns the object and the caller gets a borrowed pointer. Growing the vector moves
    // the owners and not the objects, so pointers returned earlier stay valid until it is cleared.
    kept.push_back(
        std::make_unique<CSubObj>(&core, type, nullptr, nullptr, 0, OBJC_TOP_LEVEL | OBJC_NO_START_FN));
    kept.back()->SetFilename(name);
    return kept.back().get();
}

/// The type laid out in a general folder alone whose cells hold the name (when given) as a
/// kind the layout makes no element for, so that the test's own visuals stand there; the
/// name's preference in the folder.
CVisualPref* LayOut(COrvixCore& core, const char* type, const char* name, int row, int col, int rows, int cols) {
    CObjectPref* prefs = core.CurrentTemplate()->GetObjectPref(type);
    // Folders the template already had for the type are dropped, so the view has GENERAL alone to
    // lay out.
    prefs->folders.clear();
    CFolder* general = prefs->GetFolder("GENERAL");
    // Without a name the folder stays empty and null comes back, so a caller may use the result
    // just when it gave a name.
    if (!name) return nullptr;
    auto pref = std::make_unique<CVisualPref>(general);
    pref->CtrlType = VK_STATIC;
    pref->name = name;
    // Ownership of the preference passes to the folder here; from now on the returned pointer is
    // the one to use.
    CVisualPref* kept = general->SetVisualPref(name, std::move(pref), false);
    general->SetArea(name, row, col, rows, cols);
    return kept;
}

/// A visual of the parameter at a cell of the view's canvas.
CVisual* Place(CAttrView* view, CSubObj* object, const char* name, int row, int col, int alignment,
               CVisualPref& pref) {
    auto* window = dynamic_cast<CAttrViewWnd*>(view);
    // GA_CREATE asks for the parameter to be made when the object does not hold it yet.
    CAttr* attr = object->GetAttr(name, GA_CREATE);
    if (!window || !attr) return nullptr;
    const InterfaceMetrics& metrics = InterfaceMetricsRecord();
    // The caller's preference is written to, and the three erodibility visuals share one. That
    // works because these values are the same at each call; a size that differed would also change
    // the preference of the visuals placed before.
    pref.HeaderSize = 3;
    pref.ColsRes = 4;
    pref.RowsRes = 2;
    pref.name = name;
    // The canvas is the parent and deletes the visual, so callers must not.
    auto* visual = new CVisual(window->Canvas());
    visual->SetLabelAlignment(alignment);
    // The rectangle covers the 4 columns and 2 rows set in the preference, plus one pixel each
    // way: cells of 62 by 14 give 249 by 29.
    visual->Create(attr, &pref, view,
                   QRect(metrics.ColumnX(col), metrics.RowY(row), 4 * metrics.cellWidth + 1,
                         2 * metrics.lineHeight + 1));
    // Five columns by ten rows hold whatever the test places: the lowest visual starts at row 7
    // and ends within row 8.
    window->SetLayoutSize(5 * metrics.cellWidth, 10 * metrics.lineHeight);
    window->FitFrameToLayout();
    return visual;
}

TEST(RealWindowViews, CascadedViewsContextMenuAndModalView) {
    const char* signalDir = std::getenv("EROVAN2_REAL_WINDOWS");
    if (!signalDir) GTEST_SKIP() << "run by check_views.sh under Xvfb";
    // Held by pointer so that the test can destroy the core itself at the end, after the views and
    // objects that use it.
    auto core = std::make_unique<COrvixCore>();
    ASSERT_EQ(testenv::StartDesktopCore(*core, testenv::DesktopDataRoot("real-window-views"), {}), core.get())
        << OrvixGetLastError(nullptr);
    DesktopInstall();
    // A database to write to, so that the user may edit.
    core->FileSys().AttachStore(std::make_unique<CMemoryStore>(), "memory");
    QMainWindow window;
    window.setWindowTitle("Erovan2 views");
    g_area = new QMdiArea;
    window.setCentralWidget(g_area);
    window.resize(1100, 760);
    window.show();
    ASSERT_TRUE(InterfaceInit(window));
    core->Engine().SetAutocalc(0);
    // ShowView is given just the object, so the factory has to be in place before the first call;
    // it passes on whether the view is to be modal.
    SetViewFactory([](CSubObj*, bool modal) { return MakeViewWindow(g_area, modal); });

    for (const auto& [key, text] :
         std::vector<std::pair<const char*, const char*>>{{"SOIL", "Soil"},
                                                          {"MANAGEMENT", "Management"},
                                                          {"ERODIBILITY", "Erodibility"},
                                                          {"SLOPE_ACCT_PERIOD_SUB_OBJ", "Accounting periods"},
                                                          {"SLOPE_ACCT_PERIOD_LENGTH", "Period length"},
                                                          {"MAN_STRIP_BUILD_OBJ", "Strip builder"}})
        core->Titles().Session().Store(key, text);
    std::vector<std::unique_ptr<CSubObj>> kept;
    CSubObj* soil = TopLevel(*core, "SOIL", "soils\\Default", kept);
    CSubObj* periods = TopLevel(*core, "SLOPE_ACCT_PERIOD_SUB_OBJ", "profiles\\periods", kept);
    CSubObj* management = TopLevel(*core, "MANAGEMENT", "managements\\corn\\no-till", kept);
    // The layouts are set before the views are made from them. Rows 1 to 8 are reserved for
    // erodibility, enough for three visuals of two rows at rows 1, 4 and 7.
    CVisualPref& erodibilityPref = *LayOut(*core, "SOIL", "ERODIBILITY", 1, 0, 8, 4);
    CVisualPref& length = *LayOut(*core, "SLOPE_ACCT_PERIOD_SUB_OBJ", "SLOPE_ACCT_PERIOD_LENGTH", 2, 0, 2, 4);
    // Management gets an empty folder, as its view is there just to take part in the cascade.
    LayOut(*core, "MANAGEMENT", nullptr, 0, 0, 0, 0);
    for (CSubObj* object : {soil, management, periods}) ASSERT_EQ(ShowView(object), 1);
    CAttrView* soilView = CAttrView::ViewOf(soil);
    ASSERT_NE(Place(soilView, soil, "ERODIBILITY", 1, 0, CVisual::LABEL_LEFT, erodibilityPref), nullptr);
    ASSERT_NE(Place(soilView, soil, "ERODIBILITY", 4, 0, CVisual::LABEL_RIGHT, erodibilityPref), nullptr);
    ASSERT_NE(Place(soilView, soil, "ERODIBILITY", 7, 0, CVisual::LABEL_CENTRED, erodibilityPref), nullptr);
    CAttr* erodibility = soil->GetAttr("ERODIBILITY", GA_CREATE);
    EXPECT_TRUE(erodibility->CanUserChangeFn(false)) << "its label shows the triangle";
    CAttrView* managementView = CAttrView::ViewOf(management);
    // No visual is placed here, so the size that Place would set is given by hand: 310 by 140
    // pixels.
    dynamic_cast<CAttrViewWnd*>(managementView)->SetLayoutSize(5 * 62, 10 * 14);
    dynamic_cast<CAttrViewWnd*>(managementView)->FitFrameToLayout();
    CAttrView* periodsView = CAttrView::ViewOf(periods);
    CVisual* shown =
        Place(periodsView, periods, "SLOPE_ACCT_PERIOD_LENGTH", 2, 0, CVisual::LABEL_LEFT, length);
    ASSERT_NE(shown, nullptr);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    std::printf("CASCADED\n");
    std::fflush(stdout);
    WaitForFile(std::string(signalDir) + "/step0");
    // The soil was shown first and the later views may cover it, so it is raised before the script
    // looks at it.
    soilView->BringToFront();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    std::printf("SOIL\n");
    std::fflush(stdout);
    WaitForFile(std::string(signalDir) + "/step1");
    periodsView->BringToFront();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    // Taken after the view was raised, so that a click at this screen point meets the visual and
    // not a window above it.
    const QPoint centre = shown->mapToGlobal(shown->rect().center());
    std::printf("VISUAL=%d %d\nREADY\n", centre.x(), centre.y());
    std::fflush(stdout);
    WaitForFile(std::string(signalDir) + "/step2");

    // The builder gets no layout and an empty file name. ShowView returns while the modal view is
    // still open, which lets the test announce it and wait.
    CSubObj* builder = TopLevel(*core, "MAN_STRIP_BUILD_OBJ", "", kept);
    ASSERT_EQ(ShowView(builder), 1);
    EXPECT_EQ(core->modalObj, builder);
    QApplication::processEvents();
    std::printf("MODAL\n");
    std::fflush(stdout);
    WaitForFile(std::string(signalDir) + "/done");
    // The view is looked up after the script's last signal, so it must still be open then.
    auto* modal = dynamic_cast<CAttrViewWnd*>(CAttrView::ViewOf(builder));
    ASSERT_NE(modal, nullptr);
    std::printf("MODAL_CAPTION=%s AT=%d,%d\n", modal->Frame()->windowTitle().toUtf8().constData(),
                modal->Frame()->x(), modal->Frame()->y());
    // The loop runs over a copy, because destroying a frame takes its view out of the list being
    // walked.
    for (CAttrView* view : std::vector<CAttrView*>(CAttrView::Views())) view->DestroyFrame();
    QApplication::processEvents();
    EXPECT_TRUE(CAttrView::Views().empty());
    SetViewFactory(nullptr);
    // The objects were built with a pointer to the core, so they go before it, and after the views
    // that show them.
    kept.clear();
    core.reset();
}

}  // namespace
