// Menus of numbered commands: separators never doubled, items a handler leaves out, texts
// from the string table, lookups through popups.
#include "framework/catalog/menu.h"

#include <gtest/gtest.h>

namespace {

/// Leaves out command 5 and checks command 6.
class Handler : public CMenuHandler {
public:
    unsigned MenuFlags(unsigned id, const CVisualPref* pref, CAttr* attr) override {
        if (id == 5) return kMenuNotOffered;
        return id == 6 ? MF_CHECKED : CMenuHandler::MenuFlags(id, pref, attr);
    }
};

TEST(Menu, SeparatorsAndLeftOutItems) {
    Handler handler;
    CMenu menu;
    handler.MenuItem(CMD_SEPARATOR, menu, nullptr, nullptr);  // an empty menu gets one
    handler.MenuItem(CMD_SEPARATOR, menu, nullptr, nullptr);
    handler.MenuItem(5, menu, nullptr, nullptr);
    handler.MenuItem(6, menu, nullptr, nullptr);
    handler.MenuItem(CMD_SEPARATOR, menu, nullptr, nullptr);
    menu.AppendSeparator();
    ASSERT_EQ(menu.GetCount(), 3);
    EXPECT_EQ(menu.GetEntry(0).flags, MF_SEPARATOR);
    EXPECT_EQ(menu.GetEntry(1).id, 6u);
    EXPECT_EQ(menu.GetEntry(1).flags, MF_CHECKED);
    EXPECT_EQ(menu.GetEntry(2).flags, MF_SEPARATOR);
    EXPECT_EQ(menu.FindItem(5), nullptr);
}

TEST(Menu, TitlesAndPopups) {
    CMenuHandler handler;
    EXPECT_EQ(handler.MenuTitle(CMD_GRAPH, nullptr, nullptr), "&Graph");  // an accelerator is added
    EXPECT_EQ(handler.MenuTitle(CMD_SHOW_AS, nullptr, nullptr), "&Show as");
    EXPECT_EQ(handler.MenuTitle(70, nullptr, nullptr), "&Discrete, as interval value");
    EXPECT_EQ(handler.MenuTitle(9999, nullptr, nullptr), "");
    auto popup = std::make_unique<CMenu>();
    handler.MenuItem(CMD_STATISTICS, *popup, nullptr, nullptr);
    CMenu menu;
    menu.AppendPopup(std::move(popup), "More", 0);
    ASSERT_NE(menu.FindItem(CMD_STATISTICS), nullptr);
    EXPECT_EQ(menu.FindItem(CMD_STATISTICS)->text, "&Statistics");
    EXPECT_EQ(menu.GetEntry(0).flags, MF_POPUP);
    EXPECT_NE(menu.FindPopup("More"), nullptr);
}

}  // namespace
