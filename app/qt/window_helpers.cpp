// The window and control helpers over Qt widgets and the window-free logic.
#include "app/qt/window_helpers.h"

#include <QApplication>
#include <QBitmap>
#include <QClipboard>
#include <QFileDialog>
#include <QFontMetrics>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTabWidget>
#include <QTreeWidget>

#include "framework/util/message.h"
#include "framework/util/orvix_thread.h"
#include "framework/util/titles.h"
#include "platform/message_box/message_box.h"

namespace {

// QRect::right() is left + width - 1, so the edges are built from the width and height to be
// exclusive: x 10, width 5 gives left 10, right 15. QRectOf turns such a rectangle back without
// losing a pixel.
RRect RectOf(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
QRect QRectOf(const RRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

/// Places the window on a rectangle of its parent's client coordinates.
void Place(QWidget* window, const RRect& rect, bool repaint) {
    // geometry() and setGeometry() use the same coordinates, so the callers' cycle of reading,
    // adjusting and placing does not drift.
    window->setGeometry(QRectOf(rect));
    if (repaint) window->update();
}

// Adapts a list widget to the window-free hit test. It keeps a reference, so the list must outlive
// it, and its rectangles are in viewport coordinates.
class QtListModel : public RListModel {
public:
    explicit QtListModel(const QListWidget& list) : m_list(list) {}
    int GetTopIndex() const override {
        // Probes one pixel inside the viewport's corner. An empty list gives an invalid index
        // there, answered as row 0.
        const QModelIndex top = m_list.indexAt(QPoint(1, 1));
        return top.isValid() ? top.row() : 0;
    }
    int GetCountPerPage() const override {
        // The first row's height stands for every row, and the extra one counts a row cut off at
        // the bottom: a viewport 100 high with rows of 18 gives 5 + 1 = 6. An empty list has a
        // hint of -1 and takes the item count.
        const int row = m_list.sizeHintForRow(0);
        return row > 0 ? m_list.viewport()->height() / row + 1 : m_list.count();
    }
    int GetItemCount() const override { return m_list.count(); }
    RRect GetItemRect(int index) const override { return RectOf(m_list.visualItemRect(m_list.item(index))); }

private:
    const QListWidget& m_list;
};

// Lets the window-free path code climb a tree through opaque item pointers, which must point to
// QTreeWidgetItem objects. The text is that of column 0, and a top-level item's parent is null.
class QtTreeModel : public RTreeModel {
public:
    std::string GetItemText(Item item) const override {
        return static_cast<const QTreeWidgetItem*>(item)->text(0).toStdString();
    }
    Item GetParentItem(Item item) const override { return static_cast<const QTreeWidgetItem*>(item)->parent(); }
};

}  // namespace

void WndSetSize(QWidget* window, int width, int height, bool repaint) {
    if (window) Place(window, WndSizeRect(RectOf(window->geometry()), width, height), repaint);
}
void WndSize(QWidget* window, int width, int height, bool repaint) { WndSetSize(window, width, height, repaint); }
void WndMove(QWidget* window, int dx, int dy, bool repaint) {
    if (window) Place(window, WndMoveRect(RectOf(window->geometry()), dx, dy), repaint);
}
void WndGrow(QWidget* window, int dx, int dy, bool repaint) {
    if (window) Place(window, WndGrowRect(RectOf(window->geometry()), dx, dy), repaint);
}
void WndResize(QWidget* window, int dx, int dy, bool repaint) { WndGrow(window, dx, dy, repaint); }

QWidget* DlgItem(QWidget* dialog, int id) {
    // Looks at direct children only, so a control nested in a group box or page of the dialog is
    // not found. Id 1001 matches the object name "1001".
    return dialog ? dialog->findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly) : nullptr;
}
void DlgItemMove(QWidget* dialog, int id, int dx, int dy, bool repaint) { WndMove(DlgItem(dialog, id), dx, dy, repaint); }
void DlgItemResize(QWidget* dialog, int id, int dx, int dy, bool repaint) {
    WndResize(DlgItem(dialog, id), dx, dy, repaint);
}
bool DlgItemEnable(QWidget* dialog, int id, bool enable) {
    QWidget* item = DlgItem(dialog, id);
    if (!item) return false;
    // Read before the change, since setEnabled would overwrite the answer. isEnabled() is also
    // false while a parent is disabled, so the item then counts as disabled whatever its own
    // setting.
    const bool wasDisabled = !item->isEnabled();
    item->setEnabled(enable);
    return wasDisabled;
}

RRect BorderCalcRect(RBorderStyle style) {
    QStyle* qstyle = QApplication::style();
    if (style == RBorderStyle::kScrollArea) {
        const int frame = qstyle->pixelMetric(QStyle::PM_DefaultFrameWidth);
        return {-frame, -frame, frame, frame};
    }
    // The top border is the title bar's height alone, without the frame added: a frame of 4 and a
    // title bar of 24 give {-4, -24, 4, 4}, which BorderCalcSize reports as 8 by 28.
    const int frame = qstyle->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    QStyleOptionTitleBar title;
    // No sub-window exists to ask, so this option describes an active one with a title and system
    // menu; a style may derive the title bar's height from these flags and the font.
    title.titleBarFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
    title.titleBarState = 1;  // active
    title.fontMetrics = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar"));
    const int titleBar = qstyle->pixelMetric(QStyle::PM_TitleBarHeight, &title);
    return {-frame, -titleBar, frame, frame};
}
QPoint BorderCalcBottomRight(RBorderStyle style) {
    const RRect r = BorderCalcRect(style);
    return {r.right, r.bottom};
}
QSize BorderCalcSize(RBorderStyle style) {
    const RRect r = BorderCalcRect(style);
    return {r.Width(), r.Height()};
}

int DrawEllipsisText(QPainter* painter, const std::string& text, const RRect& rect, unsigned format) {
    if (!painter) return 0;
    const QFontMetrics metrics = painter->fontMetrics();
    // The layout code knows no fonts and measures through this callback. A part is a slice with no
    // terminating zero, so its size must be passed along.
    const EllipsisLayout layout = EllipsisTextLayout(text, rect.Width(), format, [&](std::string_view part) {
        return metrics.horizontalAdvance(QString::fromUtf8(part.data(), static_cast<int>(part.size())));
    });
    int flags = Qt::AlignVCenter | Qt::TextSingleLine;
    // The centring flag is read from the format the layout returned, not from the caller's
    // argument.
    flags |= (layout.format & kDtCenter) ? Qt::AlignHCenter : Qt::AlignLeft;
    QRect drawn;
    painter->drawText(QRectOf(rect), flags, QString::fromStdString(layout.text), &drawn);
    // The height of the bounding box Qt reports for the text, which can differ from the
    // rectangle's height.
    return drawn.height();
}

int ListCtrlHitTest(const QPoint& screenPoint, const QListWidget* list) {
    if (!list) return -1;
    // Mapped to the viewport, not the list widget, because the item rectangles are measured there;
    // the list's frame would otherwise shift the hit.
    const QPoint local = list->viewport()->mapFromGlobal(screenPoint);
    return ListCtrlHitTest(local.x(), local.y(), QtListModel(*list));
}

const char* TreeCtrlGetPath(const QTreeWidget* tree, const QTreeWidgetItem* item) {
    if (!tree || !item) return nullptr;
    QtTreeModel model;
    // The tree is checked for null but not used further: the path comes from the item and its
    // parents.
    return TreeCtrlGetPath(&model, item);
}

int TreeCtrlDeleteChildren(QTreeWidget* tree, QTreeWidgetItem* item) {
    if (!tree || !item) return 0;
    // takeChildren detaches the children first, so the item holds no pointers to them while they
    // are deleted. Each child deletes its own descendants, and the item itself stays.
    qDeleteAll(item->takeChildren());
    return 1;
}

const char* TabCtrlGetItemText(const QTabWidget* tabs, int index) {
    if (!tabs || index < 0 || index >= tabs->count()) return nullptr;
    // The returned pointer refers to this per-thread text, so the next call on the same thread
    // overwrites it; a caller that keeps the text must copy it.
    std::string& text = ThreadGetString("TabCtrlGetItemText");
    // The cut counts UTF-16 units before the conversion, so the UTF-8 result can be longer than
    // 256 bytes.
    text = tabs->tabText(index).left(256).toStdString();
    return text.c_str();
}

bool BitmapMaskCopy(const QImage& image, QBitmap* mask) {
    if (!mask || image.isNull()) return false;
    *mask = QBitmap::fromImage(image.createMaskFromColor(image.pixel(0, 0), Qt::MaskOutColor));
    return !mask->isNull();
}

QPixmap BitmapMasked(const QPixmap& image) {
    QBitmap mask;
    if (image.isNull() || !BitmapMaskCopy(image.toImage(), &mask)) return image;
    QImage opaque = mask.toImage();
    // setMask keeps pixels whose mask bit is set and makes the others transparent; the inversion
    // swaps which pixels of BitmapMaskCopy's mask stay visible.
    opaque.invertPixels();
    QPixmap masked = image;
    masked.setMask(QBitmap::fromImage(opaque));
    return masked;
}

std::string BrowseForFolderPath(const std::string& initial) {
    const QString chosen = QFileDialog::getExistingDirectory(QApplication::activeWindow(), TitlesGet("STR_OPEN"),
                                                             QString::fromStdString(initial));
    // Cancelling yields an empty string, so a caller cannot tell a cancel from choosing the
    // initial folder again.
    return chosen.isEmpty() ? initial : chosen.toStdString();
}

bool WndRenderBitmap(QImage* image, QWidget* window, const RRect* rect) {
    if (!image || !window) return false;
    const QRect area = rect ? QRectOf(*rect) : window->rect();
    if (area.isEmpty()) return false;
    QImage rendered(area.size(), QImage::Format_RGB32);
    // A new QImage has undefined pixels; white shows wherever the window paints nothing.
    rendered.fill(Qt::white);
    window->render(&rendered, QPoint(), QRegion(area));
    QPainter frame(&rendered);
    frame.setPen(Qt::black);
    // A one-pixel outline covers one pixel more than the size given, hence the - 1: for an image
    // 100 wide, columns 0 to 99 hold the frame, drawn over the picture's outermost pixels.
    frame.drawRect(0, 0, rendered.width() - 1, rendered.height() - 1);
    frame.end();
    *image = rendered;
    return true;
}

bool WndCopyToClipboard(QWidget* window) {
    QImage picture;
    // A failed rendering returns before the clipboard is touched, so its old contents stay and no
    // message appears.
    if (!WndRenderBitmap(&picture, window)) return false;
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard) {
        AppMessageBox(TitlesFromUINT(2131, 0));
        return false;
    }
    clipboard->clear();
    // An image still present after clear() means that the clipboard was not emptied, so the new
    // picture is not put there.
    if (clipboard->mimeData() && clipboard->mimeData()->hasImage()) {
        AppMessageBox(TitlesFromUINT(2132, 0));
        return false;
    }
    clipboard->setImage(picture);
    return true;
}
