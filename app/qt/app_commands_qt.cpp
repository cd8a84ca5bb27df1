// The application's commands on the main frame.
#include "app/qt/app_commands_qt.h"

#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QToolBar>
#include <memory>
#include <string>
#include <vector>

#include "app/app_commands.h"
#include "app/import_nz_rain.h"
#include "app/import_older.h"
#include "app/main_menus.h"
#include "app/qt/dialogs/wizard_dlg.h"
#include "app/qt/erovan2_app.h"
#include "app/qt/main_frame.h"
#include "app/qt/views/attr_view_wnd.h"
#include "framework/api/orvix.h"
#include "framework/core/file_sys.h"
#include "framework/core/fileset.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/util/message.h"
#include "framework/util/registry.h"
#include "gui/templates/qt/template_sheet.h"
#include "gui/templates/report_archive.h"
#include "platform/message_box/message_box.h"
#include "platform/mfc/file_filter.h"
#include "framework/util/titles.h"

namespace {

// Connects the main frame's command numbers to the work they start and to the state their menu
// items show. InstallAppCommands registers the handlers; those that need the core ask LiveCore at
// the moment they run, so no core pointer is kept between commands and a closed core makes them do
// nothing. The file choosers return an empty result on Cancel, which their callers take as the end
// of the command. The handlers keep a plain pointer to the frame, so it must outlive them.
COrvixCore* LiveCore() {
    COrvixCore* core = OrvixCore();
    return core && !core->IsClosed() ? core : nullptr;
}

// False when there is no application object. It is asked when a command runs, not when its handler
// is installed.
bool AutomationStarting() {
    CEROVAN2App* application = CEROVAN2App::Get();
    return application && application->IsStarting();
}

// The area can hold other windows too; the cast lets just CChildFrame windows count.
bool AnyChildFrame(QMdiArea* area) {
    for (QMdiSubWindow* window : area->subWindowList())
        if (dynamic_cast<CChildFrame*>(window)) return true;
    return false;
}

/// The chosen path of an open dialog on a program folder; empty on Cancel.
QString ChooseToOpen(QWidget* owner, const char* folderName, const char* titleKey, const char* filter,
                     const char* defaultExt) {
    COrvixCore* core = LiveCore();
    // Without a live core, or without a directory for the name, the dialog gets an empty start
    // folder and still opens.
    const char* folder = core ? OrvixGetDirectory(core, folderName) : nullptr;
    QFileDialog dialog(owner, QString::fromUtf8(TitlesGet(titleKey)), QString::fromUtf8(folder ? folder : ""),
                       QString::fromUtf8(filter));
    // Gives each use its own object name, "openUsers" or "openImport", by which the dialog can be
    // found among the widgets.
    dialog.setObjectName(QString("open") + folderName);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(defaultExt);
    // A chosen symbolic link comes back as its own path, not as the path of its target.
    dialog.setOption(QFileDialog::DontResolveSymlinks);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

// The steps depend on their order: open objects are dealt with before a file is asked for, and the
// toolbar and registry change after a template has loaded. Each early return leaves the later
// steps undone.
void LoadTemplate(CMainFrame& frame) {
    COrvixCore* core = LiveCore();
    if (!core) return;
    // Held until the function returns, so the core counts as busy while the dialog is open and
    // during the load.
    CoreBusyScope busy(*core);
    // A true result ends the command before the file dialog appears.
    if (core->FileSys().CloseObjectsFirst(true)) return;
    const QString path = ChooseToOpen(&frame, "Users", "STR_TITLE_TEMPLATE_LOAD", "User templates (*.xml)", "xml");
    if (path.isEmpty()) return;
    if (!OrvixTemplateLoad(core, path.toUtf8().constData()) || !core->CurrentTemplate()) return;
    frame.UpdateToolbarImages();
    // A template without a file name leaves the stored registry value as it was.
    if (!core->CurrentTemplate()->fileName.empty())
        RegistryWriteStr("template", core->CurrentTemplate()->fileName.c_str());
}

void OpenFilesetCommand(QWidget* owner) {
    COrvixCore* core = LiveCore();
    if (!core) return;
    const QString path = ChooseToOpen(owner, "Import", "STR_TITLE_IMPORT_FILESET", "Erovan2 Objects (*.xml)", "xml");
    // Cancel gives an empty path, and the || then keeps OpenFileset from being called. A false
    // result from OpenFileset ends the command as well.
    if (path.isEmpty() || !OpenFileset(path.toUtf8().constData(), 0)) return;
    // The base file is optional: with no title under this key the command ends with the fileset
    // opened.
    const std::string base = TitlesFind("App.Files.FilesetOpen.basefile");
    if (!base.empty()) core->FileSys().OpenOrCreateFile(base.c_str(), kFilesetBaseOpenMode, nullptr);
}

/// Open dialogs of existing files with the filter (the older version's files, the NZ rain file).
std::vector<std::string> ChooseExistingFiles(QWidget* owner, const char* filter, const char* titleKey, bool several) {
    QStringList names;
    // The filter comes in the "text|pattern||" form, as in the NZ rain command; NameFilters splits
    // it into the list that Qt takes.
    for (const std::string& name : NameFilters(filter)) names << QString::fromStdString(name);
    QFileDialog dialog(owner, QString::fromUtf8(TitlesGet(titleKey)));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setNameFilters(names);
    dialog.setOption(QFileDialog::DontResolveSymlinks);
    std::vector<std::string> chosen;
    if (dialog.exec() == QDialog::Accepted)
        for (const QString& path : dialog.selectedFiles()) chosen.push_back(path.toStdString());
    // Empty after Cancel, which callers must test before they take the first path.
    return chosen;
}

/// The minimised child frames in a row along the area's bottom.
void ArrangeIcons(QMdiArea* area) {
    int x = 0;
    for (QMdiSubWindow* window : area->subWindowList()) {
        // Windows that are not minimised are skipped without moving x on, so they leave no gap in
        // the row.
        if (!window->isMinimized()) continue;
        // Sets the window's lower edge on the viewport's. In a viewport 600 high, icons 160 wide
        // and 30 high land at (0, 570), (160, 570) and (320, 570).
        window->move(x, area->viewport()->height() - window->height());
        x += window->width();
    }
}

}  // namespace

QPrinter& AppPrinter() {
    // Made at the first call, which must come after the application object exists, as QPrinter
    // needs it. Callers share the one object, so a page set-up stays in force for later printing.
    static std::unique_ptr<QPrinter> printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer;
}

void InstallAppCommands(CMainFrame& frame) {
    CMainFrame* f = &frame;
    RCmdTarget& app = frame.AppTarget();
    // Wraps work that needs the core: it is looked up on each run, and the work is skipped when
    // there is none. Commands that do without the core, or check it themselves, go to OnAppCommand
    // directly.
    auto command = [f](unsigned id, std::function<void(COrvixCore&)> work) {
        f->OnAppCommand(id, [work = std::move(work)] {
            if (COrvixCore* core = LiveCore()) work(*core);
        });
    };
    // Tries each number in the range and installs a handler for those IsObjectTypeCommand accepts.
    // id is captured by value, so each handler keeps its own number.
    for (unsigned id = 301; id <= 9102; ++id)
        if (IsObjectTypeCommand(id))
            command(id, [id](COrvixCore& core) { OpenByTypeCommand(core, id, AutomationStarting()); });
    f->OnAppCommand(CMD_TEMPLATE_LOAD, [f] { LoadTemplate(*f); });
    command(CMD_REPORT_LOAD, [](COrvixCore& core) { LoadObjectFromArchive(core); });
    command(CMD_REPORT_CHECK, [](COrvixCore& core) { CheckArchive(core); });
    command(CMD_REPORT_MERGE, [](COrvixCore& core) { MergeArchive(core); });
    f->OnAppCommand(CMD_REPORT_SAVE, [f] {
        // The active window may be absent or of another kind; the cast then gives null and nothing
        // is saved. This local frame hides the parameter of the same name.
        auto* frame = dynamic_cast<CChildFrame*>(f->MdiArea()->activeSubWindow());
        if (frame && frame->View()) SaveObjectToArchive(frame->View()->GetObj());
    });
    f->OnAppCommand(CMD_TEMPLATE_EDIT, [f] {
        // The sheet waits for a user, so the command does nothing while automation is starting the
        // program.
        if (!AutomationStarting()) RunTemplateSheet(f);
    });
    command(CMD_TEMPLATE_SAVE, [](COrvixCore& core) {
        // Passes the current template's own file name, so no file is asked for here.
        if (CEROVAN2App* application = CEROVAN2App::Get(); application && core.CurrentTemplate())
            application->SaveTemplateAs(core.CurrentTemplate()->fileName.c_str());
    });
    command(CMD_INTRODUCTION, [f](COrvixCore& core) { RunIntroduction(core, f); });
    command(CMD_CLOSE_ALL, [f](COrvixCore& core) {
        // The window closing is handed over as a callback, so CloseAllViewsAndFiles decides if and
        // when it runs. subWindowList returns a list of its own, so closing windows does not upset
        // the loop.
        CloseAllViewsAndFiles(core, [f] {
            for (QMdiSubWindow* window : f->MdiArea()->subWindowList())
                if (dynamic_cast<CChildFrame*>(window)) window->close();
        });
    });
    command(CMD_UNITS_SI, [](COrvixCore& core) { ChangeAllUnits(core, "SI"); });
    command(CMD_UNITS_US, [](COrvixCore& core) { ChangeAllUnits(core, "US"); });
    f->OnAppCommand(CMD_PARAM_GRAPHICS, [f] {
        // The call returns a reference, so this flips the shared switch that the update handlers
        // below read.
        ParamGraphicsSwitch() = !ParamGraphicsSwitch();
        // findChildren also reaches nested widgets, and repaint draws at once instead of waiting
        // for the event loop.
        for (QWidget* child : f->findChildren<QWidget*>()) child->repaint();
        f->repaint();
    });
    command(CMD_ACCESS_EDIT, [](COrvixCore& core) {
        OpenMatchingAccessGroup(core);
        if (CEROVAN2App* application = CEROVAN2App::Get()) application->RefreshViews();
    });
    command(CMD_IMPORT_OLDER_VERSION, [f](COrvixCore& core) {
        // Hands the import its questions as callbacks, so the import code needs no dialogs of its
        // own. An answer other than Yes counts as no.
        OlderImportAsk ask;
        ask.yes = [](const char* key) { return AppMessageBox(key, nullptr, nullptr, 0, MB_YESNO) == IDYES; };
        ask.files = [f](const char* filter, const char* title, bool several) {
            return ChooseExistingFiles(f, filter, title, several);
        };
        RunOlderVersionImport(core, OlderImportTable(), ask);
    });
    command(CMD_IMPORT_NZ_RAIN, [f](COrvixCore& core) {
        const std::vector<std::string> chosen =
            ChooseExistingFiles(f, "NZ rainfall data file (*.txt)|*.txt||", "STR_TITLE_IMPORT_NZ_RAIN", false);
        if (!chosen.empty()) ImportNzRainFile(core, chosen.front());
    });
    command(CMD_DB_CHECK, [](COrvixCore& core) { core.FileSys().DBCheck(); });
    command(CMD_DB_REARRANGE, [](COrvixCore& core) { core.FileSys().DBRearrange(); });
    command(CMD_CLOSE_ALL_FILES, [](COrvixCore& core) { core.FileSys().CloseAllFiles(kCloseAllFilesFlags); });
    command(CMD_DB_OPEN_ALTERNATE, [](COrvixCore& core) { core.FileSys().DBOpenAlternate(nullptr); });
    command(CMD_DB_COMPARE, [](COrvixCore& core) { core.FileSys().CompareDatabases(); });
    command(CMD_DB_COMPACT, [](COrvixCore& core) { CompactDatabase(core); });
    command(CMD_DB_REPAIR, [](COrvixCore& core) { RepairDatabase(core); });
    command(CMD_DB_PROPERTIES, [](COrvixCore& core) { EditDatabaseProperties(core); });
    command(CMD_START_DATABASE, [](COrvixCore& core) { ToggleStartDatabase(core); });
    f->OnAppCommand(CMD_FILESET_OPEN, [f] { OpenFilesetCommand(f); });
    f->OnAppCommand(CMD_PRINT_SETUP, [f] {
        // The dialog edits the shared printer itself, so its result needs no handling here.
        QPageSetupDialog dialog(&AppPrinter(), f);
        dialog.setObjectName("printSetup");
        dialog.exec();
    });
    f->OnAppCommand(CMD_VIEW_TOOLBAR, [f] { f->ToolBar()->setVisible(!f->ToolBar()->isVisible()); });
    f->OnAppCommand(CMD_VIEW_STATUS_BAR, [f] { f->statusBar()->setVisible(!f->statusBar()->isVisible()); });
    f->OnAppCommand(CMD_ARRANGE_ICONS, [f] { ArrangeIcons(f->MdiArea()); });
    // The tick is read from the bar itself, not from a stored flag, so it stays right when
    // something else hides the bar.
    app.OnUpdate(CMD_VIEW_TOOLBAR, [f](RCmdUI& ui) { ui.SetCheck(f->ToolBar()->isVisible()); });
    app.OnUpdate(CMD_VIEW_STATUS_BAR, [f](RCmdUI& ui) { ui.SetCheck(f->statusBar()->isVisible()); });
    for (unsigned id : AppCommandsUpdated())
        app.OnUpdate(id, [f, id](RCmdUI& ui) {
            // Worked out afresh at each update. LiveCore may give null here, so AppCommandStateOf
            // has to accept a missing core.
            const AppCommandUI state =
                AppCommandUpdate(id, AppCommandStateOf(LiveCore(), AnyChildFrame(f->MdiArea()), ParamGraphicsSwitch()));
            ui.Enable(state.enabled);
            ui.SetCheck(state.checked);
        });
}
