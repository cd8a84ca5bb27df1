// The management's graphic through the engine: the dark green swatch with its bright green
// solid brush drawn when the management opens, and drawn again after an edit of its input.
#include <gtest/gtest.h>

#include "framework/api/orvix.h"
#include "framework/catalog/bool_attr.h"
#include "tests/science/management/management_core.h"

namespace {

using testenv::ManagementCore;

struct ManGraphic : testenv::ManagementTest {
    CBitAttr* Graphic() { return dynamic_cast<CBitAttr*>(ManagementCore::Param(management, "MAN_GRAPHIC")); }
};

TEST_F(ManGraphic, TheSwatchIsDarkGreenWithABrightGreenSolidBrush) {
    catalog.Run();
    CBitAttr* graphic = Graphic();
    ASSERT_NE(graphic, nullptr) << "MAN_GRAPHIC is a colour attribute";
    EXPECT_EQ(graphic->GetColour(), 0x008000) << "RGB(0, 128, 0)";
    ASSERT_NE(graphic->GetSwatch(), nullptr);
    for (uint32_t pixel : graphic->GetSwatch()->pixels) ASSERT_EQ(pixel, 0x008000u);
    EXPECT_EQ(graphic->GetSwatch()->solid, 0x00FF00u) << "RGB(0, 255, 0)";
    EXPECT_EQ(graphic->GetState(), 1);
}

TEST_F(ManGraphic, AnEditOfTheExternalResidueDrawsItAgain) {
    ASSERT_TRUE(catalog.File("residues\\straw"));
    ManagementCore::Rows(management, {10}, {"operations\\default"}, {""});
    catalog.Run();
    CBitAttr* graphic = Graphic();
    ASSERT_NE(graphic, nullptr);
    CAttr::SetIntAt(graphic, 0x0000FF, 0, 0);
    graphic->RebuildSwatch();
    ASSERT_EQ(graphic->GetSwatch()->pixels[0], 0x0000FFu);

    ASSERT_EQ(AttrSetStr(ManagementCore::Param(management, "EXT_RES_PTR"), "residues\\straw", 0, 0, ""), 1);
    catalog.Run();
    EXPECT_EQ(graphic->GetColour(), 0x008000);
    EXPECT_TRUE(*graphic->GetSwatch() == PlainSwatch(0x008000, 0x00FF00));
}

}  // namespace
