// The desktop's start-up wiring.
#include "app/qt/desktop.h"

#include <QApplication>
#include <QThread>

#include "app/desktop_notify.h"
#include "app/guard_report.h"
#include "app/message_logged.h"
#include "app/qt/show_once_dlg.h"
#include "platform/mfc/qt/message_box_qt.h"

namespace {

int QtBox(const NotifyMessageBox& box) {
    return RMessageBox(QApplication::activeWindow(), box.text ? box.text : "", box.caption ? box.caption : "", box.type);
}

}  // namespace

void DesktopInstall() {
    DesktopSetMessageBox(QtBox);
    MessageBoxLoggedSetDialog(ShowOnceDialogModal);
    GuardReportInstall();
}

int DesktopCallOnMainThread(int (*call)(void*), void* context) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread()) return call(context);
    int result = 0;
    QMetaObject::invokeMethod(application, [&] { result = call(context); }, Qt::BlockingQueuedConnection);
    return result;
}
