// The daily residue calculation of a fallow against python: after the disking the flat residue
// decays by the published first-order decay over the stored daily limits, M_d = M_after *
// exp(-k * sum L), and its cover follows the published cover-mass relation with the cover
// factor the disking left, 1 - exp(-a * c * M_d); the stored cover agrees to 1e-9.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/science/residue/fallow_profile.h"
#include "tests/external/python_numbers.h"
#include "tests/support/test_env.h"

namespace {

using testenv::ManagementCore;
using testenv::PythonList;
using testenv::PythonNumber;

TEST(ResSegCalcExternal, TheFallowsFlatCoverAfterTheDiskingFollowsFirstOrderDecayAndTheCoverMassRelation) {
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    ManagementCore catalog;
    ASSERT_TRUE(catalog.Started());
    catalog.core.SetState(DLLSTATE_APPRUNNING);
    CFileObj* slope = nullptr;
    ASSERT_NO_FATAL_FAILURE(testenv::StoreFallow(catalog, slope));
    CAttr* mass = ManagementCore::Param(slope, "SEG_SIM_DAY_COVER_MASS_SUM");
    CAttr* cover = ManagementCore::Param(slope, "SEG_SIM_DAY_FRAC_SURF_COVER");
    CAttr* limit = ManagementCore::Param(slope, "SEG_SIM_DAY_DECOMP_LIMIT");
    const int days = ManagementCore::Param(slope, "DAY_IN_SIM")->GetSize();
    const int disking = testenv::kFallowDiskDay;
    std::vector<double> limits;
    for (int d = disking + 1; d < days; ++d) limits.push_back(limit->GetFloat(d, 0, kVariantInterval, "U_FRACTION"));
    const double after = mass->GetFloat(disking, 0, kVariantInterval, "U_POUND_P_AC");
    const double a = testenv::kFallowCoverMass;
    const double factor = -std::log(1 - cover->GetFloat(disking, 0, kVariantInterval, "U_FRACTION")) / (a * after);
    ASSERT_GT(after, 100);

    const std::string script = testenv::WriteFile(
        "residue/fallow_cover.py",
        "import math\n"
        "L = " + PythonList(limits) + "\n"
        "m = " + PythonNumber(after) + "\n"
        "for l in L:\n"
        "    m *= math.exp(-" + PythonNumber(testenv::kFallowDecomp) + " * l)\n"
        "    print('%.17g' % (1 - math.exp(-" + PythonNumber(a) + " * " + PythonNumber(factor) + " * m)))\n");
    const testenv::CommandResult result = testenv::Run("python3 '" + script + "'");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::istringstream lines(result.output);
    int checked = 0;
    for (int d = disking + 1; d < days; ++d) {
        double expected = 0;
        ASSERT_TRUE(lines >> expected) << result.output;
        EXPECT_NEAR(cover->GetFloat(d, 0, kVariantInterval, "U_FRACTION"), expected, 1e-9) << "day " << d;
        ++checked;
    }
    EXPECT_EQ(checked, days - disking - 1);
}

}  // namespace
