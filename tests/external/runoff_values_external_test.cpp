// Python checks the daily runoff values against the published relations: Manning's equation
// q = 1.49 / n y^(5/3) S^(1/2) (S the sine of the slope angle) carries the discharge that enters
// a strip at the flow depth stored for it, and the curve-number equation
// Q = (P - lambda S)^2 / (P - lambda S + S) gives the varied storm's runoff of the first segment
// for lambda 0.2 and 0.05.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "tests/science/hydrology/runoff_core.h"
#include "tests/support/test_env.h"

namespace {

using testenv::RunoffValues;
using testenv::SlopeCore;

std::string Exact(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

/// What python prints for the script; a failure of the test when it does not run.
double Python(const std::string& name, const std::string& script) {
    const std::string path = testenv::WriteFile("runoff/" + name + ".py", script);
    const testenv::CommandResult result = testenv::Run("python3 '" + path + "'");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    std::istringstream text(result.output);
    double value = NAN;
    text >> value;
    return value;
}

using RunoffValuesExternal = RunoffValues;

TEST_F(RunoffValuesExternal, ManningsEquationCarriesTheDischargeAtTheStoredStripDepth) {
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    cn = {80, 60, 80};
    n = {0.05, 0.3, 0.05};
    Segments();
    const double qIn = Day("SEG_SIM_DAY_DESIGN_STORM_DISCHARGE", 0, testenv::kDischargeUnit)[0];
    const double depth = Day("SEG_SIM_DAY_STRIP_FLOW_DEPTH", 0, "U_FOOT")[1];
    ASSERT_GT(depth, 0);
    const double q = Python("manning", "import math\n"
                                       "s = math.sin(math.atan(0.06))\n"
                                       "print(repr(1.49 / 0.3 * " + Exact(depth) + " ** (5 / 3) * math.sqrt(s)))\n");
    EXPECT_NEAR(q / qIn, 1, 1e-9);
}

TEST_F(RunoffValuesExternal, TheCurveNumberEquationGivesTheVariedRunoff) {
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    for (double lambda : {0.2, 0.05}) {
        CAttr* coeff =
            SlopeCore::Param(slope, "#RD:SLOPE_COEFF_OBJ_PTR:#RD:COEFF_EROVAN_MODEL_PTR:ERV_COEFF_CN_INITIAL_ABSTRACTION_COEFF");
        ASSERT_NE(coeff, nullptr);
        coeff->SetFloat(lambda, 0, 0, kVariantInterval, nullptr);
        AnnounceChange(coeff);
        catalog.Run();
        // Day 1 has no erosivity: only the varied storm runs off; the first segment carries e x l.
        const double runoff = Day("SEG_SIM_DAY_VARIED_DISCHARGE", 1, testenv::kDischargeUnit)[0] / 50 * 43200;
        const double expected = Python("cn", "p = (0.127 * 100) ** 0.662\n"
                                             "s = 1000 / 80 - 10\n"
                                             "ia = " + Exact(lambda) + " * s\n"
                                             "print(repr((p - ia) ** 2 / (p - ia + s)))\n");
        EXPECT_NEAR(runoff, expected, 1e-9 * expected) << "lambda " << lambda;
    }
}

}  // namespace
