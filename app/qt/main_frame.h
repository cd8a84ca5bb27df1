// The main frame of the desktop program: a main window with the MDI area, titled with the
// title of "STR_APP_TITLE", its menus and toolbar of numbered commands routed along the command
// chain, and the application's target at the chain's end.
#pragma once
#include <functional>

#include <QMainWindow>

#include "platform/mfc/command_router.h"
#include "platform/mfc/exception_guard.h"

class QMdiArea;

/// Command ids of the main frame and the application.
enum DesktopCommand : unsigned {
    ID_EDIT_COPY_PICTURE = 32800,  ///< the active window (or the frame) as a picture on the clipboard
    ID_WINDOW_CASCADE = 57650,
    ID_WINDOW_TILE_HORZ = 57651,
    ID_APP_EXIT = 57665,
};

class CMainFrame : public QMainWindow {
public:
    CMainFrame();
    QMdiArea* MdiArea() const { return m_mdi; }
    /// The chain: active view and its child frame (none yet), this frame, the application.
    RCmdChain Chain();
    RCmdTarget& FrameTarget() { return m_frame; }
    RCmdTarget& AppTarget() { return m_app; }
    /// The guards of the frame's command and message entries.
    RGuardSite& CommandSite() { return m_commandSite; }
    RGuardSite& MessageSite() { return m_messageSite; }
    /// The guard of the application's own command handlers, inside the frame's.
    RGuardSite& AppCommandSite() { return m_appCommandSite; }
    /// Adds a command of the application's target, run inside the application's guard.
    void OnAppCommand(unsigned id, std::function<void()> handler);
    /// The status text: ready, and the open database's location without credentials.
    void ShowDatabase(const std::string& location);
    /// The question a close of the window asks first; false keeps the window open.
    void SetCloseQuery(std::function<bool()> mayClose) { m_mayClose = std::move(mayClose); }
    /// Calls onRequest whenever the descriptor is readable (another start's request).
    void ListenForRequests(int fd, std::function<void()> onRequest);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus();
    RCmdTarget m_frame;
    RCmdTarget m_app;
    RGuardSite m_commandSite{"CMainFrame", "OnCmdMsg", "ERR_EXCEPTION_ONCMDMSG"};
    RGuardSite m_messageSite{"CMainFrame", "OnWndMsg", "ERR_EXCEPTION_ONWNDMSG"};
    RGuardSite m_appCommandSite{"CEROVAN2App", "OnCmdMsg", "ERR_EXCEPTION_ONCMDMSG"};
    QMdiArea* m_mdi = nullptr;
    std::function<bool()> m_mayClose;
};
