// The window and control helpers on widgets: sizing and moving windows and dialog items,
// border sizes from the style, path-ellipsis drawing, list hit tests, tree paths and child
// removal, tab texts, bitmap masks, the folder browser, rendering a window into a bitmap
// and copying it to the clipboard. Null widgets do nothing and answer 0, -1 or null.
#pragma once
#include <QImage>
#include <QPoint>
#include <QSize>
#include <string>

#include "framework/util/window_logic.h"

class QBitmap;
class QListWidget;
class QPainter;
class QPixmap;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

void WndSize(QWidget* window, int width, int height, bool repaint);
void WndSetSize(QWidget* window, int width, int height, bool repaint = true);
void WndMove(QWidget* window, int dx, int dy, bool repaint);
void WndResize(QWidget* window, int dx, int dy, bool repaint);
void WndGrow(QWidget* window, int dx, int dy, bool repaint);
/// The dialog's child control whose object name is the id (as the dialog builder names them).
QWidget* DlgItem(QWidget* dialog, int id);
void DlgItemMove(QWidget* dialog, int id, int dx, int dy, bool repaint);
void DlgItemResize(QWidget* dialog, int id, int dx, int dy, bool repaint);
/// Enables or disables the item; true when it was disabled before, false without an item.
bool DlgItemEnable(QWidget* dialog, int id, bool enable);

/// The frames whose borders the helpers measure: an MDI sub-window's and a scroll area's.
enum class RBorderStyle { kMdiSubWindow, kScrollArea };
/// The border on each side of the frame as a rectangle around an empty one (negative left
/// and top); from the style's metrics, never from a top-level window's decoration.
RRect BorderCalcRect(RBorderStyle style);
QPoint BorderCalcBottomRight(RBorderStyle style);
QSize BorderCalcSize(RBorderStyle style);

/// Draws the text in the rectangle with the format (kDtPathEllipsis: "..." and the end of a
/// text too wide); the height of the text drawn, 0 for a null painter.
int DrawEllipsisText(QPainter* painter, const std::string& text, const RRect& rect, unsigned format);

/// The visible item of the list under a screen point; -1 when none.
int ListCtrlHitTest(const QPoint& screenPoint, const QListWidget* list);
/// The path of a tree item ("a\b\c"); null for a null tree or item.
const char* TreeCtrlGetPath(const QTreeWidget* tree, const QTreeWidgetItem* item);
/// Deletes the item's children; 0 for a null tree or item, else 1.
int TreeCtrlDeleteChildren(QTreeWidget* tree, QTreeWidgetItem* item);
/// The tab's text (at most 256 characters), in the thread's scratch text "TabCtrlGetItemText";
/// null when there is no such tab.
const char* TabCtrlGetItemText(const QTabWidget* tabs, int index);

/// A one-bit mask of the image: set where a pixel has the top-left pixel's colour; false for
/// an empty image.
bool BitmapMaskCopy(const QImage& image, QBitmap* mask);
/// The image with the pixels of its top-left pixel's colour transparent (BitmapMaskCopy's
/// mask, whose set pixels are the transparent ones); the image unchanged when it is empty.
QPixmap BitmapMasked(const QPixmap& image);
/// The folder the user chooses (dialog titled by "STR_OPEN"), the initial path when cancelled.
std::string BrowseForFolderPath(const std::string& initial);
/// The window (or the rectangle of it) drawn into a new image with a one-pixel black frame;
/// false for a null window or an empty area.
bool WndRenderBitmap(QImage* image, QWidget* window, const RRect* rect = nullptr);
/// Renders the window and puts the picture on the clipboard; true when the clipboard took it,
/// else the message of string resource 2131 or 2132.
bool WndCopyToClipboard(QWidget* window);
