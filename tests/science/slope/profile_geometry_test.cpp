// The geometry of a slope profile on the built-in catalogs: each layer relation from a pair of
// known quantities (a rising layer keeping its signs), a surface length that cannot hold its
// drop, the steepness floor, fitting and scaling a layer family (the management break list
// following), the slope totals from the topography layers, and the two calculation functions
// run by the engine, with the science versions that make SOIL_HORIZ an input again.
#include "science/slope/profile_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/science/slope/slope_core.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_env.h"

namespace {

using testenv::MessageCapture;
using testenv::SlopeCore;

void ExpectValues(const std::vector<double>& actual, const std::vector<double>& expected,
                  const std::string& what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-6) << what << " [" << i << "]";
}

struct ProfileGeometry : testenv::SlopeTest {
    MessageCapture messages;
    void SetUp() override {
        SlopeTest::SetUp();
        MessageCapture::asked.clear();
    }
    CAttr* Param(const char* name) { return SlopeCore::Param(slope, name); }
    std::vector<double> Values(const char* name, const char* unit = "U_FOOT") {
        return SlopeCore::Values(slope, name, unit);
    }
    void Put(const char* name, const std::vector<double>& values, const char* unit = "U_FOOT") {
        SlopeCore::Put(slope, name, values, unit);
    }
    /// Two topography layers with all four quantities: H 100 ft at 5 % falling, then rising.
    void TwoLayers() {
        Put("TOPO_HORIZ", {100, 100});
        Put("TOPO_STEEP", {5, -5}, "U_PERCENT_SLOPE");
        Put("TOPO_VERT", {5, -5});
        Put("TOPO_HYPOT", {std::sqrt(10025.0), std::sqrt(10025.0)});
    }
};

TEST_F(ProfileGeometry, EachRelationGivesTheLayerQuantityFromTheOtherTwo) {
    using Op = int (*)(CAttr*, CAttr*, CAttr*, int);
    struct Case {
        const char* op;
        Op fn;
        const char* result;
        const char* a;
        const char* b;
        const char* unit;
        double falling, rising;
    };
    const double l = std::sqrt(10025.0);
    const Case cases[] = {
        {"steep from vert, hypot", GeoSteepFromVertHypot, "TOPO_STEEP", "TOPO_VERT", "TOPO_HYPOT",
         "U_GRADE_SLOPE", 0.05, -0.05},
        {"vert from hypot, steep", GeoVertFromHypotSteep, "TOPO_VERT", "TOPO_HYPOT", "TOPO_STEEP", "U_FOOT",
         5, -5},
        {"vert from steep, horiz", GeoVertFromSteepHoriz, "TOPO_VERT", "TOPO_STEEP", "TOPO_HORIZ", "U_FOOT",
         5, -5},
        {"hypot from steep, horiz", GeoHypotFromSteepHoriz, "TOPO_HYPOT", "TOPO_STEEP", "TOPO_HORIZ",
         "U_FOOT", l, l},
        {"horiz from hypot, steep", GeoHorizFromHypotSteep, "TOPO_HORIZ", "TOPO_HYPOT", "TOPO_STEEP",
         "U_FOOT", 100, 100},
        {"horiz from hypot, vert", GeoHorizFromHypotVert, "TOPO_HORIZ", "TOPO_HYPOT", "TOPO_VERT", "U_FOOT",
         100, 100},
    };
    for (const Case& c : cases) {
        TwoLayers();
        Put(c.result, {7, 7}, c.unit);
        EXPECT_EQ(c.fn(Param(c.result), Param(c.a), Param(c.b), 0), 1) << c.op;
        EXPECT_EQ(c.fn(Param(c.result), Param(c.a), Param(c.b), 1), 1) << c.op;
        ExpectValues(Values(c.result, c.unit), {c.falling, c.rising}, c.op);
        EXPECT_EQ(c.fn(Param(c.result), Param(c.a), Param(c.b), 1), 0)
            << c.op << ": unchanged the second time";
    }
    EXPECT_TRUE(MessageCapture::asked.empty());
    EXPECT_NEAR(HorizFromHypotGrade(l, 0.05), 100, 1e-9);
    EXPECT_NEAR(LegFromHypot(5, 4).value_or(-1), 3, 1e-12);
    EXPECT_FALSE(LegFromHypot(4, 5).has_value());
    EXPECT_FALSE(LegFromHypot(5, -5).has_value()) << "a hypotenuse equal to the leg leaves no other leg";
}

TEST_F(ProfileGeometry, ASurfaceLengthNotLongerThanTheDropLeavesTheLayerAsItWas) {
    Put("TOPO_HORIZ", {100, 100});
    Put("TOPO_STEEP", {10, 5}, "U_PERCENT_SLOPE");
    Put("TOPO_VERT", {10, 5});
    Put("TOPO_HYPOT", {std::sqrt(10100.0), 4});  // the typed length: below the 5 ft drop
    EXPECT_EQ(GeoSteepFromVertHypot(Param("TOPO_STEEP"), Param("TOPO_VERT"), Param("TOPO_HYPOT"), 1), 0);
    EXPECT_EQ(GeoHorizFromHypotVert(Param("TOPO_HORIZ"), Param("TOPO_HYPOT"), Param("TOPO_VERT"), 1), 0);
    ExpectValues(Values("TOPO_STEEP", "U_PERCENT_SLOPE"), {10, 5}, "steepness");
    ExpectValues(Values("TOPO_HORIZ"), {100, 100}, "horizontal");
    ASSERT_EQ(MessageCapture::asked.size(), 2u);
    EXPECT_EQ(MessageCapture::asked[0].text, kLegRefusedMessage);
    EXPECT_EQ(MessageCapture::asked[0].arg1, "2") << "the layer number";
    EXPECT_EQ(MessageCapture::asked[0].arg2.rfind("4 ", 0), 0u) << MessageCapture::asked[0].arg2;

    SlopeTotalsFromTopoLayers(slope);
    ExpectValues(Values("TOPO_HYPOT"), {std::sqrt(10100.0), std::sqrt(10025.0)},
                 "the layer's own length back");
    ExpectValues(Values("TOPO_VERT"), {10, 5}, "drops");
}

TEST_F(ProfileGeometry, TheSteepnessFloorKeepsTheSign) {
    Put("TOPO_STEEP", {0, -0.0005, 0.0009, -0.001, 5}, "U_PERCENT_SLOPE");
    EXPECT_EQ(SteepApplyFloor(Param("TOPO_STEEP")), 1);
    ExpectValues(Values("TOPO_STEEP", "U_PERCENT_SLOPE"), {0.001, -0.001, 0.001, -0.001, 5}, "floored");
    EXPECT_EQ(SteepApplyFloor(Param("TOPO_STEEP")), 0);
}

TEST_F(ProfileGeometry, FittingAtTheBottomGrowsTheLastLayerOrCutsWhereTheNewBottomFalls) {
    struct Case {
        double total;
        std::vector<double> lengths, labels;
    };
    const Case cases[] = {
        {120, {50, 50, 20}, {1, 2, 3}}, {60, {50, 10}, {1, 2}}, {100, {50, 50}, {1, 2}},
        {170, {50, 50, 70}, {1, 2, 3}}, {0, {0}, {1}},
    };
    for (const Case& c : cases) {
        const std::string what = "to " + std::to_string(c.total);
        Put("SOIL_HORIZ", {50, 50, 50});
        EXPECT_EQ(LayersFitToLength(Param("SOIL_HORIZ"), Param("SOIL_LAYER"), c.total, slope), 1) << what;
        ExpectValues(Values("SOIL_HORIZ"), c.lengths, what);
        ExpectValues(Values("SOIL_LAYER", nullptr), c.labels, what + ": labels");
    }
}

TEST_F(ProfileGeometry, TheBreakListFollowsAFitOfTheManagementLayers) {
    struct Case {
        double total;
        std::vector<double> breaks, kinds;
    };
    const Case cases[] = {
        {120, {0, 50, 100, 120}, {1, 3, 256, 3}},
        {60, {0, 50, 60}, {1, 3, 259}},
        {170, {0, 50, 100, 170}, {1, 3, 256, 2}},
    };
    for (const Case& c : cases) {
        const std::string what = "to " + std::to_string(c.total);
        Put("MAN_HORIZ", {50, 50, 50});
        Put("MAN_NEW_USE_BREAK", {0, 50, 100, 150});
        Put("MAN_NEW_USE_TYPE", {1, 3, 256, 2}, nullptr);
        LayersFitToLength(Param("MAN_HORIZ"), Param("MAN_LAYER"), c.total, slope);
        ExpectValues(Values("MAN_NEW_USE_BREAK"), c.breaks, what);
        ExpectValues(Values("MAN_NEW_USE_TYPE", nullptr), c.kinds, what);
    }
    Put("MAN_HORIZ", {150});
    Put("MAN_NEW_USE_BREAK", {0});
    LayersFitToLength(Param("MAN_HORIZ"), Param("MAN_LAYER"), 100, slope);
    ExpectValues(Values("MAN_NEW_USE_BREAK"), {0}, "a list of one break is left alone");
    ExpectValues(Values("MAN_HORIZ"), {100}, "one layer");
}

TEST_F(ProfileGeometry, ARisingLayerKeepsItsSignThroughFittingAndScaling) {
    Put("TOPO_VERT", {10, -20});
    LayersFitToLength(Param("TOPO_VERT"), Param("TOPO_LAYER"), 40, slope);
    ExpectValues(Values("TOPO_VERT"), {10, -30}, "grown");
    LayersFitToLength(Param("TOPO_VERT"), Param("TOPO_LAYER"), 15, slope);
    ExpectValues(Values("TOPO_VERT"), {10, -5}, "cut");
    LayersScaleToLength(Param("TOPO_VERT"), slope, 30);
    ExpectValues(Values("TOPO_VERT"), {20, -10}, "scaled");
}

TEST_F(ProfileGeometry, AnEmptyLayerDimensionGetsOneLayer) {
    CFileObj* empty = catalog.Slope("no soil layers", 20231213,
                                    "<Int><Name>SOIL_LAYER</Name><Dims>0</Dims><Data></Data></Int>");
    ASSERT_NE(empty, nullptr);
    CAttr* layers = SlopeCore::Param(empty, "SOIL_LAYER");
    ASSERT_EQ(layers->GetSize(), 0);
    EXPECT_EQ(LayersFitToLength(SlopeCore::Param(empty, "SOIL_HORIZ"), layers, 100, empty), 1);
    ExpectValues(SlopeCore::Values(empty, "SOIL_LAYER", nullptr), {1}, "one layer");
}

TEST_F(ProfileGeometry, ScalingMultipliesEveryLayerAndTheBreaks) {
    Put("MAN_HORIZ", {50, 50, 50});
    Put("MAN_NEW_USE_BREAK", {0, 50, 100, 150});
    EXPECT_EQ(LayersScaleToLength(Param("MAN_HORIZ"), slope, 120), 1);
    ExpectValues(Values("MAN_HORIZ"), {40, 40, 40}, "layers");
    ExpectValues(Values("MAN_NEW_USE_BREAK"), {0, 40, 80, 120}, "breaks x 0.8");

    Put("SOIL_HORIZ", {0, 0});
    EXPECT_EQ(LayersScaleToLength(Param("SOIL_HORIZ"), slope, 90), 1);
    ExpectValues(Values("SOIL_HORIZ"), {0, 90}, "no old total: fitted at the bottom");
}

TEST_F(ProfileGeometry, TheSlopeTotalsComeFromTheTopographyLayers) {
    Put("TOPO_HORIZ", {100, 0, 50});
    Put("TOPO_VERT", {5, 2, -3});
    Put("TOPO_STEEP", {1, 1, 1}, "U_PERCENT_SLOPE");
    Put("TOPO_HYPOT", {1, 1, 1});
    EXPECT_EQ(SlopeTotalsFromTopoLayers(slope), 1);
    ExpectValues(Values("TOPO_STEEP", "U_GRADE_SLOPE"), {0.05, 0.001, -0.06}, "steepness");
    ExpectValues(Values("TOPO_HYPOT"), {std::sqrt(10025.0), 2, std::sqrt(2509.0)}, "surface lengths");
    EXPECT_NEAR(SlopeCore::Value(slope, "SLOPE_HORIZ"), 150, 1e-9);
    EXPECT_NEAR(SlopeCore::Value(slope, "SLOPE_VERT"), 10, 1e-9) << "the rising layer adds its magnitude";
    EXPECT_NEAR(SlopeCore::Value(slope, "SLOPE_HYPOT"), std::sqrt(10025.0) + 2 + std::sqrt(2509.0), 1e-9);
    EXPECT_NEAR(SlopeCore::Value(slope, "SLOPE_STEEP", "U_PERCENT_SLOPE"), 800.0 / 150, 1e-9);
    EXPECT_EQ(SlopeTotalsFromTopoLayers(slope), 0);
}

TEST(ProfileTitles, EveryMessageOfTheProfileHasAText) {
    const std::string titles =
        testenv::ReadFile(testenv::SourceDir() + "/resources/Text/en/titles_model_slope.txt");
    for (const char* key :
         {"MB_SLOPE_CHANGE_SLOPE_LENGTH", "MB_SLOPE_CHANGE_SCALES", "MB_PIECE_TOO_SHORT", kLegRefusedMessage,
          "MB_BARRIER_SET_STRADDLES_BREAK", "MB_REPLACING_MANS_WITH_STRIP_BUILD",
          "MB_REPLACING_MANS_WITH_STRIP_BUILD_NONE_ERROR", "MB_STRIP_BUILD_REFUSED"})
        EXPECT_NE(titles.find("\n" + std::string(key) + "\t"), std::string::npos) << key;
}

struct ProfileFunctions : ::testing::Test {
    SlopeCore catalog;
    void SetUp() override { ASSERT_TRUE(catalog.Started()); }
};

TEST_F(ProfileFunctions, AnEditOfTheTopographyLengthsRerunsTheCompositeValues) {
    CFileObj* slope = catalog.Slope(
        "composite", 20231213,
        SlopeCore::Dimension("TOPO_LAYER", 2) + SlopeCore::Layers("TOPO_HORIZ", "TOPO_LAYER", {100, 50}) +
            "<Flt><Name>TOPO_STEEP</Name><Dims>TOPO_LAYER</Dims><Data>5 -3 </Data><Unit>U_PERCENT_SLOPE</Unit></Flt>");
    ASSERT_NE(slope, nullptr);
    CAttr* composite = SlopeCore::Param(slope, "TOPO_HORIZ_COMPOSITE");
    SlopeCore::Param(slope, "TOPO_STEEP_COMPOSITE");
    catalog.Run();
    ExpectValues(SlopeCore::Values(slope, "TOPO_HORIZ_COMPOSITE"), {100, 50}, "layer lengths");
    EXPECT_NEAR(composite->GetFloat(1, 0, kVariantCumulative, "U_FOOT"), 150, 1e-9) << "shown as positions";
    ExpectValues(SlopeCore::Values(slope, "TOPO_STEEP_COMPOSITE", "U_PERCENT_SLOPE"), {5, -3}, "steepness");

    EXPECT_EQ(SlopeCore::Param(slope, "TOPO_HORIZ")->DoCmdSetStr("80", 1, 0, kVariantInterval, "U_FOOT"), 1);
    const std::vector<std::string> queued = catalog.QueuedFns();
    EXPECT_EQ(std::count(queued.begin(), queued.end(), "FN_TOPO_VALUES"), 1);
    catalog.Run();
    EXPECT_NEAR(composite->GetFloat(1, 0, kVariantCumulative, "U_FOOT"), 180, 1e-9);

    SlopeCore::Param(slope, "TOPO_LAYER")->SetDimSize(3);
    catalog.Run();
    EXPECT_EQ(composite->GetCount(), 3) << "one entry per layer";
}

TEST_F(ProfileFunctions, StoredSoilLayersAreInputsAgainFromTheirScienceVersion) {
    const std::string stored = SlopeCore::Dimension("SOIL_LAYER", 2);
    struct Case {
        int science;
        const char* storedFn;
    };
    const Case cases[] = {{20001101, "FN_SOIL_VALUES"}, {20010601, nullptr}};
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.science);
        CFileObj* slope =
            catalog.Slope("soils " + what, c.science,
                          stored + SlopeCore::Layers("SOIL_HORIZ", "SOIL_LAYER", {75, 75}, c.storedFn));
        ASSERT_NE(slope, nullptr) << what;
        catalog.Run();
        EXPECT_EQ(SlopeCore::Param(slope, "SOIL_HORIZ")->GetCalcFnName(), "") << what;
        ExpectValues(SlopeCore::Values(slope, "SOIL_HORIZ"), {75, 75}, what);
    }
}

TEST_F(ProfileFunctions, CalculatedSoilLayersFollowTheSlopeLength) {
    CFileObj* slope = catalog.Slope("calculated soils", 20231213,
                                    SlopeCore::Dimension("SOIL_LAYER", 2) +
                                        "<Flt><Name>SOIL_HORIZ</Name><Dims>SOIL_LAYER</Dims>"
                                        "<Fn>FN_SOIL_VALUES</Fn></Flt>");
    ASSERT_NE(slope, nullptr);
    catalog.Run();
    EXPECT_EQ(SlopeCore::Param(slope, "SOIL_HORIZ")->GetCalcFnName(), "FN_SOIL_VALUES");
    ExpectValues(SlopeCore::Values(slope, "SOIL_HORIZ"), {150}, "two layers of 150 ft fitted to 150 ft");
    EXPECT_EQ(SlopeCore::Param(slope, "SLOPE_HORIZ")->DoCmdSetStr("200", 0, 0, kVariantInterval, "U_FOOT"),
              1);
    catalog.Run();
    ExpectValues(SlopeCore::Values(slope, "SOIL_HORIZ"), {200}, "fitted to the new length");
}

}  // namespace
