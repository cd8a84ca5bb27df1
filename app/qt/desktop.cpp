// The desktop's start-up wiring.
#include "app/qt/desktop.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QThread>

#include "app/desktop_notify.h"
#include "app/guard_report.h"
#include "app/message_logged.h"
#include "app/qt/erovan2_app.h"
#include "app/qt/dialogs/small_dialogs.h"
#include "app/qt/main_frame.h"
#include "app/qt/help_window.h"
#include "app/qt/show_once_dlg.h"
#include "app/qt/views/attr_view_wnd.h"
#include "app/qt/views/drop_wnd.h"
#include "app/qt/views/graph_wnd.h"
#include "app/qt/views/grid_wnd.h"
#include "app/views/view_services.h"
#include "platform/mfc/file_filter.h"
#include "platform/mfc/qt/message_box_qt.h"

namespace {

/// The box's owner: the active window, else the main frame once it exists (a box asked by
/// another thread while the program is in the background).
QWidget* BoxOwner() {
    if (QWidget* active = QApplication::activeWindow()) return active;
    CEROVAN2App* application = CEROVAN2App::Get();
    // Null before the application object exists; a box then has no owner.
    return application ? application->MainFrame() : nullptr;
}

int QtBox(const NotifyMessageBox& box) {
    return RMessageBox(BoxOwner(), box.text ? box.text : "", box.caption ? box.caption : "", box.type);
}

/// An open or save dialog of the request's title, folder, file and filters.
int QtFileDialog(NotifyFileDialog& request) {
    // request.path points into this string, so it has to outlive the call. The next accepted
    // dialog overwrites it; a caller that needs the path longer must copy it.
    static std::string chosenPath;
    const std::string filter = request.filter ? request.filter : "";
    QFileDialog dialog(BoxOwner(), QString::fromStdString(request.title ? request.title : ""),
                       QString::fromStdString(request.folder ? request.folder : ""));
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    QStringList names;
    for (const std::string& name : NameFilters(filter)) names << QString::fromStdString(name);
    dialog.setNameFilters(names);
    // filterIndex counts from 1: 2 selects names[1]. A value outside the list, such as 0, leaves
    // the dialog's own choice.
    if (request.filterIndex >= 1 && request.filterIndex <= names.size()) dialog.selectNameFilter(names[request.filterIndex - 1]);
    if (request.file && *request.file) dialog.selectFile(QString::fromStdString(request.file));
    // On Cancel the request keeps its path and filter index unchanged.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return 0;
    chosenPath = WithDefaultExtension(dialog.selectedFiles().front().toStdString(),
                                      request.defaultExt ? request.defaultExt : "");
    request.path = chosenPath.c_str();
    // Gives back the filter in use when the dialog closed, so the caller can see a change of file
    // type.
    request.filterIndex = NameFilterIndex(filter, dialog.selectedNameFilter().toStdString());
    return 1;
}

CAttrView* QtViewWindow(CSubObj*, bool modal) {
    CEROVAN2App* application = CEROVAN2App::Get();
    CMainFrame* frame = application ? application->MainFrame() : nullptr;
    // Without a main frame there is no area to hold the window, so the result is null.
    return frame ? MakeViewWindow(frame->MdiArea(), modal) : nullptr;
}

}  // namespace

// Hands the window-free code its Qt dialogs and windows. The callbacks look up the application and
// main frame when they are called, so the frame need not exist yet.
void DesktopInstall() {
    DesktopViewHooks views;
    views.setClipboardText = [](const std::string& text) {
        QApplication::clipboard()->setText(QString::fromStdString(text), QClipboard::Clipboard);
    };
    views.showHelp = [](const std::string& fileText) { ShowHtmlHelp(BoxOwner(), fileText); };
    views.fileDialog = QtFileDialog;
    views.colourDialog = AnswerColourDialog;
    views.dropCtrl = [](int code, NotifyInterface& request) { return CDropCtrls::Get().Answer(code, request); };
    DesktopSetViewHooks(views);
    SetViewFactory(QtViewWindow);
    InstallGraphWindows([]() -> QMdiArea* {
        CEROVAN2App* application = CEROVAN2App::Get();
        CMainFrame* frame = application ? application->MainFrame() : nullptr;
        return frame ? frame->MdiArea() : nullptr;
    });
    DesktopSetMessageBox(QtBox);
    MessageBoxLoggedSetDialog(ShowOnceDialogModal);
    InstallSmallDialogs();
    GuardReportInstall();
}

// Runs the call on the application's thread and returns its result, whichever thread asks.
int DesktopCallOnMainThread(int (*call)(void*), void* context) {
    QCoreApplication* application = QCoreApplication::instance();
    // A blocking queued call to the thread it is made from would wait for itself forever, so the
    // call is made directly there, as it is without an application object.
    if (!application || QThread::currentThread() == application->thread()) return call(context);
    int result = 0;
    // Waits until the main thread's event loop has run the call, which keeps the locals captured
    // by reference alive. The main thread must not be waiting for the calling thread, or both
    // would hang.
    QMetaObject::invokeMethod(application, [&] { result = call(context); }, Qt::BlockingQueuedConnection);
    return result;
}
