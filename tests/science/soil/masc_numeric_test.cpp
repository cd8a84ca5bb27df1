// The numbers behind the aggregate-size fit, with python's statistics module as the reference
// for the normal quantile, the distribution function and the least-squares line.
#include "science/soil/masc_numeric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/catalog/float_array.h"
#include "framework/util/text_helpers.h"
#include "science/common/particles.h"
#include "science/slope/ridge_formulas.h"
#include "tests/support/test_env.h"

namespace {

// Only magnitudes strictly between 0 and 1 have a quantile, so -1.5 fails just as 1.5 does, while
// -0.3 gives the value of 0.3.
TEST(NormalQuantile, HasNoFiniteValueAtTheEdgesAndTakesANegativePByItsMagnitude) {
    for (double p : {0.0, 1.0, 1.5, -1.5, 1e9}) EXPECT_EQ(NormalQuantile(p), kNoValueFloat) << p;
    EXPECT_DOUBLE_EQ(NormalQuantile(-0.3), NormalQuantile(0.3));
    // The tolerance allows for the quantile being an approximation: at 0.5 the true value is 0,
    // yet the result is only held to within 4.5e-4 of it.
    EXPECT_NEAR(NormalQuantile(0.975), 1.959964, 4.5e-4) << "published table";
    EXPECT_NEAR(NormalQuantile(0.125), -1.150349, 4.5e-4);
    EXPECT_LT(std::fabs(NormalQuantile(0.5)), 4.5e-4);
    EXPECT_DOUBLE_EQ(NormalQuantile(0.2), NormalDeviateApprox(0.2)) << "one approximation";
    // 0.8 leaves 0.2 in the upper tail, so t is about 1.794 and the quantile is the positive term
    // itself.
    const double t = std::sqrt(-2 * std::log(0.2));
    EXPECT_DOUBLE_EQ(NormalQuantile(0.8), NormalQuantileTerm(t));
}

TEST(NormalDistribution, IsSymmetricAndMatchesThePublishedTable) {
    EXPECT_NEAR(NormalDistribution(0), 0.5, 7.5e-8);
    EXPECT_NEAR(NormalDistribution(1.959964), 0.975, 7.5e-8);
    EXPECT_NEAR(NormalDistribution(-1), 0.158655254, 7.5e-8);
    // Both signs must come from the same tail value, so that their errors cancel and the sum is
    // one to the last digits.
    EXPECT_DOUBLE_EQ(NormalDistribution(-2.3) + NormalDistribution(2.3), 1.0);
    EXPECT_NEAR(NormalDensity(0), 0.398942280, 1e-9);
}

TEST(LinearFitSkipNoValue, LeavesNoValuesOutOfTheSumsButTakesTheMeansOverAll) {
    const double x[] = {1, 2, 3, 4};
    const double y[] = {3, 5, 7, 9};
    double slope = 0, intercept = 0;
    LinearFitSkipNoValue(x, y, 4, slope, intercept);
    EXPECT_DOUBLE_EQ(slope, 2);
    EXPECT_DOUBLE_EQ(intercept, 1);
    const double flat[] = {2, 2, 2};
    // Only the first three values of y are read here, 3, 5 and 7; the level line runs through
    // their mean.
    LinearFitSkipNoValue(flat, y, 3, slope, intercept);
    EXPECT_EQ(slope, 0) << "no spread in x";
    EXPECT_DOUBLE_EQ(intercept, 5);
    const double gappy[] = {1, kNoValueFloat, 3};
    LinearFitSkipNoValue(gappy, y, 3, slope, intercept);
    // sums over (1, 3) and (3, 7), means over three pairs: 4/3 and 10/3
    const double xm = 4.0 / 3, ym = 10.0 / 3;
    // The slope is (56/9) / (26/9), about 2.154, and the intercept about 0.462. A fit that dropped
    // the gap from the means too would give 2 and 1 again.
    const double expected = ((1 - xm) * (3 - ym) + (3 - xm) * (7 - ym)) / ((1 - xm) * (1 - xm) + (3 - xm) * (3 - xm));
    EXPECT_DOUBLE_EQ(slope, expected);
    EXPECT_DOUBLE_EQ(intercept, ym - expected * xm);
}

TEST(AggFitKeptClasses, CountsTheClassesWithMassFromSandOrBeyond) {
    CFloatArray fractions(5), diameters(5);
    const double values[] = {0.4, 0.6, 0, 0, 0}, sizes[] = {0.002, 0.02, 0.2, 0.5, 2};
    for (int i = 0; i < 5; ++i) {
        fractions[i] = values[i];
        diameters[i] = sizes[i];
    }
    // The count starts at -1 so that a fit which returns early without writing it cannot pass for
    // one that found 0 classes.
    const auto kept = [&](bool fromClassTwo) {
        double slope = 0, intercept = 0;
        int count = -1;
        AggSizeDistributionFit(fromClassTwo, fractions, diameters, slope, intercept, &count);
        return count;
    };
    EXPECT_EQ(kept(true), 0) << "clay and silt only";
    fractions[2] = 0.2;
    EXPECT_EQ(kept(true), 1);
    EXPECT_EQ(kept(false), 0) << "sand left out";
    fractions[4] = 0.1;
    EXPECT_EQ(kept(false), 1);
}

TEST(RidgeHeightFactorOrOne, IsOneWithoutARidge) {
    EXPECT_EQ(RidgeHeightFactorOrOne(8, 0.08, 0), 1.0);
    // A height of 1e-39 is above zero and still counts as no ridge, so a plain comparison with 0
    // would not do.
    EXPECT_EQ(RidgeHeightFactorOrOne(8, 0.08, 1e-39), 1.0);
    EXPECT_DOUBLE_EQ(RidgeHeightFactorOrOne(8, 0.08, 3), RidgeHeightFactor(8, 0.08, 3));
}

TEST(NormalQuantile, AgreesWithPythonsStatistics) {
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    std::string dump;
    char line[128];
    // The ends 0 and 1 stay out of the grid because the quantile has no finite value there.
    // Seventeen significant digits let the script read back exactly the doubles computed here.
    for (int i = 1; i < 2000; ++i) {
        const double p = i / 2000.0;
        std::snprintf(line, sizeof line, "q %.17g %.17g\n", p, NormalQuantile(p));
        dump += line;
    }
    for (int i = -800; i <= 800; ++i) {
        const double x = i / 100.0;
        std::snprintf(line, sizeof line, "d %.17g %.17g\n", x, NormalDistribution(x));
        dump += line;
    }
    const std::vector<double> x = {0.3, 1.1, 2.5, 2.9, 4.0, 5.2, 7.7};
    const std::vector<double> y = {1.0, 1.9, 4.1, 3.8, 6.2, 7.9, 11.5};
    double slope = 0, intercept = 0;
    LinearFitSkipNoValue(x.data(), y.data(), static_cast<int>(x.size()), slope, intercept);
    for (size_t i = 0; i < x.size(); ++i) {
        std::snprintf(line, sizeof line, "xy %.17g %.17g\n", x[i], y[i]);
        dump += line;
    }
    std::snprintf(line, sizeof line, "fit %.17g %.17g\n", slope, intercept);
    dump += line;
    const std::string path = testenv::WriteFile("masc_numeric/normal.txt", dump);
    // The script's exit code is the whole verdict; its output appears only when the check fails.
    const testenv::CommandResult run =
        testenv::Run("python3 '" + testenv::SourceDir() + "/tests/science/soil/normal_reference.py' '" + path + "'");
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

}  // namespace
