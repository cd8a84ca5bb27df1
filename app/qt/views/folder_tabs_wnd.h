// The folder tabs' window: a strip of our own on the view's canvas (a tab bar has a single
// row), wrapping its tabs into rows by their widths in the interface font, the selected tab
// raised and, while the template asks for it, highlighted; a click switches the view's folder
// through a command, Ctrl and a drag moves a tab (its picture follows the mouse inside the
// strip), the context menu offers the tab commands.
#pragma once
#include <QWidget>

#include "app/views/folder_tabs.h"

class QLabel;

class CFolderTabsWnd : public QWidget, public CFolderTabs {
public:
    CFolderTabsWnd(CAttrView* view, QWidget* parent);

    int TextWidth(const std::string& text) const override;
    int ItemHeight() const override;
    void PlaceWindow(int x, int y, int width, int height) override;
    void HideWindow() override { hide(); }
    void Redraw() override { update(); }
    unsigned TrackMenu(const CMenu& menu, int x, int y) override;
    bool MakeDragImage(int tab, int hotX, int hotY) override;
    void DropDragImage() override;
    /// The picture of the dragged tab; null when none.
    QLabel* DragImage() const { return m_dragImage; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    /// The drag picture at the mouse point, kept inside the strip.
    void MoveDragImage(const QPoint& point);

    QLabel* m_dragImage = nullptr;
};
