// The enrichment ratio against the published specific surface areas of the primary particles
// (clay 20, silt 4, sand 0.05 m2/g): a soil of 20 % clay, 60 % silt and 20 % sand without
// organic matter, detached into its classes by the class relations, delivering pure clay has
// the ratio 20 / 6.41 that python evaluates from the published areas.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_array.h"
#include "science/common/particles.h"
#include "tests/science/erosion/sed_days.h"
#include "tests/support/test_env.h"

namespace {

struct EnrichmentPublished : testenv::SedDaysTest {};

TEST_F(EnrichmentPublished, ASiltLoamDeliveringPureClayIsEnrichedTwentyOverSixFortyOne) {
    ASSERT_NO_FATAL_FAILURE(Profile(2, 2, {"SLOPE_ENRICHMENT"}, {"SLOPE_NET_PART_TYPE_FRAC"}));
    CFloatArray fractions(5), clay(5), silt(5), sand(5), organic(5);
    SedClassDistribution(20, 60, 20, 0, fractions, clay, silt, sand, organic);
    const CFloatArray* make[4] = {&clay, &silt, &sand, &organic};
    const char* names[4] = {"SED_NATIVE_PART_CLAY_FRAC", "SED_NATIVE_PART_SILT_FRAC", "SED_NATIVE_PART_SAND_FRAC",
                            "SED_NATIVE_PART_OM_FRAC"};
    Fill("SED_NATIVE_MASS_FRAC", [&](int c, int) { return c < 5 ? fractions[c] : 0; }, "U_FRACTION");
    for (int t = 0; t < 4; ++t) Fill(names[t], [&, t](int c, int) { return c < 5 ? (*make[t])[c] : 0; }, "U_FRACTION");
    Fill("SLOPE_NET_PART_TYPE_MASS_P_WIDTH", [](int t, int) { return t == 0 ? 1.0 : 0.0; });
    FillRun("SLOPE_NET_PART_TYPE_FRAC", [](int t, int) { return t == 0 ? 1.0 : 0.0; }, "U_FRACTION");

    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    const std::string program = "areas = {'clay': 20.0, 'silt': 4.0, 'sand': 0.05}\n"
                                "soil = {'clay': 0.2, 'silt': 0.6, 'sand': 0.2}\n"
                                "native = sum(areas[k] * soil[k] for k in areas)\n"
                                "print('%.17g %.17g' % (native, areas['clay'] / native))\n";
    const testenv::CommandResult result =
        testenv::Run("python3 '" + testenv::WriteFile("enrichment/ratio.py", program) + "'");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::istringstream lines(result.output);
    double native = 0, ratio = 0;
    ASSERT_TRUE(lines >> native >> ratio) << result.output;
    EXPECT_NEAR(native, 6.41, 1e-12);
    // The class relations round the classes' make-up; the whole keeps the soil's to 1e-3.
    EXPECT_NEAR(At("SLOPE_NATIVE_SSA", 0, 0, "U_M2_P_G"), native, 6.41e-3);
    EXPECT_NEAR(At("SLOPE_SED_SSA", 0, 0, "U_M2_P_G"), 20, 1e-12);
    EXPECT_NEAR(At("SLOPE_ENRICHMENT", 0, 0, "U_FRACTION"), ratio, ratio * 1e-3);
}

}  // namespace
