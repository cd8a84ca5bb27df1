// The placeholder of the layout.
#include "app/views/unused_visual.h"

#include "framework/catalog/attr.h"
#include "framework/core/interface_metrics.h"
#include "framework/core/visual_pref.h"

namespace {
/// The cells of a name that has no preference of its own: one line, three cells.
constexpr int kDefaultRows = 1;
constexpr int kDefaultCols = 3;
// Tested against the preference's Flags for a horizontal label; the vertical label takes its
// height from HeaderSize instead.
constexpr unsigned kTwoLineLabel = 0x1000;
}  // namespace

CUnusedVisual::CUnusedVisual(CAttrView* view) {
    m_view = view;
}

bool CUnusedVisual::Create(CAttr* attr, CVisualPref* pref, const CellRect& rect, int id) {
    m_attr = attr;
    if (!pref) {
        m_ownPref = std::make_unique<CVisualPref>(nullptr);
        m_ownPref->RowsRes = kDefaultRows;
        m_ownPref->ColsRes = kDefaultCols;
        if (attr) m_ownPref->name = attr->GetName();
        pref = m_ownPref.get();
    }
    m_pref = pref;
    m_rect = rect;
    m_id = id;
    const bool vertical = pref->CtrlType == VK_VERT_GRID;
    SetHorizontal(vertical ? 0 : 1);
    m_labelAlignment = vertical ? LABEL_CENTRED : LABEL_RIGHT;
    if (!MakeWindow(rect)) return false;
    // Needs m_pref, m_rect and the orientation set above, since the vertical label reads the
    // window's width.
    SetLabelRect();
    return true;
}

void CUnusedVisual::SetLabelRect() {
    if (!m_pref) return;
    const InterfaceMetrics& metrics = InterfaceMetricsRecord();
    if (IsVert()) {
        m_labelRect = {1, 1, WindowWidth() + 1, m_pref->HeaderSize * metrics.lineHeight};
        return;
    }
    const int height = (m_pref->Flags & kTwoLineLabel) ? 2 * metrics.lineHeight : metrics.lineHeight;
    m_labelRect = {1, 1, m_pref->HeaderSize * metrics.cellWidth, height};
}

void CUnusedVisual::AdjustSize(int) {
    if (!m_pref) return;
    SetLabelRect();
    const InterfaceMetrics& metrics = InterfaceMetricsRecord();
    ResizeWindow(m_pref->ColsRes * metrics.cellWidth + 1, m_pref->RowsRes * metrics.lineHeight + 1);
}

void CUnusedVisual::ResizeWindow(int width, int height) {
    // The top-left corner stays put; the right and bottom edges follow from the new size.
    m_rect.right = m_rect.left + width;
    m_rect.bottom = m_rect.top + height;
}

CellRect CUnusedVisual::DataArea() const {
    if (!m_pref) return {};
    const InterfaceMetrics& metrics = InterfaceMetricsRecord();
    if (IsVert()) {
        const int attrRows = m_attr ? GetRowSize(m_attr, false) : 0;
        // ViewRows limits the height when it is above 0 and below the attribute's rows: with 10
        // rows, 4 gives 4, while 0 or 12 gives 10. Without an attribute no rows are left.
        const int rows = m_pref->ViewRows > 0 && m_pref->ViewRows < attrRows ? m_pref->ViewRows : attrRows;
        const int top = m_pref->HeaderSize * metrics.lineHeight;
        return {0, top, m_pref->ColsRes * metrics.cellWidth + 1, top + rows * metrics.lineHeight + 1};
    }
    // Starts where the label ends, so SetLabelRect must have run with the current preference. With
    // ColsRes 3, HeaderSize 1 and a cell width of 20, the label ends at 20 and the area at 20 + 40
    // + 1 = 61, the width AdjustSize gives the window.
    const int left = m_labelRect.right;
    return {left, 0, left + (m_pref->ColsRes - m_pref->HeaderSize) * metrics.cellWidth + 1,
            m_pref->RowsRes * metrics.lineHeight + 1};
}
