// The graph window on a copy of the example database: daily and two-dimensional parameters of
// the example profile opened as graphs in an MDI area (placed, titled, one per parameter),
// drawn (bars in the series colours, an all-missing parameter with axes and labels only),
// printed to PDF and read back by pdftotext and pdftoppm, retitled after a value change, and
// closed by code 4098 and by closing the profile. Under Xvfb (check_graph.sh sets
// EROVAN2_GRAPH_WINDOW to a signal folder) the daily graph stays up for a screenshot.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/desktop_notify.h"
#include "app/qt/interface_qt.h"
#include "app/qt/views/attr_view_wnd.h"
#include "app/qt/views/graph_wnd.h"
#include "app/qt/views/visual_wnd.h"
#include "app/views/graph_layout.h"
#include "app/views/graph_services.h"
#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/float_attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/core/visual_pref.h"
#include "framework/util/notify.h"
#include "tests/app/desktop_root.h"

namespace {

const char* kProfile = "profiles\\Example data\\Corn, sandy loam over clay, 250 ft (example)";
// Global so that the lambda given to InstallGraphWindows can reach it without a capture. The main
// window owns the area once it is the central widget.
QMdiArea* g_area = nullptr;

/// The desktop's callback with the graph's answers first.
int GraphThenDesktop(int code, void* data) {
    // The answer alone cannot tell whether the graph took the code, since any number may be a real
    // answer. The flag decides whether the desktop's callback is asked.
    bool handled = false;
    const int answer = AnswerGraphNotice(code, data, handled);
    return handled ? answer : DesktopNotify(code, data);
}

// Collects standard output only and drops the exit status, so a command that fails or cannot start
// simply gives little or no text. Callers put paths in single quotes, so a path must not contain
// one.
std::string RunCommand(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// Checks every 100 ms and gives up on the 601st check, after about a minute. The running event
// loop keeps the windows painted while the script takes its picture. It returns in the same way
// whether the file came or not.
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

/// Distinct colours of the image's pixels that are one of the first series colours.
std::set<QRgb> SeriesColoursIn(const QImage& image, int series) {
    std::set<QRgb> wanted, found;
    for (int i = 0; i < series; ++i) {
        const uint32_t c = GraphSeriesColour(i);
        // The series colour keeps red in its lowest byte, then green, then blue, the reverse of
        // QRgb. So 0x0000FF becomes qRgb(255, 0, 0).
        wanted.insert(qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    }
    // Only exact matches count, so blended edge pixels are ignored. Setting the alpha bits makes
    // the pixel comparable to qRgb, which is always opaque.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (wanted.count(image.pixel(x, y) | 0xFF000000u)) found.insert(image.pixel(x, y) | 0xFF000000u);
    return found;
}

/// Runs answer on the next modal dialog or popup menu once it is up (at most ten seconds).
void WhenUp(std::function<void(QWidget*)> answer) {
    auto* poll = new QTimer;
    // Shared between copies of the callback and kept alive after this function has returned.
    auto ticks = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, ticks, answer] {
        QWidget* up = QApplication::activePopupWidget();
        if (!up) up = QApplication::activeModalWidget();
        // At 50 ms a tick the 200th tick comes after 10 seconds. It falls through, stops the timer
        // and, with nothing up, ends without calling answer.
        if (!up && ++*ticks < 200) return;
        // Stopped before answer runs, since an answer that processes events would let the timer
        // fire again and be called twice. The timer is inside its own signal here, so it is
        // deleted later and not at once.
        poll->stop();
        poll->deleteLater();
        if (up) answer(up);
    });
    poll->start(50);
}

class GraphWindows : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string root = testenv::DesktopDataRoot("graph-windows");
        ASSERT_EQ(testenv::StartDesktopCore(core, root, {}), &core) << OrvixGetLastError(nullptr);
        // Replaces the callback before the profile is opened, so the graph code sees each notice
        // about its attributes.
        core.SetNotifyCallback(GraphThenDesktop);
        core.Engine().SetAutocalc(1);
        const std::filesystem::path example =
            std::filesystem::path(testenv::LibOrvixPath()).parent_path() / "example" / "example.gdb";
        if (!std::filesystem::exists(example)) GTEST_SKIP() << "no example database";
        database = root + "/example.gdb";
        std::filesystem::copy_file(example, database, std::filesystem::copy_options::overwrite_existing);
        ASSERT_EQ(OrvixDatabaseOpen(OrvixGetDatabase(&core), database.c_str()), 1) << OrvixGetLastError(nullptr);
        profile = OrvixFilesOpen(OrvixGetFiles(&core), kProfile, 0);
        ASSERT_NE(profile, nullptr) << OrvixGetLastError(nullptr);
        window.setWindowTitle("Erovan2 graph");
        g_area = new QMdiArea;
        window.setCentralWidget(g_area);
        window.resize(1100, 760);
        window.show();
        InterfaceInit(window);
        InstallGraphWindows([] { return g_area; });
    }
    // Closing the profile must take the open graphs with it, so the area is checked after the
    // close and one round of events. The area getter is removed last, before the window is
    // destroyed.
    void TearDown() override {
        if (profile) OrvixFileClose(profile);
        QApplication::processEvents();
        if (g_area) EXPECT_TRUE(g_area->subWindowList().isEmpty()) << "the graphs go with the profile";
        InstallGraphWindows(nullptr);
    }
    // Returns null when the parameter is missing or not numeric. The pending calculations are
    // finished before returning, so callers can read values at once.
    CNum* Graphed(const char* name) {
        auto* number = dynamic_cast<CNum*>(GetParamEx(name, profile, 3));
        OrvixEngineFinishUpdates(OrvixGetEngine(&core));
        return number;
    }
    // Draws at a size the test picks, independent of the small frame on the screen.
    QImage Drawn(CGraphView* view, int w, int h) {
        QImage image(w, h, QImage::Format_RGB32);
        QPainter painter(&image);
        view->DrawGraph(painter, QRect(0, 0, w, h), false);
        return image;
    }

    // Members are destroyed in reverse order, so the window and the views in it go before the core
    // that owns the attributes they show.
    COrvixCore core;
    std::string database;
    CFileObj* profile = nullptr;
    QMainWindow window;
    CVisualPref pref{nullptr};
};

TEST_F(GraphWindows, DailyAndLayeredGraphsOpenDrawPrintAndClose) {
    CNum* daily = Graphed("SLOPE_SIM_DAY_SOIL_LOSS_RATE");
    CNum* layered = Graphed("SLOPE_SIM_DAY_NET_SIZE_CLASS_MASS_P_WIDTH");
    ASSERT_NE(daily, nullptr);
    ASSERT_NE(layered, nullptr);
    // Read straight from the attributes as the reference for what the windows and the printed page
    // must show.
    const GraphData dailyData = ReadGraphData(daily), layeredData = ReadGraphData(layered);
    ASSERT_GT(dailyData.indexCount, 30) << "a day per index, count " << daily->GetCount();
    ASSERT_TRUE(dailyData.anyValue);
    EXPECT_GT(dailyData.vmax, 0);
    ASSERT_GE(layeredData.seriesCount, 2) << "a series per size class";
    ASSERT_GT(layeredData.indexCount, 30);

    OpenGraph(daily, &pref);
    CGraphFrame* frame = daily->GraphFrame();
    ASSERT_NE(frame, nullptr);
    CGraphView* view = daily->GraphView();
    ASSERT_EQ(frame->View(), view);
    EXPECT_EQ(frame->geometry(), QRect(400, 240, 260, 240));
    EXPECT_EQ(frame->windowTitle().toStdString(), GraphTitle(daily));
    EXPECT_NE(frame->windowTitle().indexOf("Corn, sandy loam over clay, 250 ft (example)"), -1);
    // Returns true because a graph already exists for the parameter; the count of one below shows
    // that no second frame was made.
    EXPECT_TRUE(ShowOpenGraph(daily)) << "a second Graph brings the window back";
    EXPECT_EQ(g_area->subWindowList().size(), 1);

    // The daily graph's bars are drawn in the first series colour.
    EXPECT_EQ(SeriesColoursIn(Drawn(view, 800, 500), 1).size(), 1u);

    // Copied as a bitmap of the frame.
    QApplication::clipboard()->clear();
    EXPECT_TRUE(frame->CopyBitmap());
    // The clipboard was cleared first, so an image left there earlier cannot pass for this one.
    EXPECT_EQ(QApplication::clipboard()->image().size(), frame->size());

    // Printed to PDF: one page whose text holds the title and the legend.
    const std::string pdf = testenv::MakeDir("graph-print") + "/daily.pdf";
    ASSERT_TRUE(frame->PrintToPdf(QString::fromStdString(pdf)));
    // Writing the PDF is asserted in any case; reading it back depends on the tools being
    // installed.
    if (testenv::HaveTool("pdftotext")) {
        const std::string text = RunCommand("pdftotext -layout '" + pdf + "' -");
        EXPECT_NE(text.find("Corn, sandy loam over clay"), std::string::npos) << text;
        // The legend gives the range of the index as its first and last label in brackets.
        const std::string legend =
            "(" + dailyData.indexLabels.front() + " - " + dailyData.indexLabels.back() + ")";
        EXPECT_NE(text.find(legend), std::string::npos) << legend << "\n" << text;
        // sed keeps only the number from the Pages line and ends it with a newline, hence the
        // expected text.
        EXPECT_EQ(RunCommand("pdfinfo '" + pdf + "' | sed -n 's/^Pages: *//p'"), "1\n");
    }
    if (const char* out = std::getenv("EROVAN2_GRAPH_OUTPUT"); out && testenv::HaveTool("pdftoppm"))
        RunCommand("pdftoppm -png -r 60 -singlefile '" + pdf + "' '" + std::string(out) + "/graph_printed'");

    if (const char* signalDir = std::getenv("EROVAN2_GRAPH_WINDOW")) {
        frame->setGeometry(20, 20, 900, 600);
        // Lets the frame lay itself out and paint at its new size before the ready line is
        // printed.
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        std::printf("GRAPH_READY\n");
        // Output to a pipe is buffered, so without the flush the waiting script might not see the
        // line until the test ends.
        std::fflush(stdout);
        WaitForFile(std::string(signalDir) + "/step0");
    }

    // The two-dimensional graph: one colour per size class; its second window leaves the first alone.
    OpenGraph(layered, &pref);
    ASSERT_NE(layered->GraphView(), nullptr);
    EXPECT_EQ(g_area->subWindowList().size(), 2);
    // Two colours are enough to prove separate series. Asking for all of them would fail if one
    // class had bars too small to see or covered by others.
    EXPECT_GE(SeriesColoursIn(Drawn(layered->GraphView(), 800, 500), layeredData.seriesCount).size(), 2u);
    if (const char* signalDir = std::getenv("EROVAN2_GRAPH_WINDOW")) {
        layered->GraphFrame()->setGeometry(120, 60, 900, 600);
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        std::printf("LAYERED_READY\n");
        std::fflush(stdout);
        WaitForFile(std::string(signalDir) + "/step1");
    }

    // A value change retitles through code 4097.
    frame->setWindowTitle("stale");
    CAttr* cover = layered;
    const double before = cover->GetFloatAt(0, 70, "");
    cover->SetFloat(before + 1, 0, 0, 70, "");
    EXPECT_NE(layered->GraphFrame()->windowTitle(), "stale");
    frame->setWindowTitle("stale");
    // The code is sent by hand, so this checks the answer to the notice without depending on a
    // calculation to raise it.
    core.Notify(NOTIFY_ATTR_CHANGED, daily);
    EXPECT_EQ(frame->windowTitle().toStdString(), GraphTitle(daily));

    // Code 4098 closes the graph and clears both links.
    core.Notify(NOTIFY_ATTR_DESTROYED, daily);
    EXPECT_EQ(daily->GraphFrame(), nullptr);
    EXPECT_EQ(daily->GraphView(), nullptr);
    EXPECT_EQ(g_area->subWindowList().size(), 1);

    // The profile closes with the layered graph open: no frame is left.
    OrvixFileClose(profile);
    // Cleared so that TearDown does not close the profile a second time.
    profile = nullptr;
    QApplication::processEvents();
    EXPECT_TRUE(g_area->subWindowList().isEmpty());
}

TEST_F(GraphWindows, GraphFromTheVisualsMenuPrintsThroughThePrinterDialogAndPreview) {
    CNum* layered = Graphed("SLOPE_SIM_DAY_NET_SIZE_CLASS_MASS_P_WIDTH");
    ASSERT_NE(layered, nullptr);
    const GraphData data = ReadGraphData(layered);
    ASSERT_GE(data.seriesCount, 2);

    // The user's road: a visual of the parameter in the profile's view, its context menu, "Graph".
    auto* view = dynamic_cast<CAttrViewWnd*>(MakeViewWindow(g_area, false));
    ASSERT_NE(view, nullptr);
    view->SetObj(profile);
    CVisualPref visualPref(nullptr);
    visualPref.name = "SLOPE_SIM_DAY_NET_SIZE_CLASS_MASS_P_WIDTH";
    visualPref.HeaderSize = 3;
    auto* visual = new CVisual(view->Canvas());
    ASSERT_TRUE(visual->Create(layered, &visualPref, view, QRect(0, 0, 300, 40)));
    visual->show();
    QString offered;
    // Set up before DoContextMenu, which does not return until the menu is closed.
    WhenUp([&offered](QWidget* up) {
        auto* menu = qobject_cast<QMenu*>(up);
        if (!menu) {
            // Anything but a menu is closed, so the test fails at the assert below and does not
            // hang.
            up->close();
            return;
        }
        for (QAction* action : menu->actions()) {
            // Collected for the failure message, to show what the menu held if "Graph" was not
            // found.
            offered += action->text() + "|";
            // The mnemonic marker is removed from a copy of the text, so "&Graph" and "Graph" both
            // match.
            if (action->text().remove('&') == "Graph") {
                menu->setActiveAction(action);
                // A Return key on the active entry both triggers it and closes the menu, as for a
                // user. Calling trigger() would leave the menu open and the test waiting.
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(menu, &press);
                return;
            }
        }
        menu->close();
    });
    visual->DoContextMenu(visual->mapToGlobal(QPoint(10, 10)));
    ASSERT_NE(layered->GraphFrame(), nullptr) << "offered: " << offered.toStdString();
    CGraphFrame* frame = layered->GraphFrame();
    EXPECT_EQ(frame->mdiArea(), g_area);
    EXPECT_EQ(frame->windowTitle().toStdString(), GraphTitle(layered));

    // Print: the printer dialog comes up on a printer that writes a PDF file, and its OK prints one page.
    const std::string folder = testenv::MakeDir("graph-printer");
    const std::string pdf = folder + "/layered.pdf";
    // With PDF output the dialog and the printing need no real printer.
    frame->Printer().setOutputFormat(QPrinter::PdfFormat);
    frame->Printer().setOutputFileName(QString::fromStdString(pdf));
    bool dialogShown = false;
    WhenUp([&dialogShown](QWidget* up) {
        auto* dialog = qobject_cast<QPrintDialog*>(up);
        dialogShown = dialog != nullptr;
        if (dialog) dialog->accept();
        else up->close();
    });
    // Returns only when the dialog has been answered and the page written, so the file can be
    // checked right after.
    frame->OnCommand(57607);
    EXPECT_TRUE(dialogShown);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    if (testenv::HaveTool("pdftotext")) {
        const std::string text = RunCommand("pdftotext -layout '" + pdf + "' -");
        EXPECT_NE(text.find("Corn, sandy loam over clay"), std::string::npos) << text;
        const std::string legend = "(" + data.indexLabels.front() + " - " + data.indexLabels.back() + ")";
        EXPECT_NE(text.find(legend), std::string::npos) << legend << "\n" << text;
        EXPECT_EQ(RunCommand("pdfinfo '" + pdf + "' | sed -n 's/^Pages: *//p'"), "1\n");
    }
    if (testenv::HaveTool("pdftoppm")) {
        // The title is seen on the page, not only kept in its text: its band 3/4 inch below the
        // printable area's top, above the graph, holds dark pixels.
        const std::string png = folder + "/layered";
        RunCommand("pdftoppm -png -r 100 -singlefile '" + pdf + "' '" + png + "'");
        const QImage page(QString::fromStdString(png + ".png"));
        ASSERT_FALSE(page.isNull());
        int dark = 0;
        // At 100 dots per inch a pixel is 0.01 inch: rows 80 to 105 cover about 0.80 to 1.05 inch
        // from the top of the page, and columns start at 0.75 inch and stop at the middle.
        for (int y = 80; y < 106; ++y)
            for (int x = 75; x < page.width() / 2; ++x) dark += qGray(page.pixel(x, y)) < 128;
        // The threshold leaves room for a few stray dark pixels, while a line of text gives far
        // more.
        EXPECT_GT(dark, 30) << "the printed title is covered";
        if (const char* out = std::getenv("EROVAN2_GRAPH_OUTPUT"))
            std::filesystem::copy_file(png + ".png", std::string(out) + "/graph_printer_dialog.png",
                                       std::filesystem::copy_options::overwrite_existing);
    }

    // Cancel in the printer dialog prints nothing.
    const std::string cancelled = folder + "/cancelled.pdf";
    // A new name is needed, since the file of the first print exists and would hide the
    // difference.
    frame->Printer().setOutputFileName(QString::fromStdString(cancelled));
    // Closing a dialog counts as rejecting it, the same as Cancel.
    WhenUp([](QWidget* up) { up->close(); });
    frame->OnCommand(57607);
    EXPECT_FALSE(std::filesystem::exists(cancelled));

    // The preview lays out the one page the printer would get.
    int previewPages = -1;
    WhenUp([&previewPages](QWidget* up) {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(up);
        if (preview) {
            auto* widget = preview->findChild<QPrintPreviewWidget*>();
            if (widget) {
                // Forces the layout now, so that the page count read next is current.
                widget->updatePreview();
                previewPages = widget->pageCount();
            }
            if (const char* out = std::getenv("EROVAN2_GRAPH_OUTPUT")) {
                preview->resize(800, 700);
                QApplication::processEvents();
                preview->grab().save(QString(out) + "/graph_print_preview.png");
            }
        }
        // Closed on every path, because the command below returns only when the dialog is gone.
        up->close();
    });
    frame->OnCommand(57609);
    EXPECT_EQ(previewPages, 1);

    // The view sits in the same area and shows the profile's parameter. It must be fully deleted
    // here, or TearDown would find the area not empty; the deferred deletions are therefore sent
    // explicitly.
    view->DestroyFrame();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(GraphWindows, EveryValueMissingDrawsAxesAndLabelsOnly) {
    CNum* daily = Graphed("SLOPE_SIM_DAY_SOIL_LOSS_RATE");
    ASSERT_NE(daily, nullptr);
    ASSERT_NE(dynamic_cast<CFloat*>(daily), nullptr);
    const int count = daily->GetCount();
    ASSERT_GT(count, 0);
    // Every index is overwritten, since a single remaining number would give the graph a value to
    // draw.
    for (int i = 0; i < count; ++i) daily->SetStr("NaN", i, 0, 70, "");
    ASSERT_FALSE(ReadGraphData(daily).anyValue);
    OpenGraph(daily, &pref);
    ASSERT_NE(daily->GraphView(), nullptr);
    QImage image(800, 500, QImage::Format_RGB32);
    QPainter painter(&image);
    daily->GraphView()->DrawGraph(painter, QRect(0, 0, 800, 500), false);
    // Painting is ended before the pixels are read.
    painter.end();
    EXPECT_TRUE(SeriesColoursIn(image, 1).empty()) << "no bar";
    int dark = 0;
    // Counts pixels darker than gray level 100. With no bar colour found above, these can only
    // come from lines and text.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 100;
    EXPECT_GT(dark, 200) << "the axis and the labels are drawn";
}

TEST_F(GraphWindows, NoFrameWithoutTheMainArea) {
    // Static because the hook is passed as a plain function, so its lambda cannot capture a local.
    static std::vector<std::string> keys;
    keys.clear();
    core.SetMessageHook([](const char* text, const char*, const char*, int, unsigned, const char*) {
        keys.push_back(text ? text : "");
        return 0;
    });
    // The return type is written out because a bare nullptr would give the lambda a type that is
    // not a QMdiArea pointer.
    InstallGraphWindows([]() -> QMdiArea* { return nullptr; });
    CNum* daily = Graphed("SLOPE_SIM_DAY_SOIL_LOSS_RATE");
    ASSERT_NE(daily, nullptr);
    // Cleared again after the parameter has been read, so messages from loading or calculating do
    // not count; the single error expected below is from OpenGraph alone.
    keys.clear();
    OpenGraph(daily, &pref);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "ERR_FRAME_CREATE_FAILURE"), 1);
    EXPECT_EQ(daily->GraphFrame(), nullptr);
    EXPECT_EQ(daily->GraphView(), nullptr);
    // Removed before TearDown closes the profile, so nothing reported then is recorded.
    core.SetMessageHook(nullptr);
}

// Needs no core or database: Create must refuse before it uses either argument, first with both
// missing and then with only the attribute missing. The title of such a view is empty.
TEST(GraphViewCreate, FailsWithoutPreferenceOrAttribute) {
    CGraphView view(nullptr);
    CVisualPref pref(nullptr);
    EXPECT_FALSE(view.Create(nullptr, nullptr));
    EXPECT_FALSE(view.Create(&pref, nullptr));
    EXPECT_EQ(view.GetTitle(), "");
}

}  // namespace
