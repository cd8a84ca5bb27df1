// The particle physics, sediment classes, runoff and topographic factors against what nobody
// here wrote: python's Stokes law and normal distribution, the simple settling-velocity formula
// for natural grains, and the published sediment-class, curve-number, steepness and
// slope-length relations, the last also for the design-storm detachment.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "science/erosion/design_storm_detach.h"
#include "science/slope/steepness.h"
#include "science/common/particles.h"
#include "science/slope/topo_factor.h"
#include "tests/support/test_env.h"

namespace {

/// The numbers python prints for the script, one per line; empty (a test failure) when it fails.
std::vector<double> PythonNumbers(const char* name, const std::string& script) {
    const std::string path = testenv::WriteFile(std::string("sediment/") + name, script);
    testenv::CommandResult result = testenv::Run("python3 '" + path + "'");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    std::vector<double> numbers;
    std::istringstream lines(result.output);
    for (double x; lines >> x;) numbers.push_back(x);
    return numbers;
}

}  // namespace

TEST(SedimentExternal, StokesLawOfTheClayAndSiltClassesAgreesWithPython) {
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    const std::vector<double> stokes = PythonNumbers("stokes.py",
                                                     "g, nu = 32.174, 1.21e-5\n"
                                                     "for sg, mm in ((2.6, 0.002), (2.65, 0.01)):\n"
                                                     "    d = mm / 304.8\n"
                                                     "    print(repr(g * (sg - 1) * d * d / (18 * nu)))\n");
    ASSERT_EQ(stokes.size(), 2u);
    CFloatArray gravities(5), velocities(5), diameters(5);
    SedClassDefaults(20, gravities, velocities, diameters);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(velocities[i], stokes[i], 1e-9 * stokes[i]) << i;
        EXPECT_NEAR(SedBinLadder(i, 21).fallVelocity, stokes[i], 1e-3 * stokes[i]) << "bin " << i;
    }
}

TEST(SedimentExternal, PublishedEqualSegmentSplitOfTheDesignStormDetachment) {
    // Three equal segments, m = 0.5, uniform K, C and EI: fractions 0.192, 0.352, 0.456.
    const double published[] = {0.192, 0.352, 0.456};
    const StormSlope slope = StormSlopeOf(6);
    double rates[3], whole = 0;
    for (int j = 0; j < 3; ++j) whole += rates[j] = DesignStormRates(slope, 0.3, 120, 0.4, 0.5, 100.0 * j, 100).average;
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(rates[j] / whole, published[j], 0.001) << j;
}

TEST(SedimentExternal, NaturalGrainSettlingFormulaBracketsTheFallVelocityOfQuartz) {
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    // w = R g D^2 / (C1 nu + sqrt(0.75 C2 R g D^3)), C1 = 18: C2 = 1.0 for natural grains is the
    // slower bound, C2 = 0.4 for smooth spheres the faster. Each line: D (mm) and both bounds.
    const std::vector<double> bounds = PythonNumbers(
        "settling.py",
        "import math\ng, nu, R = 32.174, 1.21e-5, 1.65\n"
        "for mm in (0.2, 0.3, 0.5, 0.7, 1.0, 1.5, 2.0):\n"
        "    D = mm / 304.8\n"
        "    w = [R * g * D * D / (18 * nu + math.sqrt(0.75 * c2 * R * g * D ** 3)) for c2 in (1.0, 0.4)]\n"
        "    print(repr(mm), repr(w[0]), repr(w[1]))\n");
    ASSERT_EQ(bounds.size(), 21u);
    for (size_t i = 0; i < bounds.size(); i += 3) {
        const double v = ParticleFallVelocity(2.65, bounds[i] / 304.8);
        EXPECT_GT(v, bounds[i + 1]) << bounds[i];
        EXPECT_LT(v, bounds[i + 2]) << bounds[i];
    }
}

TEST(SedimentExternal, PublishedSedimentClassesOfASiltLoam) {
    CFloatArray fractions(5), clay(5), silt(5), sand(5), organic(5);
    SedClassDistribution(20, 60, 20, 2, fractions, clay, silt, sand, organic);
    CFloatArray gravities(5), velocities(5), diameters(5);
    SedClassDefaults(20, gravities, velocities, diameters);
    struct Class {
        const char* name;
        double fraction, diameter, gravity;
    };
    const Class published[] = {{"primary clay", 0.052, 0.002, 2.60},
                               {"primary silt", 0.240, 0.010, 2.65},
                               {"primary sand", 0.0655, 0.200, 2.65},
                               {"small aggregate", 0.360, 0.030, 1.80},
                               {"large aggregate", 0.2825, 0.40, 1.60}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(fractions[i], published[i].fraction, 0.0005) << published[i].name;
        EXPECT_NEAR(diameters[i], published[i].diameter, 1e-12) << published[i].name;
        EXPECT_NEAR(gravities[i], published[i].gravity, 1e-12) << published[i].name;
    }
}

TEST(SedimentExternal, PublishedCurveNumberRunoff) {
    // The storm's erosivity chosen to give the depth P: P = (0.127 EI)^0.662.
    struct Case {
        double cn, depth, runoff;
    };
    const Case published[] = {
        {80, 3.0, 1.25}, {90, 3.0, 1.98}, {70, 4.0, 1.33}, {60, 5.0, 1.30}, {80, 5.0, 2.89}};
    for (const Case& c : published) {
        const double erosivity = std::pow(c.depth, 1 / 0.662) / 0.127;
        EXPECT_NEAR(StormRunoffDepthCN(erosivity, 0.2, c.cn), c.runoff, 0.01) << c.cn << " " << c.depth;
    }
}

TEST(SedimentExternal, PublishedSteepnessAndSlopeLengthRelations) {
    const std::pair<double, double> steepness[] = {{9, 1.000}, {5, 0.571}, {20, 2.789}};
    for (const auto& [percent, factor] : steepness)
        for (double length : {15.0, 72.6, 500.0})
            EXPECT_NEAR(SteepnessFactor(false, percent, length), factor, 0.01) << percent << " " << length;
    // m from the moderate rill-to-interrill ratio of a 9 % slope; LS of the unit plot is 1.
    const double sine = std::sin(std::atan(0.09));
    const double beta = (sine / 0.0896) / (3 * std::pow(sine, 0.8) + 0.56);
    EXPECT_NEAR(ErosivityEquivalent(false, 9, 72.6, beta / (1 + beta)), 1.000, 0.001);
    // Three equal segments of a uniform slope, m = 0.5: soil-loss fractions 0.192, 0.352, 0.456.
    const double published[] = {0.192, 0.352, 0.456};
    const double whole = ErosivityEquivalent(false, 9, 300, 0.5) * 300;
    for (int j = 0; j < 3; ++j) {
        const double top = 100.0 * j, bottom = top + 100;
        const double loss = ErosivityEquivalent(false, 9, bottom, 0.5) * bottom -
                            (j ? ErosivityEquivalent(false, 9, top, 0.5) * top : 0);
        EXPECT_NEAR(loss / whole, published[j], 0.001) << j;
    }
}

TEST(SedimentExternal, NormalDeviatesOfTheSizeFitAgreeWithPython) {
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    // Each line: p and its deviate, over the open interval and into both tails.
    const std::vector<double> deviates =
        PythonNumbers("normal.py",
                      "from statistics import NormalDist\n"
                      "for p in [i / 200 for i in range(1, 200)] + [1e-4, 1e-3, 0.999, 0.9999]:\n"
                      "    print(repr(p), repr(NormalDist().inv_cdf(p)))\n");
    ASSERT_EQ(deviates.size(), 2 * 203u);
    // The rational approximation's stated error bound.
    for (size_t i = 0; i < deviates.size(); i += 2)
        EXPECT_NEAR(NormalDeviateApprox(deviates[i]), deviates[i + 1], 4.5e-4) << deviates[i];
}
