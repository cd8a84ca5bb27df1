// The desktop's notification callback.
#include "app/desktop_notify.h"

#include <cerrno>
#include <cstring>
#include <thread>

#include "app/interface_res.h"
#include "app/message_logged.h"
#include "app/views/graph_services.h"
#include "app/views/view_services.h"
#include "framework/core/engine.h"
#include "framework/core/notify_host.h"
#include "framework/core/orvix_core.h"
#include "framework/database/access_profile.h"
#include "framework/util/message.h"
#include "framework/util/titles.h"
#include "platform/message_box/message_box.h"

namespace {

DesktopMessageBoxFn g_box = nullptr;
DesktopWindowHooks g_hooks;
DesktopViewHooks g_viewHooks;
// Starts as the thread that initialises the program's statics and is set again by
// DesktopSetWindowHooks.
std::thread::id g_mainThread = std::this_thread::get_id();

/// A box without an icon whose buttons are OK, OK/Cancel, Yes/No/Cancel or Yes/No gets the
/// exclamation icon.
unsigned WithDefaultIcon(unsigned type) {
    // The masks compare just the button and icon bits, so others, such as a default button, pass
    // through. MB_YESNO becomes MB_YESNO | MB_ICONEXCLAMATION.
    const unsigned buttons = type & MB_TYPEMASK;
    const bool plain = buttons == MB_OK || buttons == MB_OKCANCEL || buttons == MB_YESNOCANCEL || buttons == MB_YESNO;
    return (type & MB_ICONMASK) == 0 && plain ? type | MB_ICONEXCLAMATION : type;
}

int ShowMessageBoxHere(const NotifyMessageBox& asked) {
    MessageHost* host = MessageAppHost();
    // Answers 0 without asking when no box function is set or automation launched the program,
    // where a box could wait for a user who is not there.
    if (!g_box || (host && host->launchedByAutomation)) return 0;
    std::string caption = asked.caption ? asked.caption : "";
    if (caption.empty() && host && host->titles) caption = host->titles->Lookup("DLG_MESSAGEBOX_CAPTION", TITLE_GET);
    // The box borrows the caption's characters, so the local string has to live until g_box
    // returns.
    NotifyMessageBox box{asked.text ? asked.text : "", caption.c_str(), WithDefaultIcon(asked.type)};
    return g_box(box);
}

/// A box asked from another thread is shown by the main thread, which answers the asking one.
int ShowMessageBox(const NotifyMessageBox& asked) {
    if (std::this_thread::get_id() == g_mainThread || !g_hooks.callOnMainThread) return ShowMessageBoxHere(asked);
    // The main thread reads this copy through a pointer to the asking thread's stack, so
    // callOnMainThread must not return before the box has been answered.
    NotifyMessageBox copy = asked;
    return g_hooks.callOnMainThread(
        [](void* context) { return ShowMessageBoxHere(*static_cast<const NotifyMessageBox*>(context)); }, &copy);
}

int ShowOnce(NotifyShowOnce& request) {
    request.handled = 1;
    return MessageBoxLogged(request.captionKey, &request.remembered, request.messageKey);
}

bool MainWindowVisible() { return g_hooks.mainWindowVisible && g_hooks.mainWindowVisible(); }

int StatusText(const NotifyStatusText& status) {
    if (!MainWindowVisible() || !status.text || !*status.text) return 0;
    const std::string text = status.text;
    COrvixCore* core = OrvixCore();
    // These two texts are orders to the engine and are not shown. They come before the pane check,
    // so they work without a pane, but a hidden main window stops them too.
    if (text == "#LOCK_ENGINE_MESSAGES" || text == "#UNLOCK_ENGINE_MESSAGES") {
        if (core && !core->IsClosed()) core->Engine().ShowStatus(text == "#LOCK_ENGINE_MESSAGES" ? 0 : 1);
        return 0;
    }
    if (!g_hooks.setPaneText) return 0;
    // The text may be a key in the title table; when no title is found, it is shown as it stands.
    const char* title = TitlesGet(text.c_str());
    g_hooks.setPaneText(title && *title ? title : text, status.update != 0);
    return 1;
}

void CloseAllAndRefresh() {
    if (g_hooks.closeAllAndRefresh) g_hooks.closeAllAndRefresh();
    RefreshAllViews();
}

int RefreshViewsAndPanes() {
    RefreshAllViews();
    if (g_hooks.refreshViews) g_hooks.refreshViews();
    if (g_hooks.updatePanes) g_hooks.updatePanes();
    return 1;
}

}  // namespace

void DesktopSetMessageBox(DesktopMessageBoxFn box) { g_box = box; }

void DesktopSetViewHooks(const DesktopViewHooks& hooks) { g_viewHooks = hooks; }

void DesktopSetClipboardText(const std::string& text) {
    if (g_viewHooks.setClipboardText) g_viewHooks.setClipboardText(text);
}

void DesktopShowHelp(const std::string& fileText) {
    if (g_viewHooks.showHelp) g_viewHooks.showHelp(fileText);
}

void DesktopRedrawMainWindow() {
    if (g_hooks.redrawMainWindow) g_hooks.redrawMainWindow();
}

int DesktopRefreshViews() { return RefreshViewsAndPanes(); }

// Must be called on the main thread: the calling thread is recorded as the one that shows boxes,
// and ShowMessageBox compares against it.
void DesktopSetWindowHooks(const DesktopWindowHooks& hooks) {
    g_hooks = hooks;
    g_mainThread = std::this_thread::get_id();
}

void ReportWinError() {
    // Read first, because later calls may overwrite errno.
    const int error = errno;
    if (!OrvixCore()) return;
    AppMessageBox("ERR_WIN_SYSTEM_ERROR", std::strerror(error), "", MSG_SILENT);
}

// Routes each notice to a hook, a helper here or another service. Hooks are optional and checked
// before use, and notices that need data answer a fixed value when it is null. Codes without a
// case go to the views first, then to HeadlessNotify.
int DesktopNotify(int code, void* data) {
    switch (code) {
    case NOTIFY_ACCESS_CHANGED:
    case NOTIFY_TEMPLATE_SAVED:
        CloseAllAndRefresh();
        return 1;
    case NOTIFY_ACCESS_SAVED:
    case NOTIFY_SESSION_EVENT:
        return 1;
    case NOTIFY_TEMPLATE_LOADED:
        return RefreshViewsAndPanes();
    case NOTIFY_SYSTEM_ERROR:
        ReportWinError();
        return 1;
    case NOTIFY_UNIT_SYSTEM:
    case NOTIFY_UNITS_CHANGED:
        DesktopRedrawMainWindow();
        return 1;
    case NOTIFY_BUSY_BEGIN:
    case NOTIFY_BUSY_END:
        if (g_hooks.waitCursor) g_hooks.waitCursor(code == NOTIFY_BUSY_BEGIN);
        return 1;
    case NOTIFY_AUTOCALC_BAR:
        if (!data || !g_hooks.autocalcBar) return 0;
        g_hooks.autocalcBar(*static_cast<int*>(data) != 0);
        return 1;
    case NOTIFY_STATUSBAR_GET: {
        if (!data) return 0;
        void* bar = g_hooks.statusbar ? g_hooks.statusbar() : nullptr;
        *static_cast<void**>(data) = bar;
        // The caller's pointer has been written either way, so it holds null when the answer is 0.
        return bar ? 1 : 0;
    }
    case NOTIFY_PROGRESS:
        // The answer without data or a hook is -1 here, not 0 as in the neighbouring cases.
        return data && g_hooks.progress ? g_hooks.progress(*static_cast<NotifyProgress*>(data)) : -1;
    case NOTIFY_STATUS_TEXT:
        return data ? StatusText(*static_cast<NotifyStatusText*>(data)) : 0;
    case NOTIFY_MESSAGE_BOX:
        return data ? ShowMessageBox(*static_cast<NotifyMessageBox*>(data)) : 0;
    case NOTIFY_COMMDLG_ERROR:
        return data ? CommDlgErrorBox(static_cast<unsigned>(*static_cast<int*>(data))) : 0;
    case NOTIFY_SHOW_ONCE:
        return data ? ShowOnce(*static_cast<NotifyShowOnce*>(data)) : 0;
    case NOTIFY_INTERFACE_PALETTE:
    case NOTIFY_INTERFACE_FONT:
    case NOTIFY_INTERFACE_METRIC:
    case NOTIFY_INTERFACE_COLOR:
    case NOTIFY_DROP_METRIC:
        return data ? CInterface::Get().Answer(code, *static_cast<NotifyInterface*>(data)) : 0;
    case NOTIFY_DROP_CTRL_SHOW:
    case NOTIFY_DROP_CTRL_GET:
    case NOTIFY_DROP_CTRL_CREATE:
        return data && g_viewHooks.dropCtrl ? g_viewHooks.dropCtrl(code, *static_cast<NotifyInterface*>(data)) : 0;
    case NOTIFY_ATTR_CHANGED:
    case NOTIFY_ATTR_DESTROYED: {
        bool handled = false;
        // The handled flag is dropped on purpose of the return: these two notices end here and do
        // not go on to HeadlessNotify.
        return AnswerGraphNotice(code, data, handled);
    }
    case NOTIFY_COLOUR_DIALOG:
        return data && g_viewHooks.colourDialog ? g_viewHooks.colourDialog(static_cast<int*>(data)) : 0;
    case NOTIFY_OPEN_DOCUMENT: {
        const auto* request = static_cast<const NotifyOpenDocument*>(data);
        return request && request->path && g_hooks.openDocument && g_hooks.openDocument(request->path) ? 1 : 0;
    }
    case NOTIFY_FILE_DIALOG:
        // Without data or a hook, the headless handler answers instead of a plain 0.
        return data && g_viewHooks.fileDialog ? g_viewHooks.fileDialog(*static_cast<NotifyFileDialog*>(data))
                                              : HeadlessNotify(code, data);
    default: {
        bool handled = false;
        const int answer = AnswerViewNotice(code, data, handled);
        // An answer of 0 can be a real one, so the flag decides whether the notice goes on.
        return handled ? answer : HeadlessNotify(code, data);
    }
    }
}
