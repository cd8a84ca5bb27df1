// The simulation length against python's math.lcm: for random sets of rotating durations from 1
// to 100 whose least common multiple lies within the cap, the alternative's years are that
// multiple, and so are the main function's when it lies within its 20 tries.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "science/simulation/sim_duration.h"
#include "tests/science/simulation/sim_duration_core.h"
#include "tests/support/catalog_core.h"

namespace {

using testenv::CatalogCore;

/// Lines "lcm d1 d2 ...": seeded random sets of 2 to 4 durations whose lcm is at most 1000.
const char kScript[] =
    "import math, random\n"
    "random.seed(20231213)\n"
    "found = 0\n"
    "while found < 60:\n"
    "    durations = [random.randint(1, 100) for _ in range(random.randint(2, 4))]\n"
    "    years = math.lcm(*durations)\n"
    "    if years <= 1000:\n"
    "        print(years, *durations)\n"
    "        found += 1\n";

TEST(SimDurationExternal, RotatingYearsArePythonsLeastCommonMultiple) {
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    const std::string script = testenv::WriteFile("simulation/lcm.py", kScript);
    testenv::CommandResult result = testenv::Run("python3 '" + script + "'");
    ASSERT_EQ(result.exitCode, 0) << result.output;

    CatalogCore catalog{testenv::SimDurationCatalog(true)};
    ASSERT_TRUE(catalog.Started());
    catalog.core.SetState(DLLSTATE_APPRUNNING);
    CSubObj* slope = catalog.Obj("SLOPE", "profiles\\s");
    CAttr* axis = CatalogCore::Attr(slope, "DAY_IN_SIM");
    CAttr* layers = CatalogCore::Attr(slope, "MAN_LAYER");
    CAttr* durations = CatalogCore::Attr(slope, "MAN_DURATION");
    std::istringstream lines(result.output);
    std::string line;
    int sets = 0, withinTries = 0;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        int lcm = 0, duration = 0;
        std::vector<int> set;
        fields >> lcm;
        while (fields >> duration) set.push_back(duration);
        SCOPED_TRACE(line);
        layers->SetDimSize(static_cast<int>(set.size()));
        for (int i = 0; i < static_cast<int>(set.size()); ++i)
            durations->SetFloat(set[i], i, 0, kVariantInterval, nullptr);
        axis->SetCalcFn("FN_SIMULATION_DURATION_2");
        ASSERT_EQ(axis->GetFn()->Calc(nullptr, 0), 1);
        EXPECT_EQ(axis->GetCount(), lcm * 365) << "the alternative";
        axis->SetCalcFn("FN_SIMULATION_DURATION");
        ASSERT_EQ(axis->GetFn()->Calc(nullptr, 0), 1);
        const int longest = *std::max_element(set.begin(), set.end());
        if (lcm <= 20 * longest) {
            EXPECT_EQ(axis->GetCount(), lcm * 365) << "the main function";
            ++withinTries;
        }
        ++sets;
    }
    EXPECT_EQ(sets, 60);
    EXPECT_GT(withinTries, 0);
}

}  // namespace
