// The attribute view's window and its child frame.
#include "app/qt/views/attr_view_wnd.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>

#include "app/qt/interface_qt.h"
#include "app/qt/views/drop_wnd.h"
#include "app/qt/views/folder_tabs_wnd.h"
#include "app/qt/views/print_wnd.h"
#include "app/qt/views/unused_visual_wnd.h"
#include "app/qt/views/visual_drag.h"
#include "app/qt/window_helpers.h"
#include "app/views/view_commands.h"
#include "framework/core/interface_metrics.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/util/titles.h"
#include "platform/mfc/exception_guard.h"

namespace {

// Hosts an attribute view as a scroll area inside an MDI child frame, with a canvas widget that
// carries the layout, tabs and buttons. MakeViewWindow creates the pair; frame and view point at
// each other, and whichever is destroyed first clears the link. Buttons and tab shortcuts go
// through RouteViewCommand to the view's command target inside an exception guard. A layout change
// resizes the canvas first, and the frame's limits are then derived from it. Closing the frame
// only asks the view, which decides whether the frame goes.
QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

RGuardSite g_commandSite{"CAttrView", "OnCmdMsg", "ERR_EXCEPTION_ONCMDMSG"};
RGuardSite g_messageSite{"CAttrView", "OnWndMsg", "ERR_EXCEPTION_ONWNDMSG"};

}  // namespace

bool RouteViewCommand(RCmdTarget& target, unsigned id) {
    RCmdChain chain;
    chain.view = &target;
    // Stays false when no handler takes the command or when one throws before the assignment.
    bool routed = false;
    GuardCall(
        g_commandSite, [&] { routed = RouteCommand(chain, id); },
        [id] { return "Args nID=" + std::to_string(id) + ", nCode=0."; });
    return routed;
}

CChildFrame::CChildFrame(QWidget* parent, bool modal) : QMdiSubWindow(parent), m_modal(modal) {
    // Closing must not delete the frame; DestroyFrame does that through deleteLater.
    setAttribute(Qt::WA_DeleteOnClose, false);
    if (modal) {
        // A caption only: no buttons, and no system menu for the keyboard to open.
        setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        setSystemMenu(nullptr);
    }
    QObject::connect(this, &QMdiSubWindow::windowStateChanged,
                     [this](Qt::WindowStates before, Qt::WindowStates now) {
                         // The signal also reports minimising and maximising, so only the step
                         // from inactive to active activates the view.
                         if (m_view && !(before & Qt::WindowActive) && (now & Qt::WindowActive))
                             m_view->OnActivateView(true, m_view);
                     });
}

CChildFrame::~CChildFrame() {
    // The base destructor may still change the window state, and the handler would then use
    // members that are already gone.
    disconnect(this, &QMdiSubWindow::windowStateChanged, nullptr, nullptr);
    if (m_view) m_view->ForgetFrame();
}

QSize CChildFrame::LargestSize() const {
    // Without a view there is no limit: both sides get Qt's largest widget size.
    if (!m_view) return QWIDGETSIZE_MAX * QSize(1, 1);
    return m_view->LayoutSize() + BorderCalcSize(RBorderStyle::kMdiSubWindow) +
           BorderCalcSize(RBorderStyle::kScrollArea);
}

void CChildFrame::closeEvent(QCloseEvent* event) {
    // The view closes the object when it may, and then its frame; a refusal keeps both.
    event->ignore();
    if (m_view) m_view->CloseView();
}

void CChildFrame::moveEvent(QMoveEvent* event) {
    CDropCtrls::Get().DestroyDropCtrls();
    QMdiSubWindow::moveEvent(event);
}

void CChildFrame::resizeEvent(QResizeEvent* event) {
    QMdiSubWindow::resizeEvent(event);
    if (!m_view || isMaximized() || isMinimized()) return;
    const QSize largest = LargestSize();
    // Zero marks a side at its full size. With a largest size of 400 by 300, a frame of 350 by 300
    // stores 350 and 0. Maximised and minimised frames return earlier and keep the last values.
    m_lastWidth = width() < largest.width() ? width() : 0;
    m_lastHeight = height() < largest.height() ? height() : 0;
}

void CChildFrame::changeEvent(QEvent* event) {
    QMdiSubWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && m_view) m_view->InvalidateView();
}

CAttrViewWnd::CAttrViewWnd(CChildFrame* frame) : QScrollArea(frame), m_frame(frame) {
    // The scroll area owns the canvas and, not being resizable, leaves it at the size
    // SetLayoutSize gives it; scroll bars appear when the frame is smaller.
    auto* canvas = new QWidget;
    canvas->resize(0, 0);
    setWidget(canvas);
    setWidgetResizable(false);
    setFrameShape(QFrame::NoFrame);
    frame->setWidget(this);
    frame->SetView(this);
    for (const auto& command : std::initializer_list<std::pair<unsigned, void (CAttrView::*)()>>{
             {CMD_MODAL_APPLY, &CAttrView::OnModalApply},
             {CMD_MODAL_CLOSE, &CAttrView::OnModalOkay},
             {CMD_MODAL_CANCEL, &CAttrView::OnModalCancel}}) {
        // Copied out so that the lambda holds the member pointer itself, as the loop's list is
        // gone when the command runs.
        void (CAttrView::*handler)() = command.second;
        m_target.OnCommand(command.first, [this, handler] { (this->*handler)(); });
    }
    InstallViewCommands(*this, m_target);
    for (unsigned id : {CMD_NEXT_TAB, CMD_PREVIOUS_TAB, CMD_HIGHLIGHT_TAB, CMD_ADD_TAB, CMD_RENAME_TAB, CMD_DELETE_TAB})
        m_target.OnCommand(id, [this, id] { OnCommand(id); });
    // Ctrl+Tab and Shift+Ctrl+Tab switch the folder tabs wherever the focus is in the view.
    for (const auto& [keys, id] : std::initializer_list<std::pair<QKeySequence, unsigned>>{
             {QKeySequence(Qt::CTRL | Qt::Key_Tab), CMD_NEXT_TAB},
             {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), CMD_PREVIOUS_TAB},
             {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), CMD_PREVIOUS_TAB}}) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        const unsigned command = id;
        QObject::connect(shortcut, &QShortcut::activated, [this, command] { RouteViewCommand(m_target, command); });
    }
}

CAttrViewWnd::~CAttrViewWnd() {
    Detach();
    // A frame that outlives its view sends it no more state changes.
    if (m_frame && m_frame->View() == this) m_frame->SetView(nullptr);
}

void CAttrViewWnd::SetLayoutSize(int width, int height) {
    const InterfaceMetrics& metrics = InterfaceMetricsRecord();
    // The canvas is at least three cells wide and 20 pixels high: with a cell width of 8, a layout
    // of 10 by 5 becomes 24 by 20.
    m_content = QSize(width, height).expandedTo(QSize(3 * metrics.cellWidth, 20));
    // This must precede LargestSize, which reads the canvas size back through LayoutSize.
    widget()->resize(m_content);
    const QSize largest = m_frame->LargestSize();
    // A modal frame is locked to the layout's size; another frame may be made smaller but not
    // larger.
    if (m_frame->IsModal())
        m_frame->setFixedSize(largest);
    else
        m_frame->setMaximumSize(largest);
}

void CAttrViewWnd::ApplyLayoutSize(int width, int height) {
    SetLayoutSize(width, height);
    // A maximised frame is maximised again rather than fitted, because FitFrameToLayout would give
    // it the position and size of a normal one.
    if (m_frame->isMaximized()) {
        m_frame->showMaximized();
        return;
    }
    FitFrameToLayout();
}

void CAttrViewWnd::FitFrameToLayout() {
    QSize wanted = m_frame->LargestSize();
    QPoint place = m_frame->pos();
    if (QMdiArea* area = m_frame->mdiArea()) {
        const QSize client = area->viewport()->size();
        // Each side is fitted separately. In an area 600 high, a frame of 400 at y 300 would end
        // at 700 and moves up to 200; one of 650 is cut to 600 and placed at 0. A frame that fits
        // keeps its place.
        if (wanted.height() >= client.height()) {
            wanted.setHeight(client.height());
            place.setY(0);
        } else if (place.y() + wanted.height() > client.height()) {
            place.setY(client.height() - wanted.height());
        }
        if (wanted.width() >= client.width()) {
            wanted.setWidth(client.width());
            place.setX(0);
        } else if (place.x() + wanted.width() > client.width()) {
            place.setX(client.width() - wanted.width());
        }
    }
    m_frame->move(place);
    // SetLayoutSize has already fixed a modal frame's size, so only its position changes here.
    if (!m_frame->IsModal()) m_frame->resize(wanted);
}

QSize CAttrViewWnd::LayoutSize() const {
    return widget()->size();
}

void CAttrViewWnd::SetWindowTitle(const std::string& title) {
    if (m_frame) m_frame->setWindowTitle(Text(title));
}

void CAttrViewWnd::InvalidateWindow() {
    viewport()->update();
    widget()->update();
}

void CAttrViewWnd::PlaceFrame(int x, int y, int width, int height) {
    m_frame->move(x, y);
    if (!m_frame->IsModal()) m_frame->resize(width, height);
}

void CAttrViewWnd::DestroyFrame() {
    Detach();
    m_frame->hide();
    // Deletion waits for the event loop, since the call can come from within the frame's own
    // closeEvent.
    m_frame->deleteLater();
}

void CAttrViewWnd::BringToFront() {
    m_frame->show();
    // Brings a minimised frame back, and also takes a maximised one to its normal size.
    m_frame->showNormal();
    if (QMdiArea* area = m_frame->mdiArea()) area->setActiveSubWindow(m_frame);
    m_frame->raise();
}

bool CAttrViewWnd::ScrollPosition(int& x, int& y) const {
    x = horizontalScrollBar()->value();
    y = verticalScrollBar()->value();
    return true;
}

void CAttrViewWnd::StartModalRaise() {
    // The callback holds no view pointer; RaiseModalView looks the modal view up when the timer
    // fires, so the view may be gone by then.
    QTimer::singleShot(kModalRaiseMs, [] { RaiseModalView(); });
}

bool CAttrViewWnd::IsWindowShown() const {
    return m_frame && m_frame->isVisible() && !m_frame->isMinimized();
}

CFolderTabs* CAttrViewWnd::NewFolderTabs() {
    return new CFolderTabsWnd(this, widget());
}

CUnusedVisual* CAttrViewWnd::NewUnusedVisual() {
    return new CUnusedVisualWnd(this, widget());
}

// Expects three rectangles, in the order apply, close, cancel. The first call creates the buttons
// on the canvas, so they scroll with the layout; later calls only move them, and a changed
// rectangle size has no effect.
void CAttrViewWnd::PlaceButtons(const CellRect* rects) {
    static const std::pair<unsigned, const char*> kButtons[] = {{CMD_MODAL_APPLY, "MODAL_BUTTON_APPLY"},
                                                               {CMD_MODAL_CLOSE, "MODAL_BUTTON_CLOSE"},
                                                               {CMD_MODAL_CANCEL, "MODAL_BUTTON_CANCEL"}};
    for (int i = 0; i < 3; ++i) {
        const CellRect& rect = rects[i];
        if (!m_buttons[i]) {
            const unsigned id = kButtons[i].first;
            m_buttons[i] = new QPushButton(Text(TitlesGet(kButtons[i].second)), widget());
            QObject::connect(m_buttons[i], &QPushButton::clicked,
                             [this, id] { RouteViewCommand(m_target, id); });
            m_buttons[i]->setGeometry(rect.left, rect.top, rect.Width(), rect.bottom - rect.top);
        } else {
            m_buttons[i]->move(rect.left, rect.top);
        }
        m_buttons[i]->setFont(InterfaceNormalFont());
        m_buttons[i]->show();
    }
}

void CAttrViewWnd::paintEvent(QPaintEvent* event) {
    // The view's own paint step runs guarded and before the scroll area's painting.
    GuardCall(
        g_messageSite, [this] { PaintStep(); },
        [] { return std::string("UINT='15' WPARAM='0' LPARAM='0'."); });
    QScrollArea::paintEvent(event);
}

void CAttrViewWnd::contextMenuEvent(QContextMenuEvent* event) {
    ViewContextMenu(*this, event);
}

void CAttrViewWnd::mouseReleaseEvent(QMouseEvent* event) {
    ViewMouseRelease(*this, event);
}

CAttrView* MakeViewWindow(QMdiArea* area, bool modal) {
    if (!area) return nullptr;
    // The view commands' window operations are there before the first view's commands run.
    static const bool installed = (InstallViewCommandWindows(), true);
    (void)installed;
    // The frame starts without a parent and is handed to the area only once its view is in place;
    // addSubWindow then makes it the area's child. A null area has already returned null, with
    // nothing created.
    auto* frame = new CChildFrame(nullptr, modal);
    auto* view = new CAttrViewWnd(frame);
    view->widget()->setAutoFillBackground(true);
    QPalette palette = view->widget()->palette();
    palette.setBrush(QPalette::Window, InterfaceBrush(0));
    view->widget()->setPalette(palette);
    area->addSubWindow(frame);
    frame->show();
    return view;
}

void RaiseModalView() {
    COrvixCore* core = OrvixCore();
    // No core, no view for the modal object and a view of another class all end as null here, and
    // nothing is raised.
    CAttrView* modal = core ? CAttrView::ViewOf(core->modalObj) : nullptr;
    auto* view = dynamic_cast<CAttrViewWnd*>(modal);
    if (!view) return;
    CChildFrame* frame = view->Frame();
    // Replaces the frame's caption with the notice title, then moves the frame to the area's top
    // left corner and activates it.
    frame->setWindowTitle(Text(TitlesGet("MB_MODAL_VIEW_ALREADY_TITLE")));
    frame->move(0, 0);
    frame->show();
    if (QMdiArea* area = frame->mdiArea()) area->setActiveSubWindow(frame);
    frame->raise();
}
