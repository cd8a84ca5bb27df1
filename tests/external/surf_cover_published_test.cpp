// The surface-cover subfactor against the published relation exp(-b Sp) worked out by python:
// with b = 0.025 (a day without rill erosion) 30 % cover gives 0.4724, and 50 % with b = 0.05.
#include <gtest/gtest.h>

#include <sstream>

#include "science/residue/surf_cover.h"
#include "tests/support/test_env.h"

TEST(SurfCoverExternal, ThePublishedSubfactorOfAnInterrillDayAgreesWithPython) {
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    const std::string script = testenv::WriteFile("surf_cover/subfactor.py",
                                                  "import math\n"
                                                  "print('%.17g' % math.exp(-0.025 * 30))\n"
                                                  "print('%.17g' % math.exp(-0.05 * 50))\n");
    testenv::CommandResult result = testenv::Run("python3 '" + script + "'");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::istringstream lines(result.output);
    double interrill = 0, rill = 0;
    ASSERT_TRUE(lines >> interrill >> rill) << result.output;
    EXPECT_NEAR(interrill, 0.4724, 5e-5) << "the published figure";

    // A soil without rill erosion: the effect is the interrill 0.025 whatever the slope.
    double r = 0, a2 = 0, a4 = 0;
    const double b = SurfCoverEffectCalc(30, 0.45, 100, 0.05, 0.5, 0.0599, 0, 100, r, a2, a4);
    EXPECT_DOUBLE_EQ(b, 0.025);
    // 30 % flat cover, no roughness adjustment (Re = R), no non-erodible cover.
    const SurfCoverSubfactors day = SurfCoverSubfactorsOfDay(0.3, 0, 0, 0, 10, 10, b, b, b, 100, 150);
    EXPECT_NEAR(day.top, interrill, 1e-12);
    EXPECT_NEAR(day.bottom, interrill, 1e-12);
    EXPECT_NEAR(day.sc, interrill, 1e-12);
    EXPECT_NEAR(SurfCoverSubfactorsOfDay(0.5, 0, 0, 0, 10, 12, 0.05, 0.05, 0, 0, 150).sc, rill, 1e-12);
}
