// The desktop's start-up wiring.
#include "app/qt/desktop.h"

#include <QApplication>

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
