// A soil's particle classes with their specific surface, the rill-to-interrill
// ratio, the intake family and the fuel-use ratio, each function run on a stored soil.
#include "science/soil/soil_particles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/fn.h"
#include "tests/science/soil/soil_core.h"

namespace {

using testenv::MessageCapture;
using testenv::SoilCore;

// Checks the soil functions for particle fractions, rill ratio, intake family and fuel use against
// worked values. Each test gets a started catalog and one stored soil, puts inputs on it through
// SoilCore, runs a function by its catalog name through Run, and reads the outputs back from the
// soil's attributes. The functions therefore meet only in stored values: the sediment function,
// for one, is compared with the arrays the fraction function has just left there.
struct SoilParticles : ::testing::Test {
    SoilCore catalog;
    CFileObj* soil = nullptr;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        soil = catalog.Soil("particles");
        ASSERT_NE(soil, nullptr);
    }
    /// Runs a catalog function of the soil as the engine runs it; its result.
    int Run(const char* fn) {
        CFn* instance = soil->FnInstances().FindOrCreate(fn);
        // A function that cannot be created gives -2, below every result the tests accept, so a
        // wrong name fails the expectation instead of calling through null.
        return instance ? instance->Calc(nullptr, 0) : -2;
    }
    std::vector<double> Values(const char* name, const char* unit) {
        std::vector<double> values;
        CAttr* attr = SoilCore::Param(soil, name);
        for (int i = 0; i < attr->GetSize(); ++i)
            values.push_back(attr->GetFloat(i, 0, kVariantInterval, unit));
        return values;
    }
};

TEST_F(SoilParticles, SandIsTakenAsTheRest) {
    SoilCore::Texture(soil, 5, 41, 18, 2, 3);  // SAND 5 is not read: sand is 100 - 41 - 18
    SoilCore::Put(soil, "ORGANIC_MATTER", 0);
    EXPECT_GE(Run("FN_PARTICLE_FRACTIONS"), 0);
    // Silt 41, clay 18 and sand 41 give 1.64 + 3.6 + 0.0205 = 5.2605. With the stored sand of 5
    // the last term would be 0.0025, which the tolerance tells apart.
    EXPECT_NEAR(SoilCore::Value(soil, "SOIL_SPEC_SURF_AREA", "U_M2_P_G"), 0.04 * 41 + 0.2 * 18 + 0.0005 * 41,
                1e-9)
        << "without organic matter";
    // The sand class is the sand share times (1 - clay) to the fifth power: 0.41 * 0.82^5 is about
    // 0.152.
    EXPECT_NEAR(Values("PARTICLE_FRAC", "U_FRACTION")[2], 0.41 * std::pow(0.82, 5), 1e-9);

    SoilCore::Put(soil, "ORGANIC_MATTER", 2);
    EXPECT_EQ(Run("FN_PARTICLE_FRACTIONS"), 1);
    // Organic matter thins the mineral surface and adds its own: 5.2605 / 1.02 + 20 / 1.73 is
    // about 16.718.
    EXPECT_NEAR(SoilCore::Value(soil, "SOIL_SPEC_SURF_AREA", "U_M2_P_G"),
                (0.04 * 41 + 0.2 * 18 + 0.0005 * 41) / 1.02 + 0.02 * 1000 / 1.73, 1e-9);
    EXPECT_EQ(Run("FN_PARTICLE_FRACTIONS"), 0) << "nothing changed";

    // Runs after the fractions are stored, because the comparisons below are between whole arrays,
    // equal in length and in value.
    EXPECT_GE(Run("FN_SET_SOIL_SEDIMENT_VARS"), 0);
    EXPECT_EQ(Values("SOIL_SED_NATIVE_MASS_FRAC", "U_FRACTION"), Values("PARTICLE_FRAC", "U_FRACTION"));
    EXPECT_EQ(Values("SOIL_SED_NATIVE_DIAMETER", "U_MM"), Values("PARTICLE_FRAC_DIA", "U_MM"));
    EXPECT_EQ(Values("SOIL_SED_NATIVE_FALL_VEL", "U_M_P_SEC"), Values("PARTICLE_FRAC_FALL_VEL", "U_M_P_SEC"));
    EXPECT_EQ(Values("SOIL_SED_NATIVE_PART_CLAY_FRAC", "U_FRACTION")[0], 1) << "primary clay is all clay";
    EXPECT_EQ(Values("SOIL_SED_NATIVE_PART_SAND_FRAC", "U_FRACTION")[2], 1);
    EXPECT_NEAR(Values("SOIL_SED_NATIVE_PART_OM_FRAC", "U_FRACTION")[0], 2.0 / 18, 1e-9)
        << "the clay share times organic matter over clay";
    EXPECT_TRUE(MessageCapture::asked.empty());
}

TEST_F(SoilParticles, RillRatioOfPureSandSiltAndClay) {
    struct Case {
        double sand, silt, clay, ratio;
    };
    // The last case lies outside 0 to 100 on two shares and must still give the ratio of pure
    // silt.
    const Case cases[] = {{100, 0, 0, 0.993}, {0, 100, 0, 2.68}, {0, 0, 100, 0.348}, {-5, 120, 0, 2.68}};
    for (const Case& c : cases)  // the published ratios to three figures
        EXPECT_NEAR(SoilRillRatio(c.sand, c.silt, c.clay), c.ratio, 0.002 * c.ratio) << c.silt;
    SoilCore::Texture(soil, 20, 60, 20, 5, 15);
    EXPECT_GE(Run("FN_SOIL_RILL_RATIO"), 0);
    EXPECT_NEAR(SoilCore::Value(soil, "SOIL_RILL_RATIO", nullptr), SoilRillRatio(20, 60, 20), 1e-12);
}

TEST_F(SoilParticles, IntakeFamilyAndFuelRatioByTextureClass) {
    struct Case {
        const char* texture;
        double clay;
        const char* family;
        double fuel;
    };
    // The pairs 27.4 and 27.5, 33.9 and 34, and 59 and 60 stand on both sides of a clay limit, and
    // the limit itself belongs to the higher family. Keep the unknown texture last: its family is
    // the one the row before it left on the soil, while its fuel ratio falls to 1.0.
    const Case cases[] = {
        {"TEXTURE_SAND", 3, "INTAKE_FAMILY_SAND", 0.85},
        {"TEXTURE_SILT_LOAM", 20, "INTAKE_FAMILY_SILT_LOAM", 1.0},
        {"TEXTURE_SANDY_CLAY_LOAM", 27.4, "INTAKE_FAMILY_SANDY_CLAY_LOAM_GT_200", 1.1},
        {"TEXTURE_SANDY_CLAY_LOAM", 27.5, "INTAKE_FAMILY_SANDY_CLAY_LOAM_GT_275", 1.1},
        {"TEXTURE_CLAY_LOAM", 33.9, "INTAKE_FAMILY_CLAY_LOAM_GT_275", 1.2},
        {"TEXTURE_CLAY_LOAM", 34, "INTAKE_FAMILY_CLAY_LOAM_GT_340", 1.2},
        {"TEXTURE_SILTY_CLAY_LOAM", 34, "INTAKE_FAMILY_SILTY_CLAY_LOAM_GT_340", 1.25},
        {"TEXTURE_SANDY_CLAY", 45, "INTAKE_FAMILY_SANDY_CLAY_GT_450", 1.225},
        {"TEXTURE_SILTY_CLAY", 45, "INTAKE_FAMILY_SILTY_CLAY", 1.275},
        {"TEXTURE_CLAY", 49, "INTAKE_FAMILY_CLAY_GT_400", 1.3},
        {"TEXTURE_CLAY", 59, "INTAKE_FAMILY_CLAY_GT_500", 1.3},
        {"TEXTURE_CLAY", 60, "INTAKE_FAMILY_HEAVY_CLAY_GT_600", 1.3},
        {"TEXTURE_UNKNOWN", 60, "INTAKE_FAMILY_HEAVY_CLAY_GT_600", 1.0},  // the family stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.texture) + " " + std::to_string(c.clay));
        SoilCore::Put(soil, "CLAY", c.clay);
        SoilCore::PutStr(soil, "TEXTURE_NAME", c.texture);
        // Stops the test if the texture was not stored, since the checks below would then judge
        // another class.
        ASSERT_EQ(SoilCore::Str(soil, "TEXTURE_NAME"), c.texture);
        EXPECT_GE(Run("FN_SOIL_INTAKE_FAMILY_GROUP"), 0);
        EXPECT_EQ(SoilCore::Str(soil, "SOIL_INTAKE_FAMILY_GROUP"), c.family);
        EXPECT_GE(Run("FN_SOIL_FUEL_USE_RATIO"), 0);
        EXPECT_DOUBLE_EQ(SoilCore::Value(soil, "SOIL_FUEL_USE_RATIO", nullptr), c.fuel);
    }
}

}  // namespace
