// The interface resources: the drop-down editors' sizes by value kind and template font size,
// the cascade of view frames, the colour table as the function API gives it through the
// desktop's callback, the grid metrics from a font, and the bitmap names refused.
#include "app/interface_res.h"

#include <gtest/gtest.h>

#include "app/desktop_notify.h"
#include "framework/api/orvix.h"
#include "framework/core/interface_metrics.h"
#include "framework/core/preferences.h"
#include "tests/support/catalog_core.h"

namespace {

// One attribute for each value kind that the size table below asks about.
const char kParams[] = R"(
  <Obj Name="SLOPE">
    <Dte Name="T_DATE"/>
    <Str Name="T_TEXT"/>
    <Flt Name="T_NUMBER"/>
    <Lst Name="T_CHOICE"/>
    <ObR Name="T_SOIL" Obj="SOIL"/>
  </Obj>
)";

// CInterface::Get() is shared by all tests in the process. Without the Reset on both sides, editor
// heights, the button shadow or the cascade position set by one test would show up in the next.
class InterfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        CInterface::Get().Reset();
        catalog.core.SetNotifyCallback(DesktopNotify);
        // The size test writes fontSize straight through CurrentTemplate(), so a template has to
        // be there.
        if (!catalog.core.CurrentTemplate()) catalog.core.SetDefaultTemplate();
    }
    void TearDown() override { CInterface::Get().Reset(); }
    CAttr* Attr(const char* name) { return testenv::CatalogCore::Attr(object, name); }
    // The catalog must stay declared before object: members are initialised in declaration order,
    // and object's initialiser looks SLOPE up in the catalog.
    testenv::CatalogCore catalog{kParams};
    CSubObj* object = catalog.Obj("SLOPE");
};

}  // namespace

TEST_F(InterfaceTest, DropEditorSizesByKindAndFontSize) {
    // The date is the kind measured at two font sizes, 200 wide at 8 and 250 at 10, while the
    // number is still 200 at 10. Text is the one kind with an item height of 1.
    struct Case {
        const char* name;
        int fontSize;
        int width;
        int itemHeight;
    } cases[] = {
        {"T_DATE", 8, 200, 20},   {"T_DATE", 10, 250, 20}, {"T_TEXT", 10, 215, 1},
        {"T_NUMBER", 10, 200, 20}, {"T_CHOICE", 8, 200, 20}, {"T_SOIL", 8, 200, 20},
    };
    CInterface& interface = CInterface::Get();
    for (const Case& c : cases) {
        catalog.core.CurrentTemplate()->fontSize = c.fontSize;
        CAttr* attr = Attr(c.name);
        ASSERT_NE(attr, nullptr) << c.name;
        EXPECT_EQ(interface.DropCtrlWidth(attr), c.width) << c.name << " " << c.fontSize;
        EXPECT_EQ(interface.DropCtrlItemHeight(attr), c.itemHeight) << c.name;
    }
    // A null attribute is a valid question and gives 0 for both sizes.
    EXPECT_EQ(interface.DropCtrlWidth(nullptr), 0);
    EXPECT_EQ(interface.DropCtrlItemHeight(nullptr), 0);
    // The open editors' own item heights, once their widgets give them.
    interface.SetEditorItemHeights(17, 70000);
    EXPECT_EQ(interface.DropCtrlItemHeight(Attr("T_CHOICE")), 17);
    // The height is kept in 16 bits, so 70000 comes back as 70000 - 65536 = 4464.
    EXPECT_EQ(interface.DropCtrlItemHeight(Attr("T_SOIL")), static_cast<short>(70000));
    // The function API asks the same through the callback.
    catalog.core.CurrentTemplate()->fontSize = 10;
    EXPECT_EQ(InterfaceDropMetrics(Attr("T_DATE"), 0), 250);
    EXPECT_EQ(InterfaceDropMetrics(Attr("T_TEXT"), 2), 1);
}

// The offset grows by 10 per call and starts over after 60, so there are seven positions and the
// eighth call gives 0 again. The start at 0 relies on the Reset in SetUp.
TEST_F(InterfaceTest, CascadeRunsToSixtyAndBack) {
    std::vector<int> offsets;
    for (int i = 0; i < 9; ++i) offsets.push_back(CInterface::Get().NextCascadeOffset());
    EXPECT_EQ(offsets, (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 0, 10}));
}

TEST_F(InterfaceTest, TheFunctionApiGivesTheColourTable) {
    // The table is shifted by one so that it can begin with index -1: expected[0] belongs to -1
    // and expected[13] to 12. Both lie outside the valid range 0 to 11 and give -1.
    const int expected[] = {-1, 0x000000, 0xFFFFFF, 0x404040, 0x808080, 0x808080, 0x808080,
                            0x0000FF, 0x000000, 0xC0C0C0, 0xDCDCDC, 0xDCDCDC, 0xC0C0C0, -1};
    for (int index = -1; index <= 12; ++index) {
        EXPECT_EQ(InterfaceGetColor(index), CInterface::Get().GetColor(index)) << index;
        EXPECT_EQ(InterfaceGetColor(index), expected[index + 1]) << index;
    }
    // This comes after the loop because it changes index 4, which the table expects as 0x808080.
    CInterface::Get().SetButtonShadow(0x102030);
    EXPECT_EQ(InterfaceGetColor(4), 0x102030);
}

TEST_F(InterfaceTest, MetricsFollowTheFontAndReachTheFunctionApi) {
    EXPECT_EQ(InterfaceGetMetrics(0), 62);
    EXPECT_EQ(InterfaceGetMetrics(1), 14);
    CInterface::SetFontMetrics(6, 15, 2);
    EXPECT_EQ(InterfaceMetricsRecord().cellWidth, 72);
    EXPECT_EQ(InterfaceMetricsRecord().lineHeight, 18);
    EXPECT_EQ(InterfaceGetMetrics(0), 72);
    // Column 2 starts at 2 * 72 - 1 = 143. As a height, 143 is one short of eight lines of 18, yet
    // it already counts as row 8.
    EXPECT_EQ(InterfaceMetricsRecord().ColumnX(2), 143);
    EXPECT_EQ(InterfaceMetricsRecord().RowAt(143), 8);
}

// A ".." part is refused with either slash, even after a folder name, and so are absolute, drive
// and server paths. "..bmp" passes because it only begins with two dots. An accepted backslash
// stays in the joined path unchanged.
TEST(InterfaceBitmaps, TemplateNamesStayInsideTheirPlaces) {
    struct Case {
        const char* name;
        BitmapSource::Kind kind;
        const char* found;
    } cases[] = {
        {"", BitmapSource::NONE, ""},
        {"res://", BitmapSource::NONE, ""},
        {"res://toolbar.bmp", BitmapSource::RESOURCE, "toolbar.bmp"},
        {"logo.bmp", BitmapSource::FILE, "/users/logo.bmp"},
        {"pictures/logo.bmp", BitmapSource::FILE, "/users/pictures/logo.bmp"},
        {"pictures\\logo.bmp", BitmapSource::FILE, "/users/pictures\\logo.bmp"},
        {"../secret.bmp", BitmapSource::NONE, ""},
        {"pictures/../../secret.bmp", BitmapSource::NONE, ""},
        {"pictures\\..\\..\\secret.bmp", BitmapSource::NONE, ""},
        {"res://../outside.bmp", BitmapSource::NONE, ""},
        {"/etc/passwd", BitmapSource::NONE, ""},
        {"\\\\server\\share\\a.bmp", BitmapSource::NONE, ""},
        {"C:\\a.bmp", BitmapSource::NONE, ""},
        {"..bmp", BitmapSource::FILE, "/users/..bmp"},
    };
    for (const Case& c : cases) {
        const BitmapSource source = CInterface::FindBitmap(c.name, "/users");
        EXPECT_EQ(source.kind, c.kind) << c.name;
        EXPECT_EQ(source.name, c.found) << c.name;
    }
    // Without a user directory there is nothing to join a plain name to, so it is not found.
    EXPECT_EQ(CInterface::FindBitmap("logo.bmp", "").kind, BitmapSource::NONE);
}
