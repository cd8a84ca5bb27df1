// Drop-down placement, rectangle sizing, path ellipsis, hit tests and tree paths.
#include "framework/util/window_logic.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

// Checks window arithmetic on plain rectangles and strings, so no real window is needed. The
// rectangle helpers take values and return new rectangles. Text width comes from a callback, and
// list and tree contents come through model interfaces that two small fakes implement.
TEST(WindowLogic, DropDownGoesAboveOnlyWithMoreRoom) {
    RRect bounds{0, 0, 500, 400};
    RRect nearBottom{10, 350, 110, 370};
    // The anchor is 100 wide, so the result is 100 wide although 50 was asked for. Below the
    // anchor 30 units are free and above it 350, so it goes above, where the height is cut to
    // whole rows plus 2: (200 - 2) / 16 gives 12 rows, hence 194.
    RRect above = DropWndCalcRect(50, 200, 16, nearBottom, bounds);
    EXPECT_EQ(above.bottom, 350);
    EXPECT_EQ(above.Height(), 2 + 16 * 12);
    EXPECT_EQ(above.Width(), 100);

    RRect nearTop{10, 20, 110, 40};
    RRect below = DropWndCalcRect(50, 500, 16, nearTop, bounds);
    EXPECT_EQ(below.top, 40);
    EXPECT_EQ(below.bottom, 540);  // stays below even past the bound

    // Starting at the anchor's left edge it would span 400 to 600; the bound at 500 pushes it back
    // by 100.
    RRect right = DropWndCalcRect(200, 50, 16, RRect{400, 20, 450, 40}, bounds);
    EXPECT_EQ(right, (RRect{300, 40, 500, 90}));  // shifted left, minimum width kept
}

TEST(WindowLogic, SizeMoveGrow) {
    RRect r{10, 20, 110, 70};
    // A size of -1 leaves that dimension as it is, and 50 is already the height, so nothing
    // changes.
    EXPECT_EQ(WndSizeRect(r, -1, 50), (RRect{10, 20, 110, 70}));
    EXPECT_EQ(WndSizeRect(r, 30, -1), (RRect{10, 20, 40, 70}));
    EXPECT_EQ(WndMoveRect(r, 5, -5), (RRect{15, 15, 115, 65}));
    // Only the right and bottom edges move; the top left corner stays.
    EXPECT_EQ(WndGrowRect(r, -10, 10), (RRect{10, 20, 100, 80}));
}

TEST(WindowLogic, PathEllipsisKeepsTheEnd) {
    // Every byte counts 7 units, so a width of 14 * 7 holds exactly the 14 characters of
    // "...station.cli".
    auto measure = [](std::string_view text) { return static_cast<int>(text.size()) * 7; };
    std::string path = "C:\\data\\erovan2\\climates\\long\\station.cli";
    EllipsisLayout cut = EllipsisTextLayout(path, 14 * 7, kDtPathEllipsis, measure);
    EXPECT_EQ(cut.text, "...station.cli");
    EXPECT_EQ(cut.format, kDtCenter);
    EllipsisLayout plain = EllipsisTextLayout(path, 14 * 7, 0, measure);
    EXPECT_EQ(plain.text, path);
    EXPECT_EQ(plain.format, 0u);
    EllipsisLayout fits = EllipsisTextLayout("short", 100, kDtPathEllipsis, measure);
    EXPECT_EQ(fits.text, "short");
    EXPECT_EQ(fits.format, kDtPathEllipsis);
    EllipsisLayout none = EllipsisTextLayout(path, 0, kDtPathEllipsis, measure);
    EXPECT_EQ(none.text, "");
}

namespace {

class FakeList : public RListModel {
public:
    int GetTopIndex() const override { return 2; }
    int GetCountPerPage() const override { return 5; }
    // Fewer items than the page could show: rows 2 to 6 would fit, but only 2 and 3 exist.
    int GetItemCount() const override { return 4; }
    RRect GetItemRect(int index) const override { return {0, index * 10, 100, index * 10 + 10}; }
};

class FakeTree : public RTreeModel {
public:
    std::map<Item, std::pair<std::string, Item>> items;
    // at() throws for an unknown handle, so a path walk that asks for the text of the null parent
    // fails the test.
    std::string GetItemText(Item item) const override { return items.at(item).first; }
    Item GetParentItem(Item item) const override { return items.at(item).second; }
};

}  // namespace

TEST(WindowLogic, ListHitTest) {
    FakeList list;
    EXPECT_EQ(ListCtrlHitTest(5, 25, list), 2);
    EXPECT_EQ(ListCtrlHitTest(5, 35, list), 3);
    EXPECT_EQ(ListCtrlHitTest(5, 45, list), -1);  // below the last item
    EXPECT_EQ(ListCtrlHitTest(5, 5, list), -1);   // above the top index
}

TEST(WindowLogic, TreePath) {
    FakeTree tree;
    // Only the addresses matter, as distinct item handles; the values are never read.
    int a, b, c, root;
    tree.items[&root] = {"", nullptr};
    tree.items[&a] = {"a", &root};
    tree.items[&b] = {"b", &a};
    tree.items[&c] = {"c", &b};
    EXPECT_STREQ(TreeCtrlGetPath(&tree, &c), "a\\b\\c");
    EXPECT_EQ(TreeCtrlGetPath(&tree, nullptr), nullptr);
    EXPECT_EQ(TreeCtrlGetPath(nullptr, &c), nullptr);
}
