// A soil's particle classes checked against what nobody here wrote: the published classes of a
// soil of 20 % clay, 60 % silt and 20 % sand, and python's Stokes law in SI units for the
// settling of its clay and silt.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "framework/catalog/fn.h"
#include "tests/science/soil/soil_core.h"
#include "tests/support/test_env.h"

namespace {

using testenv::SoilCore;

// Sets up one soil with a known texture and runs its particle function before each test, so the
// tests only read the resulting attributes. Values collects an attribute's elements in a requested
// unit, which lets one test compare percent and millimetres and the other metres per second.
// Element order matters throughout: clay, silt, sand, small aggregate, large aggregate.
struct PublishedClasses : ::testing::Test {
    SoilCore catalog;
    CFileObj* soil = nullptr;
    // A fatal assertion here makes GoogleTest skip the test body, so the tests can use soil
    // without checking it.
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        soil = catalog.Soil("published");
        ASSERT_NE(soil, nullptr);
        // The arguments are sand, silt and clay, then the very fine part of the sand and the rest
        // of it: 5 + 15 = 20.
        SoilCore::Texture(soil, 20, 60, 20, 5, 15);
        SoilCore::Put(soil, "ORGANIC_MATTER", 2);
        CFn* fn = soil->FnInstances().FindOrCreate("FN_PARTICLE_FRACTIONS");
        ASSERT_NE(fn, nullptr);
        ASSERT_GE(fn->Calc(nullptr, 0), 0);
    }
    std::vector<double> Values(const char* name, const char* unit) {
        std::vector<double> values;
        CAttr* attr = SoilCore::Param(soil, name);
        for (int i = 0; i < attr->GetSize(); ++i)
            values.push_back(attr->GetFloat(i, 0, kVariantInterval, unit));
        return values;
    }
};

TEST_F(PublishedClasses, FractionsDiametersAndDensitiesOfASiltLoam) {
    struct Class {
        const char* name;
        double fraction, diameter, gravity;
    };
    // The five fractions add up to 1: 0.052 + 0.240 + 0.0655 + 0.360 + 0.2825.
    const Class published[] = {{"primary clay", 0.052, 0.002, 2.60},
                               {"primary silt", 0.240, 0.010, 2.65},
                               {"primary sand", 0.0655, 0.200, 2.65},
                               {"small aggregate", 0.360, 0.030, 1.80},
                               {"large aggregate", 0.2825, 0.40, 1.60}};
    const std::vector<double> fractions = Values("PARTICLE_FRAC", "U_PERCENT");
    const std::vector<double> diameters = Values("PARTICLE_FRAC_DIA", "U_MM");
    const std::vector<double> gravities = Values("PARTICLE_FRAC_SG", nullptr);
    ASSERT_EQ(fractions.size(), 5u);
    for (int k = 0; k < 5; ++k) {
        // The attribute is read in percent, so 0.0655 becomes 6.55 and the tolerance of 0.05
        // equals 0.0005 as a fraction.
        EXPECT_NEAR(fractions[k], 100 * published[k].fraction, 0.05) << published[k].name;
        EXPECT_NEAR(diameters[k], published[k].diameter, 1e-9) << published[k].name;
        EXPECT_NEAR(gravities[k], published[k].gravity, 1e-9) << published[k].name;
    }
}

TEST_F(PublishedClasses, ClayAndSiltSettleByStokesLawInMetresPerSecond) {
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    // The water of the sediment relations, 1.21e-5 ft2/s, and g in SI.
    const std::string path = testenv::WriteFile("particles/stokes_si.py",
                                                "g, nu = 9.80665, 1.21e-5 * 0.3048 ** 2\n"
                                                "for sg, mm in ((2.6, 0.002), (2.65, 0.01)):\n"
                                                "    d = mm / 1000\n"
                                                "    print(repr(g * (sg - 1) * d * d / (18 * nu)))\n");
    const testenv::CommandResult result = testenv::Run("python3 '" + path + "'");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::vector<double> stokes;
    std::istringstream lines(result.output);
    for (double v; lines >> v;) stokes.push_back(v);
    ASSERT_EQ(stokes.size(), 2u);
    const std::vector<double> velocities = Values("PARTICLE_FRAC_FALL_VEL", "U_M_P_SEC");
    // The script prints clay first and silt second, matching elements 0 and 1. The speeds are
    // tiny, about 3.1e-6 and 8.0e-5 m/s, so the tolerance is relative; a fixed one could hide a
    // large error in the clay.
    for (int k = 0; k < 2; ++k) EXPECT_NEAR(velocities[k], stokes[k], 1e-4 * stokes[k]) << k;
}

}  // namespace
