// The soil science checked against published relations: the erodibility nomograph's
// standard worked example, the SI erodibility unit, and one interior point of each class
// of the standard texture triangle.
#include <gtest/gtest.h>

#include <string>

#include "science/soil/soil.h"
#include "tests/science/soil/soil_core.h"

namespace {

using testenv::SoilCore;

TEST(SoilPublished, TheNomographWorkedExampleGivesPointThreeOne) {
    SoilCore catalog;
    ASSERT_TRUE(catalog.Started());
    CFileObj* soil = catalog.Soil("worked example");
    ASSERT_NE(soil, nullptr);
    // Clay 30 %, silt plus very fine sand 65 %, sand above 0.1 mm 5 %, organic matter 2.8 %,
    // fine granular structure, slow to moderate permeability.
    SoilCore::Texture(soil, 5 + 10, 55, 30, 10, 5);
    SoilCore::Put(soil, "ORGANIC_MATTER", 2.8);
    SoilCore::PutStr(soil, "AGGREGATION", "AGGREGATION_FINE");
    SoilCore::PutStr(soil, "PERMEABILITY", "PERMEABILITY_SLOW_TO_MOD");
    SoilCore::PutStr(soil, "COARSE_FRAG_INCL", "No");
    SoilCore::Put(soil, "COARSE_FRAGMENT", 0);
    ASSERT_TRUE(StdNomographErodibility(SoilCore::Param(soil, "ERODIBILITY"), soil));
    EXPECT_NEAR(SoilCore::Value(soil, "ERODIBILITY", "U_ENGLISH_EROD"), 0.31, 0.01);
    EXPECT_NEAR(SoilCore::Value(soil, "ERODIBILITY", "U_METRIC_EROD"), 0.1317 * 0.31, 0.1317 * 0.01);
}

TEST(SoilPublished, AnInteriorPointOfEachTriangleClassGetsThatClass) {
    struct Point {
        double sand, silt, clay;
        const char* name;
    };
    const Point points[] = {
        {92, 5, 3, "TEXTURE_SAND"},
        {80, 15, 5, "TEXTURE_LOAMY_SAND"},
        {65, 25, 10, "TEXTURE_SANDY_LOAM"},
        {40, 40, 20, "TEXTURE_LOAM"},
        {20, 60, 20, "TEXTURE_SILT_LOAM"},
        {10, 85, 5, "TEXTURE_SILT"},
        {60, 10, 30, "TEXTURE_SANDY_CLAY_LOAM"},
        {30, 35, 35, "TEXTURE_CLAY_LOAM"},
        {10, 55, 35, "TEXTURE_SILTY_CLAY_LOAM"},
        {50, 5, 45, "TEXTURE_SANDY_CLAY"},
        {5, 50, 45, "TEXTURE_SILTY_CLAY"},
        {20, 20, 60, "TEXTURE_CLAY"},
    };
    for (const Point& p : points) EXPECT_EQ(TextureClassOf({p.sand, p.silt, p.clay}), p.name) << p.name;
}

}  // namespace
