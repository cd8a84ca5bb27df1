// The soil's survey values: the 15-bar water content, the unified soil class on the shares
// passing the sieves and its check, the horizons mapped onto one-inch layers, the Chen
// layers by depth band, each horizon's D75 and base critical shear, and a three-horizon
// survey soil recalculated end to end.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/float_array.h"
#include "tests/science/soil/soil_core.h"

namespace {

using testenv::MessageCapture;
using testenv::HorizonArray;
using testenv::HorizonBlock;
using testenv::SoilCore;

// Checks how survey data of a soil becomes its water content, unified class, one-inch layers, D75
// and critical shear. The early tests put values on the fixture's soil or its horizon object and
// call one function directly; the Chen tests start an output's own function through Calc. The last
// test builds a soil from text and lets the catalog calculate the whole chain, in which the class
// and the horizon plasticities lead to the shear. Missing numbers are written as kNo throughout,
// and several cases plant a value that must not turn up in the result.
constexpr double kNo = kNoValueFloat;

// The horizons live in an object below the soil, so the helpers reach it first and then work on
// its attributes. Horizons fills it, and Map lays one of its arrays over layers.
struct SoilSurvey : ::testing::Test {
    SoilCore catalog;
    CFileObj* soil = nullptr;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        soil = catalog.Soil("survey");
        ASSERT_NE(soil, nullptr);
    }
    // Static and given the soil, so that the last test can use it on a soil of its own.
    static CSubObj* HorizonsOf(CSubObj* soil) {
        return SoilCore::Param(soil, "SOIL_NASIS_LAYER_PTR")->GetObj(0);
    }
    /// Gives the soil's horizon object the tops (cm) and one array of values.
    CSubObj* Horizons(const std::vector<double>& tops, const char* name, const std::vector<double>& values) {
        CSubObj* horizons = HorizonsOf(soil);
        // The number of horizons is set first and both arrays are told of it, before the loop
        // writes a row for each top. A second call works on the same object and replaces the
        // earlier horizons.
        SoilCore::Param(horizons, "NASIS_LAYER_NUM")->SetDimSize(static_cast<int>(tops.size()));
        CAttr* depth = SoilCore::Param(horizons, "NASIS_LAYER_DEPTH");
        CAttr* value = SoilCore::Param(horizons, name);
        depth->OnSizeChanged(0);
        value->OnSizeChanged(0);
        for (size_t k = 0; k < tops.size(); ++k) {
            // The loop runs over the tops, so values must hold at least as many numbers.
            depth->SetFloat(tops[k], static_cast<int>(k), 0, kVariantInterval, "U_CM");
            value->SetFloat(values[k], static_cast<int>(k), 0, kVariantInterval, "U_PERCENT");
        }
        return horizons;
    }
    /// The layers MapNasisLayersToResLayers gives the horizons' values, entries 0 and 1 set to -1.
    static CFloatArray Map(CSubObj* horizons, const char* name, double fallback, int n,
                           int* found = nullptr) {
        CFloatArray layers(n);
        // Every entry starts at -1, which no case uses as a value, so an entry the mapping leaves
        // alone can be recognised.
        FloatArrayFill(layers, -1);
        const int result = MapNasisLayersToResLayers(SoilCore::Param(horizons, "NASIS_LAYER_DEPTH"),
                                                     SoilCore::Param(horizons, name), fallback, layers);
        if (found) *found = result;
        return layers;
    }
};

TEST_F(SoilSurvey, TheWaterContentIsEstimatedFromClayAndSurveyOrganicMatterElseTaken) {
    struct Case {
        double organic, survey, want;
    };
    // With organic matter 2 and clay 18 the estimate is 0.98 * 0.4 * 18 + 2 = 9.056, and the
    // survey's 21 is passed over. Without survey organic matter the survey water content is taken,
    // and a missing or negative one gives 0.
    const Case cases[] = {
        {2, 21, (1 - 0.02) * 0.4 * 18 + 2},
        {kNo, 21, 21},
        {kNo, kNo, 0},
        {kNo, -3, 0},
    };
    SoilCore::Put(soil, "CLAY", 18);
    // Differs from the survey organic matter on purpose: an estimate made with 2.5 would be 9.52
    // and fail the first case.
    SoilCore::Put(soil, "ORGANIC_MATTER", 2.5);
    for (const Case& c : cases) {
        SoilCore::Put(soil, "NASIS_OM_REP_HOR_1", c.organic);
        SoilCore::Put(soil, "NASIS_WATER_CONTENT_15_BAR", c.survey);
        FnCalcWaterContent15Bar(nullptr, soil);
        EXPECT_NEAR(SoilCore::Value(soil, "CALC_WATER_CONTENT_15_BAR"), c.want, 1e-9)
            << c.organic << " " << c.survey;
    }
}

TEST_F(SoilSurvey, TheUnifiedClassFollowsTheStandardOnPassingShares) {
    struct Case {
        double liquid, plasticity, organic, passingNo4, passingNo200, fragments;
        const char* want;
    };
    // Plasticity is judged against the A-line, 0.73 * (liquid limit - 20). At limit 60 the line is
    // at 29.2, so index 40 gives CH and index 20 gives MH. Coarse soils are split by what stays on
    // the No. 4 sieve: passing shares 90 and 20 leave 80 coarse, of which 10 stay on it, hence
    // sand. The last row shows the class given when nothing is known.
    const Case cases[] = {
        {60, 40, 2, 100, 80, 0, "CH"},        {60, 40, 12, 100, 80, 0, "OH"},
        {60, 40, 2, 100, 80, 60, "CH"},  // fragments over 3 inches stay out of the sieve shares
        {60, 20, 2, 100, 80, 0, "MH"},   // below the A-line
        {30, 15, 2, 100, 70, 0, "CL"},        {30, 15, 12, 100, 70, 0, "OL"},
        {30, 7, 2, 100, 70, 0, "ML"},  // PI 7 is not above 7
        {35, 15, 2, 40, 30, 0, "GC"},  // 60 of the 70 coarse stay on No. 4
        {35, 2, 2, 40, 30, 0, "GM"},          {35, 15, 2, 90, 20, 0, "SC"},
        {25, 0, 2, 90, 20, 0, "SM"},          {25, 0, 2, 95, 3, 0, "SW"},
        {35, 15, 2, 20, 10, 0, "GW"},  // 5 to 12 % fines: the first half of the dual symbol
        {kNo, kNo, kNo, kNo, kNo, kNo, "ML"},
    };
    // All six inputs are written again for each case, kNo included, so nothing carries over from
    // the row before.
    for (const Case& c : cases) {
        SoilCore::Put(soil, "NASIS_LIQUID_LIMIT", c.liquid);
        SoilCore::Put(soil, "NASIS_PLASTICITY_INDEX", c.plasticity);
        SoilCore::Put(soil, "NASIS_OM_REP_HOR_1", c.organic);
        SoilCore::Put(soil, "NASIS_SIEVE4_FROM_3_IN", c.passingNo4);
        SoilCore::Put(soil, "NASIS_SIEVE200_FROM_3_IN", c.passingNo200);
        SoilCore::Put(soil, "NASIS_PORTION_TOTAL_WT_GT_10", c.fragments);
        EXPECT_EQ(UnifiedSoilClassFromNasis(soil), c.want)
            << c.liquid << " " << c.plasticity << " " << c.organic << " " << c.passingNo4 << " "
            << c.passingNo200;
    }
}

TEST_F(SoilSurvey, TheSurveyClassTextWinsOverTheDerivedOne) {
    SoilCore::Put(soil, "NASIS_LIQUID_LIMIT", 60);
    SoilCore::Put(soil, "NASIS_PLASTICITY_INDEX", 40);
    SoilCore::Put(soil, "NASIS_SIEVE200_FROM_3_IN", 80);
    FnCalcUnifiedSoilClass(nullptr, soil);
    EXPECT_EQ(SoilCore::Str(soil, "CALC_UNIFIED_SOIL_CLASS"), "CH");
    // SP contradicts the limits and the sieve share still stored on the soil, so it can have come
    // from the text alone.
    SoilCore::PutStr(soil, "NASIS_UNIFIED_SOIL_CLASS", "SP");
    FnCalcUnifiedSoilClass(nullptr, soil);
    EXPECT_EQ(SoilCore::Str(soil, "CALC_UNIFIED_SOIL_CLASS"), "SP");
}

TEST_F(SoilSurvey, EveryClassCodeIsAcceptedAndAnyOtherTextRefused) {
    CAttr* code = SoilCore::Param(soil, "CALC_UNIFIED_SOIL_CLASS");
    // The empty text counts as a valid code, and peat is accepted in two spellings. Otherwise case
    // matters, as the refusal of "gc" below shows.
    for (const char* accepted : {"", "GW", "GP", "GC", "GM", "SW", "SP", "SC", "SM", "OC", "OH", "OL", "CL",
                                 "ML", "CH", "MH", "PT", "Pt"}) {
        // Cleared before each store, so that a message found afterwards belongs to this code.
        MessageCapture::asked.clear();
        EXPECT_EQ(code->StoreStr(accepted, 0) >= 0, true) << accepted;
        EXPECT_EQ(code->GetStr(0), accepted);
        EXPECT_TRUE(MessageCapture::asked.empty()) << accepted;
    }
    // Puts a known code in place, which each refused text below must leave unchanged.
    ASSERT_EQ(code->StoreStr("CL", 0), 1);
    for (const char* refused : {"gc", "CL-ML", "C", "X"}) {
        MessageCapture::asked.clear();
        EXPECT_EQ(code->StoreStr(refused, 0), -1) << refused;
        EXPECT_EQ(code->GetStr(0), "CL") << refused;
        // A fatal check, because the next line reads the first message and needs it to exist.
        ASSERT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_BAD_UCS_CODE"}) << refused;
        EXPECT_EQ(MessageCapture::asked[0].arg1, refused);
    }
}

TEST_F(SoilSurvey, HorizonsAreLaidOverOneInchLayersByDepth) {
    // Tops 0, 7 and 20 cm are 0, 2.76 and 7.87 inches; the last horizon reaches 43.87 inches.
    CSubObj* horizons = Horizons({0, 7, 20}, "NASIS_LAYER_CLAY", {10, 20, 30});
    int found = 0;
    // The fallback of 99 is in none of the expected values, so its use in place of a horizon would
    // show.
    const CFloatArray layers = Map(horizons, "NASIS_LAYER_CLAY", 99, 50, &found);
    EXPECT_EQ(found, 1);
    // Layer i covers the depth from i - 2 to i - 1 inches. Layer 4 runs from 2 to 3 inches and the
    // first horizon ends at 2.756, so it is weighted 0.756 * 10 + 0.244 * 20, about 12.44.
    const double share = 7 / 2.54 - 2;
    EXPECT_NEAR(share, 0.756, 0.001);
    EXPECT_DOUBLE_EQ(layers[0], -1) << "the surface entries are the caller's";
    EXPECT_DOUBLE_EQ(layers[1], -1);
    EXPECT_DOUBLE_EQ(layers[2], 10);
    EXPECT_DOUBLE_EQ(layers[3], 10);
    EXPECT_NEAR(layers[4], share * 10 + (1 - share) * 20, 1e-9);
    EXPECT_DOUBLE_EQ(layers[5], 20);
    // Layer 9 runs from 7 to 8 inches with the boundary at 7.874: 0.874 * 20 + 0.126 * 30 is about
    // 21.26.
    EXPECT_NEAR(layers[9], (20 / 2.54 - 7) * 20 + (1 - (20 / 2.54 - 7)) * 30, 1e-9);
    EXPECT_DOUBLE_EQ(layers[22], 30);
    // Layer 45 runs from 43 to 44 inches and the last horizon ends at 43.87. The value is not
    // reduced for the uncovered part, while layer 46 starts below the end and gets 0.
    EXPECT_DOUBLE_EQ(layers[45], 30) << "a layer reaching past the last horizon keeps its value";
    EXPECT_DOUBLE_EQ(layers[46], 0) << "below every horizon";

    // The same pairs of top and clay in another order. The earlier pointer still serves, because
    // Horizons refills the one horizon object.
    Horizons({20, 0, 7}, "NASIS_LAYER_CLAY", {30, 10, 20});
    const CFloatArray unsorted = Map(horizons, "NASIS_LAYER_CLAY", 99, 50);
    for (int i = 2; i < 50; ++i) EXPECT_DOUBLE_EQ(unsorted[i], layers[i]) << "tops out of order, layer " << i;
}

TEST_F(SoilSurvey, AMissingHorizonValueIsNeverMixedIn) {
    struct Case {
        double first, second, want;
    };
    // Layer 4 straddles the first two horizons. When one of them has no value the other counts in
    // full: 10 stays 10, and is neither weighted down to 7.56 nor mixed with the marker. With both
    // missing the layer has no value, and the fallback of 99 does not step in.
    const Case cases[] = {{10, kNo, 10}, {kNo, 20, 20}, {kNo, kNo, kNo}};
    for (const Case& c : cases) {
        CSubObj* horizons = Horizons({0, 7, 20}, "NASIS_LAYER_CLAY", {c.first, c.second, 30});
        const CFloatArray layers = Map(horizons, "NASIS_LAYER_CLAY", 99, 26);
        EXPECT_DOUBLE_EQ(layers[4], c.want) << c.first << " " << c.second;
    }
}

TEST_F(SoilSurvey, WithoutHorizonDataEveryLayerTakesTheSoilsValue) {
    struct Case {
        std::vector<double> tops;
        double fallback;
        int found;
        double want;
    };
    // A single horizon at depth 0, one without a depth and no horizon at all are treated alike:
    // the soil's value fills the layers. A fallback of 0 counts as no value, just as kNo does, and
    // the result is then 0 instead of 1.
    const Case cases[] = {
        {{0}, 25, 1, 25}, {{kNo}, 25, 1, 25}, {{}, 25, 1, 25}, {{0}, kNo, 0, kNo}, {{}, 0, 0, kNo},
    };
    for (const Case& c : cases) {
        // The horizons hold 60, which must not appear: without usable depths their own values are
        // passed over too.
        CSubObj* horizons = Horizons(c.tops, "NASIS_LAYER_CLAY", std::vector<double>(c.tops.size(), 60));
        // Starts at -1, which is neither of the expected results, so a result that was not handed
        // back would show.
        int found = -1;
        const CFloatArray layers = Map(horizons, "NASIS_LAYER_CLAY", c.fallback, 26, &found);
        EXPECT_EQ(found, c.found) << c.tops.size() << " " << c.fallback;
        // Here the two surface entries are overwritten with kNo, whereas with real horizons they
        // keep what the caller put there.
        EXPECT_DOUBLE_EQ(layers[0], kNo);
        EXPECT_DOUBLE_EQ(layers[1], kNo);
        for (int i = 2; i < 26; ++i) EXPECT_DOUBLE_EQ(layers[i], c.want) << i;
    }
}

TEST_F(SoilSurvey, TheD75LiesInTheClassWhereThreeQuartersArePassed) {
    struct Case {
        std::vector<double> fractions;
        double want;
    };
    // The diameter is interpolated on a logarithmic scale inside the class where the running sum
    // reaches three quarters of the total. In the second case seven classes make 0.7, so 0.05 of
    // the last 0.3 is needed between 1 and 2 mm: 2^(1/6), about 1.12. In the third, missing
    // classes count as nothing and the total is 0.8; the target 0.6 is met exactly at the end of
    // the third class, 0.05 mm. A sum of zero, or one that overflows to infinity as 1e308 twice
    // does, gives no value.
    const Case cases[] = {
        {{0.8, 0.2, 0, 0, 0, 0, 0, 0}, 0.0001 * std::pow(20, 0.75 / 0.8)},
        {{0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.3}, std::pow(2, 0.05 / 0.3)},
        {{0.4, kNo, 0.2, kNo, kNo, kNo, kNo, 0.2}, 0.05},
        {{0, 0, 0, 0, 0, 0, 0, 1}, std::exp(std::log(1) + std::log(2) * 0.75)},
        {{0, 0, 0, 0, 0, 0, 0, 0}, kNo},
        {{kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo}, kNo},
        {{1e308, 1e308, 0, 0, 0, 0, 0, 0}, kNo},
    };
    for (const Case& c : cases) EXPECT_NEAR(SoilLayerD75(c.fractions.data()), c.want, 1e-9) << c.want;
    EXPECT_NEAR(SoilLayerD75(cases[0].fractions.data()), 0.00166, 0.000005);
    EXPECT_NEAR(SoilLayerD75(cases[1].fractions.data()), 1.12, 0.005);
}

TEST_F(SoilSurvey, TheBaseShearFollowsTheClassAndPlasticity) {
    struct Case {
        const char* unifiedClass;
        double d75, plasticity, want;
    };
    // For CL at index 10 the curve gives (107 + 143 + 47.7) * 0.0001 = 0.02977. From index 20 a
    // constant takes over, and the GC rows at 19.999 and 20 show the small step between the two.
    // SW, GP, SP and GW go by D75 instead: 0.4 times the diameter in inches, but not below 0.02.
    // The two meet at 0.05 inch, the GP row, and 1.12 mm would give 0.0176 without that floor.
    const Case cases[] = {
        {"CL", 0.01, 10, 0.02977},    {"CL", 0.01, 25, 0.076},      {"ML", 0.01, 19.999, 0.0762},
        {"GC", 0.01, 19.999, 0.1192}, {"GC", 0.01, 20, 0.119},      {"SM", 0.01, 19.999, 0.0583},
        {"OH", 0.01, 30, 0.058},      {"CH", 0.01, 5, 0.0966},      {"PT", 0.01, 10, 0},
        {"SW", 1.12, 0, 0.02},        {"GP", 25.4 * 0.05, 0, 0.02}, {"SP", 2, 0, 0.4 * 2 / 25.4},
        {"GW", 25.4, 0, 0.4},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(SoilLayerBaseCriticalShear(c.unifiedClass, c.d75, c.plasticity), c.want, 0.00005)
            << c.unifiedClass << " " << c.d75 << " " << c.plasticity;
}

/// Runs the calculation function of an output of the object as the engine runs it.
void Calc(CSubObj* object, const char* output) {
    CAttr* attr = SoilCore::Param(object, output);
    // Leaves only this helper when it fails; the calling test carries on and fails at its own
    // checks.
    ASSERT_NE(attr->GetFn(), nullptr) << output;
    attr->GetFn()->Calc(nullptr, 0);
}

// Takes the object as an argument, so it reads the horizons of the fixture's soil and of the last
// test's soil alike.
std::vector<double> Values(CSubObj* object, const char* name, const char* unit) {
    CAttr* attr = SoilCore::Param(object, name);
    std::vector<double> values;
    for (int i = 0; i < attr->GetCount(); ++i) values.push_back(attr->GetFloat(i, 0, kVariantInterval, unit));
    return values;
}

TEST_F(SoilSurvey, ChenLayersTakeTheSoilsValuesByDepthBand) {
    // One horizon without depth: every layer from 2 takes the soil's survey values.
    SoilCore::Put(soil, "NASIS_BULK_DENSITY_THIRD_BAR", 1.3, "U_G_P_CM3");
    SoilCore::Put(soil, "NASIS_OM_REP_HOR_1", 2);
    SoilCore::Put(soil, "NASIS_CLAY", 25);
    const double sands[] = {4, 6, 8, 10, 12};
    const char* names[] = {"NASIS_VERY_FINE_SAND", "NASIS_FINE_SAND", "NASIS_MEDIUM_SAND",
                           "NASIS_COARSE_SAND", "NASIS_VERY_COARSE_SAND"};
    // The five sand sizes add up to 40 percent, the share s = 0.4 expected below.
    for (int k = 0; k < 5; ++k) SoilCore::Put(soil, names[k], sands[k]);
    CSubObj* horizons = HorizonsOf(soil);
    // Running the function of the clay output fills the other layer outputs read below as well.
    Calc(horizons, "CHEN_LAYER_CLAY");
    // The density formulas take fractions, while clay and organic matter are read back in percent.
    const double c = 0.25, s = 0.4, o = 0.02;
    const std::vector<double> clay = Values(horizons, "CHEN_LAYER_CLAY", "U_PERCENT");
    const std::vector<double> sand = Values(horizons, "CHEN_LAYER_SAND", "U_FRACTION");
    const std::vector<double> organic = Values(horizons, "CHEN_LAYER_OM", "U_PERCENT");
    const std::vector<double> density = Values(horizons, "CHEN_LAYER_BULK_DENSITY", "U_G_P_CM3");
    const std::vector<double> survey = Values(horizons, "NASIS_SOIL_LAYER_BULK_DENSITY", "U_G_P_CM3");
    const std::vector<double> numbers = Values(horizons, "CHEN_LAYER_NUM", "");
    ASSERT_EQ(clay.size(), 26u);
    ASSERT_EQ(numbers.size(), 26u);
    for (int i = 0; i < 26; ++i) {
        // The stored layer numbers count from 1, the index from 0.
        EXPECT_DOUBLE_EQ(numbers[i], i + 1);
        if (i < 2) {
            for (double value : {clay[i], sand[i], organic[i], density[i], survey[i]})
                EXPECT_DOUBLE_EQ(value, kNo) << i;
            continue;
        }
        EXPECT_NEAR(clay[i], 25, 1e-9) << i;
        EXPECT_NEAR(sand[i], s, 1e-9) << i;
        EXPECT_NEAR(organic[i], 2, 1e-9) << i;
        EXPECT_NEAR(survey[i], 1.3, 1e-9) << i;
        // The bands are 0 to 4, 4 to 8 and 8 to 12 inches, as layer 2 begins at the surface. With
        // these shares the densities are about 1.4269, 1.5427 and 1.499; below that the survey's
        // 1.3 is used unchanged.
        const double want = i <= 5    ? 1.483 - 0.447 * c + 0.141 * s - 0.0397 * o
                            : i <= 9  ? 1.678 - 0.538 * c - 0.0376 * o
                            : i <= 13 ? 1.682 - 0.732 * c
                                      : 1.3;
        EXPECT_NEAR(density[i], want, 1e-9) << i;
    }
}

TEST_F(SoilSurvey, ASoilMadeByHandGivesNoChenValues) {
    CSubObj* horizons = HorizonsOf(soil);
    Calc(horizons, "CHEN_LAYER_CLAY");
    for (const char* name : {"CHEN_LAYER_CLAY", "CHEN_LAYER_SAND", "CHEN_LAYER_OM", "CHEN_LAYER_BULK_DENSITY",
                             "NASIS_SOIL_LAYER_BULK_DENSITY"}) {
        const std::vector<double> values = Values(horizons, name, "");
        // Checked before the loop, because an empty array would pass it without a single
        // comparison.
        ASSERT_EQ(values.size(), 26u) << name;
        for (double value : values) EXPECT_DOUBLE_EQ(value, kNo) << name;
    }
}

TEST_F(SoilSurvey, AThreeHorizonSurveySoilGivesItsClassChenLayersAndShear) {
    // The eight size classes of each horizon add up to 100, so the shares used for D75 need no
    // rescaling. The soil also carries values of its own, from which its class is derived.
    const std::string elements =
        SoilCore::Number("CLAY", 30) + SoilCore::Number("SILT", 50) + SoilCore::Number("SAND", 20) +
        SoilCore::Number("NASIS_OM_REP_HOR_1", 3) + SoilCore::Number("NASIS_LIQUID_LIMIT", 40) +
        SoilCore::Number("NASIS_PLASTICITY_INDEX", 18) + SoilCore::Number("NASIS_SIEVE4_FROM_3_IN", 100) +
        SoilCore::Number("NASIS_SIEVE200_FROM_3_IN", 90) + SoilCore::Number("NASIS_CLAY", 30) +
        SoilCore::Number("NASIS_BULK_DENSITY_THIRD_BAR", 1.35, "U_G_P_CM3") +
        HorizonBlock("1 2 3",
                     HorizonArray("NASIS_LAYER_DEPTH", "0 7 20", "U_CM") +
                         HorizonArray("NASIS_LAYER_CLAY", "30 40 20") +
                         HorizonArray("NASIS_LAYER_FINE_SILT", "30 25 10") +
                         HorizonArray("NASIS_LAYER_COARSE_SILT", "20 15 10") +
                         HorizonArray("NASIS_LAYER_VERY_FINE_SAND", "10 10 10") +
                         HorizonArray("NASIS_LAYER_FINE_SAND", "4 4 20") +
                         HorizonArray("NASIS_LAYER_MEDIUM_SAND", "3 3 20") +
                         HorizonArray("NASIS_LAYER_COARSE_SAND", "2 2 5") +
                         HorizonArray("NASIS_LAYER_VERY_COARSE_SAND", "1 1 5") +
                         HorizonArray("NASIS_LAYER_PLASTICITY_INDEX", "18 25 5") +
                         HorizonArray("NASIS_LAYER_OM", "3 2 1") +
                         HorizonArray("NASIS_LAYER_1_3_BAR_BULK_DENSITY", "1.35 1.45 1.55", "U_G_P_CM3"));
    CFileObj* survey = catalog.Soil("three horizons", 20231213, elements);
    ASSERT_NE(survey, nullptr);
    CSubObj* horizons = HorizonsOf(survey);
    // The returned attributes are dropped. The outputs are asked for ahead of Run, which does the
    // calculating here in place of the Calc helper.
    for (const char* output : {"VOSK_SOIL_LAYER_BASE_CRITICAL_SHEAR", "CHEN_LAYER_CLAY"})
        SoilCore::Param(horizons, output);
    SoilCore::Param(survey, "CALC_UNIFIED_SOIL_CLASS");
    catalog.Run();
    // Liquid limit 40 puts the A-line at 14.6; index 18 lies above it and 90 percent are fines, so
    // the class is CL.
    EXPECT_EQ(SoilCore::Str(survey, "CALC_UNIFIED_SOIL_CLASS"), "CL");
    const std::vector<double> shear = Values(horizons, "VOSK_SOIL_LAYER_BASE_CRITICAL_SHEAR", "U_LB_P_FT2");
    ASSERT_EQ(shear.size(), 3u);
    // The soil's one class, CL, serves all three horizons, and each brings its own plasticity
    // index. Index 18 gives about 0.0652 and index 5 about 0.0146 from the curve, while 25 is past
    // the limit of 20 and takes the constant 0.076.
    EXPECT_NEAR(shear[0], (1.07 * 18 * 18 + 14.3 * 18 + 47.7) * 0.0001, 1e-9);
    EXPECT_NEAR(shear[1], 0.076, 1e-9);
    EXPECT_NEAR(shear[2], (1.07 * 25 + 14.3 * 5 + 47.7) * 0.0001, 1e-9);
    const std::vector<double> d75 = Values(horizons, "VOSK_SOIL_LAYER_D75", "U_MM");
    // Clay and fine silt reach 0.6 at 0.02 mm, so 0.15 of the 0.2 coarse silt is still needed on
    // the way to 0.05 mm: about 0.0398 mm.
    EXPECT_NEAR(d75[0], 0.02 * std::pow(0.05 / 0.02, (0.75 - 0.6) / 0.2), 1e-9);
    const std::vector<double> clay = Values(horizons, "CHEN_LAYER_CLAY", "U_PERCENT");
    const double share = 7 / 2.54 - 2;
    EXPECT_NEAR(clay[2], 30, 1e-9);
    EXPECT_NEAR(clay[4], share * 30 + (1 - share) * 40, 1e-9);
    EXPECT_NEAR(clay[22], 20, 1e-9);
    const std::vector<double> density = Values(horizons, "CHEN_LAYER_BULK_DENSITY", "U_G_P_CM3");
    EXPECT_NEAR(density[22], 1.55, 1e-9) << "from layer 14 the survey density";

    // Changes the first horizon's index from 18 to 12. The second Run must carry this through to
    // the shear, which falls from about 0.0652 to 0.0373.
    ASSERT_EQ(SoilCore::Edit(horizons, "NASIS_LAYER_PLASTICITY_INDEX", "12"), 1);
    catalog.Run();
    EXPECT_NEAR(Values(horizons, "VOSK_SOIL_LAYER_BASE_CRITICAL_SHEAR", "U_LB_P_FT2")[0],
                (1.07 * 144 + 14.3 * 12 + 47.7) * 0.0001, 1e-9)
        << "an edit of a horizon recalculates its shear";
}

}  // namespace
