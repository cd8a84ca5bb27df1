// The layer column of a practice area from a hand-set element record: the layer kinds of each
// kind of run and unit, the surface layer, the outlet-invert split, an engineered void, the
// reuse layer of a short column, the side-wall blend of a restrictive layer, the refit of the
// intake equation through F480 and the ponding ratio of the practice curve number.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/util/text_helpers.h"
#include "science/stormwater/zt_layer_driver.h"
#include "science/stormwater/zt_routing_records.h"

namespace {

// The basic intake rate of silt loam. The last test compares it exactly with the table's value, so
// it must keep the same digits.
constexpr double kSiltLoamF0 = 0.0006161;

// The base case of the column tests, in which a test changes a field or two. Without practice
// layers it builds three layers: a 0.05 in surface, 24 in of soil and the restrictive clay.
std::unique_ptr<CElementValsObj> NormalElement() {
    auto elem = std::make_unique<CElementValsObj>();
    elem->elemType = "ZT_RRAT_ELEMENT_TYPE_NORMAL";
    elem->initType = "ZT_DESIGN_INIT_TYPE_NORMAL";
    elem->unitType = "ZT_INFIL_PRACT_UNIT_TYPE_SURF_AND_SUB";
    elem->deprStorage = 0.05;
    elem->area = 1000;
    elem->soilToImpervious = 24;
    elem->restrictType = "ZT_INFIL_BASE_AREA_TYPE_RESTRICTIVE_LAYER_CLAY_GT_40";
    elem->soilIntakeFamily = "INTAKE_FAMILY_SILT_LOAM";
    return elem;
}

// A layer with a material that fills from 0.02 to 0.4 of its depth. The two flags mark the drain
// and a bottom that ends the column.
ZtPracticeLayerInput Stone(double depth, bool drain = false, bool impBottom = false) {
    ZtPracticeLayerInput layer;
    layer.hasMaterial = true;
    layer.materialName = "stone";
    layer.sat = 0.4;
    layer.fc = 0.05;
    layer.wp = 0.02;
    layer.family = "INTAKE_FAMILY_COARSE_GRAVEL";
    layer.depth = depth;
    layer.hasDrain = drain;
    layer.impBottom = impBottom;
    return layer;
}

// Leaves everything but the depth at its default, so the layer has no material and counts as open
// storage.
ZtPracticeLayerInput Open(double depth) {
    ZtPracticeLayerInput layer;
    layer.depth = depth;
    return layer;
}

// The hydrologic class decides the soil group; with this one the curve number test finds group B.
ZtColumnInputs SiltLoamInputs() {
    ZtColumnInputs in;
    in.soilName = "soils\\silt loam";
    in.hydrologicClass = "HYDROLOGIC_CLASS_MOD_LOW_RO";
    return in;
}

std::vector<std::string> Kinds(const CZtInfilAreaLayersObj& layers) {
    std::vector<std::string> kinds;
    for (int j = 0; j < layers.numLayers; ++j) {
        const std::string name = layers.layerNames[j];
        // Layer names are a kind, two dashes and a detail, so "PURE_VOL--833.333333" becomes
        // "PURE_VOL". Without the dashes find returns npos and the whole name is kept.
        kinds.push_back(name.substr(0, name.find("--")));
    }
    return kinds;
}

using Kind = std::vector<std::string>;

TEST(ZtLayerColumn, EachRunAndUnitGivesItsLayerKinds) {
    struct Case {
        const char* what;
        const char* initType;
        const char* unitType;
        std::vector<ZtPracticeLayerInput> practice;
        Kind kinds;
    };
    // The impervious-bottom case drops the second stone layer as well as the soil and the
    // restrictive layer. The same Open(0) input gives no practice layer in a normal run and one in
    // a limitations run.
    const Case cases[] = {
        {"a surface run skips the practice", "ZT_DESIGN_INIT_TYPE_SURFACE", "ZT_INFIL_PRACT_UNIT_TYPE_SURF_AND_SUB",
         {Stone(12)}, {"SURFACE", "SOIL", "RESTRICTIVE"}},
        {"practice layers over the soil", "ZT_DESIGN_INIT_TYPE_NORMAL", "ZT_INFIL_PRACT_UNIT_TYPE_SURF_AND_SUB",
         {Open(6), Stone(12)}, {"SURFACE", "SCM", "SCM", "SOIL", "RESTRICTIVE"}},
        {"an impervious bottom ends the column", "ZT_DESIGN_INIT_TYPE_NORMAL", "ZT_INFIL_PRACT_UNIT_TYPE_SURF_AND_SUB",
         {Stone(6, false, true), Stone(12)}, {"SURFACE", "SCM"}},
        {"one empty practice layer is none", "ZT_DESIGN_INIT_TYPE_NORMAL", "ZT_INFIL_PRACT_UNIT_TYPE_SURF_AND_SUB",
         {Open(0)}, {"SURFACE", "SOIL", "RESTRICTIVE"}},
        {"a limitations run makes the first layer 20 in of void", "ZT_DESIGN_INIT_TYPE_LIMITATIONS",
         "ZT_INFIL_PRACT_UNIT_TYPE_SURF_AND_SUB", {Open(0)}, {"SURFACE", "SCM", "SOIL", "RESTRICTIVE"}},
        {"a volume-use unit", "ZT_DESIGN_INIT_TYPE_NORMAL", "ZT_INFIL_PRACT_UNIT_TYPE_VOL_USE", {Stone(6)},
         {"SURFACE", "PURE_VOL"}},
    };
    for (const Case& c : cases) {
        // A new element for each case, so no layers are carried over from the case before.
        auto elem = NormalElement();
        elem->initType = c.initType;
        elem->unitType = c.unitType;
        ZtColumnInputs in = SiltLoamInputs();
        in.practiceLayers = c.practice;
        ZtBuildColumn(*elem, in);
        EXPECT_EQ(Kinds(*elem->layers), c.kinds) << c.what;
    }
}

TEST(ZtLayerColumn, ASurfaceRunTreatsEverything) {
    auto elem = NormalElement();
    elem->initType = "ZT_DESIGN_INIT_TYPE_SURFACE";
    ZtBuildColumn(*elem, SiltLoamInputs());
    EXPECT_EQ(elem->treatFracSurf, 1);
    EXPECT_EQ(elem->treatFracSub, 1);
    // Layer 0 is the surface, layer 1 the 24 in of soil and layer 2 the restrictive layer, which
    // is what the two indices below confirm.
    EXPECT_DOUBLE_EQ(elem->layers->layerThickness[1], 24) << "the soil reaches the impervious depth";
    EXPECT_EQ(elem->restrictLayer, 2);
    EXPECT_EQ(elem->firstSoilLayer, 1);
}

TEST(ZtLayerColumn, AVolumeTreatUnitHoldsAHundredTimesTheStormOnTheElement) {
    auto elem = NormalElement();
    elem->unitType = "ZT_INFIL_PRACT_UNIT_TYPE_VOL_TREAT";
    elem->area = 100;
    elem->deprStorage = kNoValueFloat;
    ZtColumnInputs in;
    in.stormRainfall = 1;
    ZtBuildColumn(*elem, in);
    const CZtInfilAreaLayersObj& layers = *elem->layers;
    ASSERT_EQ(Kinds(layers), (Kind{"SURFACE", "PURE_VOL"}));
    EXPECT_DOUBLE_EQ(layers.layerBottom[0], 0.001) << "a surface layer without depression storage";
    EXPECT_EQ(std::string(layers.layerNames[1]), "PURE_VOL--833.333333") << "1 in x 100 x 100 ft2 / 12";
    EXPECT_NEAR(layers.layerThickness[1], 100, 1e-9);
    EXPECT_NEAR(layers.voidStore[1], 100, 1e-9);
    EXPECT_EQ(layers.noFlowLayer[1], 1);
    EXPECT_EQ(layers.drainSpanFlag[1], 1);
    EXPECT_EQ(layers.atOutletInvert[1], 1);
    // The column ends with the volume, and -1 marks that it has no restrictive layer.
    EXPECT_EQ(elem->restrictLayer, -1);
}

TEST(ZtLayerColumn, NoDepressionStorageStillGivesASurfaceLayer) {
    auto elem = NormalElement();
    elem->deprStorage = 0;
    ZtBuildColumn(*elem, SiltLoamInputs());
    // A depth of 0 is raised to 0.001 in, the same as a missing one in the volume test, so layer 0
    // is always the surface in these columns.
    EXPECT_DOUBLE_EQ(elem->layers->layerBottom[0], 0.001);
    EXPECT_EQ(elem->layers->isVoidLayer[0], 1);
}

TEST(ZtLayerColumn, AnInvertInsideALayerSplitsItAndOneOnABottomDoesNot) {
    // Open 0.05-6.05 in, drained stone 6.05-18.05 in.
    struct Case {
        double invert;
        int layers;
        int atInvert;
        double invertDepth;
    };
    // The invert is measured from below the 0.05 in surface. 10 becomes 10.05 in, inside the
    // stone, and splits it into a sixth layer. 6.0003 becomes 6.0503 in, so near the open layer's
    // bottom at 6.05 in that no split is made. 0 means none was given, and the bottom of the
    // drained layer at 18.05 in is used.
    for (const Case& c : {Case{10, 6, 2, 10.05}, Case{6.0003, 5, 1, 6.0503}, Case{0, 5, 2, 18.05}}) {
        auto elem = NormalElement();
        ZtColumnInputs in = SiltLoamInputs();
        in.practiceLayers = {Open(6), Stone(12, true)};
        in.invertInput = c.invert;
        ZtBuildColumn(*elem, in);
        const CZtInfilAreaLayersObj& layers = *elem->layers;
        ASSERT_EQ(layers.numLayers, c.layers) << c.invert;
        EXPECT_NEAR(elem->invertDepth, c.invertDepth, 1e-9);
        for (int j = 0; j < layers.numLayers; ++j)
            EXPECT_EQ(layers.atOutletInvert[j], j == c.atInvert ? 1 : 0) << c.invert << " layer " << j;
        // Layers 2 and 3 are the two pieces of the stone, 6.05 to 10.05 in and 10.05 to 18.05 in,
        // and the drain flag stays with the lower one.
        if (c.layers == 6) {
            EXPECT_DOUBLE_EQ(layers.layerBottom[2], 10.05);
            EXPECT_EQ(layers.drainSpanFlag[2], 0) << "the piece above the invert";
            EXPECT_EQ(layers.drainSpanFlag[3], 1);
            EXPECT_DOUBLE_EQ(layers.layerBottom[3], 18.05);
        }
    }
}

TEST(ZtLayerColumn, AnEngineeredVoidKeepsNoIntakeAndTakesWaterFreely) {
    auto elem = NormalElement();
    ZtColumnInputs in = SiltLoamInputs();
    ZtPracticeLayerInput chamber = Stone(12);
    chamber.family = "INTAKE_FAMILY_ENGINEERED_VOID";
    // Contents of 0 stand for a material without contents of its own, so the family's are used:
    // 0.99 x 12 = 11.88 in of storage.
    chamber.sat = chamber.fc = chamber.wp = 0;
    in.practiceLayers = {chamber};
    ZtBuildColumn(*elem, in);
    const CZtInfilAreaLayersObj& layers = *elem->layers;
    ASSERT_EQ(Kinds(layers)[1], "SCM");
    // The three intake values stay without a number. Code that computes an intake must look at
    // isFastIntake first.
    EXPECT_EQ(layers.intakeExp[1], kNoValueFloat);
    EXPECT_EQ(layers.intakeCoef[1], kNoValueFloat);
    EXPECT_EQ(layers.basicIntake[1], kNoValueFloat);
    EXPECT_EQ(layers.isFastIntake[1], 1) << "open storage, without an intake limit";
    EXPECT_NEAR(layers.voidStore[1], 0.99 * 12, 1e-12) << "the family's contents where the material has none";
    EXPECT_EQ(elem->firstSoilLayer, 2) << "the soil is the first slow layer";
    EXPECT_EQ(layers.onOpenStorage[2], 0);
    EXPECT_EQ(layers.firstBelowStorage[2], 1);
}

TEST(ZtLayerColumn, AColumnOfSurfaceAndRestrictiveLayerTakesTheReuseOnItsSurface) {
    auto elem = NormalElement();
    // No depth to the impervious layer means no soil layer, which leaves a column of two.
    elem->soilToImpervious = 0;
    elem->withdrawalRate = 5;
    ZtBuildColumn(*elem, SiltLoamInputs());
    const CZtInfilAreaLayersObj& layers = *elem->layers;
    ASSERT_EQ(Kinds(layers), (Kind{"SURFACE", "RESTRICTIVE"}));
    EXPECT_EQ(layers.reuseRate[0], 5);
    EXPECT_EQ(layers.reuseRate[1], 0);

    auto full = NormalElement();
    full->withdrawalRate = 5;
    ZtColumnInputs in = SiltLoamInputs();
    in.practiceLayers = {Open(6), Stone(12)};
    ZtBuildColumn(*full, in);
    ASSERT_EQ(full->layers->numLayers, 5);
    // In five layers the third from the bottom is index 2. The two-layer column above has no such
    // layer, so its withdrawal falls to the surface, index 0.
    EXPECT_EQ(full->layers->reuseRate[2], 5) << "the third layer from the bottom: the stone above the soil";
}

TEST(ZtLayerColumn, ARestrictiveLayerSlowerThanTheSoilIsBlendedOverTheSideWall) {
    // The figure agrees with an area-weighted mean over the base and the side wall of a circle of
    // equal area: 1000 ft2 has a perimeter of 112.1 ft, times 2 ft of depth 224.2 ft2. (1000 x
    // 0.0001392 + 224.2 x 0.0006161) / 1224.2 = 0.00022654.
    EXPECT_NEAR(ZtSideWallBlend(0.0001392, kSiltLoamF0, 1000, 24), 0.00022654, 0.00022654 * 1e-4);

    auto elem = NormalElement();
    ZtBuildColumn(*elem, SiltLoamInputs());
    ASSERT_EQ(elem->restrictLayer, 2);
    // The blend changes the basic rate alone; the exponent and coefficient stay those of the clay.
    // The refit then starts from an F480 of about 1.46 in, against 0.96 in with the unblended
    // rate.
    const ZtIntakeFit fit = ZtFitIntake(ZtIntake480(0.242, 0.002893, 0.00022654, 1), 0.00022654);
    EXPECT_NEAR(elem->layers->basicIntake[2], fit.f0, fit.f0 * 1e-4) << "the blended rate, refit";
    auto limitations = NormalElement();
    limitations->initType = "ZT_DESIGN_INIT_TYPE_LIMITATIONS";
    ZtBuildColumn(*limitations, SiltLoamInputs());
    const ZtIntakeFit plain = ZtFitIntake(ZtIntake480(0.242, 0.002893, 0.0001392, 1), 0.0001392);
    // Looked up through restrictLayer and not a fixed index, so the check does not depend on how
    // many layers a limitations run builds.
    EXPECT_NEAR(limitations->layers->basicIntake[limitations->restrictLayer], plain.f0, plain.f0 * 1e-6)
        << "a limitations run keeps the table's rate";
}

TEST(ZtLayerColumn, TheIntakeFitFollowsF480) {
    // F480 is the depth taken in over 480 min, in inches: 12 x (0.008302 x 480^0.458 + 0.0006161 x
    // 480) = 12 x (0.1404 + 0.2957) = 5.2329.
    const double f480 = ZtIntake480(0.458, 0.008302, kSiltLoamF0, 1);
    EXPECT_NEAR(f480, 5.2329, 1e-4);
    // The fit does not return its input unchanged. All three values come back slightly moved, the
    // basic rate from 0.0006161 to 0.00062086, so a built column is compared with the fit and not
    // with the table.
    const ZtIntakeFit fit = ZtFitIntake(f480, kSiltLoamF0);
    EXPECT_NEAR(fit.a, 0.45791, 1e-5);
    EXPECT_NEAR(fit.k, 0.0084839, 1e-7);
    EXPECT_NEAR(fit.f0, 0.00062086, 1e-8);
    EXPECT_NEAR(fit.a, 0.458, 0.458 * 0.02) << "within 2 % of the table";
    EXPECT_NEAR(fit.k, 0.008302, 0.008302 * 0.03);
    EXPECT_NEAR(fit.f0, kSiltLoamF0, kSiltLoamF0 * 0.02);

    // 0.390923467 is the F480 of the set 0.153, 0.00117 and 6.16e-5. A depth of 0.2 in scales all
    // three by the same quotient, about 0.5116, and a depth of 0 gives zeros whatever basic rate
    // is passed.
    const double q = 0.2 / 0.390923467;
    const ZtIntakeFit low = ZtFitIntake(0.2, 0);
    EXPECT_NEAR(low.a, 0.153 * q, 1e-12);
    EXPECT_NEAR(low.k, 0.00117 * q, 1e-12);
    EXPECT_NEAR(low.f0, 6.16e-5 * q, 1e-15);
    const ZtIntakeFit none = ZtFitIntake(0, 0.001);
    EXPECT_EQ(none.a, 0);
    EXPECT_EQ(none.k, 0);
    EXPECT_EQ(none.f0, 0);
}

TEST(ZtLayerColumn, ThePracticeCurveNumberScalesTheSoilIntake) {
    EXPECT_NEAR(ZtPondingRatio(81, "B"), 0.78, 1e-12) << "the bare-soil number of group B";
    EXPECT_EQ(ZtPondingRatio(0, "B"), 1) << "a missing curve number";
    EXPECT_EQ(ZtPondingRatio(90, ""), 1) << "no group";

    struct Case {
        double cn;
        double factor;
    };
    // Both cases go through the same fit, with the ponding ratio as the factor of ZtIntake480. The
    // missing number gives a factor of 1, so the soil keeps its full intake.
    for (const Case& c : {Case{81, 0.78}, Case{0, 1}}) {
        auto elem = NormalElement();
        ZtColumnInputs in = SiltLoamInputs();
        in.curveNumbers["ZT_INFIL_PRACT_CURVE_NUMBER_B"] = c.cn;
        ZtBuildColumn(*elem, in);
        EXPECT_EQ(elem->soilHsg, "B");
        // The number is stored as it was given, also the 0 that the ratio treats as missing.
        EXPECT_EQ(elem->cnVal, c.cn);
        const ZtIntakeFit fit = ZtFitIntake(ZtIntake480(0.458, 0.008302, kSiltLoamF0, c.factor), kSiltLoamF0);
        EXPECT_NEAR(elem->layers->basicIntake[1], fit.f0, 1e-12) << c.cn;
        EXPECT_NEAR(elem->layers->intakeExp[1], fit.a, 1e-12) << c.cn;
    }
}

TEST(ZtLayerColumn, TheTablesWriteOnlyWhatTheCallerLacks) {
    double a = 0, k = 0, f0 = 0, s = 0, sat = 0.3, fc = 0, wp = 0.1;
    std::string group = "B";
    // A value that is already set is kept and a 0 is filled: saturation stays 0.3 and the wilting
    // point 0.1, while field capacity becomes 0.284.
    ASSERT_TRUE(ZtIntakeFamilyProps("INTAKE_FAMILY_SILT_LOAM", a, k, f0, s, group, sat, fc, wp));
    EXPECT_EQ(group, "B");
    EXPECT_EQ(sat, 0.3);
    EXPECT_EQ(fc, 0.284);
    EXPECT_EQ(wp, 0.1);
    EXPECT_EQ(f0, kSiltLoamF0);
    double untouched = 7;
    // An unknown family returns false and leaves the caller's value alone.
    EXPECT_FALSE(ZtIntakeFamilyProps("INTAKE_FAMILY_UNKNOWN", untouched, k, f0, s, group, sat, fc, wp));
    EXPECT_EQ(untouched, 7);
    int flag = 0;
    // Called with the group and saturation left from the soil call, and both are replaced: B
    // becomes D and 0.3 becomes 1. A restrictive layer overrides these where the soil family keeps
    // them.
    ASSERT_TRUE(ZtRestrictiveLayerProps("ZT_INFIL_BASE_AREA_TYPE_RESTRICTIVE_LAYER_PERCHED_WATER", a, k, f0, s, sat,
                                        fc, wp, group, flag));
    EXPECT_EQ(group, "D");
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(sat, 1);
    EXPECT_FALSE(ZtRestrictiveLayerProps("", a, k, f0, s, sat, fc, wp, group, flag));
    EXPECT_EQ(ZtBareSoilCN("A"), 72);
    EXPECT_EQ(ZtBareSoilCN("C"), 88);
    // A letter that is no soil group still gets a number, 91.
    EXPECT_EQ(ZtBareSoilCN("X"), 91);
}

}  // namespace
