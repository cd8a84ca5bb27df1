// The desktop's widgets on the offscreen platform: the dialog bases (automation, translation
// of direct children only, the wizard's title), the show-once dialog as MessageBoxLogged and
// the framework's warning show it, the guard around a menu command, the common-dialog error
// box, and the main window's title, update pass and status text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/desktop_notify.h"
#include "app/message_logged.h"
#include "app/qt/desktop.h"
#include "app/qt/main_frame.h"
#include "app/qt/rdialog.h"
#include "app/qt/show_once_dlg.h"
#include "app/qt/window_helpers.h"
#include "framework/api/orvix.h"
#include "framework/core/orvix_core.h"
#include "framework/util/exceptions.h"
#include "framework/util/session_log.h"
#include "framework/util/show_once.h"
#include "framework/util/titles.h"
#include "platform/message_box/message_box.h"
#include "platform/mfc/qt/command_ui_qt.h"
#include "platform/mfc/qt/guarded_application.h"
#include "platform/mfc/qt/message_box_qt.h"
#include "tests/app/desktop_root.h"
#include "tests/app/qt/when_modal.h"
#include "tests/support/test_env.h"

namespace {

// Fixture for tests that open real widgets over a started core. Windows made in a test body are
// destroyed when the body returns, before TearDown drops the core, so they can still use its
// titles and logs while closing.
class DesktopWidgets : public ::testing::Test {
protected:
    // Installs the desktop's own callbacks before the core starts, so messages reach Qt dialogs
    // and not recorders. The extra arguments select modes such as automation, and the data root is
    // named after the running test.
    void Start(const std::vector<std::string>& extra = {}) {
        DesktopInstall();
        root = testenv::DesktopDataRoot("desktop-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        core = std::make_unique<COrvixCore>();
        ASSERT_EQ(testenv::StartDesktopCore(*core, root, extra), core.get()) << OrvixGetLastError(nullptr);
    }
    void TearDown() override { core.reset(); }
    std::string Commands() { return testenv::ReadFile(core->Logs().Path(LOG_HIST)); }

    std::string root;
    std::unique_ptr<COrvixCore> core;
};

// The caption and control 10 carry title keys, which initialisation replaces. Control 11 carries
// plain text with an ampersand inside, which must come through unchanged because the title table
// has no such key.
RDialogSpec SmallDialog() {
    return {200, "DLG_STR_CAPTION", {{10, RControlKind::kLabel, "DLG_STR_OK"}, {11, RControlKind::kLabel, "N&o All"}}};
}

}  // namespace

TEST_F(DesktopWidgets, DoModalUnderAutomationAnswersZeroWithoutAWindow) {
    Start({"/Automation"});
    // Adds each top-level widget's visibility as 0 or 1. The test compares the count before and
    // after, so windows already open do not matter.
    auto visibleWindows = [] {
        int count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets()) count += widget->isVisible();
        return count;
    };
    const int before = visibleWindows();
    RDialog dialog(SmallDialog());
    int shown = 0;
    // The finished signal is emitted when a dialog is closed with a result. A count of 0 shows
    // that DoModal answered without running the dialog at all.
    QObject::connect(&dialog, &QDialog::finished, [&] { ++shown; });
    EXPECT_EQ(dialog.DoModal(), 0);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(visibleWindows(), before) << "no window was shown";
}

TEST_F(DesktopWidgets, TranslationReachesDirectChildrenOnly) {
    Start();
    core->Titles().SetTitle("DLG_STR_CAPTION", "Caption", TITLE_PROGRAM);
    core->Titles().SetTitle("DLG_STR_OK", "OK", TITLE_PROGRAM);
    RDialog outer(SmallDialog());
    // The outer dialog is the parent and deletes the child, so nothing else may delete it.
    auto* child = new RBuiltDialog(SmallDialog(), &outer);
    // A QDialog is a window of its own even with a parent. Plain widget flags turn it into an
    // embedded child, which is the case under test.
    child->setWindowFlags(Qt::Widget);  // a child dialog sitting inside the dialog
    // Initialisation is called directly, so the texts can be checked without a modal loop. The
    // walk stops one level down: the child's caption changes, but its control 10 still shows the
    // raw key.
    outer.OnInitDialog();
    EXPECT_EQ(outer.windowTitle().toStdString(), "Caption");
    EXPECT_EQ(RWindowText(outer.Control(10)), "OK");
    EXPECT_EQ(RWindowText(outer.Control(11)), "N&o All");
    EXPECT_EQ(RWindowText(child), "Caption") << "the child's own text is one of the direct children";
    EXPECT_EQ(RWindowText(child->Control(10)), "DLG_STR_OK") << "its controls wait for its own initialisation";
}

TEST_F(DesktopWidgets, WizardTitleFollowsTheActivePageAnOrdinarySheetKeepsItsOwn) {
    Start();
    core->Titles().SetTitle("DLG_STR_PAGE_ONE", "Page one", TITLE_PROGRAM);
    core->Titles().SetTitle("DLG_STR_PAGE_TWO", "Page two", TITLE_PROGRAM);
    // Both wizard flags must make the sheet take over the active page's title. With flags 0 the
    // sheet keeps the title its owner set.
    for (unsigned flags : {RPropertySheet::kWizard, RPropertySheet::kWizardOld, 0u}) {
        RPropertySheet sheet(flags);
        sheet.setWindowTitle("Owner's title");
        auto* one = new RPropertyPage;
        one->setWindowTitle("DLG_STR_PAGE_ONE");
        auto* two = new RPropertyPage;
        two->setWindowTitle("DLG_STR_PAGE_TWO");
        sheet.AddPage(one);
        sheet.AddPage(two);
        // Going to the second page and back shows that the title follows each change: a wizard
        // reads "Page two" and then "Page one", never "Owner's title".
        sheet.SetActivePage(1);
        EXPECT_EQ(sheet.windowTitle().toStdString(), flags ? "Page two" : "Owner's title") << flags;
        sheet.SetActivePage(0);
        EXPECT_EQ(sheet.windowTitle().toStdString(), flags ? "Page one" : "Owner's title") << flags;
    }
}

TEST_F(DesktopWidgets, ShowOnceDialogTickedSilencesEscapeClears) {
    Start();
    int site = 0;
    std::string text, box, caption;
    // The action has to be armed before the call that opens the dialog, because that call does not
    // return until something inside the dialog closes it.
    testenv::WhenModal([&](QWidget* modal) {
        auto* dialog = static_cast<CShowOnceDlg*>(modal);
        caption = modal->windowTitle().toStdString();
        text = RWindowText(dialog->Control(CShowOnceDlg::kText));
        auto* check = qobject_cast<QCheckBox*>(dialog->Control(CShowOnceDlg::kDontShow));
        box = check ? check->text().toStdString() : "";
        if (check) check->setChecked(true);
        static_cast<QPushButton*>(dialog->Control(IDOK))->click();
    });
    EXPECT_EQ(MessageBoxLogged("STR_EROVAN2_ERROR", &site, "ERR_EXCEPTION_ONCMDMSG"), IDOK);
    EXPECT_EQ(caption, "Erovan2 error");
    EXPECT_EQ(text, "An error occurred while carrying out a command.\nThe command was not completed.");
    EXPECT_EQ(box, "Don't show this message again");
    EXPECT_EQ(site, 1);
    // No action is armed here, so a dialog opened by mistake would have nobody to close it. The
    // call must answer 0 from the flag alone.
    EXPECT_EQ(MessageBoxLogged("STR_EROVAN2_ERROR", &site, "ERR_EXCEPTION_ONCMDMSG"), 0) << "silenced";

    // A second site starts with a clear flag, so the dialog opens although the first site is
    // silenced for the same message. The box is ticked before Escape, which proves that the cancel
    // discards the tick.
    int other = 0;
    testenv::WhenModal([](QWidget* modal) {
        static_cast<QCheckBox*>(static_cast<CShowOnceDlg*>(modal)->Control(CShowOnceDlg::kDontShow))->setChecked(true);
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    EXPECT_EQ(MessageBoxLogged(nullptr, &other, "ERR_EXCEPTION_ONCMDMSG"), IDCANCEL);
    EXPECT_EQ(other, 0) << "Escape clears the box";
    EXPECT_NE(Commands().find("button='CANCEL' ID='" + LogAttrText("ERR_EXCEPTION_ONCMDMSG") + "'"), std::string::npos);
}

TEST_F(DesktopWidgets, FrameworkDigitsWarningShowsTheBoxAndStaysSilentOnceTicked) {
    Start();
    bool remembered = false;
    bool hadBox = false;
    testenv::WhenModal([&](QWidget* modal) {
        auto* check = qobject_cast<QCheckBox*>(static_cast<CShowOnceDlg*>(modal)->Control(CShowOnceDlg::kDontShow));
        // Visibility has to be read while the dialog is open, since a child of a closed window no
        // longer counts as visible.
        hadBox = check && check->isVisible();
        if (check) check->setChecked(true);
        // Return stands for OK here, so this path also covers the keyboard, where the previous
        // test clicked the button.
        QTest::keyClick(modal, Qt::Key_Return);
    });
    EXPECT_EQ(ShowOnceDialog(nullptr, &remembered, "WRN_ATTR_DIGITS_HIDDEN"), IDOK);
    EXPECT_TRUE(hadBox);
    EXPECT_TRUE(remembered);
    EXPECT_EQ(ShowOnceDialog(nullptr, &remembered, "WRN_ATTR_DIGITS_HIDDEN"), 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(DesktopWidgets, ThrowingMenuCommandShowsItsErrorOnceAndTheProgramGoesOn) {
    Start();
    CMainFrame frame;
    int dialogs = 0;
    QAction* failing = nullptr;
    // The handler is registered on the frame's own target, so its exception is caught by the
    // frame's guard and reported under CMainFrame's name.
    frame.FrameTarget().OnCommand(40001, [&] { throw CException("menu handler failed"); });
    failing = RCommandAction(&frame, 40001, "Fail", [&] { return frame.Chain(); }, frame.CommandSite());
    testenv::WhenModal([&](QWidget* modal) {
        ++dialogs;
        // The nested trigger throws while the first failure's dialog is still up. It must not open
        // a second dialog on top, so the action runs once and dialogs stays at 1.
        failing->trigger();  // the same entry fails again while its dialog is open
        static_cast<QPushButton*>(static_cast<CShowOnceDlg*>(modal)->Control(IDOK))->click();
    });
    failing->trigger();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    const std::string errors = testenv::ReadFile(core->Logs().Path(LOG_ERROR));
    // The two logs count differently: the error log gets one entry for the failure that was shown,
    // while the history log records the cause of both failures.
    EXPECT_EQ(testenv::CountOf(errors, "Error: exception in CMainFrame::OnCmdMsg().\nArgs nID=40001, nCode=0.\n"), 1u)
        << errors;
    EXPECT_EQ(testenv::CountOf(Commands(), "cause = menu handler failed"), 2u) << "both failures recorded";
    frame.CommandSite().suppressed = 0;
}

TEST_F(DesktopWidgets, AThrowingApplicationCommandIsCaughtByTheApplicationsGuard) {
    Start();
    CMainFrame frame;
    // This handler sits on the application's target, which the frame's chain also reaches. The
    // application's guard is the inner one and catches the exception before the frame's guard can
    // see it, hence the count of 0 for CMainFrame below.
    frame.OnAppCommand(40002, [] { throw CException("application handler failed"); });
    QAction* failing = RCommandAction(&frame, 40002, "Fail", [&] { return frame.Chain(); }, frame.CommandSite());
    testenv::WhenModal([](QWidget* modal) {
        static_cast<QPushButton*>(static_cast<CShowOnceDlg*>(modal)->Control(IDOK))->click();
    });
    failing->trigger();
    const std::string errors = testenv::ReadFile(core->Logs().Path(LOG_ERROR));
    EXPECT_EQ(testenv::CountOf(errors, "Error: exception in CEROVAN2App::OnCmdMsg().\nArgs nID=40002, nCode=0.\n"), 1u)
        << errors;
    EXPECT_EQ(testenv::CountOf(errors, "CMainFrame::OnCmdMsg"), 0u) << "the frame's guard saw nothing";
    frame.AppCommandSite().suppressed = 0;
}

TEST_F(DesktopWidgets, TheCloseQueryKeepsTheWindowOpenUntilItAgrees) {
    Start();
    CMainFrame frame;
    frame.show();
    bool agree = false;
    int asked = 0;
    // The query captures agree by reference, so changing the variable changes the next answer
    // without installing a new query. QWidget::close returns false when the close was refused, and
    // the window then stays visible. Two attempts must give exactly two questions.
    frame.SetCloseQuery([&] {
        ++asked;
        return agree;
    });
    EXPECT_FALSE(frame.close());
    EXPECT_TRUE(frame.isVisible());
    agree = true;
    EXPECT_TRUE(frame.close());
    EXPECT_FALSE(frame.isVisible());
    EXPECT_EQ(asked, 2);
}

TEST_F(DesktopWidgets, FailedTimerEventIsHandledAndLoggedByTheMessageGuard) {
    Start();
    CMainFrame frame;
    // The cast requires the test program to have created an RApplication, because a plain
    // QApplication has no event site.
    auto* application = static_cast<RApplication*>(QApplication::instance());
    // The application keeps a pointer into the frame, and it outlives the frame. The pointer is
    // therefore reset to null below, before the frame goes out of scope.
    application->SetEventSite(&frame.MessageSite());
    frame.MessageSite().suppressed = 1;  // its dialog already silenced: only the log line
    int fired = 0;
    QTimer::singleShot(0, [&] {
        ++fired;
        throw CException("timer failed");
    });
    // The zero timer fires only while events are processed. The wait runs the loop, and the
    // exception is caught during delivery of the timer event instead of ending the program.
    QTest::qWait(50);
    QTimer::singleShot(0, [&] { ++fired; });  // the loop goes on
    QTest::qWait(50);
    application->SetEventSite(nullptr);
    // One count comes from the handler that threw and one from the timer started afterwards, so 2
    // shows that the loop survived the failure.
    EXPECT_EQ(fired, 2);
    const std::string errors = testenv::ReadFile(core->Logs().Path(LOG_ERROR));
    EXPECT_NE(errors.find("Error: exception in CMainFrame::OnWndMsg().\nUINT='"), std::string::npos) << errors;
    EXPECT_NE(Commands().find("Exception in OnWndMsg();\ncause = timer failed"), std::string::npos);
    frame.MessageSite().suppressed = 0;
}

TEST_F(DesktopWidgets, CommonDialogErrorBoxThroughTheFunctionApi) {
    Start();
    std::string text;
    int icon = -1;
    testenv::WhenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        text = box ? box->text().toStdString() : "";
        // The value -1 matches no QMessageBox icon, so a modal window of another class fails the
        // comparison below instead of passing as a box without an icon.
        icon = box ? box->icon() : -1;
        if (box) box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(DialogCDError(12), IDOK);
    EXPECT_EQ(text, "Unknown error.");
    EXPECT_EQ(icon, QMessageBox::Critical);
    // Code 0 means no error. No action is armed, so the call has to answer without opening a box.
    EXPECT_EQ(DialogCDError(0), 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(DesktopWidgets, MainWindowTitleUpdatePassAndStatus) {
    Start();
    CMainFrame frame;
    EXPECT_EQ(frame.windowTitle().toStdString(), core->Titles().Lookup("STR_APP_TITLE", TITLE_GET));
    EXPECT_EQ(frame.windowTitle().toStdString(), "Erovan2");
    QAction* cascade = nullptr;
    // Nothing handles id 49999, so the update pass finds no target for it in the chain and
    // disables the action.
    QAction* orphan = RCommandAction(&frame, 49999, "Nobody", [&] { return frame.Chain(); }, frame.CommandSite());
    // The frame's actions are searched by command id, which keeps the test independent of menu
    // layout and translated labels.
    for (QAction* action : frame.actions())
        if (RActionId(action) == ID_WINDOW_CASCADE) cascade = action;
    ASSERT_NE(cascade, nullptr);
    RUpdateActions(frame.actions(), frame.Chain());
    EXPECT_FALSE(cascade->isEnabled()) << "no sub-window to cascade";
    EXPECT_FALSE(orphan->isEnabled()) << "an id without any handler";
    // The area takes ownership of the label through its sub-window. One open sub-window is enough
    // to enable the cascade command on the next pass.
    frame.MdiArea()->addSubWindow(new QLabel("view"))->show();
    RUpdateActions(frame.actions(), frame.Chain());
    EXPECT_TRUE(cascade->isEnabled());

    // The toolbar's buttons follow on idle, without a menu being opened.
    QToolBar* tools = frame.findChild<QToolBar*>("standard");
    ASSERT_NE(tools, nullptr);
    frame.MdiArea()->closeAllSubWindows();
    // No update is requested by hand from here on. The wait gives the idle work time to run, and
    // the action has to change state by itself, first off and then on again.
    QTest::qWait(400);
    EXPECT_FALSE(cascade->isEnabled());
    frame.MdiArea()->addSubWindow(new QLabel("again"))->show();
    QTest::qWait(400);
    EXPECT_TRUE(cascade->isEnabled());

    frame.ShowDatabase("http://u:p@h/db");
    EXPECT_EQ(frame.statusBar()->currentMessage().toStdString(), "Ready  http://h/db");
    frame.ShowDatabase("/data/plain.gdb");
    EXPECT_NE(frame.statusBar()->currentMessage().toStdString().find("/data/plain.gdb"), std::string::npos);
}

// Runs without a core, because RMessageBox takes its text and caption directly. Each row gives a
// Win32 type, the buttons and icon expected from it, the button pressed and the id that must come
// back.
TEST(DesktopMessageBox, Win32TypesGiveTheirButtonsIconsAndAnswers) {
    const struct {
        unsigned type;
        std::vector<QMessageBox::StandardButton> buttons;
        QMessageBox::Icon icon;
        QMessageBox::StandardButton press;  ///< NoButton: leave with Escape
        int answer;
    } cases[] = {
        {MB_OK, {QMessageBox::Ok}, QMessageBox::NoIcon, QMessageBox::Ok, IDOK},
        {MB_OK | MB_ICONINFORMATION, {QMessageBox::Ok}, QMessageBox::Information, QMessageBox::NoButton, IDOK},
        {MB_OKCANCEL | MB_ICONSTOP, {QMessageBox::Ok, QMessageBox::Cancel}, QMessageBox::Critical, QMessageBox::NoButton,
         IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, {QMessageBox::Yes, QMessageBox::No}, QMessageBox::Question, QMessageBox::No, IDNO},
        {MB_YESNOCANCEL | MB_ICONEXCLAMATION, {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel},
         QMessageBox::Warning, QMessageBox::Yes, IDYES},
        {MB_ABORTRETRYIGNORE, {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore}, QMessageBox::NoIcon,
         QMessageBox::Ignore, IDIGNORE},
        {MB_RETRYCANCEL, {QMessageBox::Retry, QMessageBox::Cancel}, QMessageBox::NoIcon, QMessageBox::Retry, IDRETRY},
    };
    for (const auto& c : cases) {
        std::vector<QMessageBox::StandardButton> seen;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        testenv::WhenModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box) return;
            for (QAbstractButton* button : box->buttons()) seen.push_back(box->standardButton(button));
            icon = box->icon();
            // Escape answers according to the buttons present: with OK alone it gives IDOK, with
            // OK and Cancel it gives IDCANCEL. Other rows click their button directly.
            if (c.press == QMessageBox::NoButton)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->button(c.press)->click();
        });
        EXPECT_EQ(RMessageBox(nullptr, "text", "caption", c.type), c.answer) << c.type;
        // The order of buttons in a box depends on the platform's style, so both lists are sorted
        // and only the set of buttons is compared.
        std::sort(seen.begin(), seen.end());
        std::vector<QMessageBox::StandardButton> wanted = c.buttons;
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(seen, wanted) << c.type;
        EXPECT_EQ(icon, c.icon) << c.type;
    }
}

TEST_F(DesktopWidgets, FolderBrowserIsTitledOpenAndCancelKeepsThePath) {
    Start();
    std::string title;
    testenv::WhenModal([&](QWidget* modal) {
        title = modal->windowTitle().toStdString();
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    // Escape leaves the browser without a choice, and the function then returns the path it was
    // given, so a caller can assign the result without checking for a cancel.
    EXPECT_EQ(BrowseForFolderPath(root), root);
    EXPECT_EQ(title, "Open");
}
