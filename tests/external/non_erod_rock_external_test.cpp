// The non-erodible and rock cover against python's math: the wear C 0.5^(n/H) of one addition
// and of a blended second one, and the rock record's coefficient -ln(1 - c0)/m0.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "science/residue/non_erod_cover.h"
#include "science/residue/rock_cover.h"
#include "tests/support/test_env.h"

// Recomputes in python the cover left by NonErodRun and the coefficient of RockRecordNew. The
// first run has one addition, the second has another added on day 365 while part of the first is
// left. Python's values are read in the order the script prints them, then compared with single
// days of the two output arrays.
TEST(NonErodRockExternal, WearAndRockCoefficientAgreeWithPython) {
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    // On day 365 the first cover has halved to 50. The blended half-life weights each half-life by
    // its cover, (30 * 40 + 365 * 50) / 90 = 216.1, cut to 216, and the joint cover is 50 + 40 -
    // 50 * 40 / 100 = 70.
    const std::string script = testenv::WriteFile(
        "residue/non_erod.py",
        "import math\n"
        "for n in (0, 365, 730):\n"
        "    print('%.17g' % (100 * 0.5 ** (n / 365)))\n"
        "left = 100 * 0.5 ** (365 / 365)\n"
        "h = int((30 * 40 + 365 * left) / (left + 40))\n"
        "c = left + 40 - left * 40 / 100\n"
        "print(h)\n"
        "for n in (0, 10, 100):\n"
        "    print('%.17g' % (c * 0.5 ** (n / h)))\n"
        "print('%.17g' % (-math.log(1 - 0.2) / 10000))\n"
        "print('%.17g' % (-math.log(1 - 0.9999) / 10000))\n");
    const testenv::CommandResult result = testenv::Run("python3 '" + script + "'");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::istringstream lines(result.output);
    std::vector<double> first(3), blended(3);
    int halfLife = 0;
    double coeff = 0, fullCoeff = 0;
    ASSERT_TRUE(lines >> first[0] >> first[1] >> first[2] >> halfLife >> blended[0] >> blended[1] >> blended[2] >>
                coeff >> fullCoeff)
        << result.output;

    NonErodOp add;
    add.cover = 100;
    add.halfLife = 365;
    NonErodOp second;
    second.day = 365;
    second.cover = 40;
    second.halfLife = 30;
    // Each array is as long as the day count passed to its run: days 0 to 730 cover two
    // half-lives, and days 0 to 465 end 100 days after the second addition.
    std::vector<double> alone(731), both(466), perm(731);
    CNonErodState one;
    NonErodRun(one, {add}, 0, 731, 731, alone.data(), perm.data());
    CNonErodState two;
    NonErodRun(two, {add, second}, 0, 466, 466, both.data(), perm.data());
    EXPECT_NEAR(alone[0], first[0], 1e-12);
    EXPECT_NEAR(alone[365], first[1], 1e-12);
    EXPECT_NEAR(alone[730], first[2], 1e-12);
    EXPECT_EQ(two.halfLife, halfLife);
    EXPECT_NEAR(both[365], blended[0], 1e-12);
    EXPECT_NEAR(both[375], blended[1], 1e-12);
    EXPECT_NEAR(both[465], blended[2], 1e-12);
    EXPECT_NEAR(RockRecordNew(0.2, 10000, 26)->coverMassCoeff, coeff, 1e-18);
    // A cover of 1 would need the logarithm of 0, which is not finite, so python uses 0.9999 and
    // gets about 9.21e-4.
    EXPECT_NEAR(RockRecordNew(1.0, 10000, 26)->coverMassCoeff, fullCoeff, 1e-18) << "a full cover is taken as 99.99 %";
}
