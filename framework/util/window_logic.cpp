// Rectangle computations, path ellipsis, list hit tests and tree paths.
#include "framework/util/window_logic.h"

#include "framework/util/orvix_thread.h"

// The list hangs below the anchor by default, at least as wide as the anchor. It flips above when
// it would pass the bottom bound, more room lies above than below, and the row height is positive,
// which also guards the division.
RRect DropWndCalcRect(int minWidth, int height, int rowHeight, const RRect& anchor, const RRect& bounds) {
    int width = minWidth > anchor.Width() ? minWidth : anchor.Width();
    RRect out{anchor.left, anchor.bottom, anchor.left + width, anchor.bottom + height};
    bool moreRoomAbove = anchor.top - bounds.top > bounds.bottom - anchor.bottom;
    if (out.bottom > bounds.bottom && moreRoomAbove && rowHeight > 0) {
        // Above the anchor the list shows whole rows only.
        out.bottom = anchor.top;
        // With height 105 and rows of 20, (105 - 2) / 20 gives 5 whole rows, so the top lands 102
        // above the anchor's top; the 2 is kept out of the row count.
        out.top = anchor.top - 2 - rowHeight * ((height - 2) / rowHeight);
    }
    // Shifts the list left at full width instead of narrowing it.
    if (out.right > bounds.right) {
        out.right = bounds.right;
        out.left = bounds.right - width;
    }
    return out;
}

RRect WndSizeRect(const RRect& rect, int width, int height) {
    RRect out = rect;
    if (width >= 0) out.right = rect.left + width;
    if (height >= 0) out.bottom = rect.top + height;
    return out;
}

RRect WndMoveRect(const RRect& rect, int dx, int dy) {
    return {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

RRect WndGrowRect(const RRect& rect, int dx, int dy) {
    return {rect.left, rect.top, rect.right + dx, rect.bottom + dy};
}

namespace {

// Dots over the first characters of the copy: two, and the third while more than three
// characters remain.
void RestoreDots(std::string& copy) {
    for (size_t i = 0; i < 2 && i < copy.size(); ++i) copy[i] = '.';
    // With exactly three characters left the third stays text: "...r" loses its front and becomes
    // "..r", then "..", "." and "".
    if (copy.size() > 3) copy[2] = '.';
}

}  // namespace

EllipsisLayout EllipsisTextLayout(std::string_view text, int width, unsigned format, const TextMeasure& measure) {
    if (measure(text) <= width || !(format & kDtPathEllipsis)) return {std::string(text), format};
    // Bounds the work by keeping the last 511 characters, since the end of a path is the part to
    // show.
    std::string copy(text.substr(text.size() > 511 ? text.size() - 511 : 0));
    // The dots overwrite characters instead of being put in front: "C:\dir" becomes "...dir".
    for (size_t i = 0; i < 3 && i < copy.size(); ++i) copy[i] = '.';
    // Each pass drops one character and redraws the dots, so "...dir" becomes "...ir". The copy
    // shrinks every time, so the loop ends, with an empty text if nothing fits.
    while (!copy.empty() && measure(copy) > width) {
        copy.erase(0, 1);
        RestoreDots(copy);
    }
    // The path bit is cleared because the shortening is already done.
    return {copy, (format & ~kDtPathEllipsis) | kDtCenter};
}

int ListCtrlHitTest(int x, int y, const RListModel& list) {
    int last = list.GetTopIndex() + list.GetCountPerPage();
    // A part-filled last page must not ask for rows past the end: top 10, page 5 and 12 items test
    // rows 10 and 11.
    if (last > list.GetItemCount()) last = list.GetItemCount();
    for (int i = list.GetTopIndex(); i < last; ++i)
        if (list.GetItemRect(i).Contains(x, y)) return i;
    return -1;
}

const char* TreeCtrlGetPath(const RTreeModel* tree, RTreeModel::Item item) {
    if (!tree || !item) return nullptr;
    // The result lives in a per-thread string, so the pointer holds until that string is written
    // again, for instance by the next call on this thread.
    std::string& path = ThreadGetString("TreeCtrlGetPath");
    path = tree->GetItemText(item);
    for (RTreeModel::Item parent = tree->GetParentItem(item); parent; parent = tree->GetParentItem(parent))
        path = tree->GetItemText(parent) + "\\" + path;
    // An ancestor with an empty text leaves a leading separator: "", "A", "B" join to "\A\B" and
    // come back as "A\B". A path of separators alone becomes empty.
    size_t first = path.find_first_not_of('\\');
    path.erase(0, first == std::string::npos ? path.size() : first);
    return path.c_str();
}
