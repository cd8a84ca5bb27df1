// Layout editing in the view's window: the view's context menu, the insert chooser's window,
// the Ctrl-drag of a visual (its picture follows the mouse, the visual leaves its place, the
// drop decides where it goes) and a left button up without a drag.
#pragma once

class CAttrViewWnd;
class QContextMenuEvent;
class QLabel;
class QMouseEvent;
class QPoint;
class QWidget;

/// The view's context menu at the event's point (a keyboard menu at the middle of the view's
/// top edge); the chosen command runs, Insert control at the cell under the point.
void ViewContextMenu(CAttrViewWnd& view, QContextMenuEvent* event);
/// A left button up in the view: the drop of a running drag; else the grid selection is
/// cleared and the view takes the focus.
void ViewMouseRelease(CAttrViewWnd& view, QMouseEvent* event);
/// Starts the drag of a visual at a point of the visual's window: refused with a warning in a
/// maximised frame.
void BeginVisualDrag(CAttrViewWnd& view, QWidget* visual, const QPoint& point);
/// The picture of the running drag; null when no drag runs or its picture could not be made.
QLabel* VisualDragImage();
/// Whether a drag runs.
bool IsVisualDragging();
/// Installs the insert chooser's window.
void InstallLayoutEditing();
