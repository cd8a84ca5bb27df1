// The desktop program's application object.
#include "app/qt/erovan2_app.h"

#include <QAbstractEventDispatcher>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QStatusBar>
#include <QUrl>

#include "app/app_commands.h"
#include "app/app_start.h"
#include "app/desktop_notify.h"
#include "app/dialogs/file_sys_answers.h"
#include "app/dialogs/yes_all_answer.h"
#include "app/interface_res.h"
#include "app/qt/desktop.h"
#include "app/qt/interface_qt.h"
#include "app/qt/main_frame.h"
#include "app/qt/main_statusbar.h"
#include "app/qt/views/notes_wnd.h"
#include "app/qt/views/print_wnd.h"
#include "app/qt/views/slope_graphic_wnd.h"
#include "app/qt/views/visual_drag.h"
#include "app/table_factory.h"
#include "app/views/attr_view.h"
#include "framework/api/orvix.h"
#include "framework/catalog/error_reports.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/database/access_profile.h"
#include "framework/util/exceptions.h"
#include "framework/util/message.h"
#include "framework/util/registry.h"
#include "framework/util/session_log.h"
#include "framework/util/titles.h"
#include "platform/message_box/message_box.h"

namespace {

// Set by the constructor and cleared by the destructor. The window hooks capture nothing and reach
// the application through this pointer.
CEROVAN2App* g_app = nullptr;

// Null before InitInstance has made the frame and again after ExitInstance has destroyed it, so
// each caller has to test it.
CMainFrame* Frame() { return g_app ? g_app->MainFrame() : nullptr; }

}  // namespace

CEROVAN2App::CEROVAN2App(int& argc, char** argv) : RApplication(argc, argv) { g_app = this; }

CEROVAN2App::~CEROVAN2App() {
    // Idle work stops before anything it uses is torn down. ExitInstance runs only if the core
    // still exists, since Run may already have called it after a failure. The hooks are removed
    // before g_app is cleared.
    m_idle.Stop();
    if (m_core) ExitInstance();
    DesktopSetWindowHooks({});
    g_app = nullptr;
}

CEROVAN2App* CEROVAN2App::Get() { return g_app; }

// Starts in a fixed order: hooks, core, visuals, instance check, main frame, database, start-up
// action, idle work. A false return ends the start at that point, and the destructor then releases
// whatever was created.
bool CEROVAN2App::InitInstance() {
    m_state |= APP_STARTING;
    const QStringList arguments = QCoreApplication::arguments();
    std::vector<std::string> words;
    for (qsizetype i = 1; i < arguments.size(); ++i) words.push_back(arguments[i].toStdString());
    // Holding Ctrl while the program starts asks for a reset to defaults.
    const bool resetToDefaults = QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
    // Installed before the core starts; until the frame exists the hooks that need it do nothing
    // or answer false, 0, null or -1.
    InstallWindowHooks();
    if (!InitCore(words, resetToDefaults)) return false;
    InitTavlo();
    CGraphicWnd::Install();
    InstallSimpleVisuals();
    InstallViewCommandWindows();
    InstallLayoutEditing();
    // Needs the core for its TEMP folder and its log, yet has to come before the frame so that a
    // refused second start shows no main window.
    if (!CheckSingleInstance()) return false;
    WarnOldReportTemplates(*m_core);
    m_frame = std::make_unique<CMainFrame>();
    // The site belongs to the frame, so ExitInstance has to clear it before it destroys the frame.
    SetEventSite(&m_frame->MessageSite());
    m_frame->SetCloseQuery([this] { return SaveAllModified(); });
    m_frame->SetRefreshAll([this] { CloseAllAndRefresh(); });
    // A negative descriptor means there is nothing to listen on, and later starts cannot ask this
    // one to come forward.
    if (m_instance.ListenFd() >= 0)
        m_frame->ListenForRequests(m_instance.ListenFd(), [this] {
            if (m_instance.TakeRequest()) RaiseMainWindow();
        });
    if (!InterfaceInit(*m_frame)) return false;
    m_core->Titles().SetTitle("App.Files.BadFileMapEnabled", "1", TITLE_SESSION);
    if (m_core->LaunchedByAutomation()) {
        m_core->Engine().SetAutocalc(AUTOCALC_NO_WINDOW);
    } else {
        m_frame->showMaximized();
        // Paints at once, because opening the database below can keep the event loop from running
        // for a while.
        m_frame->repaint();
    }
    CFileSys* database = OrvixGetDatabase(m_core.get());
    if (!database) return false;
    // The core's start opened the start database already unless that failed: it is opened
    // once. Without a start database there is nothing to open.
    if (!database->Db() && !m_core->StartDatabase().empty()) {
        m_core->SetStatusText("MS_CALC_LOADING_DATABASE", 1);
        OrvixDatabaseOpen(database, "#DefaultDatabase");
    }
    CloseAllAndRefresh();
    if (!m_core->LaunchedByAutomation()) RunStartupAction(resetToDefaults);
    // Started last, so that no idle calculation runs on a half-built application.
    m_idle.Start([this] { return OnIdle(); });
    m_state = (m_state & ~APP_STARTING) | APP_RUNNING;
    return true;
}

bool CEROVAN2App::InitCore(const std::vector<std::string>& commandWords, bool resetToDefaults) {
    RegistryWriteStr("Running", "1");
    CoreStartOptions options;
    // Fills options from the command line, and CoreArgumentWords below needs the completed options
    // to form the core's own arguments.
    ReadAutomationSwitches(commandWords, options);
    options.resetToDefaults = resetToDefaults;
    options.unitSystem = RegistryReadStr("system of units");
    const std::vector<std::string> words = CoreArgumentWords(commandWords, options);
    m_core = std::make_unique<COrvixCore>();
    m_core->SetNotifyCallback(DesktopNotify);
    m_core->SetVersionTitles();
    FixStoredVersionStr();
    // These pointers refer into words, which must stay unchanged until OrvixInitArgs has returned.
    std::vector<const char*> argv;
    for (const std::string& word : words) argv.push_back(word.c_str());
    // Only the very core created above counts as success. On failure m_core stays set, so the
    // destructor still shuts it down.
    if (OrvixInitArgs(static_cast<int>(argv.size()), argv.data()) != m_core.get()) return false;
    InstallFileSysAnswers(m_core->FileSys());
    InstallYesAllNoAnswer(*m_core);
    m_state |= APP_CORE_STARTED;
    return true;
}

bool CEROVAN2App::CheckSingleInstance() {
    const std::string folder = CSingleInstance::RuntimeFolder(m_core->Session().Folder("TEMP"));
    switch (m_instance.Acquire(folder)) {
    case CSingleInstance::FIRST: return true;
    // A failed probe does not block the start: the problem is logged and the program runs on
    // without the check.
    case CSingleInstance::NO_PROBE:
        m_core->Logs().Printf(LOG_ERROR, "Single instance: %s; this start runs without the single-instance probe.\n",
                              m_instance.Problem().c_str());
        return true;
    case CSingleInstance::OTHER_RUNS:
        // Any answer but No starts a second instance. On No the running one is asked to come
        // forward, and this start ends with status 0 because the user chose it.
        if (AppMessageBox("QST_APP_INSTANCE") != IDNO) return true;
        m_instance.AskOtherToRaise();
        m_startStatus = 0;
        return false;
    }
    return true;
}

void CEROVAN2App::RunStartupAction(bool resetToDefaults) {
    if (!m_core || !m_frame) return;
    RunStartupActionOn(*m_core, resetToDefaults, [this] { m_frame->RouteGuarded(CMD_INTRODUCTION); });
}

void CEROVAN2App::RaiseMainWindow() {
    if (!m_frame) return;
    // Clears only the minimized bit, so a window that was maximized before comes back maximized.
    if (m_frame->isMinimized()) m_frame->setWindowState(m_frame->windowState() & ~Qt::WindowMinimized);
    m_frame->show();
    m_frame->raise();
    m_frame->activateWindow();
}

void CEROVAN2App::InstallWindowHooks() {
    DesktopWindowHooks hooks;
    hooks.mainWindowVisible = [] { return Frame() && Frame()->isVisible(); };
    hooks.setPaneText = [](const std::string& text, bool update) {
        if (!Frame()) return;
        Frame()->statusBar()->showMessage(QString::fromStdString(text));
        // Repaints directly, so the text shows even while a long operation keeps the event loop
        // waiting.
        if (update) Frame()->statusBar()->repaint();
    };
    hooks.updatePanes = [] { return Frame() ? Frame()->UpdateStatusPanes() : 0; };
    hooks.closeAllAndRefresh = [] {
        if (g_app) g_app->CloseAllAndRefresh();
    };
    hooks.refreshViews = [] { return g_app ? g_app->RefreshViews() : 0; };
    hooks.redrawMainWindow = [] {
        if (Frame()) Frame()->repaint();
    };
    // Qt keeps override cursors on a stack, so nested begins need as many ends. An end without a
    // begin is ignored, since there is no cursor to restore.
    hooks.waitCursor = [](bool begin) {
        if (begin) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else if (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
    };
    hooks.callOnMainThread = DesktopCallOnMainThread;
    hooks.autocalcBar = [](bool on) {
        if (Frame()) Frame()->SetAutocalcBar(on);
    };
    hooks.statusbar = []() -> void* { return Frame() ? Frame()->Statusbar() : nullptr; };
    hooks.openDocument = [](const std::string& path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
    };
    hooks.progress = [](const NotifyProgress& request) {
        return Frame() ? Frame()->Statusbar()->Progress(request) : -1;
    };
    DesktopSetWindowHooks(hooks);
}

bool CEROVAN2App::OnIdle() {
    // A missing or closed core gives false without touching the engine.
    if (!m_core || m_core->IsClosed()) return false;
    return m_core->Engine().Update() != 0;
}

int CEROVAN2App::RefreshViews() {
    InterfaceUpdateFonts();
    // The fonts are updated in either case; the result is 1 only when a frame exists.
    return m_frame ? 1 : 0;
}

void CEROVAN2App::CloseAllAndRefresh() {
    if (!m_core || m_core->IsClosed()) return;
    CFileSys& files = m_core->FileSys();
    POSITION position = kBeforeStartPosition;
    while (CFileObj* file = files.GetNextOpenFile(position)) files.AddFile(file);
    // Before the frame exists only the file part above is done.
    if (!m_frame) return;
    m_frame->RefreshFromProfile();
    m_frame->ShowDatabase(files.DatabaseLocation());
    RefreshViews();
}

// Used as the frame's close query: false keeps the window open. Only a cancelled file question can
// do that; the template and access questions that follow do not affect the result.
bool CEROVAN2App::SaveAllModified() {
    if (!m_core || m_core->IsClosed()) return true;
    // The view of a file whose question was cancelled comes forward with the attribute views.
    if (CFileObj* cancelled = AskSaveModifiedFiles(*m_core)) {
        if (CAttrView* view = CAttrView::ViewOf(cancelled)) view->BringToFront();
        return false;
    }
    CPreferences* preferences = m_core->CurrentTemplate();
    if (preferences && preferences->modified && AppMessageBox("QST_TEMPLATE_SAVE") == IDYES)
        SaveTemplateAs(preferences->fileName.c_str());
    CAccess* access = m_core->Accesses().Active();
    // Active access data without a file path is not offered for saving.
    if (access && !access->GetFilePath().empty())
        m_core->Accesses().SaveActive(nullptr, ACCESS_SAVE_ASK | ACCESS_SAVE_IF_EDITED);
    return true;
}

void CEROVAN2App::SaveTemplateAs(const char* currentName) {
    if (!m_core || !m_core->CurrentTemplate()) return;
    std::string proposed = currentName ? currentName : "";
    // The built-in template has no file name of its own, so the dialog opens with an empty name.
    if (proposed == "*default*") proposed.clear();
    // Both separators count, so "C:\data\plan.xml" and "data/plan.xml" each propose "plan.xml".
    const size_t cut = proposed.find_last_of("\\/");
    if (cut != std::string::npos) proposed = proposed.substr(cut + 1);
    const char* users = OrvixGetDirectory(m_core.get(), "Users");
    const QString folder = QString::fromUtf8(users ? users : "");
    QFileDialog dialog(m_frame.get(), QString::fromUtf8(TitlesGet("STR_TITLE_TEMPLATE_SAVE_AS")),
                       folder + "/" + QString::fromStdString(proposed), "User templates (*.xml)");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed as "plan" is saved as "plan.xml".
    dialog.setDefaultSuffix("xml");
    dialog.setOption(QFileDialog::DontResolveSymlinks);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    OrvixTemplateSave(m_core.get(), dialog.selectedFiles().front().toUtf8().constData());
}

// Returns the event loop's result, or 1 after an exception has escaped from it.
int CEROVAN2App::Run() {
    try {
        return exec();
    } catch (const CException& error) {
        AppMessageBox("Exception in Run();\ncause = %s", ExceptionText(error).c_str(), nullptr, MSG_SILENT);
    } catch (...) {
        AppMessageBox("Exception in Run();\ncause = UNKNOWN", nullptr, nullptr, MSG_SILENT);
    }
    // The counter limits the message, the offer to save and the shutdown to the first failure,
    // even if Run is called again.
    if (m_runFailures++ == 0) {
        DialogMessageBox("ERR_EXCEPTION_APPRUN", TitlesGet("STR_EROVAN2_ERROR"), 0);
        // The loop is gone: every modified file is offered before the core closes.
        if (m_core && !m_core->IsClosed()) SaveModifiedFilesAfterFailure(*m_core);
        ExitInstance();
    }
    return 1;
}

// Can be called twice: the second call finds no core and returns 0. The core is shut down while
// the frame still exists, and its object is released only after the frame, whose callbacks use it.
int CEROVAN2App::ExitInstance() {
    m_idle.Stop();
    if (!m_core) return 0;
    SetEventSite(nullptr);
    ShutDownCore(*m_core);
    m_state &= ~APP_RUNNING;
    InterfaceDestroy();
    m_frame.reset();
    m_core.reset();
    return 0;
}
