// The placeholder's window.
#include "app/qt/views/unused_visual_wnd.h"

#include <QPainter>

#include "app/qt/interface_qt.h"
#include "framework/catalog/attr.h"

// Gives the placeholder element a widget that stays hidden until MakeWindow places it at a layout
// rectangle. Painting works from the label and data rectangles the base class supplies, and
// ResizeWindow passes each new size to the base before the widget takes it.
CUnusedVisualWnd::CUnusedVisualWnd(CAttrView* view, QWidget* canvas) : QWidget(canvas), CUnusedVisual(view) {
    hide();
}

bool CUnusedVisualWnd::MakeWindow(const CellRect& rect) {
    setGeometry(rect.left, rect.top, rect.Width(), rect.bottom - rect.top);
    show();
    return true;
}

void CUnusedVisualWnd::ResizeWindow(int width, int height) {
    CUnusedVisual::ResizeWindow(width, height);
    resize(width, height);
}

void CUnusedVisualWnd::DestroyElement() {
    UnlinkAttrs();
    // A paint can still run before the deferred deletion, and with m_attr null it takes an empty
    // title.
    m_attr = nullptr;
    hide();
    deleteLater();
}

void CUnusedVisualWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(InterfaceNormalFont());
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.fillRect(rect(), InterfaceBrush(0));
    const QColor shadow = palette().color(QPalette::Dark);
    painter.setPen(shadow);
    const CellRect& label = LabelRect();
    const QRect labelRect(label.left, label.top, label.Width(), label.bottom - label.top);
    const QString title = m_attr ? QString::fromStdString(m_attr->GetTitle()) : QString();
    const int flags = LabelAlignment() == LABEL_CENTRED ? Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap
                                                         : Qt::AlignRight | Qt::AlignVCenter;
    painter.drawText(labelRect.adjusted(2, 0, -4, 0), flags, title);
    const CellRect area = DataArea();
    // The outline's right and bottom lines fall at left + width and top + height, hence the minus
    // one.
    painter.drawRect(area.left, area.top, area.Width() - 1, area.bottom - area.top - 1);
}
