// The placeholder's window: a child of the view's canvas that draws the parameter's title and
// a frame round its data area in the shadow colour, and no values.
#pragma once
#include <QWidget>

#include "app/views/unused_visual.h"

class CUnusedVisualWnd : public QWidget, public CUnusedVisual {
public:
    CUnusedVisualWnd(CAttrView* view, QWidget* canvas);

    bool HasWindow() const override { return true; }
    void InvalidateWindow(bool) override { update(); }
    int WindowWidth() const override { return width(); }
    void ResizeWindow(int width, int height) override;
    /// Hidden now, deleted once the event that asked for it is handled.
    void DestroyElement() override;

protected:
    bool MakeWindow(const CellRect& rect) override;
    void paintEvent(QPaintEvent* event) override;
};
