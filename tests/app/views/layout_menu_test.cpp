// The layout items of a context menu: the fill order without preference or attribute, the
// separators, the size submenus checked against the preference, what is never offered, the
// kinds that offer no flag items, the attribute's own items first, and the flags of Highlight,
// Disable and Dimension over the control kind, the edit right and the dimension test.
#include "app/views/layout_menu.h"

#include <gtest/gtest.h>

#include "framework/core/visual_pref.h"
#include "tests/app/views/views_fixture.h"

namespace {

using viewtest::ViewsCore;

// Flat copy of one menu entry. A plain entry and an empty popup both give items 0, so popup is
// what tells them apart.
struct Item {
    unsigned id;
    std::string text;
    bool popup;
    int items;
};

// Copies the entries in menu order. A separator becomes id 0 and text "-" whatever the entry
// itself holds, so expected lists can spell it out.
std::vector<Item> Items(const CMenu& menu) {
    std::vector<Item> items;
    for (int i = 0; i < menu.GetCount(); ++i) {
        const CMenuEntry& entry = menu.GetEntry(i);
        const bool separator = entry.flags & MF_SEPARATOR;
        // A plain entry has a null popup, so the count is read behind that check.
        items.push_back({separator ? 0u : entry.id, separator ? "-" : entry.text, entry.popup != nullptr,
                         entry.popup ? entry.popup->GetCount() : 0});
    }
    return items;
}

// Separators stay in the list as "-", so one comparison covers the texts, their order and the
// grouping.
std::vector<std::string> Texts(const CMenu& menu) {
    std::vector<std::string> texts;
    for (const Item& item : Items(menu)) texts.push_back(item.text);
    return texts;
}

/// The checked items' texts of a popup.
std::vector<std::string> Checked(const CMenu& popup) {
    // Reads the popup's entries directly, because Item does not carry the flags.
    std::vector<std::string> texts;
    for (int i = 0; i < popup.GetCount(); ++i)
        if (popup.GetEntry(i).flags & MF_CHECKED) texts.push_back(popup.GetEntry(i).text);
    return texts;
}

// With both pointers null the menu still has its full frame. The last text is empty because
// neither a preference nor an attribute supplies a name.
TEST(LayoutMenu, WithNeitherPreferenceNorAttribute) {
    CLayoutMenuHandler handler;
    CMenu menu;
    handler.CreateMenu(menu, nullptr, nullptr);
    EXPECT_EQ(Texts(menu), (std::vector<std::string>{"&Always show", "&Hide if toplevel", "-", "&Height",
                                                     "&Width", "&Column width", "&Header size", "-",
                                                     "&Delete this visual", "-", ""}));
    // The four size submenus are still offered as popups but hold nothing.
    for (const Item& item : Items(menu)) {
        if (item.popup) EXPECT_EQ(item.items, 0) << item.text << ": every entry needs a preference";
    }
    // The last entry has no text here, so its id is what identifies it.
    EXPECT_EQ(menu.GetEntry(menu.GetCount() - 1).id, unsigned(CMD_PARAM_NAME));
    for (unsigned absent : {1713u, 2960u, 2961u, 2962u, 1706u})
        EXPECT_EQ(menu.FindItem(absent), nullptr) << absent;
}

// Seven ids give four entries: the two leading separators become one, and the three before the
// last item become one. A separator in first place is kept, not dropped.
TEST(LayoutMenu, SeparatorsInARowGiveOne) {
    CLayoutMenuHandler handler;
    const unsigned ids[] = {CMD_SEPARATOR, CMD_SEPARATOR, CMD_DELETE_VISUAL, CMD_SEPARATOR,
                            CMD_SEPARATOR, CMD_SEPARATOR, CMD_PARAM_NAME};
    CMenu menu;
    // The count is passed apart from the array and must match its seven elements.
    handler.MenuArray(ids, 7, menu, nullptr, nullptr);
    EXPECT_EQ(Texts(menu), (std::vector<std::string>{"-", "&Delete this visual", "-", ""}));
}

// The three sizes differ (3, 15 and 5), so a submenu compared with the wrong field would tick the
// wrong entry.
TEST(LayoutMenu, SizeSubmenusAreCheckedAgainstThePreference) {
    CLayoutMenuHandler handler;
    CVisualPref pref(nullptr);
    pref.CtrlType = VK_VERT_GRID;
    pref.ColsRes = 3;
    pref.RowsRes = 15;
    pref.HeaderSize = 5;
    pref.name = "VW_DEPTH";
    CMenu menu;
    handler.CreateMenu(menu, &pref, nullptr);
    const CMenu* width = menu.FindPopup("&Width");
    const CMenu* columns = menu.FindPopup("&Column width");
    const CMenu* height = menu.FindPopup("&Height");
    const CMenu* header = menu.FindPopup("&Header size");
    // The pointers are dereferenced below, so a submenu that was not found has to end the test
    // here.
    ASSERT_TRUE(width && columns && height && header);
    // Both submenus follow ColsRes: with 3 cells each ticks "&3 Cells" and nothing else.
    for (const CMenu* cells : {width, columns}) {
        EXPECT_EQ(cells->GetCount(), 9) << "1 to 9 cells, never 0";
        EXPECT_EQ(cells->GetEntry(0).text, "&1 Cells");
        EXPECT_EQ(Checked(*cells), (std::vector<std::string>{"&3 Cells"}));
    }
    EXPECT_EQ(height->GetCount(), 15);
    // Index 14 is the fifteenth and last height. In a two-digit number the ampersand stands before
    // the second digit, giving "1&5".
    EXPECT_EQ(height->GetEntry(14).text, "1&5 Cells");
    EXPECT_EQ(Checked(*height), (std::vector<std::string>{"1&5 Cells"}));
    // The header entries carry the bare number, so HeaderSize 5 ticks "&5" without the word Cells.
    EXPECT_EQ(header->GetCount(), 8);
    EXPECT_EQ(Checked(*header), (std::vector<std::string>{"&5"}));
    EXPECT_EQ(menu.FindItem(CMD_WIDTH_CELLS_0), nullptr);
    EXPECT_EQ(menu.FindItem(CMD_HEIGHT_CELLS_0), nullptr);
    // A grid that is not single can be expanded; the parameter-name item shows the layout name.
    EXPECT_NE(menu.FindItem(CMD_EXPAND_GRID), nullptr);
    // The text is the preference's name behind an ampersand; the attribute is null here.
    EXPECT_EQ(menu.GetEntry(menu.GetCount() - 1).text, "&VW_DEPTH");
    // HasMenu looks at the preference at the time of the call, so changing the flags is enough and
    // the menu need not be filled again.
    pref.Flags = VPF_SINGLE;
    EXPECT_FALSE(handler.HasMenu(CMD_EXPAND_GRID, &pref, nullptr));
    pref.ReplaceParam = "VW_CALC";
    EXPECT_EQ(handler.MenuFlags(CMD_REPLACE_WITH, &pref, nullptr), unsigned(MF_POPUP));
}

// Tried with no preference, one of default kind and a vertical grid, each without an attribute:
// the answer is the same for the three.
TEST(LayoutMenu, DataRowsNeverAndDeleteAlways) {
    CLayoutMenuHandler handler;
    CVisualPref plain(nullptr), grid(nullptr);
    grid.CtrlType = VK_VERT_GRID;
    const CVisualPref* prefs[] = {nullptr, &plain, &grid};
    for (const CVisualPref* pref : prefs) {
        EXPECT_FALSE(handler.HasMenu(CMD_DATA_ROWS, pref, nullptr));
        EXPECT_TRUE(handler.HasMenu(CMD_DELETE_VISUAL, pref, nullptr));
    }
}

TEST_F(ViewsCore, AMemoOffersNoFlagItemsAndTheAttributesItemsComeFirst) {
    CSubObj* soil = catalog.Obj("SOIL", "soils\\Default");
    CAttr* calc = testenv::CatalogCore::Attr(soil, "VW_CALC");
    ASSERT_NE(calc, nullptr);
    CLayoutMenuHandler handler;
    CVisualPref memo(nullptr), plain(nullptr);
    memo.CtrlType = VK_MEMO;
    CMenu menu;
    // The memo is paired with a real attribute on purpose. A null attribute also suppresses the
    // flag items, so with one this would prove nothing about the kind.
    handler.CreateMenu(menu, &memo, calc);
    for (unsigned absent : {2960u, 2961u, 2962u}) EXPECT_EQ(menu.FindItem(absent), nullptr) << absent;
    // The attribute's own menu, built separately, is the reference for how the full menu has to
    // begin.
    CMenu own;
    calc->BuildContextMenu(own, &plain);
    CMenu full;
    handler.CreateMenu(full, &plain, calc);
    // Guards the loop below, which would pass without comparing anything if the attribute added no
    // entries.
    ASSERT_GT(own.GetCount(), 1);
    for (int i = 0; i < own.GetCount(); ++i) EXPECT_EQ(full.GetEntry(i).text, own.GetEntry(i).text) << i;
    EXPECT_EQ(full.GetEntry(0).text, "&Calculate from");
    EXPECT_NE(full.FindPopup("&Units"), nullptr);
    // Indexes start at zero, so the attribute's own count is the position right after its last
    // entry.
    EXPECT_EQ(full.GetEntry(own.GetCount()).id, unsigned(CMD_HIGHLIGHT));
    // The preference was given no name, so the text comes from the attribute.
    EXPECT_EQ(full.GetEntry(full.GetCount() - 1).text, "&VW_CALC");
}

TEST_F(ViewsCore, FlagItemsOverKindRightsAndDimension) {
    CSubObj* soil = catalog.Obj("SOIL", "soils\\Default");
    CAttr* depth = testenv::CatalogCore::Attr(soil, "VW_DEPTH");      // editable, a dimension
    CAttr* locked = testenv::CatalogCore::Attr(soil, "VW_LOCKED");    // not editable
    CAttr* sand = testenv::CatalogCore::Attr(soil, "VW_LAYER_SAND");  // dimensioned by another
    ASSERT_TRUE(depth && locked && sand);
    // These checks pin what the catalog says about the attributes, so a failing case below points
    // at the handler and not at the test data.
    ASSERT_TRUE(depth->IsDimension() && depth->CanUserResize() && depth->CanUserEdit());
    ASSERT_FALSE(locked->CanUserEdit());
    ASSERT_FALSE(sand->IsDimension());
    // Three answers are told apart: not offered, offered without a tick (0), and offered with a
    // tick.
    const unsigned no = kMenuNotOffered, on = MF_CHECKED;
    // Flag 0x8 ticks Highlight alone and 0x6 ticks the other two. Without a preference Highlight
    // is still offered, unticked. An attribute that cannot be edited keeps Highlight and loses the
    // rest; one that is no dimension loses Dimension alone.
    struct Case {
        CAttr* attr;
        bool withPref;
        int kind;
        unsigned flags;
        unsigned highlight, disable, dimension;
    } cases[] = {
        {nullptr, true, 0, 0xE, no, no, no},
        {depth, false, 0, 0, 0, no, no},
        {depth, true, 0, 0, 0, 0, 0},
        {depth, true, 0, 0xE, on, on, on},
        {depth, true, VK_HOR_GRID, 0x8, on, 0, 0},
        {depth, true, VK_VERT_GRID, 0x6, 0, on, on},
        {depth, true, VK_MEMO, 0xE, no, no, no},
        {depth, true, VK_PICTURE, 0, no, no, no},
        {locked, true, 0, 0xE, on, no, no},
        {sand, true, VK_VERT_GRID, 0xE, on, on, no},
    };
    CLayoutMenuHandler handler;
    int n = 0;
    for (const Case& c : cases) {
        CVisualPref pref(nullptr);
        pref.CtrlType = c.kind;
        pref.Flags = c.flags;
        // The case without a preference passes null, although the local one has been filled.
        const CVisualPref* given = c.withPref ? &pref : nullptr;
        EXPECT_EQ(handler.MenuFlags(CMD_HIGHLIGHT, given, c.attr), c.highlight) << "case " << n;
        EXPECT_EQ(handler.MenuFlags(CMD_DISABLE, given, c.attr), c.disable) << "case " << n;
        EXPECT_EQ(handler.MenuFlags(CMD_DIMENSION, given, c.attr), c.dimension) << "case " << n;
        // Counted up after the three checks, so their messages name the case being tested,
        // starting from 0.
        ++n;
    }
}

}  // namespace
