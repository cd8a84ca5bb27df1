// One segment of a slope on a silt-loam soil through the engine: the soil's particle classes
// with their titles, the segment's residue layers from its management, and the day's PLU
// subfactor with MASC switched on, all from inputs set through the edit road.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/util/titles.h"
#include "tests/science/soil/layer_core.h"
#include "tests/support/test_env.h"

namespace {

using testenv::LayerCore;

/// Stores a text through the edit road, as a user's entry.
void Edit(CSubObj* object, const char* name, const char* text, int index = 0) {
    ASSERT_EQ(LayerCore::Param(object, name)->DoCmdSetStr(text, index, 0, -2, nullptr), 1)
        << name << " " << text;
}

TEST(SoilLayersEngine, OneSegmentOnASiltLoam) {
    LayerCore catalog;
    ASSERT_TRUE(catalog.Started());
    CTitleTables builtin;  // the program's own titles, as a new data root gets them
    builtin.Load(testenv::SourceDir() + "/resources/Text/en", "");
    const char* classes[] = {"CLAY", "SILT", "SAND", "SMALL_AGGREGATE", "LARGE_AGGREGATE"};
    for (const char* key : classes)
        catalog.core.Titles().SetTitle(key, builtin.Lookup(key, TITLE_GET), TITLE_SESSION);

    CFileObj* soil =
        catalog.File("soils\\silt loam", "<Obj><Type>SOIL</Type><Science>20231213</Science></Obj>");
    Edit(soil, "CLAY", "20");
    Edit(soil, "SILT", "60");
    catalog.Run();
    ASSERT_NEAR(LayerCore::Values(soil, "SAND", "U_PERCENT")[0], 20, 1e-9)
        << "the texture interlock keeps the sum";
    catalog.Run();
    const std::vector<double> fractions = LayerCore::Values(soil, "PARTICLE_FRAC", "U_FRACTION");
    const double published[] = {0.052, 0.240, 0.0655, 0.360, 0.2825};
    ASSERT_EQ(fractions.size(), 5u);
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(fractions[k], published[k], 0.0005) << k;
    CAttr* names = LayerCore::Param(soil, "PARTICLE_FRAC_NAME");
    for (int k = 0; k < 5; ++k) EXPECT_EQ(names->GetStr(k), builtin.Lookup(classes[k], TITLE_GET));
    EXPECT_EQ(names->GetStr(3), "Small aggregate");

    catalog.Operation("chisel", {8});
    catalog.Management("corn", {"chisel"});
    CFileObj* slope = catalog.Slope("field", {"corn"}, 2);
    Edit(slope, "SOIL_PTR", "soils\\silt loam");
    CSubObj* masc = LayerCore::Sub(slope, "SLOPE_MASC_OBJ_PTR");
    Edit(masc, "MASC_DO_CALC", "Yes");
    catalog.Run();
    Edit(masc, "MASC_CONTROL_COEFF", "MASC_CONTROL_COEFF_SUB_OBJ");
    catalog.Run();
    Edit(masc, "MASC_COEFF_PLU_ELA_IMPACT_COEFF", "0.5");
    // Held: the residue and cover calculations would recalculate them.
    auto hold = [&](const char* name, double value, const char* unit) {
        CAttr* attr = LayerCore::Param(slope, name);
        attr->SetCalcFn("");
        attr->SetFloat(value, 1, 0, kVariantInterval, unit);
    };
    hold("SEG_SIM_DAY_PLU_NO_MASC", 0.6, nullptr);
    hold("SEG_SIM_DAY_NET_SURF_COV", 0.25, nullptr);
    hold("SEG_SIM_DAY_NET_CANOPY_COVER", 20, "U_PERCENT");
    hold("SEG_SIM_DAY_MASC_TILL_DEPTH_ELA_NET_DEATH", 2, "U_KG_P_M2");
    LayerCore::Param(slope, "SEG0_RES_LAYER");
    LayerCore::Param(slope, "SEG_SIM_DAY_PLU");
    catalog.Run();

    EXPECT_EQ(LayerCore::Values(slope, "SEG0_RES_LAYER").size(), 13u) << "the roots' 10 in decide";
    EXPECT_EQ(LayerCore::Values(slope, "SEG_MAX_MAN_DEPTH", "U_INCH"), std::vector<double>{8});
    const std::vector<double> plu = LayerCore::Values(slope, "SEG_SIM_DAY_PLU", "U_FRACTION");
    ASSERT_GE(plu.size(), 2u) << "the engine sizes the day axis to the management's year";
    EXPECT_NEAR(plu[1], 0.6 * std::exp(-(1 - 0.25) * (1 - 0.2) * 0.5 * 2), 1e-6);
}

}  // namespace
