// The desktop's notification callback.
#include "app/desktop_notify.h"

#include <string>

#include "app/message_logged.h"
#include "framework/core/notify_host.h"
#include "framework/util/message.h"
#include "framework/util/titles.h"
#include "platform/message_box/message_box.h"

namespace {

DesktopMessageBoxFn g_box = nullptr;

/// A box without an icon whose buttons are OK, OK/Cancel, Yes/No/Cancel or Yes/No gets the
/// exclamation icon.
unsigned WithDefaultIcon(unsigned type) {
    const unsigned buttons = type & MB_TYPEMASK;
    const bool plain = buttons == MB_OK || buttons == MB_OKCANCEL || buttons == MB_YESNOCANCEL || buttons == MB_YESNO;
    return (type & MB_ICONMASK) == 0 && plain ? type | MB_ICONEXCLAMATION : type;
}

int ShowMessageBox(const NotifyMessageBox& asked) {
    MessageHost* host = MessageAppHost();
    if (!g_box || (host && host->launchedByAutomation)) return 0;
    std::string caption = asked.caption ? asked.caption : "";
    if (caption.empty() && host && host->titles) caption = host->titles->Lookup("DLG_MESSAGEBOX_CAPTION", TITLE_GET);
    NotifyMessageBox box{asked.text ? asked.text : "", caption.c_str(), WithDefaultIcon(asked.type)};
    return g_box(box);
}

int ShowOnce(NotifyShowOnce& request) {
    request.handled = 1;
    return MessageBoxLogged(request.captionKey, &request.remembered, request.messageKey);
}

}  // namespace

void DesktopSetMessageBox(DesktopMessageBoxFn box) { g_box = box; }

int DesktopNotify(int code, void* data) {
    switch (code) {
    case NOTIFY_MESSAGE_BOX:
        return data ? ShowMessageBox(*static_cast<NotifyMessageBox*>(data)) : 0;
    case NOTIFY_COMMDLG_ERROR:
        return data ? CommDlgErrorBox(static_cast<unsigned>(*static_cast<int*>(data))) : 0;
    case NOTIFY_SHOW_ONCE:
        return data ? ShowOnce(*static_cast<NotifyShowOnce*>(data)) : 0;
    default:
        return HeadlessNotify(code, data);
    }
}
