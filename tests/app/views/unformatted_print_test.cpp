// The unformatted print on a recording surface: the page heading, every shown attribute's
// title line before its values, rows as wide as the page holds, pages ending at y 6000 and the
// next one going on with the row after, "-" for empty texts, hidden attributes left out, and a
// value wider than the page printed clipped on a row of its own in a bounded number of pages.
#include "app/views/unformatted_print.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/desktop_notify.h"
#include "app/views/visual_base.h"
#include "framework/catalog/attr.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "tests/support/catalog_core.h"

namespace {

const char* kCatalog = R"(
  <Objects>
    <Obj Name="SOIL" Ext="sol" Table="soils"/>
  </Objects>
  <Obj Name="SOIL">
    <Flt Name="UP_A" Unit="U_METER" d0="100"/>
    <Flt Name="UP_B" d0="100"/>
    <Flt Name="UP_HIDDEN" d0="5"/>
    <Str Name="UP_TEXTS" d0="3"/>
    <Str Name="UP_LONG"/>
  </Obj>
)";

/// A visual that only makes its attribute count as shown.
class ShownMark : public CVisualBase {
public:
    explicit ShownMark(CAttr* attr) {
        m_attr = attr;
        LinkAttr(attr);
    }
    bool HasWindow() const override { return true; }
    ~ShownMark() override { UnlinkAttrs(); }
};

struct Drawn {
    int page, x, y;
    std::string text;
    int clip;
};

/// Ten units a character, lines 100 high.
class RecordingSurface : public CPrintSurface {
public:
    explicit RecordingSurface(int horzRes) : m_horzRes(horzRes) {}
    int HorzRes() const override { return m_horzRes; }
    int LineHeight() const override { return 100; }
    int TextWidth(const std::string& text) const override { return 10 * static_cast<int>(text.size()); }
    void DrawText(int x, int y, const std::string& text, int clip) override { drawn.push_back({page, x, y, text, clip}); }
    void DrawRule(int x1, int x2, int y) override { rules.push_back({page, x1, y, std::to_string(x2), 0}); }
    std::vector<Drawn> drawn, rules;
    int page = 0;

private:
    int m_horzRes;
};

class UnformattedPrint : public ::testing::Test {
protected:
    UnformattedPrint() : catalog(kCatalog) { catalog.core.SetNotifyCallback(DesktopNotify); }
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        catalog.core.Titles().Session().Store("UP_A", "Alpha");
        catalog.core.Titles().Session().Store("UP_B", "Beta");
        catalog.core.Titles().Session().Store("UP_TEXTS", "Texts");
        catalog.core.Titles().Session().Store("UP_LONG", "Long");
        catalog.core.Titles().Session().Store("U_METER", "m");
        catalog.core.Titles().Session().Store("STR_PAGE", "Page");
        soil = catalog.Obj("SOIL", "soils\\Print");
    }
    CAttr* Shown(const char* name) {
        CAttr* attr = testenv::CatalogCore::Attr(soil, name);
        marks.push_back(std::make_unique<ShownMark>(attr));
        return attr;
    }
    /// Prints every page; the number of pages, at most limit.
    int PrintAll(RecordingSurface& surface, int limit = 100) {
        CUnformattedPrint print;
        print.Begin(soil);
        bool more = true;
        while (more && surface.page < limit) {
            ++surface.page;
            more = print.PrintPage(surface, surface.page, "Soil:  Print");
        }
        return surface.page;
    }
    testenv::CatalogCore catalog;
    CSubObj* soil = nullptr;
    std::vector<std::unique_ptr<ShownMark>> marks;
};

TEST_F(UnformattedPrint, RowsFillTheWidthAndPagesContinueWithTheNextRow) {
    CAttr* a = Shown("UP_A");
    CAttr* b = Shown("UP_B");
    testenv::CatalogCore::Attr(soil, "UP_HIDDEN");
    for (int i = 0; i < 100; ++i) {
        a->StoreStr(std::to_string(i).c_str(), i);
        b->StoreStr(std::to_string(100 * i).c_str(), i);
    }
    // Shown with two digits: "9.0" is the widest of Alpha (30, 11 to a row of 1000), "9900" of
    // Beta (40, 10 to a row).
    RecordingSurface surface(1400);
    const int pages = PrintAll(surface);
    ASSERT_EQ(pages, 1) << "9 + 11 lines fit one page";
    RecordingSurface narrow(640);  // width 240: 2 and 2 to a row, 51 lines each, 55 a page
    ASSERT_EQ(PrintAll(narrow), 2);

    for (RecordingSurface* s : {&surface, &narrow}) {
        const int width = s->HorzRes() - 400;
        std::vector<std::string> values;
        std::vector<std::string> titles;
        std::map<std::pair<int, int>, int> perRow;
        for (const Drawn& d : s->drawn) {
            if (d.y == 200) continue;  // the heading
            EXPECT_LT(d.y, kPrintPageEnd) << d.text;
            if (d.x == kPrintMargin) {
                titles.push_back(d.text);
                EXPECT_EQ(values.size() % 100, 0u) << "a title line comes before the attribute's values";
            } else {
                values.push_back(d.text);
                ++perRow[{d.page, d.y}];
            }
        }
        EXPECT_EQ(titles, (std::vector<std::string>{"Alpha, m", "Beta"})) << "sorted by title, hidden left out";
        ASSERT_EQ(values.size(), 200u);
        for (int i = 0; i < 100; ++i) {
            EXPECT_DOUBLE_EQ(std::stod(values[i]), i) << values[i];
            EXPECT_DOUBLE_EQ(std::stod(values[100 + i]), 100 * i) << values[100 + i];
        }
        // Full rows hold as many values as fit: (width - 50) / (widest + 50).
        int full = 0;
        for (const auto& [where, count] : perRow) full = std::max(full, count);
        EXPECT_EQ(full, std::max((width - 50) / 80, (width - 50) / 90)) << width;
    }
    // The narrow print's first page ends at the last line below 6000; the second page starts
    // with the row after it, under its own heading.
    int lastY = 0;
    std::string lastOnFirst, firstOnSecond;
    for (const Drawn& d : narrow.drawn) {
        if (d.y == 200) continue;
        if (d.page == 1 && d.y >= lastY) {
            lastY = d.y;
            lastOnFirst = d.text;
        }
        if (d.page == 2 && firstOnSecond.empty()) firstOnSecond = d.text;
    }
    EXPECT_EQ(lastY, 5900);
    EXPECT_DOUBLE_EQ(std::stod(firstOnSecond), std::stod(lastOnFirst) + 100) << lastOnFirst << " then " << firstOnSecond;
    // Every page's heading: the view title, the page number ending at the right margin, the rule.
    for (int page : {1, 2}) {
        std::vector<Drawn> heading;
        for (const Drawn& d : narrow.drawn)
            if (d.page == page && d.y == 200) heading.push_back(d);
        ASSERT_EQ(heading.size(), 2u);
        EXPECT_EQ(heading[0].text, "Soil:  Print");
        EXPECT_EQ(heading[0].x, kPrintMargin);
        EXPECT_EQ(heading[1].text, "Page " + std::to_string(page));
        EXPECT_EQ(heading[1].x + narrow.TextWidth(heading[1].text), kPrintMargin + 240);
    }
    ASSERT_EQ(narrow.rules.size(), 2u);
    EXPECT_EQ(narrow.rules[0].y, 350);
}

TEST_F(UnformattedPrint, EmptyTextsPrintAsADashAndAWideValueEndsInBoundedPages) {
    CAttr* texts = Shown("UP_TEXTS");
    texts->StoreStr("x", 0);
    texts->StoreStr("", 1);
    texts->StoreStr("y", 2);
    CAttr* wide = Shown("UP_LONG");
    wide->StoreStr(std::string(2000, 'w').c_str(), 0);
    RecordingSurface surface(1400);
    const int pages = PrintAll(surface, 50);
    EXPECT_EQ(pages, 1) << "a value wider than the page ends the print";
    std::vector<std::string> values;
    for (const Drawn& d : surface.drawn)
        if (d.y != 200 && d.x > kPrintMargin) {
            values.push_back(d.text.size() > 10 ? "wide" : d.text);
            if (d.text.size() > 10) EXPECT_LE(d.x + d.clip, kPrintMargin + 1000) << "clipped to the width";
        }
    EXPECT_EQ(values, (std::vector<std::string>{"wide", "x", "-", "y"}));
}

}  // namespace
