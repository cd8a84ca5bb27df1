// The deep drainage of a slope's soil layers: no drain system gives an effect of 1 and no
// single value; a drain system weighs each soil's tile adjustment by its well-drained area;
// the layers' numbers and soil names follow the slope, and edits of the slope, the drain
// system and a soil recalculate the effects through the engine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/param_access.h"
#include "tests/science/soil/soil_core.h"

namespace {

using testenv::SoilCore;

// The tests build a slope with two soil layers, one with a tiled runoff class lower than its
// untiled one and one left at its defaults, beside a stored drain system that no slope has chosen
// yet. SetUp fetches the effect object and asks for its outputs before the first engine run. Each
// test then edits a pointer, a class or a number, runs the engine again and reads the effects back
// as fractions, so an effect of 1 means no change.
constexpr const char* kFraction = "U_FRACTION";
/// The tile adjustment of a high-runoff soil tiled to low runoff with K 0.3.
constexpr double kTiled = 1 - 0.125 / 0.3;

// The slope and effect pointers come from this test's own catalog. GoogleTest builds a new fixture
// for each test, so an edited soil or drain system does not carry over.
struct Drainage : ::testing::Test {
    SoilCore catalog;
    CFileObj* slope = nullptr;
    CSubObj* effect = nullptr;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        // The stored version matters: an older soil would have its tiled class overwritten by the
        // untiled one on loading, and the adjustment would then be 1 instead of about 0.583.
        CFileObj* tiled =
            catalog.Soil("tiled", 20231213,
                         SoilCore::Text("Lst", "HYDROLOGIC_CLASS", "HYDROLOGIC_CLASS_HIGH_RO") +
                             SoilCore::Text("Lst", "TILED_HYDROLOGIC_CLASS", "HYDROLOGIC_CLASS_LOW_RO") +
                             SoilCore::Number("ERODIBILITY_HAND", 0.3, "U_ENGLISH_EROD"));
        ASSERT_NE(tiled, nullptr);
        ASSERT_NE(catalog.Soil("plain"), nullptr);
        // An area of 50 gives a weight of 0.5, so the effect lies halfway between 1 and the soil's
        // own adjustment.
        ASSERT_NE(catalog.File("deep-soil-drain-systems\\half",
                               ("<Obj><Type>DEEP_SOIL_DRAIN_SYSTEM</Type>" +
                                SoilCore::Number("AREA_WELL_DRAINED", 50) + "</Obj>")
                                   .c_str()),
                  nullptr);
        slope = Slope("profiles\\hill", {"soils\\tiled", "soils\\plain"});
        effect = GetParamPtr("DRAIN_SYSTEM_EFFECT_PTR", slope);
        ASSERT_NE(effect, nullptr);
        // The returned attributes are dropped: the calls only ask for the outputs ahead of the
        // run.
        SoilCore::Param(effect, "DRAIN_SOIL_NAME");
        SoilCore::Param(effect, "DRAIN_DETACH_EFFECT");
        SoilCore::Param(slope, "DRAIN_SYSTEM_SINGLE_VALUE");
        catalog.Run();
    }
    // The order of the list is the order of the layers, with the first soil at index 0. A bad soil
    // name is reported with EXPECT, because the ASSERT macros cannot be used in a function that
    // returns a value.
    CFileObj* Slope(const std::string& name, std::initializer_list<const char*> soils) {
        CFileObj* file = catalog.File(name, "<Obj><Type>SLOPE</Type></Obj>");
        EXPECT_NE(file, nullptr);
        CAttr* ptr = SoilCore::Param(file, "SOIL_PTR");
        ptr->SetDimSize(static_cast<int>(soils.size()));
        int i = 0;
        for (const char* soil : soils)
            EXPECT_GE(ptr->SetStr(soil, i++, 0, kVariantInterval, nullptr), 0) << soil;
        return file;
    }
    double Effect(CSubObj* object, int layer) {
        return SoilCore::Param(object, "DRAIN_DETACH_EFFECT")
            ->GetFloat(layer, 0, kVariantInterval, kFraction);
    }
};

TEST_F(Drainage, WithoutADrainSystemEveryLayerHasEffectOneAndThereIsNoSingleValue) {
    EXPECT_EQ(SoilCore::Str(slope, "DRAIN_SYSTEM_PTR"), "#ENTRY_NONE");
    ASSERT_EQ(SoilCore::Param(effect, "DRAIN_DETACH_EFFECT")->GetSize(), 2);
    // Layer 0 is the soil with an adjustment of about 0.583, so the 1 here shows that the
    // adjustment is not applied until a drain system is chosen.
    EXPECT_DOUBLE_EQ(Effect(effect, 0), 1);
    EXPECT_DOUBLE_EQ(Effect(effect, 1), 1);
    EXPECT_EQ(SoilCore::Value(slope, "DRAIN_SYSTEM_SINGLE_VALUE", kFraction), kNoValueFloat);
}

TEST_F(Drainage, TheLayersAreNumberedAndNamedAfterTheSlopesSoils) {
    CAttr* layers = SoilCore::Param(effect, "DRAIN_NUM_SOIL_LAYERS");
    CAttr* names = SoilCore::Param(effect, "DRAIN_SOIL_NAME");
    ASSERT_EQ(layers->GetSize(), 2);
    // Layer numbers count from 1 while the index counts from 0.
    EXPECT_EQ(layers->GetFloat(0, 0, kVariantInterval, nullptr), 1);
    EXPECT_EQ(layers->GetFloat(1, 0, kVariantInterval, nullptr), 2);
    EXPECT_EQ(names->GetStr(0), "soils\\tiled");
    EXPECT_EQ(names->GetStr(1), "soils\\plain");
    EXPECT_FALSE(layers->CanUserEdit());

    ASSERT_EQ(SoilCore::Param(slope, "SOIL_PTR")->DoCmdSetStr("soils\\tiled", 2, 0, -2, nullptr), 1)
        << "typing into the row after the last grows the layers";
    catalog.Run();
    ASSERT_EQ(layers->GetSize(), 3);
    EXPECT_EQ(layers->GetFloat(2, 0, kVariantInterval, nullptr), 3);
    // This soil already stands in row 0; the duplicate still gets a row, a number and an effect of
    // its own.
    EXPECT_EQ(names->GetStr(2), "soils\\tiled");
    ASSERT_EQ(SoilCore::Param(effect, "DRAIN_DETACH_EFFECT")->GetSize(), 3);
    EXPECT_DOUBLE_EQ(Effect(effect, 2), 1);
}

TEST_F(Drainage, ADrainSystemWeighsEachSoilsTileAdjustmentByItsWellDrainedArea) {
    // The input is checked first, so that a failure further down points to the weighting and not
    // to the soil.
    ASSERT_NEAR(SoilCore::Value(catalog.Open("soils\\tiled"), "SOIL_TILE_ADJUST", kFraction), kTiled, 1e-9);
    ASSERT_EQ(SoilCore::Edit(slope, "DRAIN_SYSTEM_PTR", "deep-soil-drain-systems\\half", ""), 1);
    catalog.Run();
    // With half the area drained, 1 + 0.5 x (0.5833 - 1) = 0.7917.
    EXPECT_NEAR(Effect(effect, 0), 1 + 0.5 * (kTiled - 1), 1e-9);
    // The plain soil has nothing to weigh: its effect stays 1 under the same drain system.
    EXPECT_NEAR(Effect(effect, 1), 1, 1e-9);
    EXPECT_EQ(SoilCore::Value(slope, "DRAIN_SYSTEM_SINGLE_VALUE", kFraction), kNoValueFloat)
        << "two layers have no single value";

    CFileObj* system = catalog.Open("deep-soil-drain-systems\\half");
    // At 100 the weight is 1, so the effect becomes the tile adjustment itself.
    ASSERT_EQ(SoilCore::Edit(system, "AREA_WELL_DRAINED", "100"), 1);
    catalog.Run();
    EXPECT_NEAR(Effect(effect, 0), kTiled, 1e-9) << "the drain system's edit is an input";

    // The tiled class now equals the untiled one, so tiling gains nothing and even a fully drained
    // area gives 1.
    ASSERT_EQ(SoilCore::Edit(catalog.Open("soils\\tiled"), "TILED_HYDROLOGIC_CLASS",
                             "HYDROLOGIC_CLASS_HIGH_RO", ""),
              1);
    catalog.Run();
    EXPECT_NEAR(Effect(effect, 0), 1, 1e-9) << "the soil's tile adjustment is an input";
    // The user's change from no drain system to one is noted, once.
    EXPECT_EQ(testenv::MessageCapture::Keys(), std::vector<std::string>{"MB_CHANGE_TO_DRAINAGE"});
}

TEST_F(Drainage, ASlopeOfOneLayerTakesItsEffectAsTheSingleValue) {
    CFileObj* single = Slope("profiles\\single", {"soils\\tiled"});
    CSubObj* singleEffect = GetParamPtr("DRAIN_SYSTEM_EFFECT_PTR", single);
    ASSERT_NE(singleEffect, nullptr);
    SoilCore::Param(singleEffect, "DRAIN_DETACH_EFFECT");
    ASSERT_EQ(SoilCore::Edit(single, "DRAIN_SYSTEM_PTR", "deep-soil-drain-systems\\half", ""), 1);
    catalog.Run();
    EXPECT_NEAR(Effect(singleEffect, 0), 1 + 0.5 * (kTiled - 1), 1e-9);
    EXPECT_NEAR(SoilCore::Value(single, "DRAIN_SYSTEM_SINGLE_VALUE", kFraction), 1 + 0.5 * (kTiled - 1),
                1e-9);
    // The slope still has one layer, so the loss of the single value shows that it needs a drain
    // system as well as a lone layer.
    ASSERT_EQ(SoilCore::Edit(single, "DRAIN_SYSTEM_PTR", "#ENTRY_NONE", ""), 1);
    catalog.Run();
    EXPECT_EQ(SoilCore::Value(single, "DRAIN_SYSTEM_SINGLE_VALUE", kFraction), kNoValueFloat);
    EXPECT_DOUBLE_EQ(Effect(singleEffect, 0), 1);
}

}  // namespace
