// The view window's layout editing: context menu, insert chooser, visual drag.
#include "app/qt/views/visual_drag.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>

#include <memory>

#include "app/dialogs/insert_control.h"
#include "app/qt/dialogs/small_dialogs.h"
#include "app/qt/views/attr_view_wnd.h"
#include "app/qt/views/visual_wnd.h"
#include "app/qt/window_helpers.h"
#include "app/views/grid.h"
#include "app/views/layout_edit.h"
#include "app/views/view_commands.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/menu.h"
#include "framework/util/message.h"
#include "platform/message_box/message_box.h"

namespace {

/// A running drag: the view, the source cell, the hot spot, the dragged attribute and the
/// picture that follows the mouse over the view's viewport, which holds the mouse.
class VisualDrag : public QObject {
public:
    // The filter sees the viewport's mouse events before the viewport does, and the grab keeps
    // them coming when the pointer leaves it. m_view and m_guard name the same view; the guard
    // turns null when the view is destroyed, so it is tested before m_view is used.
    VisualDrag(CAttrViewWnd& view, const LayoutCell& source, const QPoint& hotSpot, CAttr* attr)
        : m_view(&view), m_guard(&view), m_source(source), m_hotSpot(hotSpot), m_attr(attr) {
        view.viewport()->installEventFilter(this);
        view.viewport()->grabMouse();
    }
    ~VisualDrag() override {
        if (m_guard) {
            m_view->viewport()->removeEventFilter(this);
            m_view->viewport()->releaseMouse();
        }
        // The label is a child of the viewport. If the viewport has already deleted it, the
        // QPointer is null and this delete does nothing.
        delete m_image.data();
    }

    /// False once the view has gone.
    bool IsLive() const { return !m_guard.isNull(); }
    bool IsOf(const CAttrViewWnd& view) const { return IsLive() && m_view == &view; }
    QLabel* Image() const { return m_image; }
    const LayoutCell& Source() const { return m_source; }
    const QPoint& HotSpot() const { return m_hotSpot; }

    /// The picture at the viewport point less the hot spot.
    void ShowImage(const QPixmap& picture, const QPoint& at) {
        m_image = new QLabel(m_view->viewport());
        m_image->setPixmap(picture);
        m_image->resize(picture.size());
        m_image->setAttribute(Qt::WA_TransparentForMouseEvents);
        MoveImage(at);
        m_image->show();
    }

protected:
    // Returns false on every path, so the view still handles each event itself; the drop happens
    // in ViewMouseRelease, not here.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::MouseMove || !m_guard) return false;
        auto* move = static_cast<QMouseEvent*>(event);
        if (!(move->buttons() & Qt::LeftButton)) return false;
        if (m_image) m_image->hide();
        // The visual leaves its old place while it is dragged.
        if (m_attr) {
            m_view->RemoveVisualOf(m_attr->GetName());
            m_attr->RemoveVisuals(static_cast<CAttrView*>(m_view), 3);
            // Clearing m_attr makes the removal happen once, on the first move with the left
            // button held; later moves just shift the picture.
            m_attr = nullptr;
        }
        if (m_image) {
            MoveImage(move->position().toPoint());
            m_image->show();
        }
        return false;
    }

private:
    void MoveImage(const QPoint& at) {
        // Subtracting the hot spot keeps the grabbed point near the pointer: with hot spot (10,
        // 6), a pointer at (100, 50) puts the picture's corner at (90, 44).
        m_image->move(at - m_hotSpot);
        m_image->raise();
    }

    CAttrViewWnd* m_view;
    QPointer<QWidget> m_guard;
    LayoutCell m_source;
    QPoint m_hotSpot;
    CAttr* m_attr;
    /// Goes with the viewport when the view goes during the drag.
    QPointer<QLabel> m_image;
};

std::unique_ptr<VisualDrag> g_drag;

/// A point of the screen in the view's layout coordinates.
QPoint LayoutPoint(CAttrViewWnd& view, const QPoint& global) {
    return view.Canvas()->mapFromGlobal(global);
}

// On cancel the two outputs stay untouched. An accepted window still counts as no choice when the
// name is empty or the control bit is 0.
bool ChooseControl(const std::string& objectType, std::string& name, int& controlType) {
    CInsertControlWindow window(objectType, QApplication::activeWindow());
    if (window.DoModal() != IDOK) return false;
    name = window.Logic().GetParamList();
    controlType = window.Logic().ControlBit();
    return !name.empty() && controlType != 0;
}

}  // namespace

void ViewContextMenu(CAttrViewWnd& view, QContextMenuEvent* event) {
    QPoint global = event->globalPos();
    if (event->reason() == QContextMenuEvent::Keyboard || !view.rect().contains(view.mapFromGlobal(global))) {
        const int border = view.style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, view.Frame());
        // The fallback point lies half a frame border above the view's top edge: a view 300 wide
        // with a border of 4 gives (150, -2).
        global = view.mapToGlobal(QPoint(view.width() / 2, -border / 2));
    }
    CMenu menu;
    FillViewMenu(view, menu);
    const QPoint at = LayoutPoint(view, global);
    // The cell is worked out before the menu opens, so an inserted control goes where the menu was
    // asked for, not where the pointer ends up.
    const LayoutCell cell = LayoutCellAt(view, at.x(), at.y());
    const unsigned id = TrackMenu(menu, global, &view);
    if (id == CMD_INSERT_CONTROL)
        OnInsertControl(view, cell);
    else if (id)
        RouteViewCommand(view.Target(), id);
}

void ViewMouseRelease(CAttrViewWnd& view, QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (g_drag && g_drag->IsOf(view)) {
        // The source is copied and the hot spot used before the reset, which destroys the drag
        // that holds them. The reset also releases the mouse and removes the picture before
        // DropVisual changes the layout.
        const LayoutCell source = g_drag->Source();
        const QPoint at = LayoutPoint(view, event->globalPosition().toPoint()) - g_drag->HotSpot();
        g_drag.reset();
        const std::string name = CVisual::TakeDraggedName();
        DropVisual(view, source.folder, name, LayoutCellAt(view, at.x(), at.y()));
        return;
    }
    GridSelection().Clear();
    if (QApplication::focusWidget() != &view) view.setFocus(Qt::MouseFocusReason);
}

void BeginVisualDrag(CAttrViewWnd& view, QWidget* visual, const QPoint& point) {
    if (!visual) return;
    if (view.Frame()->isMaximized()) {
        // CVisual stored the dragged name before calling here, so a refused drag has to clear it.
        CVisual::TakeDraggedName();
        AppMessageBox("WRN_TEMPLATE_MAXIMIZED", nullptr, nullptr, 0, MB_ICONEXCLAMATION);
        return;
    }
    // An old drag must end before the new one is built. Assigning over it would construct the new
    // drag first, and the old destructor would then release the mouse grab just taken.
    g_drag.reset();
    QImage bitmap;
    const bool rendered = WndRenderBitmap(&bitmap, visual);
    const QPoint hotSpot = point - QPoint(2, 2);
    // Pixel (1, 1) of the visual, rather than its outer corner, decides the source cell.
    const QPoint corner = visual->mapTo(view.Canvas(), QPoint(1, 1));
    const LayoutCell source = LayoutCellAt(view, corner.x(), corner.y());
    g_drag = std::make_unique<VisualDrag>(view, source, hotSpot, CAttrView::CurrentAttr());
    // The drag is already running here, so without a picture it continues and VisualDragImage
    // returns null.
    if (!rendered) {
        AppMessageBox("MB_FAILED_TO_CREATE_IMAGELIST");
        return;
    }
    g_drag->ShowImage(BitmapMasked(QPixmap::fromImage(bitmap)), visual->mapTo(view.viewport(), point));
}

QLabel* VisualDragImage() {
    return IsVisualDragging() ? g_drag->Image() : nullptr;
}

bool IsVisualDragging() {
    // g_drag can outlive its view, so a non-null pointer alone does not mean a drag is running.
    return g_drag && g_drag->IsLive();
}

void InstallLayoutEditing() {
    SetInsertControlChooser(ChooseControl);
    // Command 1093 from the menu bar or the keyboard: from the view's first cell, the first free area.
    ViewCommandHooks hooks = ViewCommandHooksInstalled();
    hooks.insertControl = [](CAttrView& view) { OnInsertControl(view, LayoutCellAt(view, 0, 0)); };
    // The hooks start as a copy of the installed set, so the other entries keep their values.
    SetViewCommandHooks(hooks);
}
