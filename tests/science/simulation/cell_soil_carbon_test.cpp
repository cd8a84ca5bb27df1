// The soil-carbon summary of a cell through the engine on the real catalog: the cells of a
// stored profile switched to cells, soil carbon switched on through the edit road on the
// profile, the combination's daily organic matter and decay coefficient and the climate's
// degree days held; checked against python's evaluation of the same formulas.
#include "science/simulation/cell_soil_carbon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/day_columns.h"
#include "science/common/outputs.h"
#include "science/simulation/sim_cells.h"
#include "tests/science/simulation/cell_build_core.h"
#include "tests/science/simulation/cell_chain_fixture.h"
#include "tests/support/test_env.h"

namespace {

using testenv::ManagementCore;

constexpr const char* kOutputs[] = {"CELL_CQESTR_A3_VAL", "CELL_CQESTR_ANNUAL_SOM_ADD", "CELL_CQESTR_ANNUAL_CDD",
                                    "CELL_CQESTR_STABLE_SOM", "CELL_CQESTR_SOM_AT_DESIRED_TIME"};
constexpr double kDegreeDays = 36.5;  ///< the climate's year: 0.1 a day

CAttr* Param(CSubObj* object, const char* name) { return ManagementCore::Param(object, name); }

void Hold(CSubObj* object, const char* name, const std::vector<double>& values, const char* unit) {
    CAttr* attr = Param(object, name);
    attr->SetCalcFn("");
    WriteValues(attr, values, unit);
    AnnounceChange(attr);
}

/// Soil carbon switched on for the profile through the edit road.
void CarbonOn(CFileObj* slope) {
    CSubObj* carbon = Param(slope, "SLOPE_CQESTR_OBJ_PTR")->GetObj(0);
    ASSERT_NE(carbon, nullptr);
    ASSERT_EQ(Param(carbon, "CQESTR_DO_CALC")->DoCmdSetStr("Yes", 0, 0, -2, nullptr), 1);
}

struct CellSoilCarbon : testenv::CellChain {
    CSubObj* cell = nullptr;
    CSubObj* combo = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Build("carbon", {100}, {6}, CarbonOn));
        cell = cells[0];
        combo = combos[0];
        CSubObj* climate = Param(cell, "CELL_CLIMATE_PTR")->GetObj(0);
        ASSERT_NE(climate, nullptr);
        Hold(climate, "DAILY_CQESTR_DEGREE_DAYS", std::vector<double>(365, kDegreeDays / 365), "U_CQESTR_DEGREE_DAYS");
        for (const char* output : kOutputs) Param(cell, output);
        catalog.Run();
    }
    /// The combination's days of management, each adding the day's share of add a year and
    /// holding the organic matter given, under the decay coefficient.
    void Days(int n, double addPerYear, double organicMatter, double a3) {
        CAttr* days = Param(combo, "COMBO_MAN_INSTANCE_DAY_IN_MAN");
        days->SetCalcFn("");
        days->SetDimSize(n);
        AnnounceChange(days);
        Hold(combo, "MAN_DAY_CQESTR_SOM_MASS_ADD", std::vector<double>(n, addPerYear / 365), "U_POUND_P_AC");
        Hold(combo, "MAN_DAY_CQESTR_FULL_DEPTH_SOM", std::vector<double>(n, organicMatter), "U_POUND_P_AC");
        Hold(combo, "COMBO_CQESTR_A3_VAL", {a3}, "U_NONE");
    }
    void Future(double years) {
        CSubObj* control = Param(combo, "COMBO_SIM_CNTRL_PTR")->GetObj(0);
        ASSERT_NE(control, nullptr);
        CSubObj* carbon = Param(control, "SIM_CNTRL_CQESTR_OBJ_PTR")->GetObj(0);
        ASSERT_NE(carbon, nullptr);
        ASSERT_GE(Param(carbon, "CQESTR_DESIRED_TIME_IN_FUTURE")->DoCmdSetStr(std::to_string(years).c_str(), 0, 0, -2,
                                                                            "U_YEARS"),
                  0);
    }
    double Out(const char* name, const char* unit = nullptr) { return Param(cell, name)->GetFloat(0, 0, kVariantInterval, unit); }
};

/// Each case: its days, yearly addition, organic matter, a3 and time ahead, and what the cell
/// holds; stable and future as python computes them (nan: the no value).
TEST_F(CellSoilCarbon, TheYearsTheStableAndTheFutureOrganicMatterAgreeWithPython) {
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    const double q = -0.5, a3 = q / kDegreeDays;
    struct Case {
        int days;
        double add, organicMatter, a3, ahead;  ///< add: a year's addition at the daily rate
    };
    const Case cases[] = {
        {730, 1000, 2000, a3, 0},  // two years; at time 0 the mean itself
        {547, 1000, 2000, a3, 3},  // one year: the whole addition of 547 days
        {548, 1000, 2000, a3, 3},  // two years
        {365, 1000, 5000, a3, 4},  // a mean above the stable value decays towards it
        {365, 1000, 2000, 0, 4},   // no decay: stable and future 0
        {182, 1000, 2000, a3, 1},  // less than half a year: no yearly addition
    };
    std::string table;
    for (const Case& c : cases) {
        std::ostringstream line;
        line.precision(17);
        line << "(" << c.days << "," << c.add << "," << c.organicMatter << "," << c.a3 * kDegreeDays << "," << c.ahead
             << "),";
        table += line.str();
    }
    // Whole years rounded; add/(1 - e^q) and stable - (stable - m) e^(q T); 0 without decay.
    const testenv::CommandResult run = testenv::Run(
        "python3 -c 'import math\n"
        "for n, rate, m, q, t in [" + table + "]:\n"
        " years = math.floor(n / 365 + 0.5)\n"
        " if years < 1: print(\"nan nan nan\"); continue\n"
        " add = n * rate / 365 / years\n"
        " if abs(q) < 1e-30: print(repr(add), 0, 0); continue\n"
        " s = add / (1 - math.exp(q))\n"
        " print(repr(add), repr(s), repr(s - (s - m) * math.exp(q * t)))'");
    std::istringstream lines(run.output);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.days) + " days, a3 " + std::to_string(c.a3) + ", " + std::to_string(c.ahead) + " years");
        Days(c.days, c.add, c.organicMatter, c.a3);
        Future(c.ahead);
        catalog.Run();
        std::string addText, stableText, futureText;
        ASSERT_TRUE(lines >> addText >> stableText >> futureText) << run.output;
        EXPECT_NEAR(Out("CELL_CQESTR_A3_VAL"), c.a3, 1e-12) << "stored whatever the years";
        EXPECT_NEAR(Out("CELL_CQESTR_ANNUAL_CDD", "U_CQESTR_DEGREE_DAYS"), kDegreeDays, 1e-6);
        if (addText == "nan") {
            for (const char* name : {"CELL_CQESTR_ANNUAL_SOM_ADD", "CELL_CQESTR_STABLE_SOM", "CELL_CQESTR_SOM_AT_DESIRED_TIME"})
                EXPECT_EQ(Out(name), kNoValueFloat) << name;
            continue;
        }
        const struct {
            const char* name;
            double expected;
        } checks[] = {{"CELL_CQESTR_ANNUAL_SOM_ADD", std::stod(addText)},
                      {"CELL_CQESTR_STABLE_SOM", std::stod(stableText)},
                      {"CELL_CQESTR_SOM_AT_DESIRED_TIME", std::stod(futureText)}};
        for (const auto& check : checks)
            EXPECT_NEAR(Out(check.name, "U_POUND_P_AC"), check.expected, 1e-6 * (1 + std::fabs(check.expected)))
                << check.name;
        if (c.organicMatter > Out("CELL_CQESTR_STABLE_SOM", "U_POUND_P_AC") && c.a3 != 0) {
            EXPECT_LT(Out("CELL_CQESTR_SOM_AT_DESIRED_TIME", "U_POUND_P_AC"), c.organicMatter) << "decays";
            EXPECT_GT(Out("CELL_CQESTR_SOM_AT_DESIRED_TIME", "U_POUND_P_AC"), Out("CELL_CQESTR_STABLE_SOM", "U_POUND_P_AC"));
        }
    }
    // The published example: 1000 a year under q = -0.5 settles at about 2541.5.
    Days(730, 1000, 2000, a3);
    Future(0);
    catalog.Run();
    EXPECT_NEAR(Out("CELL_CQESTR_STABLE_SOM", "U_POUND_P_AC"), 2541.5, 0.05);
    EXPECT_NEAR(Out("CELL_CQESTR_SOM_AT_DESIRED_TIME", "U_POUND_P_AC"), 2000, 1e-6) << "the mean at time 0";
}

/// Soil carbon switched off on the profile through the edit road: no output holds a number of
/// an earlier run.
TEST_F(CellSoilCarbon, WithoutSoilCarbonTheOutputsHoldTheNoValue) {
    Days(730, 1000, 2000, -0.01);
    catalog.Run();
    ASSERT_GT(Out("CELL_CQESTR_STABLE_SOM"), 0) << "a first run with values";
    Days(730, 1000, 2000, -0.01);
    CSubObj* carbon = Param(slope, "SLOPE_CQESTR_OBJ_PTR")->GetObj(0);
    ASSERT_EQ(Param(carbon, "CQESTR_DO_CALC")->DoCmdSetStr("No", 0, 0, -2, nullptr), 1);
    catalog.Run();
    for (const char* name : kOutputs) EXPECT_EQ(Out(name), kNoValueFloat) << "switched off: " << name;
}

/// A cell that may not be calculated (its slope has no management): the five outputs hold the
/// no value, none what an earlier run left, and the simulation is told at most once.
struct CellSoilCarbonNotReady : testenv::CellBuildTest {};

TEST_F(CellSoilCarbonNotReady, ACellNotReadyHoldsTheNoValueInAllFive) {
    CFileObj* slope = catalog.Slope("carbon", {{100, 6, "A"}, {80, 9, "B"}});
    ASSERT_NE(slope, nullptr);
    catalog.Build(slope);
    CSubObj* simulation = catalog.Open("simulations\\carbon");
    ASSERT_NE(simulation, nullptr);
    CSubObj* top = testenv::SimNetworkCore::Cell(simulation, 0);
    ASSERT_NE(top, nullptr);
    ASSERT_FALSE(SimObjReadyToCalc(top, 0, 0));
    for (const char* name : kOutputs) testenv::SimNetworkCore::Param(top, name)->SetFloat(5, 0, 0, kVariantInterval, nullptr);
    catalog.Run();
    for (const char* name : kOutputs)
        EXPECT_EQ(testenv::SimNetworkCore::Param(top, name)->GetFloat(0, 0, kVariantInterval, nullptr), kNoValueFloat) << name;
    EXPECT_LE(testenv::SimNetworkCore::CountShown("MB_SIM_OBJ_NOT_READY(simulations\\carbon"), 1);
}

}  // namespace
