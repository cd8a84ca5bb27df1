// The main frame on a started core: the dialog bar's "Auto update" through the command list
// and back with Undo, the box following the function API's switch, the Edit menu's Undo text,
// the caption set again only after an access change, the panes' widths and database bitmap,
// the progress control through the function API on the frame's status bar, and the help
// window over the committed fixture (what the listing tool finds, the dictionary page shown,
// links and images that would leave the file loading nothing) and a missing help file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>
#include <QCheckBox>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <set>

#include "app/cmd_autocalc.h"
#include "app/main_menus.h"
#include "app/qt/desktop.h"
#include "app/qt/help_window.h"
#include "app/qt/main_frame.h"
#include "app/qt/main_statusbar.h"
#include "framework/api/orvix.h"
#include "framework/core/engine.h"
#include "framework/core/orvix_core.h"
#include "framework/database/accesses.h"
#include "framework/util/session_log.h"
#include "platform/mfc/qt/command_ui_qt.h"
#include "tests/app/desktop_root.h"
#include "tests/support/test_env.h"

namespace {

// Drives the main frame as a user and a script would, through clicks, menu actions and the
// function API, and checks that the widgets, the engine and the command list agree afterwards.
// Each test gets a fresh core and a shown frame, with the desktop's window hooks routed to that
// frame through this pointer. The hooks look the pointer up when they are called, so it must be
// set before they can fire and they must be removed before it is cleared. Tests that expect a
// message box arm a closer first, because the box blocks its caller.
CMainFrame* g_frame = nullptr;

// Polls every 20 ms for a modal widget, counts it in seen and closes it. It must be called before
// the action that opens the box, since that action returns only after the box has gone. The timer
// runs later, inside the box's own event loop, so seen has to outlive it.
void CloseNextModal(int* seen) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, ticks, seen] {
        QWidget* modal = QApplication::activeModalWidget();
        // Only ticks without a modal are counted, so the poll gives up after 250 of them, about 5
        // seconds, and leaves seen unchanged.
        if (!modal && ++*ticks < 250) return;
        // Stopping before the close limits the helper to one box; a second one would need another
        // call.
        timer->stop();
        timer->deleteLater();
        if (!modal) return;
        ++*seen;
        modal->close();
    });
    timer->start();
}

std::string Fixture() { return testenv::SourceDir() + "/tests/app/qt/help_fixture.chm"; }

class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        DesktopInstall();
        // The test's name in the folder name keeps the data of one test apart from that of the
        // next.
        root = testenv::DesktopDataRoot("main-frame-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        core = std::make_unique<COrvixCore>();
        ASSERT_EQ(testenv::StartDesktopCore(*core, root, {}), core.get()) << OrvixGetLastError(nullptr);
        frame = std::make_unique<CMainFrame>();
        g_frame = frame.get();
        DesktopWindowHooks hooks;
        // The hooks capture nothing and read g_frame on each call, so they hold no pointer to a
        // frame that has been destroyed.
        hooks.autocalcBar = [](bool on) { g_frame->SetAutocalcBar(on); };
        hooks.statusbar = []() -> void* { return g_frame->Statusbar(); };
        hooks.progress = [](const NotifyProgress& request) { return g_frame->Statusbar()->Progress(request); };
        DesktopSetWindowHooks(hooks);
        frame->resize(900, 500);
        frame->show();
        // Automatic update starts on, which is the state the first checks of the box and the Calc
        // button rely on.
        core->Engine().SetAutocalc(AUTOCALC_ON);
    }
    void TearDown() override {
        // The hooks go first, so that nothing the frame or the core does while closing can reach a
        // null g_frame. The frame then goes before the core it was built on.
        DesktopSetWindowHooks({});
        g_frame = nullptr;
        frame.reset();
        core.reset();
    }
    std::string root;
    std::unique_ptr<COrvixCore> core;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(MainFrameTest, AutoUpdateBoxUndoAndTheFunctionApi) {
    QCheckBox* box = frame->AutoUpdateBox();
    ASSERT_TRUE(box->isChecked());
    EXPECT_FALSE(frame->CalcShown());
    // One click must show in three places: the engine's switch, the box itself and the Calc
    // button, which appears only while automatic update is off.
    box->click();
    EXPECT_EQ(core->Engine().AutoUpdate(), 0);
    EXPECT_FALSE(box->isChecked());
    EXPECT_TRUE(frame->CalcShown());
    // The Edit menu's Undo names the command.
    QAction* undo = frame->MenuAction(CMD_UNDO);
    // An action's text and enabled state are refreshed by this call through the frame's command
    // chain, so it is repeated after each change before the action is read.
    RUpdateActions({undo}, frame->Chain());
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_EQ(undo->text().toStdString(), "&Undo Autocalc Off\tCtrl+Z");
    undo->trigger();
    EXPECT_EQ(core->Engine().AutoUpdate(), 1);
    EXPECT_TRUE(box->isChecked());
    EXPECT_FALSE(frame->CalcShown());
    RUpdateActions({undo}, frame->Chain());
    EXPECT_FALSE(undo->isEnabled());
    QAction* redo = frame->MenuAction(CMD_REDO);
    RUpdateActions({redo}, frame->Chain());
    // Redo carries the title of the command just undone, so it still says "Off" although automatic
    // update is on again.
    EXPECT_EQ(redo->text().toStdString(), "&Redo Autocalc Off\tCtrl+Y");

    // The function API's switch reaches the box.
    OrvixEngineSetAutorun(OrvixGetEngine(core.get()), 0);
    EXPECT_FALSE(box->isChecked());
    OrvixEngineSetAutorun(OrvixGetEngine(core.get()), 1);
    EXPECT_TRUE(box->isChecked());
    // Calc, shown while automatic update is off, runs once without switching.
    OrvixEngineSetAutorun(OrvixGetEngine(core.get()), 0);
    ASSERT_TRUE(frame->CalcShown());
    frame->CalcButton()->click();
    EXPECT_EQ(core->Engine().AutoUpdate(), 0);
    // The run leaves the switch at 0 but is still recorded as a command, which is why Undo has an
    // entry here.
    ASSERT_NE(core->Commands().UndoCommand(), nullptr);
    EXPECT_STREQ(core->Commands().UndoCommand()->GetTitle(), "Run Once");
}

TEST_F(MainFrameTest, MenusFollowTheProfileAndLaterCommandsStayDisabled) {
    const CMenu* model = frame->MenuModel();
    ASSERT_NE(model, nullptr);
    // The check works both ways: an item is in the menu exactly when its access level is at least
    // 1, so both a missing permitted item and a present forbidden one fail.
    for (const AccessGuard& guard : AccessGuardedCommands())
        for (unsigned id : guard.commands)
            EXPECT_EQ(model->FindItem(id) != nullptr, AccessLevelOf(guard.name, ACCESS_MODE_PARAM) >= 1) << guard.name;
    // The Help popup is the bar's last, with the archive items at its end.
    EXPECT_EQ(frame->menuBar()->actions().back()->text().toStdString(), "&Help");
    const struct {
        unsigned id;
        bool enabled;
    } cases[] = {{CMD_DUMP_WEB, true},         {CMD_CREATE_ARCHIVE, false}, {CMD_DIFF_ARCHIVES, false},
                 {CMD_VALIDATE_REPORTS, true}, {CMD_VALIDATE_FOLDER, true}, {CMD_REPORT_OPEN_FILESET, true},
                 {CMD_REPORT_EXTRACT_FILESET, true}, {CMD_HELP_FILE, true}, {CMD_REFRESH, true},
                 {CMD_OPEN_FILESET, true},     {CMD_AUTO_UPDATE, true}};
    for (const auto& c : cases) {
        QAction* action = frame->MenuAction(c.id);
        RUpdateActions({action}, frame->Chain());
        EXPECT_EQ(action->isEnabled(), c.enabled) << c.id;
    }
    QAction* autoUpdate = frame->MenuAction(CMD_AUTO_UPDATE);
    EXPECT_TRUE(autoUpdate->isChecked());
}

TEST_F(MainFrameTest, CaptionFollowsAccessChangesOnly) {
    frame->UpdateFrameTitle();
    EXPECT_EQ(frame->windowTitle().toStdString(), "Erovan2");
    // The odd title serves as a marker: had either call below set the caption again, the marker
    // would be gone.
    frame->setWindowTitle("typed over");
    frame->UpdateFrameTitle();  // the same profile
    EXPECT_EQ(frame->windowTitle().toStdString(), "typed over");
    frame->RefreshFromProfile();
    EXPECT_EQ(frame->windowTitle().toStdString(), "typed over");
}

TEST_F(MainFrameTest, PanesAndProgressThroughTheFunctionApi) {
    frame->UpdateStatusPanes();
    CMainStatusbar* bar = frame->Statusbar();
    EXPECT_EQ(bar->PaneText(1), core->Accesses().ActiveName());
    EXPECT_EQ(bar->PaneBitmap(3), static_cast<unsigned>(BITMAP_NO_DATABASE));
    // The limit is a third of half the bar in whole pixels: a bar 900 wide allows 150 for each
    // pane.
    for (int pane = 1; pane <= 3; ++pane) EXPECT_LE(bar->PaneWidth(pane), bar->width() / 2 / 3) << pane;
    // SetPane returns 1 when the pane changes and 0 when it already shows the same. Only the part
    // after the last backslash is kept, so the second call, with the bare name, counts as no
    // change.
    EXPECT_EQ(bar->SetPane(3, "folder\\longer database name", BITMAP_FILE_WRITABLE), 1);
    EXPECT_EQ(bar->PaneText(3), "longer database name");
    EXPECT_EQ(bar->SetPane(3, "longer database name", BITMAP_FILE_WRITABLE), 0);

    void* handle = OrvixGetStatusbar(core.get());
    ASSERT_EQ(handle, static_cast<void*>(bar));
    // Before a progress bar is created, the range, step and destroy calls answer -1, while StepIt
    // answers 0, which is also a valid position.
    EXPECT_EQ(OrvixProgressSetRange(handle, 0, 10), -1);
    EXPECT_EQ(OrvixProgressSetStep(handle, 2), -1);
    EXPECT_EQ(OrvixProgressStepIt(handle), 0);
    EXPECT_EQ(OrvixProgressDestroy(handle), -1);
    EXPECT_EQ(OrvixProgressCreate(handle, 0, 10, 4), 1);
    ASSERT_NE(bar->ProgressBar(), nullptr);
    // StepIt returns the position before the step. With a step of 4 from 0 the calls give 0 and
    // then 4, and the bar stands at 8.
    EXPECT_EQ(OrvixProgressStepIt(handle), 0);
    EXPECT_EQ(OrvixProgressStepIt(handle), 4);
    EXPECT_EQ(bar->ProgressBar()->value(), 8);
    // Widening the range keeps the position, so the next step of 5 returns 8 and moves the bar to
    // 13.
    EXPECT_EQ(OrvixProgressSetRange(handle, 0, 20), 1);
    EXPECT_EQ(bar->ProgressBar()->maximum(), 20);
    EXPECT_EQ(OrvixProgressSetStep(handle, 5), 1);
    EXPECT_EQ(OrvixProgressStepIt(handle), 8);
    EXPECT_EQ(bar->ProgressBar()->value(), 13);
    EXPECT_EQ(OrvixProgressDestroy(handle), 1);
    EXPECT_EQ(bar->ProgressBar(), nullptr);
    EXPECT_EQ(OrvixProgressSetRange(handle, 0, 10), -1);
}

TEST_F(MainFrameTest, HelpWindowStaysInsideTheFile) {
    // What the listing tool finds is what the reader finds.
    std::set<std::string> listed;
    // If the tool cannot be run, the set stays empty and the comparisons below fail instead of
    // passing unnoticed.
    if (FILE* pipe = popen(("enum_chmLib '" + Fixture() + "' 2>/dev/null").c_str(), "r")) {
        char line[512];
        while (fgets(line, sizeof line, pipe)) {
            std::string text(line);
            // The object's path runs from the first slash to the last character before the line
            // end, so a line ending in "/pic.png" gives just that.
            const size_t slash = text.find('/');
            if (text.find("normal file") != std::string::npos && slash != std::string::npos)
                listed.insert(text.substr(slash, text.find_last_not_of("\r\n") + 1 - slash));
        }
        pclose(pipe);
    }
    std::unique_ptr<CChmFile> file = CChmFile::Open(Fixture());
    ASSERT_NE(file, nullptr);
    const std::vector<std::string> objects = file->Objects();
    // Both sides are compared as sets, so the order in which the reader lists the objects does not
    // matter.
    EXPECT_EQ(std::set<std::string>(objects.begin(), objects.end()), listed);
    EXPECT_EQ(listed, (std::set<std::string>{"/index.htm", "/manual/dictionary/X.htm", "/pic.png"}));

    // The address is the help file's path, then "::", then the topic inside the file.
    CHelpWindow* window = ShowHtmlHelp(frame.get(), Fixture() + "::/manual/dictionary/X.htm");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Topic(), "/manual/dictionary/X.htm");
    EXPECT_NE(window->toPlainText().toStdString().find("Dictionary page X"), std::string::npos);
    // The window logs what its page asked for, with "!" in front of each request it turned down.
    // The loop below allows no third case: a request is either marked so or names an object of the
    // file.
    std::set<std::string> asked(window->Requests().begin(), window->Requests().end());
    EXPECT_TRUE(asked.count("/pic.png"));
    EXPECT_TRUE(asked.count("!http://127.0.0.1:9/remote.png"));
    EXPECT_TRUE(asked.count("!../../../../etc/passwd"));
    for (const std::string& request : window->Requests())
        EXPECT_TRUE(request[0] == '!' || objects.end() != std::find(objects.begin(), objects.end(), request)) << request;
    // Links out of the file go nowhere; one inside goes there.
    for (const char* link : {"http://127.0.0.1:9/page.htm", "../../etc/passwd", "file:///etc/passwd", "/etc/passwd"}) {
        // The signal is emitted directly, so the handler is tested without having to find the link
        // on the page.
        emit window->anchorClicked(QUrl(QString::fromUtf8(link)));
        EXPECT_EQ(window->Topic(), "/manual/dictionary/X.htm") << link;
    }
    // The link is resolved against the current topic: two levels up from "/manual/dictionary/" is
    // the root, which gives "/index.htm".
    emit window->anchorClicked(QUrl("../../index.htm"));
    EXPECT_EQ(window->Topic(), "/index.htm");
    // No topic: the first page.
    CHelpWindow* first = ShowHtmlHelp(frame.get(), Fixture());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Topic(), "/index.htm");
}

TEST_F(MainFrameTest, DatabasePaneClickWithoutADatabaseGetsTheRearrangementsMessage) {
    // The pane's widget is found by its object name, which is the pane's number written as text.
    QWidget* pane = frame->Statusbar()->findChild<QWidget*>(QString::number(PANE_DATABASE));
    ASSERT_NE(pane, nullptr);
    int boxes = 0;
    CloseNextModal(&boxes);
    QTest::mouseClick(pane, Qt::LeftButton);
    EXPECT_EQ(boxes, 1);
    EXPECT_NE(testenv::ReadFile(core->Logs().Path(LOG_HIST)).find("ERR_DB_NONE_OPEN"), std::string::npos);
}

TEST_F(MainFrameTest, MissingHelpFileSaysSo) {
    int boxes = 0;
    CloseNextModal(&boxes);
    EXPECT_EQ(ShowHtmlHelp(frame.get(), root + "/absent.chm::/index.htm"), nullptr);
    EXPECT_EQ(boxes, 1);
    // The box's wording is not checked; the history log holds the message's key, which shows that
    // it was the right one.
    const std::string log = testenv::ReadFile(core->Logs().Path(LOG_HIST));
    EXPECT_NE(log.find("ERR_HTMLHELP_MISSING"), std::string::npos);
}

}  // namespace
