// The main frame: the MDI area, the menus and the frame's and application's commands.
#include "app/qt/main_frame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QSocketNotifier>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include "app/qt/window_helpers.h"
#include "framework/util/location_text.h"
#include "framework/util/titles.h"
#include "platform/mfc/qt/command_ui_qt.h"

CMainFrame::CMainFrame() {
    setWindowTitle(QString::fromUtf8(TitlesGet("STR_APP_TITLE")));
    m_mdi = new QMdiArea(this);
    setCentralWidget(m_mdi);
    m_frame.OnCommand(ID_WINDOW_CASCADE, [this] { m_mdi->cascadeSubWindows(); });
    m_frame.OnCommand(ID_WINDOW_TILE_HORZ, [this] { m_mdi->tileSubWindows(); });
    m_frame.OnUpdate(ID_WINDOW_CASCADE, [this](RCmdUI& ui) { ui.Enable(!m_mdi->subWindowList().isEmpty()); });
    m_frame.OnUpdate(ID_WINDOW_TILE_HORZ, [this](RCmdUI& ui) { ui.Enable(!m_mdi->subWindowList().isEmpty()); });
    m_frame.OnCommand(ID_EDIT_COPY_PICTURE, [this] {
        QMdiSubWindow* active = m_mdi->activeSubWindow();
        WndCopyToClipboard(active ? active->widget() : static_cast<QWidget*>(this));
    });
    OnAppCommand(ID_APP_EXIT, [this] { close(); });
    BuildMenus();
    statusBar()->showMessage(QString::fromUtf8(TitlesGet("STR_READY")));
}

RCmdChain CMainFrame::Chain() { return {nullptr, nullptr, &m_frame, &m_app}; }

void CMainFrame::BuildMenus() {
    const RChainFn chain = [this] { return Chain(); };
    auto title = [](const char* key) { return QString::fromUtf8(TitlesGet(key)); };
    QMenu* file = menuBar()->addMenu(title("STR_MENU_FILE"));
    QAction* exit = RCommandAction(this, ID_APP_EXIT, title("STR_MENU_EXIT"), chain, m_commandSite);
    exit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    file->addAction(exit);
    RUpdateBeforeShow(file, chain);
    QMenu* edit = menuBar()->addMenu(title("STR_MENU_EDIT"));
    QAction* copy = RCommandAction(this, ID_EDIT_COPY_PICTURE, title("STR_MENU_COPY_PICTURE"), chain, m_commandSite);
    copy->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    edit->addAction(copy);
    RUpdateBeforeShow(edit, chain);
    QMenu* window = menuBar()->addMenu(title("STR_MENU_WINDOW"));
    window->addAction(RCommandAction(this, ID_WINDOW_CASCADE, title("STR_MENU_CASCADE"), chain, m_commandSite));
    window->addAction(RCommandAction(this, ID_WINDOW_TILE_HORZ, title("STR_MENU_TILE"), chain, m_commandSite));
    RUpdateBeforeShow(window, chain);
    QToolBar* tools = addToolBar(title("STR_MENU_WINDOW"));
    tools->setObjectName("standard");
    tools->addAction(copy);
    for (QAction* action : window->actions()) tools->addAction(action);
    RUpdateOnIdle(tools, chain);
}

void CMainFrame::ShowDatabase(const std::string& location) {
    const std::string shown = LocationWithoutCredentials(location);
    QString text = QString::fromUtf8(TitlesGet("STR_READY"));
    if (!shown.empty()) text += "  " + QString::fromStdString(shown);
    statusBar()->showMessage(text);
}

void CMainFrame::ListenForRequests(int fd, std::function<void()> onRequest) {
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [onRequest = std::move(onRequest)] { onRequest(); });
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    bool mayClose = true;
    GuardCall(m_messageSite, [&] { mayClose = !m_mayClose || m_mayClose(); }, [] { return std::string("WM_CLOSE"); });
    if (mayClose) event->accept();
    else event->ignore();
}

void CMainFrame::OnAppCommand(unsigned id, std::function<void()> handler) {
    m_app.OnCommand(id, [this, id, handler = std::move(handler)] {
        GuardCall(m_appCommandSite, handler, [id] { return "Args nID=" + std::to_string(id) + ", nCode=0."; });
    });
}
