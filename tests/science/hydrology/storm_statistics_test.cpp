// The statistics of the storm-sequence model: the gamma fraction on its grid equal, to the
// bit, to the plain summation over the grid; the quantile's bisection and where it stops; the
// fraction against the chi-square distribution of one degree of freedom (python's math.erf);
// the bounds of the two regressions and the coefficients of an unknown class; the design storm
// of 20 events and 10 years; and the spacing of the sequence's storms.
#include "science/hydrology/storm_statistics.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "framework/util/text_helpers.h"
#include "tests/support/test_env.h"

namespace {

/// The fraction below x summed point by point over the grid, as the distribution defines it.
double PlainFractionBelow(double x, double k, double theta) {
    const double smallest = FLT_MIN;
    // For shape 0.5 and scale 1 the first bound is huge and the second is -log(FLT_MIN), about
    // 87.34. The grid thus ends at about 87.25 and its step is about 0.0029083. A shape of 1 would
    // divide by zero here.
    const double h = 0.999 * std::min(std::pow(smallest, 1 / (k - 1)), -std::log(smallest) / theta) / 30000;
    // The norm stands in both sums and so cancels in the ratio, but leaving it out could change
    // the rounding, and the test compares to the bit.
    const double norm = std::pow(theta, k) * 1.77245385091;
    double below = 0, total = 0;
    for (int j = 0; j <= 30000; ++j) {
        const double t = j * h;
        // The point at 0 gets no weight, because a shape below 1 makes the density infinite there.
        const double w = t > FLT_MIN ? std::exp(-t / theta) * std::pow(t, k - 1) / norm : 0;
        // The comparison is strict: a grid point equal to x does not count, and for x of 0 or less
        // the sum stays empty.
        if (t < x) below += w;
        total += w;
    }
    return total > FLT_MIN ? below / total : 0;
}

TEST(StormStatistics, TheFractionOnTheGridIsThePlainSumToTheBit) {
    // The values cover a negative x, 0, both sides of the first grid step near 0.0029083, and 100,
    // which lies past the end of the grid.
    for (double x : {-1.0, 0.0, 0.001, 0.00290830, 0.1, 1.0, 1.38916015625, 3.984375, 10.0, 20.0, 87.0, 100.0})
        EXPECT_EQ(GammaFractionBelow(x, 0.5, 1), PlainFractionBelow(x, 0.5, 1)) << x;
    EXPECT_EQ(GammaFractionBelow(0, 0.5, 1), 0);
    // Past the last grid point both sums hold the same terms, so the ratio is exactly 1 and needs
    // no tolerance.
    EXPECT_EQ(GammaFractionBelow(100, 0.5, 1), 1);
}

TEST(StormStatistics, TheQuantileStopsWhereItsFractionIsWithinATenThousandth) {
    struct Case {
        double p, want;
        int steps;
    };
    // Step n tries an odd multiple of 20/2^n. For 0.995 the midpoints are 10, 5, 2.5, 3.75, 4.375,
    // 4.0625, 3.90625 and 3.984375, so the eighth one stops. For 0.99999 the fraction at 10 is
    // already within a ten-thousandth, hence one step.
    const Case cases[] = {
        {0.995, 3.984375, 8},
        {0.9, 1.38916015625, 13},
        {0.99995, 10, 1},
        {0.99999, 10, 1},  // a quantile far above 20 still stops at the first midpoint
    };
    for (const Case& c : cases) {
        int steps = 0;
        // Exact equality is fair here, since halving the range from 0 to 20 so few times gives
        // midpoints a double holds without rounding.
        EXPECT_EQ(GammaQuantile(c.p, 0.5, 1, 0, 20, &steps), c.want) << c.p;
        EXPECT_EQ(steps, c.steps) << c.p;
    }
    int steps = 0;
    // No fraction exceeds 1, so for 1.5 the lower end moves up at each step and the midpoint
    // closes in on 20, ending 20/2^50 away.
    const double beyond = GammaQuantile(1.5, 0.5, 1, 0, 20, &steps);
    EXPECT_EQ(steps, 50) << "only a probability no fraction reaches runs every step";
    EXPECT_NEAR(beyond, 20, 1e-9);
}

/// erf(sqrt(x)) for each x, by python: the chi-square distribution of one degree of freedom
/// at 2x, which the gamma distribution of shape 0.5 and scale 1 is at x.
std::vector<double> PythonErfOfRoot(const std::vector<double>& xs) {
    std::string list;
    // std::to_string writes six decimals, which is enough for the inputs used here but would cut
    // finer ones.
    for (double x : xs) list += std::to_string(x) + ",";
    // The line break after the import is needed, because python does not accept a for statement
    // behind a semicolon on the same line.
    const testenv::CommandResult run =
        testenv::Run("python3 -c 'import math\nfor x in [" + list + "]: print(repr(math.erf(math.sqrt(x))))'");
    std::vector<double> values;
    std::istringstream lines(run.output);
    // Reading stops at the first text that is no number, so a failed run gives too few values,
    // which the caller's size check catches.
    for (double v; lines >> v;) values.push_back(v);
    return values;
}

TEST(StormStatistics, TheFractionLiesJustBelowTheChiSquareOfOneDegree) {
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    const std::vector<double> xs = {0.1, 0.2, 0.5, 1, 1.5, 2, 3, 5, 8, 12};
    const std::vector<double> exact = PythonErfOfRoot(xs);
    ASSERT_EQ(exact.size(), xs.size());
    for (size_t i = 0; i < xs.size(); ++i) {
        const double grid = GammaFractionBelow(xs[i], 0.5, 1);
        // The grid drops the weight at 0, where the density is steepest, so its fraction falls
        // short of the exact one.
        EXPECT_LE(grid, exact[i]) << xs[i];
        // The missing weight tells most at small x and fades as the fraction nears 1, hence the
        // wider tolerance below 1.
        EXPECT_LE(exact[i] - grid, xs[i] >= 1 ? 0.01 : 0.035) << xs[i];
    }
    // The exact 0.995 quantile, by bisection in python, lies about 3.94: the grid's lies above it.
    const testenv::CommandResult run = testenv::Run(
        "python3 -c 'import math\nlo,hi=0.0,20.0\nfor i in range(100):\n m=(lo+hi)/2\n"
        " lo,hi=(m,hi) if math.erf(math.sqrt(m))<0.995 else (lo,m)\nprint(repr(lo))'");
    const double quantile = std::stod(run.output);
    // Checks the python value itself, so a wrong run does not make the comparison below
    // meaningless.
    EXPECT_NEAR(quantile, 3.94, 0.005);
    // As the grid's fraction is lower at the same x, it reaches 0.995 only further out, at
    // 3.984375.
    EXPECT_GT(GammaQuantile(0.995, 0.5, 1, 0, 20), quantile);
}

TEST(StormStatistics, TheRegressionsKeepTheirBounds) {
    StormClimateTerms dry;
    EXPECT_EQ(SSNumEventsRegression(dry, "HYDROLOGIC_CLASS_LOW_RO", 0), 4) << "never below 4";
    StormClimateTerms wet;
    wet.u = 5000;
    EXPECT_EQ(SSNumEventsRegression(wet, "HYDROLOGIC_CLASS_HIGH_RO", 0), 365) << "never above 365";
    // A double this large does not fit an int, and converting it would be undefined, so the bound
    // has to come before the integer part is taken.
    wet.u = 1e30;
    EXPECT_EQ(SSNumEventsRegression(wet, "HYDROLOGIC_CLASS_HIGH_RO", 0), 365) << "bounded before the integer part";

    StormClimateTerms terms;
    terms.u = 900, terms.r = 2000, terms.p10 = 120, terms.ed = 2, terms.er = 1, terms.tm = 12, terms.tr = 25,
    terms.pr = 60;
    struct Case {
        double p10, adjust, want;
        const char* why;
    };
    // The cap by the 10-year rain is applied after the floor of 2 mm: with no rain the result is 0
    // and not 2. An adjustment of 0 brings the raw depth to 0 and shows the floor; one of 1000
    // shows the cap.
    const Case cases[] = {{0, 1, 0, "no 10-year rain, no depth"},
                          {120, 0, 2, "never below 2 mm"},
                          {5, 1000, 5, "never above the 10-year rain"}};
    for (const Case& c : cases) {
        terms.p10 = c.p10;
        EXPECT_DOUBLE_EQ(SSSigmaRegression(terms, "HYDROLOGIC_CLASS_MOD_HIGH_RO", 50, c.adjust), c.want) << c.why;
    }
}

TEST(StormStatistics, AnUnknownClassTakesTheCoefficientsMinusOne) {
    StormClimateTerms t;
    t.u = 800, t.r = 1500, t.p10 = 90, t.ed = 1.5, t.er = 0.8, t.tm = 11, t.tr = 24, t.pr = 40;
    const double sr = 60;
    // The part of the sum shared by the classes; the constant and the factors of p10 times sr and
    // of u depend on the class and are added below.
    const double common = 2.9e-5 * t.u * t.u + 1.398724 * t.tr - 0.052799 * t.tm * t.tr + 0.021001 * t.r -
                          0.300171 * t.pr - 7.5e-5 * t.r * t.pr + 20.351762 * t.ed - 5.13182 * t.er -
                          0.685443 * t.ed * t.er - 0.034492 * t.u * t.ed + 0.003171 * t.u * t.tm +
                          0.000534 * t.u * t.pr - 0.001863 * t.p10 * sr;
    // Each of the three class coefficients is -1 here. With these inputs that gives about 72.3 - 1
    // - 5400 - 800, far below zero, so the expected count is the lower bound of 4.
    const double byHand = common - 1 - t.p10 * sr - t.u;
    EXPECT_EQ(SSNumEventsRegression(t, "HYDROLOGIC_CLASS_UNKNOWN", sr),
              static_cast<int>(std::floor(std::clamp(byHand + 0.5, 4.0, 365.0))));
    const double known = common - 15.549807 + 0.000655 * t.p10 * sr - 0.019167 * t.u;
    // The known class gives about 44.98, and half added before the integer part makes 45. The two
    // assertions make sure that neither bound hides a wrong coefficient.
    ASSERT_GT(known + 0.5, 4);
    ASSERT_LT(known + 0.5, 365);
    EXPECT_EQ(SSNumEventsRegression(t, "HYDROLOGIC_CLASS_MOD_HIGH_RO", sr), static_cast<int>(known + 0.5));
    // With the earlier 90 mm the cap would hide the sum; 1000 leaves room for a depth of about
    // 931.
    t.p10 = 1000;
    const double sigma = 2.5e-5 * t.u * t.u - 0.126194 * t.p10 + 0.009064 * t.r + 6.696958 * t.ed -
                         0.014316 * t.u * t.ed + 0.000801 * t.p10 * t.pr + 0.001534 * t.pr * t.tr -
                         3.8e-5 * t.r * t.tr + 0.323581 * t.tr + 0.027311 * t.pr - 0.000166 * t.u * t.pr -
                         4.51845 * t.er + 0.762431 * t.ed * t.er - 1.4e-5 * t.u * sr - sr - t.u;
    EXPECT_DOUBLE_EQ(SSSigmaRegression(t, "", 1, 1) >= 2, true);
    // The sum is about -931 for the unknown class, so an adjustment of -1 turns it positive and
    // keeps it clear of the 2 mm floor.
    EXPECT_DOUBLE_EQ(SSSigmaRegression(t, "HYDROLOGIC_CLASS_UNKNOWN", sr, -1), std::min(t.p10, std::max(2.0, -sigma)));
}

TEST(StormStatistics, TwentyEventsAndTenYearsGiveTheDesignStormOfOneInTwoHundred) {
    // 20 events in each of 10 years make 200 storms, so the probability is 1 - 1/200 = 0.995, and
    // its quantile times the 8 mm gives 31.875 mm.
    EXPECT_DOUBLE_EQ(SSDesignStormDepth(20, 10, 8), 8 * GammaQuantile(0.995, 0.5, 1, 0, 20));
    EXPECT_DOUBLE_EQ(SSDesignStormDepth(20, 10, 8), 8 * 3.984375);
    EXPECT_EQ(SSDesignStormDepth(0, 10, 8), kNoValueFloat) << "no events, no design storm";
    EXPECT_EQ(SSDesignStormDepth(kNoValueFloat, 10, 8), kNoValueFloat);
}

TEST(StormStatistics, TheSequenceSpacesItsStormsByTheRunoffRatio) {
    struct Case {
        double design, maxRunoff, ratio;
        int events;
        double days;
    };
    // The ratio of design depth to largest runoff is held between 365/364 and 364. A ratio of 36.5
    // fits 10 storms into 365 days, 36.5 days apart; 500 is cut to 364, which leaves one storm. A
    // largest runoff of 0 gives zeros throughout instead of a division.
    const Case cases[] = {
        {500, 1, 364, 1, 365},
        {1, 1, 365.0 / 364, 364, 365.0 / 364},
        {36.5, 1, 36.5, 10, 36.5},
        {10, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const StormSpacing spacing = SSSequenceSpacing(c.design, c.maxRunoff);
        EXPECT_DOUBLE_EQ(spacing.ratio, c.ratio) << c.design << " " << c.maxRunoff;
        EXPECT_EQ(spacing.events, c.events) << c.design << " " << c.maxRunoff;
        EXPECT_DOUBLE_EQ(spacing.daysBetween, c.days) << c.design << " " << c.maxRunoff;
    }
    // A missing design depth carries through to the storm count as the integer no value, not as 0
    // storms.
    EXPECT_EQ(SSSequenceSpacing(kNoValueFloat, 1).events, kNoValueInt);
}

}  // namespace
