// The soil survey values checked against outside sources: example soils of the standard
// unified classification, the D75 of three gradations against python's log-linear
// interpolation of the cumulative curve, and the published basic allowable shear of
// cohesive soils at PI 10, 15 and 20.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "science/soil/soil.h"
#include "tests/science/soil/soil_core.h"
#include "tests/support/test_env.h"

namespace {

using testenv::SoilCore;

// Compares three soil functions with outside values. The classification reads its inputs from a
// soil object, so that test fills one and rewrites it for each example, while the D75 and shear
// functions take plain arguments. Python computes the expected D75 values at run time; the classes
// and shear values are tables in the tests.
TEST(SoilSurveyPublished, ExampleSoilsGetTheirStandardUnifiedClass) {
    struct Example {
        const char* soil;
        double liquid, plasticity, passingNo4, passingNo200;
        const char* want;
    };
    // Shares passing the No. 4 and No. 200 sieves, liquid limit and plasticity index.
    const Example examples[] = {
        {"fat clay", 62, 38, 100, 95, "CH"},     {"lean clay", 35, 16, 100, 88, "CL"},
        {"elastic silt", 70, 25, 100, 92, "MH"}, {"silt", 30, 3, 100, 80, "ML"},
        {"clayey sand", 32, 14, 95, 35, "SC"},   {"silty sand", 28, 3, 92, 25, "SM"},
        {"clayey gravel", 38, 18, 35, 20, "GC"}, {"silty gravel", 25, 2, 30, 15, "GM"},
        {"clean sand", 0, 0, 98, 3, "SW"},       {"clean gravel", 0, 0, 20, 2, "GW"},
    };
    SoilCore catalog;
    ASSERT_TRUE(catalog.Started());
    CFileObj* soil = catalog.Soil("examples");
    ASSERT_NE(soil, nullptr);
    SoilCore::Put(soil, "NASIS_OM_REP_HOR_1", 1);
    // One soil serves all examples, which works because each pass overwrites all four inputs. An
    // input added to the table must be set here too, or the previous example's value would carry
    // over.
    for (const Example& e : examples) {
        SoilCore::Put(soil, "NASIS_LIQUID_LIMIT", e.liquid);
        SoilCore::Put(soil, "NASIS_PLASTICITY_INDEX", e.plasticity);
        SoilCore::Put(soil, "NASIS_SIEVE4_FROM_3_IN", e.passingNo4);
        SoilCore::Put(soil, "NASIS_SIEVE200_FROM_3_IN", e.passingNo200);
        EXPECT_EQ(UnifiedSoilClassFromNasis(soil), e.want) << e.soil;
    }
}

TEST(SoilSurveyPublished, TheD75AgreesWithPythonsInterpolationOfTheCumulativeCurve) {
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    // Each row holds the shares of eight size classes, bounded by the nine sizes in the script. In
    // the first row the curve runs 0.30, 0.60, 0.80, so 0.75 lies three quarters into the third
    // class: 0.02 * (0.05 / 0.02)^0.75, about 0.0398. The second row reaches 0.75 right at the end
    // of its sixth class, so the answer is 0.5 even if rounding moves the crossing into the next
    // class.
    const std::vector<std::vector<double>> gradations = {
        {0.30, 0.30, 0.20, 0.10, 0.04, 0.03, 0.02, 0.01},
        {0.05, 0.05, 0.05, 0.10, 0.25, 0.25, 0.15, 0.10},
        {0.10, 0.05, 0.05, 0.05, 0.05, 0.10, 0.30, 0.30},
    };
    std::string rows;
    for (const auto& g : gradations) {
        // to_string keeps six decimals, which is enough for these two-decimal shares; finer ones
        // would reach python rounded.
        for (double f : g) rows += std::to_string(f) + " ";
        rows += "\n";
    }
    const std::string input = testenv::WriteFile("d75/gradations.txt", rows);
    const std::string script =
        testenv::WriteFile("d75/d75.py",
                           "import math, sys\n"
                           "sizes = [0.0001, 0.002, 0.02, 0.05, 0.1, 0.25, 0.5, 1.0, 2.0]\n"
                           "for line in open(sys.argv[1]):\n"
                           "    f = [float(x) for x in line.split()]\n"
                           "    total = sum(f)\n"
                           "    curve = [0.0]\n"
                           "    for x in f:\n"
                           "        curve.append(curve[-1] + x / total)\n"
                           "    for i in range(1, len(curve)):\n"
                           "        if curve[i] >= 0.75:\n"
                           "            a, b = math.log(sizes[i - 1]), math.log(sizes[i])\n"
                           "            t = (0.75 - curve[i - 1]) / (curve[i] - curve[i - 1])\n"
                           "            print(repr(math.exp(a + t * (b - a))))\n"
                           "            break\n");
    testenv::CommandResult result = testenv::Run("python3 '" + script + "' '" + input + "'");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::istringstream lines(result.output);
    for (const auto& g : gradations) {
        double want = 0;
        // The script prints one number per input row in the same order, so results pair with
        // gradations by position. A missing number fails here.
        ASSERT_TRUE(lines >> want) << result.output;
        EXPECT_NEAR(SoilLayerD75(g.data()), want, want * 1e-9);
    }
}

TEST(SoilSurveyPublished, CohesiveShearMatchesThePublishedTableAtPlasticity10To20) {
    struct Row {
        const char* unifiedClass;
        double at10, at15, at20;  // lb/ft2
    };
    // The basic allowable shear of cohesive soils for grass-lined channel design, as tabled.
    const Row rows[] = {
        {"GM", 0.0298, 0.0503, 0.076},  {"CL", 0.0298, 0.0503, 0.076}, {"SC", 0.0298, 0.0503, 0.076},
        {"ML", 0.0298, 0.0503, 0.076},  {"GC", 0.0763, 0.0965, 0.119}, {"SM", 0.0190, 0.0360, 0.058},
        {"CH", 0.0966, 0.0966, 0.0966},
    };
    // Only the plasticity index varies within a row. The CH row expects the same shear at all
    // three values, while the others rise with it.
    for (const Row& r : rows) {
        EXPECT_NEAR(SoilLayerBaseCriticalShear(r.unifiedClass, 0.01, 10), r.at10, 0.00005) << r.unifiedClass;
        EXPECT_NEAR(SoilLayerBaseCriticalShear(r.unifiedClass, 0.01, 15), r.at15, 0.00005) << r.unifiedClass;
        // The tolerance is half a unit of the last tabled digit. The values at 20 are mostly given
        // to three decimals, hence 0.0005 instead of the 0.00005 used for the four-decimal
        // columns.
        EXPECT_NEAR(SoilLayerBaseCriticalShear(r.unifiedClass, 0.01, 20), r.at20, 0.0005) << r.unifiedClass;
    }
}

}  // namespace
