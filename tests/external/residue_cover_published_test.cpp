// The residue object's coefficients against things nobody here wrote: python's math for the
// cover-mass coefficients and the half lives, and the published residue cover relation
// cover = 1 - exp(-alpha M) with the coefficient found.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "science/residue/residue_object.h"
#include "tests/support/test_env.h"

TEST(ResidueCoverExternal, CoefficientsAndHalfLivesAgreeWithPython) {
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    const std::string script = testenv::WriteFile("residue/coeffs.py",
                                                  "import math\n"
                                                  "print('%.17g' % (-math.log(1 - 0.3) / 1000))\n"
                                                  "print('%.17g' % (-math.log(1 - 0.9999) / 1000))\n"
                                                  "print('%.17g' % (-0.5 * math.log(1 - 0.3)))\n"
                                                  "c = min(0.9999, -math.log(1 - 0.5) / 3.5)\n"
                                                  "print('%.17g' % (-0.5 * math.log(1 - c)))\n"
                                                  "print('%.17g' % math.floor(math.log(2) / 0.016 + 0.5))\n"
                                                  "print('%.17g' % (math.log(2) / 43))\n");
    testenv::CommandResult result = testenv::Run("python3 '" + script + "'");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::istringstream lines(result.output);
    double byMass = 0, fullCover = 0, byCover = 0, byEffect = 0, halfLife = 0, coeff = 0;
    ASSERT_TRUE(lines >> byMass >> fullCover >> byCover >> byEffect >> halfLife >> coeff) << result.output;
    EXPECT_NEAR(CoverMassCoeffOfRow(0.3, 1000), byMass, 1e-15);
    EXPECT_NEAR(CoverMassCoeffOfRow(1.0, 1000), fullCover, 1e-15);
    EXPECT_NEAR(CoverMassCoeffByCover(0.3), byCover, 1e-12);
    EXPECT_NEAR(CoverMassCoeffByEffect(0.5), byEffect, 1e-12);
    EXPECT_EQ(HalfLifeOfDecompCoeff(0.016), halfLife);
    EXPECT_NEAR(DecompCoeffOfHalfLife(43), coeff, 1e-15);
}

TEST(ResidueCoverExternal, ThePublishedCoverRelationGivesBackTheTablesCover) {
    // cover = 1 - exp(-alpha M) with alpha from the row 30 % at 1000 lb/ac (within 1e-9).
    const double alpha = CoverMassCoeffOfRow(0.3, 1000);
    EXPECT_NEAR(1 - std::exp(-alpha * 1000), 0.3, 1e-9);
}
