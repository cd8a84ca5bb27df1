// The window of the simple layout elements: a child widget of the attribute view that draws the
// parameter's title in its label area (left, right or centred), the white triangle of a
// parameter whose calculation function the user may choose, and its values; it keeps the focus
// element, starts a layout drag on Ctrl+click (the view's drag), and routes its context menu's commands.
#pragma once
#include <QRect>
#include <QString>
#include <QWidget>

#include "app/views/visual_base.h"
#include "platform/mfc/command_router.h"

class CMenu;
class QPainter;

class CVisual : public QWidget, public virtual CVisualBase {
public:
    enum LabelAlignment : int { LABEL_LEFT = 256, LABEL_RIGHT = 512, LABEL_CENTRED = 1024 };

    explicit CVisual(QWidget* parent);
    ~CVisual() override;

    /// Places the element on the view at the rectangle and links the attribute; true.
    virtual bool Create(CAttr* attr, CVisualPref* pref, CAttrView* view, const QRect& rect);

    bool HasWindow() const override { return true; }
    void InvalidateWindow(bool) override { update(); }
    /// (1, 1, header cells x cell width, line height).
    void SetLabelRect() override;
    void ResizeWindow(int width, int height) override { resize(width, height); }
    /// Unlinked and hidden now, deleted once the event that asked for it is handled.
    void DestroyElement() override;

    void SetLabelAlignment(int alignment) { m_labelAlignment = alignment; }
    int LabelAlignment() const { return m_labelAlignment; }
    const QRect& LabelRect() const { return m_labelRect; }
    const QRect& TextRect() const { return m_textRect; }
    const QString& LabelText() const { return m_labelText; }
    /// The label text from the attribute's title and the text rectangle of the alignment.
    virtual void LayoutLabel(QPainter& painter);
    /// The label, the triangle, then the values with no function recorded as their reader.
    virtual void Paint(QPainter& painter);
    /// The label area: the triangle of a choosable function and the title.
    void PaintLabel(QPainter& painter);
    /// Builds the context menu and tracks it at the screen point; the chosen command is routed.
    void DoContextMenu(const QPoint& global);
    /// The element's commands (its message map).
    RCmdTarget& Target() { return m_target; }
    /// Routes a command to the element's map; false when the element has no handler.
    bool RouteToElement(unsigned id);
    /// The name of the element being dragged in the layout (by Ctrl+click).
    static const std::string& DraggedName();
    /// The dragged name, cleared.
    static std::string TakeDraggedName();

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void FillMessageMap();

    int m_labelAlignment = 0;
    QString m_labelText;
    QRect m_labelRect;
    QRect m_textRect;
    RCmdTarget m_target;
};

/// The menu as a popup tracked at the screen point with the owner as its parent; the chosen
/// command, 0 when none.
unsigned TrackMenu(const CMenu& menu, const QPoint& global, QWidget* owner);
