// The attribute view's window and its child frame: a scroll area (its canvas holds the
// visuals) inside an MDI sub-window that keeps the caption the view sets, is no larger than the
// view's content plus its decorations (remembering a size dragged below that), routes a close
// to the view (which may refuse), and for a modal object is fixed, with a caption only and the
// Apply, Close and Cancel buttons. The view takes the layout's size as its scrollable size and
// fits its frame to it within the MDI area; its placeholders are windows on the canvas. The
// factory the program's view services make them with.
#pragma once
#include <QMdiSubWindow>
#include <QScrollArea>

#include "app/views/attr_view.h"
#include "platform/mfc/command_router.h"

class QMdiArea;
class QPushButton;

class CAttrViewWnd;

class CChildFrame : public QMdiSubWindow {
public:
    CChildFrame(QWidget* parent, bool modal);
    /// The state changes the window system sends while the frame goes reach it no more.
    ~CChildFrame() override;
    CAttrViewWnd* View() const { return m_view; }
    void SetView(CAttrViewWnd* view) { m_view = view; }
    bool IsModal() const { return m_modal; }
    /// The largest frame: the view's content plus the frame's and the view's borders.
    QSize LargestSize() const;
    /// The last size dragged below the largest, 0 when at it.
    int LastWidth() const { return m_lastWidth; }
    int LastHeight() const { return m_lastHeight; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    /// A drop-down editor open over the view goes when its frame moves.
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    CAttrViewWnd* m_view = nullptr;
    bool m_modal;
    int m_lastWidth = 0;
    int m_lastHeight = 0;
};

class CAttrViewWnd : public QScrollArea, public CAttrView {
public:
    explicit CAttrViewWnd(CChildFrame* frame);
    ~CAttrViewWnd() override;

    CChildFrame* Frame() const { return m_frame; }
    /// The frame goes first (its children with it): the view no longer names it.
    void ForgetFrame() { m_frame = nullptr; }
    /// The widget the visuals are children of.
    QWidget* Canvas() const { return widget(); }
    /// The scrollable size (at least 3 cells by 20 pixels), and the frame's limits from it.
    void SetLayoutSize(int width, int height);
    QSize LayoutSize() const;
    /// The frame as large as the content and its borders within the MDI area: a frame taller
    /// (wider) than the area takes the area's height (width), one that would pass the area's
    /// bottom (right) edge moves up (left); otherwise it keeps its place.
    void FitFrameToLayout();
    RCmdTarget& Target() { return m_target; }

    void SetWindowTitle(const std::string& title) override;
    void InvalidateWindow() override;
    void PlaceFrame(int x, int y, int width, int height) override;
    void TakeFocus() override { setFocus(); }
    void DestroyFrame() override;
    void BringToFront() override;
    bool ScrollPosition(int& x, int& y) const override;
    void StartModalRaise() override;
    bool IsWindowShown() const override;
    CUnusedVisual* NewUnusedVisual() override;
    void ApplyLayoutSize(int width, int height) override;
    void PlaceButtons(const CellRect* rects) override;
    CFolderTabs* NewFolderTabs() override;
    QPushButton* Button(int index) const { return m_buttons[index]; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CChildFrame* m_frame;
    RCmdTarget m_target;
    QPushButton* m_buttons[3] = {nullptr, nullptr, nullptr};
    QSize m_content;
};

/// Runs the command's handler of the target inside the views' command guard; false when the
/// target has none.
bool RouteViewCommand(RCmdTarget& target, unsigned id);

/// A new frame and view in the MDI area; the view.
CAttrView* MakeViewWindow(QMdiArea* area, bool modal);
/// Brings the modal object's view back: its caption says why, it moves to the area's corner and
/// comes to the top.
void RaiseModalView();
