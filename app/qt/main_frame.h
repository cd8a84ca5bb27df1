// The main frame of the desktop program: a main window with the MDI area, its menu bar,
// toolbar and keys of resource 128 (rebuilt to follow the access profile and the template),
// the dialog bar with "Auto update" and "Calc", the status bar with its panes, the frame's
// commands (Undo and Redo over the core's command list, the title reload, the redraw, the
// file-dependency list) routed along the command chain, and the application's target at the
// chain's end.
#pragma once
#include <functional>
#include <map>
#include <vector>

#include <QMainWindow>

#include "app/frame_title.h"
#include "platform/mfc/command_router.h"
#include "platform/mfc/exception_guard.h"

class CMainStatusbar;
class CMenu;
class QCheckBox;
class QMdiArea;
class QMenu;
class QPushButton;
class QToolBar;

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
    ~CMainFrame() override;
    QMdiArea* MdiArea() const { return m_mdi; }
    /// The chain: the active view, this frame, the application.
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

    /// The menus again from resource 128 and the access profile and catalog.
    void RebuildMenus();
    /// The toolbar's images and visible buttons from the types, the template and the profile.
    void UpdateToolbarImages();
    /// Panes 1-3 from the profile, the template and the database; 0.
    int UpdateStatusPanes();
    /// The caption, set again only after the active profile changed.
    void UpdateFrameTitle();
    /// Ticks "Auto update" and shows "Calc" only while automatic update is off.
    void SetAutocalcBar(bool on);
    /// One idle pass over every menu item and button.
    void UpdateAllCommands();
    /// Runs the command's first handler along the chain inside the frame's guard.
    void RouteGuarded(unsigned id);
    /// The full refresh the frame asks for after a profile switch (the application's).
    void SetRefreshAll(std::function<void()> refresh) { m_refreshAll = std::move(refresh); }
    /// The frame's part of the full refresh: menus, toolbar, panes and caption.
    void RefreshFromProfile();

    CMainStatusbar* Statusbar() const { return m_status; }
    QToolBar* ToolBar() const { return m_tools; }
    QCheckBox* AutoUpdateBox() const { return m_autoUpdate; }
    QPushButton* CalcButton() const { return m_calc; }
    /// True while the dialog bar shows "Calc".
    bool CalcShown() const;
    /// The Open-menu map: for item n of File > Open the index of its type in the catalog.
    const std::vector<int>& OpenMenuMap() const { return m_openMap; }
    /// The menu model last built (for the window-free checks).
    const CMenu* MenuModel() const { return m_model.get(); }
    /// The action that carries the id in the menus (created on first use).
    QAction* MenuAction(unsigned id);
    /// The toolbar's button action of the id; null when the toolbar has none.
    QAction* ToolbarAction(unsigned id) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildToolbar();
    void BuildDialogBar();
    void BuildKeys();
    void AddFrameCommands();
    void FillMenu(QMenu* target, const CMenu& model);
    void OpenPaneMenu(unsigned indicator, const QPoint& where);
    void PaneClicked(unsigned indicator);
    void SwitchProfile(int index);
    void CloseAllAndRefresh();
    void OpenFileDependencyList();
    void ShowHelp();

    RCmdTarget m_frame;
    RCmdTarget m_app;
    RGuardSite m_commandSite{"CMainFrame", "OnCmdMsg", "ERR_EXCEPTION_ONCMDMSG"};
    RGuardSite m_messageSite{"CMainFrame", "OnWndMsg", "ERR_EXCEPTION_ONWNDMSG"};
    RGuardSite m_appCommandSite{"CEROVAN2App", "OnCmdMsg", "ERR_EXCEPTION_ONCMDMSG"};
    QMdiArea* m_mdi = nullptr;
    CMainStatusbar* m_status = nullptr;
    QToolBar* m_tools = nullptr;
    QToolBar* m_dialogBar = nullptr;
    QCheckBox* m_autoUpdate = nullptr;
    QPushButton* m_calc = nullptr;
    QAction* m_calcAction = nullptr;
    std::function<bool()> m_mayClose;
    std::function<void()> m_refreshAll;
    std::map<unsigned, QAction*> m_menuActions;
    std::map<unsigned, QAction*> m_toolActions;
    std::unique_ptr<CMenu> m_model;
    std::vector<int> m_openMap;
    bool m_menusBuilt = false;
    CFrameTitle m_title;
};
