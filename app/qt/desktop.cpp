// The desktop's start-up wiring.
#include "app/qt/desktop.h"

#include <QApplication>
#include <QThread>

#include "app/desktop_notify.h"
#include "app/guard_report.h"
#include "app/message_logged.h"
#include "app/qt/erovan2_app.h"
#include "app/qt/dialogs/small_dialogs.h"
#include "app/qt/main_frame.h"
#include "app/qt/show_once_dlg.h"
#include "platform/mfc/qt/message_box_qt.h"

namespace {

/// The box's owner: the active window, else the main frame once it exists (a box asked by
/// another thread while the program is in the background).
QWidget* BoxOwner() {
    if (QWidget* active = QApplication::activeWindow()) return active;
    CEROVAN2App* application = CEROVAN2App::Get();
    return application ? application->MainFrame() : nullptr;
}

int QtBox(const NotifyMessageBox& box) {
    return RMessageBox(BoxOwner(), box.text ? box.text : "", box.caption ? box.caption : "", box.type);
}

}  // namespace

void DesktopInstall() {
    DesktopSetMessageBox(QtBox);
    MessageBoxLoggedSetDialog(ShowOnceDialogModal);
    InstallSmallDialogs();
    GuardReportInstall();
}

int DesktopCallOnMainThread(int (*call)(void*), void* context) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread()) return call(context);
    int result = 0;
    QMetaObject::invokeMethod(application, [&] { result = call(context); }, Qt::BlockingQueuedConnection);
    return result;
}
