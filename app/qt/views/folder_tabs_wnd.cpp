// The folder tabs' window.
#include "app/qt/views/folder_tabs_wnd.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "app/qt/interface_qt.h"
#include "app/qt/views/visual_wnd.h"
#include "app/qt/window_helpers.h"
#include "app/views/attr_view.h"
#include "app/views/visual_base.h"
#include "framework/core/preferences.h"
#include "framework/util/window_logic.h"

namespace {

QRect ToQRect(const CellRect& rect) {
    // The right and bottom edges lie outside the rectangle: 10 to 60 is 50 wide. Building a QRect
    // from two corner points would count the last pixel in and give 51.
    return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

}  // namespace

CFolderTabsWnd::CFolderTabsWnd(CAttrView* view, QWidget* parent) : QWidget(parent), CFolderTabs(view) {
    setFont(InterfaceNormalFont());
    setAutoFillBackground(false);
    // The strip stays hidden until PlaceWindow gives it a place.
    hide();
}

int CFolderTabsWnd::TextWidth(const std::string& text) const {
    // Must use the same font as paintEvent, or the texts would not fit the measured tabs.
    return QFontMetrics(InterfaceNormalFont()).horizontalAdvance(QString::fromStdString(text));
}

int CFolderTabsWnd::ItemHeight() const {
    // Six pixels beyond the font: a font 14 high gives tabs of 20. Unselected tabs lose two of
    // them in paintEvent.
    return QFontMetrics(InterfaceNormalFont()).height() + 6;
}

void CFolderTabsWnd::PlaceWindow(int x, int y, int width, int height) {
    // Set at every placing, so the strip follows a changed interface font.
    setFont(InterfaceNormalFont());
    setGeometry(x, y, width, height);
    show();
    raise();
}

unsigned CFolderTabsWnd::TrackMenu(const CMenu& menu, int x, int y) {
    // The leading colons reach the free function; without them the name would find this method.
    // The menu wants screen coordinates, the caller gives the strip's.
    return ::TrackMenu(menu, mapToGlobal(QPoint(x, y)), this);
}

bool CFolderTabsWnd::MakeDragImage(int tab, int hotX, int hotY) {
    const CellRect item = ItemRect(tab);
    const RRect rect{item.left, item.top, item.right, item.bottom};
    QImage image;
    if (!WndRenderBitmap(&image, this, &rect) || image.isNull()) return false;
    // The previous image goes only after the new one was rendered; a failure returns earlier and
    // leaves it in place.
    DropDragImage();
    m_dragImage = new QLabel(this);
    m_dragImage->setPixmap(QPixmap::fromImage(image));
    m_dragImage->resize(image.size());
    // The label lies over the strip, so mouse events have to pass through it.
    m_dragImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_dragImage->show();
    MoveDragImage(QPoint(item.left + hotX, item.top + hotY));
    return true;
}

void CFolderTabsWnd::DropDragImage() {
    delete m_dragImage;
    // Null marks that there is no image, which makes MoveDragImage do nothing.
    m_dragImage = nullptr;
}

void CFolderTabsWnd::MoveDragImage(const QPoint& point) {
    if (!m_dragImage) return;
    // With a strip 300 wide, an image 80 wide and a hot point of 10, a pointer at 290 asks for 280
    // and gets 220. The lower bound of 0 on the limit keeps the range valid when the image is
    // larger than the strip.
    QPoint place = point - QPoint(m_hotX, m_hotY);
    // Back inside the strip: horizontally, then vertically.
    place.setX(std::clamp(place.x(), 0, std::max(0, width() - m_dragImage->width())));
    place.setY(std::clamp(place.y(), 0, std::max(0, height() - m_dragImage->height())));
    m_dragImage->move(place);
    m_dragImage->raise();
}

void CFolderTabsWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The tabs' widths are measured in this font.
    painter.setFont(InterfaceNormalFont());
    CPreferences* preferences = CurrentPreferences();
    const bool highlight = preferences && preferences->highlightTab;
    const int selected = GetCurSel();
    const QColor face = palette().color(QPalette::Button);
    for (int i = 0; i < GetItemCount(); ++i) {
        QRect rect = ToQRect(ItemRect(i));
        if (rect.isEmpty()) continue;
        const bool isSelected = i == selected;
        // Unselected tabs start two pixels lower, so the selected one stands out.
        if (!isSelected) rect.adjust(0, 2, 0, 0);
        QColor fill = isSelected ? palette().color(QPalette::Base) : face;
        if (isSelected && highlight) fill = QColor(255, 255, 160);
        painter.setPen(palette().color(QPalette::Dark));
        painter.setBrush(fill);
        // One pixel narrower, because the outline is drawn just past the right edge.
        painter.drawRoundedRect(rect.adjusted(0, 0, -1, 0), 3, 3);
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(rect, Qt::AlignCenter, QString::fromStdString(GetItemText(i)));
    }
}

void CFolderTabsWnd::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    const QPoint point = event->position().toPoint();
    if (event->modifiers() & Qt::ControlModifier) {
        // A refused drag falls through, and the press selects the tab as usual.
        if (BeginDrag(point.x(), point.y())) return;
    }
    const int tab = HitTest(point.x(), point.y());
    // A negative tab means the press hit none.
    if (tab >= 0 && View()) View()->ChangeTab(tab, true);
}

void CFolderTabsWnd::mouseMoveEvent(QMouseEvent* event) {
    // The image follows only while a tab is being dragged with the left button down.
    if (DragTab() >= 0 && (event->buttons() & Qt::LeftButton)) MoveDragImage(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void CFolderTabsWnd::mouseReleaseEvent(QMouseEvent* event) {
    // Selection happened on the press, so a release matters only to end a drag.
    if (DragTab() < 0) return QWidget::mouseReleaseEvent(event);
    const QPoint point = event->position().toPoint();
    EndDrag(point.x(), point.y());
}

void CFolderTabsWnd::contextMenuEvent(QContextMenuEvent* event) {
    // From the keyboard the menu opens at the strip's centre.
    if (event->reason() == QContextMenuEvent::Keyboard)
        ContextMenu(-1, -1);
    else
        ContextMenu(event->pos().x(), event->pos().y());
}
