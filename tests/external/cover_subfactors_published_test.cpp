// The canopy and roughness subfactors against the published relations as python evaluates them:
// the canopy subfactor 1 - Fc exp(-0.34 H), H in metres, over a grid of covers and heights
// equals the old canopy method (0.34 x 0.3048 = 0.103632 per foot) within 1e-12; the
// random-roughness subfactor exp(-0.66 (Ru - 0.24)), Ru in inches, agrees with the roughness
// subfactor of a settled surface (base and cycle roughness 6 mm, the whole roughness counted)
// within 1 % from 6 to 100 mm.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "science/residue/roughness.h"
#include "science/residue/seg_canopy.h"
#include "tests/support/test_env.h"

namespace {

testenv::CommandResult Python(const char* file, const std::string& program) {
    return testenv::Run("python3 '" + testenv::WriteFile(file, program) + "'");
}

}  // namespace

TEST(CoverSubfactorsPublished, CanopySubfactorOverAGridEqualsTheOldMethod) {
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    const testenv::CommandResult result = Python("cover_subfactors/canopy.py",
                                                 "import math\n"
                                                 "for i in range(11):\n"
                                                 "    for h in (0, 0.5, 1, 2, 3.5, 5, 10, 20, 50):\n"
                                                 "        fc = i / 10\n"
                                                 "        print(i, h, '%.17g' % (1 - fc * math.exp(-0.34 * h * 0.3048)))\n");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::istringstream lines(result.output);
    int i = 0, rows = 0;
    double h = 0, published = 0;
    while (lines >> i >> h >> published) {
        ++rows;
        EXPECT_NEAR(CanopySubfactor(i * 10.0, h, 0.3, false), published, 1e-12) << i << " " << h;
    }
    EXPECT_EQ(rows, 99);
}

TEST(CoverSubfactorsPublished, RoughnessSubfactorWithinOnePercentFrom6To100Millimetres) {
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    const testenv::CommandResult result = Python("cover_subfactors/roughness.py",
                                                 "import math\n"
                                                 "for mm in range(6, 101):\n"
                                                 "    print(mm, '%.17g' % math.exp(-0.66 * (mm / 25.4 - 0.24)))\n");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    CRoughnessStuff settled;
    RoughStateInit(settled, 6, 1, 1);
    std::istringstream lines(result.output);
    int mm = 0, rows = 0;
    double published = 0;
    while (lines >> mm >> published) {
        ++rows;
        EXPECT_NEAR(RoughSubfactor(settled, mm) / published, 1, 0.01) << mm << " mm";
    }
    EXPECT_EQ(rows, 95);
}
