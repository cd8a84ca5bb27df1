// The placeholder of the layout: a grid without cells that marks the place of a parameter the
// layout names but the object does not show. Vertical for a vertical grid's preference, its
// label and data area from the preference's sizes; the window draws both in the shadow colour.
#pragma once
#include <memory>

#include "app/views/grid.h"
#include "framework/core/visual_pref.h"

class CUnusedVisual : public CGrid {
public:
    enum LabelAlignment : int { LABEL_RIGHT = 512, LABEL_CENTRED = 1024 };

    explicit CUnusedVisual(CAttrView* view);

    /// Stores the attribute, the preference and the view, makes the window at the rectangle
    /// (view coordinates) and computes the label; false when the window cannot be made. A null
    /// preference stands for a name without one: one line, three cells.
    bool Create(CAttr* attr, CVisualPref* pref, const CellRect& rect, int id);
    bool IsUnusedVisual() const override { return true; }
    /// Horizontal: header cells wide, one line high (two with flag 0x1000); vertical: the
    /// window's width, header lines high.
    void SetLabelRect() override;
    /// The label again and the window ColsRes cells plus 1 wide, RowsRes lines plus 1 high.
    void AdjustSize(int) override;
    const CellRect& LabelRect() const { return m_labelRect; }
    int LabelAlignment() const { return m_labelAlignment; }
    /// The framed area where a grid's values would be.
    CellRect DataArea() const;
    int ControlId() const { return m_id; }
    /// The window's width; the window-free half keeps the rectangle it was given.
    virtual int WindowWidth() const { return m_rect.Width(); }
    void ResizeWindow(int width, int height) override;
    const CellRect& Rect() const { return m_rect; }

protected:
    /// Makes the window; the window-free half has none to make.
    virtual bool MakeWindow(const CellRect&) { return true; }

private:
    std::unique_ptr<CVisualPref> m_ownPref;
    CellRect m_labelRect;
    CellRect m_rect;
    int m_labelAlignment = LABEL_RIGHT;
    int m_id = 0;
};
