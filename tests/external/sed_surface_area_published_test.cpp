// The specific surface area of the sediment leaving a segment against the published surface
// areas of the primary particles (clay 20, silt 4, sand 0.05 m2/g): sediment of pure clay has
// 20 m2/g, and a mix of 20 % clay, 60 % silt and 20 % sand without organic matter the weighted
// sum python evaluates, 6.41 m2/g.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "framework/catalog/attr.h"
#include "tests/science/erosion/sed_days.h"
#include "tests/support/test_env.h"

namespace {

struct SedSurfaceAreaPublished : testenv::SedDaysTest {};

TEST_F(SedSurfaceAreaPublished, PureClayAndAMixGiveThePublishedWeightedAreas) {
    ASSERT_NO_FATAL_FAILURE(Profile(2, 2, {"SEG_SIM_DAY_SSA"}, {"SEG_SIM_DAY_SED_DEL", "SEG_SIM_DAY_PARTICLE_FRAC"}));
    ASSERT_NO_FATAL_FAILURE(Bins(21));
    // Segment 0 carries bin 0 of pure clay, segment 1 bin 5 of the mix.
    const double mix[4] = {0.2, 0.6, 0.2, 0};
    const char* tracked[4] = {"SEG_SIM_DAY_SED_CLASS_CLAY_FRAC", "SEG_SIM_DAY_SED_CLASS_SILT_FRAC",
                              "SEG_SIM_DAY_SED_CLASS_SAND_FRAC", "SEG_SIM_DAY_SED_CLASS_OM_FRAC"};
    for (int t = 0; t < 4; ++t)
        Fill(tracked[t], [&, t](int row, int) { return row < days ? (t == 0 ? 1.0 : 0.0) : mix[t]; }, "U_FRACTION");
    Fill("SEG_SIM_DAY_SED_DEL", [](int, int) { return 1.0; }, "U_TON_P_AC");
    FillRun("SEG_SIM_DAY_PARTICLE_FRAC", [this](int row, int k) { return k == (row < days ? 0 : 5) ? 1.0 : 0.0; },
            "U_FRACTION");
    for (int d = 0; d < days; ++d) EXPECT_NEAR(At("SEG_SIM_DAY_SSA", d, 0, "U_M2_P_G"), 20, 1e-12) << d;

    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    const std::string program = "areas = {'clay': 20.0, 'silt': 4.0, 'sand': 0.05}\n"
                                "mix = {'clay': 0.2, 'silt': 0.6, 'sand': 0.2}\n"
                                "print('%.17g' % sum(areas[k] * mix[k] for k in areas))\n";
    const testenv::CommandResult result =
        testenv::Run("python3 '" + testenv::WriteFile("sed_surface_area/mix.py", program) + "'");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::istringstream lines(result.output);
    double expected = 0;
    ASSERT_TRUE(lines >> expected) << result.output;
    EXPECT_NEAR(expected, 6.41, 1e-12);
    for (int d = 0; d < days; ++d) EXPECT_NEAR(At("SEG_SIM_DAY_SSA", d, 1, "U_M2_P_G"), expected, 1e-12) << d;
}

}  // namespace
