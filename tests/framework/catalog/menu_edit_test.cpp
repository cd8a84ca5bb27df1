// Editing menus: insert at a position, a command removed from every popup, the search by
// text from the end that stops above a given position, and the separators tidied through the
// popups over random menus.
#include "framework/catalog/menu.h"

#include <gtest/gtest.h>

#include <random>

namespace {

/// True when no menu (popups included) starts or ends with a separator or has two in a row.
bool SeparatorsTidy(const CMenu& menu) {
    for (int i = 0; i < menu.GetCount(); ++i) {
        const CMenuEntry& entry = menu.GetEntry(i);
        const bool separator = entry.flags & MF_SEPARATOR;
        if (separator && (i == 0 || i == menu.GetCount() - 1)) return false;
        if (separator && (menu.GetEntry(i - 1).flags & MF_SEPARATOR)) return false;
        if (entry.popup && !SeparatorsTidy(*entry.popup)) return false;
    }
    return true;
}

int CountItems(const CMenu& menu) {
    int count = 0;
    for (int i = 0; i < menu.GetCount(); ++i) {
        const CMenuEntry& entry = menu.GetEntry(i);
        if (entry.popup) count += CountItems(*entry.popup);
        else if (!(entry.flags & MF_SEPARATOR)) ++count;
    }
    return count;
}

TEST(MenuEdit, InsertRemoveAndFindFromEnd) {
    CMenu menu;
    menu.AppendItem(1, "&Open", 0);
    menu.AppendItem(2, "&Import", 0);
    auto popup = std::make_unique<CMenu>();
    popup->AppendItem(7, "seven", 0);
    popup->AppendItem(8, "eight", 0);
    popup->AppendItem(7, "seven again", 0);
    menu.AppendPopup(std::move(popup), "&Import", 0);
    menu.InsertItem(0, 9, "&Import", 0);
    menu.InsertItem(99, 10, "last", 0);
    ASSERT_EQ(menu.GetCount(), 5);
    EXPECT_EQ(menu.GetEntry(0).id, 9u);
    EXPECT_EQ(menu.GetEntry(4).id, 10u);
    // From the last down to position 1: the popup, not the item at 0.
    EXPECT_EQ(menu.FindTextFromEnd("&Import", 1), 3);
    EXPECT_EQ(menu.FindTextFromEnd("&Import", 4), -1);
    EXPECT_EQ(menu.FindTextFromEnd("&Open", 2), -1);
    EXPECT_EQ(menu.FindTextFromEnd("&Open"), 1);
    // A command goes from the popup too, every item of it.
    EXPECT_EQ(menu.RemoveCommand(7), 2);
    ASSERT_NE(menu.PopupAt(3), nullptr);
    EXPECT_EQ(menu.PopupAt(3)->GetCount(), 1);
    EXPECT_EQ(menu.FindItem(7), nullptr);
    EXPECT_TRUE(menu.RemoveAt(3));
    EXPECT_FALSE(menu.RemoveAt(4));
    EXPECT_FALSE(menu.RemoveAt(-1));
    EXPECT_EQ(menu.FindItem(8), nullptr);
    EXPECT_EQ(menu.PopupAt(3), nullptr);
}

TEST(MenuEdit, TidySeparatorsOverRandomMenus) {
    std::mt19937 random(20261227);
    for (int round = 0; round < 300; ++round) {
        CMenu bar;
        int items = 0;
        for (int p = 0; p < 3; ++p) {
            auto popup = std::make_unique<CMenu>();
            const int length = static_cast<int>(random() % 9);
            for (int i = 0; i < length; ++i) {
                if (random() % 2) {
                    popup->AppendItem(0, {}, MF_SEPARATOR);
                } else if (random() % 5 == 0) {
                    auto inner = std::make_unique<CMenu>();
                    inner->AppendItem(0, {}, MF_SEPARATOR);
                    inner->AppendItem(100u + static_cast<unsigned>(i), "inner", 0);
                    inner->AppendItem(0, {}, MF_SEPARATOR);
                    inner->AppendItem(0, {}, MF_SEPARATOR);
                    ++items;
                    popup->AppendPopup(std::move(inner), "inner", 0);
                } else {
                    popup->AppendItem(static_cast<unsigned>(i + 1), "item", 0);
                    ++items;
                }
            }
            bar.AppendPopup(std::move(popup), "popup", 0);
        }
        bar.TidySeparators();
        ASSERT_TRUE(SeparatorsTidy(bar)) << "round " << round;
        ASSERT_EQ(CountItems(bar), items) << "round " << round;
    }
}

}  // namespace
