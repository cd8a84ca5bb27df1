// The trapping efficiencies of impoundments against python's math: ln(x) / 0.0943 for the
// clean-up of old flow-path objects and ln(x) / 0.0973 for the start function, for the five
// outlet classes, each of the latter mapped back to its own class by the interlock.
#include <gtest/gtest.h>

#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "science/slope/hyd_elements.h"
#include "tests/science/slope/hyd_core.h"
#include "tests/science/slope/slope_core.h"
#include "tests/support/test_env.h"

namespace {

// Has python divide the logarithms of five constants by two divisors and compares the results with
// the percentages that two code paths store in HYD_ELEMENT_TRAP_EFF. One flow-path object goes
// through RunObjFn as it stands; the other is set back to an old version and handed to
// HydElementFlowPathCleanupFn. The order of this table ties everything together: entry i is the
// class of row i in both objects and belongs to line i of python's output.
constexpr const char* kClasses[] = {"HYD_ELEM_IMPOUND_SDR_6_4", "HYD_ELEM_IMPOUND_SDR_10", "HYD_ELEM_IMPOUND_SDR_15",
                                    "HYD_ELEM_IMPOUND_SDR_20", "HYD_ELEM_IMPOUND_SDR_25"};

/// A stored flow-path object of five impoundments, one per outlet class, opened.
CFileObj* FiveImpoundments(testenv::SlopeCore& catalog, const std::string& name) {
    // Types and classes are parallel lists, so row i of the record is an impoundment of class
    // kClasses[i].
    const std::vector<std::string> types(5, "HYD_ELEMENT_TYPE_IMPOUNDMENT");
    const std::string record = testenv::FlowPathObjectRecord(20231213, types, {std::begin(kClasses), std::end(kClasses)});
    return catalog.File("hydraulic-element-flow-paths\\" + name, record.c_str());
}

}  // namespace

TEST(HydElementsExternal, EfficienciesAgreeWithPythonAndMapBackToTheirClasses) {
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    // The format %.17g prints enough digits to give a double back exactly, so the 1e-12 tolerances
    // below measure the C++ results and not the text. For k = 10000 the logarithm is 9.2103, which
    // makes the first line about 97.67 and 94.66.
    const std::string script = testenv::WriteFile("hyd/efficiencies.py",
                                                  "import math\n"
                                                  "for k in (10000, 5900, 3500, 2300, 1700):\n"
                                                  "    print('%.17g %.17g' % (math.log(k) / 0.0943, math.log(k) / 0.0973))\n");
    testenv::CommandResult result = testenv::Run("python3 '" + script + "'");
    ASSERT_EQ(result.exitCode, 0) << result.output;

    testenv::SlopeCore catalog;
    ASSERT_TRUE(catalog.Started());
    CFileObj* current = FiveImpoundments(catalog, "current");
    ASSERT_NE(current, nullptr);
    current->RunObjFn();
    CFileObj* old = FiveImpoundments(catalog, "old");
    ASSERT_NE(old, nullptr);
    // The record was made with 20231213, so the object has to be turned into an old one by hand
    // before the clean-up function is called on it.
    old->SetDataScienceVersion(20050224);
    HydElementFlowPathCleanupFn(old);
    CAttr* started = testenv::SlopeCore::Param(current, "HYD_ELEMENT_TRAP_EFF");
    CAttr* cleaned = testenv::SlopeCore::Param(old, "HYD_ELEMENT_TRAP_EFF");

    std::istringstream lines(result.output);
    for (int i = 0; i < 5; ++i) {
        double older = 0, newer = 0;
        ASSERT_TRUE(lines >> older >> newer) << result.output;
        EXPECT_NEAR(cleaned->GetFloat(i, 0, kVariantInterval, "U_PERCENT"), older, 1e-12) << kClasses[i];
        const double efficiency = started->GetFloat(i, 0, kVariantInterval, "U_PERCENT");
        EXPECT_NEAR(efficiency, newer, 1e-12) << kClasses[i];
        CAttr* classes = testenv::SlopeCore::Param(current, "HYD_ELEMENT_IN_PATH_IMPOUND_SDR");
        // Each row starts from the 6_4 class, so for rows 1 to 4 the expected class can only come
        // from the interlock.
        classes->SetStr("HYD_ELEM_IMPOUND_SDR_6_4", i, 0, kVariantInterval, nullptr);
        // The interlock is called with the attribute and the object but no row, so the row is
        // chosen through the attribute's current index.
        started->SetCurIndex(i, 0, 0);
        InterlockHydElemEff(started, current);
        EXPECT_EQ(classes->GetStr(i), kClasses[i]) << "the interlock's class of " << efficiency;
        // Python's own number goes through the class lookup too, which checks the mapping without
        // the stored value in between.
        EXPECT_EQ(ImpoundClassOfEfficiency(newer), kClasses[i]) << "python's efficiency";
    }
}
