// The window-free rules of the drop-down editors: the placement table (below, above near the
// bottom, shifted at the right edge), the editors' widths by font size, the choice list's
// items, the calendar's date read from a stored value and the text a chosen day stores.
#include <gtest/gtest.h>

#include "app/interface_res.h"
#include "app/views/drop_editors.h"
#include "framework/catalog/attr.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/core/sub_obj.h"
#include "tests/support/catalog_core.h"

namespace {

TEST(DropPlacement, BelowAboveAndShiftedLeft) {
    const CellRect cell{100, 50, 196, 70};  // 96 wide, 20 high
    struct Case {
        const char* what;
        CellRect cell;
        int clientWidth, clientHeight, dropWidth, itemHeight;
        CellRect want;
    };
    const Case cases[] = {
        {"room below: under the cell", cell, 800, 600, 200, 20, {100, 70, 300, 470}},
        {"the cell wider than the editor", {100, 50, 350, 70}, 800, 600, 200, 20, {100, 70, 350, 470}},
        // 398 mod 20 = 18: a list of whole items ends at the cell's top.
        {"near the bottom: above", {100, 450, 196, 470}, 800, 600, 200, 20, {100, 68, 300, 468}},
        {"memo items of 1: ends at the top", {100, 450, 196, 470}, 800, 600, 215, 1, {100, 50, 315, 450}},
        {"near the right edge: shifted", {700, 50, 796, 70}, 800, 600, 200, 20, {600, 70, 800, 470}},
        {"both", {700, 450, 796, 470}, 800, 600, 250, 16, {550, 64, 800, 464}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DropEditorRect(c.cell, c.clientWidth, c.clientHeight, c.dropWidth, c.itemHeight), c.want) << c.what;
        const CellRect got = DropEditorRect(c.cell, c.clientWidth, c.clientHeight, c.dropWidth, c.itemHeight);
        EXPECT_EQ(got.bottom - got.top, kDropHeight) << c.what;
    }
}

TEST(DropCalendarText, MonthDayAndYearSince2000) {
    EXPECT_EQ(DropCalText({2003, 3, 15}), "3/15/3");
    EXPECT_EQ(DropCalText({2000, 1, 1}), "1/1/0");
    EXPECT_EQ(DropCalText({2098, 12, 31}), "12/31/98");
    EXPECT_EQ(DropCalText({1999, 12, 31}), "") << "a day before 2000 stores nothing";
}

const char* kCatalog = R"(
  <Objects>
    <Obj Name="MANAGEMENT" Ext="man" Table="managements"/>
  </Objects>
  <Obj Name="MANAGEMENT">
    <Lst Name="DE_TILL"/>
    <Choices Attr="DE_TILL">"DE_TILL_DISK", "DE_TILL_PLOW"</Choices>
    <Dte Name="DE_DATE" Unit="U_MMDDYY" Default="1"/>
    <Str Name="DE_NOTE"/>
    <Flt Name="DE_PLAIN"/>
  </Obj>
)";

class DropRules : public ::testing::Test {
protected:
    DropRules() : catalog(kCatalog) {}
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        man = catalog.Obj("MANAGEMENT", "managements\\Default");
        ASSERT_NE(man, nullptr);
    }
    CAttr* Attr(const char* name) { return testenv::CatalogCore::Attr(man, name); }
    testenv::CatalogCore catalog;
    CSubObj* man = nullptr;
};

TEST_F(DropRules, WidthsByKindAndFontSize) {
    CInterface& resources = CInterface::Get();
    EXPECT_EQ(resources.DropCtrlWidth(Attr("DE_DATE")), 200) << "font size 8 without a template";
    EXPECT_EQ(DropKindOf(Attr("DE_DATE")), 4);
    EXPECT_EQ(DropKindOf(Attr("DE_TILL")), 1);
    EXPECT_EQ(DropKindOf(Attr("DE_NOTE")), 3);
    EXPECT_EQ(DropKindOf(Attr("DE_PLAIN")), 0);
    catalog.core.SetDefaultTemplate();
    ASSERT_NE(catalog.core.CurrentTemplate(), nullptr);
    catalog.core.CurrentTemplate()->fontSize = 10;
    EXPECT_EQ(resources.DropCtrlWidth(Attr("DE_DATE")), 250);
    EXPECT_EQ(resources.DropCtrlWidth(Attr("DE_NOTE")), 215);
    EXPECT_EQ(resources.DropCtrlWidth(Attr("DE_TILL")), 200);
}

TEST_F(DropRules, ListItemsSelectTheShownTextExactly) {
    const DropListFill fill = DropListItems(Attr("DE_TILL"), DropTitle("DE_TILL_PLOW"));
    ASSERT_TRUE(fill.shown);
    ASSERT_EQ(fill.items.size(), 2u);
    EXPECT_EQ(fill.selected, 1);
    EXPECT_EQ(fill.choices, (std::vector<int>{0, 1}));
    EXPECT_EQ(DropListItems(Attr("DE_TILL"), "DE_TILL").selected, -1) << "no prefix search for a list";
    EXPECT_FALSE(DropListItems(Attr("DE_PLAIN"), "").shown);
}

TEST_F(DropRules, CalendarDateOfAStoredValueAndBackThroughTheStore) {
    CAttr* date = Attr("DE_DATE");
    ASSERT_EQ(DropStore(date, "3/15/3", 0), 1);
    const auto shown = DropCalDate(date, 0);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->year, 2003);
    EXPECT_EQ(shown->month, 3);
    EXPECT_EQ(shown->day, 15);
    EXPECT_EQ(DropStore(date, DropCalText({2010, 7, 4}), 0), 1);
    EXPECT_EQ(date->GetText(0, -2, "U_MMDDYY"), "7/4/10");
}

}  // namespace
