// The deposition integration of the sediment path solver against the closed form that python
// evaluates: one class, no detachment and constant discharge give dG/dx = (c v / q)(Tc - G),
// so G(x) = Tc + (g_in - Tc) exp(-c v x / q).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "science/erosion/sed_path.h"
#include "science/common/seg_state.h"
#include "tests/support/test_env.h"

// Python evaluates the closed form for each case first; the solver then runs the same numbers over
// one 100 ft segment, and its outgoing load is compared. The loads exceed the capacities, so each
// case deposits. The first has exponent 3 * 2e-4 * 100 / 0.03 = 2, giving 10 + 40 * exp(-2), about
// 15.41.
TEST(SedPathExternal, DepositionOverAHundredFeetFollowsTheExponentialDecay) {
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    struct Case {
        double velocity, discharge, capacity, load;
    };
    const Case cases[] = {{2e-4, 0.03, 10, 50}, {1e-3, 0.05, 4, 30}, {2.6e-5, 0.01, 0.5, 12}};
    std::string script = "import math\n";
    for (const Case& c : cases) {
        std::ostringstream line;
        // Seventeen digits carry a double through text unchanged.
        line.precision(17);
        line << "print(repr(" << c.capacity << " + (" << c.load << " - " << c.capacity << ") * math.exp(-3 * "
             << c.velocity << " * 100 / " << c.discharge << ")))\n";
        script += line.str();
    }
    const std::string path = testenv::WriteFile("sed_path/decay.py", script);
    const testenv::CommandResult result = testenv::Run("python3 '" + path + "'");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::istringstream lines(result.output);
    std::vector<double> expected;
    for (double x; lines >> x;) expected.push_back(x);
    ASSERT_EQ(expected.size(), std::size(cases));

    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        // A fresh state for each case keeps results from carrying over.
        CSegStuff st(1);
        st.sedimentApproach = "SEDIMENT_APPROACH_BY_SEGMENT";
        st.pathKind = "SED_CALC_PATH_PROFILE";
        st.classCount = 1;
        st.classDetachedFraction.SetSize(1);
        st.classDetachedFraction[0] = 1;
        st.slotFallVelocity[0] = c.velocity;
        st.slotFraction[0] = 1;
        st.segment = 0;
        st.top = 0;
        st.bottom = 100;
        st.sectionBottom = 100;
        // Equal values at top and bottom keep discharge and capacity constant, which the closed
        // form requires.
        st.dischargeTop = st.dischargeBottom = c.discharge;
        st.transportTop = st.transportBottom = c.capacity;
        st.depositionCoeff = 3;
        st.loadIn = c.load;
        // Starts at 1 so that the 0 checked afterwards must come from the solver.
        st.erodingFraction = 1;
        SedCalcPathSetup(st, 1, 0);
        EXPECT_EQ(st.erodingFraction, 0) << k;
        // The tolerance is 0.5 % of the expected load.
        EXPECT_NEAR(st.loadOut, expected[k], 0.005 * expected[k]) << k;
    }
}
