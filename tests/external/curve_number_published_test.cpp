// The design-storm runoff of a segment's day against the published curve-number runoff: the
// storm is the climate's 10-year 24-hour depth (the day's erosivity above its cap), so the
// runoff is the published table's at lambda 0.2 (within 0.01 in); at lambda 0.05 it is the
// published equation (P - Ia)^2 / (P - Ia + S) as python evaluates it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/catalog_flags.h"
#include "framework/catalog/catalog_loader.h"
#include "science/hydrology/design_storm_runoff.h"
#include "tests/framework/catalog/ptr_core.h"
#include "tests/support/test_env.h"

namespace {

using testenv::PtrCore;

struct Storm {
    double cn, depth, published;
};
/// The published table: curve number, storm depth (in) and runoff (in) at lambda 0.2.
constexpr Storm kPublished[] = {{80, 3.0, 1.25}, {90, 3.0, 1.98}, {70, 4.0, 1.33}, {60, 5.0, 1.30}, {80, 5.0, 2.89}};

CAttr* Param(CSubObj* object, const char* name) { return object->GetAttr(name, GA_CREATE | GA_BOUND); }

/// The runoff of a day whose erosivity lies above the cap of a climate of the 10-year depth.
double DayRunoff(CSubObj* slope, double depth, double lambda, double cn) {
    CSubObj* climate = Param(slope, "CLIMATE_PTR")->GetObj(0);
    Param(climate, "10_YR_24_HR_PPT")->SetFloat(depth, 0, 0, kVariantInterval, "U_INCH");
    slope->GetAttr("#RD:SLOPE_COEFF_OBJ_PTR:#RD:COEFF_EROVAN_MODEL_PTR:ERV_COEFF_CN_INITIAL_ABSTRACTION_COEFF",
                   GA_CREATE | GA_BOUND)
        ->SetFloat(lambda, 0, 0, kVariantInterval, nullptr);
    return RunoffRainfallDepth(slope, 0, 0, true, cn, 1e6);
}

}  // namespace

TEST(CurveNumberPublished, TheTwentyFourHourStormGivesThePublishedRunoff) {
    PtrCore catalog{std::string(ModelCatalogText())};
    ASSERT_TRUE(catalog.Started());
    CSubObj* climate = catalog.File("climates\\published");
    CSubObj* slope = catalog.File("profiles\\published");
    ASSERT_TRUE(climate && slope);
    Param(slope, "SEGMENT")->SetDimSize(1);
    Param(slope, "DAY_IN_SIM")->SetDimSize(1);
    Param(slope, "SEG_SIM_DAY_EROSIVITY")->SetFloat(50, 0, 0, kVariantInterval, nullptr);
    Param(slope, "CLIMATE_PTR")->SetStr("climates\\published", 0, 0, kVariantInterval, nullptr);
    Param(climate, "RUNOFF_RAINFALL_CHOICE")
        ->SetStr("RUNOFF_RAINFALL_CHOICE_10_YR_24_HR", 0, 0, kVariantInterval, nullptr);

    for (const Storm& s : kPublished)
        EXPECT_NEAR(DayRunoff(slope, s.depth, 0.2, s.cn), s.published, 0.01) << s.cn << " " << s.depth;

    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    std::string program = "for cn, p in ((80, 3.0), (90, 3.0), (70, 4.0), (60, 5.0), (80, 5.0)):\n"
                          "    s = 1000.0 / cn - 10\n"
                          "    ia = 0.05 * s\n"
                          "    print('%.17g' % ((p - ia) ** 2 / (p - ia + s)))\n";
    const testenv::CommandResult result =
        testenv::Run("python3 '" + testenv::WriteFile("curve_number/lambda.py", program) + "'");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::istringstream lines(result.output);
    for (const Storm& s : kPublished) {
        double expected = 0;
        ASSERT_TRUE(lines >> expected) << result.output;
        EXPECT_NEAR(DayRunoff(slope, s.depth, 0.05, s.cn), expected, 1e-12) << s.cn << " " << s.depth;
    }
}
