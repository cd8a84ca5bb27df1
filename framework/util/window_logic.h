// The window-free logic of the window and control helpers: where a drop-down list goes,
// sizing and moving rectangles, path ellipsis over an injected text measurer, list hit
// tests and tree paths over abstract controls. The desktop program draws with them.
#pragma once
#include <functional>
#include <string>
#include <string_view>

/// A rectangle in the client coordinates of a window's parent.
struct RRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const RRect&) const = default;
};

/// Text-drawing format bits used here.
inline constexpr unsigned kDtCenter = 0x1;
inline constexpr unsigned kDtPathEllipsis = 0x4000;

/// Where a drop-down list of the given height goes next to the anchor within the bounds.
RRect DropWndCalcRect(int minWidth, int height, int rowHeight, const RRect& anchor, const RRect& bounds);

/// The rectangle with this width and/or height (negative keeps that one), top-left kept.
RRect WndSizeRect(const RRect& rect, int width, int height);
/// The rectangle moved by dx, dy.
RRect WndMoveRect(const RRect& rect, int dx, int dy);
/// The rectangle grown by dx, dy (negative shrinks), top-left kept.
RRect WndGrowRect(const RRect& rect, int dx, int dy);

/// What to draw for a text in a width: the text and format as given when it fits or the
/// format lacks kDtPathEllipsis; else "..." and as much of the end as fits, centred.
struct EllipsisLayout {
    std::string text;
    unsigned format = 0;
};
using TextMeasure = std::function<int(std::string_view text)>;
EllipsisLayout EllipsisTextLayout(std::string_view text, int width, unsigned format, const TextMeasure& measure);

/// A list control as the hit test sees it.
class RListModel {
public:
    virtual ~RListModel() = default;
    virtual int GetTopIndex() const = 0;
    virtual int GetCountPerPage() const = 0;
    virtual int GetItemCount() const = 0;
    virtual RRect GetItemRect(int index) const = 0;
};
/// Index of the visible item holding the point; -1 when none.
int ListCtrlHitTest(int x, int y, const RListModel& list);

/// A tree control as the path sees it; items are opaque, null is no item.
class RTreeModel {
public:
    using Item = const void*;
    virtual ~RTreeModel() = default;
    virtual std::string GetItemText(Item item) const = 0;
    virtual Item GetParentItem(Item item) const = 0;
};
/// The texts of the item and its ancestors, root first, joined by "\" without leading "\";
/// in the thread's scratch text "TreeCtrlGetPath"; null for a null tree or item.
const char* TreeCtrlGetPath(const RTreeModel* tree, RTreeModel::Item item);
