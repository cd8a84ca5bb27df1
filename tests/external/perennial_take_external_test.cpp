// The asymptotic take of the perennial model against python's math: the slow part of a take
// yields excess x 0.75 ** (excess / slow) over a table of takes reaching below a height.
#include <gtest/gtest.h>

#include <sstream>

#include "science/vegetation/perennial/modveg_curves.h"
#include "tests/support/test_env.h"

TEST(PerennialTakeExternal, SlowPartFollowsPythonsPowerOfThreeQuarters) {
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    // available, below height, floor: free 40, slow 40; takes from 45 to 1000 lb/ac (an excess of up to 24
    // times the slow part).
    const std::string script =
        testenv::WriteFile("perennial/take.py",
                           "import math\n"
                           "free, slow = 40.0, 40.0\n"
                           "for take in (45, 50, 60, 80, 120, 200, 440, 1000):\n"
                           "    excess = take - free\n"
                           "    r = excess / slow\n"
                           "    print(take, repr(free + excess * math.pow(0.75, r)))\n");
    testenv::CommandResult result = testenv::Run("python3 '" + script + "'");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::istringstream lines(result.output);
    int rows = 0;
    double take = 0, expected = 0;
    while (lines >> take >> expected) {
        double taken = take;
        PerennAsymptoticTake(&taken, 100, 60, 20);
        // The model's constant is -ln 0.75 to eight places.
        EXPECT_NEAR(taken, expected, 1e-6 * take) << take;
        ++rows;
    }
    EXPECT_EQ(rows, 8);
}
