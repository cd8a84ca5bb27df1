// The slope graphic's window: a child of the attribute view that draws the profile's bands,
// pieces, breaks, flow-path markers, scales and average slope line with QPainter and odd-even
// regions, carries the add-break and erase-break buttons and their cursors, and turns mouse,
// key and focus events into the window-free graphic's operations.
#pragma once
#include <QCursor>
#include <QPushButton>
#include <QRegion>
#include <QWidget>

#include "app/views/slope_graphic.h"

class QPainter;

class CGraphicWnd : public QWidget, public CGraphic {
public:
    explicit CGraphicWnd(QWidget* parent);

    /// Places the window over the rectangle, makes the buttons and does the graphic's Create.
    bool CreateWindow(CAttr* attr, CVisualPref* pref, CAttrView* view, const QRect& rect);

    bool HasWindow() const override { return true; }
    void InvalidateWindow(bool) override { update(); }
    void ResizeWindow(int width, int height) override { resize(width, height); }
    /// Unlinked and hidden now, deleted once the event that asked for it is handled.
    void DestroyElement() override;
    void TakeFocus() override { setFocus(Qt::OtherFocusReason); }
    void UpdateButtons() override;
    void RepaintNow() override { repaint(); }
    void CopyBitmap() override;

    QPushButton* AddButton() const { return m_add; }
    QPushButton* EraseButton() const { return m_erase; }
    /// The region of a layer's piece as drawn (the hydraulic layer's markers included).
    QRegion PieceRegion(int layer, int row) const;
    /// The cursor of the mode: add, erase or none (the arrow).
    void ApplyCursor();

    /// Installs the window's maker for the graphic's control kind in the attribute view.
    static void Install();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void DrawProfile(QPainter& painter);
    void DrawLabels(QPainter& painter);
    void DrawLayers(QPainter& painter);
    QRegion HydraulicRegion() const;
    /// The brush of a soil or management row; false when the row names no object.
    bool RowBrush(int layer, int row, QBrush& brush);
    void Command(unsigned id);

    QPushButton* m_add = nullptr;
    QPushButton* m_erase = nullptr;
    QCursor m_addCursor, m_eraseCursor;
};
