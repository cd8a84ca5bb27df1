// A soil through the engine: its swatch drawn and drawn again after an edit of either input,
// and a soil whose option and clay a client types through the function API giving the
// nomograph's erodibility, its texture class and its swatch.
#include <gtest/gtest.h>

#include "framework/api/orvix.h"
#include "framework/catalog/list_attr.h"
#include "tests/science/soil/soil_core.h"

namespace {

using testenv::SoilCore;

struct SoilEngine : ::testing::Test {
    SoilCore catalog;
    CFileObj* soil = nullptr;
    CPictAttr* graphic = nullptr;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        soil = catalog.Soil("drawn");
        ASSERT_NE(soil, nullptr);
        graphic = dynamic_cast<CPictAttr*>(SoilCore::Param(soil, "SOIL_GRAPHIC"));
        ASSERT_NE(graphic, nullptr);
    }
    double Erodibility() { return SoilCore::Value(soil, "ERODIBILITY", "U_ENGLISH_EROD"); }
};

TEST_F(SoilEngine, TheSwatchIsDrawnAndDrawnAgainAfterAnEditOfEitherInput) {
    const int identifier = graphic->GetId();
    catalog.Run();
    ASSERT_NE(graphic->GetSwatch(), nullptr);
    const double k = Erodibility();
    EXPECT_TRUE(*graphic->GetSwatch() == SoilSwatch(k, 2)) << "the default class is the third";
    ASSERT_EQ(SoilCore::Edit(soil, "HYDROLOGIC_CLASS", "HYDROLOGIC_CLASS_LOW_RO", ""), 1);
    catalog.Run();
    EXPECT_TRUE(*graphic->GetSwatch() == SoilSwatch(k, 0));
    ASSERT_EQ(SoilCore::Edit(soil, "ERODIBILITY", "0.6", "U_ENGLISH_EROD"), 1);
    catalog.Run();
    EXPECT_TRUE(*graphic->GetSwatch() == SoilSwatch(0.6, 0));
    EXPECT_EQ(graphic->GetId(), identifier) << "the stored identifier is untouched";
}

TEST_F(SoilEngine, ClayTypedThroughTheApiGivesTheNomographsErodibilityAndTheClass) {
    ASSERT_EQ(
        AttrSetStr(SoilCore::Param(soil, "ERODIBILITY_OPTION_PTR"), "ERODIBILITY_OPTION_STD_NOMOGRAPH", 0, 0, ""),
        1);
    ASSERT_EQ(AttrSetStr(SoilCore::Param(soil, "CLAY"), "28", 0, 0, ""), 1);
    ASSERT_EQ(OrvixEngineRun(OrvixGetEngine(&catalog.core)), 1);

    EXPECT_EQ(SoilCore::Str(soil, "TEXTURE_NAME"), "TEXTURE_CLAY_LOAM");
    EXPECT_NEAR(SoilCore::Value(soil, "SILT"), 31, 1e-9) << "the remembered sand stays";
    // 41/31/28 with very fine sand 5, organic matter 2.5, blocky, slow to moderate:
    // M = 72 x 36, A = 1.6359, T = 15.541, K = (T + 6.5 + 2.5) / 100.
    EXPECT_NEAR(Erodibility(), 0.24541, 0.00001);
    ASSERT_NE(graphic->GetSwatch(), nullptr);
    EXPECT_TRUE(*graphic->GetSwatch() == SoilSwatch(Erodibility(), 2));
}

}  // namespace
